/*
 * Checks how a serial telemetry channel is put together from option names such as "tele1 data01"
 * and how it then reads and writes those options. Building a channel scans a definition for the
 * names of one channel number; slots, byte order flags and settings are looked up from that result
 * afterwards. A list collects consecutive channels of a calibration's definition. Options have to
 * be added to the definition before the channel is built, and values go through the calibration,
 * whose change count shows whether anything was written.
 */
#include "app/telemetry/model/SerialTeleChannel.h"

#include "app/telemetry/model/tests/TelemetryFixture.h"
#include "core/foundation/base/Logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using korr::InvalidSerialTelemetrySetup;
using korr::SerialTeleChannel;
using korr::SerialTeleChannelList;
using korr::test::TelemetryDefinition;

namespace {

// Appends each log line to a vector owned by the test. The logger owns and destroys this policy,
// so the lines are held by reference and can still be read after the logger is gone; the vector
// has to outlive it.
struct CapturedLines : korr::logging::LoggerPolicy
{
    explicit CapturedLines(std::vector<std::string>& lines) : lines(lines) {}
    void write(const std::string& line) override { lines.push_back(line); }
    void flush() override {}
    std::vector<std::string>& lines;
};

} // namespace

TEST(SerialTeleChannel, SlotsAndFlagsFromOptionNames)
{
    struct Case
    {
        std::vector<const char*> names;
        unsigned slots;
        unsigned flags;
        // Slot indices that hold an option.
        std::vector<unsigned> placed;
    };
    // Slots and flags are counted apart, each up to its highest number. In the first case the flag
    // of data03 makes three flags, while the slots still end at data02.
    const Case cases[] = {
        {{"tele1 data01", "tele1 data02", "tele1 data03 bigend"}, 2, 3, {0, 1}},
        // One digit and three digits name no slot; other channels' names neither.
        {{"tele1 data1", "tele1 data001", "tele2 data01", "tele1 data01x"}, 0, 0, {}},
        // Gaps stay empty; case is ignored.
        {{"TELE1 DATA04", "Tele1 Data02"}, 4, 0, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        TelemetryDefinition d;
        for (const char* name : c.names)
            d.add(name);
        const SerialTeleChannel channel(1, d.vdf);
        EXPECT_EQ(channel.slotCount(), c.slots);
        EXPECT_EQ(channel.flagCount(), c.flags);
        for (unsigned i = 0; i < c.slots; ++i) {
            const bool placed = std::find(c.placed.begin(), c.placed.end(), i) != c.placed.end();
            EXPECT_EQ(channel.slotObject(i) != nullptr, placed) << "slot " << i;
            // A slot in a gap has width 1 as well, so widths can be summed without asking whether
            // an option is there.
            EXPECT_EQ(channel.slotWidth(i), 1u);
        }
        EXPECT_EQ(channel.slotObject(c.slots), nullptr) << "past the slots";
    }
    // A flag needs no data option of its own: flag 2 exists although the channel has no slot at
    // all.
    TelemetryDefinition d;
    d.add("tele1 data03 bigend");
    const SerialTeleChannel flagsOnly(1, d.vdf);
    EXPECT_EQ(flagsOnly.flagObject(0), nullptr);
    EXPECT_EQ(flagsOnly.flagObject(1), nullptr);
    EXPECT_NE(flagsOnly.flagObject(2), nullptr);
    EXPECT_TRUE(flagsOnly.hasLsbFlags());
}

TEST(SerialTeleChannel, InvalidNamesRaiseTheSetupError)
{
    struct Case
    {
        std::vector<const char*> names;
        const char* message;
    };
    // Offsets in the messages count from 0, so data01 is offset 0. Two spellings that differ only
    // in case are the same slot, and the message quotes both as written, the one added first as
    // the occupant.
    const Case cases[] = {
        {{"TELE1 DATA01", "tele1 data01"},
         "Telemetry channel 1, offset 0 already occupied by 'TELE1 DATA01' when adding 'tele1 "
         "data01'."},
        {{"tele1 data02", "tele1 data03 bigend", "TELE1 data03 BIGEND"},
         "Telemetry channel 1, offset 2 already occupied by 'tele1 data03 bigend' when adding "
         "'TELE1 data03 BIGEND'."},
        // Slot 00 would lie before the first byte of the stream.
        {{"tele1 data01", "tele1 data00"},
         "Telemetry channel 1: 'tele1 data00' names slot 0; slots count from 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TelemetryDefinition d;
        for (const char* name : c.names)
            d.add(name);
        try {
            // The constructor itself throws, so one bad name leaves no channel, even when the
            // other names are valid.
            SerialTeleChannel channel(1, d.vdf);
            ADD_FAILURE() << "no error";
        } catch (const InvalidSerialTelemetrySetup& e) {
            EXPECT_EQ(e.message(), korr::String(c.message));
        }
    }
}

TEST(SerialTeleChannel, TheListStopsAtTheFirstMissingChannel)
{
    TelemetryDefinition d;
    // Channel 4 is not reached, because the search ends at the missing channel 3.
    for (const char* name : {"tele1 data01", "tele2 data01", "tele2 data02", "tele4 data01"})
        d.add(name, 0x2010);
    SerialTeleChannelList list;
    list.rebuild(&d.calibration);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.channelAt(0)->channelNumber(), 1u);
    EXPECT_EQ(list.channelAt(1)->slotCount(), 2u);
    EXPECT_EQ(list.channelAt(2), nullptr);
    EXPECT_EQ(list.calibration(), &d.calibration);
    EXPECT_TRUE(korr::HasSerialTelemetry(&d.calibration));

    // A null calibration empties the list again instead of keeping the channels of the one before.
    list.rebuild(nullptr);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_FALSE(korr::HasSerialTelemetry(nullptr));
    vellora::test::MemoryCalibration bare;
    EXPECT_FALSE(korr::HasSerialTelemetry(&bare)) << "a calibration without a definition";
}

TEST(SerialTeleChannel, AnInvalidDefinitionIsLoggedAndHasNoSerialTelemetry)
{
    TelemetryDefinition d;
    d.add("tele1 data01");
    d.add("TELE1 DATA01");
    std::vector<std::string> lines;
    {
        const korr::logging::ScopedGlobalLogger logger(std::make_unique<korr::logging::Logger>(
            std::make_unique<CapturedLines>(lines)));
        EXPECT_FALSE(korr::HasSerialTelemetry(&d.calibration));
    }
    // The exception itself writes its own line of the trace log too.
    const std::string expected =
        "<Warning> :Serial Telemetry Definition in ECU Definition File is Invalid:\n\nTelemetry "
        "channel 1, offset 0 already occupied by 'tele1 data01' when adding 'TELE1 DATA01'.";
    int warnings = 0;
    for (const std::string& line : lines)
        if (line.find("<Warning>") != std::string::npos) {
            ++warnings;
            EXPECT_NE(line.find(expected), std::string::npos) << line;
        }
    EXPECT_EQ(warnings, 1);
    SerialTeleChannelList list;
    // The list passes on the error that HasSerialTelemetry turns into a warning and false, so
    // callers of rebuild have to catch it. The list is left empty.
    EXPECT_THROW(list.rebuild(&d.calibration), InvalidSerialTelemetrySetup);
    EXPECT_EQ(list.count(), 0u);
}

TEST(SerialTeleChannel, SettingOptionsAreFoundByNameInAnyCase)
{
    TelemetryDefinition d;
    d.add("tele2 data01");
    vellora::Option* baud = d.add("TELE2 Baud");
    vellora::Option* header = d.add("tele2 header", 0, 1);
    // The option "chan 0" is the one answered as the alternative port.
    vellora::Option* chan0 = d.add("tele2 chan 0", 0, 1);
    d.add("tele1 count");
    const SerialTeleChannel channel(2, d.vdf);
    EXPECT_EQ(channel.baudOption(), baud);
    EXPECT_EQ(channel.headerOption(), header);
    EXPECT_EQ(channel.alternativePortOption(), chan0);
    EXPECT_EQ(channel.countOption(), nullptr) << "channel 1's count is not channel 2's";
    // A setting without an option is null, so callers have to check before reading a value.
    EXPECT_EQ(channel.setting(SerialTeleChannel::Disable), nullptr);
}

TEST(SerialTeleChannel, ByteCountStopsAtTheFirstUnusedSlotAndAtTheCountOption)
{
    struct Case
    {
        bool countOption;
        std::uint64_t count;
        unsigned expected;
    };
    // The byte count is the smaller of the used leading slots and the count option. With 4 used
    // slots, a count of 10 gives 4 and a count of 2 gives 2. A count of 0 gives 0, whereas a
    // missing option sets no limit and gives 4.
    const Case cases[] = {{true, 10, 4}, {true, 2, 2}, {false, 0, 4}, {true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TelemetryDefinition d;
        // Slots 1 to 4 used, slot 5 zero, slot 6 used again: counting stops at 5.
        for (const char* name :
             {"tele1 data01", "tele1 data02", "tele1 data03", "tele1 data04", "tele1 data06"})
            d.add(name, 0x2100);
        d.add("tele1 data05", 0);
        vellora::Option* count = c.countOption ? d.add("tele1 count", c.count, 1) : nullptr;
        SerialTeleChannel channel(1, d.vdf);
        EXPECT_EQ(channel.leadingSlotCount(), 4u);
        EXPECT_EQ(channel.byteCount(), c.expected);
        const std::uint32_t changes = d.calibration.changeCount();
        // Writes the number of leading used slots into the count option, whatever it held: 10
        // falls to 4, while 2 and 0 rise to 4.
        channel.syncByteCount();
        if (count) {
            EXPECT_EQ(TelemetryDefinition::raw(count), 4u);
            EXPECT_EQ(channel.byteCount(), 4u);
        } else {
            EXPECT_EQ(d.calibration.changeCount(), changes) << "nothing to write to";
        }
    }
}

TEST(SerialTeleChannel, FixedBytesAndReferencedObjects)
{
    TelemetryDefinition d;
    vellora::Parameter* rpm = d.parameter("RPM", 0x0120, 2);
    struct Case
    {
        std::uint64_t code;
        std::uint32_t size;
        bool fixed;
        std::uint8_t byte;
        vellora::EcuObject* referenced;
    };
    // In a 2-byte code, 0x7F in the high byte marks a fixed byte whose value is the low byte.
    // Otherwise the upper bits hold the size above the address: 0x2120 is 0x2000 for two bytes
    // plus 0x0120, and 0x0121 is one byte at 0x0121. A parameter is also found from an address in
    // its middle.
    const Case cases[] = {
        {0x7F41, 2, true, 0x41, nullptr},
        {0x7E41, 2, false, 0, nullptr}, // an address code
        {0x7F, 1, false, 0, nullptr},   // one byte never holds a fixed byte
        {0x0000, 2, false, 0, nullptr}, // empty
        {0x2120, 2, false, 0, rpm},     // 2 bytes at 0x120
        {0x0121, 2, false, 0, rpm},     // 1 byte inside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TelemetryDefinition local;
        local.parameter("RPM", 0x0120, 2);
        local.add("tele1 data01", c.code, c.size);
        const SerialTeleChannel channel(1, local.vdf);
        std::uint8_t byte = 0;
        // Starts with its low 16 bits set, so that a fixed value has to replace the whole variable
        // and not just the lowest byte.
        std::uint64_t wide = 0xFFFF;
        EXPECT_EQ(channel.fixedByte(0, byte), c.fixed);
        EXPECT_EQ(channel.fixedValue(0, wide), c.fixed);
        if (c.fixed) {
            EXPECT_EQ(byte, c.byte);
            EXPECT_EQ(wide, c.byte);
        }
        // The expected object belongs to another definition than this channel's, so the two are
        // compared by name and not by pointer.
        vellora::EcuObject* referenced = channel.referencedObject(0);
        EXPECT_EQ(referenced ? referenced->name() : korr::String(),
                  c.referenced ? c.referenced->name() : korr::String());
    }
    EXPECT_EQ(rpm->name(), korr::String("RPM"));
}

TEST(SerialTeleChannel, ByteOrderFlagsReadAndWriteTheirOptions)
{
    TelemetryDefinition d;
    d.add("tele1 data01");
    d.add("tele1 data02");
    vellora::Option* flag = d.add("tele1 data02 bigend", 0, 1);
    SerialTeleChannel channel(1, d.vdf);
    EXPECT_FALSE(channel.lsbFlag(1));
    channel.setLsbFlag(1, true);
    EXPECT_EQ(TelemetryDefinition::raw(flag), 1u);
    EXPECT_TRUE(channel.lsbFlag(1));
    const std::uint32_t changes = d.calibration.changeCount();
    // Slot 0 exists but has no flag option, and 7 lies past the slots. Both are ignored when set
    // and read as false.
    channel.setLsbFlag(0, true);
    channel.setLsbFlag(7, true);
    EXPECT_EQ(d.calibration.changeCount(), changes) << "slots without a flag write nothing";
    EXPECT_FALSE(channel.lsbFlag(0));
    EXPECT_FALSE(channel.lsbFlag(7));
}

TEST(SerialTeleChannel, FixedValuesFollowTheDefinitionsDefine)
{
    TelemetryDefinition d;
    d.add("tele1 data01");
    EXPECT_TRUE(SerialTeleChannel(1, d.vdf).fixedValuesEnabled());
    // Unlike option names, the constant's name is matched with its case, so the lower-case
    // spelling leaves fixed values enabled.
    d.vdf.addSystemConstant({korr::String("disable_serial_tele_fixed_vals")});
    EXPECT_TRUE(SerialTeleChannel(1, d.vdf).fixedValuesEnabled()) << "the exact name only";
    d.vdf.addSystemConstant({korr::String("DISABLE_SERIAL_TELE_FIXED_VALS")});
    EXPECT_FALSE(SerialTeleChannel(1, d.vdf).fixedValuesEnabled());
}
