// Channel value statistics, the decimals estimate and the value cache.
#include "analysis/logs/ValueStatistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace valuestatisticstest {

using lumo::DecimalsEstimate;
using lumo::ValueStatistics;

TEST(ValueStatisticsTest, MeanAndPopulationDeviation)
{
    ValueStatistics s;
    for (double x : {2.0, 4.0, 4.0, 4.0})
        EXPECT_FALSE(s.add(x));
    EXPECT_TRUE(s.add(std::nan(""))); // skipped
    for (double x : {5.0, 5.0, 7.0, 9.0})
        EXPECT_FALSE(s.add(x));
    s.finish();
    EXPECT_EQ(s.count, 8);
    EXPECT_DOUBLE_EQ(s.mean, 5.0);
    EXPECT_DOUBLE_EQ(s.standardDeviation, 2.0);

    ValueStatistics empty;
    empty.finish();
    EXPECT_EQ(empty.standardDeviation, 0.0);
}

TEST(DecimalsEstimateTest, PlacesGrowWithTheValues)
{
    DecimalsEstimate d;
    d.divisor = 100000000;
    d.add(1.5);
    d.add(2.25);
    EXPECT_EQ(d.decimals, 2);
    d.add(3.125);
    EXPECT_EQ(d.decimals, 3);
    d.add(-7.5); // needs fewer: nothing changes
    d.add(std::nan(""));
    d.add(INFINITY);
    EXPECT_EQ(d.decimals, 3);
    EXPECT_EQ(d.divisor, 100000u);

    d.add(5e-9); // too small to tell: the estimate stops where it was
    EXPECT_EQ(d.divisor, 0u);
    EXPECT_EQ(d.decimals, 3);
    d.add(0.123456);
    EXPECT_EQ(d.decimals, 3);
}

TEST(DecimalsEstimateTest, StoredFractionsCountAsWritten)
{
    // 2.3 is stored just below 2.3, 0.7 * 3 just above 2.1.
    for (double x : {2.3, 0.7 * 3, 1.0 / 10 * 3}) {
        DecimalsEstimate d;
        d.divisor = 100000000;
        d.add(x);
        EXPECT_EQ(d.decimals, 1) << x;
    }
    DecimalsEstimate d;
    d.divisor = 100000000;
    d.add(0.123456789); // beyond 8 places: all 8
    EXPECT_EQ(d.decimals, 8);
    EXPECT_EQ(d.divisor, 1u);
    d.add(0.5); // a divisor of 1 stops
    EXPECT_EQ(d.decimals, 8);

    DecimalsEstimate unset; // divisor 0: nothing happens
    unset.add(1.25);
    EXPECT_EQ(unset.decimals, 0);
}

TEST(DecimalsEstimateTest, FractionsRoundToTheNearestUnitOf1e8)
{
    const struct
    {
        double x;
        std::int32_t decimals;
    } cases[] = {
        {0.999999995, 0},                // a half unit rounds up to the whole
        {0.9999999949, 8},               // just below a half unit
        {1.0 + std::ldexp(1.0, -27), 8}, // 0.745 units round to one
        {1.0 + std::ldexp(1.0, -30), 0}, // 0.093 units round to none
        {4503599627370495.5, 1},         // the last doubles with a fraction
        {4503599627370496.0, 0},         // 2^52 and above are whole
        {1e300, 0},
        {-3.25, 2},
    };
    for (const auto& c : cases) {
        DecimalsEstimate d;
        d.divisor = 100000000;
        d.last = 0.0;
        d.add(c.x);
        EXPECT_EQ(d.decimals, c.decimals) << c.x;
    }
}

// The estimate as plainly written: the remainder by a division.
struct PlainDecimals
{
    std::int32_t decimals = 0;
    double last = 0.0;
    std::uint32_t divisor = 0;

    void add(double x)
    {
        if (divisor <= 1 || x == last || std::isnan(x))
            return;
        last = x;
        const double a = std::fabs(x);
        if (a > 1e-12 && a < 1e-8) {
            divisor = 0;
            return;
        }
        std::uint32_t f = 0;
        if (a < 4503599627370496.0)
            f = static_cast<std::uint32_t>(std::llround((a - std::trunc(a)) * 1e8));
        while (f % divisor != 0) {
            ++decimals;
            divisor /= 10;
            if (divisor <= 1)
                break;
        }
    }
};

// Random values of up to 9 places, repeats, NaNs and tiny values, from the
// usual divisor and from any other an owner may set, also part of the way
// through: the estimate follows the plain one value by value.
TEST(DecimalsEstimateTest, AgreesWithThePlainRemainderOnRandomValues)
{
    std::mt19937_64 random(134);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const auto anyDivisor = [&] {
            switch (random() % 3) {
            case 0:
                return std::uint32_t{100000000};
            case 1:
                return static_cast<std::uint32_t>(std::pow(10.0, double(random() % 10)));
            default:
                return static_cast<std::uint32_t>(random());
            }
        };
        DecimalsEstimate fast;
        PlainDecimals plain;
        fast.last = plain.last = 0.0;
        fast.divisor = plain.divisor = anyDivisor();
        double previous = 0.0;
        for (int i = 0; i < 200; ++i) {
            double x =
                static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) /
                std::pow(10.0, double(random() % 10));
            switch (random() % 40) {
            case 0:
                x = std::nan("");
                break;
            case 1:
                x = previous;
                break;
            case 2:
                x = 3e-9;
                break;
            case 3:
                x = std::ldexp(static_cast<double>(random() % 1000), 50);
                break;
            case 4:
                fast.divisor = plain.divisor = anyDivisor();
                break;
            default:
                break;
            }
            previous = x;
            fast.add(x);
            plain.add(x);
            ASSERT_EQ(fast.decimals, plain.decimals) << x;
            ASSERT_EQ(fast.divisor, plain.divisor) << x;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.last),
                      std::bit_cast<std::uint64_t>(plain.last));
        }
    }
}

TEST(ValueCacheTest, GrowingResetsShrinkingKeeps)
{
    const auto isNaNEntry = [](const lumo::CachedValue& e) {
        std::uint32_t bits;
        std::memcpy(&bits, &e.value, 4);
        return bits == 0x7FC00000 && e.word == 0;
    };
    lumo::ValueCache cache;
    cache.resize(4);
    for (std::size_t i = 0; i < 4; ++i)
        cache[i] = {float(i), 7};
    cache.resize(6);
    EXPECT_EQ(cache.capacity(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(isNaNEntry(cache[i])) << i;
    for (std::size_t i = 0; i < 6; ++i)
        cache[i] = {float(i), 7};
    cache.resize(3);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.capacity(), 6u);
    EXPECT_EQ(cache[2].value, 2.0f);
    cache.resize(5); // within the capacity: the entries stay
    EXPECT_EQ(cache[4].value, 4.0f);
}

} // namespace valuestatisticstest
