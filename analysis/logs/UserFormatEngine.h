#pragma once
// The user value format of a channel: a short text that says how a sample
// value is shown ("##.##", "-9.9", "#0", "x", "b", "HMS", "vS") compiled
// once, then used to format any number of values.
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
// Time and date formats take the eight payload bytes, lowest first, as
// minutes, hours, hundredths, seconds, day, month, two-digit year and a
// further fraction: "H" hours (with "h" on a 12-hour dial: 0 and 12 show as
// 12, 13 as 1), "M" minutes, "S" seconds, "F" tenths, a second "F"
// hundredths, a third the further fraction, "Y" the date as "dd-mm-yy", "Z"
// as "dd Mon yy". The parts are shown in that fixed order whatever the order
// of the letters. A leading "v" lets the first placeholder letter (V, S, L,
// D, N, F, U, R, C, A, P) stand for a fixed text instead of the value.
//
// A text that does not compile keeps the message of its first error
// ("Error at column 2: Unexpected character ','.") and shows every value in
// the general form of seven significant digits ("3.141593").
//
// Where the value does not fit the decimal form (a scaled floating value
// beyond a signed 32-bit count, NaN, infinities) it shows in the general
// form; integers use their full 64 bits, unsigned ones above the signed
// range included, and rounding never overflows. Hexadecimal and binary forms
// truncate floating values toward zero (NaN gives 0, values beyond the
// 64-bit range its nearest end) and show negative ones in two's complement.
// Numbers never depend on the process's locale: the point is always ".".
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
        Time = 5,
    };

    // The parts of a time and date format.
    enum TimeFlag
    {
        Hours = 0x01,
        Hours12 = 0x02,
        Minutes = 0x04,
        Seconds = 0x08,
        Tenths = 0x10,
        Hundredths = 0x20,
        NumericDate = 0x40,
        NamedDate = 0x80,
        FurtherFraction = 0x100,
    };

    // Replaces the compiled format by that of the UTF-8 text; returns
    // whether it compiled.
    bool parse(const std::string& utf8);
    // The UTF-8 text of a value given as its 64-bit payload and its type
    // code (low nibble the size in bytes, 0x40 floating, 0x80 signed).
    std::string format(std::uint64_t payload, std::uint32_t typeCode) const;
    // The same into `out`, replacing its content (reuses its capacity).
    void formatTo(std::string& out, std::uint64_t payload, std::uint32_t typeCode) const;

    // The fixed text of placeholder 1 to 11; empty for any other number.
    static const char* placeholderText(int placeholder);

    bool valid() const { return valid_; }
    const korr::String& errorText() const { return errorText_; }
    int kind() const { return kind_; }
    double scale() const { return scale_; }
    bool pointSeen() const { return pointSeen_; }
    bool forcePlus() const { return forcePlus_; }
    int intWidth() const { return intWidth_; }
    int fracDigits() const { return fracDigits_; }
    int fracStep() const { return fracStep_; }
    int timeFlags() const { return timeFlags_; }
    int placeholder() const { return placeholder_; }
    bool roundingSet() const { return roundingSet_; }

private:
    void reset();
    void formatDecimal(std::string& out, std::uint64_t payload, std::uint32_t typeCode) const;
    void formatTime(std::string& out, std::uint64_t payload) const;

    int kind_ = Decimal;
    double scale_ = 1.0;
    bool pointSeen_ = false;
    bool forcePlus_ = false;
    int intWidth_ = 0;
    int fracDigits_ = 0;
    int fracStep_ = 1;
    int timeFlags_ = 0;
    std::uint8_t placeholder_ = 0;
    bool valid_ = false;
    bool roundingSet_ = false;
    // A rounding digit stands before the point: floating values round as
    // integers, to `roundingUnit_` (1 / scale, kept exact; capped where it
    // passes every 64-bit value, which then all round to 0).
    bool roundingBeforePoint_ = false;
    __extension__ typedef unsigned __int128 Wide;
    Wide roundingUnit_ = 1;
    // Steps of the last decimal in one unit (the scale as an integer,
    // capped where it passes every count the decimal form holds).
    std::int64_t fractionUnit_ = 1;
    korr::String errorText_;
};

// The compiled form a user formatter owns.
using UserFormat = UserFormatEngine;

} // namespace lumo
