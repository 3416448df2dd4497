#include "ecu/values/NumberFormat.h"

#include "ecu/values/ValueTexts.h"

#include <string>

namespace vellora {
namespace number_format_detail {

// The digits of a non-negative number left-padded with '0' to `width`.
std::string paddedDigits(std::int64_t value, std::int32_t width)
{
    std::string digits = std::to_string(value);
    if (width > 0 && digits.size() < std::size_t(width))
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return digits;
}

// A value as a 64-bit integer: floating ones truncated (with Var's defined
// ends), unsigned ones above the signed range as its top.
std::int64_t integerOf(const Var& value)
{
    if (value.isFloating())
        return truncateToInt64(value.toDouble());
    if (value.isSigned())
        return std::int64_t(value.payload());
    return value.payload() > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(value.payload());
}

} // namespace number_format_detail
using namespace number_format_detail;

bool NumberFormat::parse(const korr::String& formatString)
{
    bool five = false;
    const std::size_t n = formatString.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ch = formatString[i];
        switch (ch) {
        case L'x':
        case L'X':
            if (i != 0)
                return false;
            mode_ = Mode::Hexadecimal;
            return true;
        case L'b':
        case L'B':
            if (i != 0)
                return false;
            mode_ = Mode::Binary;
            return true;
        case L'-':
            if (i != 0)
                return false;
            alwaysSign_ = true;
            break;
        case L'.':
            if (hasPoint_ || five)
                return false;
            hasPoint_ = true;
            break;
        case L'#':
        case L'9':
            if (!hasPoint_) {
                if (ch == L'9' || integerDigits_ != 0)
                    ++integerDigits_;
                if (five)
                    factor_ *= 0.1;
            } else {
                if (five)
                    return false;
                factor_ *= 10.0;
                ++fractionDigits_;
            }
            break;
        case L'0':
            if (hasPoint_ || five)
                return false;
            if (integerDigits_ != 0)
                ++integerDigits_;
            factor_ *= 0.1;
            break;
        case L'5':
            if (five)
                return false;
            five = true;
            if (!hasPoint_) {
                if (integerDigits_ != 0)
                    ++integerDigits_;
                factor_ *= 0.2;
            } else {
                factor_ *= 2.0;
                ++fractionDigits_;
                fractionUnit_ *= 5;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

korr::String NumberFormat::format(const Var& input) const
{
    if (mode_ == Mode::Hexadecimal)
        return input.toHexString();
    if (mode_ == Mode::Binary)
        return input.toBinaryString();
    if (mode_ != Mode::Decimal)
        return korr::String(valuetext::kErrorText);
    if (factor_ > -valuetext::kInfinityBand && factor_ < valuetext::kInfinityBand)
        return korr::String(factor_ < 0.0 ? valuetext::kNegativeInfinityText
                                          : valuetext::kPositiveInfinityText);

    Var value = input;
    const bool negative = value < Var::ofInt32(0);
    if (negative)
        value = value * Var::ofInt32(-1);
    if (factor_ != 1.0)
        value = Var::ofDouble(value.toDouble() * factor_);
    if (value.isFloating())
        value = Var::ofDouble(value.toDouble() + 0.5);

    const std::int64_t n = integerOf(value);
    std::string text = negative ? "-" : alwaysSign_ ? "+" : "";
    const std::int64_t whole = truncateToInt64(double(n) / factor_ + 0.00001);
    text += paddedDigits(whole, integerDigits_);
    if (hasPoint_) {
        const std::int64_t step = truncateToInt64(factor_);
        const std::int64_t fraction =
            (step == 0 || step == -1) ? 0 : truncateToInt64(double(n % step) * fractionUnit_ + 0.00001);
        text += '.';
        text += paddedDigits(fraction, fractionDigits_);
    }
    return korr::String(text);
}

} // namespace vellora
