#include "core/ports/CaptureSink.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"
#include "platform/tcp/TcpSocket.h"
#include "platform/udp/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    vellora::EcuError result = 0;
    do {
        result = transport.receive(record);
        if (result != 0x4000001)
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    return result;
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
    EXPECT_EQ(f.transport->kind(), 1);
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
}

TEST(XcpTransportTcp, ReceivesOnePacketPerRead)
{
    TcpPeerFixture f;
    ASSERT_TRUE(f.open());
    XcpReceiveRecord record;
    EXPECT_EQ(f.transport->receive(record), 0x4000001u); // nothing waiting

    f.peerSends({0x04, 0x00, 0x07, 0x00, 0xFF, 0x00, 0x10, 0x08});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0u);
    EXPECT_EQ(record.packet, (XcpNetBytes{0xFF, 0x00, 0x10, 0x08}));
    EXPECT_EQ(record.counter, 7);

    f.peerSends({0x01, 0x00, 0x00});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0x4000000u | 45);
    EXPECT_TRUE(f.sink->hasText("XCP TCP read: Invalid size (< 4 bytes)"));

    f.peerSends({0x08, 0x00, 0x01, 0x00, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0x4000000u | 23);
    EXPECT_TRUE(f.sink->hasText("XCP TCP read: Invalid size (len field less than packet data)"));

    // Two frames in one read: the second is dropped.
    f.peerSends({0x01, 0x00, 0x02, 0x00, 0xAA, 0x01, 0x00, 0x03, 0x00, 0xBB});
    EXPECT_EQ(receiveWithin(*f.transport, record), 0u);
    EXPECT_EQ(record.packet, XcpNetBytes{0xAA});
    EXPECT_EQ(f.transport->receive(record), 0x4000001u);

    f.transport->close();
    EXPECT_FALSE(f.transport->isOpen());
    EXPECT_EQ(f.transport->receive(record), 0x5000000u);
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

TEST(XcpTransportUdp, BindsSendsAndReceivesFromAnySender)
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

    // Another socket answers: UDP takes datagrams from any sender.
    korr::platform::UdpSocket other;
    ASSERT_TRUE(other.open());
    const std::uint8_t reply[] = {0x01, 0x00, 0x05, 0x00, 0xFF};
    other.sendTo(reply, sizeof reply,
                 korr::platform::Ipv4Endpoint{0x7F000001, transport.boundPort()});
    XcpReceiveRecord record;
    EXPECT_EQ(receiveWithin(transport, record), 0u);
    EXPECT_EQ(record.packet, XcpNetBytes{0xFF});
    EXPECT_EQ(record.counter, 5);

    // A bound port that is taken fails the open.
    settings.localPort = transport.boundPort();
    vellora::XcpTransportUdp second(settings);
    second.setMonitor(sink);
    EXPECT_EQ(second.open(), 45u);
    EXPECT_TRUE(sink->hasText("UDP socket bind failed on port "));
}

} // namespace
