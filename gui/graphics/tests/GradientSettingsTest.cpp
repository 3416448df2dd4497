// The preference gradients: published by name, followed, reset, withdrawn.
#include "gui/graphics/GradientSettings.h"
#include "gui/graphics/GradientGroups.h"

#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <gtest/gtest.h>

namespace korr::gui::wx {
namespace {

// The five stops of HueShift against the two of Black show which gradient the follower holds at
// each step.
TEST(GradientSettings, PublishesFollowsResetsAndWithdraws)
{
    // Declared outside the block so that it outlives the settings it follows.
    SmartGradient follower;
    GradientGroupPreferences& preferences = GradientGroupPreferences::instance();
    {
        // The end of this block destroys the settings and with them the published names. The
        // reference from define is used only inside it.
        GradientSettings settings;
        ASSERT_NE(GradientGroupRegistry::instance().find(String("Predefined")), nullptr);
        // Defining a name again returns the same gradient and ignores the second default, so the
        // name checked below is still HueShift and not Black.
        SmartGradient& grid = settings.define(String("MapGrid"), String("Predefined/HueShift"));
        EXPECT_EQ(&settings.define(String("MapGrid"), String("Predefined/Black")), &grid);
        EXPECT_EQ(settings.find(String("Other")), nullptr);
        EXPECT_EQ(grid.name(), String("HueShift"));
        EXPECT_TRUE(grid.isDefault());

        ASSERT_TRUE(follower.parse(String("Preferences/MapGrid")));
        EXPECT_EQ(follower.gradient().stopCount(), 5);
        // Only the preference is parsed here. The follower is not touched, yet its stop count goes
        // from 5 to 2, and back to 5 after the reset.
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

// Three stops at 0, 0.4 and 1, chosen to strain a round trip: one colour given by name, one with
// an alpha of 4, and biases of 0.25 and 0.7 beside a default one.
Gradient redToBlue()
{
    Gradient g = Gradient::fromStops({GradientNode(SmartColour("Named/Red"), 0.25),
                                      GradientNode(SmartColour(ColourRgba{0, 0, 255}))});
    g.insertStop(0.4, GradientNode(SmartColour(ColourRgba{1, 2, 3, 4}), 0.7));
    return g;
}

TEST(GradientSettings, SavesAndLoadsFollowedAndLiteralGradients)
{
    MemorySettings store;
    {
        // This first set is gone before the second one below defines the same names, so what the
        // second holds after loading can come only from the store.
        GradientSettings settings;
        SmartGradient& followed = settings.define(String("Heat"), String("Predefined/HueShift"));
        SmartGradient& literal = settings.define(String("Trace"), String("Predefined/Black"));
        settings.define(String("Kept"), String("Predefined/Sunset"));
        followed.parse(String("Predefined/Iridescent"));
        literal.setGradient(redToBlue());
        // An old value is planted under a gradient that stays at its default. Saving has to remove
        // the key, since merely not writing it would leave the old text to be loaded next time.
        store.values[GradientSettings::settingsKey(String("Kept"))] = Variant(String("stale"));
        settings.save(store);
        EXPECT_EQ(store.value(String("Preferences/Gradients/Heat")).toString(),
                  String("Predefined/Iridescent"));
        EXPECT_TRUE(store.value(String("Preferences/Gradients/Trace")).toString().StartsWith(L"<"));
        // At its default a gradient is not stored.
        EXPECT_EQ(store.values.count(String("Preferences/Gradients/Kept")), 0u);
    }
    GradientSettings settings;
    SmartGradient& followed = settings.define(String("Heat"), String("Predefined/HueShift"));
    SmartGradient& literal = settings.define(String("Trace"), String("Predefined/Black"));
    SmartGradient follower;
    // Follows before the load, so the last check passes only if loading notifies followers that
    // are already attached.
    ASSERT_TRUE(follower.parse(String("Preferences/Trace")));
    settings.load(store);
    EXPECT_EQ(followed.qualifiedName(), String("Predefined/Iridescent"));
    EXPECT_EQ(literal.source(), nullptr);
    EXPECT_EQ(literal.gradient(), redToBlue());
    // The colour must come back as a name, not just as the red it stands for.
    EXPECT_EQ(literal.gradient().stopNode(0).colour.qualifiedName(), String("Named/Red"));
    EXPECT_EQ(follower.gradient(), redToBlue()); // followers are told
}

TEST(GradientSettings, TextsThatDoNotReadLeaveTheDefault)
{
    GradientSettings settings;
    SmartGradient& heat = settings.define(String("Heat2"), String("Predefined/HueShift"));
    std::string tooMany = "<gradient>";
    // Runs up to and including the bound, which makes one node too many.
    for (std::size_t i = 0; i <= Gradient::maxStops; ++i)
        tooMany += "<node x=\"0.5\" colour=\"#FF0000\" t=\"0.5\"/>";
    tooMany += "</gradient>";
    // Past the length bound with fewer stops than the stop bound.
    std::string tooLong = "<gradient>";
    std::size_t nodes = 0;
    // The 300 blanks after each node let the text outgrow the length bound while the node count is
    // still low. The assertion below guards this should either constant change.
    for (; tooLong.size() <= GradientSettings::maxSettingTextLength; ++nodes)
        tooLong += "<node x=\"0.5\" colour=\"#FF0000\" t=\"0.5\"/>" + std::string(300, ' ');
    tooLong += "</gradient>";
    ASSERT_LT(nodes, Gradient::maxStops);
    const Variant cases[] = {
        Variant(String("garbage")),
        Variant(String("HueShift")), // a bare entry name names nothing
        Variant(String("Predefined/NoSuchGradient")),
        Variant(String("Preferences/Heat2")), // itself
        Variant(String("<gradient><node x=")),
        Variant(String("<other/>")),
        Variant(String::fromUtf8(tooMany)),
        Variant(String::fromUtf8(tooLong)),
        Variant(42),
        Variant(),
    };
    for (const Variant& stored : cases) {
        SCOPED_TRACE(stored.toString().Left(80));
        MemorySettings store;
        store.values[GradientSettings::settingsKey(String("Heat2"))] = stored;
        // Moves the gradient off its default first. Otherwise a load that did nothing would pass
        // as well as one that falls back to HueShift.
        ASSERT_TRUE(heat.parse(String("Predefined/Black")));
        settings.load(store);
        EXPECT_EQ(heat.qualifiedName(), String("Predefined/HueShift"));
    }
}

} // namespace
} // namespace korr::gui::wx
