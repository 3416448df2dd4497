#pragma once
// vellora::NumberFormat: a value-to-text format built from a short format
// string, as user scalars and axes carry it in the definition.
//
//   '#'  an optional digit          '9'  a digit that is always shown
//   '0'  a digit that is always 0   '5'  rounds to half a unit of its place
//   '.'  the decimal point          '-'  (first) positive values get a "+"
//   'x'  (alone) hexadecimal        'b'  (alone) base 2
//
// So '#.##' shows 3.14159 as 3.14, '#.5' shows 3.1 as 3.0, '#0' shows 1234
// as 1230 and '-99' shows 7 as +07. A format that breaks a rule (a '0' after
// the point, a second '5', ...) keeps the state reached before the offending
// character: the constructor formats with it.
//
// Defined results where plain arithmetic has none: numbers are taken as
// 64-bit integers as Var does (NaN as 0, beyond the range as its nearest
// end), and a format whose factor is below 1 with a point (e.g. '0.0' or
// '00.#') shows a zero fraction instead of dividing by zero.
//
// Plain value type; any thread.
#include "core/foundation/base/String.h"
#include "ecu/values/Var.h"

#include <cstdint>

namespace vellora {

class NumberFormat
{
public:
    // How a value is written; a mode outside the three gives "Error".
    enum class Mode : std::int32_t
    {
        Decimal = 0,
        Hexadecimal = 1,
        Binary = 2,
    };

    NumberFormat() = default;
    // Parses the string; the result of parse() is not kept.
    explicit NumberFormat(const korr::String& formatString) { parse(formatString); }

    // Reads the characters from the left into this format (see above);
    // false at the first character that breaks a rule, keeping the state
    // reached before it.
    bool parse(const korr::String& formatString);
    korr::String format(const Var& value) const;

    Mode mode() const { return mode_; }
    double factor() const { return factor_; }
    bool hasPoint() const { return hasPoint_; }
    bool alwaysSign() const { return alwaysSign_; }
    std::int32_t integerDigits() const { return integerDigits_; }
    std::int32_t fractionDigits() const { return fractionDigits_; }
    std::int32_t fractionUnit() const { return fractionUnit_; }

    void setMode(Mode mode) { mode_ = mode; }

private:
    Mode mode_ = Mode::Decimal;
    double factor_ = 1.0;
    bool hasPoint_ = false;
    bool alwaysSign_ = false;
    std::int32_t integerDigits_ = 0;
    std::int32_t fractionDigits_ = 0;
    std::int32_t fractionUnit_ = 1;
};

} // namespace vellora
