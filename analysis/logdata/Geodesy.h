#pragma once
// Positions on the earth as the tracks use them: longitude and latitude in
// radians, altitude in metres, on a sphere of radius 6,371,072 m.
namespace lumo {

struct GeoPoint
{
    double longitude = 0; // rad
    double latitude = 0;  // rad
    double altitude = 0;  // m
};

// A point of the plane a track is drawn on, in metres.
struct PlanePoint
{
    double x = 0;
    double y = 0;
    double z = 0;
};

class Geodesy
{
public:
    static constexpr double kEarthRadius = 6371072.0; // m

    // b - a, wrapped into [-pi, pi].
    static double longitudeDifference(double a, double b);
    // Spherical Mercator: x = R lon, y = R atanh(sin lat), z = altitude. Any
    // NaN coordinate gives a point of NaNs.
    static PlanePoint project(const GeoPoint& point);
    // The initial bearing of the great circle from p to q, in radians from
    // north towards east, within [-pi, pi].
    static double initialBearing(const GeoPoint& p, const GeoPoint& q);
    // The haversine distance along the surface; when the altitudes differ,
    // combined with the climb as sqrt(d^2 + dz^2).
    static double distance(const GeoPoint& p, const GeoPoint& q);
};

} // namespace lumo
