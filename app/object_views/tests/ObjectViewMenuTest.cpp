// The site commands' translation of what the user sees into the object's
// own directions and modes under the view's orientation.
#include "app/object_views/ObjectViewMenu.h"

#include <gtest/gtest.h>

namespace korr::object_view_menu_test {

TEST(SiteCommandMaths, DirectionsAndModesByOrientation)
{
    struct Case
    {
        int screen;
        int orientation;
        int model;
    };
    const Case cases[] = {{32, 0, 32},  {32, 1, 128}, {16, 2, 32}, {64, 4, 128},
                          {128, 1, 32}, {32, 3, 64},  {64, 5, 32}, {8, 7, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(modelFillDirection(c.screen, c.orientation), c.model)
            << c.screen << " at " << c.orientation;
    EXPECT_EQ(modelInterpolationMode(1, 1), 2);
    EXPECT_EQ(modelInterpolationMode(2, 5), 1);
    EXPECT_EQ(modelInterpolationMode(0, 1), 0);
    EXPECT_EQ(modelInterpolationMode(1, 4), 1);
}

} // namespace korr::object_view_menu_test
