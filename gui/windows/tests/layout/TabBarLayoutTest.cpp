#include "gui/windows/TabBarLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Six pixels a character, like a small fixed font.
class FixedMeasurer : public TabMeasurer
{
public:
    int textWidth(const String& text) const override { return 6 * static_cast<int>(text.length()); }
};

struct Row
{
    explicit Row(int count)
    {
        motions.resize(static_cast<std::size_t>(count));
        for (TabMotion& m : motions)
            tabs.push_back(&m);
    }
    std::vector<TabMotion> motions;
    std::vector<TabMotion*> tabs;
};

TEST(TabBarLayout, NaturalWidthsAddPaddingAndIconAndStayWithinTheLimits)
{
    const FixedMeasurer measurer;
    struct Case
    {
        const char* caption;
        int icon;
        int dpi;
        bool flat;
        int expected;
    };
    const Case cases[] = {
        // 6 * 5 + 2 * 4 + 2 + 1 (classic)
        {"Tab 1", 0, 100, false, 41},
        {"Tab 1", 0, 100, true, 40},
        // + icon + 2
        {"Tab 1", 16, 100, false, 59},
        // s4 is 6 at 150 %
        {"Tab 1", 0, 150, true, 44},
        // Too long: the scaled maximum.
        {"A caption far too long for one tab of the bar", 0, 100, false, 190},
        {"A caption far too long for one tab of the bar", 0, 150, false, 285},
        // Too short: the minimum.
        {"", 0, 100, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.caption << " " << c.dpi << (c.flat ? " flat" : ""));
        EXPECT_EQ(naturalTabWidth(measurer, c.caption, c.icon, TabMetrics::forDpi(c.dpi, c.flat)),
                  c.expected);
    }
    // A minimum not below the maximum is the only limit.
    TabMetrics odd;
    odd.minTabWidth = 50;
    odd.maxTabWidth = 40;
    EXPECT_EQ(clampTabWidth(500, odd), 500);
    EXPECT_EQ(clampTabWidth(5, odd), 50);
}

TEST(TabBarLayout, EqualWidthsShareTheAreaWithinTheLimits)
{
    const TabMetrics metrics = TabMetrics::forDpi(100, false);
    struct Case
    {
        int area, count, expected;
    };
    for (const Case& c : {Case{300, 30, 10}, Case{300, 2, 150}, Case{300, 1, 190},
                          Case{300, 100, 10}, Case{301, 2, 150}}) {
        SCOPED_TRACE(::testing::Message() << c.count << " tabs in " << c.area);
        EXPECT_EQ(equalTabWidth(c.area, c.count, metrics), c.expected);
    }

    // Laid out without natural widths, 30 tabs stand 10 apart.
    Row row(30);
    const std::vector<int> natural(30, 100);
    layoutTabRow(row.tabs, natural,
                 {.areaLeft = 20, .areaRight = 320, .naturalWidths = false, .animate = false},
                 metrics);
    EXPECT_EQ(row.motions[0].x, 20);
    EXPECT_EQ(row.motions[29].x, 310);
    EXPECT_EQ(row.motions[29].width, 10);
}

TEST(TabBarLayout, TheFirstVisibleIndexLeavesNoRoomAtTheEnd)
{
    struct Case
    {
        std::vector<int> widths;
        int area;
        int maxFirst;
    };
    const Case cases[] = {
        {{}, 100, 0},
        {{40, 40}, 100, 0},
        {{40, 40, 40}, 100, 1},
        {{40, 40, 40}, 120, 0},
        {{40, 40, 40, 40}, 60, 3},
        // The last tab alone is too wide: nothing can be scrolled past it.
        {{40, 200}, 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.widths.size() << " tabs in " << c.area);
        EXPECT_EQ(maxFirstVisible(c.widths, c.area), c.maxFirst);
    }
    // To show a tab, the row starts at the smallest index from which it fits.
    const std::vector<int> widths{50, 50, 50, 50, 50};
    EXPECT_EQ(firstVisibleShowing(widths, 4, 120), 3);
    EXPECT_EQ(firstVisibleShowing(widths, 1, 120), 0);
    EXPECT_EQ(firstVisibleShowing({200, 200}, 1, 120), 1);
}

TEST(TabBarLayout, ButtonsFrameTheTabArea)
{
    const TabMetrics metrics = TabMetrics::forDpi(100, false);
    TabBarButtonWidths all{.windowList = true,
                           .close = true,
                           .group = true,
                           .scroll = true,
                           .windowListWidth = 20,
                           .closeWidth = 21,
                           .groupWidth = 90,
                           .scrollWidth = 19};
    const TabBarPlacement p = placeTabBarButtons(500, all, metrics);
    EXPECT_EQ(p.close.x, 477);
    EXPECT_EQ(p.windowList.x, 457);
    EXPECT_EQ(p.group.x, 2);
    EXPECT_EQ(p.scrollLeft.x, 92);
    EXPECT_EQ(p.scrollRight.x, 438);
    EXPECT_EQ(p.areaLeft, 111);
    EXPECT_EQ(p.areaRight, 438);

    struct Case
    {
        bool windowList, close, group, scroll;
        int areaLeft, areaRight;
    };
    const Case cases[] = {
        // Only the close button: the area ends where it begins.
        {false, true, false, false, 2, 477},
        {true, false, false, false, 2, 478},
        {false, false, true, false, 92, 500},
        // Scroll buttons without the group button start at 0.
        {false, false, false, true, 19, 479},
    };
    for (const Case& c : cases) {
        TabBarButtonWidths b = all;
        b.windowList = c.windowList;
        b.close = c.close;
        b.group = c.group;
        b.scroll = c.scroll;
        SCOPED_TRACE(::testing::Message() << c.windowList << c.close << c.group << c.scroll);
        const TabBarPlacement q = placeTabBarButtons(500, b, metrics);
        EXPECT_EQ(q.areaLeft, c.areaLeft);
        EXPECT_EQ(q.areaRight, c.areaRight);
    }
}

TEST(TabBarLayout, ANewTabGrowsIntoPlaceOverTheAnimationTimeEased)
{
    const TabMetrics metrics = TabMetrics::forDpi(100, false);
    Row row(2);
    std::vector<int> natural{60, 80};
    TabRowLayout layout{.areaLeft = 10, .areaRight = 400, .animate = false};
    layoutTabRow(row.tabs, natural, layout, metrics);
    // The new tab starts at its place with the minimum width.
    row.motions[1] = TabMotion{
        .x = 70, .width = 10, .startX = 70, .targetX = 70, .startWidth = 10, .targetWidth = 10};
    layout.animate = true;
    ASSERT_TRUE(layoutTabRow(row.tabs, natural, layout, metrics));
    EXPECT_FALSE(row.motions[0].moving());
    EXPECT_EQ(row.motions[1].width, 10);

    // Half the time: sin(pi / 4) of the way.
    EXPECT_TRUE(advanceTabRow(row.tabs, 100.0 / kTabAnimationMs));
    EXPECT_EQ(row.motions[1].width, 10 + static_cast<int>(70 * std::sin(std::numbers::pi / 4)));
    EXPECT_TRUE(advanceTabRow(row.tabs, 60.0 / kTabAnimationMs));
    EXPECT_FALSE(advanceTabRow(row.tabs, 60.0 / kTabAnimationMs));
    EXPECT_EQ(row.motions[1].width, 80);
    EXPECT_EQ(row.motions[1].x, 70);

    // A slow frame does not slow the slide: one late tick ends it.
    natural[0] = 100;
    ASSERT_TRUE(layoutTabRow(row.tabs, natural, layout, metrics));
    EXPECT_FALSE(advanceTabRow(row.tabs, 450.0 / kTabAnimationMs));
    EXPECT_EQ(row.motions[0].width, 100);
    EXPECT_EQ(row.motions[1].x, 110);

    // Nothing changed: nothing moves.
    EXPECT_FALSE(layoutTabRow(row.tabs, natural, layout, metrics));

    // A layout without animation ends a slide in flight.
    natural[1] = 40;
    ASSERT_TRUE(layoutTabRow(row.tabs, natural, layout, metrics));
    layout.animate = false;
    EXPECT_FALSE(layoutTabRow(row.tabs, natural, layout, metrics));
    EXPECT_EQ(row.motions[1].width, 40);
}

TEST(TabBarLayout, ScrollingShiftsTheRowAndHiddenTabsShrink)
{
    const TabMetrics metrics = TabMetrics::forDpi(100, true);
    Row row(3);
    const std::vector<int> natural{50, 60, 70};
    layoutTabRow(row.tabs, natural,
                 {.areaLeft = 10, .areaRight = 100, .firstVisible = 2, .animate = false}, metrics);
    EXPECT_EQ(row.motions[0].x, 10 - 110);
    EXPECT_EQ(row.motions[2].x, 10);

    row.motions[1].hidden = true;
    layoutTabRow(row.tabs, natural, {.areaLeft = 10, .areaRight = 100, .animate = true}, metrics);
    EXPECT_EQ(row.motions[1].targetWidth, 0);
    // The next tab follows the hidden tab's current width, not its target.
    EXPECT_EQ(row.motions[2].targetX, 10 + 50 + 60);
}

TEST(TabBarLayout, AHeldScrollButtonScrollsOneTabEvery400Ms)
{
    TabAutoScroll scroll;
    // The press itself scrolls one tab; the timer adds the rest.
    int scrolled = 1;
    scroll.direction = 1;
    for (int t = 0; t < 1000; t += 20)
        scrolled += scroll.step(20);
    EXPECT_EQ(scrolled, 3);

    // A very late tick scrolls once and starts counting again.
    scroll.accumulatedMs = 0;
    EXPECT_EQ(scroll.step(1500), 1);
    EXPECT_EQ(scroll.accumulatedMs, 0);

    // Stopped (a right press, or the end of the press): no repeat.
    scroll.stop();
    EXPECT_EQ(scroll.step(5000), 0);
}

TEST(TabBarLayout, ADraggedTabSwapsPastItsNeighboursMiddleAndStopsAtTheEdges)
{
    const TabMetrics metrics = TabMetrics::forDpi(100, true);
    Row row(3);
    layoutTabRow(row.tabs, {40, 40, 40}, {.areaLeft = 0, .areaRight = 200, .animate = false},
                 metrics);
    row.motions[0].dragging = true;
    struct Case
    {
        int distance;
        int x;
        int swap;
    };
    const Case cases[] = {
        // Centre 20 + 19 = 39: still over itself.
        {19, 19, -1},
        // Centre 40: inside the neighbour's span [40, 80).
        {20, 20, 1},
        {60, 60, 2},
        // Beyond the area the tab stops at its edges.
        {500, 160, -1},
        {-30, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        row.motions[0].x = draggedTabX(0, c.distance, 40, 0, 200);
        EXPECT_EQ(row.motions[0].x, c.x);
        EXPECT_EQ(dragSwapIndex(row.tabs, 0), c.swap);
    }
    // Layout leaves a dragged tab where the pointer holds it.
    row.motions[0].x = 33;
    layoutTabRow(row.tabs, {40, 40, 40}, {.areaLeft = 0, .areaRight = 200}, metrics);
    EXPECT_EQ(row.motions[0].x, 33);
}

TEST(TabBarLayout, HoverLevelsMoveByTheStepAndStop)
{
    double level = 0.0;
    EXPECT_TRUE(stepHover(level, true, 0.3));
    EXPECT_DOUBLE_EQ(level, 0.3);
    EXPECT_FALSE(stepHover(level, true, 0.9));
    EXPECT_DOUBLE_EQ(level, 1.0);
    EXPECT_FALSE(stepHover(level, true, 0.1));
    EXPECT_TRUE(stepHover(level, false, 0.5));
    EXPECT_FALSE(stepHover(level, false, 0.5));
    EXPECT_DOUBLE_EQ(level, 0.0);
}

} // namespace
