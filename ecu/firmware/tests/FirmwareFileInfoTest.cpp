// The firmware update's identification of a chosen file (kind by extension,
// name, identities, installed definition, the co-processor's companion, the
// program's own files refused) and the route the choice takes.
#include "ecu/firmware/FirmwareFileInfo.h"

#include "core/foundation/base/Exception.h"
#include "ecu/firmware/KorrVersion.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace vellora;

namespace {

const std::string kDemoIdentity = R"({"Name":"DEMO16","Version":"1.01"})";
const std::string kCoProImage =
    "KORR FW CoPro ZR80 00X34" + std::string(1, '\0') + R"({"Name":"ZR80","Version":"02X00"})";
const std::string kBareCoProImage = "KORR FIRMWARE CoPro Boot 00X40" + std::string(1, '\0');

} // namespace

TEST(FirmwareFileInfo, IdentifiesFilesByKindAndContent)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "app.fin", "\x01\x02" + kDemoIdentity + "\x03");
    korr::testing::writeFile(dir / "APP.FIN", "nothing here");
    korr::testing::writeFile(dir / "copro.Bin", kCoProImage);
    korr::testing::writeFile(dir / "bare.bin", kBareCoProImage);
    korr::testing::writeFile(dir / "plain.bin", kDemoIdentity);
    korr::testing::writeFile(dir / "cal.fin", "ZEPHRIN v2.00" + kDemoIdentity);
    korr::testing::writeFile(dir / "vdf.fin", "KORR INI File\n" + kDemoIdentity);
    korr::testing::writeFile(dir / "broken.FINX", "not a package");
    korr::testing::writeFile(dir / "app.txt", kDemoIdentity);

    struct Case
    {
        const char* file;
        std::uint8_t kind;
        bool named;
        const char* name;
        bool hasIdentity;
        bool installed;
        bool needsMain;
    };
    const Case cases[] = {
        {"app.fin", FirmwareFileInfo::Fin, true, "DEMO16", true, true, false},
        {"APP.FIN", FirmwareFileInfo::Fin, false, "", true, false, false},
        {"copro.Bin", FirmwareFileInfo::Bin, true, "ZR80", true, false, true},
        // Without an identity a co-processor image is named by its marker.
        {"bare.bin", FirmwareFileInfo::Bin, true, "CoPro Boot 00X40", false, false, true},
        {"plain.bin", FirmwareFileInfo::Bin, false, "", true, false, false},
        {"cal.fin", FirmwareFileInfo::Fin, false, "", true, false, false},
        {"vdf.fin", FirmwareFileInfo::Fin, false, "", true, false, false},
        {"broken.FINX", FirmwareFileInfo::Finx, false, "", true, false, false},
        {"app.txt", FirmwareFileInfo::None, false, "", true, false, false},
    };
    // DEMO16 is installed, nothing else.
    const InstalledQuery installed = [](const EcuIdentityList& ids) {
        return !ids.empty() && ids.front().name() == "DEMO16";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FirmwareFileInfo info;
        info.ecuName = "stale";
        const korr::String path = korr::testing::pathText(dir / c.file);
        readFirmwareFileInfo(path, info, installed);
        EXPECT_EQ(info.path, path);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.nameFound, c.named);
        EXPECT_EQ(info.ecuName, c.name);
        EXPECT_EQ(info.hasIdentity, c.hasIdentity);
        EXPECT_EQ(info.definitionInstalled, c.installed);
        EXPECT_EQ(info.needsMainProcessorFirmware, c.needsMain);
    }
    FirmwareFileInfo demo;
    readFirmwareFileInfo(korr::testing::pathText(dir / "app.fin"), demo, installed);
    EXPECT_EQ(demo.versionText, "1.01");
    ASSERT_EQ(demo.identities.size(), 1u);
    EXPECT_EQ(demo.identity().version(), "1.01");
}

TEST(FirmwareFileInfo, AFileThatCannotBeOpenedThrows)
{
    korr::testing::TempDir dir;
    for (const char* name : {"missing.fin", "missing.bin", "missing.finx"}) {
        SCOPED_TRACE(name);
        FirmwareFileInfo info;
        EXPECT_THROW(readFirmwareFileInfo(korr::testing::pathText(dir / name), info),
                     korr::Exception);
    }
}

namespace {

FirmwareFileInfo image(const char* name, bool installed, bool identities = true)
{
    FirmwareFileInfo info;
    info.kind = FirmwareFileInfo::Fin;
    info.ecuName = name;
    info.nameFound = *name != 0;
    info.hasIdentity = identities;
    if (identities && *name)
        info.identities.push_back(
            EcuIdentity::fromJson(std::string(R"({"Name":")") + name + R"(","Version":"1.00"})"));
    info.definitionInstalled = installed;
    return info;
}

} // namespace

TEST(FirmwareFileInfo, TheRouteAfterTheFirmwareChoice)
{
    using P = IspRoutePage;
    using N = IspInstallNotice;
    struct Case
    {
        const char* what;
        FirmwareFileInfo firmware;
        std::optional<FirmwareFileInfo> main;
        bool leavingInstall;
        bool anyway;
        P page;
        N notice;
        bool calibrationSteps;
    };
    const Case cases[] = {
        {"no name", image("", true), {}, false, false, P::BadFin, N::None, false},
        {"main without name", image("A", true), image("", true), false, false, P::BadFin, N::None,
         false},
        {"installed", image("A", true), {}, false, false, P::SelectCal, N::None, true},
        {"no identities",
         image("A", false, false),
         {},
         false,
         false,
         P::SelectSequence,
         N::None,
         false},
        {"not installed",
         image("A", false),
         {},
         false,
         false,
         P::InstallVdf,
         N::FirmwareIdentity,
         true},
        {"main not installed", image("A", true), image("A", false), false, false, P::InstallVdf,
         N::MainProcessorIdentity, true},
        {"both missing: the firmware's stays", image("A", false), image("B", false), false, false,
         P::InstallVdf, N::FirmwareIdentity, true},
        {"mismatch", image("A", true), image("B", true), false, false, P::InstallVdf,
         N::Incompatible, true},
        {"matching pair", image("A", true), image("A", true), false, false, P::SelectCal, N::None,
         true},
        {"only the main has identities", image("A", true, false), image("B", true), false, false,
         P::SelectCal, N::None, true},
        {"program anyway from the install page",
         image("A", false),
         {},
         true,
         true,
         P::SelectCal,
         N::FirmwareIdentity,
         true},
        {"program anyway elsewhere counts not",
         image("A", false),
         {},
         false,
         true,
         P::InstallVdf,
         N::FirmwareIdentity,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IspRoute route =
            decideIspRoute(c.firmware, c.main ? &*c.main : nullptr, c.leavingInstall, c.anyway);
        EXPECT_EQ(route.page, c.page);
        EXPECT_EQ(route.notice, c.notice);
        EXPECT_EQ(route.calibrationSteps, c.calibrationSteps);
    }
}

TEST(FirmwareFileInfo, TheChecksOfTheConnectedUnit)
{
    struct CoPro
    {
        const char* unit;
        const char* unitVersion;
        const char* image;
        bool warns;
    };
    const CoPro coPro[] = {
        {"ZR80_A", "02X00", "00X34", true},  {"PXN80 ", "03S01", "00.10", true},
        {"ZR80", "02X00", "00x35", false},   {"ZR80", "02X00", "00X35", false},
        {"ZR80", "01X99", "00X10", false},   {"ZR90", "02X00", "00X10", false},
        {"ZR80", "02X00", "garbage", false},
    };
    for (const CoPro& c : coPro) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.unitVersion + " " + c.image);
        EXPECT_EQ(coProcessorDowngradeRisk(c.unit, c.unitVersion, c.image), c.warns);
    }
    EXPECT_THROW(coProcessorDowngradeRisk("ZR80", "2.0", "00X10"), KorrVersionParseException);

    struct Type
    {
        const char* firmware;
        const char* unit;
        bool asks;
    };
    const Type types[] = {
        {"DEMO16", "DEMO16", false}, {"DEMO16", " DEMO16 ", false}, {"HLM90", "ZR90", false},
        {"ZR90", "HLM90", true},     {"DEMO16", "OTHER", true},
    };
    for (const Type& t : types) {
        SCOPED_TRACE(std::string(t.firmware) + " on " + t.unit);
        EXPECT_EQ(ecuTypeNeedsConfirmation(t.firmware, t.unit), t.asks);
    }
}
