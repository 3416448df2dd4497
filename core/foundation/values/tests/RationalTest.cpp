// Exact fractions: the greatest common divisor, reduction, the inverse and the
// product with its cancellation and halving once 64 bits no longer hold it.
#include "core/foundation/values/Rational.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace rationaltest {

using korr::Rational;
using S = korr::RationalS64;
using U = korr::RationalU64;

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t p2(int n)
{
    return std::int64_t(1) << n;
}

template <class F>
std::string failureText(F&& f)
{
    try {
        f();
    } catch (const std::domain_error& e) {
        return std::string("domain: ") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime: ") + e.what();
    }
    return "no failure";
}

const std::string kNotPositive = "runtime: gcd: x and y must be positive";
const std::string kCannotReduce = "domain: Rational: Can't reduce terms";

TEST(Gcd, DivisorsOfPositiveValues)
{
    EXPECT_EQ(korr::gcd<std::int64_t>(12, 18), 6);
    EXPECT_EQ(korr::gcd<std::int64_t>(18, 12), 6);
    EXPECT_EQ(korr::gcd<std::int64_t>(7, 7), 7);
    EXPECT_EQ(korr::gcd<std::int64_t>(1, kHighest), 1);
    EXPECT_EQ(korr::gcd<std::int64_t>(kHighest, kHighest), kHighest);
    EXPECT_EQ(korr::gcd<std::uint64_t>(std::uint64_t(1) << 63, 6), 2u);
    EXPECT_EQ(korr::gcdAbs<std::int64_t>(-12, 18), 6);
    EXPECT_EQ(korr::gcdAbs<std::int64_t>(-12, -18), 6);
    EXPECT_EQ(korr::gcdAbs<std::int64_t>(kHighest, -kHighest), kHighest);
}

TEST(Gcd, ZeroNegativeAndTheSmallestValueFail)
{
    EXPECT_EQ(failureText([] { korr::gcd<std::int64_t>(0, 5); }), kNotPositive);
    EXPECT_EQ(failureText([] { korr::gcd<std::int64_t>(5, 0); }), kNotPositive);
    EXPECT_EQ(failureText([] { korr::gcd<std::int64_t>(-4, 6); }), kNotPositive);
    EXPECT_EQ(failureText([] { korr::gcd<std::uint64_t>(0, 6); }), kNotPositive);
    EXPECT_EQ(failureText([] { korr::gcdAbs<std::int64_t>(0, -6); }), kNotPositive);
    // Its magnitude has no signed 64-bit form: refused like any invalid argument.
    EXPECT_EQ(failureText([] { korr::gcdAbs<std::int64_t>(kLowest, 2); }), kNotPositive);
    EXPECT_EQ(failureText([] { korr::gcdAbs<std::int64_t>(2, kLowest); }), kNotPositive);
}

struct NormaliseCase
{
    S in;
    S out;
};

TEST(Rational, NormaliseReducesAndMovesTheSign)
{
    const NormaliseCase cases[] = {
        {{0, 5}, {0, 5}},   // a zero numerator leaves the denominator alone
        {{0, -3}, {0, -3}}, //
        {{0, 0}, {0, 0}},   //
        {{6, -4}, {-3, 2}}, //
        {{-6, -4}, {3, 2}}, //
        {{-6, 4}, {-3, 2}}, //
        {{5, 1}, {5, 1}},   //
        {{kHighest, kHighest}, {1, 1}},
        {{1'000'000'000, 3'000'000'000}, {1, 3}},
    };
    for (const auto& c : cases) {
        S r = c.in;
        r.normalise();
        EXPECT_EQ(r, c.out) << c.in.numerator << "/" << c.in.denominator;
    }

    U u{6, 4};
    u.normalise();
    EXPECT_EQ(u, (U{3, 2}));
    U zero{0, 5};
    zero.normalise();
    EXPECT_EQ(zero, (U{0, 5}));
}

TEST(Rational, NormaliseFailuresLeaveNothingHalfDone)
{
    const S failing[] = {{7, 0}, {-7, 0}, {1, kLowest}, {kLowest, 2}};
    for (const S& in : failing) {
        S r = in;
        EXPECT_EQ(failureText([&] { r.normalise(); }), kNotPositive) << in.numerator;
        EXPECT_EQ(r, in);
        EXPECT_EQ(failureText([&] { (void)in.toDouble(); }), kNotPositive);
    }
    U u{7, 0};
    EXPECT_EQ(failureText([&] { u.normalise(); }), kNotPositive);
}

TEST(Rational, ToDouble)
{
    EXPECT_DOUBLE_EQ((S{1, 3}).toDouble(), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ((S{6, -4}).toDouble(), -1.5);
    EXPECT_DOUBLE_EQ((U{1, 1000}).toDouble(), 0.001);
    // A zero numerator skips the reduction, so 0/0 is the double quotient.
    EXPECT_TRUE(std::isnan((S{0, 0}).toDouble()));
    // Leaves the value itself as it is.
    const S stored{6, -4};
    (void)stored.toDouble();
    EXPECT_EQ(stored, (S{6, -4}));
}

TEST(Rational, Reciprocal)
{
    const NormaliseCase cases[] = {
        {{-2, 5}, {-5, 2}},
        {{3, 1}, {1, 3}},
        {{2, -5}, {-5, 2}},
        {{6, 4}, {4, 6}},   // not reduced
        {{0, 4}, {4, 0}},   // the reciprocal of zero has a zero denominator
        {{-4, -6}, {6, 4}}, //
        // Negating the smallest value would wrap: the terms are only swapped,
        // which keeps the value.
        {{kLowest, 3}, {3, kLowest}},
        {{-3, kLowest}, {kLowest, -3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in.reciprocal(), c.out) << c.in.numerator << "/" << c.in.denominator;
    EXPECT_EQ((U{1000, 1}).reciprocal(), (U{1, 1000}));
}

struct ProductCase
{
    const char* what;
    S left;
    S right;
    S product;
};

// The product's cases in the order they are tried; where two apply, the
// earlier one decides.
TEST(Rational, ProductCasesInOrder)
{
    const ProductCase cases[] = {
        // 1: a zero numerator gives 0/1 before anything else is looked at.
        {"1 left zero", {0, 5}, {3, 7}, {0, 1}},
        {"1 right zero", {3, 7}, {0, 0}, {0, 1}},
        {"1 before 2", {4, 4}, {0, 9}, {0, 1}},
        // 2: a side equal to one gives the other side exactly as stored.
        {"2 left one", {2, 2}, {7, 9}, {7, 9}},
        {"2 right one", {7, 9}, {4, 4}, {7, 9}},
        {"2 left first", {3, 3}, {5, 5}, {5, 5}},
        {"2 unreduced kept", {-1, -1}, {6, 4}, {6, 4}},
        // 3: crosswise equal terms cancel.
        {"3 left num = right den", {3, 7}, {7, 3}, {7, 7}},
        {"3 right num = left den", {4, 6}, {6, 5}, {4, 5}},
        {"3 first form first", {2, 3}, {3, 2}, {3, 3}},
        // 5: the plain product, not reduced.
        {"5 plain", {2, 3}, {4, 5}, {8, 15}},
        {"5 unreduced", {2, 4}, {3, 9}, {6, 36}},
        {"5 signs as stored", {-2, 3}, {5, -7}, {-10, -21}},
        {"5 just fits", {3037000499, 1}, {3037000499, 2}, {3037000499 * 3037000499, 2}},
        // 6: only the denominator overflows: cancelled against the numerator,
        // exact when that is enough ...
        {"6 exact", {4, p2(62)}, {4, p2(3)}, {1, p2(61)}},
        // ... else the larger factor and the numerator are halved.
        {"6 halved", {1000, p2(40)}, {1, p2(30)}, {3, p2(62)}},
        {"6 numerator truncates", {1, p2(40)}, {1, p2(40)}, {0, p2(62)}},
        // 7: only the numerator overflows, the mirror of 6.
        {"7 exact", {p2(40), p2(20)}, {p2(30), 3}, {p2(50), 3}},
        {"7 halved", {p2(40), 1000}, {p2(30), 1}, {p2(62), 3}},
        // 8: both overflow: the larger terms cancel each other, so do the
        // smaller ones ...
        {"8 exact", {p2(40), 3 * p2(39)}, {p2(30), 5 * p2(29)}, {4, 15}},
        // ... then the numerator step halves the larger numerator factor
        // with the larger denominator factor (3 * 2^70 / 5^30) ...
        {"8 numerator step",
         {3 * p2(40), 95367431640625},
         {p2(30), 9765625},
         {3 * p2(61), 186264514923 * 9765625}},
        // ... and the denominator step the larger denominator factor with
        // the numerator factor (2^70 / (2^10 * 3^40)).
        {"8 denominator step",
         {p2(40), p2(10) * 847288609443},
         {p2(30), 14348907},
         {p2(59), 423644304721 * 14348907}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left * c.right, c.product) << c.what;
    }
}

TEST(Rational, ProductThatCannotBeReducedFails)
{
    // Both sides overflow and every denominator factor is below 2.
    const S left{p2(40) + 1, -p2(40)};
    const S right{p2(40) + 1, -p2(40)};
    EXPECT_EQ(failureText([&] { (void)(left * right); }), kCannotReduce);
    EXPECT_EQ(left, (S{p2(40) + 1, -p2(40)}));
    // The smallest value cannot be cancelled.
    EXPECT_EQ(failureText([&] { (void)(S{kLowest, 3} * S{kLowest, 3}); }), kNotPositive);
}

TEST(Rational, UnsignedProducts)
{
    // Microseconds of a millisecond tick: crosswise cancellation, unreduced.
    EXPECT_EQ((U{1, 1000}) * (U{1'000'000, 1}), (U{1'000'000, 1000}));
    EXPECT_EQ((U{3, 7}) * (U{5, 11}), (U{15, 77}));
    // The unsigned terms hold one more bit before they are halved.
    const std::uint64_t u40 = std::uint64_t(1) << 40;
    EXPECT_EQ((U{1, u40}) * (U{1, u40}), (U{0, std::uint64_t(1) << 63}));
    const std::uint64_t big = std::uint64_t(1) << 63;
    EXPECT_EQ((U{3 * (std::uint64_t(1) << 61), 5}) * (U{2, 7}),
              (U{3 * (std::uint64_t(1) << 62), 35}));
    EXPECT_EQ((U{big, 3}) * (U{6, big}), (U{6, 3}));
}

// A wrapped product divided by one factor gives back the other exactly when
// nothing was lost; the checked multiplication must agree wherever that
// division is defined.
TEST(Rational, OverflowDetectionAgreesWithTheDivisionTest)
{
    const std::int64_t values[] = {
        0,          1,           -1,         2,          -2,          3,      p2(31),  p2(32),
        p2(32) + 1, -p2(32),     3037000499, 3037000500, -3037000500, p2(62), -p2(62), kHighest / 2,
        kHighest,   kLowest / 2, kLowest};
    for (std::int64_t a : values) {
        for (std::int64_t b : values) {
            const auto wrapped = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) *
                                                           static_cast<std::uint64_t>(b));
            if (a == 0 || (a == -1 && wrapped == kLowest))
                continue;
            std::int64_t product = 0;
            EXPECT_EQ(korr::rational_detail::multiplyOverflows(a, b, product), wrapped / a != b)
                << a << " * " << b;
            EXPECT_EQ(product, wrapped);
        }
    }
}

TEST(Rational, LeastCommonMultiple)
{
    EXPECT_EQ(korr::lcm<std::int64_t>(4, 6), 12);
    EXPECT_EQ(korr::lcm<std::int64_t>(6, 4), 12);
    EXPECT_EQ(korr::lcm<std::int64_t>(7, 7), 7);
    EXPECT_EQ(korr::lcm<std::int64_t>(1000, 1'000'000), 1'000'000);
    EXPECT_EQ(failureText([] { korr::lcm<std::int64_t>(0, 3); }), kNotPositive);
    EXPECT_EQ(failureText([] { korr::lcm<std::int64_t>(3, -1); }), kNotPositive);
    EXPECT_EQ(failureText([] { korr::lcm<std::int64_t>(kHighest, kHighest - 1); }), kCannotReduce);
}

TEST(Rational, DifferenceIsReducedOverTheCommonDenominator)
{
    const struct
    {
        S a, b, difference;
    } cases[] = {
        {{1, 2}, {1, 3}, {1, 6}},
        {{1, 3}, {1, 2}, {-1, 6}},
        {{2, 4}, {1, 2}, {0, 4}}, // a zero numerator keeps the common denominator
        {{3, 1000}, {1, 1'000'000}, {2999, 1'000'000}},
        {{5, 1}, {-5, 1}, {10, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a - c.b, c.difference) << c.a.numerator << "/" << c.a.denominator;
    EXPECT_EQ(failureText([] { return S{kHighest, 1} - S{-1, 1}; }), kCannotReduce);
    // A common multiple without a 64-bit form fails instead of wrapping.
    EXPECT_EQ(failureText([] { return S{1, kHighest} - S{1, kHighest - 1}; }), kCannotReduce);
    EXPECT_EQ(failureText([] { return S{1, 0} - S{1, 2}; }), kNotPositive);
}

TEST(Rational, SumIsReducedOverTheCommonDenominator)
{
    const struct
    {
        S a, b, sum;
    } cases[] = {
        {{1, 2}, {1, 3}, {5, 6}},
        {{1, 4}, {1, 4}, {1, 2}},
        {{3, 1000}, {7, 1000}, {1, 100}},
        {{-1, 2}, {1, 2}, {0, 2}}, // a zero sum keeps the common denominator
        {{1, 6}, {1, 4}, {5, 12}},
        {{kHighest - 1, 1}, {1, 1}, {kHighest, 1}},
        // The multiple is formed from the larger over the gcd: 2^62 / 2^31 * 2^31.
        {{1, p2(62)}, {1, p2(31)}, {p2(31) + 1, p2(62)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a + c.b, c.sum) << c.a.numerator << "/" << c.a.denominator;
        EXPECT_EQ(c.b + c.a, c.sum) << c.b.numerator << "/" << c.b.denominator;
    }
    EXPECT_EQ((U{1, 2} + U{1, 3}), (U{5, 6}));
}

TEST(Rational, SumWithoutA64BitFormFails)
{
    // Each step that could wrap: the common multiple, a scaled numerator and
    // the sum itself.
    EXPECT_EQ(failureText([] { return S{1, kHighest} + S{1, kHighest - 1}; }), kCannotReduce);
    EXPECT_EQ(failureText([] { return S{kHighest, 2} + S{1, 3}; }), kCannotReduce);
    EXPECT_EQ(failureText([] { return S{kHighest, 1} + S{1, 1}; }), kCannotReduce);
    EXPECT_EQ(failureText([] { return S{kLowest + 1, 1} + S{-2, 1}; }), kCannotReduce);
    EXPECT_EQ(failureText([] { return U{~std::uint64_t(0), 1} + U{1, 1}; }), kCannotReduce);
    EXPECT_EQ(failureText([] { return S{1, 0} + S{1, 2}; }), kNotPositive);
    EXPECT_EQ(failureText([] { return S{1, 2} + S{1, -2}; }), kNotPositive);
    const S a{1, 2};
    const S b{1, -2};
    EXPECT_EQ(failureText([&] { return a + b; }), kNotPositive);
    EXPECT_EQ(a, (S{1, 2}));
    EXPECT_EQ(b, (S{1, -2}));
}

TEST(Rational, EqualValuesWhateverTheTerms)
{
    EXPECT_TRUE((S{1, 2}).sameValue(S{2, 4}));
    EXPECT_TRUE((S{0, 5}).sameValue(S{0, 1}));
    EXPECT_FALSE((S{1, 3}).sameValue(S{333, 1000}));
    // Terms whose common denominator has no 64-bit form still compare.
    EXPECT_TRUE((S{kHighest - 1, kHighest}).sameValue(S{kHighest - 1, kHighest}));
    EXPECT_FALSE((S{1, kHighest}).sameValue(S{1, kHighest - 1}));
}

TEST(Rational, MillisecondsAndNanosecondsTruncate)
{
    const struct
    {
        S value;
        std::int64_t ms, ns;
    } cases[] = {
        {{1, 1}, 1000, 1'000'000'000},
        {{1, 3}, 333, 333'333'333},
        {{-1, 3}, -333, -333'333'333},
        {{7, 1'000'000'000}, 0, 7},
        {{5, 10'000'000'000}, 0, 0},  // a finer denominator divides the numerator
        {{25, 20'000'000'000}, 0, 1}, //   by (denominator / 10^9), truncating
        {S::fromMilliseconds(1500), 1500, 1'500'000'000},
        {S::fromMicroseconds(3), 0, 3000},
        {S::millisecond(), 1, 1'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toMilliseconds(), c.ms)
            << c.value.numerator << "/" << c.value.denominator;
        EXPECT_EQ(c.value.toNanoseconds(), c.ns) << c.value.numerator << "/" << c.value.denominator;
    }
    EXPECT_EQ(failureText([] { return S{1, 0}.toNanoseconds(); }), kNotPositive);
    EXPECT_EQ(failureText([] { return S{1, 0}.toMilliseconds(); }), kNotPositive);
}

} // namespace rationaltest
