#include "app/docking/model/IDragResizable.h"
#include "app/docking/model/PlacedGeometry.h"
#include "app/docking/model/PlacedSelectionGeometry.h"
#include "app/docking/model/SelectionMoveSteps.h"
#include "app/docking/model/testsupport/DockRectPrinting.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace txcore;
using namespace txcore::selection;

namespace {

constexpr int kSelectionIntMax = std::numeric_limits<int>::max();
constexpr int kSelectionIntMin = std::numeric_limits<int>::min();

TEST(PlacedSelectionBand, SpansBothCornersWhateverTheDirectionAndIsClippedToTheWindow)
{
    struct Case
    {
        const char* name;
        int sx, sy, cx, cy;
        DockRect window;
        DockRect expected;
    };
    const DockRect origin{0, 0, 500, 400};
    // The window's screen position is taken off.
    const DockRect offset{200, 100, 500, 400};
    for (const Case& c : {
             Case{"down right", 40, 60, 100, 100, origin, {40, 60, 61, 41}},
             Case{"up left", 100, 100, 40, 60, origin, {40, 60, 61, 41}},
             Case{"up right", 40, 100, 100, 60, origin, {40, 60, 61, 41}},
             Case{"one point", 7, 9, 7, 9, origin, {7, 9, 1, 1}},
             Case{"offset window", 240, 160, 300, 200, offset, {40, 60, 61, 41}},
             Case{"beyond right and bottom", 450, 350, 900, 900, origin, {450, 350, 50, 50}},
             Case{"beyond left and top", 250, 150, -100, -100, offset, {0, 0, 51, 51}},
             Case{"wholly outside", 600, 10, 700, 20, origin, {0, 0, 0, 0}},
             Case{"extreme points", kSelectionIntMin, kSelectionIntMin, kSelectionIntMax,
                  kSelectionIntMax, origin, origin},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bandRect(c.sx, c.sy, c.cx, c.cy, c.window), c.expected);
    }
}

TEST(PlacedSelectionMove, NoWindowPassesTheLeftOrTopEdge)
{
    struct Case
    {
        const char* name;
        std::vector<DockRect> rects;
        int dx, dy, expectedX, expectedY;
    };
    for (const Case& c : {
             Case{"leftmost at 5", {{5, 50, 10, 10}, {40, 30, 10, 10}}, -20, -20, -5, -20},
             Case{"topmost at 0", {{50, 0, 10, 10}, {40, 30, 10, 10}}, -3, -3, -3, 0},
             Case{"right and down are kept", {{0, 0, 10, 10}}, 25, 30, 25, 30},
             Case{"no windows", {}, -20, -20, -20, -20},
             // A window far left of the area is brought back; no overflow.
             Case{"far left of int range",
                  {{kSelectionIntMin, 0, 1, 1}},
                  0,
                  kSelectionIntMin,
                  kSelectionIntMax,
                  0},
         }) {
        SCOPED_TRACE(c.name);
        int dx = c.dx, dy = c.dy;
        limitMove(c.rects, dx, dy);
        EXPECT_EQ(dx, c.expectedX);
        EXPECT_EQ(dy, c.expectedY);
    }
}

// The area's clampPoint for a client area of 1000 x 600.
void clampToSelectionClient(int& x, int& y)
{
    x = x < 1 ? 0 : std::min(x, 999);
    y = y < 1 ? 0 : std::min(y, 599);
}

TEST(PlacedSelectionResize, TheBlockFollowsTheMovingEdgesAndKeepsTheMinimum)
{
    struct Case
    {
        const char* name;
        int edges;
        DockRect bounds, requested, expected;
    };
    const DockRect b{100, 100, 400, 200};
    for (const Case& c : {
             Case{"right edge wider",
                  kDockResizeRight,
                  b,
                  {100, 100, 800, 200},
                  {100, 100, 800, 200}},
             // The left edge stays; the block keeps the minimum width.
             Case{"right edge below minimum",
                  kDockResizeRight,
                  b,
                  {100, 100, 10, 200},
                  {100, 100, 32, 200}},
             // The moving left edge is pushed back past the fixed right one.
             Case{"left edge past minimum",
                  kDockResizeLeft,
                  b,
                  {490, 100, 10, 200},
                  {467, 100, 32, 200}},
             Case{"left edge", kDockResizeLeft, b, {50, 100, 450, 200}, {50, 100, 450, 200}},
             Case{"top edge past minimum",
                  kDockResizeTop,
                  b,
                  {100, 290, 400, 10},
                  {100, 267, 400, 32}},
             Case{"bottom edge", kDockResizeBottom, b, {100, 100, 400, 250}, {100, 100, 400, 250}},
             Case{"bottom-right corner",
                  kDockResizeBottom | kDockResizeRight,
                  b,
                  {100, 100, 5, 5},
                  {100, 100, 32, 32}},
             // Both corners stay in the client area of 1000 x 600.
             Case{"beyond the client area",
                  kDockResizeRight | kDockResizeBottom,
                  b,
                  {100, 100, 2000, 2000},
                  {100, 100, 899, 499}},
             Case{"left beyond the client area",
                  kDockResizeLeft | kDockResizeTop,
                  b,
                  {-50, -50, 650, 450},
                  {0, 0, 500, 300}},
             Case{"extreme request",
                  kDockResizeLeft | kDockResizeTop,
                  b,
                  {kSelectionIntMin, kSelectionIntMin, kSelectionIntMax, kSelectionIntMax},
                  {0, 0, 500, 300}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resizedBlock(c.edges, c.bounds, c.requested, 32, 32, clampToSelectionClient),
                  c.expected);
    }
}

TEST(PlacedSelectionResize, WindowsScaleIntoTheBlock)
{
    // Two windows side by side, 400 wide together, resized to 800 by the
    // right edge: both widths double, the right window's x follows, the left
    // edge stays.
    const DockRect left{100, 100, 200, 150};
    const DockRect rightWindow{300, 150, 200, 100};
    const DockRect bounds = placedUnion(std::vector<DockRect>{left, rightWindow});
    ASSERT_EQ(bounds, (DockRect{100, 100, 400, 150}));
    const DockRect block = resizedBlock(kDockResizeRight, bounds, {100, 100, 800, 150}, 32, 32,
                                        clampToSelectionClient);
    EXPECT_EQ(scaledIntoBlock(left, bounds, block), (DockRect{100, 100, 400, 150}));
    EXPECT_EQ(scaledIntoBlock(rightWindow, bounds, block), (DockRect{500, 150, 400, 100}));

    // Shrinking truncates toward zero.
    const DockRect third{0, 0, 300, 300};
    EXPECT_EQ(scaledIntoBlock({100, 100, 100, 100}, third, {0, 0, 100, 100}),
              (DockRect{33, 33, 33, 33}));
}

TEST(PlacedSelectionResize, AnAxisWithoutExtentIsNotScaled)
{
    // Windows of no width, read from a layout: the horizontal axis has no
    // extent to scale from (a division would give NaN), so the windows keep
    // their x and width; the vertical axis still scales.
    const DockRect a{50, 10, 0, 100};
    const DockRect b{50, 110, 0, 100};
    const DockRect bounds = placedUnion(std::vector<DockRect>{a, b});
    ASSERT_EQ(bounds, (DockRect{50, 10, 0, 200}));
    const DockRect block = resizedBlock(kDockResizeRight | kDockResizeBottom, bounds,
                                        {50, 10, 0, 400}, 32, 32, clampToSelectionClient);
    EXPECT_EQ(block, (DockRect{50, 10, 32, 400}));
    EXPECT_EQ(scaledIntoBlock(a, bounds, block), (DockRect{50, 10, 0, 200}));
    EXPECT_EQ(scaledIntoBlock(b, bounds, block), (DockRect{50, 210, 0, 200}));

    const DockRect none{5, 5, 0, 0};
    EXPECT_EQ(scaledIntoBlock(none, none, {20, 30, 32, 32}), none);

    // Windows of no height stretched by the right edge: the block takes the
    // minimum height and is pushed up past it, which must not move them.
    const DockRect flatLeft{50, 10, 100, 0};
    const DockRect flatRight{150, 10, 100, 0};
    const DockRect flat = placedUnion(std::vector<DockRect>{flatLeft, flatRight});
    const DockRect wide =
        resizedBlock(kDockResizeRight, flat, {50, 10, 400, 0}, 32, 32, clampToSelectionClient);
    ASSERT_NE(wide.y, flat.y);
    EXPECT_EQ(scaledIntoBlock(flatLeft, flat, wide), (DockRect{50, 10, 200, 0}));
    EXPECT_EQ(scaledIntoBlock(flatRight, flat, wide), (DockRect{250, 10, 200, 0}));
}

// A drag of a selection whose leftmost window is at (x, y): each motion goes
// through the steps, the area's limit and back, as the selection frame does.
struct DraggedSelectionFixture
{
    int x, y;
    SelectionMoveSteps steps;

    DraggedSelectionFixture(int x0, int y0) : x(x0), y(y0) { steps.start(1000, 1000); }

    // The pointer moved by (dx, dy); answers what the selection moved.
    std::pair<int, int> drag(int dx, int dy)
    {
        pointerX += dx;
        pointerY += dy;
        int askedX = 0, askedY = 0;
        steps.next(pointerX, pointerY, askedX, askedY);
        int movedX = askedX, movedY = askedY;
        limitMove({{x, y, 10, 10}}, movedX, movedY);
        x += movedX;
        y += movedY;
        steps.settle(askedX, askedY, movedX, movedY);
        return {movedX, movedY};
    }

    int pointerX = 1000;
    int pointerY = 1000;
};

TEST(SelectionMoveSteps, MovesInStepsOfFiveAndPaysBackWhatTheEdgeRefused)
{
    using Moves = std::vector<std::pair<int, int>>;
    struct Case
    {
        const char* name;
        int x, y;
        Moves pointer, moved;
    };
    for (const Case& c : {
             Case{"12 then 3", 100, 100, {{12, 0}, {3, 0}}, {{10, 0}, {5, 0}}},
             Case{"truncated toward zero", 100, 100, {{-7, -4}, {-3, -1}}, {{-5, 0}, {-5, -5}}},
             Case{
                 "at the left edge", 0, 100, {{-20, 0}, {20, 0}, {5, 0}}, {{0, 0}, {0, 0}, {5, 0}}},
             Case{"part way to the edge",
                  5,
                  100,
                  {{-20, 0}, {15, 0}, {5, 0}},
                  {{-5, 0}, {0, 0}, {5, 0}}},
             // A debt is paid back over several motions.
             Case{"debt paid over several motions",
                  0,
                  100,
                  {{-20, 0}, {10, 0}, {10, 0}, {5, 0}},
                  {{0, 0}, {0, 0}, {0, 0}, {5, 0}}},
             // Travel below a step neither moves nor pays; it waits.
             Case{"returns below a step",
                  0,
                  100,
                  {{-20, 0}, {3, 0}, {3, 0}, {14, 0}, {5, 0}},
                  {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 0}}},
             Case{"back past the edge at once", 0, 100, {{-20, 0}, {30, 0}}, {{0, 0}, {10, 0}}},
             Case{"at the top edge", 100, 0, {{0, -20}, {0, 20}, {0, 5}}, {{0, 0}, {0, 0}, {0, 5}}},
         }) {
        SCOPED_TRACE(c.name);
        DraggedSelectionFixture selection(c.x, c.y);
        Moves moved;
        for (const auto& [dx, dy] : c.pointer)
            moved.push_back(selection.drag(dx, dy));
        EXPECT_EQ(moved, c.moved);
    }
}

TEST(SelectionMoveSteps, StartDropsTheDebtsAndTakesThePointer)
{
    DraggedSelectionFixture selection(0, 0);
    selection.drag(-20, -20);
    EXPECT_EQ(selection.steps.debtX(), -20);
    EXPECT_EQ(selection.steps.debtY(), -20);
    selection.steps.start(50, 60);
    EXPECT_EQ(selection.steps.debtX(), 0);
    EXPECT_EQ(selection.steps.lastX(), 50);
    EXPECT_EQ(selection.steps.lastY(), 60);

    // Extreme pointer positions saturate instead of overflowing.
    SelectionMoveSteps steps;
    steps.start(kSelectionIntMin, kSelectionIntMin);
    int sx = 0, sy = 0;
    steps.next(kSelectionIntMax, kSelectionIntMax, sx, sy);
    EXPECT_EQ(sx, kSelectionIntMax);
    EXPECT_GT(steps.lastX(), 0);
}

} // namespace
