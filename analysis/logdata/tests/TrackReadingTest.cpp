// The channel reader's buffered walk and lookups, and the GPS sample
// source's validity, outlier and smoothing rules.
#include "analysis/logdata/GpsSampleSource.h"
#include "analysis/logdata/TrackChannelReader.h"
#include "analysis/logdata/testsupport/FakeTrackLog.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace lumo;
using lumo::test::FakeTrackLog;

namespace {

// Times 0, 10, 20, ... (n samples), values 0, 1, 2, ...
const TrackLogChannel& ramp(FakeTrackLog& log, const char* name, int n)
{
    std::vector<std::int64_t> times;
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        times.push_back(10 * i);
        values.push_back(i);
    }
    log.addChannel(name, times, values);
    return *log.channel(name);
}

} // namespace

TEST(TrackChannelReader, WalksAndLooksUpAcrossItsBuffer)
{
    FakeTrackLog log;
    const TrackLogChannel& channel = ramp(log, "ramp", 1000);
    TrackChannelReader walk(&channel);
    ASSERT_TRUE(walk.seekTime(2555));
    int seen = 0;
    for (; walk.hasCurrent(); walk.advance(), ++seen)
        ASSERT_EQ(walk.rawValue(), 256 + seen);
    EXPECT_EQ(seen, 1000 - 256);
    EXPECT_FALSE(walk.seekTime(10000));

    // The last sample at or before each time; the first one before all.
    TrackChannelReader lookup(&channel);
    struct Case
    {
        std::int64_t time;
        double value;
    } cases[] = {{-5, 0},     {0, 0},      {15, 1},   {2559, 255}, {2560, 256},
                 {2569, 256}, {5000, 500}, {120, 12}, {99999, 999}};
    for (const Case& c : cases)
        EXPECT_EQ(lookup.rawValueAt(c.time), c.value) << c.time;
    // Ascending times, one per sample, over many buffers.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(lookup.rawValueAt(10 * i + 3), i);

    TrackChannelReader none(nullptr);
    EXPECT_TRUE(std::isnan(none.valueAt(0)));
    log.addChannel("empty", {}, {});
    TrackChannelReader empty(log.channel("empty"));
    EXPECT_FALSE(empty.hasData());
    EXPECT_TRUE(std::isnan(empty.valueAt(0)));
}

namespace {

// Latitudes 1, 2, 3, ... at 0, 10, 20, ...; longitudes ten times those,
// altitudes a hundred times; the validity as given.
struct GpsFixture : ::testing::Test
{
    void make(const std::vector<double>& validity)
    {
        std::vector<std::int64_t> times;
        std::vector<double> lat, lon, alt;
        for (std::size_t i = 0; i < validity.size(); ++i) {
            times.push_back(10 * std::int64_t(i));
            lat.push_back(double(i + 1));
            lon.push_back(10.0 * double(i + 1));
            alt.push_back(100.0 * double(i + 1));
        }
        log.addChannel("lat", times, lat);
        log.addChannel("lon", times, lon);
        log.addChannel("alt", times, alt);
        log.addChannel("valid", times, validity);
        latitude = TrackChannelReader(log.channel("lat"));
        longitude = TrackChannelReader(log.channel("lon"));
        altitude = TrackChannelReader(log.channel("alt"));
        valid = TrackChannelReader(log.channel("valid"));
    }
    std::vector<GpsSample> all(GpsSampleSource& source)
    {
        std::vector<GpsSample> out;
        source.seek(0);
        for (GpsSample s; source.next(s);)
            out.push_back(s);
        return out;
    }
    static std::vector<std::int64_t> timesOf(const std::vector<GpsSample>& samples)
    {
        std::vector<std::int64_t> times;
        for (const GpsSample& s : samples)
            times.push_back(s.time);
        return times;
    }

    FakeTrackLog log;
    TrackChannelReader latitude, longitude, altitude, valid;
};

} // namespace

TEST_F(GpsFixture, KeepsValidFixesInsideTheClusters)
{
    make({1, 1, 0, 1, 1, 1});
    GpsSampleSource source(latitude, longitude, &altitude, &valid, nullptr);
    auto samples = all(source);
    EXPECT_EQ(timesOf(samples), (std::vector<std::int64_t>{0, 10, 30, 40, 50}));
    EXPECT_EQ(samples[2].longitude, 40);
    EXPECT_EQ(samples[2].altitude, 400);
    EXPECT_EQ(samples[2].distance, 0);

    // Every coordinate must lie in its clusters: latitudes 2 to 6,
    // longitudes 10 to 50, altitudes 100 to 500 (five values each join into
    // one interval).
    for (int i = 0; i < 5; ++i) {
        source.latitudeClusters().insert(2 + i);
        source.longitudeClusters().insert(10 + 10 * i);
        source.altitudeClusters().insert(100 + 100 * i);
    }
    ASSERT_EQ(source.latitudeClusters().intervals().size(), 1u);
    source.setRejectOutliers(true);
    EXPECT_EQ(timesOf(all(source)), (std::vector<std::int64_t>{10, 30, 40}));
}

TEST_F(GpsFixture, SmoothingEmitsEveryCentreOnceWhileTheWindowFillsRunsAndDrains)
{
    // Half-width 2: a window of 5. Sample 6 (time 60) is invalid.
    make({1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1});
    GpsSampleSource source(latitude, longitude, &altitude, &valid, nullptr);
    source.setSmoothing(2);
    const auto samples = all(source);
    // Filling: centres 0, 1, 2 over windows of 1, 3, 5; running: 3; the
    // invalid sample drains 4 (over 3 samples) and 5 (over 1); the window
    // then fills again from sample 7 and runs to the end of the data.
    EXPECT_EQ(timesOf(samples),
              (std::vector<std::int64_t>{0, 10, 20, 30, 40, 50, 70, 80, 90, 100, 110}));
    struct Expect
    {
        std::size_t at;
        double latitude, longitude, altitude;
    } expected[] = {
        {0, 1, 10, 100},   // window {1}
        {1, 2, 20, 300},   // window {1, 2, 3}: altitude of the last entered
        {2, 3, 30, 500},   // {1..5}
        {3, 4, 40, 600},   // {2..6}
        {4, 5, 50, 500},   // drained: {4, 5, 6}, altitude mean
        {5, 6, 60, 600},   // drained: {6}
        {6, 8, 80, 800},   // refilled: {8}
        {7, 9, 90, 1000},  // {8, 9, 10}
        {8, 10, 100, 1200} // {8..12}
    };
    for (const Expect& e : expected) {
        EXPECT_DOUBLE_EQ(samples[e.at].latitude, e.latitude) << e.at;
        EXPECT_DOUBLE_EQ(samples[e.at].longitude, e.longitude) << e.at;
        EXPECT_DOUBLE_EQ(samples[e.at].altitude, e.altitude) << e.at;
    }
}
