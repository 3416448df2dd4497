/*
 * Maintains a track's extent and aspect ratio and thins its points. recomputeExtent() rebuilds the
 * extent through growExtent() and then the ratio; growExtent() alone leaves the ratio as it was.
 * thin() replaces only the points, so extent and ratio keep their earlier values.
 */
#include "analysis/logdata/Track.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumo {

void Track::growExtent(const TrackPoint& point)
{
    extentMin.x = std::min(extentMin.x, point.x);
    extentMin.y = std::min(extentMin.y, point.y);
    extentMin.z = std::min(extentMin.z, point.z);
    extentMax.x = std::max(extentMax.x, point.x);
    extentMax.y = std::max(extentMax.y, point.y);
    extentMax.z = std::max(extentMax.z, point.z);
}

void Track::recomputeExtent()
{
    extentMin = {};
    extentMax = {};
    for (const TrackPoint& point : points)
        growExtent(point);
    updateAspectRatio();
}

void Track::updateAspectRatio()
{
    // A straight track along x has no height: its ratio stays as it was
    // rather than becoming infinite.
    const double height = extentMax.y - extentMin.y;
    if (height != 0)
        aspectRatio = (extentMax.x - extentMin.x) / height;
}

namespace {

double lengthSquared(double x, double y, double z)
{
    return x * x + y * y + z * z;
}

} // namespace

void Track::thin()
{
    if (points.empty())
        return;
    // With simplifyTolerance 5, a course of 3000 m is thinned at min(5, 3) = 3 m.
    const double tolerance = std::min(params.simplifyTolerance,
                                      (points.back().distance - points.front().distance) / 1000);
    const double toleranceSquared = tolerance * tolerance;
    const double angle = params.simplifyAngle * std::numbers::pi / 180;

    std::vector<TrackPoint> kept;
    kept.push_back(points.front());
    if (points.size() >= 2) {
        std::size_t anchor = 0;
        std::size_t candidate = 1;
        for (std::size_t probe = 2; probe < points.size(); ++probe) {
            const TrackPoint& a = points[anchor];
            const TrackPoint& c = points[candidate];
            const TrackPoint& p = points[probe];
            bool keep = std::abs(c.heading - a.heading) > angle;
            if (!keep) {
                const double ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
                const double vx = p.x - a.x, vy = p.y - a.y, vz = p.z - a.z;
                const double u2 = lengthSquared(ux, uy, uz);
                const double v2 = lengthSquared(vx, vy, vz);
                // A zero length has no direction and would divide by zero; this probe can then
                // keep c only for its heading.
                if (u2 != 0 && v2 != 0) {
                    // Stretches a-to-c to the length of a-to-p and takes the gap between the two
                    // ends: a (0, 0), c (10, 0), p (20, 2) give r = 2.01 and a gap of about 2 m,
                    // so a tolerance of 1 m keeps c.
                    const double r = std::sqrt(v2) / std::sqrt(u2);
                    keep = lengthSquared(vx - r * ux, vy - r * uy, vz - r * uz) > toleranceSquared;
                }
            }
            if (keep) {
                kept.push_back(c);
                anchor = candidate;
                candidate = probe;
            }
        }
    }
    // The loop keeps a point only when a later probe follows it, so the last one is added here.
    kept.push_back(points.back());
    points.swap(kept);
}

} // namespace lumo
