#include "app/startup/EcuServicesSetup.h"

#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/xcp/DurazuFlashDll.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"
#include "testing/PathText.h"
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

// The install search asks the services for the identity of each A2L file it
// gathers: the program's services read it, so an A2L file serves the unit
// that names its module and version, and no other.
TEST(EcuServicesSetup, AnA2lFileIsToldByTheIdentityItDeclares)
{
    const auto services = makeEcuServices(korr::Settings());
    ASSERT_TRUE(services->readA2lIdentities);
    korr::testing::TempDir dir;
    korr::testing::writeFile(
        dir / "engine.a2l", "ASAP2_VERSION 1 71\n/begin PROJECT proj \"\"\n/begin MODULE mod \"\"\n"
                            "/begin MOD_PAR \"\" VERSION \"MV1\" /end MOD_PAR\n"
                            "/end MODULE\n/end PROJECT\n");
    korr::testing::writeFile(dir / "letter.a2l", "Hello\n");
    const korr::String engine = korr::testing::pathText(dir / "engine.a2l");
    const korr::String letter = korr::testing::pathText(dir / "letter.a2l");

    const vellora::EcuIdentityList found = vellora::identitiesOfFile(engine, *services);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name(), "mod");
    EXPECT_EQ(found[0].version(), "MV1");
    EXPECT_TRUE(vellora::identitiesOfFile(letter, *services).empty());

    const auto unit = vellora::EcuIdentity::fromJson(
        R"({"DefinitionType":"a2l","Name":"mod","ModuleVersion":"MV1"})");
    const auto other = vellora::EcuIdentity::fromJson(
        R"({"DefinitionType":"a2l","Name":"mod","ModuleVersion":"MV2"})");
    EXPECT_TRUE(vellora::fileMatchesIdentity(engine, unit, *services));
    EXPECT_FALSE(vellora::fileMatchesIdentity(engine, other, *services));
    EXPECT_FALSE(vellora::fileMatchesIdentity(letter, unit, *services));
}
