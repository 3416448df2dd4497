#pragma once
// Exact fractions of two 64-bit terms: sample periods, log rates and the time
// bases of log files. The terms are kept as given; only normalise() reduces
// them, and a product may come back unreduced. A product that cannot be held
// exactly in 64 bits cancels what it can and then halves its terms, so it
// becomes approximate instead of wrapping.
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace korr {

namespace rational_detail {
[[noreturn]] void throwNotPositive();
[[noreturn]] void throwCannotReduce();

template <class T>
constexpr bool kSigned = std::is_signed_v<T>;

template <class T>
constexpr bool multiplyOverflows(T a, T b, T& product)
{
    return __builtin_mul_overflow(a, b, &product);
}
} // namespace rational_detail

// Greatest common divisor of two values greater than zero; anything else
// fails with "gcd: x and y must be positive".
template <std::integral T>
constexpr T gcd(T x, T y)
{
    if (!(x > 0) || !(y > 0))
        rational_detail::throwNotPositive();
    using U = std::make_unsigned_t<T>;
    U a = static_cast<U>(x);
    U b = static_cast<U>(y);
    for (;;) {
        if (b < a) {
            const U t = a;
            a = b;
            b = t;
        }
        const U r = b % a;
        if (r == 0)
            return static_cast<T>(a);
        b = r;
    }
}

// gcd of the magnitudes. A zero fails like in gcd, and so does the smallest
// signed value, whose magnitude has no signed 64-bit form.
template <std::integral T>
constexpr T gcdAbs(T a, T b)
{
    if constexpr (std::is_signed_v<T>) {
        constexpr T lowest = std::numeric_limits<T>::min();
        if (a == lowest || b == lowest)
            rational_detail::throwNotPositive();
        return gcd<T>(a < 0 ? -a : a, b < 0 ? -b : b);
    } else {
        return gcd<T>(a, b);
    }
}

template <class T>
struct Rational
{
    static_assert(std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>,
                  "Rational holds 64-bit terms");

    T numerator = 0;
    T denominator = 1;

    // Reduces the terms and, in the signed form, moves the sign to the
    // numerator. A zero numerator leaves both terms alone; a zero denominator
    // fails with the gcd's message, and so does a term with the smallest
    // signed value (its magnitude has no 64-bit signed form).
    constexpr void normalise()
    {
        if (numerator == 0)
            return;
        if constexpr (rational_detail::kSigned<T>) {
            constexpr T lowest = std::numeric_limits<T>::min();
            if (numerator == lowest || denominator == lowest)
                rational_detail::throwNotPositive();
            if (denominator < 0) {
                numerator = -numerator;
                denominator = -denominator;
            }
        }
        const T g = gcdAbs<T>(numerator, denominator);
        numerator /= g;
        denominator /= g;
    }

    constexpr Rational normalised() const
    {
        Rational copy = *this;
        copy.normalise();
        return copy;
    }

    double toDouble() const
    {
        const Rational reduced = normalised();
        return static_cast<double>(reduced.numerator) / static_cast<double>(reduced.denominator);
    }

    // The inverse, with the sign kept on the denominator's side of a negative
    // numerator moved over. The reciprocal of zero has a zero denominator.
    constexpr Rational reciprocal() const
    {
        T n = numerator;
        T d = denominator;
        if constexpr (rational_detail::kSigned<T>) {
            constexpr T lowest = std::numeric_limits<T>::min();
            // Negating the smallest value would wrap; the terms swapped as
            // they are hold the same value.
            if (n < 0 && n != lowest && d != lowest) {
                n = -n;
                d = -d;
            }
        }
        return Rational{d, n};
    }

    friend constexpr Rational operator*(const Rational& left, const Rational& right)
    {
        return multiply(left, right);
    }

    // Equal terms as stored: 1/2 and 2/4 differ until normalised.
    friend constexpr bool operator==(const Rational&, const Rational&) = default;

private:
    static constexpr Rational multiply(const Rational& left, const Rational& right);
};

using RationalS64 = Rational<std::int64_t>;
using RationalU64 = Rational<std::uint64_t>;

namespace rational_detail {

// A product of one side that fits (`exact`) over the two terms of the other
// side whose product does not: the exact term is cancelled against each of
// them; what still does not fit is halved, the exact term with it. Gives the
// exact term and the product of the other two.
template <class T>
constexpr std::pair<T, T> cancelAndFit(T exact, T a, T b)
{
    const T g1 = gcdAbs<T>(exact, a);
    T x = a / g1;
    exact /= g1;
    const T g2 = gcdAbs<T>(exact, b);
    exact /= g2;
    T y = b / g2;
    T product = 0;
    while (multiplyOverflows(x, y, product)) {
        if (x >= y)
            x /= 2;
        else
            y /= 2;
        exact /= 2;
    }
    return {exact, product};
}

} // namespace rational_detail

template <class T>
constexpr Rational<T> Rational<T>::multiply(const Rational& left, const Rational& right)
{
    using rational_detail::multiplyOverflows;
    const T ln = left.numerator;
    const T ld = left.denominator;
    const T rn = right.numerator;
    const T rd = right.denominator;

    if (ln == 0 || rn == 0)
        return Rational{0, 1};
    // One side equal to one: the other side as it is.
    if (ln == ld)
        return right;
    if (rn == rd)
        return left;
    // Crosswise equal terms cancel.
    if (ln == rd)
        return Rational{rn, ld};
    if (rn == ld)
        return Rational{ln, rd};

    T n = 0;
    T d = 0;
    const bool numeratorOverflows = multiplyOverflows(ln, rn, n);
    const bool denominatorOverflows = multiplyOverflows(ld, rd, d);
    if (!numeratorOverflows && !denominatorOverflows)
        return Rational{n, d};

    if (!numeratorOverflows) {
        const auto [exact, product] = rational_detail::cancelAndFit(n, ld, rd);
        return Rational{exact, product};
    }
    if (!denominatorOverflows) {
        const auto [exact, product] = rational_detail::cancelAndFit(d, ln, rn);
        return Rational{product, exact};
    }

    // Both overflow: cancel the larger terms with each other and the smaller
    // ones with each other, then halve a factor of the side that does not fit
    // together with one of the other side, so the value stays near.
    T nBig = ln >= rn ? ln : rn;
    T nSmall = ln >= rn ? rn : ln;
    T dBig = ld >= rd ? ld : rd;
    T dSmall = ld >= rd ? rd : ld;
    {
        const T g = gcdAbs<T>(nBig, dBig);
        nBig /= g;
        dBig /= g;
    }
    {
        const T g = gcdAbs<T>(nSmall, dSmall);
        nSmall /= g;
        dSmall /= g;
    }

    T* lastHalved = &nBig;
    T* otherNumerator = &nSmall;
    T numeratorProduct = 0;
    while (multiplyOverflows(nBig, nSmall, numeratorProduct)) {
        if (nSmall > nBig) {
            lastHalved = &nSmall;
            otherNumerator = &nBig;
        } else {
            lastHalved = &nBig;
            otherNumerator = &nSmall;
        }
        *lastHalved /= 2;
        if (dBig >= 2)
            dBig /= 2;
        else if (dSmall >= 2)
            dSmall /= 2;
        else
            rational_detail::throwCannotReduce();
    }

    T denominatorProduct = 0;
    while (multiplyOverflows(dBig, dSmall, denominatorProduct)) {
        if (dSmall > dBig)
            dSmall /= 2;
        else
            dBig /= 2;
        if (*lastHalved >= 2)
            *lastHalved /= 2;
        else if (*otherNumerator >= 2)
            *otherNumerator /= 2;
        else
            rational_detail::throwCannotReduce();
    }
    // The denominator step may have halved a numerator factor again.
    numeratorProduct = nBig * nSmall;
    return Rational{numeratorProduct, denominatorProduct};
}

} // namespace korr
