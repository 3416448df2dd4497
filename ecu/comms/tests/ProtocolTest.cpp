#include "ecu/comms/IProtocol.h"
#include "ecu/commsapi/Operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vellora;

namespace {

using FrameBytes = std::vector<std::uint8_t>;

const ProtocolSpec kShort = protocolSpecForKind(ProtocolKind::Korr13Bit);
ProtocolSpec protocolExtended(std::uint32_t readLength = 64, std::uint32_t writeLength = 64,
                              std::uint8_t shortFrames = 1)
{
    ProtocolSpec s = protocolSpecForKind(ProtocolKind::KorrExtended);
    s.readLength = readLength;
    s.writeLength = writeLength;
    s.shortFrames = shortFrames;
    return s;
}

CommsCommand command(std::uint16_t code, std::uint32_t address = 0, std::uint32_t size = 1,
                     FrameBytes payload = {}, std::uint8_t option = 1, std::uint8_t flags = 2)
{
    CommsCommand c;
    c.code = code;
    c.address = address;
    c.size = size;
    c.option = option;
    c.flags = flags;
    c.data.assign(payload);
    return c;
}

std::string hex(const FrameBytes& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto b : bytes) {
        if (!s.empty())
            s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

FrameBytes encode(const ProtocolSpec& protocolRecord, const CommsCommand& c)
{
    FrameBytes out;
    protocolOf(protocolRecord).encodeRequest(protocolRecord, out, c);
    return out;
}

} // namespace

// One row per command code: the request bytes, both lengths and what the
// reply check says of a good and of a bad reply.
TEST(Protocol, GoldenFramesLengthsAndChecksPerCode)
{
    const ProtocolSpec ext = protocolExtended();
    CommsCommand block21 = command(21, 0x12345678, 16);
    block21.extra = 0x13; // only the low 4 bits travel
    CommsCommand block23 = command(23, 0x00001000, 1);
    block23.extra = 1;
    const struct Case
    {
        const char* name;
        ProtocolSpec protocolRecord;
        CommsCommand cmd;
        const char* request;
        std::uint32_t requestLength, replyLength;
        FrameBytes goodReply, badReply;
    } cases[] = {
        {"1-byte read at 0x1F00, short",
         ext,
         command(2, 0x1F00, 1),
         "DF 00",
         2,
         4,
         {0xDF, 0x00, 0x00, 0x5A},
         {0xDF, 0x01, 0x00, 0x5A}},
        {"2-byte read at 0x1FFE, short",
         ext,
         command(2, 0x1FFE, 2),
         "FF FE",
         2,
         4,
         {0xFF, 0xFE, 0x12, 0x34},
         {0xFE, 0xFE, 0x12, 0x34}},
        {"2-byte read at 0x1FFF goes extended",
         ext,
         command(2, 0x1FFF, 2),
         "31 1F FF",
         3,
         6,
         {0x31, 0x1F, 0xFF, 0xAA, 0xBB, 0x31 ^ 0x1F ^ 0xFF ^ 0xAA ^ 0xBB},
         {0x31, 0x1F, 0xFF, 0xAA, 0xBB, 0x00}},
        {"2-byte read at 0x1FFF, 13-bit",
         kShort,
         command(2, 0x1FFF, 2),
         "FF FF",
         2,
         4,
         {0xFF, 0xFF, 0x12, 0x34},
         {0xFF}},
        {"extended 4-byte write",
         ext,
         command(3, 0x1234, 4, {0x11, 0x22, 0x33, 0x44}),
         "22 12 34 11 22 33 44 40",
         8,
         4,
         {0x22, 0x12, 0x34, 0x40},
         {0x22, 0x12, 0x34, 0x41}},
        {"1-byte short write",
         kShort,
         command(3, 0x0010, 1, {0x5A}),
         "80 10 00 5A",
         4,
         4,
         {0x80, 0x10, 0x00, 0x5A},
         {0x80, 0x10, 0x00, 0x5B}},
        {"2-byte short write, forced short",
         ext,
         command(3, 0x0100, 2, {0x12, 0x34}, 1, 6),
         "A1 00 12 34",
         4,
         4,
         {0xA1, 0x00, 0x12, 0x34},
         {0xA1, 0x00, 0x12}},
        {"short command", ext, command(4, 0x25, 3), "65", 1, 4, {0x65, 1, 2, 3}, {0x66, 1, 2, 3}},
        {"L", ext, command(5), "4C", 1, 4, {1, 2, 3, 4}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"\\ with a 24-bit count",
         ext,
         command(6, 0, 0x123456),
         "5C 12 34 56",
         4,
         4,
         {0x5C, 0x12, 0x34, 0x56},
         {0x5C, 0x12, 0x34, 0x57}},
        {"X with a 24-bit count",
         ext,
         command(7, 0, 0xAB0102),
         "58 AB 01 02",
         4,
         4,
         {0x58, 0xAB, 0x01, 0x02},
         {0x58, 0xAB, 0x01}},
        {"H", ext, command(8), "48", 1, 4, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"N", ext, command(9), "4E", 1, 4, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"J", ext, command(10), "4A", 1, 4, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"G", ext, command(11), "47", 1, 1, {0x47}, {0x48}},
        {"payload with CRC",
         ext,
         command(12, 0, 1, {'a', 'b', 'c'}, 4),
         "61 62 63 51 4A",
         5,
         1,
         {0x00},
         {}},
        {"payload with CRC low byte",
         ext,
         command(12, 0, 1, {'a', 'b', 'c'}, 3),
         "61 62 63 4A",
         4,
         1,
         {0x00},
         {}},
        {"payload with sum",
         ext,
         command(12, 0, 1, {'a', 'b', 'c'}, 2),
         "61 62 63 26",
         4,
         1,
         {0x00},
         {}},
        {"payload without checksum", ext, command(12, 0, 1, {'a'}, 1), "61", 1, 1, {0x00}, {}},
        {"G, summed reply", ext, command(13, 0, 3, {}, 2), "47", 1, 4, {1, 2, 3, 6}, {1, 2, 3, 7}},
        {"f, CRC reply",
         ext,
         command(14, 0, 3, {}, 4),
         "66",
         1,
         5,
         {'a', 'b', 'c', 0x51, 0x4A},
         {'a', 'b', 'c', 0x4A, 0x51}},
        {"f, CRC low byte reply",
         ext,
         command(14, 0, 3, {}, 3),
         "66",
         1,
         4,
         {'a', 'b', 'c', 0x4A},
         {'a', 'b', 'c', 0x51}},
        {"Z", ext, command(15), "5A", 1, 1, {0x5A}, {0x00}},
        {"X", ext, command(16), "58", 1, 1, {0x58}, {0x00}},
        {"S with payload", ext, command(17, 0, 1, {1, 2}), "53 01 02", 3, 0, {}, {}},
        {"Y", ext, command(19), "59", 1, 1, {0x00}, {}},
        {"Y again", ext, command(20), "59", 1, 1, {0x00}, {}},
        {"block read",
         ext,
         block21,
         "03 34 12 34 56 78",
         6,
         23,
         [] {
             FrameBytes r{0x03, 0x34, 0x12, 0x34, 0x56, 0x78};
             r.resize(22, 0x11);
             std::uint8_t x = 0;
             for (auto b : r)
                 x ^= b;
             r.push_back(x);
             return r;
         }(),
         {0x03, 0x34, 0x12, 0x34, 0x56, 0x78, 0x00}},
        {"block write",
         ext,
         command(22, 0x10, 2, {0xAA, 0xBB}),
         "02 01 00 00 00 10 AA BB 02",
         9,
         7,
         {0x02, 0x01, 0x00, 0x00, 0x00, 0x10, 0x02},
         {0x02, 0x01, 0x00, 0x00, 0x00, 0x10, 0x01}},
        {"block command",
         ext,
         block23,
         "02 1F 00 00 10 00 0D",
         7,
         7,
         {0x02, 0x1F, 0x00, 0x00, 0x10, 0x00, 0x0D},
         {0x02, 0x1F, 0x00, 0x00, 0x10, 0x00, 0x0E}},
        {"raw", ext, command(40, 0, 1, {9, 8, 7}), "09 08 07", 3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IProtocol& p = protocolOf(c.protocolRecord);
        EXPECT_EQ(hex(encode(c.protocolRecord, c.cmd)), c.request);
        EXPECT_EQ(p.requestLength(c.protocolRecord, c.cmd, c.cmd.data.size()), c.requestLength);
        EXPECT_EQ(p.replyLength(c.protocolRecord, c.cmd), c.replyLength);
        const ReplyValidator check = p.replyValidator(c.protocolRecord, c.cmd);
        const FrameBytes request = encode(c.protocolRecord, c.cmd);
        if (c.badReply.empty()) {
            // No check: every reply is accepted.
            EXPECT_TRUE(!check || check(request, c.goodReply));
        } else {
            ASSERT_NE(check, nullptr);
            EXPECT_TRUE(check(request, c.goodReply));
            EXPECT_FALSE(check(request, c.badReply));
        }
    }
}

TEST(Protocol, CommandsWithoutAFrameThrow)
{
    const ProtocolSpec ext = protocolExtended();
    for (std::uint16_t code : {35, 36, 37}) {
        try {
            encode(ext, command(code));
            ADD_FAILURE() << code;
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), "ECU File type not handled by this version of software");
        }
    }
    for (std::uint16_t code : {0, 1, 18, 24, 26, 30, 38, 41, 999}) {
        for (const ProtocolSpec& protocolRecord : {ext, kShort}) {
            try {
                encode(protocolRecord, command(code));
                ADD_FAILURE() << code;
            } catch (const korr::Exception& e) {
                EXPECT_EQ(e.message(), "Protocol command error");
            }
        }
    }
}

TEST(Protocol, FormRuleFollowsFlagsAddressSizeAndShortFrames)
{
    const struct
    {
        const char* name;
        ProtocolSpec protocolRecord;
        CommsCommand cmd;
        bool extended;
    } cases[] = {
        {"short read", protocolExtended(), command(2, 0x1FFF, 1), false},
        {"short 2-byte read", protocolExtended(), command(2, 0x1FFE, 2), false},
        {"2-byte read past 0x1FFE", protocolExtended(), command(2, 0x1FFF, 2), true},
        {"1-byte read above 0x1FFF", protocolExtended(), command(2, 0x2000, 1), true},
        {"4-byte read", protocolExtended(), command(2, 0x10, 4), true},
        {"no short frames", protocolExtended(64, 64, 0), command(2, 0x10, 1), true},
        {"forced extended", protocolExtended(), command(2, 0x10, 1, {}, 1, 3), true},
        {"forced short wins", protocolExtended(), command(2, 0x4000, 4, {}, 1, 7), false},
        {"writes go extended", protocolExtended(), command(3, 0x10, 1, {1}), true},
        {"other codes are short", protocolExtended(), command(11), false},
        {"reserved address read", protocolExtended(), command(2, 0xFFFFFFFF, 1), true},
        {"the 13-bit protocol is always short", kShort, command(2, 0x4000, 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protocolOf(c.protocolRecord).usesExtendedForm(c.protocolRecord, c.cmd),
                  c.extended);
    }
    // The reserved address travels extended and is counted so.
    const ProtocolSpec ext = protocolExtended();
    const CommsCommand reserved = command(2, 0xFFFFFFFF, 2);
    EXPECT_EQ(hex(encode(ext, reserved)), "31 FF FF");
    EXPECT_EQ(protocolOf(ext).requestLength(ext, reserved, 0), 3u);
    EXPECT_EQ(protocolOf(ext).replyLength(ext, reserved), 6u);
}

TEST(Protocol, ClampSize)
{
    const struct
    {
        const char* name;
        ProtocolSpec protocolRecord;
        CommsCommand cmd;
        std::uint32_t size;
    } cases[] = {
        {"extended read, readLength 64", protocolExtended(64), command(2, 0x100, 10), 8},
        {"extended read, readLength 4", protocolExtended(4), command(2, 0x100, 10), 4},
        {"above 2^15", protocolExtended(0xFFFFFFFF), command(2, 0x100, 100000), 32768},
        {"extended write, writeLength 16", protocolExtended(64, 16), command(3, 0x100, 40), 16},
        {"13-bit read", kShort, command(2, 0x100, 10), 2},
        {"13-bit write, writeLength 1", kShort, command(3, 0x100, 10), 1},
        {"13-bit write, writeLength 2",
         [] {
             ProtocolSpec s = kShort;
             s.writeLength = 2;
             return s;
         }(),
         command(3, 0x100, 10), 2},
        {"block frames unchanged", protocolExtended(4), command(21, 0x100, 100), 100},
        {"other codes unchanged", kShort, command(13, 0, 100), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommsCommand cmd = c.cmd;
        protocolOf(c.protocolRecord).clampSize(c.protocolRecord, cmd);
        EXPECT_EQ(cmd.size, c.size);
    }
}

TEST(Protocol, ChecksumsAndKinds)
{
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(crc16CcittFalse(abc, 3), 0x514A);
    EXPECT_EQ(crc16CcittFalse(nullptr, 0), 0xFFFF);
    EXPECT_EQ(checksumLength(2), 1u);
    EXPECT_EQ(checksumLength(3), 1u);
    EXPECT_EQ(checksumLength(4), 2u);
    EXPECT_EQ(checksumLength(1), 0u);

    EXPECT_EQ(protocolOfKind(ProtocolKind::Korr13Bit).maxAddress(), 0x1FFFu);
    EXPECT_EQ(protocolOfKind(ProtocolKind::KorrExtended).maxAddress(), 0xFFFFu);
    EXPECT_EQ(protocolOfKind(ProtocolKind::Xcp).maxAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(protocolOfKind(ProtocolKind::Invalid).maxAddress(), 0u);
    EXPECT_EQ(protocolOfKind(ProtocolKind(7)).maxAddress(), 0u);
    try {
        protocolSpecForKind(ProtocolKind(3));
        ADD_FAILURE();
    } catch (const InvalidProtocolException& e) {
        EXPECT_EQ(e.message(), "Invalid KorrComms Protocol");
    }

    // The invalid protocol does nothing.
    const ProtocolSpec invalid = protocolSpecForKind(ProtocolKind::Invalid);
    const IProtocol& none = protocolOf(invalid);
    EXPECT_TRUE(encode(invalid, command(2, 0x10, 1)).empty());
    std::size_t needed = 99;
    EXPECT_FALSE(none.replyBytesNeeded(invalid, command(2), {}, needed));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(none.replyValidator(invalid, command(2)), nullptr);
    const FrameBytes reply{0xDF, 0, 0, 1};
    EXPECT_EQ(none.decodeReply(invalid, reply, nullptr, nullptr), 0u);

    for (std::uint16_t code = 0; code < 45; ++code)
        EXPECT_EQ(protocolOfKind(ProtocolKind::KorrExtended)
                      .isSingleByteCommand(protocolExtended(), command(code)),
                  code >= 4 && code <= 10)
            << code;
}

// The codec of an XCP definition leaves every framing question to the XCP
// master: neutral answers throughout, the whole 32-bit address space.
TEST(Protocol, XcpAnswersNeutrally)
{
    const ProtocolSpec xcp = protocolSpecForKind(ProtocolKind::Xcp);
    const IProtocol& p = protocolForCode(ProtocolKind::Xcp);
    EXPECT_EQ(&p, &protocolOf(xcp));
    EXPECT_EQ(protocolCode(p), ProtocolKind::Xcp);
    EXPECT_EQ(p.maxAddress(), 0xFFFFFFFFu);
    for (const CommsCommand& c : {command(2, 0x12345678, 4), command(3, 0x10, 2), command(5)}) {
        std::vector<std::uint8_t> out{1, 2, 3};
        p.encodeRequest(xcp, out, c);
        EXPECT_TRUE(out.empty());
        const FrameBytes reply{0x34, 0x01, 0x00, 0x02};
        EXPECT_EQ(p.decodeReply(xcp, reply, nullptr, nullptr), 0u);
        std::size_t needed = 99;
        EXPECT_FALSE(p.replyBytesNeeded(xcp, c, reply, needed));
        EXPECT_EQ(needed, 0u);
        needed = 99;
        EXPECT_FALSE(p.requestBytesNeeded(xcp, c, reply, needed));
        EXPECT_EQ(needed, 0u);
        EXPECT_EQ(p.replyLength(xcp, c), 0u);
        EXPECT_EQ(p.requestLength(xcp, c, 8), 0u);
        EXPECT_EQ(p.replyValidator(xcp, c), nullptr);
        CommsCommand clamped = c;
        p.clampSize(xcp, clamped);
        EXPECT_EQ(clamped.size, c.size);
        EXPECT_FALSE(p.isSingleByteCommand(xcp, c));
        EXPECT_FALSE(p.usesExtendedForm(xcp, c));
    }
}

TEST(Protocol, ReplyCompletenessAndTheErrorMarker)
{
    const ProtocolSpec ext = protocolExtended();
    const IProtocol& p = protocolOf(ext);
    const CommsCommand read16 = command(2, 0x100, 16);
    std::size_t needed = 0;
    EXPECT_TRUE(p.replyBytesNeeded(ext, read16, {}, needed));
    EXPECT_EQ(needed, 20u);
    const FrameBytes three{0x34, 0x01, 0x00};
    EXPECT_TRUE(p.replyBytesNeeded(ext, read16, three, needed));
    EXPECT_EQ(needed, 17u);
    // FF FF FF FF ends any reply of the extended protocol after 4 bytes, and
    // the read's check rejects it.
    const FrameBytes marker{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(p.replyBytesNeeded(ext, read16, marker, needed));
    EXPECT_EQ(needed, 0u);
    EXPECT_FALSE(p.replyValidator(ext, read16)(encode(ext, read16), marker));
    CommsCommand decoded;
    EXPECT_EQ(p.decodeReply(ext, marker, &decoded, nullptr), 4u);
    EXPECT_EQ(decoded.code, commscode::kErrorMarker);
    // The 13-bit protocol waits for its length.
    const CommsCommand shortRead = command(2, 0x100, 1);
    EXPECT_FALSE(protocolOf(kShort).replyBytesNeeded(kShort, shortRead, marker, needed));
    const FrameBytes two{0xFF, 0xFF};
    EXPECT_TRUE(protocolOf(kShort).replyBytesNeeded(kShort, shortRead, two, needed));
    EXPECT_EQ(needed, 2u);

    // Received requests take their form from the first byte.
    EXPECT_TRUE(p.requestBytesNeeded(ext, command(2, 0x100, 1), {}, needed));
    EXPECT_EQ(needed, 2u);
    const FrameBytes extendedHead{0x30};
    EXPECT_TRUE(p.requestBytesNeeded(ext, command(2, 0x100, 1), extendedHead, needed));
    EXPECT_EQ(needed, 2u);
}

// The five reply classes by first byte.
TEST(Protocol, DecodeReplyClasses)
{
    const ProtocolSpec ext = protocolExtended();
    const struct
    {
        const char* name;
        ProtocolSpec protocolRecord;
        FrameBytes reply;
        std::uint16_t code;
        std::uint32_t address, size;
        FrameBytes data;
        std::size_t consumed;
    } cases[] = {
        {"extended read", ext, {0x31, 0x1F, 0xFF, 0xAA, 0xBB, 0x00}, 2, 0x1FFF, 2, {0xAA, 0xBB}, 6},
        {"extended read, cut short", ext, {0x34, 0x01, 0x00, 0xAA}, 2, 0x100, 16, {0xAA}, 20},
        {"extended write", ext, {0x22, 0x12, 0x34, 0x40}, 3, 0x1234, 4, {}, 4},
        {"ECU file reply with data",
         ext,
         {0x09, 0, 0, 0, 3, 0, 0, 0x10, 0, 'a', 'b', 'c'},
         33,
         0x1000,
         3,
         {'a', 'b', 'c'},
         12},
        // A length beyond what arrived: the data is what arrived.
        {"ECU file reply claiming more",
         ext,
         {0x09, 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 1, 'x'},
         33,
         1,
         0xFFFFFFF0,
         {'x'},
         std::size_t(0xFFFFFFF0u) + 9},
        {"ECU file reply without data", ext, {0x08, 0, 0, 0, 0, 0, 0, 0, 2}, 34, 2, 0, {}, 9},
        {"ECU file reply too short", ext, {0x09, 0, 0}, 0, 0, 1, {}, 0},
        {"block read reply", ext, {0x03, 0x31, 0, 0, 0x10, 0, 1, 2, 9}, 21, 0x1000, 2, {1, 2}, 8},
        {"block command reply", ext, {0x02, 0x1F, 0, 0, 0x10, 0, 0x0D}, 23, 0x1000, 15, {0x0D}, 21},
        {"block reply in the 13-bit protocol", kShort, {0x03, 0x31, 0, 0}, 0, 0, 1, {}, 0},
        {"short command", ext, {0x65, 1, 2, 3}, 4, 0, 1, {0x65, 1, 2, 3}, 4},
        {"L", ext, {'L', 0, 0, 0}, 5, 0, 1, {'L', 0, 0, 0}, 4},
        {"backslash", ext, {'\\', 0, 0, 1}, 6, 0, 1, {'\\', 0, 0, 1}, 4},
        {"X", ext, {'X', 0, 0, 1}, 7, 0, 1, {'X', 0, 0, 1}, 4},
        {"H", ext, {'H'}, 8, 0, 1, {'H'}, 4},
        {"N", ext, {'N'}, 9, 0, 1, {'N'}, 4},
        {"J", ext, {'J'}, 10, 0, 1, {'J'}, 4},
        {"0x52", ext, {0x52}, 0, 0, 1, {0x52}, 4},
        {"unknown low byte", ext, {0x11, 0x22}, 0, 0, 1, {}, 0},
        {"short read", kShort, {0xDF, 0x00, 0x00, 0x5A}, 2, 0x1F00, 1, {0x5A}, 4},
        {"short 2-byte read", kShort, {0xFF, 0xFE, 0x12, 0x34}, 2, 0x1FFE, 2, {0x12, 0x34}, 4},
        {"short write", kShort, {0x80, 0x10, 0x00, 0x5A}, 3, 0x10, 1, {0x5A}, 4},
        {"one byte", kShort, {0xC0}, 2, 0xFFFFFFFF, 1, {}, 1},
        {"one write byte", kShort, {0x80}, 3, 0xFFFFFFFF, 1, {}, 1},
        {"short, incomplete", kShort, {0xC1, 0x23}, 2, 0x123, 1, {}, 4},
        {"error marker", ext, {0xFF, 0xFF, 0xFF, 0xFF}, 1, 0, 1, {}, 4},
        {"empty", ext, {}, 0, 0, 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommsCommand decoded;
        comms::SmallBuffer data;
        EXPECT_EQ(
            protocolOf(c.protocolRecord).decodeReply(c.protocolRecord, c.reply, &decoded, &data),
            c.consumed);
        EXPECT_EQ(decoded.code, c.code);
        if (c.code != 0) {
            EXPECT_EQ(decoded.address, c.address);
            EXPECT_EQ(decoded.size, c.size);
        }
        EXPECT_EQ(data.toVector(), c.data);
    }
    // The block reply carries the selector in `extra`, and extended replies
    // force the extended form.
    CommsCommand decoded;
    const FrameBytes block{0x03, 0x52, 0, 0, 0, 0};
    protocolOf(ext).decodeReply(ext, block, &decoded, nullptr);
    EXPECT_EQ(decoded.extraValue(), 5u);
    EXPECT_TRUE(decoded.flags & CommsCommand::kForceExtended);

    // Into an operation.
    Operation op;
    op.data.assign(FrameBytes{9, 9});
    const FrameBytes shortReply{0xDF, 0x00, 0x00, 0x5A};
    EXPECT_EQ(protocolOf(kShort).decodeReplyInto(kShort, op, shortReply), 4u);
    EXPECT_EQ(op.data.toVector(), FrameBytes{0x5A});
    const FrameBytes nothing{0x11};
    protocolOf(kShort).decodeReplyInto(kShort, op, nothing);
    EXPECT_TRUE(op.data.empty());
}

TEST(CommsCommand, ResetSetAndPlace)
{
    CommsCommand c = command(21, 5, 6, {1, 2, 3}, 4, 7);
    c.extra = 3;
    c.reset();
    EXPECT_EQ(c.address, 0u);
    EXPECT_EQ(c.size, 1u);
    EXPECT_EQ(c.code, 0u);
    EXPECT_EQ(c.option, 1u);
    EXPECT_EQ(c.flags, CommsCommand::kBatchable);
    EXPECT_FALSE(c.extra.has_value());
    EXPECT_TRUE(c.data.empty());

    c.set(EcuDataRef{0x100, 4, 2}, 3, 255, false);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.page, 2u);
    CommsCommand other = c;
    EXPECT_TRUE(c.samePlace(other));
    other.page = 1;
    EXPECT_FALSE(c.samePlace(other));
    // A write without reply has no reply length.
    const ProtocolSpec ext = protocolExtended();
    EXPECT_EQ(protocolOf(ext).replyLength(ext, c), 0u);

    // Payloads longer than 8 bytes live on the heap; copies copy them.
    comms::SmallBuffer big;
    for (int i = 0; i < 20; ++i)
        big.push_back(std::uint8_t(i));
    comms::SmallBuffer copy = big;
    copy.resize(3);
    EXPECT_EQ(copy.toVector(), (FrameBytes{0, 1, 2}));
    EXPECT_EQ(big.size(), 20u);
    EXPECT_EQ(big[19], 19);
}

TEST(Protocol, ShortFramesOfThe13BitProtocol)
{
    const IProtocol& p = IProtocolKorr13bit::instance();
    EXPECT_EQ(&protocolOfKind(ProtocolKind::Korr13Bit), &p);
    EXPECT_EQ(p.maxAddress(), 0x1FFFu);
    const struct
    {
        CommsCommand cmd;
        const char* frame;
    } requests[] = {
        {command(2, 0x1ABC, 2), "FA BC"},
        {command(3, 0x0123, 1, {0x5A}), "81 23 00 5A"},
        {command(3, 0x0123, 2, {0x12, 0x34}), "A1 23 12 34"},
        // Only the low 13 bits of the address travel.
        {command(2, 0xFFFF, 1), "DF FF"},
    };
    for (const auto& r : requests)
        EXPECT_EQ(hex(encode(kShort, r.cmd)), r.frame);

    const struct
    {
        FrameBytes reply;
        std::uint16_t code;
        std::uint32_t address, size;
        FrameBytes data;
        std::size_t consumed;
    } replies[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, 1, 0, 0, {}, 4},
        {{0xC5}, 2, EcuDataRef::kNoAddress, 1, {}, 1},
        {{0x85}, 3, EcuDataRef::kNoAddress, 1, {}, 1},
        {{0xFA, 0xBC, 0x12, 0x34}, 2, 0x1ABC, 2, {0x12, 0x34}, 4},
        {{0x81, 0x23, 0x00, 0x5A}, 3, 0x0123, 1, {0x5A}, 4},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(hex(r.reply));
        CommsCommand decoded;
        comms::SmallBuffer data;
        EXPECT_EQ(p.decodeReply(kShort, r.reply, &decoded, &data), r.consumed);
        EXPECT_EQ(decoded.code, r.code);
        if (r.code != 1) {
            EXPECT_EQ(decoded.address, r.address);
            EXPECT_EQ(decoded.size, r.size);
        }
        EXPECT_EQ(FrameBytes(data.begin(), data.end()), r.data);
    }
}

TEST(Protocol, ProtocolCodesAndTheirObjects)
{
    for (ProtocolKind code : {ProtocolKind::Korr13Bit, ProtocolKind::KorrExtended,
                              ProtocolKind::Xcp, ProtocolKind::Invalid})
        EXPECT_EQ(protocolCode(protocolForCode(code)), code);
    EXPECT_EQ(&protocolForCode(ProtocolKind::KorrExtended), &IProtocolKorrExtended::instance());
    for (std::int32_t code : {3, -2, 7, 1000})
        EXPECT_THROW(protocolForCode(ProtocolKind(code)), InvalidProtocolException) << code;
    const IProtocolInvalid other;
    EXPECT_EQ(protocolCode(other), ProtocolKind::Invalid);
}
