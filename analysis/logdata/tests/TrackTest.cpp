// The track's thinning, extent and aspect ratio, and the progress task.
#include "analysis/logdata/Track.h"
#include "analysis/logdata/ProgressTask.h"

#include <gtest/gtest.h>
#include <vector>

using namespace lumo;

namespace {

TrackPoint at(double x, double y, double distance, double heading = 0)
{
    TrackPoint p;
    p.x = x;
    p.y = y;
    p.distance = distance;
    p.heading = heading;
    return p;
}

std::vector<double> xs(const Track& track)
{
    std::vector<double> out;
    for (const TrackPoint& p : track.points)
        out.push_back(p.x);
    return out;
}

} // namespace

TEST(Track, ThinningKeepsTheEndsTurnsAndDeparturesFromTheLine)
{
    TrackParams params;
    params.simplifyTolerance = 0.5;
    params.simplifyAngle = 10;
    Track track(params);
    // A straight run along x with a bump of 1 m at x = 4, 2 km long in all:
    // the tolerance stays 0.5 (2000 / 1000 = 2 is larger).
    for (int i = 0; i <= 8; ++i)
        track.points.push_back(at(i, i == 4 ? 1.0 : 0.0, 250.0 * i));
    track.thin();
    // 0 anchors; 1 stays the candidate until the bump (probe 4) leaves its
    // line, then 4 and 5 are kept where the line bends; 6 and 7 lie on the
    // line from 5.
    EXPECT_EQ(xs(track), (std::vector<double>{0, 1, 4, 5, 8}));

    // A tolerance of 5 on a track of 1 km: 1000 / 1000 = 1 is used, and a
    // bump of 1.2 is kept; on a track of 10 km the tolerance of 5 holds.
    track.params.simplifyTolerance = 5;
    for (double length : {1000.0, 10000.0}) {
        track.points.clear();
        for (int i = 0; i <= 8; ++i)
            track.points.push_back(at(i, i == 4 ? 1.2 : 0.0, length / 8 * i));
        track.thin();
        const std::vector<double> expected =
            length == 1000 ? std::vector<double>{0, 1, 4, 5, 8} : std::vector<double>{0, 8};
        EXPECT_EQ(xs(track), expected) << length;
    }

    // A heading change above the angle keeps the candidate, on a line.
    track.points = {at(0, 0, 0, 0), at(1, 0, 1, 0.5), at(2, 0, 2, 0.5), at(3, 0, 3, 0.5),
                    at(4, 0, 4, 0.5)};
    track.thin();
    EXPECT_EQ(xs(track), (std::vector<double>{0, 1, 4}));

    // One point becomes that point twice; none stays none.
    track.points = {at(5, 5, 0)};
    track.thin();
    EXPECT_EQ(xs(track), (std::vector<double>{5, 5}));
    track.points.clear();
    track.thin();
    EXPECT_TRUE(track.points.empty());
}

TEST(Track, ExtentAndAspectRatioKeepOneForAStraightTrack)
{
    Track track{TrackParams{}};
    track.points = {at(0, 0, 0), at(-10, 0, 10), at(30, 0, 40)};
    track.recomputeExtent();
    EXPECT_EQ(track.extentMin.x, -10);
    EXPECT_EQ(track.extentMax.x, 30);
    EXPECT_EQ(track.aspectRatio, 1.0);

    track.points.push_back(at(0, 20, 60));
    track.points.push_back(at(0, -5, 70));
    track.recomputeExtent();
    EXPECT_EQ(track.extentMin.y, -5);
    EXPECT_EQ(track.extentMax.y, 20);
    EXPECT_DOUBLE_EQ(track.aspectRatio, 40.0 / 25.0);
}

TEST(ProgressTask, ReportsChangedThousandthsAndMapsStages)
{
    std::vector<int> reports;
    ProgressTask task("Calculate Track", [&](int permille) { reports.push_back(permille); });
    EXPECT_EQ(task.title(), korr::String("Calculate Track"));
    EXPECT_EQ(task.thousandths(), -1);
    for (double f : {0.0, 0.0001, 0.0009, 0.001, 0.5, 0.5004, 2.0, 1.0})
        task.setProgress(f);
    EXPECT_EQ(reports, (std::vector<int>{0, 1, 500, 1000}));

    reports.clear();
    ProgressTask stage(task, 1, 4);
    stage.setProgress(0.5);
    stage.setProgress(1);
    EXPECT_EQ(reports, (std::vector<int>{375, 500}));
    EXPECT_EQ(task.thousandths(), 500);
}
