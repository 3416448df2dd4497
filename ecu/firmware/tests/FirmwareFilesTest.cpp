// Firmware images and PGM packages: markers, versions, embedded identities
// and the package's description, sections and errors.
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/Compression.h"
#include "ecu/definition/Vdf.h"
#include "ecu/firmware/FirmwareImage.h"
#include "ecu/firmware/PgmPackage.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace vellora;

namespace firmwarefilestest {

FirmwareImageInfo identify(const std::string& bytes, const DefinitionLookup& lookup = {})
{
    return identifyFirmwareBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                 lookup);
}

} // namespace firmwarefilestest

using firmwarefilestest::identify;

TEST(FirmwareImage, MarkerTextAndVersion)
{
    const std::string nul("\0", 1);
    auto info = identify("junk KORR FW 1.00 02.15" + nul + "more");
    ASSERT_TRUE(info.isFirmware);
    EXPECT_EQ(info.description, korr::String("1.00 02.15"));
    EXPECT_EQ(info.versionText, korr::String("02.15"));
    EXPECT_EQ(info.version.major, 2);
    EXPECT_EQ(info.version.separator, '.');
    EXPECT_EQ(info.version.minor, 15);
    EXPECT_FALSE(info.coProcessor);

    // Without a NUL the text stops after 64 bytes.
    info = identify("KORR FIRMWARE" + std::string(100, 'a'));
    EXPECT_EQ(info.description.size(), 64u);
    EXPECT_TRUE(info.versionText.empty());

    struct Case
    {
        std::string bytes;
        bool firmware;
        const char* text;
    };
    const Case cases[] = {
        {"KKORR FW 01.00", false, ""},            // the second K is used up
        {"KKORR FW x KORR FW 03x04", true, "03x04"}, // a later clean marker
        {"KORR FW abcd", true, "abcd"},              // 4 characters: no version
        {"KORR F", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        info = identify(c.bytes);
        EXPECT_EQ(info.isFirmware, c.firmware);
        if (c.firmware) {
            EXPECT_EQ(info.description, korr::String(c.text));
        }
    }
    EXPECT_TRUE(identify("KORR FW 04S01 CoPro").coProcessor);
}

TEST(FirmwareImage, EmbeddedIdentityAndInstalledDefinition)
{
    const DefinitionLookup lookup = [](const EcuIdentityList& list) -> std::shared_ptr<Vdf> {
        for (const auto& id : list)
            if (id.name() == "ECU1")
                return std::make_shared<Vdf>();
        return nullptr;
    };
    const std::string nul("\0", 1);
    const std::string image = "KORR FW 01.02" + nul + "xx{\"Name\":\"ECU1\",\"Version\":\"01.02\"}";
    auto info = identify(image, lookup);
    EXPECT_EQ(info.identity.name(), "ECU1");
    EXPECT_TRUE(info.definitionInstalled);
    EXPECT_EQ(info.description, korr::String("ECU1 (01.02)"));
    // Without a lookup nothing is installed.
    EXPECT_FALSE(identify(image).definitionInstalled);

    // A nameless identity is "Unknown"; a broken one is ignored.
    info = identify("KORR FW 01.02" + nul + "{\"Version\":1,\"x\":{\"Name\":2}}", lookup);
    EXPECT_EQ(info.description, korr::String("Unknown (01.02)"));
    EXPECT_FALSE(info.definitionInstalled);
    info = identify("KORR FW 01.02" + nul + "{\"Name\":\"ECU1\"", lookup);
    EXPECT_TRUE(info.identity.empty());
    EXPECT_EQ(info.versionText, korr::String("01.02"));
}

TEST(FirmwareImage, ManyNameKeysStayLinear)
{
    std::string bytes = "KORR FW 01.00";
    bytes.push_back('\0');
    for (int i = 0; i < 200000; ++i)
        bytes += "{\"Name\":";
    const auto start = std::chrono::steady_clock::now();
    auto info = identify(bytes);
    EXPECT_TRUE(info.isFirmware);
    EXPECT_TRUE(info.identity.empty());
    // Bounded work, not timing: the call returns (a quadratic scan of 1.6 MB
    // with 64 KiB windows would take minutes).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(FirmwareImage, AFileThatCannotBeMappedIsNoImage)
{
    korr::testing::TempDir dir;
    EXPECT_FALSE(identifyFirmwareImage(korr::testing::pathText(dir / "missing.bin")).isFirmware);
    korr::testing::writeFile(dir / "fw.bin", std::string("abcKORR FW 02.00"));
    EXPECT_TRUE(identifyFirmwareImage(korr::testing::pathText(dir / "fw.bin")).isFirmware);
}

namespace firmwarefilestest {

korr::String makePackage(const korr::testing::TempDir& dir, const std::string& json,
                         bool identity, bool withApp = true)
{
    const korr::String path = korr::testing::pathText(dir / "p.pgm");
    korr::ZipWriter zip;
    EXPECT_TRUE(zip.open(path));
    zip.addBufferNow(json.data(), json.size(), korr::String("firmware.json"));
    if (withApp)
        zip.addBufferNow("\x01\x02\x03", 3, korr::String("app.bin"));
    if (identity) {
        const std::string id = "{\"Name\":\"ECU1\"}";
        zip.addBufferNow(id.data(), id.size(), korr::String("identity.json"));
    }
    EXPECT_TRUE(zip.close());
    return path;
}

} // namespace firmwarefilestest

TEST(PgmPackage, ReadsSectionsVerifyEntriesAndIdentity)
{
    korr::testing::TempDir dir;
    const auto path = firmwarefilestest::makePackage(
        dir,
        R"({"firmware":[3,{"name":"a","file":"app.bin","address":4096,"sector_number":7,
            "ignore":true,"program_method":2},{"name":"b","file":"app.bin"}],
            "verify":[{"name":"crc","type":1,"verify_value":305419896}, "x"]})",
        false);
    PgmPackage package;
    package.open(path);
    ASSERT_EQ(package.firmware().size(), 2u);
    const PgmSection& a = package.firmware()[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.address, 4096u);
    EXPECT_EQ(a.sectorNumber, 7);
    EXPECT_TRUE(a.ignore);
    EXPECT_FALSE(a.clearOnly);
    EXPECT_FALSE(a.entryPoint.has_value());
    EXPECT_EQ(a.programMethod, 2);
    EXPECT_EQ(a.entrySize, 3u);
    EXPECT_TRUE(package.loader().empty());
    ASSERT_EQ(package.verify().size(), 1u);
    EXPECT_EQ(package.verify()[0].verifyValue, 305419896u);
    EXPECT_TRUE(package.identity().empty());
    std::vector<std::uint8_t> bytes;
    package.extract(a, bytes);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));

    const auto withIdentity =
        firmwarefilestest::makePackage(dir, R"({"loader":{"name":"l","file":"app.bin"}})", true);
    package.open(withIdentity);
    EXPECT_EQ(package.identity().name(), "ECU1");
    EXPECT_EQ(package.loader().size(), 1u);
}

TEST(PgmPackage, Errors)
{
    korr::testing::TempDir dir;
    struct Case
    {
        std::string json;
        bool withApp;
        const char* start;
    };
    const Case cases[] = {
        {R"({"firmware":[{"name":"a","file":"gone.bin"}]})", true,
         "Failed to find file gone.bin in PGM file"},
        {R"({"firmware":[)", true, "Failed to parse firmware.json in PGM file"},
        // 300.0 does not fit 8 bits, 2.5 is no whole number.
        {R"({"firmware":[{"file":"app.bin","program_method":300.0}]})", true,
         "Failed to parse firmware.json in PGM file"},
        {R"({"firmware":[{"file":"app.bin","program_method":2.5}]})", true,
         "Failed to parse firmware.json in PGM file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto path = firmwarefilestest::makePackage(dir, c.json, false, c.withApp);
        PgmPackage package;
        try {
            package.open(path);
            ADD_FAILURE() << "opened";
        } catch (const korr::Exception& e) {
            EXPECT_TRUE(e.message().toStdString().rfind(c.start, 0) == 0)
                << e.message().toStdString();
        }
        EXPECT_TRUE(package.firmware().empty());
    }
    PgmPackage package;
    EXPECT_THROW(package.open(korr::testing::pathText(dir / "none.pgm")), korr::Exception);
    const auto ok =
        firmwarefilestest::makePackage(dir, R"({"firmware":[{"file":"app.bin","program_method":255.0}]})", false);
    package.open(ok);
    EXPECT_EQ(package.firmware()[0].programMethod, 255);
}
