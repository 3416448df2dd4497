// The numbers of the first ten tabs of a group in their labels and tooltips,
// and the group the next and previous group commands show.
#include "app/frame/DocumentTabRules.h"

#include <gtest/gtest.h>

using namespace txcore;
using korr::String;

TEST(DocumentTabRulesTest, TheFirstTenTabsCarryTheirShortcutDigit)
{
    struct Case
    {
        int index;
        const char* label;
        const char* toolTip;
    };
    const Case cases[] = {
        {0, "1: Boost", "Boost control (Ctrl-1)"},
        {1, "2: Boost", "Boost control (Ctrl-2)"},
        {8, "9: Boost", "Boost control (Ctrl-9)"},
        {9, "0: Boost", "Boost control (Ctrl-0)"},
        {10, "Boost", "Boost control"},
        {11, "Boost", "Boost control"},
        {-1, "Boost", "Boost control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(numberedTabLabel(c.index, String("Boost")), String(c.label));
        EXPECT_EQ(numberedTabToolTip(c.index, String("Boost control"), String("Boost")),
                  String(c.toolTip));
    }
    // Without a tooltip of its own the tab shows its title.
    EXPECT_EQ(numberedTabToolTip(2, String(), String("Fuel")), String("Fuel (Ctrl-3)"));
    EXPECT_EQ(numberedTabToolTip(10, String(), String("Fuel")), String("Fuel"));
}

TEST(DocumentTabRulesTest, GroupNavigationWrapsAroundTheDefaultGroup)
{
    struct Case
    {
        int current;
        int userGroups;
        int next;
        int previous;
    };
    const Case cases[] = {
        // Three user groups: from the default group back to the third, and
        // from the third on to the default group.
        {0, 3, 1, 3},
        {1, 3, 2, 0},
        {3, 3, 0, 2},
        // Only the default group.
        {0, 0, 0, 0},
        // The shown group is not found.
        {-1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.userGroups);
        EXPECT_EQ(nextGroupPosition(c.current, c.userGroups), c.next);
        EXPECT_EQ(previousGroupPosition(c.current, c.userGroups), c.previous);
    }
}
