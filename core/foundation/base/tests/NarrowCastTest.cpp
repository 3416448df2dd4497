/*
 * Pins down two conversions between numeric types. narrow_cast returns a value only if the target
 * type holds the same number and throws narrow_cast_error otherwise; saturatingCast truncates
 * toward zero and returns a substitute for values out of range. Many cases come as neighbours on a
 * boundary, the last value that passes and the first that fails, chosen among numbers the source
 * type can represent exactly.
 */
#include "core/foundation/base/NarrowCast.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>

using korr::narrow_cast;

namespace {

// Turns the outcome of a cast into a bool, so that whole lists of values can be checked in a loop.
// Only narrow_cast_error counts as a refused cast; a different exception passes through and fails
// the test.
template <class To, class From>
bool survives(From value)
{
    try {
        narrow_cast<To>(value);
        return true;
    } catch (const korr::narrow_cast_error&) {
        return false;
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(NarrowCast, IntegersThatFitPassAndOthersRaiseWithTheSignature)
{
    EXPECT_EQ((narrow_cast<unsigned char, unsigned short>(200)), 200);
    try {
        narrow_cast<unsigned char, unsigned short>(300);
        ADD_FAILURE() << "no exception";
    } catch (const korr::narrow_cast_error& e) {
        // The message is compared in full, so the spelling of the type names and the missing blank
        // after the comma are part of what must stay the same.
        EXPECT_STREQ(e.what(),
                     "unsigned char korr::narrow_cast<unsigned char,unsigned short>(unsigned "
                     "short) failed");
    }
    EXPECT_EQ((narrow_cast<unsigned short, unsigned int>(65535u)), 65535);
    try {
        narrow_cast<unsigned short, unsigned int>(65536u);
        ADD_FAILURE() << "no exception";
    } catch (const korr::narrow_cast_error& e) {
        EXPECT_STREQ(e.what(), "unsigned short korr::narrow_cast<unsigned short,unsigned "
                               "int>(unsigned int) failed");
    }
    try {
        // 2^32 is the first value past 32 bits. The expected text names the source as unsigned
        // long, which is what std::uint64_t is on 64-bit Linux.
        narrow_cast<char32_t>(std::uint64_t(1) << 32);
        ADD_FAILURE() << "no exception";
    } catch (const korr::narrow_cast_error& e) {
        EXPECT_STREQ(e.what(),
                     "char32_t korr::narrow_cast<char32_t,unsigned long>(unsigned long) failed");
    }

    // The following lines pair the last value that fits with the next one: 2^32 - 1 and 2^32 for
    // the unsigned target, -2^31 and -2^31 - 1 for int.
    EXPECT_EQ(narrow_cast<std::uint32_t>(std::int64_t(4294967295)), 4294967295u);
    EXPECT_FALSE(survives<std::uint32_t>(std::int64_t(4294967296)));
    EXPECT_EQ(narrow_cast<int>(std::int64_t(-2147483648LL)), std::numeric_limits<int>::min());
    EXPECT_FALSE(survives<int>(std::int64_t(-2147483649LL)));
    EXPECT_EQ(narrow_cast<std::uint64_t>(std::int64_t(5)), 5u);
}

TEST(NarrowCast, SignChangesFailEvenWhenTheBitsRoundTrip)
{
    // -1 -> 0xFFFFFFFF -> -1 gives the value back, yet the number changed.
    EXPECT_FALSE(survives<std::uint32_t>(-1));
    EXPECT_FALSE(survives<std::uint64_t>(std::int64_t(-1)));
    // 2^31 is one more than the int maximum; kept as bits it would turn into the int minimum.
    EXPECT_FALSE(survives<int>(0x80000000u));
    EXPECT_FALSE(survives<std::int64_t>(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(narrow_cast<std::uint32_t>(0), 0u);
}

TEST(NarrowCast, BoolAcceptsOnlyZeroAndOne)
{
    // Here the result of the cast itself is false, whereas the survives lines below expect the
    // cast to throw.
    EXPECT_FALSE(narrow_cast<bool>(0));
    EXPECT_TRUE(narrow_cast<bool>(std::uint64_t(1)));
    // The built-in conversion makes true of every nonzero number, so 2, -1 and 0.5 would pass
    // unnoticed there.
    EXPECT_FALSE(survives<bool>(2));
    EXPECT_FALSE(survives<bool>(-1));
    EXPECT_TRUE(narrow_cast<bool>(1.0));
    EXPECT_FALSE(survives<bool>(0.5));
    EXPECT_FALSE(survives<bool>(kNaN));
}

// Converting a double outside an integer's range is undefined behaviour: the
// cast must decide before converting.
TEST(NarrowCast, DoublesToIntegersNeedAWholeValueInRange)
{
    EXPECT_EQ(narrow_cast<std::uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(narrow_cast<unsigned char>(255.0), 255);
    // Negative zero compares equal to 0 and passes, although its sign is lost.
    EXPECT_EQ(narrow_cast<std::uint32_t>(-0.0), 0u);
    // -2^63 is a power of two and exact as a double, so the lowest value of the type can be
    // reached.
    EXPECT_EQ(narrow_cast<std::int64_t>(-9223372036854775808.0),
              std::numeric_limits<std::int64_t>::min());
    // Doubles just below 2^64 are 2048 apart, so 2^64 - 2048 is the largest one that fits.
    EXPECT_EQ(narrow_cast<std::uint64_t>(18446744073709549568.0), 18446744073709549568u);

    // 2.5 and -0.5 have a fraction; 256 and -1 are the first whole numbers outside the range. NaN
    // makes every ordered comparison false, so a check that only rejects "too small" or "too
    // large" would let it through.
    for (double value : {2.5, -0.5, 256.0, -1.0, 1e300, -1e300, kInf, -kInf, kNaN})
        EXPECT_FALSE(survives<unsigned char>(value)) << value;
    for (double value : {4294967296.0, 1e19, -1.0})
        EXPECT_FALSE(survives<std::uint32_t>(value)) << value;
    // 2^63 and -2^63 - 2048 are the first doubles past each end. The maximum, 2^63 - 1, is not a
    // double and rounds up to 2^63, so a check against the rounded maximum has to exclude
    // equality.
    for (double value : {9223372036854775808.0, -9223372036854777856.0, 1e300})
        EXPECT_FALSE(survives<std::int64_t>(value)) << value;
    for (double value : {18446744073709551616.0, kInf})
        EXPECT_FALSE(survives<std::uint64_t>(value)) << value;
}

TEST(NarrowCast, IntegersToDoubleMustBeExact)
{
    EXPECT_EQ(narrow_cast<double>(std::int64_t(1) << 53), 9007199254740992.0);
    EXPECT_EQ(narrow_cast<double>(std::int64_t(-5)), -5.0);
    // A double has 53 significant bits, so 2^53 + 1 is the first integer it cannot hold; it rounds
    // to 2^53 and does not come back.
    EXPECT_FALSE(survives<double>((std::int64_t(1) << 53) + 1));
    // These round up to 2^63 and 2^64, which do not convert back.
    EXPECT_FALSE(survives<double>(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(survives<double>(std::numeric_limits<std::uint64_t>::max()));
}

TEST(NarrowCast, DoubleToFloatOutsideItsRangeFails)
{
    EXPECT_EQ(narrow_cast<float>(0.5), 0.5f);
    // Infinity has a counterpart in float and passes, while the finite 3.5e38 below, just above
    // the float maximum of about 3.4e38, must fail and not become infinite.
    EXPECT_EQ(narrow_cast<float>(kInf), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow_cast<float>(double(std::numeric_limits<float>::max())),
              std::numeric_limits<float>::max());
    // 0.1 lies in range, but float rounds it differently from double, so converting back gives
    // another number. NaN fails because it is not even equal to itself.
    for (double value : {1e300, -1e300, 3.5e38, 0.1, kNaN})
        EXPECT_FALSE(survives<float>(value)) << value;
}

namespace {

// One input with its result under each rule: saturated under the default rule, indefinite under
// OutOfRangeRule::Indefinite.
template <class Int>
struct SaturatingCase
{
    double value;
    Int saturated;
    Int indefinite;
};

// Runs each case under both rules and prints the input on failure. Int has to be named at the
// call, as it cannot be deduced from nested braces.
template <class Int>
void expectSaturatingCasts(std::initializer_list<SaturatingCase<Int>> cases)
{
    for (const SaturatingCase<Int>& c : cases) {
        EXPECT_EQ(korr::saturatingCast<Int>(c.value), c.saturated) << c.value;
        EXPECT_EQ(korr::saturatingCast<Int>(c.value, korr::OutOfRangeRule::Indefinite),
                  c.indefinite)
            << c.value;
    }
}

} // namespace

// Values inside the range truncate toward zero under either rule; outside it
// (NaN, infinities, the first value past each end) they saturate, NaN to 0,
// or all give the minimum.
TEST(SaturatingCast, TruncatesInsideTheRangeAndFollowsTheRuleOutside)
{
    using I64 = std::numeric_limits<std::int64_t>;
    // Doubles just below 2^63 are 1024 apart, so 2^63 - 1024 is the largest inside the range. The
    // rules part at the upper end: 2^63 gives the maximum when saturating and the minimum under
    // Indefinite.
    expectSaturatingCasts<std::int64_t>({
        {1.9, 1, 1},
        {-1.9, -1, -1},
        {-0.0, 0, 0},
        {9223372036854774784.0, 9223372036854774784, 9223372036854774784},
        {-9223372036854775808.0, I64::min(), I64::min()},
        {9223372036854775808.0, I64::max(), I64::min()},
        {-9223372036854777856.0, I64::min(), I64::min()},
        {1e300, I64::max(), I64::min()},
        {kInf, I64::max(), I64::min()},
        {-kInf, I64::min(), I64::min()},
        {kNaN, 0, I64::min()},
    });
    using I32 = std::numeric_limits<std::int32_t>;
    // 2147483647.9 and -2147483648.9 truncate to the limits and count as inside, so the range
    // check must look at the truncated value. 2147483648 and -2147483649 are the first whole
    // numbers outside.
    expectSaturatingCasts<std::int32_t>({
        {2147483647.9, I32::max(), I32::max()},
        {-2147483648.9, I32::min(), I32::min()},
        {-2147483647.5, -2147483647, -2147483647},
        {2147483648.0, I32::max(), I32::min()},
        {-2147483649.0, I32::min(), I32::min()},
        {kNaN, 0, I32::min()},
    });
    using U64 = std::numeric_limits<std::uint64_t>;
    // The minimum of an unsigned type is 0, which is therefore the Indefinite result. -0.5
    // truncates to 0 and is inside; -1.0 is outside and gives 0 under both rules.
    expectSaturatingCasts<std::uint64_t>({
        {18446744073709549568.0, 18446744073709549568u, 18446744073709549568u},
        {-0.5, 0, 0},
        {-1.0, 0, 0},
        {18446744073709551616.0, U64::max(), 0},
        {kInf, U64::max(), 0},
        {-kInf, 0, 0},
        {kNaN, 0, 0},
    });
}
