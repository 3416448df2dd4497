/*
 * Checks the texts the comms monitor shows for a record, from its time, kind and protocol to the
 * decoded ZCP or XCP message. The tables build a record in memory from a kind, a protocol number
 * and payload bytes, and compare the returned text, as UTF-8, with a literal. The last test
 * derives the ZCP message lengths from bit rules for all 256 first bytes. The ZCP cases rest on
 * those lengths, because a payload that does not fit its message gives the command "!".
 */
#include "app/mediator/CommsRecordText.h"
#include "app/mediator/CommsMonitorFrameClass.h"
#include "app/mediator/testsupport/CommsRecordBytes.h"
#include "ecu/transactions/EcuErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace txcore {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The record kinds for sent and received data; the same payload decodes differently under the two,
// as the tables below show.
constexpr std::uint8_t kTx = 1;
constexpr std::uint8_t kRx = 2;

std::string utf8(const korr::String& text)
{
    return text.toUtf8();
}

TEST(CommsRecordTextTest, TimeHasMicrosecondsAndWrapsTheHours)
{
    // 3723004005 microseconds are 3723 s and 4005 us; 3723 s is 1 h, 2 min and 3 s, and the rest
    // is padded to six digits.
    EXPECT_EQ(utf8(commsTimeText(3723004005ull)), "01:02:03:004005");
    // 25 hours wrap at 24 to 01, and the 7 microseconds remain.
    EXPECT_EQ(utf8(commsTimeText(25ull * 3600 * 1000000 + 7)), "01:00:00:000007");
    EXPECT_EQ(utf8(commsTimeText(0)), "00:00:00:000000");
}

TEST(CommsRecordTextTest, KindsGiveDirectionAndIoLabel)
{
    struct Case
    {
        std::uint8_t kind;
        const char* io;
        const char* direction;
    };
    // Kinds 3 and 4 have a direction text but no I/O label; 0, 6 and 200 have neither and must
    // give empty texts, not fail.
    const Case cases[] = {{1, "TX", "TX : Transmit (PC -> ECU)"},
                          {2, "RX", "RX : Receive (ECU -> PC)"},
                          {3, "", "Information"},
                          {4, "", "Warning"},
                          {5, "ERR", "Error"},
                          {6, "", ""},
                          {7, "ETX", "TX : Transmit Error (PC -> ECU)"},
                          {8, "ERX", "RX : Receive Error (PC -> ECU)"},
                          {0, "", ""},
                          {200, "", ""}};
    for (const Case& c : cases) {
        // The payload is empty, so both labels have to come from the record's header.
        const CommsRecordBytes bytes(c.kind, 10, {});
        EXPECT_EQ(utf8(commsIoLabel(bytes.record())), c.io) << int(c.kind);
        EXPECT_EQ(utf8(commsDirectionText(bytes.record())), c.direction) << int(c.kind);
    }
}

TEST(CommsRecordTextTest, ProtocolLabels)
{
    // Several numbers share a label, five of them "XCP"; numbers without one, up to 0xFFFF, give
    // an empty text.
    const std::pair<std::uint16_t, const char*> cases[] = {
        {1, ""},     {2, ""},     {3, ""},     {4, "ERR"},   {5, "ERR"},  {6, "ZETH"},
        {7, "CAN"},  {8, ""},     {10, "ZCP"}, {11, "XCP"},  {12, "ETH"}, {13, "XCP"},
        {15, "XCP"}, {16, "XCP"}, {18, "XCP"}, {19, "ZCPB"}, {20, ""},    {0xFFFF, ""}};
    for (const auto& [kind, label] : cases)
        EXPECT_EQ(utf8(commsProtocolLabel(CommsRecordBytes(kTx, kind, {}).record())), label)
            << kind;
}

TEST(CommsRecordTextTest, ZcpCommandsAndDescriptions)
{
    struct Case
    {
        std::uint8_t kind;
        Bytes data;
        const char* command;
        const char* details;
    };
    // The low four bits of 0x31 give 2^1 = 2 data bytes, so its answer takes 3 + 2 + 1 = 6 bytes:
    // the six-byte payload decodes, the four-byte one becomes "!". A "!" does not imply empty
    // details, since a received 0x61 still reads "Log Table". 0x58 needs four bytes when sent but
    // one when received.
    const Case cases[] = {
        // An extended read of 2 bytes answered in full, and cut short.
        {kRx, {0x31, 0x12, 0x34, 0xAA, 0xBB, 0xCC}, "R", "Read @00001234: AA BB "},
        {kRx, {0x31, 0x12, 0x34, 0xAA}, "!", ""},
        // A sent extended read: the request only.
        {kTx, {0x31, 0x12, 0x34}, "R", "Read @00001234"},
        // A short write of one byte to 13-bit address 0x0010.
        {kTx, {0x80, 0x10, 0x00, 0x2A}, "W", "Write @00000010: 2A "},
        {kRx, {0x80, 0x10, 0x00, 0x2A}, "W", "Write @00000010"},
        // The error word.
        {kTx, {0xFF, 0xFF, 0xFF, 0xFF}, "R", "ERROR"},
        {kRx, {0xFF, 0xFF, 0xFF, 0xFF}, "R", "ERROR"},
        // The log table is one byte when sent, unknown when received.
        {kTx, {0x61}, "LT", "Log Table"},
        {kRx, {0x61}, "!", "Log Table"},
        {kTx, {0x58}, "!", "ISP"},
        {kTx, {0x58, 1, 2, 3}, "ISP", "ISP"},
        {kRx, {0x58}, "ISP", "ISP"},
        {kTx, {0x41}, "!", "Block Transfer"},
        {kTx, {}, "", ""},
        // Bytes that name no message.
        {kTx, {0x05, 0x00}, "!", ""},
    };
    for (const Case& c : cases) {
        const CommsRecordBytes bytes(c.kind, 10, c.data);
        EXPECT_EQ(utf8(commsCommandText(bytes.record())), c.command)
            << int(c.kind) << " " << int(c.data.empty() ? 0 : c.data[0]);
        EXPECT_EQ(utf8(commsDetailsText(bytes.record())), c.details)
            << int(c.kind) << " " << int(c.data.empty() ? 0 : c.data[0]);
    }
}

TEST(CommsRecordTextTest, HexDumpBreaksTheLineAfterSixteenBytes)
{
    // An extended write of 32 bytes (2^5) to 0x0102.
    Bytes frame = {0x25, 0x01, 0x02};
    // The values 0 to 31 make a missing, repeated or misplaced byte visible in the dump.
    for (int i = 0; i < 32; ++i)
        frame.push_back(std::uint8_t(i));
    // The message takes one byte beyond its data.
    frame.push_back(0x77);
    // The frame is 3 + 32 + 1 = 36 bytes, the length a sent 0x25 stands for; the closing 0x77 must
    // not appear in the dump.
    const std::string details = utf8(commsDetailsText(CommsRecordBytes(kTx, 10, frame).record()));
    // The space after a byte stays in front of the line break, and the second full row ends with a
    // break too.
    EXPECT_EQ(details, "Write @00000102: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n"
                       "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \n");
}

TEST(CommsRecordTextTest, ToolTipListsEveryMessageOfTheFrame)
{
    // Two sent short reads (2 bytes each) and a log table byte.
    const CommsRecordBytes bytes(kTx, 10, {0xC1, 0x20, 0xC0, 0x05, 0x61}, 3723004005ull);
    // The five bytes split into 2 + 2 + 1. The low five bits of 0xC1 are the high part of the
    // address, so 0xC1 0x20 reads 0x0120. After the list of messages the details of the first one
    // follow once more.
    EXPECT_EQ(utf8(commsToolTipText(bytes.record())),
              "01:02:03:004005\nTX : Transmit (PC -> ECU)\nZCP\n\nRead @00000120\nRead "
              "@00000005\nLog Table\nRead @00000120");
}

TEST(CommsRecordTextTest, XcpClassesCommandsAndDetails)
{
    struct Case
    {
        std::uint8_t kind;
        std::uint16_t protocol;
        Bytes data;
        const char* command;
        const char* details;
    };
    // A received packet is classed by its first byte, and one that is empty or below 0xFC counts
    // as DAQ. A sent 0xC0 is named by its second byte. The address extension is byte 3; protocol
    // 11 takes the address bytes 34 12 low byte first, protocol 16 takes 12 34 high byte first,
    // and both give 0x1234. Fields beyond the end of a short packet read as 0.
    const Case cases[] = {
        {kRx, 11, {0xFF, 0x00}, "OK", ""},
        {kRx, 11, {0xFE, 0x20}, "ERR", ""},
        {kRx, 11, {0xFD}, "EVT", ""},
        {kRx, 11, {0xFC}, "SERV", ""},
        {kRx, 11, {0x10}, "DAQ", ""},
        {kRx, 11, {}, "DAQ", ""},
        {kTx, 11, {0xFF, 0x00}, "CONNECT", ""},
        {kTx, 11, {0xC0, 0x01}, "SET_DAQ_PACKED_MODE", ""},
        {kTx, 11, {0xC0, 0x00}, "GET_VERSION", ""},
        // STIM data and a command code the standard does not name.
        {kTx, 11, {0x10, 1, 2}, "STIM", ""},
        {kTx, 11, {0xC0, 0xEE}, "CMD", ""},
        {kTx, 11, {0xFA, 0x01}, "GET_ID", "A2L Base Name"},
        {kTx, 11, {0xFA, 0x09}, "GET_ID", ""},
        {kTx, 11, {0xF6, 0, 0, 0x02, 0x34, 0x12, 0, 0}, "SET_MTA", "Address: 0x1234, Ext: 0x02"},
        {kTx, 16, {0xF6, 0, 0, 0x02, 0x12, 0x34, 0, 0}, "SET_MTA", "Address: 0x1234, Ext: 0x02"},
        {kTx, 11, {0xF6, 0}, "SET_MTA", "Address: 0x0000, Ext: 0x00"},
        {kTx, 11, {0xF5, 0x07}, "UPLOAD", "Size: 7"},
        {kTx, 11, {0xF5}, "UPLOAD", "Size: 0"},
        {kTx,
         13,
         {0xF4, 4, 0, 1, 0x00, 0x80, 0, 0},
         "SHORT_UPLOAD",
         "Size: 4, Address: 0x8000, Ext: 0x01"},
        // A sent packet without data: no command, described as empty.
        {kTx, 11, {}, "", ""},
        {5, 11, {0xFF}, "XCP", ""},
    };
    for (const Case& c : cases) {
        const CommsRecordBytes bytes(c.kind, c.protocol, c.data);
        const std::string first = c.data.empty() ? "-" : std::to_string(c.data[0]);
        EXPECT_EQ(utf8(commsCommandText(bytes.record())), c.command) << first;
        EXPECT_EQ(utf8(commsDetailsText(bytes.record())), c.details) << first;
        // The tool tip has no expected text here, but it must cope with the empty and cut-short
        // packets as well.
        EXPECT_NO_THROW((void)commsToolTipText(bytes.record())) << first;
    }
}

TEST(CommsRecordTextTest, XcpPacketCommandOfAnEmptyPacketThrows)
{
    const Bytes none;
    // An empty packet has no command byte to return, so cmd() throws; the text functions have to
    // deal with that case before asking for it.
    EXPECT_THROW((void)XcpPacket(none, 11).cmd(), korr::Exception);
    // 0xC0 is normally told apart by the byte after it; when that byte is absent, cmd() gives the
    // 0xC0 itself.
    const Bytes level1 = {0xC0};
    EXPECT_EQ(XcpPacket(level1, 11).cmd(), 0xC0);
}

TEST(CommsRecordTextTest, ToolTipOfXcpRecords)
{
    EXPECT_EQ(utf8(commsToolTipText(CommsRecordBytes(kTx, 11, {0xF5, 3}).record())),
              "TX : Transmit (PC -> ECU)\nXCP\nCMD : UPLOAD \nSize: 3");
    EXPECT_EQ(utf8(commsToolTipText(CommsRecordBytes(kRx, 11, {0xFF}).record())),
              "RX : Receive (ECU -> PC)\nXCP\nOK \n");
    // With neither command nor details the separators remain, which is why the last line is not
    // empty.
    EXPECT_EQ(utf8(commsToolTipText(CommsRecordBytes(kTx, 11, {}).record())),
              "TX : Transmit (PC -> ECU)\nXCP\n :  \n");
}

TEST(CommsRecordTextTest, CanIdentifierFollowsTheExtendedBit)
{
    // Bit 31 marks an extended identifier: it is left out of the number and selects eight digits
    // instead of three. A record built without an identifier gives an empty text.
    EXPECT_EQ(utf8(commsIdText(CommsRecordBytes(kTx, 7, {1}, 0, 0x80000123u).record())),
              "0x00000123");
    EXPECT_EQ(utf8(commsIdText(CommsRecordBytes(kTx, 7, {1}, 0, 0x123u).record())), "0x123");
    EXPECT_EQ(utf8(commsIdText(CommsRecordBytes(kTx, 7, {1}).record())), "");
}

TEST(CommsRecordTextTest, DataTextByProtocol)
{
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(kTx, 10, {0x01, 0xAB, 0x00}).record())),
              "01AB00");
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(3, 3, {'h', 'i'}).record())), "hi");
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(3, 1, {}).record())), "<expired>");
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(3, 2, {1, 2}).record())), "");
    // Protocols 4 and 5 expect a four-byte word, so three bytes or one give "-". A word of zero is
    // "Successful" for protocol 4 but empty for protocol 5, as it is in portStatusErrorText.
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(5, 4, {1, 2, 3}).record())), "-");
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(5, 5, {1}).record())), "-");
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(5, 4, {0, 0, 0, 0}).record())), "Successful");
    EXPECT_EQ(utf8(commsDataText(CommsRecordBytes(5, 5, {0, 0, 0, 0}).record())), "");
}

TEST(CommsRecordTextTest, PortStatusWordsBecomeEcuErrors)
{
    // Bit 24 in a receive error: RX and the timeout condition.
    EXPECT_EQ(portStatusErrorText(1u << 24, 8), vellora::ecuErrorMessage(0x4000000 + 0x2000));
    EXPECT_EQ(utf8(portStatusErrorText(0, 8)), "");
    // Bit 25 replaces everything with error 3.
    EXPECT_EQ(portStatusErrorText((1u << 25) | 1u, 1), vellora::ecuErrorMessage(3));
    const std::string text = utf8(portStatusErrorText(1u << 24, 8));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("Error: ", 0), 0u) << text;
    EXPECT_NE(text.find("RX"), std::string::npos) << text;
}

// The classification against the message lengths it stands for, over every
// first byte.
TEST(CommsRecordTextTest, FrameClassOverAllFirstBytes)
{
    // With the flag set, byte 0 gives 1 and 0; with it clear, as in the loop, both are 0.
    EXPECT_EQ(CommsMonitorFrameClass::frameClass(0, true), 1u);
    EXPECT_EQ(CommsMonitorFrameClass::headerLength(0, true), 0u);
    for (int b = 0; b < 256; ++b) {
        const auto byte = std::uint8_t(b);
        // Every byte is a command except 0x00 to 0x0F and 0x20 to 0x3F.
        const bool command = (b & 0xE0) != 0x20 && (b & 0xF0) != 0;
        EXPECT_EQ(CommsMonitorFrameClass::isCommand(byte, false), command) << b;
        // The length of the message when received. For 0x31 that is 2^1 + 4 = 6, while 0x61 keeps
        // 0, meaning no known length.
        std::size_t header = 0;
        if ((b & 0xF0) == 0x30)
            header = (std::size_t(1) << (b & 15)) + 4;
        else if ((command && ((b & 0xC0) == 0xC0 || (b & 0xC0) == 0x80)) || (b & 0xF0) == 0x20)
            header = 4;
        else if (b == 0x58)
            header = 1;
        EXPECT_EQ(CommsMonitorFrameClass::headerLength(byte, false), header) << b;
        // The length when sent, where the 0x20 and 0x30 groups swap roles: 0x31 takes 3 bytes and
        // 0x25 takes 2^5 + 4 = 36. The largest, for 0x2F, is 32772.
        std::size_t cls = 0;
        if ((b & 0xF0) == 0x30)
            cls = 3;
        else if (command && (b & 0xC0) == 0xC0)
            cls = 2;
        else if ((b & 0xF0) == 0x20)
            cls = (std::size_t(1) << (b & 15)) + 4;
        else if ((command && (b & 0xC0) == 0x80) || b == 0x58)
            cls = 4;
        else if ((b & 0xF0) == 0x60)
            cls = 1;
        EXPECT_EQ(CommsMonitorFrameClass::frameClass(byte, false), cls) << b;
        // The ZCP message of one byte takes these lengths.
        const std::uint8_t one[] = {byte};
        // One byte is enough, since the length follows from the first byte even when the rest of
        // the message is absent.
        const ZcpMessage message{std::span<const std::uint8_t>(one)};
        EXPECT_EQ(message.messageLength(true), cls) << b;
        EXPECT_EQ(message.messageLength(false), header) << b;
    }
}

} // namespace
} // namespace txcore
