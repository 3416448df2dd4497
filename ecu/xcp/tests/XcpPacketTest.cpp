/*
 * Checks the XCP packet, the builder that writes fields into it, the map from XCP error codes to
 * ECU error numbers and the connection parameter block, without a core or a transport. A packet is
 * given its full length first; the builder then writes forward from a position, by default 1, just
 * behind the command byte, and does not lengthen the packet. Bit 0 of the communication mode byte
 * chooses the byte order of words and dwords. Misuse is reported by exceptions, so several tests
 * compare the exception's text or check that a failed call changed nothing.
 */
#include "ecu/xcp/XcpPacket.h"
#include "core/foundation/base/Exception.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpErrorMap.h"
#include "ecu/xcp/XcpPacketBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vellora::XcpPacket;
using vellora::XcpPacketBuilder;
using PacketBytes = std::vector<std::uint8_t>;

// Returns the text of the InternalException that f raises. A call that raises nothing yields "no
// exception", which then fails the comparison; an exception of another type passes through and
// fails the test.
template <class F>
std::string internalErrorText(F&& f)
{
    try {
        f();
    } catch (const korr::InternalException& e) {
        return e.what();
    }
    return "no exception";
}

// 0xC0 introduces a two-byte code: with a second byte present the code is 0xC000 plus that byte,
// and further bytes do not count. For other commands the first byte alone is the code, so {0xFF,
// 0x00} gives 0xFF and not 0xFF00.
TEST(XcpPacket, CommandCodes)
{
    const struct
    {
        PacketBytes bytes;
        std::uint16_t code;
    } cases[] = {
        {{0xC0}, 0xC0},
        {{0xC0, 0x00}, 0xC000},
        {{0xC0, 0x01, 0x22}, 0xC001},
        {{0xFF, 0x00}, 0xFF},
        {{0xF6, 0, 0, 0, 1, 2, 3, 4, 5}, 0xF6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(XcpPacket(c.bytes).cmd(), c.code);
    }
    // The way back: a code up to 0xFF makes a packet of one byte, a 0xC0xx code one of two.
    EXPECT_EQ(XcpPacket(std::uint16_t(0xFF)), (PacketBytes{0xFF}));
    EXPECT_EQ(XcpPacket(std::uint16_t(0xC000)), (PacketBytes{0xC0, 0x00}));
    EXPECT_EQ(XcpPacket(std::uint16_t(0xC003)).cmd(), 0xC003);
}

TEST(XcpPacket, EventAndErrorAccessorsCheckThePacket)
{
    const XcpPacket err(PacketBytes{0xFE, 0x20});
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(err.hasErrorCode());
    EXPECT_EQ(err.errorCode(), 0x20);
    // An accessor checks the kind of packet as well as its length: this one is long enough, but it
    // is an error and not an event.
    EXPECT_EQ(internalErrorText([&] { err.eventCode(); }), "XcpPacket::eventCode: invalid packet");

    // An ERR without its code is still an error, so hasErrorCode() has to be asked before
    // errorCode().
    const XcpPacket shortErr(PacketBytes{0xFE});
    EXPECT_TRUE(shortErr.isError());
    EXPECT_FALSE(shortErr.hasErrorCode());
    EXPECT_EQ(internalErrorText([&] { shortErr.errorCode(); }),
              "XcpPacket::errorCode: invalid packet");

    const XcpPacket ev(PacketBytes{0xFD, 0x05});
    EXPECT_EQ(ev.eventCode(), 0x05);
    EXPECT_FALSE(ev.isError());
    EXPECT_EQ(internalErrorText([&] { XcpPacket(PacketBytes{0xFD}).eventCode(); }),
              "XcpPacket::eventCode: invalid packet");

    // On an empty packet cmd() raises, while isError() can be asked and says no.
    EXPECT_EQ(internalErrorText([] { XcpPacket().cmd(); }), "XcpPacket::cmd: empty packet");
    EXPECT_FALSE(XcpPacket().isError());
}

TEST(XcpPacket, LongPacketsBehaveLikeShortOnes)
{
    XcpPacket p(PacketBytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(p.size(), 9u);
    EXPECT_EQ(p[8], 9);
    p.push_back(10);
    EXPECT_EQ(p.toVector(), (PacketBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The copy has its own bytes: it keeps all 10 when p is cut to 2. The swap then exchanges two
    // packets of different lengths.
    XcpPacket copy = p;
    p.resize(2);
    EXPECT_EQ(p, (PacketBytes{1, 2}));
    EXPECT_EQ(copy.size(), 10u);
    p.swap(copy);
    EXPECT_EQ(p.size(), 10u);
    EXPECT_EQ(copy, (PacketBytes{1, 2}));
    p.clear();
    EXPECT_TRUE(p.empty());
}

// 0xC1 differs from 0x01 in its upper bits and must give the same frame, as they have no part in
// the byte order.
TEST(XcpPacketBuilder, WritesInTheSlavesByteOrder)
{
    const struct
    {
        std::uint8_t commModeBasic;
        PacketBytes expected;
    } cases[] = {
        {0x00, {0xF6, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB}},
        {0x01, {0xF6, 0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0xAB}},
        {0xC1, {0xF6, 0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0xAB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.commModeBasic));
        XcpPacket p(std::uint16_t(0xF6));
        // Built from a code the packet has one byte. The resize makes room for the word, dword and
        // byte, 1 + 2 + 4 + 1 = 8, because the builder raises at the end of the packet.
        p.resize(8);
        XcpPacketBuilder b(p, c.commModeBasic);
        b.putWord(0x1234);
        b.putDword(0x12345678);
        b.putByte(0xAB);
        EXPECT_EQ(p, c.expected);
        EXPECT_EQ(b.position(), 8);
    }
}

TEST(XcpPacketBuilder, OverflowWritesNothing)
{
    // True for the builder's own overflow message; another text, or no exception at all, gives
    // false.
    const auto overflows = [](auto&& put) {
        try {
            put();
        } catch (const korr::Exception& e) {
            return std::string(e.what()) == "XcpPacketBuilder: packet overflow";
        }
        return false;
    };
    XcpPacket p(PacketBytes(8, 0));
    XcpPacketBuilder at5(p, 0, 5);
    // A dword from 5 would need bytes 5 to 8 of a packet that ends at 7. None of its 0xFF bytes
    // may appear, and the position must stay at 5, as the word written next shows.
    EXPECT_TRUE(overflows([&] { at5.putDword(0xFFFFFFFF); }));
    EXPECT_EQ(p, PacketBytes(8, 0));
    at5.putWord(0xBBAA); // bytes 5, 6
    EXPECT_EQ(p, (PacketBytes{0, 0, 0, 0, 0, 0xAA, 0xBB, 0}));

    XcpPacketBuilder at7(p, 0, 7);
    EXPECT_TRUE(overflows([&] { at7.putWord(0xFFFF); }));
    // The last byte can still be filled after the refused word. The position is then 8, one past
    // the end, and even a single byte overflows.
    at7.putByte(0xCC);
    EXPECT_TRUE(overflows([&] { at7.putByte(1); }));
    EXPECT_EQ(p, (PacketBytes{0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(at7.position(), 8);

    XcpPacket empty;
    XcpPacketBuilder none(empty, 0, 0);
    EXPECT_TRUE(overflows([&] { none.putByte(0); }));
}

TEST(XcpPacketBuilder, NarrowedValuesMustFit)
{
    XcpPacket p(PacketBytes(4, 0));
    XcpPacketBuilder b(p, 0x01);
    b.putByteNarrowed(200);
    b.putWordNarrowed(std::uint32_t(0x1234));
    EXPECT_EQ(p, (PacketBytes{0, 200, 0x12, 0x34}));
    // Starts at byte 1 again. The refused values must leave the position alone: after four of them
    // 7.0 still lands in p[1]. A floating-point value is accepted if it converts exactly, so 1.5
    // is refused, and -1 must not wrap to 255.
    XcpPacketBuilder again(p, 0);
    EXPECT_THROW(again.putByteNarrowed(256), korr::narrow_cast_error);
    EXPECT_THROW(again.putByteNarrowed(-1), korr::narrow_cast_error);
    EXPECT_THROW(again.putWordNarrowed(70000), korr::narrow_cast_error);
    EXPECT_THROW(again.putByteNarrowed(1.5), korr::narrow_cast_error);
    again.putByteNarrowed(7.0);
    EXPECT_EQ(p[1], 7);
}

// The whole map from XCP error codes to ECU error numbers.
TEST(XcpErrorMapping, EveryCode)
{
    const std::uint32_t expected[][2] = {
        {0x00, 32}, {0x10, 28}, {0x11, 33}, {0x12, 34}, {0x20, 16}, {0x21, 35}, {0x22, 36},
        {0x23, 37}, {0x24, 38}, {0x25, 9},  {0x26, 39}, {0x27, 40}, {0x28, 41}, {0x29, 42},
        {0x2A, 43}, {0x30, 44}, {0x31, 45}, {0x32, 46}, {0x33, 47}, {0x34, 48}, {0x35, 49},
    };
    for (unsigned code = 0; code < 256; ++code) {
        // Codes that are not in the table map to 45, the same number as 0x31.
        std::uint32_t want = 45;
        for (const auto& e : expected)
            if (e[0] == code)
                want = e[1];
        EXPECT_EQ(vellora::ecuErrorOfXcpError(vellora::XcpError(code)), want) << "code " << code;
    }
}

// The block is 14 bytes long and ends in two 0xFF bytes. maxDto is stored low byte first even
// though commModeBasic says Motorola here. In 0x05, bit 0 is the byte order and bits 1 and 2 hold
// 2, which gives a granularity of 1 << 2 = 4.
TEST(XcpConnectionParameters, BlockLayout)
{
    vellora::XcpConnectionParameters p;
    p.resource = 0x15;
    p.commModeBasic = 0x05;
    p.maxDto = 0x0102;
    p.maxCto = 8;
    p.transportLayerVersion = 1;
    p.protocolLayerVersion = 2;
    p.commModeOptional = 3;
    p.maxBs = 4;
    p.minSt = 5;
    p.queueSize = 6;
    p.driverVersion = 7;
    const auto bytes = p.toBytes();
    EXPECT_EQ(PacketBytes(bytes.begin(), bytes.end()),
              (PacketBytes{0x15, 0x05, 0x02, 0x01, 8, 1, 2, 3, 4, 5, 6, 7, 0xFF, 0xFF}));
    EXPECT_EQ(p.addressGranularity(), 4u);
    EXPECT_TRUE(p.motorola());
}

} // namespace

namespace {

// Command frames as the standard lays them out, built with the builder in
// both byte orders and compared with frames written down by hand.
TEST(XcpPacketBuilder, GoldenCommandFrames)
{
    using Build = void (*)(XcpPacketBuilder&);
    const struct
    {
        const char* name;
        std::uint16_t code;
        // The whole frame with its command byte. If it is too small the builder raises; if it is
        // too large the surplus bytes show in the comparison.
        std::size_t size;
        // Called once for each byte order, so it passes plain values and leaves the order to the
        // builder.
        Build build;
        PacketBytes intel, motorola;
    } cases[] = {
        {"CONNECT", 0xFF, 2, [](XcpPacketBuilder& b) { b.putByte(0); }, {0xFF, 0x00}, {0xFF, 0x00}},
        {"SYNCH", 0xFC, 1, [](XcpPacketBuilder&) {}, {0xFC}, {0xFC}},
        {"GET_COMM_MODE_INFO", 0xFB, 1, [](XcpPacketBuilder&) {}, {0xFB}, {0xFB}},
        {"GET_ID", 0xFA, 2, [](XcpPacketBuilder& b) { b.putByte(4); }, {0xFA, 4}, {0xFA, 4}},
        {"GET_SEED first",
         0xF8,
         3,
         [](XcpPacketBuilder& b) {
             b.putByte(0);
             b.putByte(0x01);
         },
         {0xF8, 0x00, 0x01},
         {0xF8, 0x00, 0x01}},
        {"GET_SEED rest",
         0xF8,
         3,
         [](XcpPacketBuilder& b) {
             b.putByte(1);
             b.putByte(0x10);
         },
         {0xF8, 0x01, 0x10},
         {0xF8, 0x01, 0x10}},
        {"UNLOCK",
         0xF7,
         5,
         [](XcpPacketBuilder& b) {
             b.putByte(3);
             b.putByte(0xA1);
             b.putByte(0xA2);
             b.putByte(0xA3);
         },
         {0xF7, 3, 0xA1, 0xA2, 0xA3},
         {0xF7, 3, 0xA1, 0xA2, 0xA3}},
        {"SET_MTA",
         0xF6,
         8,
         [](XcpPacketBuilder& b) {
             b.putWord(0);
             b.putByte(2);
             b.putDword(0x12345678);
         },
         {0xF6, 0, 0, 2, 0x78, 0x56, 0x34, 0x12},
         {0xF6, 0, 0, 2, 0x12, 0x34, 0x56, 0x78}},
        {"SHORT_UPLOAD",
         0xF4,
         8,
         [](XcpPacketBuilder& b) {
             // Count, reserved byte and extension fill bytes 1 to 3, so the address stands at byte
             // 4 as in SET_MTA.
             b.putByte(4);
             b.putByte(0);
             b.putByte(1);
             b.putDword(0xA0001000);
         },
         {0xF4, 4, 0, 1, 0x00, 0x10, 0x00, 0xA0},
         {0xF4, 4, 0, 1, 0xA0, 0x00, 0x10, 0x00}},
        {"UPLOAD", 0xF5, 2, [](XcpPacketBuilder& b) { b.putByte(7); }, {0xF5, 7}, {0xF5, 7}},
        {"DOWNLOAD",
         0xF0,
         4,
         [](XcpPacketBuilder& b) {
             b.putByte(2);
             b.putByte(0xAA);
             b.putByte(0xBB);
         },
         {0xF0, 2, 0xAA, 0xBB},
         {0xF0, 2, 0xAA, 0xBB}},
        {"SHORT_DOWNLOAD",
         0xED,
         9,
         [](XcpPacketBuilder& b) {
             // The same header as SHORT_UPLOAD, with the data from byte 8 on: even one data byte
             // makes a frame of 9.
             b.putByte(1);
             b.putByte(0);
             b.putByte(0);
             b.putDword(0x00002000);
             b.putByte(0x5A);
         },
         {0xED, 1, 0, 0, 0x00, 0x20, 0x00, 0x00, 0x5A},
         {0xED, 1, 0, 0, 0x00, 0x00, 0x20, 0x00, 0x5A}},
        {"SET_REQUEST",
         0xF9,
         4,
         [](XcpPacketBuilder& b) {
             b.putByte(1);
             // The word starts at the even offset 2 and follows the slave's byte order, unlike the
             // single bytes around it.
             b.putWord(0x0102);
         },
         {0xF9, 0x01, 0x02, 0x01},
         {0xF9, 0x01, 0x01, 0x02}},
        {"GET_STATUS", 0xFD, 1, [](XcpPacketBuilder&) {}, {0xFD}, {0xFD}},
        {"DISCONNECT", 0xFE, 1, [](XcpPacketBuilder&) {}, {0xFE}, {0xFE}},
    };
    for (const auto& c : cases) {
        for (const std::uint8_t mode : {0x00, 0x01}) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " Motorola" : " Intel"));
            XcpPacket p(c.code);
            p.resize(c.size);
            XcpPacketBuilder b(p, mode);
            c.build(b);
            EXPECT_EQ(p, mode ? c.motorola : c.intel);
        }
    }
}

} // namespace
