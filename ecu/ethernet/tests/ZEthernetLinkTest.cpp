// The framing, reception rules, wait rule and GPS payload of the Ethernet ECU
// link, without a socket.
#include "ecu/ethernet/ZEthernetLink.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/ethernet/ZEthernetPort.h"
#include "ecu/ethernet/ZEthernetSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vellora;
using namespace vellora::zethernet;

namespace zethernetlinktest {

using Bytes = std::vector<std::uint8_t>;

// Feeds hand-built datagrams into a link object and checks what it passes on, how its sequence
// moves and when it says hello again; the wait rule, the GPS bytes and the settings are checked as
// plain values. This helper puts a payload behind a header from writeHeader, and the fixture's
// feed hands the result to receive together with the payload buffer and the hello callback. A test
// sets the link's sequence first, because whether a frame is taken, dropped or answered with a
// resynchronisation depends on its distance from that number.
Bytes datagram(std::uint8_t kind, std::uint16_t tag, std::uint32_t sequence, Bytes payload = {})
{
    Bytes out(kHeaderSize);
    writeHeader(out.data(), kind, tag, sequence);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

struct LinkFixture : ::testing::Test
{
    ZEthernetLink link;
    Bytes received;
    int hellos = 0;
    // Stands in for sending a hello: it counts the call and ends the wait at once. It captures the
    // fixture, not the link, so it still works after a test assigns a new link.
    ZEthernetLink::Hello hello = [this] {
        ++hellos;
        // The peer acknowledges every hello.
        link.awaitingAck = false;
    };
    void feed(const Bytes& d) { link.receive(d.data(), d.size(), received, hello); }
};

TEST(ZEthernetFraming, HelloAndFirstDataFrame)
{
    ZEthernetLink link;
    std::uint8_t header[kHeaderSize];
    link.helloHeader(header);
    EXPECT_EQ(Bytes(header, header + 8), (Bytes{0xFE, 0, 0, 0, 0, 0, 0, 0xFE}));
    link.frame(header, kKindData, 0x0203);
    // The tag and the sequence go low byte first, and the eighth byte is the XOR of the seven
    // before it. Here 3 ^ 2 ^ 1 is 0, so the check byte comes out as 0xFF.
    EXPECT_EQ(Bytes(header, header + 8), (Bytes{0xFF, 0x03, 0x02, 1, 0, 0, 0, 0xFF ^ 3 ^ 2 ^ 1}));
    EXPECT_EQ(headerSequence(header), 1u);
    EXPECT_EQ(headerTag(header), 0x0203);
}

TEST_F(LinkFixture, ReplyWithOurSequenceIsTaken)
{
    link.sequence = 5;
    feed(datagram(kKindData, 0, 5, {1, 2, 3}));
    EXPECT_EQ(received, (Bytes{1, 2, 3}));
    EXPECT_EQ(hellos, 0);
    EXPECT_TRUE(link.receivedAnything);
}

TEST_F(LinkFixture, ReplyOneBehindIsDroppedAsOutOfSequence)
{
    link.sequence = 5;
    // With a time-out on record, the reply one behind counts as late as well as out of sequence.
    // Neither count moves the link's own sequence.
    link.timedOut = true;
    feed(datagram(kKindCommand, 0, 4, {9}));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(link.outOfSequence, 1u);
    EXPECT_EQ(link.lateReplies, 1u);
    EXPECT_EQ(hellos, 0);
    EXPECT_EQ(link.sequence, 5u);
}

TEST_F(LinkFixture, FarSequencesResynchronise)
{
    // Ahead by more than 0xFFFFFF or behind by more than 0xFFFFFE is a bad frame.
    const struct
    {
        std::uint32_t ours, theirs;
        bool bad;
    } cases[] = {
        {5, 5 + 0x01000000, true},   {5, 5 + 0x00FFFFFF, false}, {0x02000000, 0x02000000 - 0x00FFFFFF, true},
        {0x02000000, 0x02000000 - 0x00FFFFFE, false}, {0, 0xFFFFFFFF, false}, {0xFFFFFFF0, 0x10, false},
    };
    // Distances wrap at 32 bits: 0xFFFFFFFF is one behind 0, and 0x10 is 0x20 ahead of 0xFFFFFFF0,
    // so both are near. A near frame with another sequence is dropped quietly, while a far one
    // causes one hello and moves our sequence by kResyncStep. Neither delivers its payload.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theirs);
        ZEthernetLink fresh;
        link = fresh;
        hellos = 0;
        received.clear();
        link.sequence = c.ours;
        feed(datagram(kKindData, 0, c.theirs, {7}));
        EXPECT_EQ(hellos, c.bad ? 1 : 0);
        EXPECT_EQ(link.sequence, c.bad ? c.ours + kResyncStep : c.ours);
        EXPECT_TRUE(received.empty());
    }
}

TEST_F(LinkFixture, BrokenFramesResynchroniseAndShortOnesAreIgnored)
{
    // Both frames carry the sequence the link expects, so it is the check byte in one and the
    // missing top bit of the kind in the other that gets them refused.
    Bytes badXor = datagram(kKindData, 0, 0, {1});
    badXor[7] ^= 0x40;
    Bytes noBit7 = datagram(0x7F, 0, 0, {1});
    for (const Bytes& d : {badXor, noBit7}) {
        hellos = 0;
        link.sequence = 0;
        received.clear();
        feed(d);
        EXPECT_EQ(hellos, 1);
        EXPECT_EQ(link.sequence, kResyncStep);
        EXPECT_TRUE(received.empty());
    }
    hellos = 0;
    // Three bytes cannot hold a header, so there is nothing to judge and no hello follows.
    feed(Bytes{0xFF, 0, 0});
    EXPECT_EQ(hellos, 0);
}

TEST_F(LinkFixture, AcknowledgementEndsTheWaitAndDataWhileWaitingResynchronises)
{
    link.awaitingAck = true;
    const Bytes ack = datagram(kKindHello, 0, 0);
    EXPECT_TRUE(ZEthernetLink::isAcknowledgement(ack.data(), ack.size()));
    feed(ack);
    EXPECT_FALSE(link.awaitingAck);
    EXPECT_EQ(hellos, 0);

    link.awaitingAck = true;
    // The sequence matches, so the payload is still delivered although the link says hello again.
    // Resynchronising does not cost the data here.
    feed(datagram(kKindData, 0, 0, {1}));
    EXPECT_EQ(hellos, 1);
    EXPECT_EQ(received, (Bytes{1}));
}

TEST(ZEthernetWaitRule, TimeoutAndAdjustment)
{
    // The time-out is capped at 300 before the adjustment is added, and the sum is at least 1: 500
    // with 40 gives 300 + 40 = 340, and 500 with -300 gives 0, raised to 1. The adjustment itself
    // is held to 5000 at the top, so 6000 is stored as 5000 and gives 5300.
    const struct
    {
        unsigned timeout;
        std::int32_t adjust;
        unsigned wait;
        std::int32_t storedAdjust;
    } cases[] = {
        {100, 0, 100, 0},     {300, 0, 300, 0},       {500, 0, 300, 0},     {500, 40, 340, 40},
        {500, 6000, 5300, 5000}, {500, -100, 200, -100}, {500, -300, 1, -300}, {100, -500, 1, -500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timeout << " " << c.adjust);
        ZEthernetPort port(L"127.0.0.1", 1);
        port.setReadTimeout(c.timeout);
        port.setTimeoutAdjust(c.adjust);
        EXPECT_EQ(port.readWaitMs(), c.wait);
        EXPECT_EQ(port.timeoutAdjust(), c.storedAdjust);
    }
}

TEST(ZEthernetGps, TheStartLineTravelsAsLittleEndianDoubles)
{
    const GpsBeaconStartLine line{1.0, -2.0, 0.5, 0.0, M_PI};
    const Bytes golden = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, // 1.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, // -2.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // 0.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0.0
        0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40, // pi
    };
    Bytes bytes(GpsBeaconStartLine::kBytes);
    line.toBytes(bytes.data());
    EXPECT_EQ(bytes, golden);
    // Reading starts from the fixed table and not from the bytes just written, so the same mistake
    // in both directions cannot cancel out.
    const GpsBeaconStartLine back = GpsBeaconStartLine::fromBytes(golden.data());
    EXPECT_EQ(back.startLongitude, 1.0);
    EXPECT_EQ(back.startLatitude, -2.0);
    EXPECT_EQ(back.endLongitude, 0.5);
    EXPECT_EQ(back.endLatitude, 0.0);
    EXPECT_EQ(back.heading, M_PI);
}

TEST(ZEthernetGps, PayloadOrderScalingAndUndefinedAngles)
{
    const double degree = M_PI / 180.0;
    GpsBeaconStartLine line{1.5 * degree, -2.25 * degree, -0.00000019 * degree, 45 * degree,
                            -123.47 * degree};
    // Angles go from radians to degrees times 10,000,000 in four 32-bit numbers, and the heading
    // to tenths of a degree in 16 bits, which makes 18 bytes. Fractions are cut toward zero:
    // -0.00000019 gives -1.9 and then -1, and -123.47 gives -1234.7 and then -1234.
    const Bytes payload = gpsPayload(line);
    ASSERT_EQ(payload.size(), 18u);
    auto i32 = [&](int at) {
        return std::int32_t(std::uint32_t(payload[at]) | (std::uint32_t(payload[at + 1]) << 8) |
                            (std::uint32_t(payload[at + 2]) << 16) |
                            (std::uint32_t(payload[at + 3]) << 24));
    };
    // Start longitude, end longitude, start latitude, end latitude.
    EXPECT_EQ(i32(0), 15000000);
    EXPECT_EQ(i32(4), -1); // toward zero
    EXPECT_EQ(i32(8), -22500000);
    EXPECT_EQ(i32(12), 450000000);
    EXPECT_EQ(std::int16_t(payload[16] | (payload[17] << 8)), -1234);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values that no integer can hold have fixed results: not-a-number becomes 0, and anything too
    // large, infinity included, becomes the nearest 32-bit limit. The struct lists start latitude
    // second, but the payload has end longitude there.
    const Bytes odd = gpsPayload({nan, 1e10, -1e10, std::numeric_limits<double>::infinity(), nan});
    auto j32 = [&](int at) {
        return std::int32_t(std::uint32_t(odd[at]) | (std::uint32_t(odd[at + 1]) << 8) |
                            (std::uint32_t(odd[at + 2]) << 16) | (std::uint32_t(odd[at + 3]) << 24));
    };
    EXPECT_EQ(j32(0), 0);
    EXPECT_EQ(j32(4), std::numeric_limits<std::int32_t>::min()); // end longitude -1e10
    EXPECT_EQ(j32(8), std::numeric_limits<std::int32_t>::max()); // start latitude 1e10
    EXPECT_EQ(j32(12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(std::int16_t(odd[16] | (odd[17] << 8)), 0);
}

TEST(ZEthernetSettingsTest, ReadFromThePortKeys)
{
    korr::Settings store;
    ZEthernetSettings defaults = ZEthernetSettings::fromSettings(store);
    EXPECT_EQ(defaults.host, korr::String(L"127.0.0.1"));
    EXPECT_EQ(defaults.port, 37373);
    EXPECT_EQ(defaults.timeoutAdjust, 0);
    EXPECT_EQ(defaults.serialNumber, 0u);

    store.setValue(L"port/zethernet/host", korr::Variant(korr::String(L"ecu.local")));
    store.setValue(L"port/zethernet/port", korr::Variant(4000));
    store.setValue(L"port/zethernet/timeout_adjust", korr::Variant(-250));
    store.setValue(L"port/zethernet/serial", korr::Variant(123456));
    const ZEthernetSettings read = ZEthernetSettings::fromSettings(store);
    EXPECT_EQ(read.host, korr::String(L"ecu.local"));
    EXPECT_EQ(read.port, 4000);
    EXPECT_EQ(read.timeoutAdjust, -250);
    EXPECT_EQ(read.serialNumber, 123456u);

    // 70000 does not fit a 16-bit port. The default is used instead of the remainder 4464 that
    // cutting it to 16 bits would leave.
    store.setValue(L"port/zethernet/port", korr::Variant(70000));
    EXPECT_EQ(ZEthernetSettings::fromSettings(store).port, 37373);
}

} // namespace zethernetlinktest
