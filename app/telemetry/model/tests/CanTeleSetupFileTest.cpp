/*
 * Checks the setup file of a CAN channel: what exportSetup writes, what importSetup puts back, and
 * what both do when they fail. Transmitter supplies a channel with a gap and an unused message,
 * and the fixture a folder that is removed after each test. Written files are also opened directly
 * through a session, going from the root into item 198 and its child items, so the stored values
 * are checked apart from the import. Import tests empty or change a receiving definition first and
 * then compare its raw option values.
 */
#include "app/telemetry/model/CanTeleChannel.h"

#include "app/telemetry/model/tests/CanTelemetryFixture.h"
#include "app/telemetry/model/tests/DemoUnitFixture.h"
#include "ecu/objects/Enumeration.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using korr::CanTeleChannel;
using korr::test::choiceOption;
using korr::test::codeOption;
using korr::test::TelemetryDefinition;

namespace {

namespace fs = std::filesystem;

// The options of a CAN channel 1 with messages 1, 2 and 4 (3 a gap).
struct Transmitter : TelemetryDefinition
{
    // Entries 1 and 2 both read 500000, which lets the round trip show which of two equal choices
    // the import takes.
    vellora::Option* speed =
        choiceOption(*this, "ctele1 speed", {"250 kHz", "500 kHz", "0.5 MHz", "1 MHz"}, 1);
    vellora::Option* bitRate = option("ctele1 bit rate", 3, 4, 500000);
    vellora::Option* rate = add("ctele1 rate", 50);
    vellora::Option* enable = add("ctele1 enable", 1, 1);
    vellora::Parameter* gear = parameter("Gear", 0x100, 1);
    vellora::Parameter* speedValue = parameter("Engine Speed", 0x102, 2);
    vellora::Parameter* speedAlias = parameter("Engine Speed Copy", 0x102, 2);
    // Message 1: a byte, a standard identifier.
    vellora::Option* gearSlot = codeOption(*this, "ctele1 m01b1", 0x100, 1);
    vellora::Option* id1 = add("ctele1 id01", 0x123 << 5);
    // Message 2: a word at offset 4 sent least significant byte first (byte
    // number 5), a fixed byte at offset 5, extended.
    // (held as a plain 24-bit number, as definition files may keep a code)
    vellora::Option* word3 = option("ctele1 m02w3", 24, 3, korr::test::code24(0x102, 2));
    // Byte number 6 starts at offset 5, inside the word that starts at offset 4. The starts
    // differ, so both slots are accepted and exported.
    vellora::Option* fixed = option("ctele1 m02b6", 27, 2, 0x7F41);
    vellora::Option* flag5 = add("ctele1 m02.5 lsb", 1, 1);
    vellora::Option* id2 = add("ctele1 id02", 0x7FF << 5);
    vellora::Option* ext2 = add("ctele1 id02 ext", 1, 1);
    vellora::Option* bytes2 = add("ctele1 m02 bytes", 6, 1);
    vellora::Option* rate2 = add("ctele1 m02 rate", 20);
    vellora::Option* disable2 = add("ctele1 m02 disable", 1, 1);
    // Message 4: nothing used.
    vellora::Option* unused = codeOption(*this, "ctele1 m04w1", 0, 0);
    vellora::Option* bytes4 = add("ctele1 m04 bytes", 2, 1);
};

class CanTeleSetupFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side out of each other's folder.
        folder_ = fs::temp_directory_path() / ("cts-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    korr::String path(const char* name) const
    {
        return korr::String::fromUtf8((folder_ / name).string());
    }

    fs::path folder_;
};

template <class T>
std::optional<T> stored(const Zephrin5::LegacySession& session, std::uint16_t vid)
{
    T out{};
    // The answer has to equal the size of T, so a missing value and one of another width both come
    // back as nullopt. The type a caller names is therefore part of the check.
    if (ZP5_getValue(session.currentItem(), vid, &out, sizeof out) != sizeof out)
        return std::nullopt;
    return out;
}

std::string nameOf(const Zephrin5::LegacySession& session)
{
    return korr::String::fromUtf16(session.getString(1002).data(), session.getString(1002).size())
        .toStdString();
}

} // namespace

TEST_F(CanTeleSetupFile, WritesTheChannelItems)
{
    Transmitter t;
    CanTeleChannel channel(1, t.vdf);
    ASSERT_EQ(channel.messageCount(), 4u);
    const korr::String file = path("setup.cts");
    channel.exportSetup(file);

    Zephrin5::LegacySession s;
    ASSERT_EQ(s.openForRead(file.toUtf16()), ZP5_OK);
    ASSERT_TRUE(s.enterItem(198, 0));
    EXPECT_EQ(s.versionText(), "00V01");
    EXPECT_EQ(stored<std::int32_t>(s, 10013), 500000);
    EXPECT_EQ(stored<double>(s, 12003), 500000.0);
    EXPECT_EQ(stored<double>(s, 1150), 50.0);
    EXPECT_EQ(stored<std::uint8_t>(s, 1097), 1);
    EXPECT_EQ(s.childCount(100), 3u) << "the unused word of message 4 is left out";
    EXPECT_EQ(s.childCount(107), 3u) << "one parameter at 0x100, two at 0x102, none for 0x41";
    EXPECT_EQ(s.childCount(101), 3u);

    const struct
    {
        const char* name;
        // For a parameter the size stands above the 16 address bits: 2 bytes at 0x102 give
        // 0x020102. The fixed byte keeps its raw option value 0x7F41.
        std::uint32_t code;
        // The mask has one bit for each byte the slot covers: the word at offset 4 sets bits 4 and
        // 5, 0x30, the byte at offset 5 sets bit 5, 0x20. The order is 1 for the word, whose lsb
        // flag is set.
        std::uint8_t kind, type, mask, order;
        std::uint16_t offset;
        // A slot item carries one of the two identifiers and lacks the other. The standard one is
        // shifted left by 5, the extended one by 3, so 0x7FF, held in its option as 0x7FF << 5, is
        // stored as 0x3FF8.
        std::optional<std::uint16_t> standard;
        std::optional<std::uint32_t> extended;
    } slots[] = {
        {"CAN0 Byte1", 0x010100, 3, 11, 0x01, 0, 0, 0x123 << 5, std::nullopt},
        {"CAN1 Word3", 0x020102, 3, 7, 0x30, 1, 4, std::nullopt, 0x7FF << 3},
        {"CAN1 Byte6", 0x7F41, 2, 11, 0x20, 0, 5, std::nullopt, 0x7FF << 3},
    };
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(s.enterItem(100, i));
        const auto& e = slots[i];
        // The number after CAN is the message's index, one below its number, while Byte and Word
        // keep the number from the option's name: m02w3 becomes "CAN1 Word3".
        EXPECT_EQ(nameOf(s), e.name);
        EXPECT_EQ(stored<std::uint32_t>(s, 10030), e.code) << e.name;
        EXPECT_EQ(stored<std::uint8_t>(s, 6062), e.kind) << e.name;
        EXPECT_EQ(stored<std::uint8_t>(s, 6050), e.type) << e.name;
        EXPECT_EQ(stored<std::uint16_t>(s, 8000), e.offset) << e.name;
        EXPECT_EQ(stored<std::uint8_t>(s, 6045), e.order) << e.name;
        EXPECT_EQ(stored<std::uint8_t>(s, 1090), e.mask) << e.name;
        EXPECT_EQ(stored<std::uint16_t>(s, 1124), e.standard) << e.name;
        EXPECT_EQ(stored<std::uint32_t>(s, 1144), e.extended) << e.name;
        // Items are entered from the current one, so without stepping back to item 198 the next
        // enterItem would look inside this slot item.
        s.leaveItem();
    }
    // The parameter items name the parameters and lead to their slot items.
    ASSERT_TRUE(s.enterItem(107, 1));
    EXPECT_EQ(nameOf(s), "Engine Speed");
    ASSERT_TRUE(s.followReference(1));
    EXPECT_EQ(nameOf(s), "CAN1 Word3");
    // Following the reference moved the position to a slot item, so the way to item 198 starts
    // again at the root.
    s.gotoRoot();
    ASSERT_TRUE(s.enterItem(198, 0));

    ASSERT_EQ(s.childCount(122), 4u) << "one per message list entry, gaps included";
    ASSERT_TRUE(s.enterItem(122, 1));
    EXPECT_EQ(stored<std::uint16_t>(s, 1041), 6);
    // Here the rate is a 64-bit integer, while the channel's own rate above is a double under the
    // same number. Both take eight bytes, so the size test in stored cannot tell them apart; the
    // type named here has to match.
    EXPECT_EQ(stored<std::int64_t>(s, 1150), 20);
    // The file holds the opposite of the option: 'disable' is 1, so the stored value is 0.
    EXPECT_EQ(stored<std::uint8_t>(s, 1097), 0) << "disabled";
    s.leaveItem();
    ASSERT_TRUE(s.enterItem(122, 2));
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(s.getValue(1041, bytes)) << "the gap has no values";
}

TEST_F(CanTeleSetupFile, RoundTripsIntoAnotherDefinitionByParameterName)
{
    Transmitter t;
    const korr::String file = path("setup.cts");
    CanTeleChannel(1, t.vdf).exportSetup(file);

    // The receiving definition: the word's parameters moved, "Gear" gone,
    // every setting and slot of messages 1 and 2 emptied, message 4 with a
    // used slot of its own.
    Transmitter r;
    // Both parameters at the word's address move together, so whichever name the import looks up
    // leads to 0x200.
    r.speedValue->setAddress(0x200, 2);
    r.gear->setName("Gear Old");
    r.speedAlias->setAddress(0x200, 2);
    for (vellora::Option* o : {r.gearSlot, r.word3, r.flag5, r.id2, r.ext2, r.bytes2, r.rate2,
                               r.disable2, r.fixed, r.id1, r.bitRate, r.rate, r.enable})
        TelemetryDefinition::set(o, 0);
    TelemetryDefinition::set(r.speed, 3);
    // Added before the channel is built, since the constructor collects the options.
    vellora::Option* kept = codeOption(r, "ctele1 m04w2", 0x180, 2);
    CanTeleChannel channel(1, r.vdf);
    std::vector<korr::String> missing;
    channel.importSetup(file, missing);

    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing.front(), korr::String("Gear"));
    EXPECT_EQ(TelemetryDefinition::raw(r.speed), 2u) << "the last entry reading 500000";
    EXPECT_EQ(TelemetryDefinition::raw(r.bitRate), 500000u);
    EXPECT_EQ(TelemetryDefinition::raw(r.rate), 50u);
    EXPECT_EQ(TelemetryDefinition::raw(r.enable), 1u);
    EXPECT_EQ(TelemetryDefinition::raw(r.fixed), 0x7F41u);
    EXPECT_EQ(TelemetryDefinition::raw(r.id1), 0x123u << 5);
    vellora::EcuComCode moved(0x200, 0);
    moved.setSize(2);
    EXPECT_EQ(TelemetryDefinition::raw(r.word3), *moved.encode24()) << "the new address";
    EXPECT_EQ(TelemetryDefinition::raw(r.gearSlot), TelemetryDefinition::raw(t.gearSlot))
        << "a missing name keeps the file's code";
    EXPECT_EQ(TelemetryDefinition::raw(r.flag5), 1u);
    EXPECT_EQ(TelemetryDefinition::raw(r.id2), 0x7FFu << 5);
    // The sending option held 1: the import writes 255 for an extended message instead of copying
    // the raw value.
    EXPECT_EQ(TelemetryDefinition::raw(r.ext2), 255u);
    EXPECT_EQ(TelemetryDefinition::raw(r.bytes2), 6u);
    EXPECT_EQ(TelemetryDefinition::raw(r.rate2), 20u);
    EXPECT_EQ(TelemetryDefinition::raw(r.disable2), 1u);
    // Message 4: named by no slot item, so its slots stay; its kind-122
    // item holds its byte count.
    vellora::EcuComCode keptCode(0x180, 0);
    keptCode.setSize(2);
    EXPECT_EQ(TelemetryDefinition::raw(kept), *keptCode.encode24());
    EXPECT_EQ(TelemetryDefinition::raw(r.bytes4), 2u);
}

TEST_F(CanTeleSetupFile, MessagesTheFileDoesNotDescribeAreReset)
{
    // A file written from a channel with message 1 only.
    TelemetryDefinition small;
    codeOption(small, "ctele1 m01w1", 0x100, 2);
    small.parameter("Engine Speed", 0x100, 2);
    const korr::String file = path("small.cts");
    CanTeleChannel(1, small.vdf).exportSetup(file);
    {
        // Without identifier options the slot item carries identifier 0.
        Zephrin5::LegacySession s;
        ASSERT_EQ(s.openForRead(file.toUtf16()), ZP5_OK);
        ASSERT_TRUE(s.enterItem(198, 0) && s.enterItem(100, 0));
        // An absent value would give nullopt, so 0 here proves that the identifier was written.
        EXPECT_EQ(stored<std::uint16_t>(s, 1124), 0);
    }

    TelemetryDefinition d;
    d.parameter("Engine Speed", 0x100, 2);
    // The addresses from 0x300 up differ from the file's 0x100, which tells a rewritten slot from
    // a kept one.
    vellora::Option* w1 = codeOption(d, "ctele1 m01w1", 0x300, 2);
    vellora::Option* w2 = codeOption(d, "ctele1 m01w2", 0x302, 2);
    vellora::Option* rate1 = d.add("ctele1 m01 rate", 7);
    vellora::Option* bytes1 = d.add("ctele1 m01 bytes", 4, 1);
    vellora::Option* disable1 = d.add("ctele1 m01 disable", 1, 1);
    vellora::Option* w = codeOption(d, "ctele1 m02w1", 0x304, 2);
    vellora::Option* id2 = d.add("ctele1 id02", 0x55 << 5);
    vellora::Option* rate2 = d.add("ctele1 m02 rate", 9);
    vellora::Option* bytes2 = d.add("ctele1 m02 bytes", 5, 1);
    vellora::Option* disable2 = d.add("ctele1 m02 disable", 1, 1);
    CanTeleChannel channel(1, d.vdf);
    std::vector<korr::String> missing;
    channel.importSetup(file, missing);
    EXPECT_TRUE(missing.empty());

    // Message 1 is named: every slot rewritten, the unlisted one with 0; its
    // item without values gives byte count 8 and keeps rate and enable.
    vellora::EcuComCode code(0x100, 0);
    code.setSize(2);
    EXPECT_EQ(TelemetryDefinition::raw(w1), *code.encode24());
    EXPECT_EQ(TelemetryDefinition::raw(w2), 0u);
    EXPECT_EQ(TelemetryDefinition::raw(bytes1), 8u);
    EXPECT_EQ(TelemetryDefinition::raw(rate1), 7u);
    EXPECT_EQ(TelemetryDefinition::raw(disable1), 1u);
    // Message 2 is past the file's messages: its settings are zeroed, its
    // slots kept. (A message without identifier options would keep its
    // identifier: there is nothing to write it to.)
    EXPECT_EQ(TelemetryDefinition::raw(id2), 0u);
    EXPECT_EQ(TelemetryDefinition::raw(rate2), 0u);
    EXPECT_EQ(TelemetryDefinition::raw(bytes2), 0u);
    EXPECT_EQ(TelemetryDefinition::raw(disable2), 0u);
    EXPECT_NE(TelemetryDefinition::raw(w), 0u);
}

TEST_F(CanTeleSetupFile, FilesItCannotUseChangeNothing)
{
    Transmitter t;
    CanTeleChannel channel(1, t.vdf);
    std::vector<korr::String> missing;

    // Turns the outcome into text, so that one test can go through several failing files and look
    // at the options afterwards.
    const auto failure = [&](const korr::String& file) -> std::string {
        try {
            channel.importSetup(file, missing);
        } catch (const korr::Exception& e) {
            return e.message().toStdString();
        }
        return "no failure";
    };
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the import opens the file.
    std::ofstream(folder_ / "text.cts") << "not a storage file";
    EXPECT_EQ(failure(path("text.cts")), "Failed to open file");
    EXPECT_EQ(failure(path("absent.cts")), "Failed to open file");

    Zephrin5::LegacySession other;
    // A proper storage file without item 198: it opens, and the import fails one step later, with
    // another message.
    ASSERT_EQ(other.save(Zephrin5::Location::path(path("empty.cts").toUtf16())), ZP5_OK);
    EXPECT_EQ(failure(path("empty.cts")), "Failed to locate telemetry details in the file");

    // A slot item named "CAN" without a number.
    Zephrin5::LegacySession bad;
    ZP5_appendItems(bad.currentItem(), 198, 1);
    ASSERT_TRUE(bad.enterItem(198, 0));
    ZP5_appendItems(bad.currentItem(), 100, 1);
    ASSERT_TRUE(bad.enterItem(100, 0));
    bad.setString(1002, u"CANx Byte1");
    bad.gotoRoot();
    ASSERT_EQ(bad.save(Zephrin5::Location::path(path("bad.cts").toUtf16())), ZP5_OK);
    EXPECT_NE(failure(path("bad.cts")).find("Converting"), std::string::npos);

    // The channel and the missing list are shared by all the failed imports above, so one look at
    // the end covers them together.
    EXPECT_EQ(TelemetryDefinition::raw(t.rate), 50u);
    EXPECT_EQ(TelemetryDefinition::raw(t.id1), 0x123u << 5);
    EXPECT_TRUE(missing.empty());
}

TEST_F(CanTeleSetupFile, AnExportThatFailsLeavesNoFileAndSaysWhy)
{
    TelemetryDefinition wide;
    codeOption(wide, "ctele1 m01w1", 0x100, 4);
    const korr::String file = path("wide.cts");
    try {
        CanTeleChannel(1, wide.vdf).exportSetup(file);
        ADD_FAILURE() << "a 4-byte value was exported";
    } catch (const korr::InvalidCTeleSetup& e) {
        EXPECT_EQ(e.message(), korr::String("Cannot export values larger than 2 bytes"));
    }
    // No partial setup may stay behind that a later import could take for a complete one.
    EXPECT_FALSE(fs::exists(folder_ / "wide.cts"));

    Transmitter t;
    // The folder "missing" is never created, so here the save itself fails, and the message has to
    // name the path.
    const korr::String unwritable = path("missing/setup.cts");
    try {
        CanTeleChannel(1, t.vdf).exportSetup(unwritable);
        ADD_FAILURE() << "a save into a missing folder answered as saved";
    } catch (const korr::Exception& e) {
        EXPECT_NE(e.message().toStdString().find(unwritable.toStdString()), std::string::npos);
    }
}

// The demo unit's channel 1: its setup file is the committed golden file, and
// imported into a fresh calibration whose CAN options were emptied it gives
// every option back.
TEST_F(CanTeleSetupFile, TheDemoUnitsChannelMatchesItsGoldenFileAndRoundTrips)
{
    korr::test::DemoUnit demo;
    korr::CanTeleChannelList list;
    list.rebuild(&demo.memory);
    ASSERT_EQ(list.channelCount(), 1u);
    const korr::String file = path("demo.cts");
    list.channelAt(0)->exportSetup(file);
    const std::string bytes = korr::test::fileText(folder_ / "demo.cts");
    // The comparison is byte for byte: the export has to give the same bytes on every run, and a
    // deliberate change of the layout needs a new golden file.
    EXPECT_EQ(bytes, korr::test::fileText(korr::test::sourceRoot() /
                                          "app/telemetry/model/tests/golden/demo-ctele1.cts"));

    korr::test::DemoUnit fresh;
    std::vector<std::pair<vellora::Option*, std::uint64_t>> options;
    for (int i = 0; i < fresh.vdf->optionCount(); ++i) {
        vellora::Option* o = fresh.vdf->optionAt(i);
        if (o->name().toStdString().rfind("ctele1", 0) != 0)
            continue;
        // The value is remembered before the next line clears it; this list is what the import has
        // to restore.
        options.emplace_back(o, o->readRaw({}).payload());
        o->writeRaw(vellora::Var(0, o->rawType()), {}, 2);
    }
    // Guards the loop at the end: a prefix that matched nothing would let it pass without a single
    // comparison.
    ASSERT_EQ(options.size(), 21u);
    korr::CanTeleChannelList freshList;
    freshList.rebuild(&fresh.memory);
    std::vector<korr::String> missing;
    freshList.channelAt(0)->importSetup(file, missing);
    EXPECT_TRUE(missing.empty());
    for (const auto& [option, raw] : options)
        EXPECT_EQ(option->readRaw({}).payload(), raw) << option->name().toStdString();
}
