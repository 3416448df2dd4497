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

// Least common multiple of two values greater than zero: (larger / gcd) *
// smaller. Fails like gcd for anything else, and with "Rational: Can't
// reduce terms" when the multiple has no form in T.
template <std::integral T>
constexpr T lcm(T a, T b)
{
    const T g = gcd<T>(a, b);
    T multiple = 0;
    if (rational_detail::multiplyOverflows(T((a >= b ? a : b) / g), a >= b ? b : a, multiple))
        rational_detail::throwCannotReduce();
    return multiple;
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

    // left + right over the least common multiple of the denominators (the
    // larger over their gcd, times the smaller), then reduced; a zero sum
    // keeps that multiple as its denominator (-1/2 + 1/2 is 0/2). Fails with
    // "Rational: Can't reduce terms" when the multiple, a scaled numerator or
    // the sum has no 64-bit form, and like gcd for a denominator that is not
    // positive; neither operand changes.
    friend constexpr Rational operator+(const Rational& left, const Rational& right)
    {
        return sum(left, right);
    }
    static constexpr Rational sum(const Rational& left, const Rational& right)
    {
        return combine<false>(left, right);
    }

    // left - right over the least common multiple of the denominators, then
    // reduced. Fails with "Rational: Can't reduce terms" when the result
    // has no 64-bit form, and like gcd for a denominator that is not
    // positive.
    friend constexpr Rational operator-(const Rational& left, const Rational& right)
    {
        return difference(left, right);
    }
    static constexpr Rational difference(const Rational& left, const Rational& right)
    {
        return combine<true>(left, right);
    }

    // Equal values: with the same denominator the numerators, else whether
    // the difference is zero (1/2 equals 2/4).
    constexpr bool sameValue(const Rational& other) const
    {
        if (denominator == other.denominator)
            return numerator == other.numerator;
        // The difference's numerator is zero exactly when the cross products
        // agree; in 128 bits they cannot overflow.
        return static_cast<__int128>(numerator) * other.denominator ==
               static_cast<__int128>(other.numerator) * denominator;
    }

    // numerator * 1000 / denominator, truncating; the terms as they are. A
    // denominator that is not positive fails like gcd (here and in
    // toNanoseconds).
    constexpr T toMilliseconds() const
    {
        if (!(denominator > 0))
            rational_detail::throwNotPositive();
        return static_cast<T>(static_cast<__int128>(numerator) * 1000 / denominator);
    }

    // A denominator of exactly 10^9 gives the numerator, a larger one the
    // numerator divided by (denominator / 10^9), a smaller one the numerator
    // times (10^9 / denominator); every division truncates and the product
    // wraps like the 64-bit terms do.
    constexpr T toNanoseconds() const
    {
        constexpr T kPerSecond = 1'000'000'000;
        if (!(denominator > 0))
            rational_detail::throwNotPositive();
        if (denominator == kPerSecond)
            return numerator;
        if (denominator > kPerSecond)
            return numerator / (denominator / kPerSecond);
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(numerator) * static_cast<U>(kPerSecond / denominator));
    }

    // n/1000, n/1,000,000 and the millisecond 1/1000.
    static constexpr Rational fromMilliseconds(T n) { return Rational{n, 1000}; }
    static constexpr Rational fromMicroseconds(T n) { return Rational{n, 1'000'000}; }
    static constexpr Rational millisecond() { return Rational{1, 1000}; }

    // Equal terms as stored: 1/2 and 2/4 differ until normalised.
    friend constexpr bool operator==(const Rational&, const Rational&) = default;

private:
    static constexpr Rational multiply(const Rational& left, const Rational& right);

    // left + right, or left - right, over the least common multiple of the
    // denominators, then reduced; fails when a step has no 64-bit form.
    template <bool Subtract>
    static constexpr Rational combine(const Rational& left, const Rational& right)
    {
        const T d = lcm<T>(left.denominator, right.denominator);
        T a = 0;
        T b = 0;
        T n = 0;
        if (rational_detail::multiplyOverflows(T(d / left.denominator), left.numerator, a) ||
            rational_detail::multiplyOverflows(T(d / right.denominator), right.numerator, b) ||
            (Subtract ? __builtin_sub_overflow(a, b, &n) : __builtin_add_overflow(a, b, &n)))
            rational_detail::throwCannotReduce();
        Rational result{n, d};
        result.normalise();
        return result;
    }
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
