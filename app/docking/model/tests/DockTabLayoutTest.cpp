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
        int pad;
        int p4;
    };
    const Case cases[] = {{100, 6, 4}, {125, 7, 5}, {150, 9, 6}, {200, 12, 8}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const DockTabGaps gaps = DockTabGaps::forDpiPercent(c.percent);
        EXPECT_EQ(gaps.pad, c.pad);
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
        // 6 + 16 + 4 + 40 + 6 = 72; the next starts on the first one's last column.
        {"icon and title at 96 DPI",
         100,
         400,
         {tab(16, 40, true), tab(16, 40)},
         {{wxRect(0, 0, 72, 24), 6, 26}, {wxRect(71, 0, 72, 23), 77, 97}}},
        {"no icon",
         100,
         400,
         {tab(-1, 40), tab(-1, 10, true)},
         {{wxRect(0, 0, 52, 23), 6, 6}, {wxRect(51, 0, 22, 24), 57, 57}}},
        // 9 + 24 + 6 + 60 + 9 = 108.
        {"144 DPI", 150, 400, {tab(24, 60, true)}, {{wxRect(0, 0, 108, 24), 9, 39}}},
        // Room 100: 72, then 29 of 72, then what is left: one column each.
        {"cut to the room left",
         100,
         100,
         {tab(16, 40, true), tab(-1, 60), tab(-1, 60), tab(-1, 60)},
         {{wxRect(0, 0, 72, 24), 6, 26},
          {wxRect(71, 0, 29, 23), 77, 77},
          {wxRect(99, 0, 1, 23), 105, 105},
          {wxRect(99, 0, 1, 23), 105, 105}}},
        // A skipped tab takes no room: the next closes up.
        {"skipped tab leaves no gap",
         100,
         400,
         {tab(-1, 40), tab(16, 40, false, true), tab(-1, 40, true)},
         {{wxRect(0, 0, 52, 23), 6, 6}, {empty, 0, 0}, {wxRect(51, 0, 52, 24), 57, 57}}},
        // Without room nothing moves to the left of the strip.
        {"no room",
         100,
         0,
         {tab(-1, 40, true), tab(-1, 40)},
         {{wxRect(0, 0, 0, 24), 6, 6}, {wxRect(0, 0, 0, 23), 6, 6}}},
        // A strip of no height gets no tab of negative height.
        {"no height",
         100,
         400,
         {tab(-1, 40), tab(-1, 40, true)},
         {{wxRect(0, 0, 52, 0), 6, 6}, {wxRect(51, 0, 52, 0), 57, 57}},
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
            const int pad = DockTabGaps::forDpiPercent(c.percent).pad;
            EXPECT_EQ(placed[i].content,
                      wxRect(t.x + pad, t.y, std::max(t.width - 2 * pad, 0), t.height));
        }
    }
}

// At 100 % and 150 %, with and without icons and with a current tab: every
// icon and title lies inside its tab with at least pad - 1 clear columns
// between it and either outline column, icon and title do not touch, and no
// tab's content reaches into its neighbour's.
TEST(DockTabLayout, LabelsKeepTheirPaddingFromTheBorders)
{
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        const DockTabGaps gaps = DockTabGaps::forDpiPercent(percent);
        const int icon = 16 * percent / 100;
        const std::vector<DockTabMeasure> tabs = {tab(icon, 31, true), tab(-1, 52), tab(icon, 7),
                                                  tab(-1, 1), tab(icon, 64)};
        const auto placed = layoutDockTabs(wxRect(0, 0, 1000, 30), gaps, tabs);
        ASSERT_EQ(placed.size(), tabs.size());
        std::vector<wxRect> contents;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(i);
            const wxRect& t = placed[i].tab;
            const int left = t.x;                // the outline's left column
            const int right = t.x + t.width - 1; // and its right one
            wxRect content(placed[i].titleX, t.y, tabs[i].titleWidth, t.height);
            if (tabs[i].iconWidth >= 0) {
                const wxRect iconRect(placed[i].iconX, t.y, tabs[i].iconWidth, t.height);
                EXPECT_GE(placed[i].titleX - iconRect.GetRight() - 1, gaps.p4);
                content = content.Union(iconRect);
            }
            EXPECT_GE(content.GetLeft() - left - 1, gaps.pad - 1);
            EXPECT_GE(right - content.GetRight() - 1, gaps.pad - 1);
            EXPECT_GE(gaps.pad - 1, percent == 100 ? 5 : 8);
            EXPECT_TRUE(placed[i].content.Contains(content));
            for (const wxRect& before : contents)
                EXPECT_FALSE(before.Intersects(content));
            contents.push_back(content);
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
