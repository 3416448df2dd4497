#include "analysis/logs/UserFormatEngine.h"

#include "core/foundation/values/TypedNumber.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace lumo {
namespace {

// The largest rounding unit kept: more "#" after a rounding digit than a
// 64-bit value has digits round to this.
constexpr std::uint64_t kMaxUnit = 1000000000000000000ull;

std::string plainText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

std::string zeroPadded(std::uint64_t value, int width)
{
    std::string digits = std::to_string(value);
    if (int(digits.size()) < width)
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return digits;
}

// The letters of the time, date and placeholder formats.
bool isTimeOrPlaceholderLetter(wchar_t c)
{
    switch (c) {
    case L'H':
    case L'h':
    case L'M':
    case L'm':
    case L'S':
    case L's':
    case L'F':
    case L'f':
    case L'Y':
    case L'y':
    case L'Z':
    case L'z':
    case L'v':
    case L'V':
        return true;
    default:
        return false;
    }
}

// The value as a 64-bit pattern: integers as they are, floating values
// truncated toward zero.
std::uint64_t integerBits(std::uint64_t payload, std::uint32_t typeCode)
{
    const korr::TypedNumber number(payload, typeCode);
    if (number.isFloating())
        return std::uint64_t(number.toInt64());
    return payload;
}

} // namespace

void UserFormatEngine::reset()
{
    *this = UserFormatEngine();
}

bool UserFormatEngine::parse(const std::string& utf8)
{
    reset();
    const std::wstring text = korr::String::fromUtf8(utf8).toStdWString();
    const auto fail = [this](std::size_t column, const char* message, wchar_t c) {
        const korr::String detail =
            korr::String(korr::translate(message)).arg(korr::String(std::wstring(1, c)));
        errorText_ = korr::String(korr::translate("Error at column %0: %1."))
                         .arg(unsigned(column))
                         .arg(detail);
        return false;
    };
    static constexpr const char* kStartOnly =
        "'%0' may only be placed at the start of the format text";
    static constexpr const char* kPointTwice =
        "'%0': floating point already specified earlier in the format text";
    static constexpr const char* kRoundingTwice = "Rounding mode already specified before '%0'";
    static constexpr const char* kUnexpected = "Unexpected character '%0'";

    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const std::size_t column = i + 1;
        switch (c) {
        case L'-':
            if (column != 1)
                return fail(column, kStartOnly, c);
            forcePlus_ = true;
            break;
        case L'x':
        case L'X':
        case L'b':
        case L'B':
            if (column != 1)
                return fail(column, kStartOnly, c);
            kind_ = (c == L'x' || c == L'X') ? Hexadecimal : Binary;
            valid_ = true;
            return true;
        case L'#':
        case L'9':
            if (!pointSeen_) {
                if (c == L'9' || intWidth_ != 0)
                    ++intWidth_;
                if (roundingSet_)
                    scale_ *= 0.1;
            } else {
                if (roundingSet_)
                    return fail(column, kRoundingTwice, c);
                ++fracDigits_;
                scale_ *= 10.0;
            }
            break;
        case L'0':
        case L'5':
            if (pointSeen_ && c == L'0')
                return fail(column, kPointTwice, c);
            if (roundingSet_)
                return fail(column, kRoundingTwice, c);
            roundingSet_ = true;
            if (!pointSeen_) {
                scale_ *= c == L'0' ? 0.1 : 0.2;
                if (intWidth_ != 0)
                    ++intWidth_;
                roundingBeforePoint_ = true;
            } else {
                ++fracDigits_;
                scale_ *= 2.0;
                fracStep_ *= 5;
            }
            break;
        case L'.':
            if (pointSeen_)
                return fail(column, kPointTwice, c);
            if (roundingSet_)
                return fail(column, kRoundingTwice, c);
            pointSeen_ = true;
            break;
        default:
            if (isTimeOrPlaceholderLetter(c))
                return false;
            return fail(column, kUnexpected, c);
        }
    }
    valid_ = true;
    return true;
}

std::string UserFormatEngine::format(std::uint64_t payload, std::uint32_t typeCode) const
{
    const korr::TypedNumber number(payload, typeCode);
    if (!valid_)
        return plainText(number.toDouble());
    switch (kind_) {
    case Decimal:
        return formatDecimal(payload, typeCode);
    case Hexadecimal: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "0x%llx",
                      static_cast<unsigned long long>(integerBits(payload, typeCode)));
        return buffer;
    }
    case Binary: {
        unsigned size = number.byteSize();
        if (size == 0 || size > 8)
            size = 8;
        const std::uint64_t bits = integerBits(payload, typeCode);
        std::string out;
        for (int bit = int(8 * size) - 1; bit >= 0; --bit)
            out += ((bits >> bit) & 1) ? '1' : '0';
        return out;
    }
    default:
        return std::string();
    }
}

std::string UserFormatEngine::formatDecimal(std::uint64_t payload, std::uint32_t typeCode) const
{
    const korr::TypedNumber number(payload, typeCode);
    const bool floating = number.isFloating();
    const double asDouble = number.toDouble();
    bool negative = false;
    std::uint64_t magnitude = 0;

    if (floating) {
        if (!std::isfinite(asDouble))
            return plainText(asDouble);
        negative = asDouble < 0;
        const double m = std::fabs(asDouble);
        if (!roundingBeforePoint_) {
            // The scaled magnitude as a 32-bit count of the last decimal's
            // steps; a value beyond that range shows in the general form.
            const double scaled = m * scale_ + 0.5;
            if (!(scaled < 2147483648.0))
                return plainText(asDouble);
            const std::int32_t n = std::int32_t(scaled);
            // Steps of the last decimal in one unit: more than a 32-bit count
            // holds leaves the count itself as the fraction.
            const std::int64_t unit =
                scale_ < 4294967296.0 ? std::int64_t(scale_) : std::int64_t(4294967296);
            const std::int64_t whole = std::int64_t(double(n) / scale_);
            const std::int64_t fraction = (unit > 0 ? n % unit : 0) * fracStep_;
            const int fractionWidth = fracDigits_ > 0 ? fracDigits_ : 1;
            std::string out = negative ? "-" : forcePlus_ ? "+" : "";
            out += zeroPadded(std::uint64_t(whole), intWidth_);
            out += '.';
            out += zeroPadded(std::uint64_t(fraction), fractionWidth);
            return out;
        }
        if (!(m < 18446744073709551616.0))
            return plainText(asDouble);
        magnitude = std::uint64_t(m);
    } else if (number.isSigned()) {
        const std::int64_t v = std::int64_t(payload);
        negative = v < 0;
        magnitude = negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    } else {
        magnitude = payload;
    }

    // The rounding unit: the smallest whole number not below 1 / scale (a
    // hair below, so that 1 / 0.1 counts as 10).
    const double inverse = std::ceil(1.0 / scale_ - 1e-9);
    const std::uint64_t unit = inverse <= 1.0                ? 1
                               : inverse >= double(kMaxUnit) ? kMaxUnit
                                                             : std::uint64_t(inverse);
    std::uint64_t w = magnitude;
    if (w <= std::numeric_limits<std::uint64_t>::max() - unit / 2)
        w += unit / 2;
    w -= w % unit;
    std::string out = negative ? "-" : forcePlus_ ? "+" : "";
    out += zeroPadded(w, intWidth_);
    return out;
}

} // namespace lumo
