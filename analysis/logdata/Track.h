#pragma once
// A track: the plan view of the course driven during a log, as points in
// metres with the distance travelled, the heading and the time at each; and
// the settings it was computed with.
#include "analysis/logdata/Geodesy.h"
#include "analysis/logdata/TrackLog.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace lumo {

class Layer;

// The settings of one computation, copied into each job and each track.
struct TrackParams
{
    enum TrackType : std::int32_t
    {
        Open = 0,      // headings scaled by headingScale
        ClosedLap = 1, // headings rescaled to one full turn, closing error spread
    };
    static constexpr std::int32_t kAltitudeFromChannel = 3;

    // Dead reckoning: Open or ClosedLap; any other value is refused.
    std::int32_t trackType = Open;
    // Dead reckoning: lateral acceleration with speed, else yaw rate.
    bool useLateralG = false;
    korr::String sensorChannel;
    korr::String speedChannel;
    // The time range of the log to use, in nanoseconds; start below end.
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    // Added to every sensor value.
    double sensorOffset = 0;
    // Open dead reckoning: factor on the integrated heading.
    double headingScale = 1.0;
    // Added to every scaled heading (rad).
    double initialHeading = 0;
    bool invertSensor = false;
    // GPS method, else dead reckoning.
    bool useGps = false;
    // Open dead reckoning: subtract the mean sensor value over the range.
    bool removeSensorBias = false;
    // GPS: keep only positions inside the value clusters of the whole range.
    bool rejectOutliers = false;
    // GPS: centred moving average over 2 smoothingHalfWidth + 1 valid samples.
    bool smoothGps = false;
    std::int32_t smoothingHalfWidth = 0;
    korr::String latitudeChannel;
    korr::String longitudeChannel;
    // GPS: a non-zero value marks a valid fix; no channel = every sample valid.
    korr::String gpsValidChannel;
    korr::String altitudeChannel;
    // The log (layer) the track was computed for; filled in by the track.
    korr::String layerName;
    // Thinning: distance (m) and heading change (degrees).
    double simplifyTolerance = 0;
    double simplifyAngle = 0;
    // kAltitudeFromChannel = use altitudeChannel; any other value = no altitude.
    std::int32_t altitudeSource = 0;

    // Filled in and copied by the log file model, not read by the
    // computation: whether the track is recalculated whenever its log or
    // the distance scale changes, and the list handed to each loaded layer.
    bool autoRecalculate = false;
    std::vector<korr::String> layerList;
};

struct TrackPoint
{
    // Metres relative to the first point; z is the altitude difference.
    double x = 0;
    double y = 0;
    double z = 0;
    // Metres from the first point.
    double distance = 0;
    // Radians.
    double heading = 0;
    // Nanoseconds.
    std::int64_t time = 0;
    // The GPS sample's values (radians, metres); 0 in dead reckoning.
    double longitude = 0;
    double latitude = 0;
    double altitude = 0;

    bool operator==(const TrackPoint&) const = default;
};

// A sector of the course: its name ("Turn 3"), its distance from the start
// line in metres and its kind.
struct TrackSector
{
    enum Kind : std::int32_t
    {
        Neither = 0,
        LeftCorner = 1,
        RightCorner = 2,
    };

    korr::String name;
    double distance = 0;
    std::int32_t kind = Neither;

    bool operator==(const TrackSector&) const = default;
};

class Track : public korr::RCObject
{
public:
    explicit Track(const TrackParams& params) : params(params) {}

    TrackParams params;
    // The course's sectors in order from the start line; a recomputed track
    // keeps them.
    std::vector<TrackSector> sectors;
    // When set, a computation leaves the points untouched.
    bool frozen = false;
    // Empty on success.
    korr::String errorText;
    // Width / height of the extent; 1.0 while the height is 0.
    double aspectRatio = 1.0;
    std::vector<TrackPoint> points;
    // Minimum and maximum x, y, z over the points, all 0 before the first.
    PlanePoint extentMin;
    PlanePoint extentMax;
    // The log the track was computed from.
    korr::GuardedPtr<TrackLog> log;
    // The layer the log file model computed it for.
    korr::GuardedPtr<Layer> layer;

    void clearPoints() { points.clear(); }
    // Takes the point into the extent.
    void growExtent(const TrackPoint& point);
    // The extent over the points, from all zeros, and the aspect ratio.
    void recomputeExtent();
    void updateAspectRatio();
    // Thins the points: keeps the first and the last, and every point where
    // the heading turns by more than simplifyAngle or the course leaves the
    // straight line by more than min(simplifyTolerance, length / 1000).
    void thin();
};

} // namespace lumo
