#include "core/ports/CaptureSink.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"
#include "platform/tcp/TcpSocket.h"
#include "platform/udp/UdpSocket.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using vellora::XcpCommandSlot;
using vellora::XcpEthernetSettings;
using vellora::XcpReceiveRecord;
using XcpNetBytes = std::vector<std::uint8_t>;

// Keeps the text lines and the data records a transport reports.
class XcpRecordingSink : public korr::CaptureSink
{
public:
    bool isRunning() const override { return true; }
    void write(const korr::CaptureRecordInfo& info, const korr::CaptureChunk* chunks,
               std::uint32_t count) override
    {
        std::string bytes;
        for (std::uint32_t i = 0; i < count; ++i)
            bytes.append(static_cast<const char*>(chunks[i].data), chunks[i].size);
        std::lock_guard guard(lock);
        if (info.type == korr::PortMonitor::kRecordInfo)
            texts.push_back(bytes);
        else
            data.push_back({info.type, info.dataKind, XcpNetBytes(bytes.begin(), bytes.end())});
    }
    bool hasText(const std::string& text)
    {
        std::lock_guard guard(lock);
        for (const std::string& t : texts)
            if (t.find(text) == 0)
                return true;
        return false;
    }

    struct Data
    {
        std::uint8_t type;
        std::uint16_t kind;
        XcpNetBytes bytes;
    };
    std::mutex lock;
    std::vector<std::string> texts;
    std::vector<Data> data;
};

// Waits, with a generous bound, until the transport delivers something.
vellora::EcuError receiveWithin(vellora::XcpTransport& transport, XcpReceiveRecord& record)
{
    vellora::EcuError result = 0;
    korr::testing::waitUntil([&] {
        result = transport.receive(record);
        return result != 0x4000001;
    });
    return result;
}

// Receives without waiting until the transport holds `bytes` bytes of a
// frame begun; false when a receive delivered or failed instead, or the
// bytes did not come.
bool holdsBegunFrame(vellora::XcpTransportEthernet& transport, std::size_t bytes)
{
    XcpReceiveRecord record;
    record.doNotWait = true;
    bool nothingWhole = true;
    const bool held = korr::testing::waitUntil([&] {
        nothingWhole = transport.receive(record) == 0x4000001u;
        return !nothingWhole || transport.pendingBytes() == bytes;
    });
    return held && nothingWhole;
}

// Runs `act` on a thread of its own once a receive of the transport began to
// wait (after this call).
std::thread onceWaiting(vellora::XcpTransportEthernet& transport, std::function<void()> act)
{
    return std::thread([&transport, act = std::move(act), waits = transport.waitsBegun()] {
        EXPECT_TRUE(korr::testing::waitUntil([&] { return transport.waitsBegun() > waits; }));
        act();
    });
}

XcpCommandSlot netSlot(XcpNetBytes packet)
{
    XcpCommandSlot slot;
    slot.packet = std::move(packet);
    return slot;
}

struct TcpPeerFixture
{
    TcpPeerFixture()
    {
        EXPECT_TRUE(listener.listen(0));
        XcpEthernetSettings settings;
        settings.host = "localhost";
        settings.remotePort = listener.localPort();
        settings.blockMode = 1;
        transport = std::make_unique<vellora::XcpTransportTcp>(settings);
        sink = std::make_shared<XcpRecordingSink>();
        transport->setMonitor(sink);
    }
    ~TcpPeerFixture() { korr::platform::tcpCloseDescriptor(peer); }
    bool open()
    {
        if (transport->open() != 0)
            return false;
        peer = listener.accept(5000);
        return peer >= 0;
    }
    void peerSends(const XcpNetBytes& bytes)
    {
        ASSERT_EQ(korr::platform::tcpWriteAll(peer, bytes.data(), bytes.size()),
                  long(bytes.size()));
    }
    XcpNetBytes peerReads(std::size_t n)
    {
        XcpNetBytes bytes;
        std::uint8_t buffer[256];
        while (bytes.size() < n) {
            const long got = korr::platform::tcpReadSome(peer, buffer, sizeof buffer, 5000);
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }

    korr::platform::TcpListener listener;
    std::unique_ptr<vellora::XcpTransportTcp> transport;
    std::shared_ptr<XcpRecordingSink> sink;
    int peer = -1;
};

TEST(XcpTransportTcp, FramesPacketsWithLengthAndCounter)
{
    TcpPeerFixture f;
    EXPECT_EQ(f.transport->kind(), vellora::XcpTransport::Kind::Ethernet);
    EXPECT_TRUE(f.transport->blockModeAllowed());
    // A closed transport sends nothing and logs nothing.
    EXPECT_EQ(f.transport->send(netSlot({0xFF})), 0x3000000u);
    EXPECT_TRUE(f.sink->texts.empty());

    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.sink->hasText("Resolving host: localhost:"));
    EXPECT_TRUE(f.sink->hasText("Connecting to: 127.0.0.1:"));
    EXPECT_EQ(f.transport->send(netSlot({0xFF, 0x00})), 0u);
    EXPECT_EQ(f.transport->send(netSlot({0xFE})), 0u);
    EXPECT_EQ(f.peerReads(11), (XcpNetBytes{2, 0, 0, 0, 0xFF, 0x00, 1, 0, 1, 0, 0xFE}));
    EXPECT_EQ(f.transport->counter(), 2);
    ASSERT_FALSE(f.sink->data.empty());
    EXPECT_EQ(f.sink->data[0].type, korr::PortMonitor::kRecordTx);
    EXPECT_EQ(f.sink->data[0].kind, 11);
    // The monitor holds the packets, without LEN and CTR.
    ASSERT_EQ(f.sink->data.size(), 2u);
    EXPECT_EQ(f.sink->data[0].bytes, (XcpNetBytes{0xFF, 0x00}));
    EXPECT_EQ(f.sink->data[1].bytes, (XcpNetBytes{0xFE}));
}

// The commands of a master block follow each other without replies: a
// socket that held each small frame until the one before it was acknowledged
// (Nagle's rule) made every one wait for the slave's delayed acknowledgement,
// and a programming in master block mode took minutes instead of a fraction
// of a second. Each frame goes out at once.
TEST(XcpTransportTcp, SendsEachFrameAtOnce)
{
    class Exposed : public vellora::XcpTransportTcp
    {
    public:
        using XcpTransportTcp::XcpTransportTcp;
        int socket() const { return descriptor(); }
    };
    korr::platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(0));
    XcpEthernetSettings settings;
    settings.host = "127.0.0.1";
    settings.remotePort = listener.localPort();
    Exposed transport(settings);
    ASSERT_EQ(transport.open(), 0u);
    int on = 0;
    socklen_t size = sizeof on;
    ASSERT_EQ(::getsockopt(transport.socket(), IPPROTO_TCP, TCP_NODELAY, &on, &size), 0);
    EXPECT_NE(on, 0);
}

TEST(XcpTransportTcp, JoinsSplitFramesAndDeliversEveryFrameOfARead)
{
    TcpPeerFixture f;
    ASSERT_TRUE(f.open());
    XcpReceiveRecord record;
    record.doNotWait = true;
    EXPECT_EQ(f.transport->receive(record), 0x4000001u); // nothing waiting

    f.peerSends({0x04, 0x00, 0x07, 0x00, 0xFF, 0x00, 0x10, 0x08});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0u);
    EXPECT_EQ(record.packet, (XcpNetBytes{0xFF, 0x00, 0x10, 0x08}));
    EXPECT_EQ(record.counter, 7);

    // A frame cut inside its header, then inside its packet.
    f.peerSends({0x03, 0x00, 0x08});
    EXPECT_TRUE(holdsBegunFrame(*f.transport, 3));
    f.peerSends({0x00, 0xFF, 0x01});
    EXPECT_TRUE(holdsBegunFrame(*f.transport, 6));
    // The rest of it, two whole frames and the start of a fourth.
    f.peerSends({0x02, 0x01, 0x00, 0x09, 0x00, 0xAA, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00});
    struct Expected
    {
        XcpNetBytes packet;
        std::uint16_t counter;
    };
    const Expected frames[] = {{{0xFF, 0x01, 0x02}, 8}, {{0xAA}, 9}, {{}, 10}};
    for (const Expected& e : frames) {
        SCOPED_TRACE(e.counter);
        EXPECT_EQ(receiveWithin(*f.transport, record), 0u);
        EXPECT_EQ(record.packet, e.packet);
        EXPECT_EQ(record.counter, e.counter);
    }
    EXPECT_EQ(f.transport->receive(record), 0x4000001u);
    f.peerSends({0x0B, 0x00, 0xBB, 0xCC});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0u);
    EXPECT_EQ(record.packet, (XcpNetBytes{0xBB, 0xCC}));
    EXPECT_EQ(record.counter, 11);
    // Each whole frame's packet went to the monitor as received.
    std::vector<XcpNetBytes> received;
    for (const auto& d : f.sink->data)
        if (d.type == korr::PortMonitor::kRecordRx)
            received.push_back(d.bytes);
    EXPECT_EQ(received,
              (std::vector<XcpNetBytes>{
                  {0xFF, 0x00, 0x10, 0x08}, {0xFF, 0x01, 0x02}, {0xAA}, {}, {0xBB, 0xCC}}));
    EXPECT_FALSE(f.sink->hasText("XCP TCP read: Invalid size"));

    // A flush drops the frame begun too.
    f.peerSends({0x02, 0x00, 0x0C, 0x00, 0x01});
    ASSERT_TRUE(holdsBegunFrame(*f.transport, 5));
    f.transport->flush();
    EXPECT_EQ(f.transport->pendingBytes(), 0u);
    f.peerSends({0x01, 0x00, 0x0D, 0x00, 0xEE});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0u);
    EXPECT_EQ(record.packet, XcpNetBytes{0xEE});

    f.transport->close();
    EXPECT_FALSE(f.transport->isOpen());
    EXPECT_EQ(f.transport->receive(record), 0x5000000u);
}

// A slave that reads nothing fills the socket: sends then fail with 28
// ("Busy") or, for a frame only partly taken, 18; a connection the slave
// reset fails with 18. The counter advances over failed sends too.
TEST(XcpTransportTcp, SendFailures)
{
    TcpPeerFixture f;
    ASSERT_TRUE(f.open());
    const XcpCommandSlot big = netSlot(XcpNetBytes(60000, 0x5A));
    vellora::EcuError result = 0;
    for (int i = 0; i < 4000 && result == 0; ++i)
        result = f.transport->send(big);
    ASSERT_NE(result, 0u);
    EXPECT_TRUE(result == (0x2000000u | 28) || result == (0x2000000u | 18)) << std::hex << result;
    // The kernel may still move queued bytes on to the peer and take
    // another frame: send until one is refused whole.
    vellora::EcuError refused = 0;
    std::uint16_t before = 0;
    for (int i = 0; i < 4000 && refused != (0x2000000u | 28); ++i) {
        before = f.transport->counter();
        refused = f.transport->send(big);
    }
    EXPECT_EQ(refused, 0x2000000u | 28);
    EXPECT_EQ(f.transport->counter(), std::uint16_t(before + 1));
    EXPECT_TRUE(f.sink->hasText("XCP TCP write: EWOULDBLOCK"));

    // The slave goes away without reading: the connection is reset.
    korr::platform::tcpCloseDescriptor(f.peer);
    f.peer = -1;
    korr::testing::waitUntil([&] {
        result = f.transport->send(netSlot({0xFD}));
        return result != (0x2000000u | 28);
    });
    EXPECT_EQ(result, 0x2000000u | 18);
    EXPECT_TRUE(f.sink->hasText("XCP TCP write failed: "));
}

TEST(XcpTransportTcp, ASlaveThatClosesTheStreamClosesTheTransport)
{
    TcpPeerFixture f;
    ASSERT_TRUE(f.open());
    f.peerSends({0x01, 0x00});
    korr::platform::tcpCloseDescriptor(f.peer);
    f.peer = -1;
    XcpReceiveRecord record;
    EXPECT_EQ(receiveWithin(*f.transport, record), 0x4000000u | 23);
    EXPECT_TRUE(f.sink->hasText("XCP TCP read failed: "));
    EXPECT_FALSE(f.transport->isOpen());
    // The master opens a new connection, with nothing left of the old one.
    ASSERT_TRUE(f.open());
    f.peerSends({0x01, 0x00, 0x00, 0x00, 0xFF});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0u);
    EXPECT_EQ(record.packet, XcpNetBytes{0xFF});
}

// An idle link waits in the transport: a receive blocks for its wait, costs
// next to no processor time, and wake ends it early; a wake that comes first
// makes the next receive return at once.
TEST(XcpTransportTcp, AnIdleReceiveWaitsUntilWoken)
{
    TcpPeerFixture f;
    ASSERT_TRUE(f.open());
    XcpReceiveRecord record;
    record.waitMs = 300;
    const std::clock_t cpuBefore = std::clock();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(f.transport->receive(record), 0x4000001u);
    const auto waited = std::chrono::steady_clock::now() - before;
    const double cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(cpuMs, 100.0);

    record.waitMs = 60000;
    f.transport->wake();
    EXPECT_EQ(f.transport->receive(record), 0x4000001u);

    std::thread waker = onceWaiting(*f.transport, [&] { f.transport->wake(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(f.transport->receive(record), 0x4000001u);
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    // Data ends the wait too.
    std::thread sender = onceWaiting(*f.transport, [&] {
        f.peerSends({0x01, 0x00, 0x00, 0x00, 0xFC});
    });
    EXPECT_EQ(f.transport->receive(record), 0u);
    sender.join();
    EXPECT_EQ(record.packet, XcpNetBytes{0xFC});
}

// Counts the reads of the socket a transport makes.
template <class Transport>
class CountingReads : public Transport
{
public:
    using Transport::Transport;
    int reads = 0;

protected:
    long receiveBytes(std::uint8_t* buffer, std::size_t size) override
    {
        ++reads;
        return Transport::receiveBytes(buffer, size);
    }
    long receiveBytesWithin(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        ++waitingReads;
        return Transport::receiveBytesWithin(buffer, size, timeoutMs);
    }

public:
    int waitingReads = 0;
};

// A receive that may wait waits before it reads: the reply that comes
// during the wait takes one read, a wait that runs out none.
template <class Transport>
void expectOneReadPerReply(CountingReads<Transport>& transport, std::function<void()> reply)
{
    XcpReceiveRecord record;
    record.waitMs = 20;
    transport.reads = 0;
    EXPECT_EQ(transport.receive(record), 0x4000001u);
    EXPECT_EQ(transport.reads, 0);

    record.waitMs = 60000;
    std::thread replier = onceWaiting(transport, std::move(reply));
    EXPECT_EQ(transport.receive(record), 0u);
    replier.join();
    EXPECT_EQ(record.packet, XcpNetBytes{0xFC});
    EXPECT_EQ(transport.reads, 1);
}

TEST(XcpTransportEthernet, AWaitingReceiveReadsOnceTheReplyIsThere)
{
    const XcpNetBytes frame{0x01, 0x00, 0x00, 0x00, 0xFC};
    {
        SCOPED_TRACE("TCP");
        korr::platform::TcpListener listener;
        ASSERT_TRUE(listener.listen(0));
        XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = listener.localPort();
        CountingReads<vellora::XcpTransportTcp> transport(settings);
        ASSERT_EQ(transport.open(), 0u);
        const int peer = listener.accept(5000);
        ASSERT_GE(peer, 0);
        expectOneReadPerReply(transport, [&] {
            EXPECT_EQ(korr::platform::tcpWriteAll(peer, frame.data(), frame.size()),
                      long(frame.size()));
        });
        korr::platform::tcpCloseDescriptor(peer);
    }
    {
        SCOPED_TRACE("UDP");
        korr::platform::UdpSocket peer;
        ASSERT_TRUE(peer.open());
        ASSERT_TRUE(peer.bind(0));
        XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = peer.localPort();
        CountingReads<vellora::XcpTransportUdp> transport(settings);
        ASSERT_EQ(transport.open(), 0u);
        const korr::platform::Ipv4Endpoint master{0x7F000001, transport.boundPort()};
        expectOneReadPerReply(transport, [&] {
            EXPECT_EQ(peer.sendTo(frame.data(), frame.size(), master), long(frame.size()));
        });
    }
}

// While a reply is awaited the receive waits in one read: a reply already
// there takes that read alone, without a wait on the wake event; when none
// comes within the read's wait, the usual wait follows, which a reply or a
// wake ends.
template <class Transport>
void expectAwaitedReplies(CountingReads<Transport>& transport, std::function<void()> reply)
{
    XcpReceiveRecord record;
    record.replyAwaited = true;
    record.waitMs = 60000;
    transport.reads = 0;
    transport.waitingReads = 0;
    const auto waits = transport.waitsBegun();
    reply();
    EXPECT_EQ(transport.receive(record), 0u);
    EXPECT_EQ(record.packet, XcpNetBytes{0xFC});
    EXPECT_EQ(transport.waitingReads, 1);
    EXPECT_EQ(transport.waitsBegun(), waits);

    std::thread replier = onceWaiting(transport, reply);
    EXPECT_EQ(transport.receive(record), 0u);
    replier.join();
    EXPECT_EQ(record.packet, XcpNetBytes{0xFC});
    EXPECT_EQ(transport.waitingReads, 2);

    std::thread waker = onceWaiting(transport, [&] { transport.wake(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(transport.receive(record), 0x4000001u);
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(transport.waitingReads, 3);
}

TEST(XcpTransportEthernet, AnAwaitedReplyTakesOneWaitingRead)
{
    const XcpNetBytes frame{0x01, 0x00, 0x00, 0x00, 0xFC};
    {
        SCOPED_TRACE("TCP");
        korr::platform::TcpListener listener;
        ASSERT_TRUE(listener.listen(0));
        XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = listener.localPort();
        CountingReads<vellora::XcpTransportTcp> transport(settings);
        ASSERT_EQ(transport.open(), 0u);
        const int peer = listener.accept(5000);
        ASSERT_GE(peer, 0);
        expectAwaitedReplies(transport, [&] {
            EXPECT_EQ(korr::platform::tcpWriteAll(peer, frame.data(), frame.size()),
                      long(frame.size()));
        });
        // The slave's close ends an awaited read too.
        korr::platform::tcpCloseDescriptor(peer);
        XcpReceiveRecord record;
        record.replyAwaited = true;
        record.waitMs = 60000;
        EXPECT_EQ(transport.receive(record), 0x4000000u | 23);
        EXPECT_FALSE(transport.isOpen());
    }
    {
        SCOPED_TRACE("UDP");
        korr::platform::UdpSocket peer, stranger;
        ASSERT_TRUE(peer.open());
        ASSERT_TRUE(peer.bind(0));
        ASSERT_TRUE(stranger.open());
        ASSERT_TRUE(stranger.bind(0));
        XcpEthernetSettings settings;
        settings.host = "127.0.0.1";
        settings.remotePort = peer.localPort();
        CountingReads<vellora::XcpTransportUdp> transport(settings);
        ASSERT_EQ(transport.open(), 0u);
        const korr::platform::Ipv4Endpoint master{0x7F000001, transport.boundPort()};
        // A stranger's datagram ahead of each reply is dropped.
        expectAwaitedReplies(transport, [&] {
            EXPECT_EQ(stranger.sendTo(frame.data(), frame.size(), master), long(frame.size()));
            EXPECT_EQ(peer.sendTo(frame.data(), frame.size(), master), long(frame.size()));
        });
    }
}

TEST(XcpTransportTcp, OpenFailuresAreLogged)
{
    korr::platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(0));
    XcpEthernetSettings settings;
    settings.host = "127.0.0.1";
    settings.remotePort = listener.localPort();
    listener.close();
    vellora::XcpTransportTcp transport(settings);
    auto sink = std::make_shared<XcpRecordingSink>();
    transport.setMonitor(sink);
    EXPECT_EQ(transport.open(), 45u);
    EXPECT_TRUE(sink->hasText("TCP connect failed: "));
    EXPECT_FALSE(transport.isOpen());

    settings.host = "no-such-host.invalid";
    vellora::XcpTransportTcp unresolved(settings);
    unresolved.setMonitor(sink);
    EXPECT_EQ(unresolved.open(), 45u);
    EXPECT_TRUE(sink->hasText("Failed to resolve host"));
}

TEST(XcpTransportUdp, TakesOnlyTheSlavesDatagramsAndEveryFrameOfThem)
{
    korr::platform::UdpSocket peer;
    ASSERT_TRUE(peer.open());
    ASSERT_TRUE(peer.bind(0));
    XcpEthernetSettings settings;
    settings.host = "127.0.0.1";
    settings.remotePort = peer.localPort();
    vellora::XcpTransportUdp transport(settings);
    auto sink = std::make_shared<XcpRecordingSink>();
    transport.setMonitor(sink);
    ASSERT_EQ(transport.open(), 0u);
    EXPECT_NE(transport.boundPort(), 0);
    EXPECT_TRUE(sink->hasText("Resolved host: 127.0.0.1:"));
    EXPECT_TRUE(sink->hasText("UDP socket bound on port "));

    EXPECT_EQ(transport.send(netSlot({0xFF, 0x00})), 0u);
    std::uint8_t buffer[64];
    std::size_t length = 0;
    korr::platform::Ipv4Endpoint from;
    ASSERT_EQ(peer.receive(buffer, sizeof buffer, length, from, 5000),
              korr::platform::ReceiveResult::Datagram);
    EXPECT_EQ(XcpNetBytes(buffer, buffer + length), (XcpNetBytes{2, 0, 0, 0, 0xFF, 0x00}));
    EXPECT_EQ(from.port, transport.boundPort());
    const korr::platform::Ipv4Endpoint master{0x7F000001, transport.boundPort()};

    // Another socket answers first: its datagram is dropped.
    korr::platform::UdpSocket other;
    ASSERT_TRUE(other.open());
    const std::uint8_t forged[] = {0x01, 0x00, 0x05, 0x00, 0xFE};
    other.sendTo(forged, sizeof forged, master);
    const std::uint8_t reply[] = {0x01, 0x00, 0x06, 0x00, 0xFF};
    peer.sendTo(reply, sizeof reply, master);
    XcpReceiveRecord record;
    EXPECT_EQ(receiveWithin(transport, record), 0u);
    EXPECT_EQ(record.packet, XcpNetBytes{0xFF});
    EXPECT_EQ(record.counter, 6);

    // One datagram with two frames yields both; a datagram is never joined
    // with the next one.
    struct Case
    {
        const char* name;
        XcpNetBytes datagram;
        std::vector<XcpNetBytes> packets;
        vellora::EcuError last;
        const char* text;
    };
    const Case cases[] = {
        {"two frames", {1, 0, 7, 0, 0xAA, 2, 0, 8, 0, 0xBB, 0xCC}, {{0xAA}, {0xBB, 0xCC}}, 0, ""},
        {"too short", {1, 0, 0}, {}, 0x4000000u | 45, "XCP UDP read: Invalid size (< 4 bytes)"},
        {"LEN past the end",
         {8, 0, 1, 0, 1, 2},
         {},
         0x4000000u | 23,
         "XCP UDP read: Invalid size (len field less than packet data)"},
        {"a frame and a cut one",
         {1, 0, 1, 0, 0x11, 4, 0, 2, 0, 0x22},
         {{0x11}},
         0,
         "XCP UDP read: Invalid size (len field less than packet data)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.sendTo(c.datagram.data(), c.datagram.size(), master);
        for (const XcpNetBytes& packet : c.packets) {
            EXPECT_EQ(receiveWithin(transport, record), 0u);
            EXPECT_EQ(record.packet, packet);
        }
        if (c.last != 0) {
            EXPECT_EQ(receiveWithin(transport, record), c.last);
        }
        if (*c.text) {
            EXPECT_TRUE(sink->hasText(c.text));
        }
        record.doNotWait = true;
        EXPECT_EQ(transport.receive(record), 0x4000001u);
        record.doNotWait = false;
    }

    // A bound port that is taken fails the open.
    settings.localPort = transport.boundPort();
    vellora::XcpTransportUdp second(settings);
    second.setMonitor(sink);
    EXPECT_EQ(second.open(), 45u);
    EXPECT_TRUE(sink->hasText("UDP socket bind failed on port "));
}

// A slave that is not there is no error over UDP: the frames go out and
// nothing comes back, as over a wire, until the commands time out.
TEST(XcpTransportUdp, ASlaveThatIsNotThereAnswersNothing)
{
    korr::platform::UdpSocket gone;
    ASSERT_TRUE(gone.open());
    ASSERT_TRUE(gone.bind(0));
    XcpEthernetSettings settings;
    settings.host = "127.0.0.1";
    settings.remotePort = gone.localPort();
    gone.close();
    vellora::XcpTransportUdp transport(settings);
    auto sink = std::make_shared<XcpRecordingSink>();
    transport.setMonitor(sink);
    ASSERT_EQ(transport.open(), 0u);
    for (const bool awaited : {false, true, true}) {
        SCOPED_TRACE(awaited ? "awaited" : "idle");
        EXPECT_EQ(transport.send(netSlot({0xFD})), 0u);
        XcpReceiveRecord record;
        record.replyAwaited = awaited;
        record.waitMs = 30;
        EXPECT_EQ(transport.receive(record), 0x4000001u);
    }
    EXPECT_FALSE(sink->hasText("XCP UDP read failed"));
    EXPECT_FALSE(sink->hasText("XCP UDP write failed"));
}

TEST(XcpTransportUdp, TheCounterWrapsAfter65535)
{
    korr::platform::UdpSocket peer;
    ASSERT_TRUE(peer.open());
    ASSERT_TRUE(peer.bind(0));
    XcpEthernetSettings settings;
    settings.host = "127.0.0.1";
    settings.remotePort = peer.localPort();
    vellora::XcpTransportUdp transport(settings);
    ASSERT_EQ(transport.open(), 0u);
    for (unsigned i = 0; i < 65535; ++i) {
        transport.send(netSlot({0xFD}));
        if (i % 256 == 0)
            peer.drain();
    }
    EXPECT_EQ(transport.counter(), 65535);
    peer.drain();
    EXPECT_EQ(transport.send(netSlot({0xFD})), 0u);
    EXPECT_EQ(transport.counter(), 0);
    std::uint8_t buffer[16];
    std::size_t length = 0;
    korr::platform::Ipv4Endpoint from;
    ASSERT_EQ(peer.receive(buffer, sizeof buffer, length, from, 5000),
              korr::platform::ReceiveResult::Datagram);
    EXPECT_EQ(XcpNetBytes(buffer, buffer + length), (XcpNetBytes{1, 0, 0xFF, 0xFF, 0xFD}));
}

} // namespace
