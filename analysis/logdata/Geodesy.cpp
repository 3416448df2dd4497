#include "analysis/logdata/Geodesy.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace lumo {

double Geodesy::longitudeDifference(double a, double b)
{
    constexpr double pi = std::numbers::pi;
    double d = b - a;
    // Within the range of real longitudes one step is enough; anything
    // larger is folded without a loop.
    if (std::abs(d) > 3 * pi)
        return std::remainder(d, 2 * pi);
    if (d > pi)
        d -= 2 * pi;
    else if (d < -pi)
        d += 2 * pi;
    return d;
}

PlanePoint Geodesy::project(const GeoPoint& point)
{
    if (std::isnan(point.longitude) || std::isnan(point.latitude) || std::isnan(point.altitude)) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    return {kEarthRadius * point.longitude, kEarthRadius * std::atanh(std::sin(point.latitude)),
            point.altitude};
}

double Geodesy::initialBearing(const GeoPoint& p, const GeoPoint& q)
{
    const double d = longitudeDifference(p.longitude, q.longitude);
    return std::atan2(std::sin(d) * std::cos(q.latitude),
                      std::cos(p.latitude) * std::sin(q.latitude) -
                          std::sin(p.latitude) * std::cos(q.latitude) * std::cos(d));
}

double Geodesy::distance(const GeoPoint& p, const GeoPoint& q)
{
    const double d = longitudeDifference(p.longitude, q.longitude);
    const double sinLat = std::sin((q.latitude - p.latitude) / 2);
    const double sinLon = std::sin(d / 2);
    double h = sinLat * sinLat + std::cos(p.latitude) * std::cos(q.latitude) * sinLon * sinLon;
    // Rounding can lift h just above 1 for antipodal points.
    if (h > 1)
        h = 1;
    const double surface = 2 * kEarthRadius * std::atan2(std::sqrt(h), std::sqrt(1 - h));
    if (p.altitude == q.altitude)
        return surface;
    const double climb = q.altitude - p.altitude;
    return std::sqrt(surface * surface + climb * climb);
}

} // namespace lumo
