#include "app/startup/EcuServicesSetup.h"

#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/xcp/DurazuFlashDll.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using txcore::makeEcuServices;

TEST(EcuServicesSetup, WithoutSettingsEveryEntryHasItsDefaultAndFiltersArePadded)
{
    const korr::Settings settings;
    const auto services = makeEcuServices(settings);
    const vellora::EcuServices defaults;
    EXPECT_TRUE(services->identityFilterPadding);
    EXPECT_EQ(services->portOptions.hotplug, defaults.portOptions.hotplug);
    EXPECT_EQ(services->portOptions.highBaud, defaults.portOptions.highBaud);
    EXPECT_EQ(services->portOptions.highBaudOnCom, defaults.portOptions.highBaudOnCom);
    EXPECT_EQ(services->portOptions.commsThrottling, defaults.portOptions.commsThrottling);
    EXPECT_TRUE(services->portOptions.permittedBaudRates.empty());
    EXPECT_TRUE(services->engineHistoryLogKey.empty());
    EXPECT_TRUE(services->definitionArchiveKeys.empty());
    EXPECT_EQ(vellora::DurazuFlashDll::folder(*services),
              vellora::XcpSeedAndKeyDLL::defaultFolder());
    EXPECT_EQ(services->programStrings.product, defaults.programStrings.product);
    EXPECT_FALSE(services->unitCommissioningCheck);
    EXPECT_FALSE(services->findDefinition);
}

TEST(EcuServicesSetup, TheEntriesComeFromTheirSettings)
{
    korr::Settings settings;
    settings.setValue(korr::String("port/hotplug"), korr::Variant(false));
    settings.setValue(korr::String("port/comms_throttling"), korr::Variant(false));
    settings.setValue(vellora::EngineHistoryLog::kCipherKeySetting,
                      korr::Variant(korr::String("{site key}")));
    settings.setValue(vellora::EcuDefArchive::kDefaultKeySetting,
                      korr::Variant(korr::String(std::string(64, 'a'))));
    settings.setValue(korr::String("xcp/seed_and_key_folder"),
                      korr::Variant(korr::String("/opt/vendor")));
    const auto services = makeEcuServices(settings);
    EXPECT_FALSE(services->portOptions.hotplug);
    EXPECT_FALSE(services->portOptions.commsThrottling);
    EXPECT_EQ(services->engineHistoryLogKey, "{site key}");
    vellora::EcuDefKey key;
    key.fill(0xAA);
    EXPECT_EQ(services->definitionArchiveKeys.at(vellora::EcuDefArchive::kDefaultKeyId), key);
    EXPECT_EQ(services->flashLibraryFolder, korr::String("/opt/vendor"));
}

// An A2L file declares the identity its import gives, so that it can be
// installed; a file that is no A2L declares none.
TEST(EcuServicesSetup, AnA2lFileDeclaresTheIdentityOfItsModule)
{
    const auto services = makeEcuServices(korr::Settings());
    ASSERT_TRUE(services->readA2lIdentities);
    korr::testing::TempDir dir;
    struct Case
    {
        const char* what;
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {"a module", "ASAP2_VERSION 1 71\n/begin PROJECT walk \"\"\n/begin MODULE engine \"\"\n"
                     "/end MODULE\n/end PROJECT\n",
         true},
        {"no project", "not an A2L file", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir.path() / "unit.a2l";
        korr::testing::writeFile(file.string(), c.text);
        vellora::EcuIdentityList ids;
        EXPECT_EQ(services->readA2lIdentities(korr::String(file.string()), ids), c.read);
        ASSERT_EQ(ids.size(), c.read ? 1u : 0u);
        if (c.read) {
            EXPECT_TRUE(ids.front().isA2lIdentity()) << ids.front().toJson();
            EXPECT_FALSE(ids.front().name().empty()) << ids.front().toJson();
        }
    }
}
