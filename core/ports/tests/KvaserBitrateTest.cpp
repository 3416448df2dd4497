#include "core/ports/KvaserBitrate.h"

#include <gtest/gtest.h>

TEST(KvaserBitrate, ExactNearestAndOutOfRangeRequests)
{
    const struct
    {
        std::uint64_t request;
        int constant;
    } cases[] = {
        {1000000, -1}, {83000, -8},  {62000, -6}, {10000, -9}, // exact rows
        {2000000, -1}, {9999, -9},   {0, -9},                  // outside the table
        {800000, -1},  {600000, -2}, {90000, -8}, {70000, -6}, // nearer neighbour
        {750000, -2},  {187500, -4}, {56000, -7}, {30000, -9}, // ties go to the lower rate
        {72500, -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(korr::kvaserBitrateLookup(c.request).constant, c.constant);
    }
}
