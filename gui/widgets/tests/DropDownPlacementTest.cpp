#include "gui/widgets/DropDownPlacement.h"

#include <gtest/gtest.h>
#include <vector>

using namespace korr::gui::wx;

TEST(DropDownPlacement, BelowOrAboveInsideTheAnchorsWorkArea)
{
    const wxRect screen(0, 0, 1024, 768);
    struct Case
    {
        const char* what;
        std::vector<wxRect> areas;
        wxRect anchor;
        int minWidth;
        int maxHeight;
        wxRect expected;
    };
    const Case cases[] = {
        {"room below: overlaps the anchor's last row",
         {screen},
         {100, 100, 150, 20},
         0,
         300,
         {100, 119, 200, 300}},
        {"near the bottom: upwards, up to the room above",
         {screen},
         {100, 700, 150, 20},
         0,
         1000,
         {100, 0, 200, 700}},
        {"near the bottom, limited by maxHeight",
         {screen},
         {100, 700, 150, 20},
         0,
         300,
         {100, 400, 200, 300}},
        {"the room below limits the height",
         {screen},
         {100, 300, 150, 20},
         0,
         1000,
         {100, 319, 200, 449}},
        {"a wide anchor sets the width", {screen}, {100, 100, 320, 20}, 0, 50, {100, 119, 320, 50}},
        {"the minimum width wins over 200",
         {screen},
         {100, 100, 150, 20},
         250,
         50,
         {100, 119, 250, 50}},
        {"crossing the right edge: shifted left",
         {screen},
         {900, 100, 150, 20},
         0,
         50,
         {823, 119, 200, 50}},
        {"wider than the area: never left of it",
         {screen},
         {900, 100, 150, 20},
         2000,
         50,
         {0, 119, 2000, 50}},
        // A work area below a panel: both rooms are measured from its own top
        // and bottom, not from 0 and its height.
        {"area not at the top: room below from its bottom",
         {{0, 200, 1024, 400}},
         {100, 300, 150, 20},
         0,
         500,
         {100, 319, 200, 281}},
        {"area not at the top: room above from its top",
         {{0, 200, 1024, 400}},
         {100, 500, 150, 20},
         0,
         500,
         {100, 200, 200, 300}},
        {"second display: its own edges",
         {screen, {1024, 0, 800, 600}},
         {1700, 100, 150, 20},
         0,
         50,
         {1623, 119, 200, 50}},
        {"display left of the primary, shifted but kept inside",
         {screen, {-800, 0, 800, 600}},
         {-150, 100, 150, 20},
         0,
         50,
         {-201, 119, 200, 50}},
        {"anchor outside every area: the primary",
         {screen, {1024, 0, 800, 600}},
         {3000, 100, 150, 20},
         0,
         50,
         {823, 119, 200, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxRect rect = dropDownRect(c.minWidth, c.maxHeight, c.anchor, c.areas);
        EXPECT_EQ(rect, c.expected)
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    }
}
