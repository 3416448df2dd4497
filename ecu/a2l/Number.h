#pragma once
// The number terminals of the A2L model: Integer<T> for the eight integer
// widths and Float<T> for float and double.
//
// A number reads one decimal or hex literal, checks that it fits its type and
// remembers its token and radix (4 decimal, 5 hex, the token kinds). An
// integer literal outside the type's range reports 4003 at the token after
// it and leaves the value as it was; a hex literal read into a float type
// above 2^24 (float) or 2^53 (double) reports 4002 at the literal. Both are
// warnings: the throwing reporter lets them pass.
//
// Writing keeps a literal whose text still gives the value exactly as it was
// written; a changed value is written in the number's radix (hex with the
// type's full number of digits, decimal floats as the shortest text that reads
// back to the same value); a number made in memory inserts its literal and
// keeps that token, so writing twice inserts it once. A number whose read
// found no literal writes nothing, and a literal that did not fit stays as
// the file has it while the value is still 0. Single-threaded.
#include "ecu/a2l/NumberText.h"
#include "ecu/a2l/Terminal.h"
#include "ecu/a2l/TokenCursor.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace A2L {

class NumberBase : public Terminal
{
public:
    using Terminal::Terminal;
};

template <class T>
constexpr std::uint16_t numberKind()
{
    return static_cast<std::uint16_t>(0x1000 + (std::is_floating_point_v<T> ? 0x400 : 0) +
                                      (std::is_unsigned_v<T> ? 0x200 : 0) + sizeof(T));
}

template <class T>
class Number : public NumberBase
{
public:
    static constexpr std::uint16_t kKind = numberKind<T>();

    explicit Number(Object* parent) : NumberBase(parent, kKind) {}

    T value{};

    // The literal's kind: Hex or Decimal (the default of a new number).
    int radix() const { return (flags_ & kHex) ? Hex : Decimal; }
    void setRadix(int radix)
    {
        if (radix == Hex)
            flags_ |= kHex;
        else
            flags_ &= static_cast<std::uint8_t>(~kHex);
    }

protected:
    // Shared by parse: the literal's token, or null after the report.
    Token takeLiteral(TokenCursor& cursor)
    {
        markRead();
        const Token t = cursor.expectNumber();
        if (!t)
            return t;
        attach(t);
        setRadix(t.kind());
        return t;
    }
    // Keeps the literal when its text still gives the value, else rewrites it.
    template <class Convert>
    void writeLiteral(TokenCursor& cursor, Convert textToValue)
    {
        if (hasToken()) {
            const Token token = cursor.tokenAt(tokenIndex());
            cursor.setCurrent(token.next());
            cursor.separatorMode = 0;
            T present{};
            if (textToValue(token.text(), radix(), present) && sameValue(present, value))
                return;
            // A literal that did not fit stays until a program sets a value.
            if ((flags_ & kUnfitLiteral) && sameValue(value, T{}))
                return;
            cursor.owner().tokens().replace(token, static_cast<Symbol>(radix()), format());
            return;
        }
        if (wasRead())
            return;
        attach(cursor.writeToken(static_cast<Symbol>(radix()), format(), 0));
    }
    static bool sameValue(T a, T b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return a == b && std::signbit(a) == std::signbit(b);
        else
            return a == b;
    }
    std::string format() const
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (radix() == Hex) {
                if constexpr (sizeof(T) == 4)
                    return formatHex(static_cast<std::uint32_t>(floatToInt64Bits(value)), 8);
                else
                    return formatHex(doubleToUInt64Bits(value), 16);
            }
            // Infinities and NaN as literals that read back as numbers.
            if (std::isinf(value))
                return value > 0 ? "1e999" : "-1e999";
            if (std::isnan(value))
                return "-nan";
            if constexpr (sizeof(T) == 4)
                return formatFloat(value);
            else
                return formatDouble(value);
        } else {
            if (radix() == Hex)
                return formatHex(
                    static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value)),
                    static_cast<int>(sizeof(T) * 2));
            return std::to_string(value);
        }
    }
};

// Converts a literal's text in a radix to an integer type: false when the
// value lies outside the type's range (the 64-bit types take every value).
// A hex literal read into a signed type is its bit pattern, as numbers write
// it: 0xFFFF into a short is -1, so what is written reads back.
template <class T>
bool integerFromText(std::string_view text, int radix, T& out)
{
    const int base = radix == Hex ? 16 : 10;
    if constexpr (std::is_signed_v<T>) {
        if (radix == Hex) {
            using U = std::make_unsigned_t<T>;
            const std::uint64_t bits = textToUInt64(text, 16);
            if (bits > std::numeric_limits<U>::max())
                return false;
            out = static_cast<T>(static_cast<U>(bits));
            return true;
        }
        const std::int64_t v = textToInt64(text, base);
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(v);
    } else {
        const std::uint64_t v = textToUInt64(text, base);
        if (v > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(v);
    }
    return true;
}

// Converts a literal's text to a float type; `inexact` tells a hex literal
// beyond the type's exact integers (2^24, 2^53).
template <class T>
T floatFromText(std::string_view text, int radix, bool& inexact)
{
    inexact = false;
    if (radix == Hex) {
        const std::uint64_t v = textToUInt64(text, 16);
        inexact = v > (std::uint64_t(1) << std::numeric_limits<T>::digits);
        return static_cast<T>(v);
    }
    const double d = textToDouble(text);
    if constexpr (sizeof(T) < sizeof(double)) {
        // From half a step above the largest float on, the nearest float is
        // infinity (stated here rather than left to an out-of-range cast).
        constexpr double overflow = 0x1.ffffffp+127;
        if (std::fabs(d) >= overflow && std::isfinite(d))
            return d > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
    }
    return static_cast<T>(d);
}

template <class T>
class Integer : public Number<T>
{
public:
    static_assert(std::is_integral_v<T>);
    using Number<T>::Number;

    void parse(TokenCursor& cursor) override
    {
        const Token t = this->takeLiteral(cursor);
        if (!t)
            return;
        T v{};
        if (integerFromText(t.text(), this->radix(), v)) {
            this->value = v;
            return;
        }
        this->flags_ |= Node::kUnfitLiteral;
        cursor.lastCode = 4003;
        cursor.report(4003);
    }

    void write(TokenCursor& cursor) override
    {
        this->writeLiteral(cursor, [](std::string_view text, int radix, T& out) {
            return integerFromText(text, radix, out);
        });
    }
};

template <class T>
class Float : public Number<T>
{
public:
    static_assert(std::is_floating_point_v<T>);
    using Number<T>::Number;

    void parse(TokenCursor& cursor) override
    {
        const Token t = this->takeLiteral(cursor);
        if (!t)
            return;
        bool inexact = false;
        this->value = floatFromText<T>(t.text(), this->radix(), inexact);
        if (inexact) {
            cursor.lastCode = 4002;
            cursor.reportAt(t, 4002);
        }
    }

    void write(TokenCursor& cursor) override
    {
        this->writeLiteral(cursor, [](std::string_view text, int radix, T& out) {
            bool inexact = false;
            out = floatFromText<T>(text, radix, inexact);
            return true;
        });
    }
};

} // namespace A2L
