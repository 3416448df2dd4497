/*
 * Checks how a CAN telemetry channel is assembled from option names and how its messages read and
 * write those options. Options are put into a TelemetryDefinition first and the channel is built
 * afterwards, because its constructor collects them and throws InvalidCTeleSetup when a slot does
 * not fit. Numbers in names count from 1, while messages, slots and flags are reached by indexes
 * from 0. Option values are read at call time, so a test can change one and ask the same message
 * again.
 */
#include "app/telemetry/model/CanTeleChannel.h"

#include "app/telemetry/model/tests/CanTelemetryFixture.h"

#include <gtest/gtest.h>

using korr::CanTeleChannel;
using korr::CanTeleChannelList;
using korr::CANTeleMsg;
using korr::InvalidCTeleSetup;
using korr::test::codeOption;
using korr::test::TelemetryDefinition;

namespace {

// Building the channel is the whole check, as the constructor itself throws. An empty result means
// the setup was accepted; an exception of another type passes through and fails the test.
std::string setupError(TelemetryDefinition& d)
{
    try {
        CanTeleChannel channel(1, d.vdf);
    } catch (const InvalidCTeleSetup& e) {
        return e.message().toStdString();
    }
    return {};
}

} // namespace

TEST(CanTeleChannelList, ScansChannelsUpToTheFirstWithoutMessages)
{
    TelemetryDefinition d;
    // Channel 2 alone is not found: the scan starts at channel 1 and ends there, as nothing names
    // a message of it.
    d.add("ctele2 m01w1", 0);
    CanTeleChannelList list;
    list.rebuild(&d.calibration);
    EXPECT_EQ(list.channelCount(), 0u) << "channel 1 has no messages";
    EXPECT_EQ(list.channelAt(0), nullptr);
    EXPECT_FALSE(korr::HasCanTelemetry(&d.calibration));

    // Filling channel 1 makes channel 2 reachable as well, so the count goes from 0 to 2. The name
    // matches in upper case, and the value 0 is enough: the option's presence makes the message.
    d.add("CTELE1 M02B1", 0);
    list.rebuild(&d.calibration);
    ASSERT_EQ(list.channelCount(), 2u);
    EXPECT_EQ(list.channelAt(1)->channelNumber(), 2u);
    EXPECT_TRUE(korr::HasCanTelemetry(&d.calibration));
    EXPECT_FALSE(korr::HasCanTelemetry(nullptr));

    list.rebuild(nullptr);
    EXPECT_EQ(list.channelCount(), 0u);
}

TEST(CanTeleChannel, MessagesAreIndexedByNumberWithGaps)
{
    TelemetryDefinition d;
    d.add("ctele1 m01b1");
    d.add("ctele1 m03w1");
    d.add("ctele1 m00w1");
    vellora::Option* word = d.add("CTELE1 M01W2");
    vellora::Option* speed = d.add("ctele1 speed");
    // The highest message number sets the count: 1 and 3 give three entries, message n at index n
    // - 1, with a null pointer for the absent 2.
    CanTeleChannel channel(1, d.vdf);
    ASSERT_EQ(channel.messageCount(), 3u) << "message 00 is ignored";
    EXPECT_EQ(channel.messageAt(1), nullptr);
    EXPECT_EQ(channel.messageAt(3), nullptr);
    CANTeleMsg* first = channel.messageAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->messageNumber(), 1u);
    EXPECT_EQ(first->slotObject(2), word) << "word slot 2 starts at byte 2";
    EXPECT_EQ(first->slotCount(), 3u);
    EXPECT_EQ(channel.speedOption(), speed);
    EXPECT_EQ(channel.rateOption(), nullptr);
}

TEST(CanTeleChannel, RefusesSlotsThatDoNotFitAMessage)
{
    // Each text is searched for as a part of the error. Byte n starts at n - 1 and word n at 2 *
    // (n - 1), so b65 and w33 both come out at 64, one past the last accepted start. The
    // twenty-digit number exceeds 64 bits; its case leaves open which byte is reported.
    const struct
    {
        const char* first;
        const char* second;
        const char* text;
    } cases[] = {
        {"ctele1 m01w1", "ctele1 m01b1",
         "CAN message 1 offset 0 already occupied by 'ctele1 m01w1' when adding 'ctele1 m01b1'."},
        {"ctele1 m02b3", "CTELE1 M02W2",
         "CAN message 2 offset 2 already occupied by 'ctele1 m02b3' when adding 'CTELE1 M02W2'."},
        {"ctele1 m01w0", nullptr, "CAN message 1: 'ctele1 m01w0' names slot 0"},
        {"ctele1 m01b65", nullptr, "'ctele1 m01b65' starts at byte 64"},
        {"ctele1 m01w33", nullptr, "'ctele1 m01w33' starts at byte 64"},
        {"ctele1 m01b99999999999999999999", nullptr, "starts at byte"},
    };
    for (const auto& c : cases) {
        TelemetryDefinition d;
        d.add(c.first);
        if (c.second)
            d.add(c.second);
        EXPECT_NE(setupError(d).find(c.text), std::string::npos) << c.first;
    }

    // Offsets 8 to 63 stay, and a word and a byte may overlap past the start.
    TelemetryDefinition d;
    d.add("ctele1 m01b64");
    d.add("ctele1 m01w1");
    d.add("ctele1 m01b2");
    EXPECT_EQ(setupError(d), "");
    CanTeleChannelList list;
    d.add("ctele2 m01w0");
    // Channel 1 is valid by itself, yet the refused channel 2 leaves the list empty: a failed
    // rebuild keeps no partial result.
    EXPECT_THROW(list.rebuild(&d.calibration), InvalidCTeleSetup);
    EXPECT_EQ(list.channelCount(), 0u);
    EXPECT_FALSE(korr::HasCanTelemetry(&d.calibration)) << "an invalid setup is only logged";
}

TEST(CANTeleMsg, FindsItsOptionsByTheirAlternativeNames)
{
    TelemetryDefinition d;
    d.add("ctele1 m01w1");
    d.add("ctele1 m12w1");
    vellora::Option* ext1 = d.add("ctele1 Extended01", 1);
    vellora::Option* rate1 = d.add("ctele1 rate1", 50);
    vellora::Option* ext12 = d.add("ctele1 id12 ext", 0);
    vellora::Option* rate12 = d.add("ctele1 m12 rate", 10);
    // A second name for a setting message 12 already has; 'm12.3 bigend' below does the same to
    // flag index 2. Both lose to the option added before them.
    d.add("ctele1 rate12", 20);
    vellora::Option* lsb = d.add("ctele1 m12.3 lsb", 1);
    vellora::Option* bigend = d.add("ctele1 m12.5 bigend", 0);
    d.add("ctele1 m12.3 bigend", 0);
    vellora::Option* standard = d.add("ctele1 id01", 0x2460);
    // The extended identifier is split by bit range: 0x1ABC for bits 28 to 16 and 0xDEF1 for bits
    // 15 to 0 join to 0x1ABCDEF1. The standard one is held shifted left by 5: 0x2460 >> 5 = 0x123.
    vellora::Option* high = d.add("ctele1 id01x b28-16", 0x1ABC, 4);
    d.add("ctele1 id01x b15-0", 0xDEF1, 4);

    CanTeleChannel channel(1, d.vdf);
    CANTeleMsg* one = channel.messageAt(0);
    CANTeleMsg* twelve = channel.messageAt(11);
    ASSERT_TRUE(one && twelve);
    EXPECT_EQ(one->extendedOption(), ext1);
    EXPECT_EQ(one->rateOption(), rate1);
    EXPECT_EQ(twelve->extendedOption(), ext12);
    EXPECT_EQ(twelve->rateOption(), rate12) << "the first choice wins";
    EXPECT_FALSE(one->hasLsbFlags());
    ASSERT_EQ(twelve->flagCount(), 8u);
    EXPECT_EQ(twelve->flagObject(2), lsb);
    EXPECT_EQ(twelve->flagObject(4), bigend);
    EXPECT_TRUE(twelve->lsbFlag(2));

    ASSERT_TRUE(one->isExtended());
    ASSERT_NE(one->idAccessor(), nullptr);
    EXPECT_EQ(one->idAccessor()->parts().front().option, high) << "extended message";
    EXPECT_EQ(one->idAccessor()->id(), 0x1ABCDEF1u);
    // The choice of identifier follows the present value of this option: clearing it switches the
    // message to 'id01' without building the channel again.
    TelemetryDefinition::set(ext1, 0);
    EXPECT_EQ(one->idAccessor()->parts().front().option, standard);
    EXPECT_EQ(one->idAccessor()->id(), 0x123u);
    EXPECT_EQ(twelve->idAccessor(), nullptr);
}

TEST(CANTeleMsg, ByteCountsAndSlotWidthsFollowTheUsedCodes)
{
    // Slot values: 0 empty, 'W' a 2-byte code, 'B' a 1-byte code, 'F' the
    // fixed byte 0x41 in a 16-bit code option.
    const struct
    {
        const char* slots;
        // The last used slot's offset plus its width: "00W0B0" ends with B at offset 4, so 4 + 1 =
        // 5; "0000W" gives 4 + 2 = 6.
        unsigned computed;
        // One digit per slot. A word is 2 wide before an empty or fixed byte ("W0", "WF"), but 1
        // wide when another code starts in its second byte ("WB") or when it starts at byte 1
        // itself ("0W"). Empty slots are 1 wide.
        const char* widths;
    } cases[] = {
        {"BB", 2, "11"},         {"W", 2, "2"},         {"00B", 3, "111"}, {"WB", 2, "11"},
        {"WF", 2, "21"},         {"W0", 2, "21"},       {"0W", 2, "11"},   {"", 0, ""},
        {"00W0B0", 5, "112111"}, {"0000W", 6, "11112"},
    };
    for (const auto& c : cases) {
        TelemetryDefinition d;
        const std::string slots = c.slots;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Two-byte codes get a 'b' name here too, so the width has to come from the code's
            // value and not from the name.
            const std::string name = "ctele1 m01b" + std::to_string(i + 1);
            const char kind = slots[i];
            if (kind == 'F')
                d.option(name.c_str(), 27, 2, 0x7F41);
            else if (kind == '0')
                codeOption(d, name.c_str(), 0, 0);
            else
                codeOption(d, name.c_str(), 0x100 + unsigned(i), kind == 'W' ? 2 : 1);
        }
        // Without an option naming message 1 there would be no message to ask; its value 0 leaves
        // the count at 0.
        if (slots.empty())
            d.add("ctele1 m01b1", 0);
        CanTeleChannel channel(1, d.vdf);
        CANTeleMsg* message = channel.messageAt(0);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->computedByteCount(), c.computed) << c.slots;
        EXPECT_EQ(message->byteCount(), c.computed) << "no byte-count option";
        std::string widths;
        for (std::size_t i = 0; i < slots.size(); ++i)
            widths += char('0' + message->slotWidth(unsigned(i)));
        EXPECT_EQ(widths, c.widths) << c.slots;
        EXPECT_EQ(message->slotWidth(99), 1u);
        message->syncByteCount();
    }
}

TEST(CANTeleMsg, TheByteCountOptionRulesAndIsSynchronised)
{
    TelemetryDefinition d;
    codeOption(d, "ctele1 m01w1", 0x100, 2);
    vellora::Option* bytes = d.add("ctele1 m01 bytes", 8, 1);
    CanTeleChannel channel(1, d.vdf);
    CANTeleMsg* message = channel.messageAt(0);
    EXPECT_EQ(message->byteCount(), 8u);
    message->syncByteCount();
    EXPECT_EQ(TelemetryDefinition::raw(bytes), 2u);
    EXPECT_EQ(message->byteCount(), 2u);
}

TEST(CANTeleMsg, TheClipboardFormCarriesTheMessage)
{
    TelemetryDefinition d;
    d.parameter("Engine Speed", 0x100, 2);
    vellora::Option* w1 = codeOption(d, "ctele1 m01w1", 0x100, 2);
    vellora::Option* b3 = d.option("ctele1 m01b3", 27, 2, 0x7F41);
    vellora::Option* lsb = d.add("ctele1 m01.1 lsb", 1, 1);
    vellora::Option* bytes = d.add("ctele1 m01 bytes", 3, 1);
    vellora::Option* ext = d.add("ctele1 id01 ext", 0, 1);
    vellora::Option* id = d.add("ctele1 id01", 0x123 << 5);
    vellora::Option* rate = d.add("ctele1 m01 rate", 50);
    d.add("ctele1 m01 disable", 0, 1);

    CanTeleChannel channel(1, d.vdf);
    CANTeleMsg* message = channel.messageAt(0);
    const korr::String text = message->messageText();
    const std::string xml = text.toStdString();
    // The order of the attributes stays open. The identifier is written decoded, 0x123 = 291, and
    // not as the shifted option value, while a slot is written raw: 0x7F41 = 32577.
    for (const char* piece :
         {"<ctele_msg", "canid=\"291\"", "bytes=\"3\"", "extended=\"0\"", "rate=\"50\"",
          "disable=\"0\"", "idx=\"0\"", "is_lsb=\"1\"", "name=\"Engine Speed\"", "raw=\"32577\""})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << " in " << xml;

    // Another message's settings overwritten, then the text put back.
    const std::uint64_t code = TelemetryDefinition::raw(w1);
    TelemetryDefinition::set(w1, 0);
    TelemetryDefinition::set(b3, 0);
    TelemetryDefinition::set(lsb, 0);
    TelemetryDefinition::set(bytes, 8);
    TelemetryDefinition::set(id, 0);
    TelemetryDefinition::set(rate, 5);
    message->applyMessageText(text);
    EXPECT_EQ(TelemetryDefinition::raw(w1), code);
    EXPECT_EQ(TelemetryDefinition::raw(b3), 0x7F41u);
    EXPECT_EQ(TelemetryDefinition::raw(lsb), 1u);
    EXPECT_EQ(TelemetryDefinition::raw(bytes), 3u);
    EXPECT_EQ(TelemetryDefinition::raw(id), 0x123u << 5);
    EXPECT_EQ(TelemetryDefinition::raw(rate), 50u);
    EXPECT_EQ(TelemetryDefinition::raw(ext), 0u);

    // Unusable text is ignored without an exception. The last one carries bytes="1" to show that a
    // foreign root element's attributes are not applied.
    for (const char* bad : {"", "not xml <", "<other bytes=\"1\"/>"}) {
        message->applyMessageText(korr::String(bad));
        EXPECT_EQ(TelemetryDefinition::raw(bytes), 3u) << bad;
    }
    // A slot without a usable index is skipped; the rest applies.
    message->applyMessageText(
        korr::String("<ctele_msg bytes=\"2\"><slot idx=\"-1\" raw=\"0\"/><slot raw=\"0\"/>"
                     "<slot idx=\"2\"/></ctele_msg>"));
    EXPECT_EQ(TelemetryDefinition::raw(bytes), 2u);
    EXPECT_EQ(TelemetryDefinition::raw(w1), code);
    EXPECT_EQ(TelemetryDefinition::raw(b3), 0u) << "raw defaults to 0";
}
