/*
 * Simulates a drive around a closed curve and records position, speed, lateral acceleration and
 * yaw rate at a fixed rate. Circuit tabulates the arc length, so that a distance driven can be
 * turned back into the curve's parameter; the constructor advances the distance step by step and
 * evaluates the channels at that point. Noise is drawn while sampling, then dropouts, then spikes,
 * all from one generator, so the order of the draws is part of the result. addTo hands the
 * finished vectors to a log.
 */
#include "analysis/logdata/testsupport/GpsCourse.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace lumo::test {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEarthRadius = 6371072.0;
constexpr double kG = 9.81;
constexpr int kTableSteps = 20000;

// The circuit tabulated by its parameter, with the arc length at each step.
struct Circuit
{
    explicit Circuit(const GpsCourseOptions& o) : o(o)
    {
        arc.resize(kTableSteps + 1);
        double previousX = pointX(0), previousY = pointY(0);
        for (int i = 1; i <= kTableSteps; ++i) {
            const double u = 2 * kPi * i / kTableSteps;
            const double px = pointX(u), py = pointY(u);
            // Sums straight chords between neighbouring steps. The sums never fall, which the
            // binary search in parameterAt relies on.
            arc[i] = arc[i - 1] + std::hypot(px - previousX, py - previousY);
            previousX = px;
            previousY = py;
        }
    }
    double length() const { return arc.back(); }
    double pointX(double u) const { return o.a * std::cos(u) + o.c * std::cos(2 * u); }
    double pointY(double u) const { return o.b * std::sin(u); }
    // The signed curvature at u (positive to the left, the curve runs anticlockwise).
    double curvature(double u) const
    {
        // Derivatives of pointX and pointY, to be changed together with them. With the default
        // options at u = 0 they are 0, 150, -540 and 0, so the curvature is 150 * 540 / 150^3 =
        // 0.024, a radius of about 42 m.
        const double dx = -o.a * std::sin(u) - 2 * o.c * std::sin(2 * u);
        const double dy = o.b * std::cos(u);
        const double ddx = -o.a * std::cos(u) - 4 * o.c * std::cos(2 * u);
        const double ddy = -o.b * std::sin(u);
        return (dx * ddy - dy * ddx) / std::pow(dx * dx + dy * dy, 1.5);
    }
    // The parameter at arc length s within one lap.
    double parameterAt(double s) const
    {
        const auto at = std::lower_bound(arc.begin(), arc.end(), s);
        // For s = 0 the search returns entry 0; raising it to 1 keeps arc[i - 1] in range.
        const std::size_t i = std::clamp<std::size_t>(at - arc.begin(), 1, kTableSteps);
        const double share = (s - arc[i - 1]) / (arc[i] - arc[i - 1]);
        return 2 * kPi * (static_cast<double>(i - 1) + share) / kTableSteps;
    }

    // A reference, so the options must outlive the circuit.
    const GpsCourseOptions& o;
    std::vector<double> arc = {};
};

} // namespace

GpsCourse::GpsCourse(const GpsCourseOptions& o) : options(o)
{
    const Circuit circuit(options);
    lapLength = circuit.length();
    std::mt19937 random(options.seed);
    // The distribution requires a positive deviation, so 1 stands in when noise is off; nothing is
    // drawn from it then.
    std::normal_distribution<double> noise(0, options.noise > 0 ? options.noise : 1);

    // Speed over the distance, so that every lap is driven alike.
    auto speedAt = [&](double s) {
        // Two full waves per lap: the defaults give 38 m/s an eighth of the way round and 22 m/s
        // at three eighths.
        return options.speed +
               options.speedVariation * std::sin(4 * kPi * std::fmod(s, lapLength) / lapLength);
    };
    const double step = 1 / options.rateHz;
    const double total = options.laps * lapLength;
    double s = 0;
    for (std::size_t i = 0; s <= total; ++i) {
        const double u = circuit.parameterAt(std::fmod(s, lapLength));
        const double v = speedAt(s);
        const double k = circuit.curvature(u);
        const double px = circuit.pointX(u), py = circuit.pointY(u);
        double ex = 0, ey = 0;
        if (options.noise > 0) {
            ex = noise(random);
            ey = noise(random);
        }
        const double lat0 = options.latitude * kPi / 180;
        // Taken from the index rather than summed, so rounding to whole nanoseconds does not build
        // up; at 20 Hz the step is 50000000.
        times.push_back(std::llround(static_cast<double>(i) * step * 1e9));
        x.push_back(px);
        y.push_back(py);
        // Only latitude and longitude carry the noise; x and y stay exact. Longitude also divides
        // by the cosine of the centre's latitude, one scale for the whole circuit.
        latitude.push_back(options.latitude + (py + ey) / kEarthRadius * 180 / kPi);
        longitude.push_back(options.longitude +
                            (px + ex) / (kEarthRadius * std::cos(lat0)) * 180 / kPi);
        altitude.push_back(options.altitude + 5 * std::sin(u));
        valid.push_back(1);
        distance.push_back(s);
        speed.push_back(v * 3.6);
        // Uses the exact curvature: 30 m/s at 0.024 gives 900 * 0.024 / 9.81, about 2.2 g.
        lateralG.push_back(v * v * k / kG);
        yawRate.push_back(v * k * 180 / kPi);
        // Midpoint speed over the step.
        s += speedAt(s + v * step / 2) * step;
    }

    // Spikes and dropouts away from the ends and from each other.
    const std::size_t n = size();
    // With n above 100, as both loops demand, the draw is at least 10, so from - 1 exists.
    std::uniform_int_distribution<std::size_t> anywhere(n / 10, n - n / 10);
    for (int d = 0; d < options.dropouts && n > 100; ++d) {
        const std::size_t from = anywhere(random);
        for (std::size_t i = from; i < std::min(n - 2, from + options.dropoutSamples); ++i) {
            valid[i] = 0;
            latitude[i] = latitude[from - 1];
            longitude[i] = longitude[from - 1];
            altitude[i] = altitude[from - 1];
            invalidIndexes.push_back(i);
        }
    }
    for (int k = 0; k < options.spikes && n > 100; ++k) {
        const std::size_t i = anywhere(random);
        // Relies on the dropouts being placed already. A spike that hits one is skipped without a
        // new draw, so spikeIndexes can be shorter than options.spikes.
        if (valid[i] == 0)
            continue;
        // Each far from the others too, so that none joins another's cluster.
        latitude[i] += 0.2 * (k + 1);
        longitude[i] += 0.2 * (k + 1);
        spikeIndexes.push_back(i);
    }
    std::sort(invalidIndexes.begin(), invalidIndexes.end());
    std::sort(spikeIndexes.begin(), spikeIndexes.end());
}

void GpsCourse::addTo(FakeTrackLog& log) const
{
    const korr::units::LinearConversion degrees{kPi / 180, 0};
    log.addChannel(GpsCourseChannels::latitude, times, latitude)
        .convertible("angle", "deg")
        .convertible("angle", "rad", degrees);
    log.addChannel(GpsCourseChannels::longitude, times, longitude)
        .convertible("angle", "deg")
        .convertible("angle", "rad", degrees);
    log.addChannel(GpsCourseChannels::altitude, times, altitude).convertible("distance", "m");
    log.addChannel(GpsCourseChannels::valid, times, valid);
    log.addChannel(GpsCourseChannels::distance, times, distance).convertible("distance", "m");
    log.addChannel(GpsCourseChannels::speed, times, speed)
        .convertible("speed", "km/h")
        .convertible("speed", "m/s", {1 / 3.6, 0});
    log.addChannel(GpsCourseChannels::lateralG, times, lateralG);
    log.addChannel(GpsCourseChannels::yawRate, times, yawRate);
    log.setDistanceChannel(GpsCourseChannels::distance);
}

} // namespace lumo::test
