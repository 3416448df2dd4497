#pragma once
// korr::narrow_cast: a numeric conversion that must not change the value;
// korr::saturatingCast: a double truncated to an integral type, with a fixed
// answer for values outside its range.
//
// The value is converted to To; when converting the result back to From does
// not give the value passed in, or the sign changed on the way, it raises
// korr::narrow_cast_error "<To> korr::narrow_cast<To,From>(From) failed".
// Conversions the language leaves undefined are never made: a floating-point
// value outside the range of an integral target (or NaN) and a double beyond
// the range of float fail instead of being converted.
#include "core/foundation/base/Exception.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace korr {

// The name of an arithmetic type as the demangler spells it ("int",
// "unsigned int", "long", "double", "bool"). Fixed per type, so messages that
// name a type read the same with every compiler.
template <class T>
constexpr const char* arithmeticTypeName()
{
    using U = std::remove_cv_t<T>;
    static_assert(std::is_arithmetic_v<U>, "only arithmetic types have a name here");
    if constexpr (std::is_same_v<U, bool>)
        return "bool";
    else if constexpr (std::is_same_v<U, char>)
        return "char";
    else if constexpr (std::is_same_v<U, signed char>)
        return "signed char";
    else if constexpr (std::is_same_v<U, unsigned char>)
        return "unsigned char";
    else if constexpr (std::is_same_v<U, wchar_t>)
        return "wchar_t";
    else if constexpr (std::is_same_v<U, char8_t>)
        return "char8_t";
    else if constexpr (std::is_same_v<U, char16_t>)
        return "char16_t";
    else if constexpr (std::is_same_v<U, char32_t>)
        return "char32_t";
    else if constexpr (std::is_same_v<U, short>)
        return "short";
    else if constexpr (std::is_same_v<U, unsigned short>)
        return "unsigned short";
    else if constexpr (std::is_same_v<U, int>)
        return "int";
    else if constexpr (std::is_same_v<U, unsigned int>)
        return "unsigned int";
    else if constexpr (std::is_same_v<U, long>)
        return "long";
    else if constexpr (std::is_same_v<U, unsigned long>)
        return "unsigned long";
    else if constexpr (std::is_same_v<U, long long>)
        return "long long";
    else if constexpr (std::is_same_v<U, unsigned long long>)
        return "unsigned long long";
    else if constexpr (std::is_same_v<U, float>)
        return "float";
    else if constexpr (std::is_same_v<U, double>)
        return "double";
    else if constexpr (std::is_same_v<U, long double>)
        return "long double";
    else
        static_assert(sizeof(U) == 0, "an arithmetic type without a name");
}

namespace detail {

[[noreturn]] void throwNarrowCastError(const char* to, const char* from);

// Whether the floating-point value converts to the integral type Int without
// leaving its range (where the conversion would be undefined). The bounds are
// powers of two and so exact in every floating-point type; NaN fails both tests.
template <class Int, class Float>
bool floatFitsIntegral(Float value)
{
    if constexpr (std::is_same_v<Int, bool>) {
        return true; // every value has a truth value
    } else {
        const Float upper = std::ldexp(Float(1), std::numeric_limits<Int>::digits);
        const Float lower = std::is_signed_v<Int> ? -upper : Float(0);
        return value >= lower && value < upper;
    }
}

// Whether value, of type From, may be converted to To without undefined behaviour.
template <class To, class From>
bool conversionDefined(From value)
{
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
        return floatFitsIntegral<To>(value);
    } else if constexpr (std::is_floating_point_v<From> && std::is_floating_point_v<To>) {
        if constexpr (std::numeric_limits<To>::max() < std::numeric_limits<From>::max()) {
            // Infinities stay infinities; finite values beyond the target are undefined.
            return !std::isfinite(value) ||
                   std::fabs(value) <= static_cast<From>(std::numeric_limits<To>::max());
        } else {
            return true;
        }
    } else {
        return true;
    }
}

template <class T>
bool isNegative(T value)
{
    if constexpr (std::is_signed_v<T>)
        return value < T(0);
    else
        return false;
}

} // namespace detail

template <class To, class From>
To narrow_cast(From value)
{
    static_assert(std::is_arithmetic_v<To> && std::is_arithmetic_v<From>,
                  "narrow_cast converts numbers");
    if (detail::conversionDefined<To>(value)) {
        const To result = static_cast<To>(value);
        if (detail::conversionDefined<From>(result) && static_cast<From>(result) == value &&
            detail::isNegative(result) == detail::isNegative(value))
            return result;
    }
    detail::throwNarrowCastError(arithmeticTypeName<To>(), arithmeticTypeName<From>());
}

// What saturatingCast gives for a value outside the integral type's range.
enum class OutOfRangeRule
{
    // NaN gives 0, a value below the range the type's minimum, a value above
    // it (infinities too) its maximum.
    Saturate,
    // NaN and every value outside the range give the type's minimum, as the
    // x86 truncating conversions do (their "integer indefinite").
    Indefinite,
};

// The value truncated toward zero when it fits Int; otherwise what `rule`
// says. Never undefined, whatever the value.
template <class Int>
Int saturatingCast(double value, OutOfRangeRule rule = OutOfRangeRule::Saturate)
{
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>,
                  "saturatingCast converts to integers");
    if (detail::floatFitsIntegral<Int>(value))
        return static_cast<Int>(value);
    if (rule == OutOfRangeRule::Indefinite || value < 0)
        return std::numeric_limits<Int>::min();
    return std::isnan(value) ? Int(0) : std::numeric_limits<Int>::max();
}

} // namespace korr
