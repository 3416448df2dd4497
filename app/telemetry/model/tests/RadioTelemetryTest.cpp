/*
 * Checks how a receiver's definition gains parameters for signals that another unit sends over
 * CAN. The first tests take the steps singly: buffers are found by parameter name, a signal's bits
 * are placed in one 16-bit word, and a parameter is made from that word's address. The later ones
 * run the whole generation from the demo unit's calibration to a receiver and read the written
 * definition and aspect back from disk. The buffer addresses laid out in the receiver fixture are
 * the ones that the expected addresses and codes count on.
 */
#include "app/telemetry/model/RadioTelemetry.h"

#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/tests/CanTelemetryFixture.h"
#include "app/telemetry/model/tests/DemoUnitFixture.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using korr::CanDataChannelList;
using korr::DbcSignal;
using korr::test::TelemetryDefinition;

namespace {

namespace fs = std::filesystem;

// A receiver: CANDATA buffers of channel 1 (message 1: four words; message
// 2: two words) and its own CAN telemetry channel 1 to forward them.
struct Receiver : TelemetryDefinition
{
    Receiver()
    {
        vdf.setName(korr::String("BASE"));
        vellora::Region* region = vdf.createRegion();
        region->setName(korr::String("CAL"));
        region->setRange(0, 0x10000);
        region->setPresent(true);
        const char* words[] = {"candata1_m01w1", "CANDATA1_M01W2", "candata1_m01w3",
                               "candata1_m01w4", "candata1_m02w1", "candata1_m02w2"};
        // Two bytes per word: message 1 takes 0x200 to 0x207 and message 2 takes 0x208 to 0x20B.
        // Expected addresses and forwarding codes below follow from this start and this order of
        // names.
        std::uint32_t at = 0x200;
        for (const char* name : words) {
            parameter(name, at, 2);
            at += 2;
        }
        for (const char* name : {"ctele1 m01w1", "ctele1 m01w2", "ctele1 m01w3", "ctele1 m01w4",
                                 "ctele1 m02w1", "ctele1 m02w2"})
            korr::test::codeOption(*this, name, 0, 0);
        add("ctele1 id01");
        add("ctele1 id02");
        // Message 2 gets no rate or byte count option, so the generated aspect can hold these two
        // settings for message 1 only.
        add("ctele1 m01 rate");
        add("ctele1 m01 bytes", 0, 1);
        choiceOption("ctele1 speed");
    }
    void choiceOption(const char* name)
    {
        korr::test::choiceOption(*this, name, {"500 kHz", "1 MHz"}, 1);
    }
};

// Returns the signal inside the message, so a test can go on to set its factor, sign and
// attributes before making a parameter from it.
DbcSignal& signal(korr::DbcMessage& message, const char* name, unsigned start, unsigned length,
                  DbcSignal::ByteOrder order = DbcSignal::ByteOrder::Intel)
{
    DbcSignal& s = message.addSignal();
    s.name = name;
    s.startBit = std::uint16_t(start);
    s.length = std::uint16_t(length);
    s.byteOrder = order;
    return s;
}

class RadioTelemetry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process reuse the name, which works because TearDown removes
        // the folder with its files.
        folder_ = fs::temp_directory_path() / ("radio-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    korr::String path(const char* name) const
    {
        return korr::String::fromUtf8((folder_ / name).string());
    }

    fs::path folder_;
};

// Lists the names in the definition's own order, so comparing them also checks the order of
// generation. A definition without the category gives an empty list, the same as one whose
// category has no parameters.
std::vector<std::string> generatedNames(const vellora::Vdf& vdf)
{
    std::vector<std::string> names;
    const vellora::Category* radio = vdf.findCategory(korr::String("generated_radio_telemetry"));
    for (int i = 0; radio && i < vdf.parameterCount(); ++i)
        if (vdf.parameterAt(i)->isInCategory(radio))
            names.push_back(vdf.parameterAt(i)->name().toStdString());
    return names;
}

} // namespace

TEST(CanDataChannels, BuffersAreFoundByNameInAnyCase)
{
    TelemetryDefinition d;
    vellora::Parameter* w1 = d.parameter("CANDATA1_M01W1", 0x200, 2);
    vellora::Parameter* b2 = d.parameter("candata1_m01b2", 0x210, 1);
    vellora::Parameter* later = d.parameter("candata1_m01b1", 0x212, 1);
    // None of these four adds a channel, message or slot: message numbers 99 and 0, word 0 and
    // channel 16 are passed over, as the counts below show.
    d.parameter("candata1_m99w1", 0x220, 2);
    d.parameter("candata1_m00w1", 0x222, 2);
    d.parameter("candata1_m01w0", 0x224, 2);
    d.parameter("candata16_m01w1", 0x226, 2);
    // The channel number alone makes channel 3 exist, although the rest of the name gives no
    // message.
    d.parameter("candata3 other", 0x228, 2);
    vellora::Parameter* far = d.parameter("candata1_m03b9", 0x22A, 1);
    CanDataChannelList list;
    list.build(d.vdf);
    // Channels and messages are indexed from 0 by their number less one, and gaps stay as null
    // entries. Here channel 2 is null at index 1, and message 2 is null at index 1 of channel 1.
    ASSERT_EQ(list.channelCount(), 3u) << "channel 3 exists, without messages";
    EXPECT_EQ(list.channelAt(1), nullptr);
    ASSERT_NE(list.channelAt(2), nullptr);
    EXPECT_EQ(list.channelAt(2)->messageCount(), 0u);
    korr::CANDATAChannel* one = list.channelAt(0);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->messageCount(), 3u);
    EXPECT_EQ(one->messageAt(1), nullptr);
    korr::CANDATAMessage* m1 = one->messageAt(0);
    ASSERT_NE(m1, nullptr);
    // A message has at least 8 slots, one for each byte. Byte 9 of message 3 lies at index 8 and
    // so stretches that message to 9 slots.
    EXPECT_EQ(m1->slots().size(), 8u);
    EXPECT_EQ(m1->slotAt(0), later) << "the later name replaces the word at byte 0";
    EXPECT_EQ(m1->slotAt(1), b2);
    EXPECT_EQ(one->messageAt(2)->slotAt(8), far);
    EXPECT_EQ(one->messageAt(2)->slots().size(), 9u);
    (void)w1;
    EXPECT_TRUE(korr::hasCanDataChannels(d.vdf));

    TelemetryDefinition none;
    // A channel without a message is not enough for this check, although the list above counts
    // channel 3 on the same kind of name.
    none.parameter("candata2 nothing", 0x200, 2);
    EXPECT_FALSE(korr::hasCanDataChannels(none.vdf));
}

TEST(RadioWords, ASignalLandsInTheOneWordItsBitsFallIn)
{
    korr::DbcDatabase database;
    korr::DbcMessage& message = database.addNetwork().addMessage();
    // Intel start bits name the lowest bit: 24 with length 8 is byte 3, in word 1, while 8 with
    // length 16 covers bytes 1 and 2 and so straddles words 0 and 1. Motorola start bits name the
    // top bit: 7 with length 16 is bytes 0 and 1, word 0. The answer is -1 for a signal across two
    // words, past bit 63, or without bits.
    const struct
    {
        unsigned start, length;
        DbcSignal::ByteOrder order;
        int word;
    } cases[] = {
        {24, 8, DbcSignal::ByteOrder::Intel, 1},      {20, 4, DbcSignal::ByteOrder::Intel, 1},
        {8, 16, DbcSignal::ByteOrder::Intel, -1},     {48, 16, DbcSignal::ByteOrder::Intel, 3},
        {7, 16, DbcSignal::ByteOrder::Motorola, 0},   {23, 16, DbcSignal::ByteOrder::Motorola, 1},
        {15, 16, DbcSignal::ByteOrder::Motorola, -1}, {60, 8, DbcSignal::ByteOrder::Intel, -1},
        {0, 0, DbcSignal::ByteOrder::Intel, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::dbcSignalWord(signal(message, "s", c.start, c.length, c.order)), c.word)
            << c.start << "|" << c.length;
}

TEST(RadioWords, ReceiverParametersTakeTheWordsMemoryMaskAndScaling)
{
    Receiver r;
    CanDataChannelList buffers;
    buffers.build(r.vdf);
    korr::DbcDatabase database;
    korr::DbcMessage& message = database.addNetwork().addMessage();
    // Index 1 is message 2, which has words at bytes 0 and 2 only. The map therefore has no
    // parameter and no address for words 2 and 3.
    const korr::RadioWordMap map(message, *buffers.channelAt(0)->messageAt(1));
    ASSERT_NE(map.words[0], nullptr);
    EXPECT_EQ(map.words[2], nullptr);
    EXPECT_FALSE(map.memory[2].hasAddress());

    // Bits 24 to 31 are byte 3, the second byte of the word. The mask 0x00FF shows that the first
    // byte of a word counts as its high half. With the field already at bit 0, the scale is the
    // plain factor.
    DbcSignal& byte = signal(message, "Gear", 24, 8);
    byte.factor = 0.5;
    byte.setTextAttribute("korr_name", "Gear Position");
    byte.setTextAttribute("korr_units", "engine_speed:rpm");
    byte.setTextAttribute("korr_description", "The gear");
    byte.isSigned = true;
    vellora::Parameter* p = korr::makeReceiverParameter(map, r.vdf, 1, byte);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), korr::String("Gear Position (CAN1)"));
    EXPECT_EQ(p->address().address, 0x20Au) << "the word at bytes 2-3 of message 2";
    EXPECT_EQ(p->mask(), 0x00FFu);
    EXPECT_DOUBLE_EQ(p->scale().toDouble(), 0.5);
    EXPECT_TRUE(p->isSigned());
    EXPECT_EQ(p->description(), korr::String("The gear"));
    EXPECT_EQ(p->unitRef().scriptId(), korr::String("engine_speed:rpm"));
    EXPECT_FALSE(p->isReciprocal()) << "no reciprocal attribute";

    // Bits 20 to 23 are the top four bits of byte 2, hence mask 0xF000. The masked value is not
    // shifted down, so the scale has to divide by 2 to the 12th: 1.0 / 4096.
    DbcSignal& field = signal(message, "Gear", 20, 4);
    field.factor = 1.0;
    field.setIntAttribute("korr_reciprocal", 1);
    vellora::Parameter* q = korr::makeReceiverParameter(map, r.vdf, 1, field);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->name(), korr::String("Gear (CAN1)"));
    EXPECT_EQ(q->mask(), 0xF000u);
    EXPECT_DOUBLE_EQ(q->scale().toDouble(), 1.0 / 4096);
    EXPECT_TRUE(q->isReciprocal());

    // The name "Gear (CAN1)" was taken by the parameter before, so this one gets a running number
    // after the channel. The first signal did not clash because its name came from the korr_name
    // attribute.
    DbcSignal& again = signal(message, "Gear", 0, 16);
    again.factor = 2.0;
    vellora::Parameter* third = korr::makeReceiverParameter(map, r.vdf, 1, again);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->name(), korr::String("Gear (CAN1.1)"));
    EXPECT_EQ(third->mask(), 0u) << "a whole word";
    EXPECT_DOUBLE_EQ(third->scale().toDouble(), 2.0);

    // Null is the answer for a signal that cannot be read through one buffer word, so a caller has
    // to check the result before using it.
    EXPECT_EQ(korr::makeReceiverParameter(map, r.vdf, 1, signal(message, "x", 8, 16)), nullptr)
        << "two words";
    EXPECT_EQ(korr::makeReceiverParameter(map, r.vdf, 1, signal(message, "x", 32, 8)), nullptr)
        << "no buffer at bytes 4-5";
}

TEST_F(RadioTelemetry, GeneratesTheReceiverDefinitionAndItsForwardingAspect)
{
    korr::test::DemoUnit demo;
    Receiver r;
    const korr::String definition = path("receiver.vdf");
    const korr::String aspect = path("receiver.aspectx");
    // The receiver's definition comes first and the transmitter's calibration second. The
    // telemetry setup is read from the latter, while buffers and forwarding options come from the
    // former.
    ASSERT_TRUE(korr::generateRadioTelemetry(r.vdf, demo.memory, definition, aspect));

    std::unique_ptr<vellora::Vdf> copy = vellora::loadVdfFile(definition);
    ASSERT_NE(copy, nullptr);
    const std::vector<std::string> expected = {
        "Engine Speed (CAN1)", "Coolant Temp (CAN1)",   "Throttle (CAN1)",  "Lambda (CAN1)",
        "Fuel Type (CAN1)",    "Launch Control (CAN1)", "Fixed 0x41 (CAN1)"};
    EXPECT_EQ(generatedNames(*copy), expected);
    vellora::Parameter* coolant = copy->findParameter(korr::String("Coolant Temp (CAN1)"));
    ASSERT_NE(coolant, nullptr);
    // The second word of message 1, at 0x200 + 2.
    EXPECT_EQ(coolant->address().address, 0x202u);
    EXPECT_TRUE(coolant->isSigned());
    EXPECT_DOUBLE_EQ(coolant->scale().toDouble(), 0.1);
    const vellora::Category* radio = copy->findCategory(korr::String("generated_radio_telemetry"));
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(radio->parent(), nullptr);
    EXPECT_EQ(radio->parent()->name(), korr::String("generated"));

    vellora::CalibrationAspect saved;
    saved.loadXml(aspect);
    std::vector<std::string> items;
    for (const auto& [kind, entry] : saved.objects())
        for (const auto& [name, item] : entry.names)
            items.push_back(name.toStdString() + " = " + item->valuesText().toStdString());
    // Sorted so that the comparison does not depend on the order in which the aspect groups its
    // objects.
    std::sort(items.begin(), items.end());
    // The forwarding setup: channel speed, message identifiers, rates and
    // byte counts as sent, each slot at offsets 0, 2, 4 and 6 naming its
    // buffer word (24-bit codes of 2 bytes at 0x200 ...).
    const std::vector<std::string> forwarded = {
        "ctele1 id01 = 8192",    "ctele1 id02 = 8224",        "ctele1 m01 bytes = 8",
        "ctele1 m01 rate = 20",  "ctele1 m01w1 = 131584",     "ctele1 m01w2 = 131586",
        "ctele1 m01w3 = 131588", "ctele1 m01w4 = 131590",     "ctele1 m02w1 = 131592",
        "ctele1 m02w2 = 131594", "ctele1 speed = \"500 kHz\""};
    EXPECT_EQ(items, forwarded);

    // A second run over the generated file replaces the radio parameters.
    ASSERT_TRUE(korr::generateRadioTelemetry(*copy, demo.memory, path("second.vdf"), aspect));
    std::unique_ptr<vellora::Vdf> second = vellora::loadVdfFile(path("second.vdf"));
    EXPECT_EQ(generatedNames(*second), expected);
}

TEST_F(RadioTelemetry, PairsMissingASideWriteTheCopyAndAnEmptyAspect)
{
    korr::test::DemoUnit demo;
    TelemetryDefinition r;
    // The parameters generated in the test above belong to CAN1, while this receiver has a buffer
    // on channel 2 alone and no forwarding options. Nothing can be paired, which still counts as
    // success: both files are written and the receiver's own parameter is kept.
    r.parameter("candata2_m01w1", 0x200, 2);
    ASSERT_TRUE(korr::hasCanDataChannels(r.vdf));
    ASSERT_TRUE(korr::generateRadioTelemetry(r.vdf, demo.memory, path("r.vdf"), path("r.aspectx")));
    std::unique_ptr<vellora::Vdf> copy = vellora::loadVdfFile(path("r.vdf"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(generatedNames(*copy).empty());
    EXPECT_NE(copy->findParameter(korr::String("candata2_m01w1")), nullptr);
    vellora::CalibrationAspect saved;
    saved.loadXml(path("r.aspectx"));
    std::size_t count = 0;
    for (const auto& [kind, entry] : saved.objects())
        count += entry.names.size();
    EXPECT_EQ(count, 0u);
}

TEST_F(RadioTelemetry, FilesThatCannotBeWrittenAreReported)
{
    korr::test::DemoUnit demo;
    Receiver r;
    // The folder "none" does not exist. The definition is written first, and when that fails the
    // answer is false and no aspect is started.
    EXPECT_FALSE(
        korr::generateRadioTelemetry(r.vdf, demo.memory, path("none/r.vdf"), path("r.aspectx")));
    EXPECT_FALSE(fs::exists(folder_ / "r.aspectx"));

    const korr::String aspect = path("none/r.aspectx");
    // A failed aspect is reported by an exception naming its path, not by false, so callers have
    // to handle both ways. The definition written before it is not taken back.
    try {
        korr::generateRadioTelemetry(r.vdf, demo.memory, path("r.vdf"), aspect);
        ADD_FAILURE() << "an aspect that was not saved answered as saved";
    } catch (const korr::Exception& e) {
        EXPECT_NE(e.message().toStdString().find(aspect.toStdString()), std::string::npos)
            << e.message().toStdString();
    }
    EXPECT_TRUE(fs::exists(folder_ / "r.vdf")) << "the definition stays";
}
