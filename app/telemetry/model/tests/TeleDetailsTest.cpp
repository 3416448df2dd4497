/*
 * Checks how a serial channel's setup is saved to a structured file and read back. Export writes
 * the channel's settings and its slots, both as groups of neighbouring bytes and in an earlier
 * layout with one item per slot. The reader turns either layout into a header, a table of slots
 * and a list of names the definition lacks, and import writes these to the channel's options. Some
 * tests go through a real export, while others build files by hand to reach cases that an export
 * does not produce. The last tests cover the scaling, reference and range records and the parsing
 * of frequencies.
 */
#include "app/telemetry/model/TeleDetails.h"

#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry/model/TelemetrySetupRecords.h"
#include "app/telemetry/model/tests/TelemetryFixture.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using korr::SerialTeleChannel;
using korr::TeleDetailsReader;
using korr::test::TelemetryDefinition;

namespace {

// A unit with serial channel 1: settings, a word in two slots and a fixed byte.
struct Unit
{
    // With empty set, the count and the three slot codes start at zero while the other settings
    // keep their values, which makes a target for an import. Without the baud option, the baud
    // pointer stays null.
    explicit Unit(bool withBaud = true, bool empty = false)
    {
        header = d.add("tele1 header", 0x55, 1);
        d.add("tele1 checksum all", 1, 1);
        d.add("tele1 checksum inv", 0, 1);
        if (withBaud)
            baud = d.add("tele1 baud", 19200, 4);
        count = d.add("tele1 count", empty ? 0 : 3, 1);
        d.add("tele1 mode 9bit", 0, 1);
        d.add("tele1 mode odd", 1, 1);
        d.add("tele1 mode parity", 1, 1);
        d.add("tele1 uart enable", 1, 1);
        channelNumber = d.add("tele1 channel", 2, 1);
        d.add("tele1 chan 0", 1, 1);
        d.add("tele1 disable", 1, 1);
        // Slots 1 and 2 hold one-byte codes for 0x120 and 0x121, the two halves of a word
        // parameter where a test adds one at 0x120. Slot 3 is the fixed byte 0x41.
        data[0] = d.add("tele1 data01", empty ? 0 : 0x0120);
        data[1] = d.add("tele1 data02", empty ? 0 : 0x0121);
        data[2] = d.add("tele1 data03", empty ? 0 : 0x7F41);
    }
    // Builds a new channel from the definition on each call, so options a test adds have to be in
    // place before it. The unit has to outlive the channel, whose options belong to it.
    SerialTeleChannel channel() { return SerialTeleChannel(1, d.vdf); }
    std::vector<std::uint64_t> slots() const
    {
        std::vector<std::uint64_t> raws;
        for (vellora::Option* o : data)
            raws.push_back(TelemetryDefinition::raw(o));
        return raws;
    }

    TelemetryDefinition d;
    vellora::Option* header = nullptr;
    vellora::Option* baud = nullptr;
    vellora::Option* count = nullptr;
    vellora::Option* channelNumber = nullptr;
    vellora::Option* data[3] = {};
};

// Every value of an item: id -> bytes.
std::map<std::uint16_t, std::vector<std::uint8_t>> valuesOf(ZP5_Item* item)
{
    std::map<std::uint16_t, std::vector<std::uint8_t>> values;
    std::uint16_t ids[64] = {};
    const std::uint32_t n = ZP5_getValueList(item, ids, 64);
    // Bounded by the array as well as by the reported number, so a larger count cannot read past
    // the 64 ids.
    for (std::uint32_t i = 0; i < n && i < 64; ++i) {
        // Sized by the stored value, so comparing the bytes also checks the width: a 2 stored in
        // one byte does not equal a 2 stored in two.
        std::vector<std::uint8_t> bytes(ZP5_getValueSize(item, ids[i]));
        ZP5_getValue(item, ids[i], bytes.data(), bytes.size());
        values[ids[i]] = bytes;
    }
    return values;
}

// Low byte first, in the given number of bytes: 0x02000120 in 4 bytes becomes 20 01 00 02.
std::vector<std::uint8_t> le(std::uint64_t value, int width)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < width; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    return bytes;
}

// Includes the closing zero character, which is stored with the text: "Slot.0" takes 14 bytes for
// its 6 characters.
std::vector<std::uint8_t> utf16(const char16_t* text)
{
    std::vector<std::uint8_t> bytes;
    for (; *text; ++text)
        for (std::uint8_t b : le(*text, 2))
            bytes.push_back(b);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

struct Golden
{
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
};

void expectValues(ZP5_Item* item, const std::vector<Golden>& golden)
{
    const auto values = valuesOf(item);
    // Comparing the number of values catches any that the expected list does not name. A missing
    // value is reported and skipped, so the rest are still compared.
    EXPECT_EQ(values.size(), golden.size());
    for (const Golden& g : golden) {
        const auto found = values.find(g.id);
        if (found == values.end()) {
            ADD_FAILURE() << "no value " << g.id;
            continue;
        }
        EXPECT_EQ(found->second, g.bytes) << "value " << g.id;
    }
}

// A setup file built by hand.
struct File
{
    // The telemetry details are the item with key 198 under the root; without it the reader
    // refuses the file.
    File() { details = child(ZP5_getRoot(session.handle()), 198); }
    // Appends one item and returns the last with that key, so repeated calls give siblings in the
    // order of the calls. The reader depends on that order in the earlier layout and when it
    // chooses among a group's channels.
    static ZP5_Item* child(ZP5_Item* parent, std::uint16_t key)
    {
        ZP5_appendItems(parent, key, 1);
        return ZP5_getItem(parent, key, ZP5_INDEX_LAST);
    }
    // The stored width is the size of T, so callers cast their values to the width they mean. The
    // reader looks at it: a baud rate stored in 2 bytes counts as absent.
    template <class T>
    static void put(ZP5_Item* item, std::uint16_t id, T value)
    {
        ZP5_setValue(item, id, &value, sizeof value);
    }
    // A group covers width slots from the given slot, counted from 0. The code has the size in its
    // top byte and the address below it: 0x02000120 is 2 bytes at 0x120.
    ZP5_Item* group(std::uint16_t slot, std::uint16_t width, std::uint32_t code)
    {
        ZP5_Item* g = child(details, 100);
        put(g, 8000, slot);
        put(g, 1044, width);
        put(g, 10030, code);
        return g;
    }
    static ZP5_Item* channel(ZP5_Item* parent, const char16_t* name, std::uint32_t objectCode = 0)
    {
        ZP5_Item* c = child(parent, 107);
        ZP5_setUtf16(c, 1002, name);
        // A zero code is left out of the file, which the reader treats differently from a stored
        // one when it picks a group's parameter.
        if (objectCode)
            put(c, 10031, objectCode);
        return c;
    }
    // Every file saved this way has the same name, so in one folder a file has to be read before
    // the next one is saved.
    std::string save(const korr::testing::TempDir& dir)
    {
        const std::string path = (dir / "hand.sts").string();
        EXPECT_EQ(session.save(Zephrin5::Location::path(korr::String(path).toUtf16())), ZP5_OK);
        return path;
    }
    Zephrin5::LegacySession session;
    ZP5_Item* details = nullptr;
};

// Ends each name with a semicolon, so one comparison checks the names, their order and their
// number.
korr::String names(const std::vector<korr::String>& list)
{
    korr::String all;
    for (const korr::String& name : list)
        all += name + ";";
    return all;
}

} // namespace

TEST(TeleDetails, ExportWritesTheGoldenLayout)
{
    Unit u;
    // A 2-byte parameter over the addresses of the first two slots; this is what the expected
    // group of two slots is named after.
    u.d.parameter("RPM", 0x0120, 2);
    const korr::testing::TempDir dir;
    const std::string path = (dir / "unit.sts").string();
    u.channel().exportSetup(korr::String(path));

    Zephrin5::LegacySession file;
    ASSERT_EQ(file.openForRead(korr::String(path).toUtf16()), ZP5_OK);
    ZP5_Item* details = ZP5_getItem(ZP5_getRoot(file.handle()), 198, 0);
    ASSERT_TRUE(details);
    // " chan 0" and " disable" are never stored; 6026 is the byte count + 2.
    expectValues(details, {{6018, {0x55}},
                           {6095, {1}},
                           {6019, {0}},
                           {10011, le(19200, 4)},
                           {6020, {3}},
                           {6021, {0}},
                           {6022, {1}},
                           {6023, {1}},
                           {6024, {1}},
                           {6025, {2}},
                           {6026, {5}}});
    ASSERT_EQ(ZP5_getItemCount(details, 100), 2u);
    // The word of slots 0 and 1 as one group, the fixed byte as another.
    expectValues(ZP5_getItem(details, 100, 0), {{8000, le(0, 2)},
                                                {10030, le(0x02000120, 4)},
                                                {10031, le(0x01000120, 4)},
                                                {1044, le(2, 2)},
                                                {1002, utf16(u"Slot.0")},
                                                {1040, le(0, 2)}});
    // A fixed byte is stored as a code of size 1 with its value where the address would be. Its
    // 1040 of 1 and the value in 13502 tell it from one byte at address 0x41.
    expectValues(ZP5_getItem(details, 100, 1), {{8000, le(2, 2)},
                                                {10030, le(0x01000041, 4)},
                                                {10031, le(0x01000041, 4)},
                                                {1044, le(1, 2)},
                                                {1002, utf16(u"Slot.2")},
                                                {13502, le(0x41, 8)},
                                                {1040, le(1, 2)}});
    // One description per slot of the earlier layout, the fixed byte's short.
    ASSERT_EQ(ZP5_getItemCount(details, 107), 3u);
    expectValues(ZP5_getItem(details, 107, 2), {{8000, le(2, 2)},
                                                {1002, utf16(u"Fixed 0x41")},
                                                {10030, le(0x01000041, 4)},
                                                {10031, le(0, 4)}});
    ZP5_Item* word = ZP5_getItem(ZP5_getItem(details, 100, 0), 107, 0);
    ASSERT_TRUE(word);
    EXPECT_EQ(Zephrin5::Item(word).utf16(1002), u"RPM");
}

TEST(TeleDetails, AnExportedChannelImportsIntoAFreshCalibration)
{
    Unit source;
    source.d.parameter("RPM", 0x0120, 2);
    const korr::testing::TempDir dir;
    const korr::String path((dir / "unit.sts").string());
    source.channel().exportSetup(path);

    struct Case
    {
        const char* what;
        std::uint32_t rpmAddress; // 0: the definition lacks it
        std::vector<std::uint64_t> slots;
        const char* missing;
    };
    // Import finds the parameter by name in the target's definition, ignoring case, and takes the
    // address from there. A parameter moved to 0x300 therefore gives 0x0300 and 0x0301, one byte
    // for each slot, and not the addresses in the file. The fixed byte does not depend on any
    // parameter.
    const Case cases[] = {
        {"the same definition", 0x0120, {0x0120, 0x0121, 0x7F41}, ""},
        {"a moved parameter", 0x0300, {0x0300, 0x0301, 0x7F41}, ""},
        // The 16-bit form holds addresses up to 0x1FFF: the slots are emptied
        // rather than given another address.
        {"a parameter moved out of reach", 0x3000, {0x0000, 0x0000, 0x7F41}, ""},
        // The group's first slot keeps the stored code (2 bytes at 0x120).
        {"a missing parameter", 0, {0x2120, 0x0000, 0x7F41}, "RPM;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Slots and count start at zero here and the header is cleared below, so the values
        // checked afterwards can only come from the file.
        Unit target(true, true);
        if (c.rpmAddress)
            target.d.parameter("rpm", c.rpmAddress, 2);
        TelemetryDefinition::set(target.header, 0);
        std::vector<korr::String> missing;
        SerialTeleChannel channel = target.channel();
        channel.importSetup(path, missing, target.d.vdf);
        EXPECT_EQ(target.slots(), c.slots);
        EXPECT_EQ(names(missing), korr::String(c.missing));
        EXPECT_EQ(TelemetryDefinition::raw(target.header), 0x55u);
        EXPECT_EQ(TelemetryDefinition::raw(target.baud), 19200u);
        // The stored count is taken as it is: it stays 3 even in the case where the first two
        // slots are emptied.
        EXPECT_EQ(TelemetryDefinition::raw(target.count), 3u);
        EXPECT_EQ(TelemetryDefinition::raw(target.channelNumber), 2u);
    }
}

TEST(TeleDetails, WithoutABaudOptionTheFileHoldsNoBaud)
{
    const korr::testing::TempDir dir;
    // No baud option: no 10011, read back as 9600.
    {
        Unit u(false);
        const korr::String path((dir / "nobaud.sts").string());
        u.channel().exportSetup(path);
        Zephrin5::LegacySession file;
        ASSERT_EQ(file.openForRead(path.toUtf16()), ZP5_OK);
        // A size of 0 means that the item has no such value.
        EXPECT_EQ(ZP5_getValueSize(ZP5_getItem(ZP5_getRoot(file.handle()), 198, 0), 10011), 0u);
        TeleDetailsReader reader(u.d.vdf);
        reader.read(path);
        EXPECT_EQ(reader.header().baud, 9600u);
        std::vector<korr::String> missing;
        // This unit adds no parameter, so the slots have to survive the round trip by their stored
        // codes alone. Import also has to cope with having no baud option to write to.
        const std::vector<std::uint64_t> slots = u.slots();
        SerialTeleChannel channel = u.channel();
        channel.importSetup(path, missing, u.d.vdf);
        EXPECT_EQ(u.slots(), slots);
    }
}

TEST(TeleDetails, AFailedSaveNamesThePathAndLeavesNoFile)
{
    Unit u;
    const korr::testing::TempDir dir;
    // The folder is missing, so the save has to fail. The error must carry the path, which is how
    // the user learns which file was not written.
    const std::filesystem::path path = dir / "no such folder" / "unit.sts";
    try {
        u.channel().exportSetup(korr::String(path.string()));
        ADD_FAILURE() << "reported as saved";
    } catch (const korr::Exception& e) {
        EXPECT_NE(e.message().find(korr::String(path.string())), korr::String::npos)
            << e.message().toUtf8();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TeleDetails, ImportErrorsChangeNoOption)
{
    const korr::testing::TempDir dir;
    Unit u;
    const korr::String good((dir / "good.sts").string());
    u.channel().exportSetup(good);
    const korr::String noDetails((dir / "other.sts").string());
    {
        Zephrin5::LegacySession other;
        // A valid store whose only item has a neighbouring key, so opening it works and the search
        // for the details is what fails.
        File::child(other.currentItem(), 197);
        ASSERT_EQ(other.save(Zephrin5::Location::path(noDetails.toUtf16())), ZP5_OK);
    }
    korr::testing::writeFile(dir / "text.sts", "not a store");

    // An unbound definition: the same names, no calibration.
    vellora::Vdf unbound;
    struct Case
    {
        korr::String path;
        const vellora::Vdf* definition;
        const char* message;
    };
    // A missing file and a file that is no store give the same message. In the last case the file
    // is good and the channel has its calibration, so the error comes from the definition handed
    // to the import.
    const Case cases[] = {
        {korr::String((dir / "absent.sts").string()), &u.d.vdf, "Failed to open file"},
        {korr::String((dir / "text.sts").string()), &u.d.vdf, "Failed to open file"},
        {noDetails, &u.d.vdf, "Failed to locate telemetry details in the file"},
        {good, &unbound, "Calibration is not bound to ECU definition."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Differs from the 0x0120 in the good file, so an import that wrote slots before failing
        // would be noticed. The change count is taken after this write, which itself may raise it.
        TelemetryDefinition::set(u.data[0], 0x0777);
        const std::uint32_t changes = u.d.calibration.changeCount();
        std::vector<korr::String> missing{korr::String("before")};
        SerialTeleChannel channel = u.channel();
        try {
            channel.importSetup(c.path, missing, *c.definition);
            ADD_FAILURE() << "no error";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String(c.message));
        }
        EXPECT_EQ(u.d.calibration.changeCount(), changes);
        EXPECT_EQ(TelemetryDefinition::raw(u.data[0]), 0x0777u);
    }
}

TEST(TeleDetailsReader, SlotGroupsFillTheTableOnlyInside)
{
    const korr::testing::TempDir dir;
    TelemetryDefinition d;
    d.parameter("RPM", 0x0120, 2);
    d.parameter("Odo", 0x0200, 4);

    // No 6026: an empty table that nothing fills.
    {
        File f;
        File::channel(f.group(0, 2, 0x02000120), u"RPM");
        TeleDetailsReader reader(d.vdf);
        reader.read(korr::String(f.save(dir)));
        // The table's size comes from 6026 alone. The group in the file does not enlarge it, and
        // asking for a slot outside gives an empty entry instead of an error.
        EXPECT_EQ(reader.slotCount(), 0u);
        EXPECT_EQ(reader.slot(0), korr::TeleSlotEntry{});
    }
    // A group running past the table fills only the slots inside; a
    // fixed value counts only with 1040 = 1.
    {
        File f;
        // Read as the size of the table as it stands: 3 gives slots 0 to 2.
        File::put(f.details, 6026, std::uint8_t(3));
        // Four bytes from slot 1 would reach slot 4, so only the first two of them land in the
        // table.
        File::channel(f.group(1, 4, 0x04000200), u"Odo", 0x04000200);
        // With 1040 at 2, the value in 13502 is ignored and the code is read as an address: one
        // byte at 0x41.
        ZP5_Item* notFixed = f.group(0, 1, 0x01000041);
        File::put(notFixed, 13502, std::uint64_t(0x41));
        File::put(notFixed, 1040, std::uint16_t(2));
        ZP5_Item* fixed = f.group(2, 1, 0x01000042);
        File::put(fixed, 13502, std::uint64_t(0x42));
        File::put(fixed, 1040, std::uint16_t(1));
        TeleDetailsReader reader(d.vdf);
        reader.read(korr::String(f.save(dir)));
        ASSERT_EQ(reader.slotCount(), 3u);
        EXPECT_FALSE(reader.slot(0).fixed);
        EXPECT_EQ(reader.slot(0).code, vellora::EcuComCode(0x41, 1));
        EXPECT_EQ(reader.slot(1).object, d.vdf.findParameter("Odo"));
        // Without 6055 the stream sends the long's top byte first.
        EXPECT_EQ(reader.slot(1).code, vellora::EcuComCode(0x0203, 1));
        // The fixed byte replaces the whole entry, so nothing of the long stays behind in this
        // slot.
        EXPECT_EQ(reader.slot(2).object, nullptr);
        EXPECT_TRUE(reader.slot(2).fixed) << "the later group wins slot 2";
        EXPECT_EQ(reader.slot(2).fixedValue, 0x42u);
        EXPECT_EQ(reader.slot(3), korr::TeleSlotEntry{});
    }
}

TEST(TeleDetailsReader, TheChannelChoiceOfAGroup)
{
    const korr::testing::TempDir dir;
    TelemetryDefinition d;
    vellora::Parameter* rpm = d.parameter("RPM", 0x0120, 2);
    vellora::Parameter* odo = d.parameter("Odo", 0x0120, 4);
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char16_t*, std::uint32_t>> channels;
        vellora::EcuObject* chosen;
        const char* missing;
    };
    // The first channel whose name the definition knows is chosen, and a later one takes its place
    // only if the first came without an object code. Names that are not found are listed as
    // missing even when another channel is chosen. The list compares exact spelling, so "Gone" and
    // "GONE" both appear, but a second "Gone" does not.
    const Case cases[] = {
        {"the first with a parameter", {{u"Gone", 0}, {u"rpm", 0x02000120}}, rpm, "Gone;"},
        {"a later, larger object code over a small one",
         {{u"RPM", 0}, {u"Odo", 0x04000120}},
         odo,
         ""},
        {"a first choice with a code keeps", {{u"RPM", 0x02000120}, {u"Odo", 0x04000120}}, rpm, ""},
        {"a name missing twice is listed once",
         {{u"Gone", 0}, {u"GONE", 0}, {u"Gone", 0}},
         nullptr,
         "Gone;GONE;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File f;
        File::put(f.details, 6026, std::uint8_t(2));
        // The group's code stands for both of its slots and is what slot 0 falls back to when no
        // channel names a known parameter.
        ZP5_Item* g = f.group(0, 2, 0x02000120);
        for (const auto& [name, code] : c.channels)
            File::channel(g, name, code);
        TeleDetailsReader reader(d.vdf);
        reader.read(korr::String(f.save(dir)));
        EXPECT_EQ(reader.slot(0).object, c.chosen);
        EXPECT_EQ(names(reader.missing()), korr::String(c.missing));
        if (!c.chosen) {
            EXPECT_EQ(reader.slot(0).code, vellora::EcuComCode(0x0120, 2))
                << "the group's code without a parameter";
        }
    }
}

TEST(TeleDetailsReader, TheEarlierLayoutCountsPositions)
{
    const korr::testing::TempDir dir;
    TelemetryDefinition d;
    vellora::Parameter* rpm = d.parameter("RPM", 0x0120, 2);
    File f;
    File::put(f.details, 6026, std::uint8_t(3));
    File::put(f.details, 10011, std::uint16_t(19200));
    File::put(f.details, 6018, std::uint8_t(0x55));
    // Without groups, the position of an item is its slot. An unknown name still uses up its
    // position: the first "Gone" leaves slot 0 empty and "rpm" lands in slot 1. The table has 3
    // slots, so the fourth item is dropped.
    File::channel(f.details, u"Gone");
    File::channel(f.details, u"rpm");
    File::channel(f.details, u"Gone");
    File::channel(f.details, u"RPM"); // past the table
    TeleDetailsReader reader(d.vdf);
    reader.read(korr::String(f.save(dir)));
    EXPECT_EQ(reader.header().baud, 9600u) << "a 2-byte baud counts as absent";
    EXPECT_EQ(reader.header().header, 0x55);
    EXPECT_EQ(reader.slot(0), korr::TeleSlotEntry{});
    EXPECT_EQ(reader.slot(1).object, rpm);
    // These items hold no code, so size and address come from the parameter in the definition.
    EXPECT_EQ(reader.slot(1).code, vellora::EcuComCode(0x0120, 2));
    // The group layout lists a repeated name once, while here each item adds its own entry.
    EXPECT_EQ(names(reader.missing()), korr::String("Gone;Gone;")) << "once per item";
}

TEST(TeleDetailsReader, TheSessionIsClosedOnEveryPath)
{
    const korr::testing::TempDir dir;
    TelemetryDefinition d;
    File good;
    File::put(good.details, 6026, std::uint8_t(1));
    const korr::String goodPath(good.save(dir));
    // A store that opens but has no details, so the reader fails after the session is already
    // open.
    Zephrin5::LegacySession empty;
    const korr::String emptyPath((dir / "empty.sts").string());
    ASSERT_EQ(empty.save(Zephrin5::Location::path(emptyPath.toUtf16())), ZP5_OK);
    for (const korr::String& path :
         {goodPath, emptyPath, korr::String((dir / "absent.sts").string())}) {
        SCOPED_TRACE(path.toUtf8());
        Zephrin5::LegacySession session;
        TeleDetailsReader reader(d.vdf);
        // Two of the three paths throw. The error itself does not matter here, only that the
        // caller's session has been closed when read is left.
        try {
            reader.read(session, Zephrin5::Location::path(path.toUtf16()));
        } catch (const korr::Exception&) {
        }
        EXPECT_EQ(session.handle(), nullptr);
    }
}

TEST(TelemetrySetupRecords, ParseFrequency)
{
    struct Case
    {
        const char* text;
        double value;
        bool ok;
    };
    // The unit may be in any case and may follow the number without a space, and a bare number
    // counts as hertz. Text without a number, or with a second decimal point, gives 0 and a false
    // flag.
    const Case cases[] = {{"500 kHz", 500000, true}, {"1 MHz", 1000000, true},
                          {"1.5mhz", 1500000, true}, {"250", 250, true},
                          {"125 Hz ", 125, true},    {"kHz", 0, false},
                          {"1.2.3 kHz", 0, false},   {"", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of what is expected, so the test fails if the function leaves the
        // flag untouched.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(korr::parseFrequency(korr::String(c.text), ok), c.value);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(TelemetrySetupRecords, ScalingRecordsTakeTheKeyOfTheirConversion)
{
    TelemetryDefinition d;
    vellora::Parameter* linear = d.parameter("Lin", 0x0100, 2);
    linear->setFactor(0.5);
    linear->setMask(0xFF00);
    vellora::Parameter* divided = d.parameter("Div", 0x0102, 2);
    divided->setDenominator(vellora::Var::ofDouble(4));
    vellora::Parameter* tabled = d.parameter("Tab", 0x0104, 2);
    auto table = std::make_shared<vellora::FunctionTable>();
    // One entry, 4 to 2.0, which should appear as one item with key 108 under the record.
    table->append(vellora::Var(std::uint64_t(4), vellora::VarType::UInt16),
                  vellora::Var::ofDouble(2.0));
    tabled->setFunctionTable(table);
    struct Case
    {
        vellora::Parameter* object;
        bool secondFlag;
        std::uint16_t key;
        const char16_t* name;
        std::uint64_t mask; // 0: none stored
    };
    // The kind of conversion selects the key: 101 for a factor, 288 for a denominator and 102 for
    // a function table, whose name also ends in _FT instead of _SC. The last argument decides how
    // a mask is stored: 0xFF00 is moved down to 0xFF when it is false and kept in place when it is
    // true.
    const Case cases[] = {
        {linear, false, 101, u"Lin_SC", 0xFF},
        {linear, true, 101, u"Lin_SC", 0xFF00},
        {divided, false, 288, u"Div_SC", 0},
        {tabled, false, 102, u"Tab_FT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Zephrin5::LegacySession session;
        // The returned bookmark leads to the new record, so that a parameter reference can link to
        // it. Writing moves the session to the record and has to move it back, or the next record
        // would end up inside this one.
        const std::int32_t bookmark =
            korr::writeScalingRecord(session, *c.object, true, 8, c.secondFlag);
        ZP5_Item* item = ZP5_getItem(session.currentItem(), c.key, 0);
        ASSERT_TRUE(item) << c.key;
        EXPECT_EQ(ZP5_getBookmark(session.handle(), bookmark), item);
        EXPECT_EQ(session.currentItem(), ZP5_getRoot(session.handle())) << "back at the parent";
        EXPECT_EQ(Zephrin5::Item(item).utf16(1002), c.name);
        // Starts at 0 because a mask that is absent leaves the variable untouched.
        std::uint64_t mask = 0;
        EXPECT_EQ(ZP5_getValue(item, 13500, &mask, 8), c.mask ? 8u : 0u);
        EXPECT_EQ(mask, c.mask);
        std::uint8_t first = 0;
        ASSERT_EQ(ZP5_getValue(item, 1010, &first, 1), 1u);
        EXPECT_EQ(first, 1);
        if (c.key == 102) {
            EXPECT_EQ(ZP5_getItemCount(item, 108), 1u);
        }
    }
}

TEST(TelemetrySetupRecords, ParameterReferencesAndRanges)
{
    TelemetryDefinition d;
    vellora::Parameter* rpm = d.parameter("RPM", 0x0120, 2);
    Zephrin5::LegacySession session;
    ZP5_Item* root = session.currentItem();
    ZP5_appendItems(root, 50, 1);
    // References name their target by bookmark, so the item has to exist and be marked before the
    // reference is written.
    const std::int32_t target = ZP5_createBookmark(ZP5_getItem(root, 50, 0));
    // The bookmark 99 was not created in this session. That link is left out without an error, and
    // the code and the other link are still written.
    korr::writeParameterReference(session, *rpm, target, 99, vellora::EcuComCode(0x0120, 2), 3);
    korr::writeParameterReference(session, *rpm, -1, -1, vellora::EcuComCode(0x41, 0x41), 2);
    ZP5_Item* withCode = ZP5_getItem(root, 107, 0);
    ZP5_Item* fixed = ZP5_getItem(root, 107, 1);
    ASSERT_TRUE(withCode && fixed);
    std::uint32_t code = 0;
    ZP5_getValue(withCode, 10030, &code, 4);
    // The size stands above a 16-bit address: 0x02 for two bytes, then 0x0120.
    EXPECT_EQ(code, 0x020120u) << "the 24-bit form for kind 3";
    ZP5_getValue(fixed, 10030, &code, 4);
    EXPECT_EQ(code, 0x7F41u) << "a fixed byte in the 16-bit form";
    EXPECT_EQ(ZP5_getReference(withCode, 1), ZP5_getItem(root, 50, 0));
    EXPECT_EQ(ZP5_getReference(withCode, 65), nullptr) << "an unresolved bookmark links nothing";

    ZP5_appendItems(root, 60, 1);
    // The range goes into the session's current item and adds none of its own, so the session has
    // to be moved to the item that should receive it.
    ASSERT_TRUE(session.setCurrentItem(ZP5_getItem(root, 60, 0)));
    // The value is given as unsigned bits with a signed 16-bit type. It must be read through that
    // type to come out as -5 and not as a huge positive number.
    korr::writeRange(session, vellora::Var(std::uint64_t(-5), vellora::VarType::Int16),
                     vellora::Var::ofDouble(7.5));
    ZP5_Item* range = session.currentItem();
    double minimum = 0;
    ASSERT_EQ(ZP5_getValue(range, 1005, &minimum, 8), 8u);
    EXPECT_DOUBLE_EQ(minimum, -5.0);
    // The minimum is stored twice, as a double in 1005 and with its integer type and bits in 6059
    // and 13503.
    EXPECT_EQ(ZP5_getValueSize(range, 6059), 1u) << "an integer minimum keeps its type";
    EXPECT_EQ(ZP5_getValueSize(range, 13503), 8u);
    EXPECT_EQ(ZP5_getValueSize(range, 6061), 0u) << "a double maximum needs none";
}
