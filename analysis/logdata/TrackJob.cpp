/*
 * Computes the points of a track on the calling thread, either from GPS samples projected onto a
 * plane or by integrating a sensor's turn rate into headings and laying them out along the
 * distance channel. createTrack() picks the way and interprets the returned string: empty means
 * success, anything else becomes the error text and empties the points. Both ways check their
 * channels first, in an order that decides which message appears, and poll the cancel test inside
 * their loops over the samples.
 */
#include "analysis/logdata/Geodesy.h"
#include "analysis/logdata/GpsSampleSource.h"
#include "analysis/logdata/TrackChannelReader.h"
#include "analysis/logdata/TrackCreator.h"

#include <cmath>
#include <numbers>

namespace lumo {

namespace {

// In the converted units of the clusters: radians for latitude and longitude, where it is under a
// millimetre on the ground, and metres for altitude.
constexpr double kPruneWidth = 1e-10;

// The fraction of the range that a time has reached.
double fractionOf(std::int64_t time, const TrackParams& params)
{
    // Callers reject an empty range first, so the divisor is positive: with a range from 10 s to
    // 20 s, a sample at 15 s gives 0.5.
    return static_cast<double>(time - params.startTime) /
           static_cast<double>(params.endTime - params.startTime);
}

GeoPoint geoPointOf(const GpsSample& sample)
{
    return {sample.longitude, sample.latitude, sample.altitude};
}

GeoPoint geoPointOf(const TrackPoint& point)
{
    return {point.longitude, point.latitude, point.altitude};
}

} // namespace

void TrackJob::report(double fraction) const
{
    if (progress)
        progress->setProgress(fraction);
}

korr::RCPtr<Track> TrackJob::createTrack()
{
    korr::RCPtr<Track> track = korr::makeRC<Track>(params);
    TrackLog* source = log.get();
    if (!source) {
        track->errorText = "Invalid Log Source";
        return nullptr;
    }
    track->log = source;
    if (TrackLog* alive = track->log.get())
        track->params.layerName = alive->name();
    track->errorText.clear();
    if (track->frozen)
        return track;

    track->clearPoints();
    if (source->isLoading()) {
        track->errorText = "Loading Log";
        return track;
    }
    const korr::String message =
        params.useGps ? createGps(*track, *source) : createDeadReckoning(*track, *source);
    // Cancellation arrives here as a message too, so a partly built track is not returned with
    // points.
    if (!message.empty()) {
        track->errorText = message;
        track->clearPoints();
    }
    return track;
}

korr::String TrackJob::createGps(Track& track, const TrackLog& source)
{
    const TrackParams& p = track.params;
    if (p.latitudeChannel.empty())
        return "Invalid Latitude Channel";
    if (p.longitudeChannel.empty())
        return "Invalid Longitude Channel";
    const bool useAltitude = p.altitudeSource == TrackParams::kAltitudeFromChannel;
    if (useAltitude && p.altitudeChannel.empty())
        return "Invalid Altitude Channel";

    TrackChannelReader latitude(source.channel(p.latitudeChannel));
    TrackChannelReader longitude(source.channel(p.longitudeChannel));
    TrackChannelReader altitude(useAltitude ? source.channel(p.altitudeChannel) : nullptr);
    TrackChannelReader validity(p.gpsValidChannel.empty() ? nullptr
                                                          : source.channel(p.gpsValidChannel));
    TrackChannelReader distance(source.distanceChannel());
    const bool latitudeInRadians = latitude.convertTo("angle", "rad");
    const bool longitudeInRadians = longitude.convertTo("angle", "rad");
    const bool altitudeInMetres = altitude.convertTo("distance", "m");

    // A log without a distance channel passes; only a channel that exists but holds no samples is
    // refused.
    if (distance.isOpen() && !distance.hasData())
        return "Distance Channel has no data";
    if (!latitude.hasData())
        return "Latitude Channel has no data";
    if (!longitude.hasData())
        return "Longitude Channel has no data";
    if (p.startTime >= p.endTime)
        return "Empty time range";
    if (useAltitude) {
        if (!altitude.hasData())
            return "Altitude Channel has no data";
        if (!altitudeInMetres)
            return "Altitude base units not defined.";
    }
    if (!latitudeInRadians || !longitudeInRadians)
        return "Latitude / longitude base units not defined.";

    GpsSampleSource gps(latitude, longitude, useAltitude ? &altitude : nullptr, &validity,
                        &distance);
    if (p.rejectOutliers) {
        // The clusters of the whole range, read through readers of their own.
        TrackChannelReader latitudes(source.channel(p.latitudeChannel));
        TrackChannelReader longitudes(source.channel(p.longitudeChannel));
        TrackChannelReader altitudes(useAltitude ? source.channel(p.altitudeChannel) : nullptr);
        // The conversions are copied so that the clusters are in the same units as the samples
        // tested against them.
        latitudes.setConversion(latitude.conversion());
        longitudes.setConversion(longitude.conversion());
        altitudes.setConversion(altitude.conversion());
        // Latitude sets the pace: the other channels contribute their value at each latitude time.
        // A slower channel's value is then inserted repeatedly, which leaves its clusters
        // unchanged.
        for (bool more = latitudes.seekTime(p.startTime); more && latitudes.time() <= p.endTime;
             latitudes.advance(), more = latitudes.hasCurrent()) {
            const std::int64_t t = latitudes.time();
            gps.latitudeClusters().insert(latitudes.value());
            gps.longitudeClusters().insert(longitudes.valueAt(t));
            if (useAltitude)
                gps.altitudeClusters().insert(altitudes.valueAt(t));
            if (cancelled())
                return "User cancelled.";
        }
        gps.latitudeClusters().prune(kPruneWidth);
        gps.longitudeClusters().prune(kPruneWidth);
        // Without an altitude channel these clusters are empty and pruning does nothing.
        gps.altitudeClusters().prune(kPruneWidth);
        gps.setRejectOutliers(true);
    }
    if (p.smoothGps)
        gps.setSmoothing(p.smoothingHalfWidth);

    gps.seek(p.startTime);
    std::vector<TrackPoint>& points = track.points;
    PlanePoint origin;
    double distanceOrigin = 0;
    GpsSample sample;
    while (gps.next(sample) && sample.time <= p.endTime) {
        const PlanePoint plane = Geodesy::project(geoPointOf(sample));
        if (points.empty()) {
            TrackPoint first;
            first.time = sample.time;
            first.longitude = sample.longitude;
            first.latitude = sample.latitude;
            first.altitude = sample.altitude;
            points.push_back(first);
            origin = plane;
            distanceOrigin = sample.distance;
        } else if (TrackPoint& previous = points.back(); sample.longitude != previous.longitude ||
                                                         sample.latitude != previous.latitude ||
                                                         sample.altitude != previous.altitude) {
            // The bearing of a leg belongs to the point it leaves, so it is known only once the
            // next point arrives, and the last point gets none. A sample that repeats all three
            // coordinates adds no point.
            previous.heading = Geodesy::initialBearing(geoPointOf(previous), geoPointOf(sample));
            TrackPoint point;
            point.x = plane.x - origin.x;
            point.y = plane.y - origin.y;
            point.z = plane.z - origin.z;
            // A sample distance of 0 counts as missing, and the length of the leg is added up
            // instead. With an origin of 1200, a sample at 1250 gives 50; a following sample with
            // 0, lying 3 further on, gives 53.
            point.distance = sample.distance != 0
                                 ? sample.distance - distanceOrigin
                                 : previous.distance +
                                       Geodesy::distance(geoPointOf(previous), geoPointOf(sample));
            point.time = sample.time;
            point.longitude = sample.longitude;
            point.latitude = sample.latitude;
            point.altitude = sample.altitude;
            points.push_back(point);
        }
        report(fractionOf(sample.time, p));
        if (cancelled())
            return "User cancelled.";
    }
    // Thinning comes first, so the extent is that of the points it leaves.
    track.thin();
    track.recomputeExtent();
    return {};
}

korr::String TrackJob::createDeadReckoning(Track& track, const TrackLog& source)
{
    const TrackParams& p = track.params;
    const TrackLogChannel* distanceChannel = source.distanceChannel();
    if (!distanceChannel)
        return "Invalid Distance Channel";
    TrackChannelReader distance(distanceChannel);
    if (!distance.hasData())
        return "Distance Channel has no data";
    const korr::String invalidSensor =
        p.useLateralG ? "Invalid G Sensor Channel" : "Invalid Yaw Sensor Channel";
    if (p.useLateralG && p.speedChannel.empty())
        return "Invalid Speed Channel";
    if (p.sensorChannel.empty())
        return invalidSensor;
    TrackChannelReader sensor(source.channel(p.sensorChannel));
    if (!sensor.isOpen())
        return invalidSensor;
    TrackChannelReader speed(p.useLateralG ? source.channel(p.speedChannel) : nullptr);
    if (p.useLateralG && !speed.isOpen())
        return "Invalid Speed Channel";
    if (!sensor.hasData())
        return p.useLateralG ? "G Channel has no data" : "Yaw Channel has no data";
    if (p.useLateralG && !speed.hasData())
        return "Speed Channel has no data";
    if (p.startTime >= p.endTime)
        return "Empty time range";

    // Running mean of the sensor over the range, without a stored sum: readings 2, 4 and 9 take it
    // through 2, 3 and 5. It is subtracted from each reading below and stays 0 unless an open
    // track asks for it.
    double bias = 0;
    if (p.trackType == TrackParams::Open && p.removeSensorBias) {
        double n = 0;
        for (bool more = sensor.seekTime(p.startTime); more && sensor.time() <= p.endTime;
             sensor.advance(), more = sensor.hasCurrent()) {
            n += 1;
            bias += (sensor.rawValue() - bias) / n;
            if (cancelled())
                return "User cancelled.";
        }
    }
    if (p.useLateralG)
        speed.convertTo("speed", "m/s");

    std::vector<TrackPoint>& points = track.points;
    // Also rewinds the reader after the bias pass. With no sample from the start time on, the
    // track ends up empty but without an error.
    if (!sensor.seekTime(p.startTime))
        return {};
    const std::int64_t t0 = sensor.time();
    const double d0 = distance.valueAt(t0);
    TrackPoint first;
    first.time = t0;
    points.push_back(first);

    double heading = 0;
    double previousRate = 0;
    for (; sensor.hasCurrent() && sensor.time() <= p.endTime; sensor.advance()) {
        const std::int64_t t = sensor.time();
        // The sensor is read in its own unit, without conversion: the formulas below take it as g
        // or as degrees per second.
        const double a = sensor.rawValue() + p.sensorOffset - bias;
        double rate = 0;
        if (p.useLateralG) {
            const double s = speed.valueAt(t) / 3.6;
            rate = 2 * s == 0 ? 0 : a * 9.81 / (2 * s);
        } else {
            rate = a * std::numbers::pi / 180;
        }
        if (p.invertSensor)
            rate = -rate;
        // Refers into the vector, so it must not be used after the push_back below.
        const TrackPoint& previous = points.back();
        // The first sample, already stored as the first point, only supplies the starting rate; so
        // does a later one whose time has not moved on.
        if (t > previous.time) {
            // Trapezoidal rule, with nanoseconds turned into seconds: rates of 0.2 and 0.4 rad/s
            // half a second apart add 0.5 * 0.6 * 0.5 = 0.15 rad.
            heading += static_cast<double>(t - previous.time) / 1e9 * (rate + previousRate) * 0.5;
            TrackPoint point;
            point.distance = distance.valueAt(t) - d0;
            point.heading = heading;
            point.time = t;
            points.push_back(point);
        }
        previousRate = rate;
        report(fractionOf(t, p));
        if (cancelled())
            return "User cancelled.";
    }

    double scale = 1;
    if (p.trackType == TrackParams::Open) {
        scale = p.headingScale;
    } else if (p.trackType == TrackParams::ClosedLap) {
        // A lap whose heading ends at exactly 0 (a figure of eight, or no
        // turn at all) gives no full turn to scale to: its headings stay as
        // integrated.
        const double last = std::abs(points.back().heading);
        // The divisor is a magnitude, so the turning direction survives: a lap ending at -6 rad is
        // scaled by about 1.047 and ends at -2 pi.
        scale = last != 0 ? 2 * std::numbers::pi / last : 1;
    } else {
        return "Internal Error: Invalid Track Type";
    }

    double x = 0;
    double y = 0;
    double previousHeading = p.initialHeading;
    double previousDistance = points.front().distance;
    const double count = static_cast<double>(points.size());
    // Each step runs along the heading of the point it leaves, already scaled and rotated. With
    // headings 0 and pi/2 and points 10 apart, the second point lies at (10, 0) and the third at
    // (10, 10). Progress starts over for this pass.
    for (std::size_t i = 0; i < points.size(); ++i) {
        TrackPoint& point = points[i];
        point.heading = scale * point.heading + p.initialHeading;
        const double step = point.distance - previousDistance;
        x += step * std::cos(previousHeading);
        y += step * std::sin(previousHeading);
        point.x = x;
        point.y = y;
        point.z = 0;
        previousHeading = point.heading;
        previousDistance = point.distance;
        report(static_cast<double>(i + 1) / count);
        if (cancelled())
            return "User cancelled";
    }

    track.extentMin = {};
    track.extentMax = {};
    // Closes the lap by spreading the gap between end and start evenly over the point indices.
    // With five points and an end off by (8, -4), the middle one moves by (-4, 2) and the last by
    // (-8, 4), onto the start. At least two points are needed to keep steps above 0.
    if (p.trackType == TrackParams::ClosedLap && points.size() >= 2) {
        const double dx = points.back().x - points.front().x;
        const double dy = points.back().y - points.front().y;
        const double steps = static_cast<double>(points.size() - 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double share = static_cast<double>(i) / steps;
            points[i].x -= share * dx;
            points[i].y -= share * dy;
            track.growExtent(points[i]);
            if (cancelled())
                return "User cancelled";
        }
    } else {
        for (const TrackPoint& point : points)
            track.growExtent(point);
    }
    track.thin();
    track.updateAspectRatio();
    return {};
}

} // namespace lumo
