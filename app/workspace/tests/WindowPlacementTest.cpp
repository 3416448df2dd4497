// The free-rectangle search of new windows and the group window's
// rectangle, as pure functions.
#include "app/workspace/WindowPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace windowplacementtest {

using namespace txcore;

TEST(WindowPlacementTest, OneWindowCutsThePageIntoTheRightAndBottomPieces)
{
    const std::vector<DockRect> free = freeRectangles(400, 300, {{0, 0, 200, 100}});
    EXPECT_EQ(free, (std::vector<DockRect>{{0, 99, 400, 200}, {199, 0, 200, 300}}));
    // A window inside the page cuts all four sides; pieces of zero size are
    // left out.
    EXPECT_EQ(freeRectangles(400, 300, {{100, 50, 100, 100}}),
              (std::vector<DockRect>{
                  {0, 0, 100, 300}, {0, 0, 400, 50}, {0, 149, 400, 150}, {199, 0, 200, 300}}));
    EXPECT_TRUE(freeRectangles(400, 300, {{0, 0, 400, 300}}).empty());
}

TEST(WindowPlacementTest, ExactFitsWinThenPlainFitsThenTwentyTwenty)
{
    struct Case
    {
        std::string name;
        std::vector<DockRect> windows;
        int width, height;
        PlacementPoint expected;
    };
    const std::vector<Case> cases = {
        {"an empty page: the corner whatever the size", {}, 5000, 5000, {0, 0}},
        {"exact in width beats a plain fit further left", {{0, 0, 200, 100}}, 201, 100, {199, 0}},
        {"a plain fit: the smallest x", {{0, 0, 200, 100}}, 150, 50, {0, 99}},
        {"exact in height", {{0, 0, 200, 100}}, 100, 201, {0, 99}},
        {"nowhere: (20, 20) over the others", {{0, 0, 200, 100}}, 500, 50, {20, 20}},
        {"two windows side by side", {{0, 0, 200, 100}, {199, 0, 201, 100}}, 400, 100, {0, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeWindowRect(400, 300, c.windows, c.width, c.height), c.expected);
    }
}

TEST(WindowPlacementTest, TheFreeListIsBounded)
{
    // A grid of small windows with gaps cuts the page into many pieces.
    std::vector<DockRect> windows;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            windows.push_back(DockRect{x * 50 + 10, y * 50 + 10, 20, 20});
    bool overflow = false;
    const std::vector<DockRect> free = freeRectangles(2000, 2000, windows, &overflow);
    EXPECT_TRUE(overflow);
    EXPECT_LE(free.size(), kMaxFreeRects);
    EXPECT_EQ(placeWindowRect(2000, 2000, windows, 10, 10), kNoFitPosition);
}

TEST(WindowPlacementTest, TheGroupWindowFramesTheBoxAndClampsAtTheCorner)
{
    EXPECT_EQ(unionRect({10, 20, 30, 40}, {100, 5, 10, 10}), (DockRect{10, 5, 100, 55}));
    // Border extra 2, title 20: two pixels more than box and frame.
    EXPECT_EQ(groupWindowRect({100, 100, 200, 150}, 2, 20), (DockRect{98, 78, 204, 174}));
    EXPECT_EQ(groupWindowRect({1, 1, 50, 50}, 2, 20), (DockRect{0, 0, 54, 74}));
    // Nothing grouped: an empty box at the corner.
    EXPECT_EQ(groupWindowRect({}, 2, 20), (DockRect{0, 0, 4, 24}));
}

} // namespace windowplacementtest
