// The placed area's geometry without windows: snapping (distance, far lines,
// the order of references, right edges ending on a neighbour's first
// column), the move that never resizes, clamping of points and rectangles,
// the size of a dropped window, the cascade of added windows, stretched
// layouts (scaling, clamping that blocks an axis for every window, windows
// without fractions, the scroll-bar tolerance), and the scroll position.
#include "app/docking/model/PlacedGeometry.h"
#include "app/docking/model/DockArea.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace txcore {

void PrintTo(const DockRect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

constexpr int kAll = kDockEdgeTop | kDockEdgeLeft | kDockEdgeRight | kDockEdgeBottom;

TEST(PlacedSnap, EdgeSnapsBelowTenPixelsOnly)
{
    // The other window's left edge is at x 300; the moved window's edge
    // lies `offset` pixels right of it. The area's edge is far away.
    const DockRect client{0, 0, 2000, 2000};
    const DockRect other{300, 500, 100, 100};
    struct Case
    {
        int offset;
        bool snaps;
    };
    for (const Case c : {Case{9, true}, Case{-9, true}, Case{0, true}, Case{10, false},
                         Case{-10, false}}) {
        SCOPED_TRACE(c.offset);
        const DockRect moving{300 + c.offset, 100, 50, 50};
        const DockRect refs[] = {client, other};
        const PlacedSnap s = placedSnapRect(kDockEdgeLeft, moving, refs);
        EXPECT_EQ(s.rect.x, c.snaps ? 300 : moving.x);
        EXPECT_EQ(bool(s.snapped & kDockEdgeLeft), c.snaps);
        EXPECT_EQ(s.rect.width, 50);
    }
}

TEST(PlacedSnap, FarLinesOverlapByOnePixel)
{
    // A reference's far lines are x + width - 2 and y + height - 2.
    const DockRect other{100, 100, 50, 40};
    const DockRect refs[] = {other};
    const PlacedSnap left = placedSnapRect(kDockEdgeLeft, DockRect{152, 500, 30, 30}, refs);
    EXPECT_EQ(left.rect.x, 148);
    const PlacedSnap top = placedSnapRect(kDockEdgeTop, DockRect{500, 141, 30, 30}, refs);
    EXPECT_EQ(top.rect.y, 138);
    // The first line is tried before the far one, and the first reference
    // that snaps an edge ends its search.
    const DockRect wide{0, 0, 12, 1000};
    const DockRect second{5, 0, 100, 100};
    const DockRect both[] = {wide, second};
    EXPECT_EQ(placedSnapRect(kDockEdgeLeft, DockRect{6, 300, 10, 10}, both).rect.x, 0);
}

TEST(PlacedSnap, RightEdgeEndsOnNeighboursFirstColumnWithoutResizing)
{
    const DockRect client{0, 0, 2000, 2000};
    const DockRect other{300, 500, 100, 100};
    const DockRect refs[] = {client, other};
    // The moved window's last column is 295, 5 short of the other's first.
    const DockRect moved{196, 100, 100, 50};
    const PlacedSnap s = placedSnapRect(kAll, moved, refs);
    EXPECT_TRUE(s.snapped & kDockEdgeRight);
    EXPECT_EQ(s.rect.x + s.rect.width - 1, 300);
    const DockRect r = placedMoveRect(moved, s);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 50);
    EXPECT_EQ(r.x + r.width - 1, 300);
    EXPECT_EQ(r.x, 201);
}

TEST(PlacedSnap, MoveKeepsSizeWhenBothEdgesOfAnAxisSnap)
{
    // Left snaps to the area's edge (x 3 -> 0) and the right edge to a
    // neighbour: the position follows the left edge, the size stays.
    const DockRect client{0, 0, 1000, 1000};
    const DockRect other{100, 600, 50, 50};
    const DockRect refs[] = {client, other};
    const DockRect moved{3, 300, 95, 40};
    const PlacedSnap s = placedSnapRect(kAll, moved, refs);
    EXPECT_EQ(s.snapped & (kDockEdgeLeft | kDockEdgeRight), kDockEdgeLeft | kDockEdgeRight);
    EXPECT_EQ(placedMoveRect(moved, s), (DockRect{0, 300, 95, 40}));
    // Bottom snaps alone: the window shifts up or down by the change.
    const DockRect low{500, 553, 40, 40};
    const PlacedSnap b = placedSnapRect(kDockEdgeBottom, low, refs);
    ASSERT_TRUE(b.snapped & kDockEdgeBottom);
    const DockRect r = placedMoveRect(low, b);
    EXPECT_EQ(r.height, 40);
    EXPECT_EQ(r.y + r.height - 1, 600);
}

TEST(PlacedSnap, RectanglesAtTheEndsOfTheRangeSnapWithoutOverflow)
{
    // Positions and sizes come from layout files unchecked: far lines and
    // last edges lie past the 32-bit range, and nothing wraps.
    constexpr int kMax = INT32_MAX;
    constexpr int kMin = INT32_MIN;
    const DockRect client{0, 0, 400, 300};
    struct Case
    {
        DockRect reference;
        DockRect moving;
    };
    const Case cases[] = {
        {{kMax, kMax, kMax, kMax}, {10, 10, 50, 50}},
        {{kMin, kMin, kMax, kMax}, {10, 10, 50, 50}},
        {{10, 10, 50, 50}, {kMax, kMax, kMax, kMax}},
        {{10, 10, 50, 50}, {kMin, kMin, kMax, kMax}},
        {{kMax - 5, kMax - 5, 8, 8}, {kMax - 3, kMax - 3, kMax, kMax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.reference.x << " " << c.moving.x);
        const DockRect refs[] = {client, c.reference};
        const PlacedSnap s = placedSnapRect(kAll, c.moving, refs);
        const DockRect moved = placedMoveRect(c.moving, s);
        EXPECT_EQ(moved.width, c.moving.width);
        EXPECT_EQ(moved.height, c.moving.height);
        const DockRect clamped = placedClampRect(kAll, c.moving, 400, 300);
        EXPECT_GE(clamped.x, 0);
        EXPECT_LE(std::int64_t(clamped.x) + clamped.width, 400);
    }
    // A far line just inside the range still snaps exactly.
    const DockRect nearEnd{kMax - 100, 0, 52, 10};
    const DockRect refs[] = {nearEnd};
    EXPECT_EQ(placedSnapRect(kDockEdgeLeft, DockRect{kMax - 45, 500, 5, 5}, refs).rect.x,
              kMax - 50);
}

TEST(PlacedClamp, PointsAndRectangles)
{
    struct PointCase
    {
        int x, y, ex, ey;
    };
    for (const PointCase c : {PointCase{-5, 0, 0, 0}, PointCase{0, -1, 0, 0},
                              PointCase{50, 60, 50, 60}, PointCase{400, 300, 399, 299},
                              PointCase{399, 299, 399, 299}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        int x = c.x;
        int y = c.y;
        placedClampPoint(x, y, 400, 300);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
    struct RectCase
    {
        int edges;
        DockRect in;
        DockRect out;
    };
    const RectCase rects[] = {
        {kDockEdgeTop, {10, -20, 50, 50}, {10, 0, 50, 30}},
        {kDockEdgeLeft, {-15, 10, 50, 50}, {0, 10, 35, 50}},
        {kDockEdgeRight, {380, 10, 50, 50}, {380, 10, 20, 50}},
        {kDockEdgeBottom, {10, 280, 50, 50}, {10, 280, 50, 20}},
        // Only the edges asked for are clamped.
        {kDockEdgeTop, {-15, 280, 50, 50}, {-15, 280, 50, 50}},
        {kAll, {-5, -5, 500, 500}, {0, 0, 400, 300}},
    };
    for (const RectCase& c : rects) {
        SCOPED_TRACE(c.edges);
        EXPECT_EQ(placedClampRect(c.edges, c.in, 400, 300), c.out);
    }
}

TEST(PlacedDrop, SizeFromBestAndMinimumKeptInsideTheClient)
{
    AxisGeometry horz;
    horz.best = 300;
    horz.min = 120;
    AxisGeometry vert;
    vert.best = -1;
    vert.min = -1;
    EXPECT_EQ(placedDropRect(40, 60, horz, vert, 340, 260), (DockRect{40, 60, 300, 200}));
    // The client area's edge cuts the size; the position is kept.
    EXPECT_EQ(placedDropRect(40, 60, horz, vert, 200, 160), (DockRect{40, 60, 160, 100}));
    // A minimum above the best size wins; a huge one is held to the client.
    horz.min = 350;
    EXPECT_EQ(placedDropRect(0, 0, horz, vert, 1000, 1000).width, 350);
    horz.best = kUnboundedExtent;
    EXPECT_EQ(placedDropRect(10, 0, horz, vert, 1000, 1000).width, 990);
}

TEST(PlacedCascade, StepsAndRestartsBelowTheHostHeight)
{
    int x = 0;
    int y = 0;
    std::vector<std::pair<int, int>> seen{{x, y}};
    for (int i = 0; i < 3; ++i) {
        placedNextCascade(x, y, 260);
        seen.emplace_back(x, y);
    }
    // 260 - 200 = 60: y 60 stays, 80 restarts.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {20, 20}, {40, 40}, {60, 60}}));
    placedNextCascade(x, y, 260);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
}

PlacedStretchInput windowWithFractions(double x1, double x2, double y1, double y2)
{
    PlacedStretchInput w;
    w.horz.frac1 = x1;
    w.horz.frac2 = x2;
    w.vert.frac1 = y1;
    w.vert.frac2 = y2;
    w.current = DockRect{1, 2, 3, 4};
    return w;
}

TEST(PlacedStretch, FollowsFractionsWhenTheAreaChanges)
{
    // Two windows recorded in an area 801 x 601 wide: x 0..399 and 400..799.
    const PlacedStretchInput windows[] = {
        windowWithFractions(0.0, 399.0 / 800, 0.0, 299.0 / 600),
        windowWithFractions(400.0 / 800, 799.0 / 800, 100.0 / 600, 599.0 / 600),
    };
    const PlacedStretchResult full = placedStretchTargets(windows, 801, 601, 0, 0);
    ASSERT_EQ(full.rects.size(), 2u);
    EXPECT_EQ(full.rects[0], (DockRect{0, 0, 400, 300}));
    EXPECT_EQ(full.rects[1], (DockRect{400, 100, 400, 500}));
    // Half the width: x and width halve within truncation.
    const PlacedStretchResult half = placedStretchTargets(windows, 401, 601, 0, 0);
    ASSERT_EQ(half.rects.size(), 2u);
    EXPECT_EQ(half.rects[0], (DockRect{0, 0, 200, 300}));
    EXPECT_EQ(half.rects[1], (DockRect{200, 100, 200, 500}));
    EXPECT_TRUE(half.horizontal && half.vertical);
}

TEST(PlacedStretch, ClampingOneWindowBlocksThatAxisForAll)
{
    const PlacedStretchInput windows[] = {
        windowWithFractions(0.0, 0.5, 0.0, 0.5),
        windowWithFractions(0.5, 1.0, 0.5, 1.0),
    };
    // The second window may not be narrower than 300 pixels.
    const auto minWidth = [](std::size_t i, const DockRect& r) {
        DockRect c = r;
        if (i == 1)
            c.width = std::max(c.width, 300);
        return c;
    };
    const PlacedStretchResult r = placedStretchTargets(windows, 401, 401, 0, 0, minWidth);
    ASSERT_EQ(r.rects.size(), 2u);
    EXPECT_FALSE(r.horizontal);
    EXPECT_TRUE(r.vertical);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Own x and width; y and height from the fractions.
        EXPECT_EQ(r.rects[i].x, 1);
        EXPECT_EQ(r.rects[i].width, 3);
    }
    EXPECT_EQ(r.rects[0].y, 0);
    EXPECT_EQ(r.rects[0].height, 201);
    EXPECT_EQ(r.rects[1].y, 200);
    // Both axes blocked: nothing changes.
    const auto minBoth = [](std::size_t, const DockRect& r) {
        return DockRect{r.x, r.y, std::max(r.width, 300), std::max(r.height, 300)};
    };
    EXPECT_TRUE(placedStretchTargets(windows, 401, 401, 0, 0, minBoth).rects.empty());
}

TEST(PlacedStretch, WindowWithoutFractionsLeavesTheLayout)
{
    const PlacedStretchInput windows[] = {
        windowWithFractions(0.0, 0.5, 0.0, 0.5),
        windowWithFractions(0.3, 0.3, 0.0, 0.5),
    };
    EXPECT_TRUE(placedStretchTargets(windows, 400, 400, 0, 0).rects.empty());
    // A window filling its parent is left to the fill pass and does not
    // count, fractions or not.
    PlacedStretchInput fill = windowWithFractions(0.0, 0.0, 0.0, 0.0);
    fill.fillParent = true;
    const PlacedStretchInput withFill[] = {windowWithFractions(0.0, 0.5, 0.0, 0.5), fill};
    const PlacedStretchResult r = placedStretchTargets(withFill, 401, 401, 0, 0);
    ASSERT_EQ(r.rects.size(), 2u);
    EXPECT_EQ(r.rects[1], fill.current);
}

TEST(PlacedStretch, TrailingFractionJustPastTheEdgeCountsAsTheEdge)
{
    // 1.5 scroll-bar widths of 16 px over 401 pixels: below 1.06 is 1.
    struct Case
    {
        double frac2;
        int right;
    };
    for (const Case c : {Case{1.05, 400}, Case{1.0, 400}, Case{1.07, 428}}) {
        SCOPED_TRACE(c.frac2);
        const PlacedStretchInput w[] = {windowWithFractions(0.5, c.frac2, 0.0, 0.5)};
        const PlacedStretchResult r = placedStretchTargets(w, 401, 401, 16, 16);
        ASSERT_EQ(r.rects.size(), 1u);
        EXPECT_EQ(r.rects[0].x + r.rects[0].width - 1, c.right);
    }
}

TEST(PlacedScroll, UnionAndViewStart)
{
    EXPECT_EQ(placedUnion({}), DockRect{});
    const DockRect rects[] = {{0, 0, 400, 300}, {350, 250, 100, 200}};
    EXPECT_EQ(placedUnion(rects), (DockRect{0, 0, 450, 450}));
    // Windows far apart (read from a layout): the far edge stays the far
    // edge, so the scroll range still covers the client area.
    const DockRect apart[] = {{INT32_MIN, 0, 10, 10}, {1500000000, 0, 10, 10}, {0, 0, 400, 300}};
    const DockRect u = placedUnion(apart);
    EXPECT_EQ(u.x, -kUnboundedExtent);
    EXPECT_EQ(u.x + u.width, kUnboundedExtent);
    // 50-pixel units: an extent of 450 in a client of 300 leaves 9 - 6 = 3.
    EXPECT_EQ(placedClampViewStart(8, 450, 50, 300), 3);
    EXPECT_EQ(placedClampViewStart(2, 450, 50, 300), 2);
    // Windows removed: the extent is the client, the start goes back to 0.
    EXPECT_EQ(placedClampViewStart(5, 300, 50, 300), 0);
    EXPECT_EQ(placedClampViewStart(5, 300, 0, 300), 0);
}

} // namespace
} // namespace txcore
