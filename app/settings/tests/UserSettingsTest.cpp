// The user's and the theme's settings: defaults and typed round trips
// through the file.
#include "app/settings/UserSettings.h"
#include "app/settings/ThemeSettings.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using korr::String;
using korr::UserSettings;
using korr::Variant;

namespace {

// The user's folders below a fresh folder for the scope.
class SettingsFolders : public ::testing::Test
{
protected:
    String documentsFolder(const char* name) const
    {
        return String((dir / "documents" / "KORR" / "TXv4" / name).wstring());
    }
    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming{String((dir / "roaming").wstring())};
    const korr::DocumentsOverrideScope documents{String((dir / "documents").wstring())};
};

} // namespace

TEST(UserSettings, EveryKeyHasItsDefault)
{
    struct Case
    {
        const char* key;
        Variant expected;
    };
    const Case cases[] = {
        {"working_layout_per_version", true}, {"switch_layout_notification", true},
        {"update_use_beta_channel", false},   {"port/fastest_measurement_rate", 10.0},
        {"folders/wizards", String()},        {"folders/working_layouts", String()},
    };
    std::map<String, Variant> listed;
    for (const UserSettings::Key& key : UserSettings::keys())
        EXPECT_TRUE(listed.emplace(String(key.name), key.defaultValue).second)
            << "listed twice: " << String(key.name).toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto found = listed.find(String(c.key));
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(found->second.toJson(), c.expected.toJson());
    }

    // The typed getters of an empty store give the same defaults.
    const UserSettings s;
    EXPECT_TRUE(s.workingLayoutPerVersion());
    EXPECT_EQ(s.tabsSaveMode(), korr::TabsSaveMode::alwaysSave);
    EXPECT_TRUE(s.switchLayoutNotification());
    EXPECT_FALSE(s.suppressStatusPopup());
    EXPECT_TRUE(s.showStatusInDefaultWorkspace());
    EXPECT_TRUE(s.lazyTabLoading());
    EXPECT_TRUE(s.loadingOverlayEnabled());
    EXPECT_TRUE(s.showStartPage());
    EXPECT_TRUE(s.openLastFileAtStartup());
    EXPECT_FALSE(s.updateUseBetaChannel());
    EXPECT_TRUE(s.checkOriginalVdfUpdates());
    EXPECT_EQ(s.uiFps(), 24u);
    EXPECT_EQ(s.fastestMeasurementRate(), 10.0);
    EXPECT_EQ(s.ethernetToasterMode(), korr::EthernetToasterMode::linkLocalOnly);
    EXPECT_TRUE(s.showEthernetError(String("Firewall")));
    EXPECT_EQ(s.frameWidth(), -1);
    EXPECT_EQ(s.frameHeight(), -1);
    EXPECT_EQ(s.frameX(), 0);
    EXPECT_EQ(s.frameY(), 0);
    EXPECT_EQ(s.displayIndex(), 0);
    EXPECT_TRUE(s.maximized());
    EXPECT_TRUE(s.lastTabs().empty());
    EXPECT_TRUE(s.lastIconsFolder().empty());
    EXPECT_TRUE(s.lastPackageFolder().empty());
}

TEST_F(SettingsFolders, TypedValuesSurviveTheFile)
{
    const String path((dir / "user_settings.xml").wstring());
    {
        UserSettings s(path);
        s.setWorkingLayoutPerVersion(false);
        s.setTabsSaveMode(korr::TabsSaveMode::alwaysDiscard);
        s.setSwitchLayoutNotification(false);
        s.setSuppressStatusPopup(true);
        s.setShowStatusInDefaultWorkspace(false);
        s.setLazyTabLoading(false);
        s.setLoadingOverlayEnabled(false);
        s.setShowStartPage(false);
        s.setOpenLastFileAtStartup(false);
        s.setUpdateUseBetaChannel(true);
        s.setCheckOriginalVdfUpdates(false);
        s.setUiFps(60);
        s.setFastestMeasurementRate(2.5);
        s.setEthernetToasterMode(korr::EthernetToasterMode::allIpAddresses);
        s.setShowEthernetError(String("Firewall"), false);
        s.setFrameSize(1280, 1024);
        s.setFramePosition(-20, 30);
        s.setDisplayIndex(2);
        s.setMaximized(false);
        s.setLastTabs(String("/l/tabs"));
        s.setLastIconsFolder(String("/l/icons"));
        s.setLastPackageFolder(String("/l/pkg \u00e9"));
        s.setWorkingLayoutsFolder(String("/l/working"));
        s.setLastFolder(String("vdf"), String("/l/vdf"));
        s.save();
    }
    const UserSettings s(path);
    EXPECT_FALSE(s.workingLayoutPerVersion());
    EXPECT_EQ(s.tabsSaveMode(), korr::TabsSaveMode::alwaysDiscard);
    EXPECT_FALSE(s.switchLayoutNotification());
    EXPECT_TRUE(s.suppressStatusPopup());
    EXPECT_FALSE(s.showStatusInDefaultWorkspace());
    EXPECT_FALSE(s.lazyTabLoading());
    EXPECT_FALSE(s.loadingOverlayEnabled());
    EXPECT_FALSE(s.showStartPage());
    EXPECT_FALSE(s.openLastFileAtStartup());
    EXPECT_TRUE(s.updateUseBetaChannel());
    EXPECT_FALSE(s.checkOriginalVdfUpdates());
    EXPECT_EQ(s.uiFps(), 60u);
    EXPECT_EQ(s.fastestMeasurementRate(), 2.5);
    EXPECT_EQ(s.ethernetToasterMode(), korr::EthernetToasterMode::allIpAddresses);
    EXPECT_FALSE(s.showEthernetError(String("Firewall")));
    EXPECT_TRUE(s.showEthernetError(String("Other"))) << "each title has its own key";
    EXPECT_EQ(s.frameWidth(), 1280);
    EXPECT_EQ(s.frameHeight(), 1024);
    EXPECT_EQ(s.frameX(), -20);
    EXPECT_EQ(s.frameY(), 30);
    EXPECT_EQ(s.displayIndex(), 2);
    EXPECT_FALSE(s.maximized());
    EXPECT_EQ(s.lastTabs(), String("/l/tabs"));
    EXPECT_EQ(s.lastIconsFolder(), String("/l/icons"));
    EXPECT_EQ(s.lastPackageFolder(), String("/l/pkg \u00e9"));
    auto& mutableSettings = const_cast<UserSettings&>(s);
    EXPECT_EQ(s.textValue(String("folders/working_layouts")), String("/l/working"));
    EXPECT_EQ(mutableSettings.getLastFolder(String("vdf")), String("/l/vdf"));
}

TEST(UserSettings, ValuesOfTheWrongKindReadAsDefaults)
{
    UserSettings s;
    s.setValue(String("update_use_beta_channel"), String("perhaps"));
    s.setValue(String("port/fastest_measurement_rate"), String("nan"));
    s.setValue(String("EthernetError/Firewall/show"), String("maybe"));
    EXPECT_FALSE(s.updateUseBetaChannel());
    EXPECT_EQ(s.fastestMeasurementRate(), 10.0);
    EXPECT_TRUE(s.showEthernetError(String("Firewall")));
}

TEST_F(SettingsFolders, TheThemeIsDarkUntilSetOtherwise)
{
    const String path = korr::themeFilePath();
    EXPECT_EQ(fs::path(path.toStdWString()), dir / "roaming" / "KORR" / "TXv4" / "theme.xml");
    {
        const korr::ThemeSettings theme;
        EXPECT_TRUE(theme.dark()) << "no theme.xml gives dark";
    }
    {
        korr::ThemeSettings theme;
        theme.setDark(false);
        EXPECT_TRUE(fs::exists(path.toStdWString())) << "saved at once";
    }
    EXPECT_FALSE(korr::ThemeSettings().dark());
}
