// The tab strip's geometry: widths from icon and title, shared columns,
// cut titles, skipped tabs, gaps by DPI, outlines, height and hit tests.
#include "app/docking/model/DockTabLayout.h"

#include <gtest/gtest.h>

using namespace txcore;

namespace dock_tab_layout_test {

DockTabMeasure tab(int iconWidth, int titleWidth, bool current = false, bool skipped = false)
{
    return DockTabMeasure{iconWidth, titleWidth, current, skipped};
}

} // namespace dock_tab_layout_test

using dock_tab_layout_test::tab;

TEST(DockTabLayout, GapsFollowTheDpiPercentage)
{
    struct Case
    {
        int percent;
        int p3;
        int p4;
    };
    const Case cases[] = {{100, 3, 4}, {125, 3, 5}, {150, 4, 6}, {200, 6, 8}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const DockTabGaps gaps = DockTabGaps::forDpiPercent(c.percent);
        EXPECT_EQ(gaps.p3, c.p3);
        EXPECT_EQ(gaps.p4, c.p4);
    }
}

TEST(DockTabLayout, PlacesTabsSideBySide)
{
    struct Expected
    {
        wxRect tab;
        int iconX;
        int titleX;
    };
    struct Case
    {
        const char* name;
        int percent;
        int clientWidth;
        std::vector<DockTabMeasure> tabs;
        std::vector<Expected> expected;
        int clientHeight = 24;
    };
    const wxRect empty;
    const Case cases[] = {
        // 3 + 4 + 16 + 40 + 3 = 66; the next starts on the first one's last column.
        {"icon and title at 96 DPI",
         100,
         400,
         {tab(16, 40, true), tab(16, 40)},
         {{wxRect(0, 0, 66, 24), 3, 23}, {wxRect(65, 0, 66, 23), 68, 88}}},
        {"no icon",
         100,
         400,
         {tab(-1, 40), tab(-1, 10, true)},
         {{wxRect(0, 0, 46, 23), 3, 3}, {wxRect(45, 0, 16, 24), 48, 48}}},
        // 4 + 6 + 24 + 60 + 4 = 98.
        {"144 DPI", 150, 400, {tab(24, 60, true)}, {{wxRect(0, 0, 98, 24), 4, 34}}},
        // Room 100: 66, then 35 of 66, then what is left: one column each.
        {"cut to the room left",
         100,
         100,
         {tab(16, 40, true), tab(-1, 60), tab(-1, 60), tab(-1, 60)},
         {{wxRect(0, 0, 66, 24), 3, 23},
          {wxRect(65, 0, 35, 23), 68, 68},
          {wxRect(99, 0, 1, 23), 102, 102},
          {wxRect(99, 0, 1, 23), 102, 102}}},
        // A skipped tab takes no room: the next closes up.
        {"skipped tab leaves no gap",
         100,
         400,
         {tab(-1, 40), tab(16, 40, false, true), tab(-1, 40, true)},
         {{wxRect(0, 0, 46, 23), 3, 3}, {empty, 0, 0}, {wxRect(45, 0, 46, 24), 48, 48}}},
        // Without room nothing moves to the left of the strip.
        {"no room",
         100,
         0,
         {tab(-1, 40, true), tab(-1, 40)},
         {{wxRect(0, 0, 0, 24), 3, 3}, {wxRect(0, 0, 0, 23), 3, 3}}},
        // A strip of no height gets no tab of negative height.
        {"no height",
         100,
         400,
         {tab(-1, 40), tab(-1, 40, true)},
         {{wxRect(0, 0, 46, 0), 3, 3}, {wxRect(45, 0, 46, 0), 48, 48}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = layoutDockTabs(wxRect(0, 0, c.clientWidth, c.clientHeight),
                                           DockTabGaps::forDpiPercent(c.percent), c.tabs);
        ASSERT_EQ(placed.size(), c.expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(placed[i].tab, c.expected[i].tab);
            if (c.tabs[i].skipped) {
                EXPECT_TRUE(placed[i].inner.IsEmpty());
                continue;
            }
            EXPECT_EQ(placed[i].iconX, c.expected[i].iconX);
            EXPECT_EQ(placed[i].titleX, c.expected[i].titleX);
            const wxRect& t = placed[i].tab;
            EXPECT_EQ(placed[i].inner,
                      wxRect(t.x + 1, t.y, std::max(t.width - 2, 0), std::max(t.height - 1, 0)));
        }
    }
}

TEST(DockTabLayout, TextAreaOutlineAndHeight)
{
    EXPECT_EQ(dockTabTextArea(wxRect(0, 0, 200, 26), DockTabGaps{3, 4}, 5), wxRect(0, 4, 200, 17));
    EXPECT_EQ(centredTop(wxRect(0, 4, 200, 17), 13), 6);

    const auto outline = dockTabOutline(wxRect(65, 0, 66, 23));
    const std::array<wxPoint, 6> expected = {wxPoint(65, 0),   wxPoint(130, 0), wxPoint(130, 20),
                                             wxPoint(128, 22), wxPoint(67, 22), wxPoint(65, 20)};
    EXPECT_EQ(outline, expected);

    struct Case
    {
        int lineHeight;
        int percent;
        int height;
    };
    // The control height is the larger of line + 2 * p4 and s * 20 / 100.
    const Case cases[] = {
        {13, 100, 21 + 5}, {10, 100, 20 + 5}, {13, 150, 30 + 5}, {25, 150, 37 + 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineHeight);
        EXPECT_EQ(dockTabStripHeight(c.lineHeight, c.percent, 5), c.height);
    }
}

TEST(DockTabLayout, HitTestTakesTheFirstRectangleAndNeverAnEmptyOne)
{
    const std::vector<wxRect> rects = {wxRect(0, 0, 66, 24), wxRect(), wxRect(65, 0, 66, 23)};
    struct Case
    {
        wxPoint point;
        int index;
    };
    const Case cases[] = {
        {wxPoint(10, 10), 0}, {wxPoint(65, 5), 0}, // the shared column
        {wxPoint(66, 5), 2},  {wxPoint(0, 0), 0},  {wxPoint(100, 23), -1}, {wxPoint(140, 5), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(dockTabIndexAt(rects, c.point), c.index);
    }
}
