// The internal-logging setup of a definition: its channels by slot, its format
// code with the speed-group sizes, and its rate.
#include "ecu/definition/InternalLoggingSetup.h"

#include "core/foundation/values/BytePack.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;
using vellora::test::MemoryCalibration;
using LoggingDefinition = vellora::test::LogCodeDefinition;

TEST(InternalLoggingSetupTest, NoLogCodesNoSetup)
{
    // A rate and a log type are not enough: the list stays empty without a log code option, which
    // is why the other tests add one before they take front().
    LoggingDefinition d;
    d.option("log rate", 7, 2, 10);
    d.vdf.addSystemConstant({"LOG_TYPE", "normal"});
    EXPECT_TRUE(internalLoggingSetups(d.vdf).empty());
}

TEST(InternalLoggingSetupTest, ChannelsKeepTheirSlots)
{
    LoggingDefinition d;
    // The low 13 bits of a code are the address and the bits above tell the size: 0x2200 is 0x2000
    // for two bytes plus address 0x200. The slot comes from the number in the option's name, so
    // adding slot 4 before slot 1 does not change the order of the channels.
    d.option("log code 4", 7, 2, 0x2000 | 0x0200);   // two bytes at 0x200
    d.option("LOG CODE 1", 7, 2, 0x0104);            // one byte at 0x104
    d.option("log code 2", 7, 2, 0);                 // holds its slot, logs nothing
    d.option("log code 6", 7, 2, 0x7F12);            // a literal byte
    // This parameter covers 0x1FF to 0x200 and the channel 0x200 to 0x201. One common byte is
    // enough for dataObject, and the earlier parameter in the definition wins even over the exact
    // match that follows.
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
    // The count runs to the highest slot number: slots 3 and 5 have no option, so 4 channels span
    // 6 slots.
    EXPECT_EQ(setup.slotCount(), 6);
    // Rows are in slot order with zero-based indexes, so log code 6 has index 5. Byte order
    // follows the linked object; the channels without one report big-endian here.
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
    // LOG_TYPE decides the format when it has a value, ahead of a linear_log constant or option;
    // without a value it is passed over. Unknown text gives format -1 but the same group sizes as
    // the normal format.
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
        {"linear_log", {{"linear_log"}}, false, 1, 30, 0},
        {"LOG_TYPE wins", {{"linear_log"}, {"LOG_TYPE", "normal"}}, false, 0, 7, 0},
        {"LOG_TYPE without value", {{"linear_log"}, {"LOG_TYPE"}}, false, 1, 30, 0},
        {"linear_log item", {}, true, 1, 30, 0},
        {"item, LOG_TYPE wins", {{"LOG_TYPE", "v0.06"}}, true, 2, 6, 8},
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
            // For v0.06 with sizes 6 and 8, slots 0 to 5 are in group 1, 6 to 13 in group 2 and 14
            // to 29 in group 3. A second size of 0 leaves group 2 empty, so group 3 starts right
            // after group 1.
            const int group = index < c.group1 ? 1 : index < c.group1 + c.group2 ? 2 : 3;
            EXPECT_EQ(setup.groupOf(index), group) << "slot " << index;
        }
    }
}

TEST(InternalLoggingSetupTest, RateThroughTheCalibration)
{
    // The value is the raw bit pattern stored for the option; type and size tell how it is read.
    // 0x403CCCCD as a 32-bit float is about 2.95, and the conversion to an integer rate cuts it to
    // 2 instead of rounding to 3.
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
        // A missing rate and a stored rate of 0 both give logRate 0; rateItem tells them apart.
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
    // The low byte is stored first, so 05 21 reads as 0x2105: 0x2000 for the size plus address
    // 0x105.
    other.poke(code->address().address, {0x05, 0x21}); // two bytes at 0x105
    other.poke(rate->address().address, {0x09, 0x00});
    const auto setups = internalLoggingSetups(d.vdf, &other);
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_EQ(setups.front().channels().front().logCode(), 0x2105);
    EXPECT_EQ(setups.front().logRate(&other), 9);
    // The rate is read from the calibration given in this call, so a setup built with the other
    // calibration still returns 4 here.
    EXPECT_EQ(setups.front().logRate(&d.calibration), 4);
}

TEST(InternalLoggingSetupTest, ClashingOrOversizedSlotsAreInvalid)
{
    // Slots clash by number, without regard to letter case. Offsets in the message are zero-based,
    // so log code 3 is offset 2. The long rate number does not fit in 32 bits and must still end
    // in the same exception type. A null message means that only the type is checked.
    const struct
    {
        const char* what;
        std::vector<const char*> names;
        const char* message;
    } cases[] = {
        {"channel twice, other case",
         {"log code 3", "Log Code 3"},
         "Internal logging channel 0, offset 2 already occupied by 'log code 3' when adding "
         "'Log Code 3'."},
        {"rate twice",
         {"log code 1", "lograte2", "LOGRATE2"},
         "Internal logging rate 0, offset 1 already occupied by 'lograte2' when adding "
         "'LOGRATE2'."},
        {"channel beyond the last slot", {"log code 4097"}, nullptr},
        {"rate beyond the last slot", {"log code 1", "lograte99999999999"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoggingDefinition d;
        for (const char* name : c.names)
            d.option(name, 7, 2, 0);
        try {
            internalLoggingSetups(d.vdf);
            ADD_FAILURE() << "no error";
        } catch (const InvalidInternalLoggingSetup& e) {
            if (c.message)
                EXPECT_EQ(e.message(), korr::String(c.message));
        }
        // The definition that makes internalLoggingSetups throw gets a plain false here, the
        // exception does not reach the caller.
        EXPECT_FALSE(hasInternalLogging(&d.vdf));
    }
    LoggingDefinition last;
    last.option("log code 4096", 7, 2, 0);
    ASSERT_EQ(internalLoggingSetups(last.vdf).size(), 1u);
    // A single option in the last accepted slot is enough to make the count 4096.
    EXPECT_EQ(internalLoggingSetups(last.vdf).front().slotCount(), 4096);
}

TEST(InternalLoggingSetupTest, SlotsByNumberWithHoles)
{
    LoggingDefinition d;
    d.option("log code 0", 7, 2, 0x0100);   // no slot
    d.option("lograte0", 7, 1, 1);          // no slot
    d.option("log code 12 ", 7, 2, 0x0100); // trailing blank: no slot
    d.option("log  code 5", 7, 2, 0x0100);  // other spacing: no slot
    // Numbers start at 1 and the text must match exactly apart from letter case, so only this
    // option and LogRate3 take slots.
    Option* twelve = d.option("log code 12", 7, 2, 0x0100);
    Option* rate3 = d.option("LogRate3", 11, 1, 4);
    const auto setups = internalLoggingSetups(d.vdf);
    ASSERT_EQ(setups.size(), 1u);
    const InternalLoggingSetup& s = setups.front();
    EXPECT_EQ(s.slotCount(), 12);
    // Holes inside the range and the index just past the end both return null, so callers must
    // test the pointer.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(s.channel(i), nullptr) << i;
    EXPECT_EQ(s.channel(11), twelve);
    EXPECT_EQ(s.channel(12), nullptr);
    EXPECT_EQ(s.rate(2), rate3);
    EXPECT_EQ(s.rate(0), nullptr);
    EXPECT_TRUE(s.hasRateSlots());
    EXPECT_EQ(s.eraseObjects(), (std::vector<Option*>{twelve, rate3}));
}

TEST(InternalLoggingSetupTest, ConditionsResetAndObjectLists)
{
    LoggingDefinition d;
    // The options are added in another order than the lists return: conditions gives always, rate,
    // wrap although wrap is defined first, and setupObjects puts the channel after them. The erase
    // list leaves out log always.
    Option* wrap = d.option("Log Wrap", 11, 1, 0);
    Option* code1 = d.option("log code 1", 7, 2, 0);
    Option* always = d.option("log always", 11, 1, 1);
    Option* rate = d.option("log rate", 11, 1, 2);
    d.parameter("log speed", 0x10, 2); // a condition only as an option
    Parameter* reset = d.parameter("Log Reset", 0x20, 1);
    const auto setups = internalLoggingSetups(d.vdf);
    ASSERT_EQ(setups.size(), 1u);
    const InternalLoggingSetup& s = setups.front();
    EXPECT_EQ(s.resetObject(), reset);
    EXPECT_EQ(s.condition(LogCondition::Speed), nullptr);
    EXPECT_EQ(s.condition(LogCondition::Wrap), wrap);
    EXPECT_EQ(s.conditions(), (std::vector<Option*>{always, rate, wrap}));
    EXPECT_EQ(s.setupObjects(), (std::vector<Option*>{always, rate, wrap, code1}));
    EXPECT_EQ(s.eraseObjects(), (std::vector<Option*>{rate, wrap, code1}));

    // An option of the name is preferred to the parameter.
    Option* resetOption = d.option("log reset", 11, 1, 0);
    EXPECT_EQ(internalLoggingSetups(d.vdf).front().resetObject(), resetOption);
}

TEST(InternalLoggingSetupTest, LinkingAndValidation)
{
    LoggingDefinition d;
    d.vdf.addSystemConstant({"LOG_TYPE", "normal"});
    d.option("log code 1", 7, 2, 0x0104);
    d.option("log code 2", 7, 2, 0);
    d.option("log code 3", 3, 4, 0);      // a 32-bit slot
    d.option("log code 4", 7, 2, 0x7F05); // a literal
    Parameter* first = d.parameter("first", 0x300, 2);
    Parameter* byte = d.parameter("byte", 0x104, 1);
    Parameter* third = d.parameter("third", 0x400, 4);
    const auto setups = internalLoggingSetups(d.vdf);
    ASSERT_EQ(setups.size(), 1u);
    const InternalLoggingSetup& s = setups.front();
    EXPECT_EQ(s.linkedObject(0), byte);
    EXPECT_EQ(s.linkedObject(1), nullptr);
    EXPECT_EQ(s.linkedObject(3), nullptr);
    EXPECT_EQ(s.slotSize(0), 1u);
    EXPECT_EQ(s.slotSize(1), 0u);
    EXPECT_EQ(s.linkedCount(), 1);
    EXPECT_FALSE(s.validate(false));
    EXPECT_EQ(s.slotComcode(1), EcuComCode());

    // Fixing links the empty slots to the parameters in turn.
    EXPECT_FALSE(s.validate(true));
    // Parameters are handed out in definition order. The literal at index 3 is replaced too, and
    // byte ends up linked twice, since a parameter already in use is not skipped.
    EXPECT_EQ(s.linkedObject(1), first);
    EXPECT_EQ(s.linkedObject(2), byte);
    EXPECT_EQ(s.linkedObject(3), third);
    EXPECT_EQ(s.slotComcode(1), EcuComCode::fromDataRef(first->address()));
    EXPECT_EQ(s.slotComcode(2), EcuComCode::fromDataRef(byte->address()));
    // The call that fills the slots still returns false; this following call is the one that
    // reports the repaired state, so the order matters.
    EXPECT_TRUE(s.validate(false));

    // A 2-byte slot holds 13-bit addresses only: a parameter beyond is
    // refused, the slot left as it was.
    Parameter* high = d.parameter("high", 0x2000, 1);
    // 0x2000 is one past 0x1FFF, the highest address in 13 bits; in a 2-byte code that bit belongs
    // to the size, as in 0x2200 above.
    EXPECT_FALSE(s.linkSlot(0, high));
    EXPECT_EQ(s.linkedObject(0), byte);

    // A ZR80 log is valid with empty slots.
    LoggingDefinition zr80;
    zr80.vdf.addSystemConstant({"LOG_TYPE", "ZR80_00v01"});
    zr80.option("log code 1", 7, 2, 0);
    EXPECT_TRUE(internalLoggingSetups(zr80.vdf).front().validate(false));
}

TEST(InternalLoggingSetupTest, LinkedObjectFollowsALinkWhileItOverlaps)
{
    LoggingDefinition d;
    d.option("log code 1", 3, 4, 0);
    Parameter* wide = d.parameter("wide", 0x500, 4);
    const auto setups = internalLoggingSetups(d.vdf);
    const InternalLoggingSetup& s = setups.front();
    // A code inside the parameter is not an exact match, but a cached link
    // holds while it overlaps.
    ASSERT_TRUE(s.setSlotComcode(0, EcuComCode::fromDataRef({0x501, 2})));
    // The code covers 0x501 to 0x502 and the parameter 0x500 to 0x503, so linkedObject finds
    // nothing by itself, whereas dataObject in the channel test accepts an overlap.
    EXPECT_EQ(s.linkedObject(0), nullptr);
    s.cacheLinkedObject(0, wide);
    EXPECT_EQ(s.linkedObject(0), wide);
    // 0x600 to 0x601 has no byte in common with the parameter, so the cached link stops counting
    // without a call to clear it.
    ASSERT_TRUE(s.setSlotComcode(0, EcuComCode::fromDataRef({0x600, 2})));
    EXPECT_EQ(s.linkedObject(0), nullptr);
}

TEST(InternalLoggingSetupTest, AdjustComCodeSelectsBytesByByteOrder)
{
    // Bytes are numbered from the least significant one. In little-endian order byte n lies at
    // 0x100 + n, in big-endian order at 0x103 - n, so there B1-0 covers 0x103 and 0x102 and starts
    // at 0x102. Three bytes, a selection with a gap and the mixed byte order throw.
    const struct
    {
        const char* what;
        EndianMode mode;
        const char* selector;
        std::uint32_t address; // 0: throws
        std::uint32_t size;
    } cases[] = {
        {"little LSB", EndianMode::LittleEndian, "LSB", 0x100, 1},
        {"little MSB", EndianMode::LittleEndian, "MSB", 0x103, 1},
        {"big LSB", EndianMode::BigEndian, "LSB", 0x103, 1},
        {"big low word", EndianMode::BigEndian, "B1-0", 0x102, 2},
        {"little high word", EndianMode::LittleEndian, "B3-2", 0x102, 2},
        {"three bytes", EndianMode::LittleEndian, "B2-0", 0, 0},
        {"gap", EndianMode::LittleEndian, "B{0,2}", 0, 0},
        {"other order", EndianMode::MsbFirstMswLast, "LSB", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vdf vdf;
        vdf.setEndianMode(c.mode);
        korr::BytePack pack(0, 4);
        pack.parse(korr::String(c.selector));
        const EcuComCode code = EcuComCode::fromDataRef({0x100, 4});
        if (c.address == 0) {
            EXPECT_THROW(vdf.adjustComCode(code, pack), korr::Exception);
            continue;
        }
        const EcuComCode adjusted = vdf.adjustComCode(code, pack);
        EXPECT_EQ(adjusted.address(), c.address);
        EXPECT_EQ(adjusted.size(), c.size);
    }
}

} // namespace
