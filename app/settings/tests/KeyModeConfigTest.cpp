#include "app/settings/KeyModeConfig.h"

#include "app/settings/UserSettings.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace korr {
namespace {

TEST(KeyModeConfigTest, TheSwitchIsTheUserSettingAndIsSavedWithIt)
{
    testing::TempDir dir;
    const String path = testing::pathText(dir / "user_settings.xml");
    UserSettings settings(path);
    KeyModeConfig config(settings);
    EXPECT_FALSE(config.isEnabled());
    std::vector<bool> signalled;
    config.enabledChanged.connect([&](bool on) { signalled.push_back(on); });

    config.setEnabled(true);
    config.setEnabled(true); // unchanged: nothing
    EXPECT_TRUE(config.isEnabled());
    EXPECT_EQ(signalled, std::vector<bool>{true});
    EXPECT_TRUE(settings.options().keymodeEnabled);

    UserSettings reread(path);
    EXPECT_TRUE(reread.options().keymodeEnabled);
    KeyModeConfig next(reread);
    EXPECT_TRUE(next.isEnabled());

    config.setEnabled(false);
    EXPECT_EQ(signalled, (std::vector<bool>{true, false}));
    EXPECT_FALSE(UserSettings(path).options().keymodeEnabled);
}

TEST(KeyModeConfigTest, TheInstanceLivesUntilDestroyed)
{
    KeyModeConfig& first = KeyModeConfig::instance();
    EXPECT_EQ(&KeyModeConfig::instance(), &first);
    GuardedPtr<KeyModeConfig> guard(&first);
    KeyModeConfig::destroyInstance();
    EXPECT_EQ(guard.get(), nullptr);
    KeyModeConfig::destroyInstance();
}

} // namespace
} // namespace korr
