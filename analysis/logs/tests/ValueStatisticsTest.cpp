// Channel value statistics, the decimals estimate and the value cache.
#include "analysis/logs/ValueStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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
