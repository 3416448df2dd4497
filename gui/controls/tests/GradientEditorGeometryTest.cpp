// The gradient editor's geometry and pick hit test as pure functions: the
// strip and marker band of a client area, the pick numbers of the markers,
// what a pick pixel hits, and the bias a mid-point drag gives.
#include "gui/controls/GradientEditorGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace korr::gui::wx;

namespace {

Gradient geometryStops()
{
    Gradient g;
    g.insertStop(0.25, GradientNode(korr::gui::wx::SmartColour(korr::ColourRgba{255, 0, 0}), 0.5));
    g.insertStop(0.75, GradientNode(korr::gui::wx::SmartColour(korr::ColourRgba{0, 255, 0}), 0.5));
    return g;
}

TEST(GradientEditorGeometry, StripAndBandScaleWithDpi)
{
    struct Case
    {
        int dpi;
        wxRect strip, band, markers;
    };
    const Case cases[] = {
        {100, wxRect(3, 0, 194, 24), wxRect(0, 24, 200, 16), wxRect(4, 25, 192, 14)},
        {200, wxRect(6, 0, 188, 8), wxRect(0, 8, 200, 32), wxRect(7, 9, 186, 30)},
        {150, wxRect(4, 0, 191, 16), wxRect(0, 16, 200, 24), wxRect(5, 17, 190, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const auto g = GradientEditorGeometry::forClient(wxSize(200, 40), c.dpi);
        EXPECT_EQ(g.strip, c.strip);
        EXPECT_EQ(g.band, c.band);
        EXPECT_EQ(g.markers, c.markers);
        // Positions 0 and 1 sit at the inner band's left and right edges.
        EXPECT_EQ(g.xOf(0.0), c.markers.x);
        EXPECT_EQ(g.xOf(1.0), c.markers.x + c.markers.width);
        EXPECT_DOUBLE_EQ(g.positionAt(c.markers.x - 50), 0.0);
        EXPECT_DOUBLE_EQ(g.positionAt(c.markers.x + c.markers.width + 50), 1.0);
    }
    EXPECT_EQ(GradientEditorGeometry::minimumSize(150), wxSize(96, 36));
}

TEST(GradientEditorGeometry, PickNumbersNameStopsAndTheMidPoint)
{
    struct Case
    {
        std::uint32_t id;
        GradientEditorHit hit;
    };
    const Case cases[] = {
        {0, {}},
        {1, {GradientEditorHit::stop, 0}},
        {4, {GradientEditorHit::stop, 3}},
        {5, {}}, // beyond the four stops
        {0xFFFFFE, {GradientEditorHit::midPoint, -1}},
        {0xFFFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(hitOfPickId(c.id, 4), c.hit);
    }
    EXPECT_EQ(pickIdOfStop(0), 1u);
    EXPECT_EQ(pickId(255, 255, 254), kPickMidPoint);
    EXPECT_EQ(pickId(0, 1, 2), 0x000102u);
}

TEST(GradientEditorGeometry, PickMapHitsTheMarkersDrawn)
{
    const Gradient g = geometryStops();
    const auto geo = GradientEditorGeometry::forClient(wxSize(200, 40), 100);
    GradientPickMap pick;
    pick.render(geo, g, 1);
    const int boxY = geo.markers.y + 8;
    for (int i = 0; i < g.stopCount(); ++i) {
        SCOPED_TRACE(i);
        const wxPoint at(geo.xOf(g.stopPosition(i)), boxY);
        EXPECT_EQ(pick.hitTest(at, g.stopCount()), (GradientEditorHit{GradientEditorHit::stop, i}));
    }
    // The selected stop's diamond, half way between stops 1 and 2, at its
    // centre; an empty place of the band; a point of the strip above it.
    const int mid = *midPointX(geo, g, 1);
    EXPECT_EQ(mid, geo.xOf(0.5));
    EXPECT_EQ(pick.hitTest(wxPoint(mid, geo.markers.y + 3), 4).kind, GradientEditorHit::midPoint);
    EXPECT_EQ(pick.hitTest(wxPoint(geo.xOf(0.375), boxY), 4), GradientEditorHit::noHit());
    EXPECT_EQ(pick.hitTest(wxPoint(mid, 5), 4), GradientEditorHit::noHit());
    EXPECT_EQ(pick.hitTest(wxPoint(-1, boxY), 4), GradientEditorHit::noHit());

    // The last stop has no mid point, so selecting it draws no diamond.
    pick.render(geo, g, 3);
    EXPECT_EQ(pick.hitTest(wxPoint(mid, geo.markers.y + 3), 4), GradientEditorHit::noHit());
    EXPECT_FALSE(midPointX(geo, g, 3));
}

TEST(GradientEditorGeometry, MidPointIsOneMinusBiasAndStaysAboveZero)
{
    struct Case
    {
        double midPoint, bias;
    };
    const Case cases[] = {
        {0.5, 0.5},
        {0.0, 1.0},
        {0.25, 0.75},
        {1.0, GradientNode::minimumBias},
        {-3.0, 1.0},
        {7.0, GradientNode::minimumBias},
        {std::numeric_limits<double>::quiet_NaN(), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.midPoint);
        EXPECT_DOUBLE_EQ(biasOfMidPoint(c.midPoint), c.bias);
    }
    // The smallest bias still blends: finite colours just after the stop.
    Gradient g;
    g.setTwoColours(biasOfMidPoint(1.0), korr::gui::wx::SmartColour(korr::ColourRgba{0, 0, 0}),
                    korr::gui::wx::SmartColour(korr::ColourRgba{255, 255, 255}));
    EXPECT_EQ(g.colourAt(0.5).red, 0);
    EXPECT_TRUE(std::isfinite(g.stopNode(0).k()));
}

TEST(GradientEditorGeometry, MidPointDrag)
{
    const auto geo = GradientEditorGeometry::forClient(wxSize(200, 40), 100);
    Gradient g = geometryStops();
    const int a = geo.xOf(0.25), b = geo.xOf(0.75);
    // Onto its own stop: mid point 0, bias 1; onto the next: the smallest bias.
    EXPECT_DOUBLE_EQ(*draggedMidPointBias(geo, g, 1, a - 10), 1.0);
    EXPECT_DOUBLE_EQ(*draggedMidPointBias(geo, g, 1, b + 10), GradientNode::minimumBias);
    EXPECT_NEAR(*draggedMidPointBias(geo, g, 1, (a + b) / 2), 0.5, 0.01);
    EXPECT_FALSE(draggedMidPointBias(geo, g, 3, a)); // the last stop
    // Stops sharing a position leave the bias alone.
    g.setStopPosition(2, 0.25);
    EXPECT_FALSE(draggedMidPointBias(geo, g, 1, a + 5));
}

} // namespace
