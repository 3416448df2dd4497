// The arithmetic of auto-hide without windows: a strip's tab rectangles and
// icon area, hit tests, the flyout's placement while it slides, the sash
// limits and the part of the workspace a flyout leaves visible.
#include "app/docking/model/AutoHideGeometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace txcore;

namespace {

// Checks that a tab starts on the last pixel of the one before it, that a gap follows each group,
// and that the strip's end cuts or drops tabs. In the first case the second tab starts at 72 - 1 =
// 71 and ends at 113; the next group starts at 113 - 1 + 4 = 116.
TEST(AutoHideStripLayout, TabsShareAPixelAndGroupsKeepAGap)
{
    using M = AutoHideTabMeasure;
    struct Case
    {
        const char* name;
        int side;
        wxRect client;
        // The cases give this as a percentage: 150 turns the padding of 6 into 9.
        int dpi;
        // A measure whose first value is true gets an empty rectangle but keeps its place in the
        // result. An icon of -1 means no icon, so neither its width nor the 4 pixels after it
        // count.
        std::vector<std::vector<M>> groups;
        std::vector<std::vector<wxRect>> expected;
    };
    // At 100 %: 6 pixels before and after (a docked tab's padding), 4 after
    // an icon, groups 4 apart. Icon 16 and title 40: 6 + 20 + 40 + 6 = 72;
    // title 30 alone: 42.
    const Case cases[] = {
        {"horizontal",
         1,
         {0, 0, 500, 24},
         100,
         {{{false, 16, 40}, {false, -1, 30}}, {{true, 16, 10}, {false, -1, 30}}},
         {{{0, 0, 72, 24}, {71, 0, 42, 24}}, {{}, {116, 0, 42, 24}}}},
        {"vertical",
         2,
         {0, 0, 24, 500},
         100,
         {{{false, 16, 40}, {false, -1, 30}}},
         {{{0, 0, 24, 72}, {0, 71, 24, 42}}}},
        {"a group with no visible tab keeps its gap",
         4,
         {0, 0, 500, 24},
         100,
         {{{true, 16, 40}, {true, -1, 30}}, {{false, -1, 30}}},
         {{{}, {}}, {{4, 0, 42, 24}}}},
        {"the last tab is cut at the strip's end",
         3,
         {0, 0, 24, 80},
         100,
         {{{false, 16, 40}, {false, 16, 40}}},
         {{{0, 0, 24, 72}, {0, 71, 24, 9}}}},
        {"no tab beyond a full strip",
         1,
         {0, 0, 70, 24},
         100,
         {{{false, 16, 40}, {false, -1, 30}, {false, -1, 30}, {false, -1, 30}}},
         {{{0, 0, 70, 24}, {69, 0, 1, 24}, {}, {}}}},
        // At 150 %: 9 and 6 pixels, groups 9 apart; title 30: 48.
        {"150 percent",
         1,
         {0, 0, 500, 30},
         150,
         {{{false, -1, 30}}, {{false, -1, 30}}},
         {{{0, 0, 48, 30}}, {{56, 0, 48, 30}}}},
    };
    // The trace names the failing case, which the line number alone cannot do inside a loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layoutAutoHideTabs(c.side, c.client, c.dpi, c.groups), c.expected);
    }
}

TEST(AutoHideStripLayout, TheIconAreaLosesItsMarginTowardsTheContent)
{
    struct Case
    {
        int side;
        wxRect client;
        wxRect expected;
    };
    // At 100 % the margin is 4 pixels. Sides 1 and 2 lose it at the far end and keep their origin;
    // sides 4 and 3 lose it at the near end, so their origin moves by 4.
    const Case cases[] = {{1, {0, 0, 100, 24}, {0, 0, 100, 20}},
                          {4, {0, 0, 100, 24}, {0, 4, 100, 20}},
                          {2, {0, 0, 24, 100}, {0, 0, 20, 100}},
                          {3, {0, 0, 24, 100}, {4, 0, 20, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(autoHideIconArea(c.side, c.client, 100), c.expected);
    }
}

TEST(AutoHideStripLayout, OnlyAGroupWithOneRectanglePerTabIsHit)
{
    // The first two rectangles both cover x = 65, so the order of the search decides that hit. The
    // third is empty, like that of a tab without room.
    const std::vector<wxRect> rects{{0, 0, 66, 24}, {65, 0, 36, 24}, {}};
    EXPECT_EQ(hitAutoHideTab(rects, 3, {10, 5}), 0);
    EXPECT_EQ(hitAutoHideTab(rects, 3, {65, 5}), 0) << "the shared pixel belongs to the first";
    EXPECT_EQ(hitAutoHideTab(rects, 3, {80, 5}), 1);
    EXPECT_EQ(hitAutoHideTab(rects, 3, {200, 5}), -1);
    // The point lies in the first rectangle, yet 4 tabs against 3 rectangles give no hit at all,
    // because the indexes may no longer match the tabs.
    EXPECT_EQ(hitAutoHideTab(rects, 4, {10, 5}), -1) << "a tab came since the drawing";
}

// The expected extent is the stored one plus the sash's 4 pixels plus 1: 100 gives 105. The
// minimum of 100 applies to that sum, so 40 gives 100 and not 105.
TEST(AutoHideFlyoutGeometry, PlacementBesideEachStripAtLeast100Pixels)
{
    const DockRect content{20, 10, 1000, 600};
    const wxSize sash(4, 4);
    struct Case
    {
        const char* name;
        int side;
        // Sides 2 and 3 take their extent from horz, sides 1 and 4 from vert; the cases leave the
        // other one 0.
        int horz;
        int vert;
        int animation;
        int step;
        int frames;
        DockRect expected;
    };
    // Flyouts on sides 3 and 4 stay attached to the far edge while they slide: closing at step 2
    // of 4 leaves half of 105, truncated to 52, at x = 1020 - 52 = 968. With no frames the slide
    // counts as finished, so closing gives 0 and opening the full extent. At least one pixel of
    // the content stays free, hence 999 of 1000 and 599 of 600, even for a stored extent at the
    // top of the int range.
    const Case cases[] = {
        {"left, 40 stored", 2, 40, 0, kAutoHideStill, 0, 1, {20, 10, 100, 600}},
        {"left, 100 stored", 2, 100, 0, kAutoHideStill, 0, 1, {20, 10, 105, 600}},
        {"right", 3, 200, 0, kAutoHideStill, 0, 1, {20 + 1000 - 205, 10, 205, 600}},
        {"top", 1, 0, 150, kAutoHideStill, 0, 1, {20, 10, 1000, 155}},
        {"bottom", 4, 0, 150, kAutoHideStill, 0, 1, {20, 10 + 600 - 155, 1000, 155}},
        {"opening, step 0 of 1", 2, 100, 0, kAutoHideOpening, 0, 1, {20, 10, 0, 600}},
        {"opening, step 1 of 1", 2, 100, 0, kAutoHideOpening, 1, 1, {20, 10, 105, 600}},
        {"closing, step 2 of 4", 3, 100, 0, kAutoHideClosing, 2, 4, {20 + 1000 - 52, 10, 52, 600}},
        {"closing with no frames", 4, 0, 150, kAutoHideClosing, 0, 0, {20, 610, 1000, 0}},
        {"opening with no frames", 2, 100, 0, kAutoHideOpening, 0, 0, {20, 10, 105, 600}},
        {"never the whole content", 2, 5000, 0, kAutoHideStill, 0, 1, {20, 10, 999, 600}},
        {"huge stored extent", 1, 0, 2147483647, kAutoHideStill, 0, 1, {20, 10, 1000, 599}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(autoHideFlyoutRect(c.side, content, c.horz, c.vert, sash, c.animation, c.step,
                                     c.frames),
                  c.expected);
    }
}

TEST(AutoHideFlyoutGeometry, TheSashKeeps106And107PixelsFromTheContentEdges)
{
    const DockRect content{20, 10, 1000, 600};
    struct Case
    {
        int side;
        wxPoint corner;
        wxPoint expected;
    };
    // Only the coordinate across the strip is limited; the other one (33 or 44) comes back as
    // given. Side 2 stops at 20 + 106 = 126 and side 3 at 1020 - 107 = 913; side 1 stops at 10 +
    // 106 = 116 and side 4 at 610 - 107 = 503. Corners within the limits stay where they are.
    const Case cases[] = {{2, {0, 33}, {126, 33}},   {3, {2000, 33}, {913, 33}},
                          {2, {500, 33}, {500, 33}}, {1, {44, 0}, {44, 116}},
                          {4, {44, 900}, {44, 503}}, {4, {44, 300}, {44, 300}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(constrainAutoHideSash(c.side, content, c.corner), c.expected);
    }
}

TEST(AutoHideUncovered, TheFlyoutTakesItsSideOfTheContent)
{
    const DockRect content{20, 0, 1000, 600};
    struct Case
    {
        const char* name;
        bool hasFlyout;
        int side;
        DockRect expected;
    };
    // The flyout size has both a width and a height, but only the one across its side is taken
    // off: 200 of the width for sides 2 and 3, 150 of the height for sides 1 and 4. The origin
    // moves only for sides 2 and 1, for instance to 20 + 200 = 220. Without a flyout the result is
    // the empty rectangle, not the whole content.
    const Case cases[] = {{"no flyout", false, 2, {0, 0, 0, 0}},
                          {"left", true, 2, {220, 0, 800, 600}},
                          {"right", true, 3, {20, 0, 800, 600}},
                          {"top", true, 1, {20, 150, 1000, 450}},
                          {"bottom", true, 4, {20, 0, 1000, 450}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(autoHideUncoveredRect(c.hasFlyout, content, wxSize(200, 150), c.side),
                  c.expected);
    }
}

} // namespace
