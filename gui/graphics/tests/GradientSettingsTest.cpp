// The preference gradients: published by name, followed, reset, withdrawn.
#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/GradientSettings.h"

#include <gtest/gtest.h>

namespace korr::gui::wx {
namespace {

TEST(GradientSettings, PublishesFollowsResetsAndWithdraws)
{
    SmartGradient follower;
    GradientGroupPreferences& preferences = GradientGroupPreferences::instance();
    {
        GradientSettings settings;
        ASSERT_NE(GradientGroupRegistry::instance().find(String("Predefined")), nullptr);
        SmartGradient& grid = settings.define(String("MapGrid"), String("Predefined/HueShift"));
        EXPECT_EQ(&settings.define(String("MapGrid"), String("Predefined/Black")), &grid);
        EXPECT_EQ(settings.find(String("Other")), nullptr);
        EXPECT_EQ(grid.name(), String("HueShift"));
        EXPECT_TRUE(grid.isDefault());

        ASSERT_TRUE(follower.parse(String("Preferences/MapGrid")));
        EXPECT_EQ(follower.gradient().stopCount(), 5);
        ASSERT_TRUE(grid.parse(String("Predefined/Black")));
        EXPECT_EQ(follower.gradient().stopCount(), 2);
        settings.resetToDefaults();
        EXPECT_EQ(follower.gradient().stopCount(), 5);
        EXPECT_GE(preferences.indexOfName(String("MapGrid")), 0);
    }
    EXPECT_EQ(preferences.indexOfName(String("MapGrid")), -1);
    EXPECT_EQ(follower.source(), nullptr); // keeps its value, follows nothing
    EXPECT_EQ(follower.gradient().stopCount(), 5);
}

} // namespace
} // namespace korr::gui::wx
