/*
 * Runs the CAN transport against a fake port, so frames, identifiers and error words can be
 * checked without hardware. Each test builds an XcpCanFixture, sets the fake's status fields or
 * queued frames through its raw `port` pointer, calls the transport, and then reads back what the
 * fake recorded. Commands start in slotOf and end in `written`; replies start in `frames` and end
 * in an XcpReceiveRecord. The last test skips the port and feeds status words straight to the
 * static mapStatus.
 */
#include "ecu/xcp/XcpSettings.h"
#include "ecu/xcp/XcpTransportCAN.h"
#include "core/ports/CanPort.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using vellora::EcuError;
using vellora::XcpCanSettings;
using vellora::XcpCommandSlot;
using vellora::XcpReceiveRecord;
using vellora::XcpTransportCAN;
using XcpBytes = std::vector<std::uint8_t>;

// A CAN port that hands out queued frames and records the frames written.
class XcpFakeCanPort : public korr::CanPort
{
public:
    bool isOpen() const override { return open_; }
    unsigned open(std::uint64_t nominal, std::uint64_t data) override
    {
        // The rates are recorded even when the open is refused; only openStatus 0 leaves the port
        // open.
        rates = {nominal, data};
        open_ = openStatus == 0;
        return openStatus;
    }
    void close() override { open_ = false; }
    unsigned flush() override
    {
        // Drops the frames still to be read; the record of written frames stays.
        frames.clear();
        return 0;
    }
    unsigned busStatus() override { return 0; }
    unsigned read(korr::CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override
    {
        // Recorded before the queue is looked at, so a read that finds nothing leaves its wait
        // here too.
        waits.push_back(waitMs);
        // Queued frames go first: readStatus counts only once the queue is empty, and 0 there
        // means NothingRead.
        if (frames.empty())
            return readStatus ? readStatus : korr::CanStatus::NothingRead;
        frame = frames.front();
        frames.pop_front();
        // A fixed stamp in nanoseconds that does not divide evenly into microseconds, so the
        // receive test also sees the rounding.
        timeNs = 123456789;
        return 0;
    }
    unsigned write(const korr::CanFrame& frame) override
    {
        // A refused frame is not recorded, so `written` holds just the frames the port accepted.
        if (writeStatus)
            return writeStatus;
        written.push_back(frame);
        return 0;
    }
    unsigned setListenOnly(bool) override { return 0; }
    void cancelRead() override { ++cancels; }
    bool isHealthy() override { return true; }

    // `id` is the bare identifier, with standard or extended given by `type` alone. `data` must
    // fit the frame's data array, as the copy runs over its whole size.
    static korr::CanFrame frameOf(std::uint32_t id, korr::CanMsgType type, const XcpBytes& data)
    {
        korr::CanFrame f;
        f.id = id;
        f.type = type;
        f.length = std::uint8_t(data.size());
        std::copy(data.begin(), data.end(), f.data);
        return f;
    }

    bool open_ = false;
    unsigned openStatus = 0;
    unsigned readStatus = 0;
    unsigned writeStatus = 0;
    int cancels = 0;
    std::pair<std::uint64_t, std::uint64_t> rates;
    std::deque<korr::CanFrame> frames;
    std::vector<unsigned> waits;
    std::vector<korr::CanFrame> written;
};

// The counted pointer handed to the transport holds the port, so there is no delete here. `port`
// must stay declared before `transport`: members are initialised in that order, and the
// transport's initialiser reads it.
struct XcpCanFixture
{
    explicit XcpCanFixture(XcpCanSettings settings = {})
        : port(new XcpFakeCanPort),
          transport(korr::RefCountedGuardedPtr<korr::CanPort>(port), settings)
    {}
    XcpFakeCanPort* port;
    XcpTransportCAN transport;
};

// With the defaults the slot is a plain command: block 0 adds nothing to the identifier, and a
// reply is expected.
XcpCommandSlot slotOf(XcpBytes packet, std::uint32_t block = 0, bool noReply = false)
{
    XcpCommandSlot slot;
    slot.packet = std::move(packet);
    slot.blockIndex = block;
    slot.expectsNoReply = noReply;
    return slot;
}

TEST(XcpTransportCAN, OpensWithTheBitRatesAndStampsTheFrameKind)
{
    XcpCanSettings settings;
    // Two different rates, so that nominal and data swapped on the way to the port would fail the
    // comparison.
    settings.bitRate = 250000;
    settings.dataBitRate = 2000000;
    XcpCanFixture f(settings);
    EXPECT_EQ(f.transport.kind(), vellora::XcpTransport::Kind::Can);
    // Channel 11 is set by construction, before any open; setFrameKind then changes it while the
    // port is open.
    EXPECT_EQ(f.port->monitorChannel(), 11);
    EXPECT_EQ(f.transport.open(), 0u);
    EXPECT_TRUE(f.transport.isOpen());
    EXPECT_EQ(f.port->rates, (std::pair<std::uint64_t, std::uint64_t>{250000, 2000000}));
    f.transport.setFrameKind(13);
    EXPECT_EQ(f.port->monitorChannel(), 13);
    f.transport.close();
    EXPECT_FALSE(f.transport.isOpen());

    f.port->openStatus = korr::CanStatus::HardwareInUse;
    EXPECT_EQ(f.transport.open(), 0x10000804u); // in use, no direction
}

TEST(XcpTransportCAN, SendsOnePacketPerFrame)
{
    XcpCanSettings settings;
    settings.commandId = 0x7E0;
    settings.padFrames = 0;
    XcpCanFixture f(settings);
    // Too long for one frame: nothing goes out.
    EXPECT_EQ(f.transport.send(slotOf(XcpBytes(9, 1))), 56u);
    // Nine bytes exceed the eight of a frame: the send ends with 56, without direction bits,
    // before the port is asked to write.
    EXPECT_TRUE(f.port->written.empty());
    EXPECT_EQ(f.transport.send(slotOf(XcpBytes(8, 2))), 0u);
    ASSERT_EQ(f.port->written.size(), 1u);
    EXPECT_EQ(f.port->written[0].length, 8);
    EXPECT_EQ(f.port->written[0].id, 0x7E0u);
    EXPECT_EQ(f.port->written[0].type, korr::CanMsgStandard);

    // Unpadded: the DLC is the packet's size.
    EXPECT_EQ(f.transport.send(slotOf({0xFF, 0x00})), 0u);
    EXPECT_EQ(f.port->written.back().length, 2);

    // Padded to 8 with zeros, except for a command that expects no reply:
    // the definition's CAN block sets the flag.
    vellora::XcpSettings definition;
    // The fixture was built with padFrames 0, so the padding below can come only from this flag,
    // taken over by configure.
    definition.canBlock[vellora::XcpSettings::kCanPadFlag] = 1;
    f.transport.configure(definition);
    EXPECT_EQ(f.transport.send(slotOf({0xFF, 0x00})), 0u);
    const korr::CanFrame padded = f.port->written.back();
    EXPECT_EQ(padded.length, 8);
    EXPECT_EQ(XcpBytes(padded.data, padded.data + 8), (XcpBytes{0xFF, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.transport.send(slotOf({0xFF, 0x00}, 0, true)), 0u);
    EXPECT_EQ(f.port->written.back().length, 2);

    // The port's refusal comes back as the send's result: 0x1000 for the overrun plus the transmit
    // bit 0x2000000.
    f.port->writeStatus = korr::CanStatus::Overrun;
    EXPECT_EQ(f.transport.send(slotOf({1})), 0x2001000u);
}

TEST(XcpTransportCAN, BlockTransfersCountTheIdentifierUp)
{
    struct Case
    {
        std::uint32_t commandId;
        bool incremental;
        std::uint32_t block;
        std::uint32_t sent;
    };
    // Bit 0x20000000 marks an extended identifier and is not part of the count. The block index is
    // added to the bits below it and cut to the identifier's width: 0x7E0 + 3 is 0x7E3, 0x7FF + 1
    // is 0x800 and keeps 0 in 11 bits.
    const Case cases[] = {
        {0x7E0, true, 3, 0x7E3},
        {0x7E0, false, 3, 0x7E0},
        {0x7E0, true, 0, 0x7E0},
        {0x7FF, true, 1, 0x000}, // a standard identifier keeps 11 bits
        {0x20000100, true, 2, 0x20000102},
        {0x3FFFFFFF, true, 1, 0x20000000}, // 29 bits wrap, the flag stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.commandId << " block " << c.block);
        XcpCanSettings settings;
        settings.commandId = c.commandId;
        settings.incrementalIds = c.incremental;
        XcpCanFixture f(settings);
        EXPECT_EQ(f.transport.sendIdentifier(slotOf({1}, c.block)), c.sent);
    }
    XcpCanFixture f;
    XcpCommandSlot raw = slotOf({1, 2});
    // An identifier in the slot takes the place of the configured one. On the way to the port the
    // flag bit turns into the frame type, leaving 0x555 as the id.
    raw.canId = 0x20000555;
    EXPECT_EQ(f.transport.send(raw), 0u);
    EXPECT_EQ(f.port->written.back().id, 0x555u);
    EXPECT_EQ(f.port->written.back().type, korr::CanMsgExtended);
}

TEST(XcpTransportCAN, ReceivesTheResponseIdentifierOnly)
{
    XcpCanSettings settings;
    settings.responseId = 0x7E8;
    XcpCanFixture f(settings);
    f.port->frames = {XcpFakeCanPort::frameOf(0x7E9, korr::CanMsgStandard, {0xFF}),
                      XcpFakeCanPort::frameOf(0x7E8, korr::CanMsgExtended, {0xFF}),
                      XcpFakeCanPort::frameOf(0x7E8, korr::CanMsgStandard, {0xFF, 0x10})};
    XcpReceiveRecord record;
    // Each receive takes one frame off the port. A foreign frame uses up a call and gives 1, the
    // same result as an empty port, so the caller has to receive again to reach the reply behind
    // it.
    EXPECT_EQ(f.transport.receive(record), 1u);
    EXPECT_EQ(f.transport.receive(record), 1u); // another frame type
    EXPECT_EQ(f.transport.receive(record), 0u);
    EXPECT_EQ(record.packet, (XcpBytes{0xFF, 0x10}));
    EXPECT_EQ(record.canId, 0x7E8u);
    // 123456789 ns are 123456.789 us; the fraction is cut off, not rounded up.
    EXPECT_EQ(record.replyTimeUs, 123456u);
    // Nothing there.
    EXPECT_EQ(f.transport.receive(record), 1u);
    // The packet of the reply before must not linger in a reused record.
    EXPECT_TRUE(record.packet.empty());

    // Direct delivery takes any identifier; do-not-wait reads without a wait.
    f.port->frames = {XcpFakeCanPort::frameOf(0x123, korr::CanMsgStandard, {7})};
    record.directDelivery = true;
    record.doNotWait = true;
    EXPECT_EQ(f.transport.receive(record), 0u);
    EXPECT_EQ(record.canId, 0x123u);
    EXPECT_EQ(f.port->waits.back(), 0u);

    // Waking the transport reaches the port as one cancelRead.
    f.transport.wake();
    EXPECT_EQ(f.port->cancels, 1);
}

TEST(XcpTransportCAN, StatusMapping)
{
    // The direction is a bit added to the code: status 0x2 gives 0x1000, which with TX makes
    // 0x2001000. Some states leave it out, such as 0x400, whose word is 0x10000804 even with RX
    // passed in.
    constexpr EcuError RX = 0x4000000, TX = 0x2000000;
    struct Case
    {
        unsigned status;
        EcuError direction;
        EcuError word;
    };
    // Status bits can come together. 0x4000400 joins the 0x02 of 0x4000000 with the 4 of 0x400 to
    // 0x06, and the 0x10000800 that 0x400 brings on its own is gone.
    const Case cases[] = {
        {0, RX, 0},
        {0x20, RX, 1},
        {0x101, RX, 0x0E}, // the 0x100 rule drops the direction and the I/O bit
        {0x2, TX, 0x2001000},
        {0x1, TX, 0x2000800},
        {0x80, TX, 0x2000800},
        {0x200, RX, 0x02},
        {0x400, RX, 0x10000804},
        {0x1000, 0, 0x10000800},
        {0x2000, RX, 0x14000000},
        {0x4000000, RX, 0x02},
        {0x4000400, RX, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.status);
        EXPECT_EQ(XcpTransportCAN::mapStatus(c.status, c.direction), c.word);
    }
}

} // namespace
