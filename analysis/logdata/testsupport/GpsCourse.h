#pragma once
// A seeded GPS course for the track tests and benchmarks: laps of one closed
// circuit driven at a varying speed, sampled at 10 to 20 Hz, as the channels
// of a logger: latitude and longitude (degrees) and altitude (m) with noise,
// a few spikes far off the course and dropouts in which the fix is invalid
// and the position stale; and, of the same path, the distance (m), the speed
// (km/h), the lateral acceleration (g) and the yaw rate (deg/s). The same
// options give the same samples on every run.
//
// The circuit is the curve x = a cos u + c cos 2u, y = b sin u (metres east
// and north of the centre), driven anticlockwise from u = 0.
#include "analysis/logdata/testsupport/FakeTrackLog.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo::test {

struct GpsCourseOptions
{
    std::uint32_t seed = 1;
    double rateHz = 20;
    double laps = 1;
    // The circuit's half-axes and its third term, metres.
    double a = 300;
    double b = 150;
    double c = 60;
    // Mean speed and the amplitude of its variation over a lap, m/s.
    double speed = 30;
    double speedVariation = 8;
    // Centre of the circuit, degrees, and its altitude, m.
    double latitude = 1.0;
    double longitude = 10.0;
    double altitude = 120;
    // Standard deviation of the position noise, m (0: none).
    double noise = 0.3;
    // Samples moved far off the course and from each other (0.2, 0.4, ...
    // degrees north-east).
    int spikes = 3;
    // Stretches of this many samples without a valid fix.
    int dropouts = 2;
    int dropoutSamples = 15;
};

// The channel names the course writes into a log.
struct GpsCourseChannels
{
    static constexpr const char* latitude = "GPS Latitude";
    static constexpr const char* longitude = "GPS Longitude";
    static constexpr const char* altitude = "GPS Altitude";
    static constexpr const char* valid = "GPS Valid";
    static constexpr const char* distance = "Distance";
    static constexpr const char* speed = "Speed";
    static constexpr const char* lateralG = "Lateral G";
    static constexpr const char* yawRate = "Yaw Rate";
};

struct GpsCourse
{
    explicit GpsCourse(const GpsCourseOptions& options = {});

    GpsCourseOptions options;
    double lapLength = 0;            // m
    std::vector<std::int64_t> times; // ns, from 0
    std::vector<double> latitude;    // deg
    std::vector<double> longitude;   // deg
    std::vector<double> altitude;    // m
    std::vector<double> valid;       // 1 or 0
    std::vector<double> distance;    // m
    std::vector<double> speed;       // km/h
    std::vector<double> lateralG;    // g, positive turning left
    std::vector<double> yawRate;     // deg/s, positive turning left
    // The true path, metres east and north of the centre.
    std::vector<double> x;
    std::vector<double> y;
    // Indexes of the spikes and of the invalid samples.
    std::vector<std::size_t> spikeIndexes;
    std::vector<std::size_t> invalidIndexes;

    std::size_t size() const { return times.size(); }
    std::int64_t endTime() const { return times.empty() ? 0 : times.back(); }

    // Writes the channels into the log (with their unit conversions) and
    // makes "Distance" its distance channel.
    void addTo(FakeTrackLog& log) const;
};

} // namespace lumo::test
