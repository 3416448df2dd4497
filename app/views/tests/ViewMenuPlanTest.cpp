#include "app/views/ViewMenuPlan.h"

#include <gtest/gtest.h>

namespace {

using txcore::ViewMenuPlace;
using txcore::ViewMenuPlan;

TEST(ViewMenuPlan, BaseItemsFollowThePlaceAndTheStyle)
{
    struct Case
    {
        const char* what;
        ViewMenuPlace place;
        txcore::MenuStyle style;
        // Window, Current Tab, its items, properties, rename, float, screen shot.
        ViewMenuPlan expected;
    };
    const ViewMenuPlace onPage{true, true, true, false};
    constexpr auto V = txcore::MenuStyle::View;
    constexpr auto F = txcore::MenuStyle::Full;
    constexpr auto R = txcore::MenuStyle::Reduced;
    const Case cases[] = {
        {"own menu on a page", onPage, V, {true, true, true, true, true, true, true}},
        {"full menu without Current Tab", onPage, F, {true, false, false, true, true, true, true}},
        {"reduced: properties and float only",
         onPage,
         R,
         {false, false, false, true, false, true, false}},
        {"no current page: Current Tab stays, empty",
         {true, true, false, false},
         V,
         {true, true, false, true, true, true, true}},
        {"the view is the current page: empty Current Tab",
         {true, true, true, true},
         V,
         {true, true, false, true, true, true, true}},
        {"off any page",
         {false, false, true, false},
         V,
         {false, false, false, true, false, true, true}},
        {"inside a page's window but not on its area",
         {false, true, true, false},
         V,
         {false, false, false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txcore::planViewContextMenu(c.place, c.style), c.expected);
    }
}

} // namespace
