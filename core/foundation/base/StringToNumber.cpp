// Text to number: the String members toInt .. toDouble and parseBool.
//
// Bases 8, 10 and 16 and floating point are read by a standard input stream in
// the classic locale, so its rules apply (leading white space skipped, reading
// stops at the first character that cannot belong to the number, a value that
// does not fit the type fails) and the process locale never changes a number.
#include "core/foundation/base/StringToNumber.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NarrowCast.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>

namespace korr {
namespace {

template <class T>
[[noreturn]] void throwConversionFailed(const String& text)
{
    throw BadStringConversion(
        String(translate("Converting: \"%1\" to type: %2")).arg(text).arg(arithmeticTypeName<T>()));
}

// Reports the outcome through `ok`, or raises when there is none.
template <class T>
T finish(const std::optional<T>& value, const String& text, bool* ok)
{
    if (value) {
        if (ok)
            *ok = true;
        return *value;
    }
    if (!ok)
        throwConversionFailed<T>(text);
    *ok = false;
    return T(0);
}

struct DetectedBase
{
    int base;
    String digits;
};

DetectedBase detectBase(const String& text)
{
    DetectedBase detected;
    detected.base = detectNumberBase(text, &detected.digits);
    return detected;
}

// At most as many digits as the type holds without a sign bit are looked at;
// white space ends the number, any other unit is a failure.
template <class T>
std::optional<T> readBinary(const String& digits)
{
    using Bits = std::make_unsigned_t<T>;
    const std::size_t limit = static_cast<std::size_t>(std::numeric_limits<T>::digits);
    const std::size_t n = std::min(digits.length(), limit);
    const wchar_t* p = digits.wc_str();
    Bits value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (isWhiteSpace(p[i]))
            break;
        if (p[i] != L'0' && p[i] != L'1')
            return std::nullopt;
        value = static_cast<Bits>((value << 1) | Bits(p[i] == L'1'));
    }
    return static_cast<T>(value);
}

template <class T>
std::optional<T> readStream(const String& text, std::ios_base::fmtflags base)
{
    std::istringstream in(text.toStdString());
    in.imbue(std::locale::classic());
    in.setf(base, std::ios_base::basefield);
    T value{};
    in >> value;
    if (in.fail())
        return std::nullopt;
    return value;
}

template <class T>
T toInteger(const String& text, bool* ok, int base)
{
    if (text.empty())
        return T(0);
    DetectedBase detected;
    const String* digits = &text;
    if (base == -1) {
        detected = detectBase(text);
        base = detected.base;
        digits = &detected.digits;
    }
    std::optional<T> value;
    switch (base) {
    case 2:
        value = readBinary<T>(*digits);
        break;
    case 8:
        value = readStream<T>(*digits, std::ios_base::oct);
        break;
    case 10:
        value = readStream<T>(*digits, std::ios_base::dec);
        break;
    case 16:
        value = readStream<T>(*digits, std::ios_base::hex);
        break;
    default:
        if (ok) {
            *ok = false;
            return T(0);
        }
        throw BadStringConversion(
            String(translate("Unknown base (%1) for conversion of \"%2\"")).arg(base).arg(*digits));
    }
    return finish(value, *digits, ok);
}

template <class T>
T toFloating(const String& text, bool* ok)
{
    if (text.empty())
        return T(0);
    // The stream reads the target type itself: a value beyond its range is a
    // failure rather than a double narrowed out of range.
    return finish(readStream<T>(text, std::ios_base::dec), text, ok);
}

} // namespace

std::int32_t String::toInt(bool* ok, int base) const
{
    return toInteger<std::int32_t>(*this, ok, base);
}

std::uint32_t String::toUInt(bool* ok, int base) const
{
    return toInteger<std::uint32_t>(*this, ok, base);
}

std::int64_t String::toInt64(bool* ok, int base) const
{
    return toInteger<std::int64_t>(*this, ok, base);
}

std::uint64_t String::toUInt64(bool* ok, int base) const
{
    return toInteger<std::uint64_t>(*this, ok, base);
}

float String::toFloat(bool* ok) const
{
    return toFloating<float>(*this, ok);
}

double String::toDouble(bool* ok) const
{
    return toFloating<double>(*this, ok);
}

bool parseBool(const String& text, bool* ok)
{
    const String word = text.lower().trimmed();
    const auto isOneOf = [&word](const auto& words) {
        return std::any_of(std::begin(words), std::end(words),
                           [&word](const wchar_t* w) { return word == w; });
    };
    std::optional<bool> value;
    if (isOneOf(kBoolTrueWords))
        value = true;
    else if (isOneOf(kBoolFalseWords))
        value = false;
    else {
        // A stream boolean ("0" or "1"), else any decimal integer.
        value = readStream<bool>(text, std::ios_base::dec);
        if (!value) {
            if (std::optional<int> number = readStream<int>(text, std::ios_base::dec))
                value = *number != 0;
        }
    }
    return finish(value, text, ok);
}

int detectNumberBase(const String& text, String* digits)
{
    const std::size_t n = text.length();
    const wchar_t* p = text.wc_str();
    auto isBit = [](wchar_t ch) { return ch == L'0' || ch == L'1'; };
    auto result = [digits](int base, String rest) {
        if (digits)
            *digits = std::move(rest);
        return base;
    };
    if (n >= 2 && (p[0] == L'b' || p[0] == L'B') && isBit(p[1]))
        return result(2, text.mid(1));
    if (n >= 3 && p[0] == L'0' && (p[1] == L'b' || p[1] == L'B') && isBit(p[2]))
        return result(2, text.mid(2));
    if (n >= 1 && p[0] == L'$')
        return result(16, text.mid(1));
    if (n >= 2 && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X'))
        return result(16, text.mid(2));
    // Only a lower-case suffix marks hexadecimal: "1FH" stays decimal.
    if (n >= 1 && p[n - 1] == L'h')
        return result(16, text.mid(0, static_cast<std::ptrdiff_t>(n - 1)));
    if (n >= 1 && ((p[0] >= L'0' && p[0] <= L'9') || p[0] == L'-'))
        return result(10, text);
    return result(0, String());
}

int numberBaseOf(const String& text)
{
    return detectNumberBase(text);
}

double round(double value)
{
    if (!std::isfinite(value))
        return value;
    return value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
}

} // namespace korr
