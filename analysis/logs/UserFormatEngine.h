#pragma once
// The user value format of a channel: a short text that says how a sample
// value is shown ("##.##", "-9.9", "#0", "x", "b") compiled once, then used
// to format any number of values.
//
// Decimal formats: "#" an optional integer digit and "9" a zero-filled one
// before the point, "#" or "9" a decimal after it; a leading "-" shows "+"
// before values that are not negative. A rounding digit rounds the shown
// value: "0" before the point to tens, "5" to fives ("#0" shows 1234 as
// 1230, "#5" as 1235), and each "#" or "9" after it makes the unit ten times
// larger; "5" as the last decimal shows it in steps of five ("#.#5" shows
// 1.37 as 1.35). A floating value always shows its point (with one decimal
// when the text has none); an integer value never does. "x" as the first
// character shows values in hexadecimal ("0xff"), "b" in binary digits of
// the value's width ("00000101").
//
// A text that does not compile keeps the message of its first error
// ("Error at column 2: Unexpected character ','.") and shows every value in
// the general form of seven significant digits ("3.141593"). So do the time,
// date and placeholder formats, which this engine does not read yet.
//
// Compiled once and read-only afterwards: one engine may format from several
// threads at once.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <string>

namespace lumo {

class UserFormatEngine
{
public:
    enum Kind
    {
        Decimal = 1,
        Hexadecimal = 2,
        Binary = 3,
    };

    // Replaces the compiled format by that of the UTF-8 text; returns
    // whether it compiled.
    bool parse(const std::string& utf8);
    // The UTF-8 text of a value given as its 64-bit payload and its type
    // code (low nibble the size in bytes, 0x40 floating, 0x80 signed).
    std::string format(std::uint64_t payload, std::uint32_t typeCode) const;

    bool valid() const { return valid_; }
    const korr::String& errorText() const { return errorText_; }
    int kind() const { return kind_; }

private:
    void reset();
    std::string formatDecimal(std::uint64_t payload, std::uint32_t typeCode) const;

    int kind_ = Decimal;
    double scale_ = 1.0;
    bool pointSeen_ = false;
    bool forcePlus_ = false;
    int intWidth_ = 0;
    int fracDigits_ = 0;
    int fracStep_ = 1;
    bool valid_ = false;
    bool roundingSet_ = false;
    // A rounding digit stands before the point: floating values round as
    // integers.
    bool roundingBeforePoint_ = false;
    korr::String errorText_;
};

} // namespace lumo
