// ECU logger setups: the log type's naming of the log codes, where an
// object's value lies in a log code's word, and whole setups built from a
// small definition with its calibration.
#include "analysis/logger/setup/EcuLoggerSetup.h"
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/FunctionTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lumo {
namespace {

using vellora::EcuLogCodeScan;

// Fills a scan by hand and checks two results of fromScan, the mode number and the channel names.
// They are checked apart because the mode does not settle the names: "neither" and "linear_log
// with normal" both give mode 0, yet index 0 is "ECU Slow 1" in the first and "ECU Fast 1" in the
// second.
TEST(EcuLogConfigTest, NamesByLogType)
{
    struct Case
    {
        const char* what;
        bool linearLog;
        std::optional<korr::String> logType;
        int mode;
        // Indexes count from 0, names from 1 within their group, and the rows sit on the group
        // borders. For v0.06, index 5 is the last fast name, index 6 starts the medium group and
        // index 14 starts the slow group at "ECU Slow 1".
        std::vector<std::pair<int, const char*>> names; // index, name
    };
    // A log type, once set, decides over the linear flag: "normal" with the flag on still gives
    // seven fast names and then slow ones. The type "v9" gets mode -1 but the same split into
    // names.
    const Case cases[] = {
        {"neither", false, std::nullopt, 0, {{0, "ECU Slow 1"}, {9, "ECU Slow 10"}}},
        {"linear_log", true, std::nullopt, 1, {{0, "ECU Log 1"}, {30, "ECU Log 31"}}},
        {"v0.06",
         false,
         korr::String("v0.06"),
         2,
         {{0, "ECU Fast 1"},
          {5, "ECU Fast 6"},
          {6, "ECU Medium 1"},
          {13, "ECU Medium 8"},
          {14, "ECU Slow 1"},
          {20, "ECU Slow 7"}}},
        {"linear_log with normal",
         true,
         korr::String("normal"),
         0,
         {{0, "ECU Fast 1"}, {6, "ECU Fast 7"}, {7, "ECU Slow 1"}}},
        {"LOG_TYPE linear",
         false,
         korr::String("LINEAR"),
         1,
         {{0, "ECU Log 1"}, {40, "ECU Log 41"}}},
        {"ZR80", false, korr::String("ZR80_00v01"), 3, {{23, "ECU Fast 24"}, {24, "ECU Slow 1"}}},
        {"another type", true, korr::String("v9"), -1, {{6, "ECU Fast 7"}, {7, "ECU Slow 1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EcuLogCodeScan scan;
        scan.hasLinearLog = c.linearLog;
        scan.logType = c.logType;
        const EcuLogConfig config = EcuLogConfig::fromScan(scan);
        EXPECT_EQ(config.mode, c.mode);
        for (const auto& [index, name] : c.names)
            EXPECT_EQ(config.channelName(index), name) << index;
    }
}

TEST(EcuLogConfigTest, PlacementInTheLogWord)
{
    // The word is the bytes 0x100 and 0x101 with the most significant first, so a value in byte
    // 0x100 starts at bit 8 and one in byte 0x101 at bit 0.
    constexpr std::uint32_t kCode = 0x100;
    const struct
    {
        const char* what;
        std::uint32_t address;
        std::uint32_t size;
        // The shift counts the value bits that lie behind the word. Four bytes at 0x101 end before
        // 0x105 and the word ends before 0x102, so 3 bytes are cut off and the shift is 24. It
        // stops at 1024 for the huge row, whose bit count would not fit in 32 bits. The two-byte
        // row that starts at the low byte is expected with all 16 bits and no shift.
        LogWordPlacement place;
    } cases[] = {
        {"byte, high", kCode, 1, {true, 8, 8, 0}},
        {"byte, low", kCode + 1, 1, {true, 0, 8, 0}},
        {"word", kCode, 2, {true, 0, 16, 0}},
        {"word, half outside", kCode + 1, 2, {true, 0, 16, 0}},
        {"ends with the word", kCode - 1, 3, {true, 0, 16, 0}},
        {"ends in the word's high byte", kCode - 2, 3, {true, 8, 8, 0}},
        {"long, from the word", kCode, 4, {true, 0, 16, 16}},
        {"3 bytes, from the word", kCode, 3, {true, 0, 16, 8}},
        {"long, from the low byte", kCode + 1, 4, {true, 0, 8, 24}},
        {"wide, shifted past 64 bits", kCode, 32, {true, 0, 16, 240}},
        {"huge", kCode, 0x40000000, {true, 0, 16, 1024}},
        {"after the word", kCode + 2, 1, {false, 0, 0, 0}},
        {"before the word", kCode - 4, 4, {false, 0, 0, 0}},
        {"no bytes", kCode, 0, {false, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LogWordPlacement p = placeInLogWord(kCode, c.address, c.size);
        // The other fields are compared even when the object misses the word, since a miss must
        // give zeros there.
        EXPECT_EQ(p.inWord, c.place.inWord);
        EXPECT_EQ(p.bitOffset, c.place.bitOffset);
        EXPECT_EQ(p.bitWidth, c.place.bitWidth);
        EXPECT_EQ(p.shift, c.place.shift);
    }
}

// A definition with its calibration, and an ECU logger setup over them.
struct EcuFixture
{
    // Declared first because the calibration below is given its address; members are destroyed in
    // reverse order, so the calibration also goes first.
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration calibration{0, 0x10000, &vdf};
    std::shared_ptr<LoggerSetupContentBuilder> content =
        std::make_shared<LoggerSetupContentBuilder>();
    korr::RCPtr<LoggerSetupStu> setup{new LoggerSetupStu()};
    // Address of the next log code option. It starts far above the parameters of these tests,
    // which end at 0x303, and moves on by each option's size so that codes do not overlap.
    std::uint32_t nextAddress = 0x8000;

    // Gives the setup its own content builder and teaches that builder ECU logger setups. The
    // calibration is not handed to the setup here: a test has to call setEcuCalibration before
    // newSetup, and one test relies on its absence.
    EcuFixture()
    {
        vdf.attachCalibration(&calibration);
        installEcuLoggerSetup(*content);
        setup->setContent(content);
    }

    // A 2-byte option holding a 16-bit log code.
    void logCode(const char* name, std::uint16_t code)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(7);
        o->setAddress(nextAddress, 2);
        // The low byte goes first: 0x2100 is stored as 00 21. Swapped, it would read back as
        // 0x0021.
        calibration.poke(nextAddress, {std::uint8_t(code), std::uint8_t(code >> 8)});
        nextAddress += 2;
    }

    // A 4-byte option holding a 32-bit log code.
    void logCode32(const char* name, std::uint32_t code)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(3);
        o->setAddress(nextAddress, 4);
        // Low byte first again, so 0x04000300 becomes 00 03 00 04.
        calibration.poke(nextAddress, {std::uint8_t(code), std::uint8_t(code >> 8),
                                       std::uint8_t(code >> 16), std::uint8_t(code >> 24)});
        nextAddress += 4;
    }

    vellora::Parameter* parameter(const char* name, std::uint32_t dataType, std::uint32_t address,
                                  std::uint32_t size)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(dataType);
        p->setAddress(address, size);
        return p;
    }

    // Finds a logged channel by name so that the tests need not rely on the order of the list. A
    // name that is not logged gives an empty pointer, which has to be tested before use.
    LogChannelInfoPtr logged(const char* name) const
    {
        for (std::size_t i = 0; i < setup->loggedCount(); ++i)
            if (setup->logged(i)->name == name)
                return setup->logged(i);
        return {};
    }
};

// Four codes and seven parameters go in; three inputs and six logged channels must come out,
// because code 2 is zero and "status" lies outside the logged words.
TEST(EcuLoggerSetupTest, ChannelsOfTheLogCodes)
{
    EcuFixture f;
    f.vdf.addSystemConstant({"LOG_TYPE", "v0.06"});
    // The top hex digit is the byte count and the rest the address, so this code covers 0x100 and
    // 0x101. A top digit of 0 stands for one byte, as in code 3.
    f.logCode("log code 1", 0x2000 | 0x100); // two bytes at 0x100
    // A zero code gives no input but keeps its place in the numbering, so the next code is still
    // "ECU Fast 3" with index 2.
    f.logCode("log code 2", 0);              // none
    // The capitals check that option names are matched without regard to case.
    f.logCode("Log Code 3", 0x200);          // one byte at 0x200
    f.logCode32("log code 4", 0x04000300);   // four bytes at 0x300
    f.parameter("status", 7, 0x302, 2);      // beyond the word of code 4
    f.parameter("count", 7, 0x300, 2);
    f.parameter("speed", 7, 0x100, 2); // unsigned word
    f.parameter("temp", 10, 0x200, 1)->setFlag(vellora::EcuObject::kSigned, true);
    f.parameter("gain", 1, 0xFD, 4); // float ending in the word's high byte
    vellora::Parameter* wide = f.parameter("long", 3, 0x101, 4); // runs past it
    wide->setScale(vellora::Var::ofDouble(2.0));
    wide->setOffset(vellora::Var::ofDouble(3.0));
    // With a function table attached, the sensor is expected to have kind 102 and flag 0x20, where
    // the other channels have 101 and 0x2.
    vellora::Parameter* table = f.parameter("table", 11, 0x101, 1);
    auto points = std::make_shared<vellora::FunctionTable>();
    points->append(vellora::Var::ofUInt32(0), vellora::Var::ofDouble(0.0));
    points->append(vellora::Var::ofUInt32(255), vellora::Var::ofDouble(100.0));
    table->setFunctionTable(points);

    f.setup->setEcuCalibration(&f.calibration);
    f.setup->newSetup(setuptype::EcuLogger);
    EXPECT_EQ(f.setup->setupType(), setuptype::EcuLogger);

    ASSERT_EQ(f.setup->inputCount(), 3u);
    // The comcode is the 16-bit form and describes the word that is logged: code 4 asks for four
    // bytes at 0x300, but its input carries two, hence 0x2300.
    const struct
    {
        const char* name;
        int index;
        std::uint16_t comcode;
    } inputs[] = {{"ECU Fast 1", 0, 0x2100}, {"ECU Fast 3", 2, 0x0200}, {"ECU Fast 4", 3, 0x2300}};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        const LogChannelInfoPtr input = f.setup->input(i);
        SCOPED_TRACE(inputs[i].name);
        EXPECT_EQ(input->name, inputs[i].name);
        EXPECT_EQ(input->sourceKind, inputkind::EcuLogCode);
        EXPECT_TRUE(input->flags & LogChannelInfoFields::kMostSignificantFirst);
        EXPECT_EQ(input->logCodeIndex, inputs[i].index);
        EXPECT_EQ(input->comcode, inputs[i].comcode);
        EXPECT_EQ(input->rawField.byteCount, 2);
    }
    // The 32-bit form keeps the byte count in its top byte, so the 16-bit code 0x2100 widens to
    // 0x02000100.
    EXPECT_EQ(f.setup->input(0)->comcode32, 0x02000100u);
    EXPECT_EQ(f.setup->input(2)->comcode32, 0x04000300u);
    EXPECT_EQ(f.setup->ecuLogCodeChannels().count(), 3);

    // Offset and width follow from the addresses. "gain" ends at 0x100 and "temp" is the single
    // byte 0x200, both high bytes, so they get offset 8 and width 8; "long" and "table" start at
    // the low byte 0x101 and get offset 0 and width 8.
    const struct
    {
        const char* name;
        std::size_t input;
        std::uint8_t valueType;
        std::int32_t offset;
        std::uint32_t width;
        std::uint8_t lane;
        std::uint16_t sensorKind;
    } logged[] = {
        {"speed", 0, 1, 0, 16, 0, 101}, {"gain", 0, 3, 8, 8, 0, 101},
        {"long", 0, 1, 0, 8, 0, 101},   {"table", 0, 1, 0, 8, 0, 102},
        {"temp", 1, 2, 8, 8, 9, 101},   {"count", 2, 1, 0, 16, 10, 101},
    };
    ASSERT_EQ(f.setup->loggedCount(), std::size(logged));
    for (const auto& l : logged) {
        SCOPED_TRACE(l.name);
        const LogChannelInfoPtr channel = f.logged(l.name);
        ASSERT_TRUE(channel);
        EXPECT_EQ(channel->source(), f.setup->input(l.input));
        EXPECT_FALSE(channel->flags & LogChannelInfoFields::kMostSignificantFirst);
        EXPECT_EQ(channel->valueType, l.valueType);
        EXPECT_EQ(channel->bitOffset, l.offset);
        EXPECT_EQ(channel->bitWidth, l.width);
        EXPECT_EQ(channel->bitMask, 3u);
        EXPECT_EQ(channel->rawField.byteCount, 2);
        ASSERT_TRUE(channel->sensor());
        EXPECT_EQ(channel->sensor()->name(), l.name);
        EXPECT_EQ(channel->sensor()->laneCode(), l.lane);
        EXPECT_EQ(channel->sensor()->kind(), l.sensorKind);
        EXPECT_TRUE(channel->sensor()->flags() & (l.sensorKind == 102 ? 0x20u : 0x2u));
    }
    // The object's own code: two bytes at 0x100.
    EXPECT_EQ(f.logged("speed")->comcode, 0x2100);
    // The long's upper 24 bits are not in the word: its low byte there
    // stands for the value shifted down by 24 bits, and the object's
    // conversion (2 x + 3) applies once, to the value shifted back.
    EXPECT_DOUBLE_EQ(f.logged("long")->sensor()->toPhysicalDouble(1.0), 2.0 * 16777216.0 + 3.0);
    // Two points fix the line: raw 1 gives 33554435 and raw 0 gives 3. If the shift were applied
    // after the conversion, raw 0 would give 3 times 2^24.
    EXPECT_DOUBLE_EQ(f.logged("long")->sensor()->toPhysicalDouble(0.0), 3.0);
    EXPECT_DOUBLE_EQ(f.logged("speed")->sensor()->toPhysicalDouble(1.0), 1.0);
}

// The codes cover 0x100 to 0x101 and 0x101 to 0x102, so "both" is within reach of two inputs.
// Logging it under each would make three channels instead of two.
TEST(EcuLoggerSetupTest, ObjectsOfSeveralLogCodesAndNamesTaken)
{
    EcuFixture f;
    f.logCode("log code 1", 0x2000 | 0x100);
    f.logCode("log code 2", 0x2000 | 0x101); // shares 0x101 with code 1
    f.parameter("both", 11, 0x101, 1);
    f.parameter("second", 11, 0x102, 1);
    f.setup->setEcuCalibration(&f.calibration);
    f.setup->newSetup(setuptype::EcuLogger);
    // Without a log type every code is slow; the shared object is logged
    // once, under the first code.
    ASSERT_EQ(f.setup->inputCount(), 2u);
    EXPECT_EQ(f.setup->input(0)->name, "ECU Slow 1");
    EXPECT_EQ(f.setup->input(1)->name, "ECU Slow 2");
    ASSERT_EQ(f.setup->loggedCount(), 2u);
    EXPECT_EQ(f.logged("both")->source(), f.setup->input(0));
    EXPECT_EQ(f.logged("second")->source(), f.setup->input(1));
}

TEST(EcuLoggerSetupTest, NeedsACalibrationWithADefinition)
{
    EcuFixture f;
    // A usable code is present, so the empty input lists below cannot be put down to a definition
    // without codes.
    f.logCode("log code 1", 0x2100);
    // Gives back a text even when nothing is thrown, so a missing exception shows up as a failed
    // comparison.
    const auto message = [&] {
        try {
            f.setup->newSetup(setuptype::EcuLogger);
        } catch (const korr::InternalException& e) {
            return e.message();
        }
        return korr::String("no exception");
    };
    EXPECT_EQ(message(), "ECU calibration object required");
    // The type is set although the build failed, so the type alone does not tell that a setup has
    // been filled.
    EXPECT_EQ(f.setup->setupType(), setuptype::EcuLogger);
    EXPECT_EQ(f.setup->inputCount(), 0u);

    // Built without a definition, this calibration passes the first check and fails at the second,
    // which shows the order of the two.
    vellora::test::MemoryCalibration withoutDefinition;
    f.setup->setEcuCalibration(&withoutDefinition);
    EXPECT_EQ(message(), "ECU definition object required");
    EXPECT_EQ(f.setup->setupType(), setuptype::EcuLogger);
    EXPECT_EQ(f.setup->inputCount(), 0u);
}

} // namespace
} // namespace lumo
