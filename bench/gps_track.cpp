// A one-hour GPS track at 20 Hz (72,000 fixes with noise, spikes and
// dropouts) computed with outlier rejection and smoothing, beside a plain
// projection pass over the same samples (degrees to radians, spherical
// Mercator, one point per fix). BM_GpsTrack reports its time as a multiple
// of the projection pass measured in the same run (x_projection).
#include "analysis/logdata/Geodesy.h"
#include "analysis/logdata/TrackCreator.h"
#include "analysis/logdata/testsupport/FakeTrackLog.h"
#include "analysis/logdata/testsupport/GpsCourse.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <numbers>
#include <vector>

namespace {

using Names = lumo::test::GpsCourseChannels;

const lumo::test::GpsCourse& hourCourse()
{
    static const lumo::test::GpsCourse course = [] {
        lumo::test::GpsCourseOptions options;
        options.rateHz = 20;
        options.spikes = 3;
        options.dropouts = 20;
        // Laps enough for one hour at the mean speed.
        options.laps = 3600 * options.speed / lumo::test::GpsCourse(options).lapLength;
        return lumo::test::GpsCourse(options);
    }();
    return course;
}

std::size_t projectAll(const lumo::test::GpsCourse& course, std::vector<lumo::TrackPoint>& out)
{
    constexpr double toRadians = std::numbers::pi / 180;
    out.clear();
    lumo::PlanePoint origin;
    for (std::size_t i = 0; i < course.size(); ++i) {
        const lumo::GeoPoint g{course.longitude[i] * toRadians, course.latitude[i] * toRadians,
                               course.altitude[i]};
        const lumo::PlanePoint p = lumo::Geodesy::project(g);
        if (i == 0)
            origin = p;
        lumo::TrackPoint point;
        point.x = p.x - origin.x;
        point.y = p.y - origin.y;
        point.z = p.z - origin.z;
        point.time = course.times[i];
        point.longitude = g.longitude;
        point.latitude = g.latitude;
        point.altitude = g.altitude;
        out.push_back(point);
    }
    return out.size();
}

double projectionSeconds(const lumo::test::GpsCourse& course)
{
    std::vector<lumo::TrackPoint> points;
    constexpr int kRuns = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
        projectAll(course, points);
        benchmark::DoNotOptimize(points.data());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / kRuns;
}

void BM_PlainProjection(benchmark::State& state)
{
    const auto& course = hourCourse();
    std::vector<lumo::TrackPoint> points;
    for (auto _ : state) {
        benchmark::DoNotOptimize(projectAll(course, points));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(course.size()));
}

void BM_GpsTrack(benchmark::State& state)
{
    const auto& course = hourCourse();
    lumo::test::FakeTrackLog log;
    course.addTo(log);
    lumo::TrackParams params;
    params.useGps = true;
    params.latitudeChannel = Names::latitude;
    params.longitudeChannel = Names::longitude;
    params.altitudeChannel = Names::altitude;
    params.gpsValidChannel = Names::valid;
    params.altitudeSource = lumo::TrackParams::kAltitudeFromChannel;
    params.rejectOutliers = true;
    params.smoothGps = true;
    params.smoothingHalfWidth = 5;
    params.simplifyTolerance = 0.5;
    params.simplifyAngle = 5;
    params.endTime = course.endTime();

    std::size_t points = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lumo::TrackJob job(params, &log);
        const auto track = job.createTrack();
        points = track->points.size();
        benchmark::DoNotOptimize(track.get());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(course.size()));
    state.counters["fixes"] = static_cast<double>(course.size());
    state.counters["points"] = static_cast<double>(points);
    state.counters["x_projection"] =
        seconds / static_cast<double>(state.iterations()) / projectionSeconds(course);
}

} // namespace

BENCHMARK(BM_PlainProjection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpsTrack)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
