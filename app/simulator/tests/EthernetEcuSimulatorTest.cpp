// The Ethernet instance on 127.0.0.1: the simulator thread with its UDP
// transport, and the host's Ethernet port adapter as the client (requests,
// file streams, uploads), plus the discovery beacon.
#include "app/simulator/EthernetEcuSimulator.h"

#include "app/simulator/EthernetSimProtocol.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "core/ports/PortCanRunChecker.h"
#include "ecu/comms/PortAdapterZEthernet.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "ecu/ethernet/ZEthernetSettings.h"
#include "platform/udp/UdpSocket.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>

using namespace simtest;

namespace ethsimtest {

// Fixture with a simulator in Ethernet mode and a socket that listens for its beacons. SetUp
// prepares but does not start it, so a test can still set file paths or connect signals; connect()
// then starts it with the host's adapter, while the raw-socket tests call sim.start() themselves
// and leave the client member null.
class EthernetEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(beacons.open());
        // Port 0 lets the system pick a free port, and that number becomes the beacon target, so
        // parallel runs do not clash over a fixed one.
        ASSERT_TRUE(beacons.bind(0));
        EthernetEcuSimulator::Options options;
        options.beaconPort = beacons.localPort();
        options.coProImagePath = korr::String::fromUtf8((dir / "SimCoProISP.bin").string());
        // The factory scope is in place before setup() and start() and is given up in TearDown
        // after stop(). The lambda copies options because it can run after SetUp has returned.
        transportGuard.emplace([this, options]() -> std::unique_ptr<ISimDeviceTransport> {
            return std::make_unique<EthernetEcuSimulator>(sim, options);
        });
        vdf = makeDefinition(Options());
        sim.setup(korr::String("COM"), vdf.get());
        sim.writeMemory(0x0100, 0, std::vector<std::uint8_t>{0x12, 0x34}.data(), 2);
    }
    void TearDown() override
    {
        if (client)
            client->close();
        sim.stop();
        transportGuard.reset();
        korr::testing::pumpEvents();
    }
    // Starts the simulator and connects the host's adapter to its port.
    void connect()
    {
        sim.start();
        auto* transport = dynamic_cast<EthernetEcuSimulator*>(sim.ethernetTransport());
        ASSERT_NE(transport, nullptr);
        // The port is 0 until the simulator's thread has opened its socket, so there is no number
        // to hand to the adapter before this wait is over.
        ASSERT_TRUE(korr::testing::waitUntil([&] { return transport->localPort() != 0; }));
        vellora::ZEthernetSettings settings;
        settings.host = korr::String("127.0.0.1");
        settings.port = transport->localPort();
        client = std::make_unique<vellora::PortAdapterZEthernet>(settings);
        ASSERT_EQ(client->open(), 0u);
    }
    Bytes exchange(const Bytes& request, std::size_t replyLength)
    {
        std::size_t written = 0;
        EXPECT_EQ(client->writeBlock(request.data(), request.size(), written), 0u);
        Bytes out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (out.size() < replyLength && std::chrono::steady_clock::now() < deadline) {
            // Asks for no more than is still missing, so bytes after the expected reply are not
            // taken. A read that yields nothing just loops until the five seconds are over, and a
            // short result then fails the caller's comparison.
            std::vector<std::uint8_t> part(replyLength - out.size());
            std::size_t got = 0;
            client->read(part.data(), part.size(), got, checker);
            out.insert(out.end(), part.begin(), part.begin() + std::ptrdiff_t(got));
        }
        return out;
    }

    korr::PortCanRunCheckerAlways checker;
    korr::platform::UdpSocket beacons;
    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Ethernet};
    std::optional<simhooks::TransportFactoryHook::Scope> transportGuard;
    std::unique_ptr<vellora::PortAdapterZEthernet> client;
    korr::testing::TempDir dir;
};

} // namespace ethsimtest

using namespace ethsimtest;

TEST_F(EthernetEndToEnd, MemoryReadsAndWritesThroughTheHostsAdapter)
{
    connect();
    EXPECT_EQ(exchange({0xE1, 0x00}, 4), (Bytes{0xE1, 0x00, 0x12, 0x34}));
    EXPECT_EQ(exchange({0xC1, 0x00}, 4), (Bytes{0xC1, 0x00, 0x00, 0x12}));
}

TEST_F(EthernetEndToEnd, BeaconAnnouncesTheDefinition)
{
    connect();
    std::uint8_t buffer[64];
    std::size_t length = 0;
    korr::platform::Ipv4Endpoint from;
    ASSERT_EQ(beacons.receive(buffer, sizeof buffer, length, from, 10000),
              korr::platform::ReceiveResult::Datagram);
    ASSERT_EQ(length, 30u);
    EXPECT_EQ(std::memcmp(buffer, "VELLORA", 7), 0);
    EXPECT_EQ(buffer[28], 127); // the bound address, first octet last
    EXPECT_EQ(buffer[25], 1);
    EXPECT_EQ(from.address, 0x7F000001u);
}

// The host reads the log (kind 0) and the logger setup (kind 1) as one file
// behind a 44-byte header.
TEST_F(EthernetEndToEnd, RawLogDownloadThroughTheStreams)
{
    const Bytes log = pattern(1500, 3);
    const Bytes setup = pattern(700, 5);
    korr::testing::writeFile(dir / "raw.log", std::string(log.begin(), log.end()));
    korr::testing::writeFile(dir / "raw.setup", std::string(setup.begin(), setup.end()));
    sim.setRawLogPath(korr::String::fromUtf8((dir / "raw.log").string()));
    sim.setRawSetupPath(korr::String::fromUtf8((dir / "raw.setup").string()));
    connect();
    auto stream = client->openInputStream(1);
    ASSERT_TRUE(stream);
    std::uint64_t size = 0;
    ASSERT_EQ(stream->open(size, checker), 0u);
    ASSERT_EQ(size, 44 + log.size() + setup.size());
    Bytes got(size);
    std::size_t at = 0;
    while (at < got.size()) {
        std::uint32_t n = 0;
        // A read may deliver less than asked, so the position moves by n; an n of 0 has to fail
        // here or the loop would not end.
        ASSERT_EQ(stream->read(got.data() + at, std::uint32_t(got.size() - at), n, checker), 0u);
        ASSERT_GT(n, 0u);
        at += n;
    }
    // The log follows the 44-byte header and the setup comes last, at 44 + 1500 = 1544 of 2244
    // bytes. In the serial raw log the order is the reverse, setup first.
    EXPECT_EQ(Bytes(got.begin() + 44, got.begin() + 44 + std::ptrdiff_t(log.size())), log);
    EXPECT_EQ(Bytes(got.end() - std::ptrdiff_t(setup.size()), got.end()), setup);
    stream->close(checker);
}

TEST_F(EthernetEndToEnd, CoProcessorUploadThroughTheStreams)
{
    int reloads = 0;
    sim.coProIspSignal.connect([&] { ++reloads; });
    connect();
    auto stream = client->openOutputStream(ethsim::kStreamCoProFirmware);
    ASSERT_TRUE(stream);
    const Bytes image = pattern(1200, 9);
    std::uint32_t chunk = 0;
    ASSERT_EQ(stream->open(image.size(), chunk, checker), 0u);
    std::size_t at = 0;
    while (at < image.size()) {
        std::uint32_t written = 0;
        // With chunks of 512 the 1200 bytes go out as 512, 512 and 176. The 512 also stands in
        // when open() reports no chunk size, which keeps n above 0.
        const std::uint32_t n = std::uint32_t(std::min<std::size_t>(chunk ? chunk : 512, image.size() - at));
        ASSERT_EQ(stream->write(image.data() + at, n, written, checker), 0u);
        ASSERT_GT(written, 0u);
        at += written;
    }
    ASSERT_EQ(stream->close(checker), 0u);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return reloads == 1; }));
    const std::string kept = korr::testing::readFile(dir / "SimCoProISP.bin");
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), image);
}

namespace ethsimtest {
// Builds a raw datagram: flags, 16-bit payload length and 32-bit sequence, both low byte first,
// then the XOR of these seven bytes. Flags 0x83, sequence 1 and payload 2, 0 give the header 83 02
// 00 01 00 00 00 80.
Bytes framed(std::uint8_t flags, std::uint32_t sequence, const Bytes& payload)
{
    Bytes d(8, 0);
    d[0] = flags;
    d[1] = std::uint8_t(payload.size());
    d[2] = std::uint8_t(payload.size() >> 8);
    for (int i = 0; i < 4; ++i)
        d[3 + i] = std::uint8_t(sequence >> (8 * i));
    d[7] = ethsim::headerXor(d.data());
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}
} // namespace ethsimtest

// While one peer uploads, the datagrams of another are ignored.
TEST_F(EthernetEndToEnd, AnUploadBindsThePeer)
{
    sim.start();
    auto* transport = dynamic_cast<EthernetEcuSimulator*>(sim.ethernetTransport());
    ASSERT_NE(transport, nullptr);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return transport->localPort() != 0; }));
    const korr::platform::Ipv4Endpoint simulator{0x7F000001, transport->localPort()};
    korr::platform::UdpSocket a;
    korr::platform::UdpSocket b;
    ASSERT_TRUE(a.open() && a.bind(0) && b.open() && b.bind(0));
    std::uint8_t buffer[600];
    std::size_t length = 0;
    korr::platform::Ipv4Endpoint from;
    // Takes one datagram off the socket and reports whether it came in time. The contents are not
    // looked at, so a reply left on the socket would be counted by a later call on it.
    const auto answered = [&](korr::platform::UdpSocket& s, int ms) {
        return s.receive(buffer, sizeof buffer, length, from, ms) == korr::platform::ReceiveResult::Datagram;
    };
    const Bytes status = framed(0x83, 1, {2, 0});
    b.sendTo(status.data(), status.size(), simulator);
    ASSERT_TRUE(answered(b, 5000));

    // Command 3 for stream 2 with a 64-bit size of 10. From here the simulator listens to this
    // peer alone until the upload ends.
    const Bytes begin = framed(0x83, 2, {3, 2, 10, 0, 0, 0, 0, 0, 0, 0});
    a.sendTo(begin.data(), begin.size(), simulator);
    ASSERT_TRUE(answered(a, 5000)); // the 12-byte reply
    ASSERT_TRUE(answered(a, 5000)); // the echo
    const Bytes ignored = framed(0x83, 3, {2, 0});
    b.sendTo(ignored.data(), ignored.size(), simulator);
    EXPECT_FALSE(answered(b, 300));

    const Bytes end = framed(0x83, 4, {5, 2, 0});
    a.sendTo(end.data(), end.size(), simulator);
    // The other socket asks again after this answer, since it shows that the end command (closing
    // flag 0) was handled.
    ASSERT_TRUE(answered(a, 5000));
    const Bytes again = framed(0x83, 5, {2, 0});
    b.sendTo(again.data(), again.size(), simulator);
    EXPECT_TRUE(answered(b, 5000));
}

TEST_F(EthernetEndToEnd, ANewControlWordReopensTheSocket)
{
    sim.start();
    auto* transport = dynamic_cast<EthernetEcuSimulator*>(sim.ethernetTransport());
    ASSERT_NE(transport, nullptr);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return transport->localPort() != 0; }));
    const std::uint16_t first = transport->localPort();
    // This local socket hides the fixture's client, which stays null here, so TearDown has no
    // adapter to close.
    korr::platform::UdpSocket client;
    ASSERT_TRUE(client.open() && client.bind(0));
    std::uint8_t buffer[600];
    std::size_t length = 0;
    korr::platform::Ipv4Endpoint from;
    // Low byte first, FD 91 is 0x91FD = 37373, the word that leaves the socket and its port as
    // they are.
    const Bytes keep = framed(0x81, 1, {0xFD, 0x91});
    client.sendTo(keep.data(), keep.size(), {0x7F000001, first});
    ASSERT_EQ(client.receive(buffer, sizeof buffer, length, from, 5000), korr::platform::ReceiveResult::Datagram);
    EXPECT_EQ(transport->localPort(), first);

    const Bytes other = framed(0x81, 2, {0x01, 0x00});
    client.sendTo(other.data(), other.size(), {0x7F000001, first});
    ASSERT_EQ(client.receive(buffer, sizeof buffer, length, from, 5000), korr::platform::ReceiveResult::Datagram);
    EXPECT_EQ(Bytes(buffer, buffer + length), other);
    EXPECT_NE(transport->localPort(), first);
    // The echo must come from the new socket: its sender port equals the new local port, which the
    // test can read without waiting because the answer has already arrived.
    EXPECT_EQ(from.port, transport->localPort());
}
