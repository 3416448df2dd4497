#include "core/ports/CanPortUDP.h"

#include "core/ports/testsupport/PortTestSupport.h"
#include "platform/udp/UdpSocket.h"

#include <functional>
#include <gtest/gtest.h>

#include <optional>

using korr::CanFrame;
using korr::CanPortUDP;
using korr::testing::frame;
namespace CanStatus = korr::CanStatus;
namespace canudp = korr::canudp;

namespace {

// A port number that was free a moment ago.
std::uint16_t freePort()
{
    korr::platform::UdpSocket s;
    s.open();
    s.bind(0);
    return s.localPort();
}

bool same(const CanFrame& a, const CanFrame& b)
{
    return a.type == b.type && a.id == b.id && a.flags == b.flags && a.length == b.length &&
           std::equal(a.data, a.data + a.length, b.data);
}

} // namespace

TEST(CanUdpDatagram, HeaderThenData)
{
    std::array<std::uint8_t, canudp::kMaxDatagram> d{};
    const auto f = frame(korr::CanMsgExtended, 0x18DAF110, {1, 2, 3}, 0x5);
    ASSERT_EQ(canudp::encode(f, d), 9u);
    EXPECT_EQ(std::vector<std::uint8_t>(d.begin(), d.begin() + 9),
              (std::vector<std::uint8_t>{0x38, 0xDA, 0xF1, 0x10, 0x05, 3, 1, 2, 3}));

    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        korr::CanMsgType type;
        std::uint32_t id;
    } cases[] = {
        {"standard", {0, 0, 0x07, 0xE8, 0, 2, 0xAA, 0xBB}, true, korr::CanMsgStandard, 0x7E8},
        {"standard id cut to 11 bits", {0, 0, 0xFF, 0xE8, 0, 0}, true, korr::CanMsgStandard, 0x7E8},
        {"remote", {0x40, 0, 0x01, 0x23, 0, 0}, true, korr::CanMsgRemote, 0x123},
        {"empty", {}, false, {}, 0},
        {"header cut short", {0, 0, 0, 1, 0}, false, {}, 0},
        {"length above 8", {0, 0, 0, 1, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, {}, 0},
        {"fewer bytes than the length", {0, 0, 0, 1, 0, 3, 1}, false, {}, 0},
        {"more bytes than the length", {0, 0, 0, 1, 0, 0, 1}, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanFrame out;
        ASSERT_EQ(canudp::decode(c.bytes.data(), c.bytes.size(), out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out.type, c.type);
            EXPECT_EQ(out.id, c.id);
        }
    }
}

TEST(CanPortUDP, FramesTravelBetweenTwoPortsOverLoopback)
{
    const std::uint16_t a = freePort(), b = freePort();
    korr::RefCountedGuardedPtr<CanPortUDP> left(new CanPortUDP("localhost", b, a));
    korr::RefCountedGuardedPtr<CanPortUDP> right(new CanPortUDP("127.0.0.1", a, b));
    ASSERT_EQ(left->open(500000, 500000), 0u);
    ASSERT_EQ(right->open(500000, 500000), 0u);
    EXPECT_EQ(left->localPort(), a);
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    left->setMonitor(sink);
    left->setMonitorChannel(10);

    const CanFrame frames[] = {
        frame(korr::CanMsgStandard, 0x7E0, {0x02, 0x10, 0x03}),
        frame(korr::CanMsgExtended, 0x18DA10F1, {1, 2, 3, 4, 5, 6, 7, 8}, 0x3),
        frame(korr::CanMsgRemote, 0x123, {}),
    };
    for (const CanFrame& f : frames)
        ASSERT_EQ(left->write(f), 0u);
    for (const CanFrame& f : frames) {
        CanFrame got;
        std::uint64_t t = 0;
        ASSERT_EQ(right->read(got, t, 2000), 0u);
        EXPECT_TRUE(same(got, f));
    }
    ASSERT_EQ(right->write(frames[0]), 0u);
    CanFrame back;
    std::uint64_t t = 0;
    ASSERT_EQ(left->read(back, t, 2000), 0u);
    EXPECT_TRUE(same(back, frames[0]));

    // The monitor saw each frame's data, its identifier in the record's
    // identifier field (bit 31 extended, bit 29 remote).
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].info.type, 1);
    EXPECT_EQ(records[0].info.dataKind, 10);
    EXPECT_EQ(records[0].payload, std::string("\x02\x10\x03", 3));
    EXPECT_EQ(records[0].info.extra, std::optional<std::uint32_t>(0x7E0u));
    EXPECT_EQ(records[1].payload, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(records[1].info.extra, std::optional<std::uint32_t>(0x98DA10F1u));
    EXPECT_EQ(records[2].payload, std::string());
    EXPECT_EQ(records[2].info.extra, std::optional<std::uint32_t>(0x20000123u));
    EXPECT_EQ(records[3].info.type, 2);
    EXPECT_EQ(records[3].info.extra, std::optional<std::uint32_t>(0x7E0u));

    left->flush();
    EXPECT_EQ(left->read(back, t, 0), CanStatus::NothingRead);
}

TEST(CanPortUDP, StatusBitsOfEachCondition)
{
    const std::uint16_t a = freePort(), b = freePort();
    korr::RefCountedGuardedPtr<CanPortUDP> holder(new CanPortUDP("localhost", b, a));
    ASSERT_EQ(holder->open(0, 0), 0u);
    CanFrame f;
    std::uint64_t t = 0;

    struct Case
    {
        const char* condition;
        std::function<unsigned()> run;
        unsigned status;
    } cases[] = {
        {"host missing",
         [&] {
             korr::RefCountedGuardedPtr<CanPortUDP> p(new CanPortUDP("no-such-host.invalid", b, 0));
             return p->open(0, 0);
         },
         CanStatus::IllegalHardware},
        {"in use",
         [&] {
             korr::RefCountedGuardedPtr<CanPortUDP> p(new CanPortUDP("localhost", b, a));
             return p->open(0, 0);
         },
         CanStatus::HardwareInUse},
        {"time-out", [&] { return holder->read(f, t, 5); }, CanStatus::NothingRead},
        {"not open",
         [&] {
             korr::RefCountedGuardedPtr<CanPortUDP> p(new CanPortUDP("localhost", b, 0));
             return p->write(f);
         },
         CanStatus::Initialize},
        {"listening only",
         [&] {
             holder->setListenOnly(true);
             const unsigned s = holder->write(f);
             holder->setListenOnly(false);
             return s;
         },
         CanStatus::IllegalOperation},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(c.run(), c.status);
    }
}

TEST(CanPortUDP, OnlyThePeersAddressAndPortAreHeard)
{
    korr::platform::UdpSocket peer, stranger;
    ASSERT_TRUE(peer.open() && peer.bind(0));
    ASSERT_TRUE(stranger.open() && stranger.bind(0));
    const std::uint8_t valid[] = {0, 0, 0x07, 0xE8, 0, 1, 0x55};

    const struct
    {
        const char* name;
        const char* host;
        std::uint16_t remotePort;
        korr::platform::UdpSocket* sender;
        bool heard;
    } cases[] = {
        {"other address", "127.0.0.2", peer.localPort(), &peer, false},
        {"other port of the peer's address", "127.0.0.1", peer.localPort(), &stranger, false},
        {"the peer", "127.0.0.1", peer.localPort(), &peer, true},
        {"remote port 0: any port of the peer's address", "127.0.0.1", 0, &stranger, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t local = freePort();
        korr::RefCountedGuardedPtr<CanPortUDP> port(new CanPortUDP(c.host, c.remotePort, local));
        ASSERT_EQ(port->open(0, 0), 0u);
        ASSERT_EQ(c.sender->sendTo(valid, sizeof valid, {0x7F000001, local}), 7);
        CanFrame f;
        std::uint64_t t = 0;
        if (c.heard) {
            ASSERT_EQ(port->read(f, t, 2000), 0u);
            EXPECT_EQ(f.id, 0x7E8u);
            EXPECT_EQ(f.data[0], 0x55);
        } else {
            EXPECT_EQ(port->read(f, t, 50), CanStatus::NothingRead);
        }
    }
}

TEST(CanPortUDP, BrokenAndStrayDatagramsAheadOfAFrameAreSkipped)
{
    korr::platform::UdpSocket peer, stranger;
    ASSERT_TRUE(peer.open() && peer.bind(0));
    ASSERT_TRUE(stranger.open() && stranger.bind(0));
    const std::uint16_t local = freePort();
    korr::RefCountedGuardedPtr<CanPortUDP> port(
        new CanPortUDP("127.0.0.1", peer.localPort(), local));
    ASSERT_EQ(port->open(0, 0), 0u);
    const korr::platform::Ipv4Endpoint to{0x7F000001, local};
    const std::uint8_t broken[] = {0, 0, 0x07, 0xE8, 0, 5};
    const std::uint8_t valid[] = {0, 0, 0x07, 0xE8, 0, 1, 0x55};

    for (const unsigned wait : {2000u, 0u}) {
        SCOPED_TRACE(wait);
        ASSERT_EQ(peer.sendTo(broken, sizeof broken, to), 6);
        ASSERT_EQ(stranger.sendTo(valid, sizeof valid, to), 7);
        ASSERT_EQ(peer.sendTo(valid, sizeof valid, to), 7);
        // On loopback a datagram is queued before sendTo returns, so all three
        // are waiting for a read that does not wait.
        CanFrame f;
        std::uint64_t t = 0;
        ASSERT_EQ(port->read(f, t, wait), 0u);
        EXPECT_EQ(f.id, 0x7E8u);
        EXPECT_EQ(f.data[0], 0x55);
        EXPECT_EQ(port->read(f, t, 0), CanStatus::NothingRead);
    }
}
