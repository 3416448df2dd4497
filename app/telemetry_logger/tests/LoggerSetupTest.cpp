// The logger's setup read from serial telemetry setup files: one written by
// a channel (slot groups), one of the earlier layout, and the files it
// refuses.
#include "app/telemetry_logger/LoggerSetup.h"
#include "app/telemetry_logger/Logger.h"

#include "app/simulator/DemoUnit.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "core/foundation/base/Exception.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace korr;

namespace {

struct Channel : vellora::test::LogCodeDefinition
{
    vellora::Option* add(const std::string& name, std::uint32_t size, std::uint32_t value)
    {
        return option(name.c_str(), size == 1 ? 11 : size == 2 ? 7 : 3, size, value);
    }
    void slot(int number, std::uint32_t address, std::uint32_t size)
    {
        vellora::Option* o = add("tele1 data0" + std::to_string(number), 2, 0);
        o->setCommCode(true);
        vellora::EcuComCode code(address, 0);
        code.setSize(size);
        o->writeRaw(comCodeRaw(*o, code), {}, 2);
    }
};

} // namespace

TEST(LoggerSetup, ReadsTheSettingsAndTheSourcesOfAChannelsFile)
{
    Channel d;
    d.parameter("Engine Speed", 0x100, 2);
    d.parameter("Gear", 0x110, 1);
    d.slot(1, 0x110, 1);
    d.slot(2, 0x100, 2);
    d.add("tele1 header", 1, 0xA5);
    d.add("tele1 count", 1, 2);
    d.add("tele1 checksum all", 1, 1);
    d.add("tele1 baud", 2, 19200);
    korr::testing::TempDir dir;
    const String path = korr::testing::pathText(dir / "one.sts");
    SerialTeleChannel(1, d.vdf).exportSetup(path);

    const std::shared_ptr<const sdlm::Setup> setup = sdlm::loadSetup(path);
    EXPECT_EQ(setup->header, 0xA5);
    EXPECT_EQ(setup->count, 2u);
    EXPECT_TRUE(setup->checksumIncludesHeader);
    EXPECT_FALSE(setup->checksumInverted);
    EXPECT_EQ(setup->baud, 19200u);
    EXPECT_EQ(setup->stream().count, 2u);
    ASSERT_EQ(setup->sources.size(), 2u);
    EXPECT_EQ(setup->sources[0]->id, 0);
    EXPECT_EQ(setup->sources[1]->id, 1);
    ASSERT_FALSE(setup->sources[0]->params.empty());
    EXPECT_EQ(setup->sources[0]->params[0]->name, String("Gear"));
    EXPECT_EQ(setup->sources[0]->size, 1);
}

TEST(LoggerSetup, RefusesFilesWithoutTelemetryDetails)
{
    korr::testing::TempDir dir;
    EXPECT_THROW(sdlm::loadSetup(korr::testing::pathText(dir / "none.sts")), Exception);

    Zephrin5::LegacySession empty;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(empty.saveToMemory(image));
    try {
        sdlm::loadSetup(Zephrin5::Location::memory(image.data(), image.size()));
        ADD_FAILURE() << "a file without details was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), String("Failed to locate telemetry details in the file"));
    }
}

TEST(LoggerSetup, AFileWithoutABaudRateReadsZero)
{
    Zephrin5::LegacySession built;
    ZP5_Item* root = ZP5_getRoot(built.handle());
    ASSERT_EQ(ZP5_appendItems(root, 198, 1), ZP5_OK);
    ZP5_Item* details = ZP5_getItem(root, 198, 0);
    ASSERT_NE(details, nullptr);
    const std::uint8_t header = 0x5A;
    ZP5_setValue(details, 6018, &header, 1);
    // An earlier file: each description a source of its own.
    ASSERT_EQ(ZP5_appendItems(details, 107, 1), ZP5_OK);
    ZP5_Item* description = ZP5_getItem(details, 107, 0);
    ZP5_setUtf16(description, 1002, u"Throttle");
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(built.saveToMemory(image));
    const auto setup = sdlm::loadSetup(Zephrin5::Location::memory(image.data(), image.size()));
    EXPECT_EQ(setup->baud, 0u);
    EXPECT_EQ(setup->header, 0x5A);
    ASSERT_EQ(setup->sources.size(), 1u);
    EXPECT_EQ(setup->sources[0]->id, -1);
    EXPECT_EQ(setup->sources[0]->size, 1);
    EXPECT_EQ(setup->sources[0]->name, String("Throttle"));
}

namespace {

// The engineering values the logger decodes from one frame of a setup file
// written by a channel.
std::vector<double> decoded(const String& path, const std::vector<std::uint8_t>& frame)
{
    sdlm::Logger logger;
    logger.setSetup(sdlm::loadSetup(path));
    sdlm::Frame f;
    f.bytes = frame;
    logger.dispatcher().dispatch(f);
    std::vector<double> values;
    for (const auto& p : logger.params())
        values.push_back(p->value(p->raw()).toDouble());
    return values;
}

} // namespace

// A little-endian unit sends a word from its memory in address order, least
// significant byte first; the descriptions it writes make the logger read the
// value back, whether two slots carry its two bytes or one slot its high one.
TEST(LoggerSetup, AWordOfALittleEndianUnitDecodesToItsValue)
{
    korr::testing::TempDir dir;
    {
        Channel d;
        d.parameter("Engine Speed", 0x100, 2);
        d.slot(1, 0x100, 1);
        d.slot(2, 0x101, 1);
        d.add("tele1 header", 1, 0xA5);
        d.add("tele1 count", 1, 2);
        const String path = korr::testing::pathText(dir / "word.sts");
        SerialTeleChannel(1, d.vdf).exportSetup(path);
        // 0x1234 in memory: 34 12.
        EXPECT_EQ(decoded(path, {0xA5, 0x34, 0x12, 0x46}), std::vector<double>{4660.0});
    }
    {
        Channel d;
        d.parameter("Engine Speed", 0x100, 2);
        d.slot(1, 0x100, 2);
        d.add("tele1 header", 1, 0xA5);
        d.add("tele1 count", 1, 1);
        const String path = korr::testing::pathText(dir / "high.sts");
        SerialTeleChannel(1, d.vdf).exportSetup(path);
        const auto values = decoded(path, {0xA5, 0x12, 0x12});
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0], 4608.0) << "the high byte, in its place";
    }
}

// The demo unit's channel sends four words in one run of eight bytes: each
// decodes to its own value, not to the run.
TEST(LoggerSetup, TheWordsOfAnEightByteRunDecodeApart)
{
    const txcore::DemoUnitSource source = txcore::readDemoUnitSource(
        korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)));
    std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
    vellora::test::MemoryCalibration cal{0x4000, 0x2100, vdf.get()};
    vdf->attachCalibration(&cal);
    txcore::writeDemoBaseValues(source, cal);
    korr::testing::TempDir dir;
    const String path = korr::testing::pathText(dir / "demo.sts");
    SerialTeleChannel(1, *vdf).exportSetup(path);
    vdf->attachCalibration(nullptr);

    // A fixed byte, then Engine Speed 3000, Manifold Pressure 101.3 kPa
    // (raw 1013), Throttle 12.5 % (125), Coolant Temp -4.0 (raw -40), Lambda
    // 1.000 and Battery Voltage 13.80, each low byte first.
    std::vector<std::uint8_t> frame{0xA5, 0x5A, 0xB8, 0x0B, 0xF5, 0x03, 0x7D, 0x00,
                                    0xD8, 0xFF, 0xE8, 0x03, 0x64, 0x05};
    unsigned sum = 0;
    for (std::uint8_t b : frame)
        sum += b;
    frame.push_back(std::uint8_t(sum));
    const std::vector<double> values = decoded(path, frame);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_DOUBLE_EQ(values[1], 3000.0);
    EXPECT_NEAR(values[2], 101.3, 1e-9);
    EXPECT_NEAR(values[3], 12.5, 1e-9);
    EXPECT_NEAR(values[4], -4.0, 1e-9);
    EXPECT_NEAR(values[5], 1.0, 1e-9);
    EXPECT_NEAR(values[6], 13.8, 1e-9);
}
