// The texts the CAN windows show: channel names from the definition, the
// problems of a channel's messages, the channel report and the received
// words of a receive message.
#include "app/telemetry/model/CanSetupChecks.h"

#include "app/telemetry/model/CanRxChannel.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/tests/CanTelemetryFixture.h"

#include <gtest/gtest.h>

using korr::String;
using korr::test::TelemetryDefinition;

namespace {

// A standard identifier option: 11 bits in bits 15..5.
vellora::Option* standardId(TelemetryDefinition& d, int message, std::uint32_t id)
{
    char name[32];
    std::snprintf(name, sizeof name, "ctele1 id%02d", message);
    return d.add(name, id << 5);
}

vellora::Option* flag(TelemetryDefinition& d, const char* format, int message, bool on)
{
    char name[48];
    std::snprintf(name, sizeof name, format, message);
    return d.add(name, on ? 1 : 0, 1);
}

} // namespace

TEST(CanChannelName, SecondCellIsTheChannelNumber)
{
    TelemetryDefinition d;
    const auto row = [&d](std::vector<const char*> cells) {
        std::vector<String> texts;
        for (const char* c : cells)
            texts.emplace_back(c);
        d.vdf.addSystemConstant(std::move(texts));
    };
    row({"CAN_CHANNEL_NAME", "1", "Powertrain"});
    row({"CAN_CHANNEL_NAME", " 02 ", "Chassis"});
    row({"CAN_CHANNEL_NAME", "2", "Body"});
    row({"CAN_CHANNEL_NAME", "3", ""});
    row({"CAN_CHANNEL_NAME", "4"});
    row({"CAN_CHANNEL_NAME", "0x5", "Hex"});
    row({"CAN_CHANNEL_NAME", "6a", "Trailing"});
    row({"can_channel_name", "7", "Lower case"});
    row({"CAN_CHANNEL_NAME", "0", "Index"});
    struct Case
    {
        unsigned channel;
        const char* name;
        const char* tab;
    };
    const Case cases[] = {
        {1, "Powertrain", "Powertrain"},
        {2, "Body", "Body"}, // the last row wins
        {3, "", "CAN 3"},    // an empty name names nothing
        {4, "", "CAN 4"},    // two cells only
        {5, "", "CAN 5"},    // not a decimal number
        {6, "", "CAN 6"},
        {7, "", "CAN 7"}, // the row's name is exact
        {8, "", "CAN 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(korr::canChannelName(d.vdf, c.channel), String(c.name));
        EXPECT_EQ(korr::canChannelTabName(d.vdf, c.channel), String(c.tab));
    }
    EXPECT_EQ(korr::canChannelName(d.vdf, 0), String()) << "channels count from 1";
}

TEST(CanTelemetryProblem, FirstProblemOfTheMessages)
{
    struct Message
    {
        std::uint32_t id;
        bool extended;
        bool disabled;
    };
    struct Case
    {
        const char* name;
        std::vector<Message> messages;
        int current; // index, -1 none
        const char* problem;
    };
    const Case cases[] = {
        {"none", {{0x100, false, false}, {0x101, false, false}}, 0, ""},
        {"same id, kinds differ",
         {{0x123, false, false}, {0x123, true, false}},
         0,
         "Message 1 uses the same CAN ID as Message 2."},
        {"disabled duplicates are silent",
         {{0x123, false, true}, {0x200, false, false}, {0x123, false, true}},
         1,
         ""},
        {"an enabled duplicate of a later message",
         {{0x123, false, false}, {0x200, false, false}, {0x123, false, false}},
         1,
         "Message 1 uses the same CAN ID as Message 3."},
        {"mixed kinds name the extended first",
         {{0x100, false, false}, {0x101, true, false}},
         0,
         "Message 2 has an extended CAN ID, Message 1 does not."},
        {"a duplicate before mixed kinds",
         {{0x100, true, false}, {0x101, false, false}, {0x101, false, false}},
         0,
         "Message 2 uses the same CAN ID as Message 3."},
        {"current disabled",
         {{0x100, false, false}, {0x101, false, true}},
         1,
         "Current message is not enabled."},
        {"current enabled", {{0x100, false, false}, {0x101, false, true}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryDefinition d;
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            const int n = int(i + 1);
            const Message& m = c.messages[i];
            standardId(d, n, m.id);
            flag(d, "ctele1 id%02d ext", n, m.extended);
            flag(d, "ctele1 m%02d disable", n, m.disabled);
            char slot[32];
            std::snprintf(slot, sizeof slot, "ctele1 m%02db1", n);
            d.add(slot);
        }
        korr::CanTeleChannel channel(1, d.vdf);
        const korr::CANTeleMsg* current = c.current < 0 ? nullptr : channel.messageAt(c.current);
        EXPECT_EQ(korr::canTelemetryProblem(channel, current), String(c.problem));
    }
}

TEST(CanTelemetryProblem, GapsAndMissingIdentifiersCountAsZero)
{
    TelemetryDefinition d;
    d.add("ctele1 m01b1");
    d.add("ctele1 m03b1");
    korr::CanTeleChannel channel(1, d.vdf);
    ASSERT_EQ(channel.messageAt(1), nullptr);
    EXPECT_EQ(korr::canTelemetryProblem(channel, nullptr),
              String("Message 1 uses the same CAN ID as Message 3."))
        << "messages without an identifier read 0; the gap is skipped";
}

TEST(CanIdShownText, HexOrDecimalByKind)
{
    TelemetryDefinition d;
    standardId(d, 1, 0x123);
    d.add("ctele1 id01x b28-0", 0x1F, 4);
    d.add("ctele1 m01b1");
    korr::CanTeleChannel channel(1, d.vdf);
    const korr::CANTeleMsg* message = channel.messageAt(0);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(korr::canIdShownText(message->standardId(), false, true), String("0x123"));
    EXPECT_EQ(korr::canIdShownText(message->standardId(), false, false), String("291"));
    EXPECT_EQ(korr::canIdShownText(message->extendedId(), true, true), String("0x0000001F"));
    EXPECT_EQ(korr::canIdShownText(nullptr, true, true), String());
}

TEST(CanTelemetryReport, SectionsPerMessageAndTheChannelFooter)
{
    TelemetryDefinition d;
    d.vdf.addSystemConstant({String("CAN_CHANNEL_NAME"), String("1"), String("Powertrain")});
    d.parameter("Engine Speed", 0x100, 2);
    standardId(d, 1, 0x123);
    korr::test::codeOption(d, "ctele1 m01w1", 0x100, 2);
    vellora::Option* fixed = d.add("ctele1 m01b3", 0x7F41, 2);
    (void)fixed;
    d.add("ctele1 m01b4");
    d.add("ctele1 m03b1");
    vellora::Option* bitRate = d.add("ctele1 bit rate", 0xC149, 4);
    korr::test::choiceOption(d, "ctele1 speed", {"500 kHz", "1 MHz"}, 1);

    korr::CanTeleChannel channel(1, d.vdf);
    korr::TelemetryDetails report = korr::canTelemetryReport(channel);
    EXPECT_EQ(report.title, String("Telemetry information for CAN channel 1: Powertrain"));
    ASSERT_EQ(report.sections.size(), 3u);
    EXPECT_EQ(report.sections[0].title,
              String("CAN message 1<br />CAN ID: 0x123 (291) - standard"));
    const auto& rows = report.sections[0].rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].texts[korr::TelemetryDetails::Name], String("Engine Speed"));
    EXPECT_EQ(rows[0].bytes, 2u);
    EXPECT_EQ(rows[1].texts[korr::TelemetryDetails::Name], String("EMPTY")) << "the word's gap";
    EXPECT_EQ(rows[2].texts[korr::TelemetryDetails::Name], String("0x7F41"));
    EXPECT_EQ(rows[3].texts[korr::TelemetryDetails::Name], String("EMPTY"));
    EXPECT_TRUE(report.sections[1].title.empty()) << "no message 2";
    EXPECT_TRUE(report.sections[1].rows.empty());
    EXPECT_EQ(report.footer,
              String("CAN Speed: 1 MHz<br />CAN Bit Rate: 0xC149<br />All CAN codes are "
                     "displayed as 16 or 32 bit values.<br />A '*' indicates that the value "
                     "transmitted is the most significant byte of a 2 byte value."));

    TelemetryDefinition::set(bitRate, 0x4A);
    report = korr::canTelemetryReport(channel);
    EXPECT_NE(report.footer.find(String("CAN Bit Rate: 0x004A<br />")), String::npos);
}

TEST(CanRxWordsText, WordsWithoutParametersLeaveEmptyPlaces)
{
    TelemetryDefinition d;
    d.add("can1 rxid01", 0x100 << 5);
    d.parameter("CAN1 RX1 W1", 0x200, 1);
    d.parameter("CAN1 RX1 W3", 0x201, 1);
    d.poke(0x200, 1, 0x1A);
    d.poke(0x201, 1, 0x05);
    d.add("can1 rxid02", 0x101 << 5);
    d.parameter("CAN1 RX2 W2", 0x202, 2);
    d.poke(0x202, 2, 0x0B);
    korr::CANRxChannel channel(1, d.vdf);
    ASSERT_EQ(channel.messageCount(), 2u);
    EXPECT_EQ(korr::canRxWordsText(*channel.messageAt(0), &d.calibration), String("1A  05 "));
    EXPECT_EQ(korr::canRxWordsText(*channel.messageAt(1), &d.calibration), String(" 000B  "))
        << "two digits a byte, leading zeros kept";
}
