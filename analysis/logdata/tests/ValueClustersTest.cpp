#include "analysis/logdata/ValueClusters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using lumo::ValueClusters;
using Intervals = std::vector<ValueClusters::Interval>;

TEST(ValueClusters, KeepsUpToFourIntervalsInOrderAndMergesBeyond)
{
    ValueClusters clusters;
    for (double v : {5.0, 1.0, 9.0, 3.0})
        clusters.insert(v);
    EXPECT_EQ(clusters.intervals(), (Intervals{{1, 1}, {3, 3}, {5, 5}, {9, 9}}));
    EXPECT_EQ(clusters.tolerance(), 0);
    clusters.insert(3.0); // inside: nothing changes
    EXPECT_EQ(clusters.intervals().size(), 4u);

    // A fifth interval: nothing lies within 0, so the tolerance becomes the
    // smallest gap (1, between 3 and 4) and the closest pair merges; then
    // half the widest (0.5) does not exceed it.
    clusters.insert(4.0);
    EXPECT_EQ(clusters.tolerance(), 1);
    EXPECT_EQ(clusters.intervals(), (Intervals{{1, 1}, {3, 5}, {9, 9}}));

    // Values within the tolerance extend their neighbours.
    clusters.insert(8.5);  // below 9, within 1
    clusters.insert(1.5);  // above 1, within 1 of 1 and not of 3
    clusters.insert(-0.5); // below the first, beyond the tolerance
    EXPECT_EQ(clusters.intervals(), (Intervals{{-0.5, -0.5}, {1, 1.5}, {3, 5}, {8.5, 9}}));
    EXPECT_TRUE(clusters.contains(3) && clusters.contains(5) && clusters.contains(4.2));
    EXPECT_FALSE(clusters.contains(2) || clusters.contains(6));
}

TEST(ValueClusters, WideningKeepsAtMostFourIntervalsOverManyValues)
{
    ValueClusters clusters;
    for (int i = 0; i < 10000; ++i) {
        clusters.insert(std::sin(i * 0.37) * 100 + (i % 7 == 0 ? 1000 : 0));
        ASSERT_LE(clusters.intervals().size(), ValueClusters::kMaxIntervals);
    }
    // Values that are no numbers are left out.
    clusters.insert(std::numeric_limits<double>::quiet_NaN());
    clusters.insert(std::numeric_limits<double>::infinity());
    EXPECT_LE(clusters.intervals().size(), ValueClusters::kMaxIntervals);
    EXPECT_FALSE(clusters.contains(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ValueClusters, PruningDropsNarrowIntervalsBesideAWideOne)
{
    ValueClusters spikes;
    for (double v : {0.0, 0.5, 1.0, 40.0, -30.0})
        spikes.insert(v);
    // The tolerance grew to 0.5 and joined the course values into [0, 1].
    EXPECT_EQ(spikes.intervals(), (Intervals{{-30, -30}, {0, 1}, {40, 40}}));
    spikes.prune(1e-10);
    EXPECT_EQ(spikes.intervals(), (Intervals{{0, 1}}));
    EXPECT_FALSE(spikes.contains(40));

    // Only points: nothing is wide enough to judge by, all stay.
    ValueClusters points;
    points.insert(1);
    points.insert(2);
    points.prune(1e-10);
    EXPECT_EQ(points.intervals().size(), 2u);
}
