// The internal-logging setup of a definition: its channels by slot, its format
// code with the speed-group sizes, and its rate.
#include "ecu/definition/InternalLoggingSetup.h"

#include "ecu/definition/Vdf.h"
#include "ecu/definition/tests/LogCodeDefinition.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;
using vellora::test::MemoryCalibration;
using LoggingDefinition = vellora::test::LogCodeDefinition;

TEST(InternalLoggingSetupTest, NoLogCodesNoSetup)
{
    LoggingDefinition d;
    d.option("log rate", 7, 2, 10);
    d.vdf.addSystemConstant({"LOG_TYPE", "normal"});
    EXPECT_TRUE(internalLoggingSetups(d.vdf).empty());
}

TEST(InternalLoggingSetupTest, ChannelsKeepTheirSlots)
{
    LoggingDefinition d;
    d.option("log code 4", 7, 2, 0x2000 | 0x0200); // two bytes at 0x200
    d.option("LOG CODE 1", 7, 2, 0x0104);          // one byte at 0x104
    d.option("log code 2", 7, 2, 0);               // holds its slot, logs nothing
    d.option("log code 1", 7, 2, 0x0300);          // slot 1 again: the first stays
    d.option("log code 6", 7, 2, 0x7F12);          // a literal byte
    Parameter* wide = d.parameter("wide", 0x1FF, 2); // shares 0x200 with slot 4
    wide->setEndianMode(EndianMode::LittleEndian);
    d.parameter("word", 0x200, 2); // also at 0x200, but later in the definition
    Parameter* byte = d.parameter("byte", 0x104, 1);
    byte->setEndianMode(EndianMode::BigEndian);
    d.poke(0x200, 2, 0xBEEF);
    d.poke(0x104, 1, 0x5A);

    const auto setups = internalLoggingSetups(d.vdf);
    ASSERT_EQ(setups.size(), 1u);
    const InternalLoggingSetup& setup = setups.front();
    ASSERT_EQ(setup.channels().size(), 4u);
    EXPECT_EQ(setup.slotCount(), 6);
    const struct
    {
        const char* item;
        int index;
        std::uint16_t logCode;
        std::uint32_t size;
        EcuObject* object;
        bool bigEndian;
    } expected[] = {
        {"LOG CODE 1", 0, 0x0104, 1, byte, true},
        {"log code 2", 1, 0, 0, nullptr, true},
        {"log code 4", 3, 0x2200, 2, wide, false},
        {"log code 6", 5, 0x7F12, 1, nullptr, true},
    };
    for (std::size_t i = 0; i < setup.channels().size(); ++i) {
        const InternalLoggingChannel& c = setup.channels()[i];
        SCOPED_TRACE(expected[i].item);
        EXPECT_EQ(c.item->name(), korr::String(expected[i].item));
        EXPECT_EQ(c.index, expected[i].index);
        EXPECT_EQ(c.logCode(), expected[i].logCode);
        EXPECT_EQ(c.size(), expected[i].size);
        EXPECT_EQ(c.dataObject, expected[i].object);
        EXPECT_EQ(c.bigEndian(), expected[i].bigEndian);
    }
    EXPECT_EQ(setup.channels()[0].value(&d.calibration).payload(), 0x5Au);
    EXPECT_TRUE(setup.channels()[1].value(&d.calibration).isUndefined());
}

TEST(InternalLoggingSetupTest, FormatCodeAndSpeedGroups)
{
    const struct
    {
        const char* what;
        std::vector<std::vector<korr::String>> constants;
        bool linearItem;
        int format;
        int group1;
        int group2;
    } cases[] = {
        {"no type: normal", {}, false, 0, 7, 0},
        {"normal", {{"LOG_TYPE", "normal"}}, false, 0, 7, 0},
        {"linear", {{"LOG_TYPE", "Linear"}}, false, 1, 30, 0},
        {"linear_log wins", {{"linear_log"}, {"LOG_TYPE", "normal"}}, false, 1, 30, 0},
        {"linear_log item", {{"LOG_TYPE", "v0.06"}}, true, 1, 30, 0},
        {"v0.06", {{"LOG_TYPE", "v0.06"}}, false, 2, 6, 8},
        {"ZR80", {{"LOG_TYPE", "ZR80_00v01"}}, false, 3, 24, 0},
        {"unknown text", {{"LOG_TYPE", "v0.07"}}, false, -1, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoggingDefinition d;
        for (const auto& row : c.constants)
            d.vdf.addSystemConstant(row);
        if (c.linearItem)
            d.option("linear_log", 11, 1, 1);
        d.option("log code 30", 7, 2, 0x0100);
        const auto setups = internalLoggingSetups(d.vdf);
        ASSERT_EQ(setups.size(), 1u);
        const InternalLoggingSetup& setup = setups.front();
        EXPECT_EQ(setup.formatCode(), c.format);
        EXPECT_EQ(setup.group1Size(), c.group1);
        EXPECT_EQ(setup.group2Size(), c.group2);
        // Slot by slot: the first group1 in group 1, the next group2 in 2.
        for (int index = 0; index < 30; ++index) {
            const int group = index < c.group1 ? 1 : index < c.group1 + c.group2 ? 2 : 3;
            EXPECT_EQ(setup.groupOf(index), group) << "slot " << index;
        }
    }
}

TEST(InternalLoggingSetupTest, RateThroughTheCalibration)
{
    const struct
    {
        const char* what;
        const char* name;
        std::uint32_t dataType;
        std::uint32_t size;
        std::uint64_t value;
        bool found;
        std::int64_t rate;
    } cases[] = {
        {"16-bit", "log rate", 7, 2, 25, true, 25},
        {"any letter case", "Log Rate", 7, 2, 3, true, 3},
        {"float truncated", "log rate", 1, 4, 0x403CCCCD /* 2.95 */, true, 2},
        {"zero", "log rate", 7, 2, 0, true, 0},
        {"another name", "log rates", 7, 2, 9, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoggingDefinition d;
        d.option("log code 1", 7, 2, 0x0100);
        d.option(c.name, c.dataType, c.size, c.value);
        const auto setups = internalLoggingSetups(d.vdf);
        ASSERT_EQ(setups.size(), 1u);
        EXPECT_EQ(setups.front().rateItem() != nullptr, c.found);
        EXPECT_EQ(setups.front().logRate(&d.calibration), c.rate);
    }
}

TEST(InternalLoggingSetupTest, ValuesComeFromTheGivenCalibration)
{
    LoggingDefinition d;
    Option* code = d.option("log code 1", 7, 2, 0x0100);
    Option* rate = d.option("log rate", 7, 2, 4);
    MemoryCalibration other(0, 0x10000, &d.vdf);
    other.poke(code->address().address, {0x05, 0x21}); // two bytes at 0x105
    other.poke(rate->address().address, {0x09, 0x00});
    const auto setups = internalLoggingSetups(d.vdf, &other);
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_EQ(setups.front().channels().front().logCode(), 0x2105);
    EXPECT_EQ(setups.front().logRate(&other), 9);
    EXPECT_EQ(setups.front().logRate(&d.calibration), 4);
}

} // namespace
