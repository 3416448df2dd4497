/*
 * Checks how a stored minimum font size is read and applied to a requested point size. A table
 * runs stored forms through a settings object passed in, and a second test reaches the same rule
 * through the installed user settings.
 */
#include "core/runtime/settings/FontSettings.h"

#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <gtest/gtest.h>
#include <optional>

using namespace korr;

namespace {

TEST(FontSettings, TheMinimumRaisesSmallSizesAndOnlyANumberCounts)
{
    struct Case
    {
        const char* what;
        // Absent is kept apart from stored but unusable: both give no minimum, by different paths.
        std::optional<Variant> stored; // none: the key is absent
        std::optional<int> minimum;
        int applied; // to 9 points
    };
    // The result is the larger of 9 and the minimum: 11.75 is cut to 11 and raises 9 to 11, while
    // -3 counts as a minimum yet leaves 9.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, 9},
        {"integer above", Variant(12), 12, 12},
        {"integer below", Variant(7), 7, 9},
        {"real, truncated", Variant(11.75), 11, 11},
        {"number text", Variant(String("14")), 14, 14},
        {"empty text", Variant(String("")), std::nullopt, 9},
        {"blank text", Variant(String("  ")), std::nullopt, 9},
        {"word", Variant(String("large")), std::nullopt, 9},
        {"flag", Variant(true), std::nullopt, 9},
        {"negative", Variant(-3), -3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettings settings;
        if (c.stored)
            settings.setValue(minFontSizeKey(), *c.stored);
        EXPECT_EQ(minFontPointSize(settings), c.minimum);
        EXPECT_EQ(applyMinFontSize(settings, 9), c.applied);
    }
    EXPECT_EQ(minFontSizeKey(), String("font/min_pt_size"));
}

TEST(FontSettings, TheUserSettingsServeOnceInstalled)
{
    // With no accessor installed the size comes back unchanged, where userSettings() would raise.
    EXPECT_EQ(applyMinFontSize(9), 9);
    MemorySettings settings;
    settings.setValue(minFontSizeKey(), Variant(13));
    {
        const UserSettingsAccessorHook::Scope accessor([&] { return &settings; });
        EXPECT_EQ(installedUserSettings(), &settings);
        EXPECT_EQ(applyMinFontSize(9), 13);
    }
    EXPECT_EQ(installedUserSettings(), nullptr);
}

} // namespace
