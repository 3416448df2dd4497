// Track computations on generated logs: the checks and their texts in
// order, the GPS method against the true path (noise, spikes, dropouts,
// smoothing) and dead reckoning from the yaw rate and from the lateral
// acceleration of the same path.
#include "analysis/logdata/Geodesy.h"
#include "analysis/logdata/TrackCreator.h"
#include "analysis/logdata/testsupport/FakeTrackLog.h"
#include "analysis/logdata/testsupport/GpsCourse.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace lumo;
using lumo::test::FakeTrackLog;
using lumo::test::GpsCourse;
using lumo::test::GpsCourseOptions;
using Names = lumo::test::GpsCourseChannels;

namespace {

using std::numbers::pi;

// A whole GPS request in which every channel is named, so a caller can break or change one setting
// and know that the rest holds. Smoothing, outlier rejection and thinning stay at the defaults of
// TrackParams; tests that depend on them set them afterwards.
TrackParams gpsParams(const GpsCourse& course)
{
    TrackParams p;
    p.useGps = true;
    p.latitudeChannel = Names::latitude;
    p.longitudeChannel = Names::longitude;
    p.altitudeChannel = Names::altitude;
    p.gpsValidChannel = Names::valid;
    p.altitudeSource = TrackParams::kAltitudeFromChannel;
    p.startTime = 0;
    p.endTime = course.endTime();
    return p;
}

// The sensor channel and useLateralG belong together. A caller that later flips useLateralG has to
// change sensorChannel as well, as the yaw cases of the refusal test do.
TrackParams reckoningParams(const GpsCourse& course, bool lateralG)
{
    TrackParams p;
    p.useGps = false;
    p.trackType = TrackParams::ClosedLap;
    p.useLateralG = lateralG;
    p.sensorChannel = lateralG ? Names::lateralG : Names::yawRate;
    p.speedChannel = Names::speed;
    // The course starts heading north.
    p.initialHeading = pi / 2;
    p.startTime = 0;
    p.endTime = course.endTime();
    return p;
}

// Runs the job on the calling thread, without a TrackCreator. The job ends with this call, while
// the counted pointer keeps the track for the caller.
korr::RCPtr<Track> compute(const TrackParams& params, FakeTrackLog& log)
{
    TrackJob job(params, &log);
    return job.createTrack();
}

// Without noise, spikes and dropouts, what deviation() finds comes from the computation and not
// from the generated data.
GpsCourseOptions clean()
{
    GpsCourseOptions o;
    o.noise = 0;
    o.spikes = 0;
    o.dropouts = 0;
    return o;
}

// How far each point lies from the true path at its time, in metres, once
// the mean offset is taken out (a GPS track starts at a noisy first fix);
// the true path is scaled as the projection scales it at the course's
// latitude.
struct Deviation
{
    // Both stay 0 for a track without points, which would meet any upper bound, so an error text
    // or a point count has to be checked separately.
    double rms = 0;
    double max = 0;
};

// Works in two passes, since the mean offset is known only once every point has been matched. The
// scale is mercatorScale() for a GPS track and 1 for dead reckoning, which yields true metres. The
// course must have at least one sample and ascending times.
Deviation deviation(const Track& track, const GpsCourse& course, double scale)
{
    std::vector<double> ex, ey;
    double meanX = 0, meanY = 0;
    for (const TrackPoint& p : track.points) {
        // Finds the first sample at or after the point's time: with samples at 0, 50 and 100, a
        // point at 60 is compared with the one at 100.
        const auto at = std::lower_bound(course.times.begin(), course.times.end(), p.time);
        // A point later than the last sample would give an index one past the end, so it is held
        // at the last sample. The type is spelled out because the iterator difference is signed
        // and size() is not.
        const std::size_t i = std::min<std::size_t>(at - course.times.begin(), course.size() - 1);
        // The course is taken relative to its first sample because a track has its origin at its
        // own first point.
        ex.push_back(p.x - scale * (course.x[i] - course.x[0]));
        ey.push_back(p.y - scale * (course.y[i] - course.y[0]));
        meanX += ex.back();
        meanY += ey.back();
    }
    Deviation d;
    // Leaves before the divisions by the number of points, which would turn the results into NaN.
    if (ex.empty())
        return d;
    meanX /= double(ex.size());
    meanY /= double(ex.size());
    // Errors of 1 and 3 m along x have the mean 2, leaving -1 and 1, so rms and max are both 1. A
    // track that is merely shifted as a whole counts as exact.
    for (std::size_t i = 0; i < ex.size(); ++i) {
        const double e = std::hypot(ex[i] - meanX, ey[i] - meanY);
        d.rms += e * e;
        d.max = std::max(d.max, e);
    }
    d.rms = std::sqrt(d.rms / double(ex.size()));
    return d;
}

// Mercator stretches lengths by 1 / cos(latitude), for example by 2 at 60 degrees. One factor
// serves the whole course because it spans only some hundred metres.
double mercatorScale(const GpsCourse& course)
{
    return 1 / std::cos(course.options.latitude * pi / 180);
}

} // namespace

// Each case starts from settings and data that work and then spoils them. Where a case spoils two
// things, the expected text belongs to the check that comes first, so these pairs pin down the
// order of the checks. Moving a check in the job can fail a case even though every text still
// exists.
TEST(TrackJob, RefusesBadSettingsAndDataWithTheirTextsInOrder)
{
    GpsCourseOptions small = clean();
    // A short piece of the lap will do, as only texts, names and the presence of points are
    // compared, and the track is computed anew for each case.
    small.laps = 0.05;
    const GpsCourse course(small);
    using Change = std::function<void(FakeTrackLog&, TrackParams&)>;
    struct Case
    {
        const char* name;
        bool gps;
        Change change;
        // An empty text means that the computation must succeed and give points.
        const char* message;
    };
    // Adds the channel again under its own name with the same samples but without a convertible()
    // call, so the data is present and only the unit is lacking. The cast is needed for times()
    // and values(), and holds only for channels made by the fake log.
    auto noUnits = [](FakeTrackLog& log, const char* name) {
        const auto* c = static_cast<const lumo::test::FakeTrackChannel*>(log.channel(name));
        log.addChannel(name, c->times(), c->values());
    };
    const Case cases[] = {
        {"no latitude name", true, [](auto&, auto& p) { p.latitudeChannel.clear(); },
         "Invalid Latitude Channel"},
        {"before the longitude", true,
         [](auto&, auto& p) {
             p.latitudeChannel.clear();
             p.longitudeChannel.clear();
         },
         "Invalid Latitude Channel"},
        {"no longitude name", true, [](auto&, auto& p) { p.longitudeChannel.clear(); },
         "Invalid Longitude Channel"},
        {"no altitude name", true, [](auto&, auto& p) { p.altitudeChannel.clear(); },
         "Invalid Altitude Channel"},
        {"altitude not used", true,
         [](auto&, auto& p) {
             p.altitudeChannel.clear();
             // With this source the missing altitude name must not matter, so the case expects a
             // track.
             p.altitudeSource = 2;
         },
         ""},
        {"empty distance", true,
         [](auto& log, auto& p) {
             log.addChannel(Names::distance, {}, {});
             p.latitudeChannel = "missing";
         },
         "Distance Channel has no data"},
        {"no latitude", true,
         [](auto&, auto& p) {
             p.latitudeChannel = "missing";
             // The range is empty too, yet the latitude's data is checked before it.
             p.endTime = p.startTime;
         },
         "Latitude Channel has no data"},
        {"no longitude", true, [](auto& log, auto&) { log.addChannel(Names::longitude, {}, {}); },
         "Longitude Channel has no data"},
        {"empty range", true,
         [](auto&, auto& p) {
             // An end equal to the start already counts as empty. The altitude's data is looked at
             // only after the range, unlike that of latitude and longitude.
             p.endTime = p.startTime;
             p.altitudeChannel = "missing";
         },
         "Empty time range"},
        {"no altitude", true, [](auto&, auto& p) { p.altitudeChannel = "missing"; },
         "Altitude Channel has no data"},
        {"altitude in no unit", true,
         [&](auto& log, auto&) {
             noUnits(log, Names::altitude);
             noUnits(log, Names::latitude);
         },
         "Altitude base units not defined."},
        {"latitude in no unit", true, [&](auto& log, auto&) { noUnits(log, Names::latitude); },
         "Latitude / longitude base units not defined."},
        {"longitude in no unit", true, [&](auto& log, auto&) { noUnits(log, Names::longitude); },
         "Latitude / longitude base units not defined."},
        {"loading", true,
         [](auto& log, auto& p) {
             log.setLoading(true);
             // Loading is reported ahead of even the first name check.
             p.latitudeChannel.clear();
         },
         "Loading Log"},

        {"no distance channel", false,
         [](auto& log, auto& p) {
             log.setDistanceChannel("");
             p.sensorChannel.clear();
         },
         "Invalid Distance Channel"},
        {"distance without data", false,
         [](auto& log, auto& p) {
             log.addChannel(Names::distance, {}, {});
             p.speedChannel.clear();
         },
         "Distance Channel has no data"},
        {"no speed name", false,
         [](auto&, auto& p) {
             p.speedChannel.clear();
             p.sensorChannel.clear();
         },
         "Invalid Speed Channel"},
        {"no g sensor name", false, [](auto&, auto& p) { p.sensorChannel.clear(); },
         "Invalid G Sensor Channel"},
        {"no yaw sensor name", false,
         [](auto&, auto& p) {
             p.useLateralG = false;
             p.sensorChannel.clear();
         },
         "Invalid Yaw Sensor Channel"},
        {"g sensor missing", false,
         [](auto&, auto& p) {
             // A sensor that is named but not in the log gets the same text as an empty name; the
             // "has no data" text is for a channel that exists without samples.
             p.sensorChannel = "missing";
             p.speedChannel = "missing";
         },
         "Invalid G Sensor Channel"},
        {"yaw sensor missing", false,
         [](auto&, auto& p) {
             p.useLateralG = false;
             p.sensorChannel = "missing";
         },
         "Invalid Yaw Sensor Channel"},
        {"speed missing", false,
         [](auto& log, auto& p) {
             p.speedChannel = "missing";
             // The speed channel must be found before the sensor's samples are looked at.
             log.addChannel(Names::lateralG, {}, {});
         },
         "Invalid Speed Channel"},
        {"g without data", false,
         [](auto& log, auto&) {
             log.addChannel(Names::lateralG, {}, {});
             log.addChannel(Names::speed, {}, {});
         },
         "G Channel has no data"},
        {"yaw without data", false,
         [](auto& log, auto& p) {
             p.useLateralG = false;
             // The base settings name the lateral acceleration, so the yaw channel has to be
             // chosen here for its own text to appear.
             p.sensorChannel = Names::yawRate;
             log.addChannel(Names::yawRate, {}, {});
         },
         "Yaw Channel has no data"},
        {"speed without data", false,
         [](auto& log, auto& p) {
             log.addChannel(Names::speed, {}, {});
             p.endTime = p.startTime;
         },
         "Speed Channel has no data"},
        {"empty range", false, [](auto&, auto& p) { p.endTime = p.startTime - 1; },
         "Empty time range"},
        {"track type 2", false, [](auto&, auto& p) { p.trackType = 2; },
         "Internal Error: Invalid Track Type"},
        {"loading", false, [](auto& log, auto&) { log.setLoading(true); }, "Loading Log"},
    };
    for (const Case& c : cases) {
        // A fresh log for each case keeps replaced channels and the loading state from reaching
        // the next one.
        FakeTrackLog log("Course");
        course.addTo(log);
        TrackParams params = c.gps ? gpsParams(course) : reckoningParams(course, true);
        c.change(log, params);
        const auto track = compute(params, log);
        ASSERT_TRUE(track) << c.name;
        EXPECT_EQ(track->errorText, korr::String(c.message)) << c.name;
        // Points are missing exactly when a text is expected, so a refused computation must not
        // leave a partial track.
        EXPECT_EQ(track->points.empty(), *c.message != 0) << c.name;
        // The layer name comes from the log and is filled in on refused tracks too.
        EXPECT_EQ(track->params.layerName, korr::String("Course")) << c.name;
    }

    // Without a log there is no track at all, not even one that carries an error text.
    TrackJob orphan(gpsParams(course), nullptr);
    EXPECT_FALSE(orphan.createTrack());
}

TEST(TrackJob, GpsTrackFollowsTheCourseAndDropsSpikesAndInvalidFixes)
{
    GpsCourseOptions options;
    options.noise = 0.3;
    options.spikes = 3;
    options.dropouts = 2;
    const GpsCourse course(options);
    ASSERT_EQ(course.spikeIndexes.size(), 3u);
    FakeTrackLog log;
    course.addTo(log);
    TrackParams params = gpsParams(course);
    // At this angle no point is thinned out, which the exact point count below relies on.
    params.simplifyAngle = 360;

    // Without outlier rejection the spikes land 20 km off the course.
    const auto raw = compute(params, log);
    ASSERT_EQ(raw->errorText, korr::String());
    EXPECT_GT(deviation(*raw, course, mercatorScale(course)).max, 10000);

    params.rejectOutliers = true;
    const auto track = compute(params, log);
    ASSERT_EQ(track->errorText, korr::String());
    const Deviation d = deviation(*track, course, mercatorScale(course));
    EXPECT_LT(d.max, 2.0);
    EXPECT_LT(d.rms, 0.6);
    // Every valid, unspiked sample is a point; no invalid one is.
    EXPECT_EQ(track->points.size(),
              course.size() - course.spikeIndexes.size() - course.invalidIndexes.size());
    for (std::size_t i : course.invalidIndexes)
        EXPECT_FALSE(std::any_of(track->points.begin(), track->points.end(),
                                 [&](const TrackPoint& p) { return p.time == course.times[i]; }));

    // The points carry the distance channel's distance from the first point,
    // the samples' coordinates and the bearing to the next point.
    const TrackPoint& first = track->points.front();
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.distance, 0);
    // Points hold angles in radians, while the course gives degrees.
    EXPECT_NEAR(first.latitude, course.latitude[0] * pi / 180, 1e-12);
    EXPECT_NEAR(first.altitude, course.altitude[0], 1e-9);
    const TrackPoint& last = track->points.back();
    EXPECT_NEAR(last.distance, course.distance.back(), 1e-6);
    // The last point has no next point to take a bearing to, so its heading stays 0.
    EXPECT_EQ(last.heading, 0);
    // The lap lies west of its start, so x runs far below zero.
    EXPECT_LT(track->extentMin.x, -500);
    // 600 m east to west, 300 m north to south.
    EXPECT_NEAR(track->aspectRatio, 2.0, 0.01);
}

TEST(TrackJob, GpsSmoothingThinningAndRepeatedPositions)
{
    GpsCourseOptions options;
    options.noise = 1.0;
    options.spikes = 0;
    const GpsCourse course(options);
    FakeTrackLog log;
    course.addTo(log);
    TrackParams params = gpsParams(course);
    params.simplifyAngle = 360;
    const double rough = deviation(*compute(params, log), course, mercatorScale(course)).rms;
    params.smoothGps = true;
    // A half-width of 3 averages 7 samples. Independent noise would shrink to about 1 / sqrt(7),
    // or 0.38, so the bound of 0.7 leaves room for what smoothing does to the bends.
    params.smoothingHalfWidth = 3;
    const auto smooth = compute(params, log);
    EXPECT_LT(deviation(*smooth, course, mercatorScale(course)).rms, 0.7 * rough);

    // Thinning to 2 m keeps a fraction of the points, the ends among them.
    params.simplifyTolerance = 2;
    // The angle has to come down as well, since 360 is the value that keeps every sample as a
    // point.
    params.simplifyAngle = 90;
    const auto thin = compute(params, log);
    EXPECT_LT(thin->points.size(), smooth->points.size() / 5);
    EXPECT_EQ(thin->points.front(), smooth->points.front());
    EXPECT_EQ(thin->points.back().time, smooth->points.back().time);

    // Repeated positions give one point; a log without valid fixes none,
    // and no error.
    FakeTrackLog still;
    const std::vector<std::int64_t> times = {0, 50, 100, 150};
    // These values are in radians already. The positions come in equal pairs, so only the samples
    // at 0 and 100 bring a new one.
    still.addChannel("lat", times, {0.5, 0.5, 0.6, 0.6}).convertible("angle", "rad");
    still.addChannel("lon", times, {0.1, 0.1, 0.1, 0.1}).convertible("angle", "rad");
    still.addChannel("valid", times, {1, 1, 1, 1});
    TrackParams p;
    p.useGps = true;
    p.latitudeChannel = "lat";
    p.longitudeChannel = "lon";
    p.gpsValidChannel = "valid";
    p.endTime = 150;
    const auto repeated = compute(p, still);
    ASSERT_EQ(repeated->points.size(), 2u);
    // GPS headings count from north, whereas dead reckoning counts from the x axis, where north is
    // pi / 2.
    EXPECT_NEAR(repeated->points[0].heading, 0, 1e-12); // due north
    EXPECT_EQ(repeated->points[1].time, 100);
    // This log has no distance channel, so the distance comes from the positions: 0.1 rad of
    // latitude on a radius of 6371072 m is 637107.2 m.
    EXPECT_NEAR(repeated->points[1].distance, 0.1 * 6371072.0, 1e-6);
    still.addChannel("valid", times, {0, 0, 0, 0});
    const auto invalid = compute(p, still);
    EXPECT_TRUE(invalid->points.empty());
    EXPECT_EQ(invalid->errorText, korr::String());
}

TEST(TrackJob, DeadReckoningOfTheSamePathClosesTheLap)
{
    const GpsCourse course(clean());
    FakeTrackLog log;
    course.addTo(log);
    // Both sensors describe the same motion, so the same bounds must hold for each.
    for (bool lateralG : {false, true}) {
        const auto track = compute(reckoningParams(course, lateralG), log);
        ASSERT_EQ(track->errorText, korr::String()) << lateralG;
        // The closed lap ends exactly at its start...
        EXPECT_EQ(track->points.back().x, 0) << lateralG;
        EXPECT_EQ(track->points.back().y, 0) << lateralG;
        // ...and follows the true path in true metres (each step goes in the
        // heading of the step before, which bends the path a little), the
        // last heading one full turn on from the first.
        EXPECT_LT(deviation(*track, course, 1.0).max, 6.0) << lateralG;
        // Headings run on past a full turn instead of wrapping; wrapped ones would give a
        // difference near 0 here. The narrow tolerance holds because a closed lap has its headings
        // fitted to a full turn.
        EXPECT_NEAR(track->points.back().heading - track->points.front().heading, 2 * pi, 1e-9);
    }

    // Open, from the yaw rate unscaled: it closes only as well as the
    // integration does.
    TrackParams open = reckoningParams(course, false);
    open.trackType = TrackParams::Open;
    const auto track = compute(open, log);
    EXPECT_LT(deviation(*track, course, 1.0).max, 8.0);
    EXPECT_LT(std::hypot(track->points.back().x, track->points.back().y), 10.0);
}

// The settings left out rely on the defaults of TrackParams: an open track from the yaw rate,
// starting at heading 0. The log has no speed channel and still gives no error, as speed is needed
// only to turn a lateral acceleration into a yaw rate.
TEST(TrackJob, DeadReckoningBiasScaleAndAStraightRun)
{
    // A steady 3 deg/s yaw over 10 s, driven at 10 m/s along the distance.
    FakeTrackLog log;
    std::vector<std::int64_t> times;
    std::vector<double> distance, yaw;
    for (int i = 0; i <= 100; ++i) {
        // Times are in nanoseconds, so the 100 steps of 0.1 s make 10 s, and 1 m per step makes 10
        // m/s.
        times.push_back(i * 100'000'000LL);
        distance.push_back(i * 1.0);
        yaw.push_back(3.0);
    }
    log.addChannel("d", times, distance);
    log.addChannel("yaw", times, yaw);
    log.setDistanceChannel("d");
    TrackParams p;
    p.sensorChannel = "yaw";
    p.endTime = times.back();
    p.headingScale = 2;

    auto track = compute(p, log);
    ASSERT_EQ(track->errorText, korr::String());
    // 3 deg/s over 10 s is 30 degrees, which the heading scale doubles to 60.
    EXPECT_NEAR(track->points.back().heading, 2 * 30 * pi / 180, 1e-9);

    // With the bias removed nothing turns: a straight run along x, whose
    // aspect ratio stays 1 for want of a height.
    p.removeSensorBias = true;
    // A steady signal consists of bias alone, so 3 less 3 leaves no yaw, and the heading scale of
    // 2 still in force has nothing to act on.
    track = compute(p, log);
    ASSERT_EQ(track->errorText, korr::String());
    EXPECT_EQ(track->points.size(), 2u); // thinned to its ends
    EXPECT_NEAR(track->points.back().x, 100, 1e-9);
    EXPECT_EQ(track->points.back().y, 0);
    EXPECT_EQ(track->aspectRatio, 1.0);

    // An offset and an inverted sensor turn the other way.
    p.removeSensorBias = false;
    p.sensorOffset = 1;
    p.invertSensor = true;
    p.headingScale = 1;
    track = compute(p, log);
    // The offset is added before the sign is turned: -(3 + 1) deg/s over 10 s is -40 degrees. The
    // other order would give -3 + 1, or -20 degrees. The bias removal had to be switched off
    // first, as it would have taken the steady signal away.
    EXPECT_NEAR(track->points.back().heading, -40 * pi / 180, 1e-9);

    // A closed lap whose heading ends at exactly 0 keeps its headings as
    // integrated and still closes.
    log.addChannel("yaw", times, std::vector<double>(times.size(), 0.0));
    // An offset left at 1 would turn the zero signal into a steady yaw. The inversion may stay on,
    // since it leaves 0 as it is.
    p.sensorOffset = 0;
    // Fitting the headings to a full turn would need a division by the total turn, which is 0
    // here.
    p.trackType = TrackParams::ClosedLap;
    track = compute(p, log);
    ASSERT_EQ(track->errorText, korr::String());
    for (const TrackPoint& point : track->points) {
        EXPECT_EQ(point.heading, 0);
        // The unclosed run would end at x = 100. Closing it has to move the points along the way
        // too, not just the last one: a point 40 m on must go back by 40 m.
        EXPECT_NEAR(point.x, 0, 1e-9);
    }
}
