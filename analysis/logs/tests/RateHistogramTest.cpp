#include "analysis/logs/RateHistogram.h"

#include <gtest/gtest.h>

using lumo::RateHistogram;

TEST(RateHistogram, IntervalsCountOnALogarithmicScale)
{
    const struct
    {
        std::uint64_t ms;
        int bucket;
    } cases[] = {{0, 0},    {1, 0},     {2, 1},      {3, 1},      {10, 3},     {1000, 9},
                 {1023, 9}, {1024, 10}, {32767, 14}, {32768, 15}, {40000, 15}, {100000, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(RateHistogram::bucketOf(c.ms), c.bucket) << c.ms;
}

TEST(RateHistogram, FormatListsEveryCounterFromBucketZero)
{
    RateHistogram h;
    EXPECT_EQ(h.format(), L"0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    h.add(10);
    h.add(10);
    h.add(0);
    h.add(40000);
    EXPECT_EQ(h.format(), L"1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1");
}

TEST(RateHistogram, TypicalBucketIsTheLowestWithAQuarterOfTheLargestCount)
{
    RateHistogram empty;
    EXPECT_EQ(empty.typicalBucket(), 0);

    RateHistogram h;
    for (int i = 0; i < 100; ++i)
        h.add(1000); // bucket 9
    for (int i = 0; i < 24; ++i)
        h.add(10); // bucket 3: below a quarter
    EXPECT_EQ(h.typicalBucket(), 9);
    h.add(10); // 25 of 100
    EXPECT_EQ(h.typicalBucket(), 3);

    RateHistogram few;
    few.add(100); // bucket 6; the threshold 1/4 becomes 1
    few.add(4);   // bucket 2
    EXPECT_EQ(few.typicalBucket(), 2);
}
