/*
 * Checks the angle, projection and distance functions of Geodesy against values that can be worked
 * out by hand. Angles are in radians, and a GeoPoint holds longitude, latitude and height in that
 * order.
 */
#include "analysis/logdata/Geodesy.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using lumo::Geodesy;
using lumo::GeoPoint;

namespace {
using std::numbers::pi;
// The expected lengths scale with this radius in metres, so it must equal the one Geodesy uses.
constexpr double kR = 6371072.0;
double deg(double d)
{
    return d * pi / 180;
}
} // namespace

TEST(Geodesy, LongitudeDifferenceWrapsAcrossTheDateLine)
{
    struct Case
    {
        // The result is b - a, brought to within half a turn: from 3 to -3 it is -6 + 2 * pi,
        // about 0.283.
        double a, b, expected;
    } cases[] = {
        {0.1, 0.3, 0.2}, {3.0, -3.0, 2 * pi - 6.0},       {-3.0, 3.0, 6.0 - 2 * pi},
        {0.0, pi, pi},   {0.0, 25 * pi + 0.5, -pi + 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Geodesy::longitudeDifference(c.a, c.b), c.expected, 1e-12) << c.a << " " << c.b;
}

TEST(Geodesy, ProjectsOntoTheMercatorPlaneOfTheSphere)
{
    // The sine of this latitude is tanh(1), and y is the radius times atanh of that sine, so
    // exactly one radius.
    const auto p = Geodesy::project({deg(10), std::asin(std::tanh(1.0)), 42});
    EXPECT_DOUBLE_EQ(p.x, kR * deg(10));
    EXPECT_NEAR(p.y, kR, 1e-6);
    EXPECT_EQ(p.z, 42);
    const auto nan = Geodesy::project({0, std::nan(""), 0});
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
}

TEST(Geodesy, BearingsAndDistancesOnTheSphere)
{
    const GeoPoint origin{0, 0, 0};
    EXPECT_NEAR(Geodesy::initialBearing(origin, {0, deg(1), 0}), 0, 1e-12);
    EXPECT_NEAR(Geodesy::initialBearing(origin, {deg(1), 0, 0}), pi / 2, 1e-12);
    EXPECT_NEAR(Geodesy::initialBearing(origin, {0, -deg(1), 0}), pi, 1e-12);
    // Across the date line the short way round: due west.
    EXPECT_NEAR(Geodesy::initialBearing({deg(179.5), 0, 0}, {deg(-179.5), 0, 0}), pi / 2, 1e-9);

    EXPECT_NEAR(Geodesy::distance(origin, {0, deg(1), 0}), kR * deg(1), 1e-6);
    EXPECT_NEAR(Geodesy::distance({deg(179.5), 0, 0}, {deg(-179.5), 0, 0}), kR * deg(1), 1e-6);
    // A climb adds to the surface distance: 30 m along, 40 m up.
    const double along = 30.0 / kR;
    EXPECT_NEAR(Geodesy::distance({0, 0, 100}, {0, along, 140}), 50, 1e-6);
    // Antipodes: half the circumference, not a NaN.
    EXPECT_NEAR(Geodesy::distance({0, 0, 0}, {pi, 0, 0}), kR * pi, 1e-3);
}
