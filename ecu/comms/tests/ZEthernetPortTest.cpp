// The Ethernet ECU port adapter against the in-test ECU on loopback UDP.
#include "ecu/ethernet/ZEthernetPort.h"
#include "core/ports/PortCanRunChecker.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "ecu/comms/PortAdapterZEthernet.h"
#include "ecu/comms/ZEthernetPortFactory.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/ethernet/ZEthernetAsync.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "ecu/ethernet/ZEthernetClock.h"
#include "ecu/ethernet/ZEthernetLink.h"
#include "ecu/ethernet/testsupport/ZEthernetEcu.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace vellora;
using namespace vellora::zethernet;
using vellora::test::ZEthernetEcu;

namespace zethernetporttest {

using Bytes = std::vector<std::uint8_t>;

// The bound of a wait for datagrams: that of every wait for an event.
constexpr unsigned kWaitMs = unsigned(korr::testing::kEventWait.count());

Bytes header(std::uint8_t kind, std::uint16_t tag, std::uint32_t sequence)
{
    Bytes out(kHeaderSize);
    writeHeader(out.data(), kind, tag, sequence);
    return out;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A connection's time for tests where no datagram is to come: a wait for
// one ends at once and moves the time on by its length.
class SilentClock : public ZEthernetClock
{
public:
    std::uint64_t nowMs() override { return now_.load(); }
    bool waitFor(std::condition_variable&, std::unique_lock<std::mutex>&, unsigned ms,
                 const std::function<bool()>& ready) override
    {
        if (!ready())
            now_ += ms;
        return ready();
    }
    void advance(std::uint64_t ms) { now_ += ms; }

private:
    std::atomic<std::uint64_t> now_{1000};
};

// The system's time, counting the waits for datagrams.
class CountingClock : public ZEthernetClock
{
public:
    std::uint64_t nowMs() override { return ZEthernetClock::system().nowMs(); }
    bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 unsigned ms, const std::function<bool()>& ready) override
    {
        ++waits;
        return ZEthernetClock::system().waitFor(condition, lock, ms, ready);
    }
    std::atomic<int> waits{0};
};

struct EthernetFixture : ::testing::Test
{
    ZEthernetEcu ecu;
    std::shared_ptr<korr::testing::RecordingSink> sink = std::make_shared<korr::testing::RecordingSink>();
    // Outlives the adapter's connections.
    CountingClock countingClock;
    std::unique_ptr<PortAdapterZEthernet> adapter;
    korr::PortCanRunCheckerAlways always;

    void SetUp() override
    {
        ZEthernetSettings settings;
        settings.port = ecu.port();
        adapter = std::make_unique<PortAdapterZEthernet>(settings);
        adapter->setMonitor(sink);
        // A first wait of 200 ms: replies on a loaded machine still come in time.
        adapter->setTimeout(400);
    }
    ZEthernetPort& port() { return *adapter->port(); }
    // Waits until the connection holds `count` datagrams not taken yet, so
    // that a read finds what the ECU sent without racing its own wait.
    bool waitDatagrams(std::size_t count)
    {
        return korr::testing::waitUntil([&] {
            ZEthernetAsync* connection = port().connection();
            return connection && connection->waitingDatagrams() >= count;
        });
    }
    // The payload of the last datagram the ECU received.
    Bytes lastReceived()
    {
        const auto all = ecu.received();
        return all.empty() ? Bytes{} : all.back();
    }
    bool monitorHas(const std::string& text)
    {
        for (const auto& r : sink->records())
            if (r.payload.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(EthernetFixture, OpensWithHelloThenSendsDataWithSequenceOne)
{
    EXPECT_EQ(adapter->typeName(), std::string("Ethernet"));
    EXPECT_EQ(adapter->portKind(), PortKind::Ethernet);
    EXPECT_EQ(adapter->maxFrameSize(), 576u);
    EXPECT_FALSE(adapter->isPresent());

    ecu.setDataHandler([](const Bytes& payload, std::uint16_t tag) -> std::optional<Bytes> {
        Bytes reply(payload.rbegin(), payload.rend());
        reply.resize(tag);
        return reply;
    });
    ASSERT_EQ(adapter->open(), 0u);
    EXPECT_TRUE(adapter->isPresent());
    ASSERT_TRUE(ecu.waitReceived(1, kWaitMs));
    EXPECT_EQ(ecu.received().front(), (Bytes{0xFE, 0, 0, 0, 0, 0, 0, 0xFE}));
    EXPECT_TRUE(monitorHas("Ethernet ECU Connection is using local port: " +
                           std::to_string(port().localPort())));

    adapter->setExpectedReplyLength(3);
    std::size_t written = 0;
    ASSERT_EQ(adapter->writeBlock(Bytes{1, 2, 3}.data(), 3, written), 0u);
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(waitDatagrams(1));
    Bytes reply(3);
    std::size_t got = 0;
    ASSERT_EQ(adapter->read(reply.data(), 3, got, always), 0u);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(reply, (Bytes{3, 2, 1}));
    EXPECT_EQ(ecu.received()[1], concat(header(0xFF, 3, 1), {1, 2, 3}));
    adapter->close();
    EXPECT_FALSE(adapter->isPresent());
}

TEST_F(EthernetFixture, TimeoutsAndWaitPurges)
{
    port().setClock(countingClock);
    adapter->setTimeout(50);
    EXPECT_EQ(adapter->timeout(), 400u);
    adapter->setTimeout(150);
    EXPECT_EQ(adapter->timeout(), 150u);
    adapter->setTimeout(400);

    std::size_t got = 0;
    Bytes buffer(4);
    EXPECT_EQ(adapter->read(buffer.data(), 4, got, always), 2u);
    ASSERT_EQ(adapter->open(), 0u);
    EXPECT_EQ(adapter->read(buffer.data(), 4, got, always), kReadTimedOut);
    EXPECT_EQ(got, 0u);

    // A reply that arrived is dropped by wait, which returns at once.
    ecu.setDataHandler([](const Bytes&, std::uint16_t) -> std::optional<Bytes> { return Bytes{5}; });
    std::size_t written = 0;
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    ASSERT_TRUE(ecu.waitReceived(2, kWaitMs));
    ASSERT_TRUE(waitDatagrams(1));
    const int waits = countingClock.waits.load();
    adapter->wait(1000, false, always);
    EXPECT_EQ(countingClock.waits.load(), waits);
    EXPECT_EQ(port().connection()->waitingDatagrams(), 0u);
    EXPECT_EQ(adapter->read(buffer.data(), 4, got, always), kReadTimedOut);
}

TEST_F(EthernetFixture, RepliesOutOfSequenceAreDroppedOrResynchronise)
{
    ecu.setDataHandler([](const Bytes&, std::uint16_t) -> std::optional<Bytes> { return Bytes{5}; });
    ASSERT_EQ(adapter->open(), 0u);
    std::size_t written = 0;
    std::size_t got = 0;
    Bytes buffer(1);

    ecu.setReplySequenceOffset(-1);
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    ASSERT_TRUE(waitDatagrams(1));
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), kReadTimedOut);
    EXPECT_EQ(port().connection()->link().outOfSequence, 1u);
    EXPECT_EQ(port().sequence(), 1u);

    ecu.setReplySequenceOffset(0x01000000);
    ecu.clearReceived();
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    ASSERT_TRUE(waitDatagrams(1));
    adapter->read(buffer.data(), 1, got, always);
    // The data frame had sequence 2; the hello that follows carries 1002.
    const auto seen = ecu.received();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1], header(0xFE, 0, 1002));
    EXPECT_EQ(port().sequence(), 1002u);

    ecu.setReplySequenceOffset(0);
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    ASSERT_TRUE(waitDatagrams(1));
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), 0u);
    EXPECT_EQ(buffer[0], 5);
}

TEST_F(EthernetFixture, LateRepliesWidenTheWait)
{
    ecu.setDataHandler([](const Bytes&, std::uint16_t) -> std::optional<Bytes> { return Bytes{5}; });
    ASSERT_EQ(adapter->open(), 0u);
    std::size_t written = 0;
    std::size_t got = 0;
    Bytes buffer(1);
    ecu.dropNext(1);
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), kReadTimedOut);
    // The answer to the first request comes after the second was sent.
    ecu.setReplySequenceOffset(-1);
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    ASSERT_TRUE(waitDatagrams(1));
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), kReadTimedOut);
    EXPECT_EQ(port().connection()->link().lateReplies, 1u);
    EXPECT_EQ(port().timeoutAdjust(), 0);
    adapter->read(buffer.data(), 1, got, always);
    EXPECT_EQ(port().timeoutAdjust(), 10);
    EXPECT_EQ(port().connection()->link().lateReplies, 0u);
}

TEST_F(EthernetFixture, ALinkSilentForTenSecondsSaysSo)
{
    SilentClock clock;
    port().setClock(clock);
    ecu.setIgnoreHello(true);
    ASSERT_EQ(adapter->open(), 0u);
    std::size_t got = 0;
    Bytes buffer(1);
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), kReadTimedOut);
    clock.advance(10100 - port().connection()->elapsedMs());
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), kReadTimedOut | kSilentLink);
    std::vector<std::uint32_t> words;
    for (const auto& r : sink->records())
        if (r.info.type == korr::PortMonitor::kRecordRxError && r.info.extra)
            words.push_back(*r.info.extra);
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0x1000000, 0x1400000}));
}

TEST_F(EthernetFixture, SixtyFourRepliesWithoutDataEndTheRead)
{
    ASSERT_EQ(adapter->open(), 0u);
    const std::uint32_t q = port().sequence();
    for (int i = 0; i < 64; ++i)
        ecu.sendTo("127.0.0.1", port().localPort(), header(0xFF, 0, q));
    ecu.sendTo("127.0.0.1", port().localPort(), concat(header(0xFF, 0, q), {1}));
    ASSERT_TRUE(waitDatagrams(65));
    std::size_t got = 0;
    Bytes buffer(1);
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), kNoData);
    EXPECT_EQ(got, 0u);
    const auto records = sink->records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().info.type, korr::PortMonitor::kRecordRxError);
    EXPECT_EQ(records.back().info.extra, std::optional<std::uint32_t>(0x80000000u));
    // The 65th brings the byte.
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), 0u);
    EXPECT_EQ(buffer[0], 1);
}

TEST_F(EthernetFixture, OnlyThePeerIsHeard)
{
    ASSERT_EQ(adapter->open(), 0u);
    ZEthernetEcu stranger;
    // A well-formed reply with the right sequence number, from another port.
    adapter->setExpectedReplyLength(1);
    std::size_t written = 0;
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    stranger.sendTo("127.0.0.1", port().localPort(), concat(header(0xFF, 1, 1), {0x42}));
    std::size_t got = 0;
    Bytes buffer(1);
    EXPECT_EQ(adapter->read(buffer.data(), 1, got, always), kReadTimedOut);
    EXPECT_FALSE(port().connection()->link().receivedAnything && got != 0);
    EXPECT_EQ(got, 0u);
}

TEST_F(EthernetFixture, OpenFailsForAnUnknownHost)
{
    ZEthernetSettings settings;
    settings.host = L"no-such-host.invalid";
    settings.port = ecu.port();
    PortAdapterZEthernet bad(settings);
    bad.setMonitor(sink);
    EXPECT_EQ(bad.open(), 2u);
    EXPECT_FALSE(bad.isPresent());
    EXPECT_TRUE(monitorHas("Unable to resolve ECU host"));
}

TEST_F(EthernetFixture, SendFailuresAreReportedOnce)
{
    ZEthernetSettings settings;
    settings.port = 0; // nowhere to send to
    PortAdapterZEthernet nowhere(settings);
    nowhere.setMonitor(sink);
    // The hello's acknowledgement cannot come: its waits end at once.
    SilentClock clock;
    nowhere.port()->setClock(clock);
    // The hello fails, the port is still open.
    ASSERT_EQ(nowhere.open(), 0u);
    std::size_t written = 0;
    EXPECT_EQ(nowhere.writeBlock(Bytes{1}.data(), 1, written), kSendFailed);
    EXPECT_EQ(written, 0u);
    int reports = 0;
    for (const auto& r : sink->records())
        if (r.payload.find("Socket write failure (") != std::string::npos)
            ++reports;
    EXPECT_EQ(reports, 1);
}

// Each command: the datagram sent, the ECU's set-up and the result.
TEST_F(EthernetFixture, CommandChannel)
{
    ASSERT_EQ(adapter->open(), 0u);
    ecu.setFile(3, {ZEthernetEcu::patternBytes(5000, 3), 2048, std::nullopt});
    ecu.setFile(4, {{}, 4096, std::nullopt});

    std::uint64_t size = 0;
    std::uint32_t blockSize = 0;
    EXPECT_EQ(port().fileInfo(3, size, blockSize), 0u);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(blockSize, 2048u);
    EXPECT_EQ(lastReceived(), concat(header(0xFB, 12, 1), {0, 3}));
    EXPECT_EQ(port().fileInfo(4, size, blockSize), kBadBlockSize);

    Bytes block;
    EXPECT_EQ(port().readFileBlock(3, 2, 904, block), 0u);
    EXPECT_EQ(lastReceived(), concat(header(0xFB, 904, 3), {1, 3, 2, 0, 0, 0}));
    const Bytes pattern = ZEthernetEcu::patternBytes(5000, 3);
    EXPECT_EQ(block, Bytes(pattern.begin() + 4096, pattern.end()));

    std::uint8_t status = 9;
    EXPECT_EQ(port().fileStatus(3, status), 0u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastReceived(), concat(header(0xFB, 12, 4), {2, 3}));
    ecu.setFileStatus(4);
    EXPECT_EQ(port().fileStatus(3, status), kStatusRefused);
    EXPECT_EQ(status, 4);

    ecu.setWriteBlockSize(1024);
    EXPECT_EQ(port().beginFileWrite(5, 0x100000002ull, blockSize), 0u);
    EXPECT_EQ(blockSize, 1024u);
    EXPECT_EQ(lastReceived(), concat(header(0xFB, 4, 6), {3, 5, 2, 0, 0, 0, 1, 0, 0, 0}));
    ecu.setWriteBlockSize(2049);
    EXPECT_EQ(port().beginFileWrite(5, 10, blockSize), kBadBlockSize);
    ecu.setWriteBlockSize(4);

    EXPECT_EQ(port().writeFileBlock(5, 1, Bytes{7, 8}.data(), 2), 0u);
    EXPECT_EQ(lastReceived(), concat(header(0xFB, 5, 8), {4, 5, 1, 0, 0, 0, 7, 8}));
    EXPECT_EQ(ecu.writtenFile(5), (Bytes{0, 0, 0, 0, 7, 8}));
    ecu.setWriteBlockReply(1);
    EXPECT_EQ(port().writeFileBlock(5, 2, Bytes{1}.data(), 1), kWriteRefused);
    ecu.setWriteBlockReply(2);
    EXPECT_EQ(port().writeFileBlock(5, 2, Bytes{1}.data(), 1), kSendFailed);

    EXPECT_EQ(port().endFileWrite(5, true), 0u);
    EXPECT_EQ(lastReceived(), concat(header(0xFB, 1, 11), {5, 5, 1}));
    EXPECT_EQ(ecu.writeEnded(5), std::optional<bool>(true));
    ecu.setEndWriteReply(1);
    EXPECT_EQ(port().endFileWrite(5, false), kWriteRefused);

    const struct
    {
        std::uint8_t reply;
        EcuError special, gps;
    } replies[] = {{0, 0, 0}, {1, 29, 17}, {2, 30, 0x10000000}, {3, 0x10000000, 0x10000000}};
    for (const auto& r : replies) {
        ecu.setSpecialReply(r.reply);
        ecu.setGpsReply(r.reply);
        EXPECT_EQ(port().specialValue(0x01020304), r.special);
        EXPECT_EQ(ecu.lastSpecialValue(), std::optional<std::uint32_t>(0x01020304));
        EXPECT_EQ(lastReceived().size(), 13u);
        EXPECT_EQ(port().gpsBeaconStartLine({}), r.gps);
        EXPECT_EQ(ecu.lastGpsPayload(), Bytes(18, 0));
    }

    // Blocks asked for in one go arrive as data: index, then the block.
    const std::uint32_t before = port().sequence();
    const std::size_t count = ecu.receivedCount();
    EXPECT_EQ(port().requestFileBlocks(3, 0, 2, 2048), 0u);
    ASSERT_TRUE(ecu.waitReceived(count + 1, kWaitMs));
    EXPECT_EQ(lastReceived(), concat(header(0xFB, 2052, before + 1), {7, 3, 0, 0, 0, 0, 2, 0}));
    ASSERT_TRUE(waitDatagrams(2));
    for (std::uint32_t index = 0; index < 2; ++index) {
        Bytes reply(2052);
        std::size_t got = 0;
        ASSERT_EQ(port().read(reply.data(), reply.size(), got), 0u);
        ASSERT_EQ(got, 2052u);
        EXPECT_EQ(reply[0], index);
        EXPECT_TRUE(std::equal(reply.begin() + 4, reply.end(), pattern.begin() + index * 2048));
    }
}

TEST_F(EthernetFixture, CommandsGoThroughTheSpecialRequests)
{
    ASSERT_EQ(adapter->open(), 0u);
    Operation op;
    op.command.code = commscode::kPortCommand;
    op.command.data = {4, 3, 2, 1};
    EXPECT_EQ(adapter->executeDeviceCommand(op, always), 0u);
    EXPECT_EQ(ecu.lastSpecialValue(), std::optional<std::uint32_t>(0x01020304));

    op.command.code = commscode::kPortCommand2;
    std::uint8_t bytes[GpsBeaconStartLine::kBytes];
    GpsBeaconStartLine{M_PI / 180, 0, 0, 0, 0}.toBytes(bytes);
    op.command.data.assign(bytes, sizeof bytes);
    EXPECT_EQ(adapter->executeDeviceCommand(op, always), 0u);
    EXPECT_EQ(ecu.lastGpsPayload()[0], 0x80); // 10000000 = 0x00989680
    op.command.code = commscode::kRead;
    EXPECT_EQ(adapter->executeDeviceCommand(op, always), 1u);
}

TEST_F(EthernetFixture, NewAddressReopensWithTheSequenceMovedOn)
{
    ASSERT_EQ(adapter->open(), 0u);
    std::size_t written = 0;
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    adapter->writeBlock(Bytes{1}.data(), 1, written);
    ZEthernetEcu other;
    ASSERT_EQ(adapter->setEndpoint(L"127.0.0.1", other.port()), 0u);
    ASSERT_TRUE(other.waitReceived(1, kWaitMs));
    EXPECT_EQ(other.received().front(), header(0xFE, 0, 1002));
    korr::String host;
    std::uint16_t portNumber = 0;
    EXPECT_TRUE(adapter->endpoint(host, portNumber));
    EXPECT_EQ(host, korr::String(L"127.0.0.1"));
    EXPECT_EQ(portNumber, other.port());
    // A plain close and open starts from the stored start value again.
    adapter->close();
    other.clearReceived();
    ASSERT_EQ(adapter->open(), 0u);
    ASSERT_TRUE(other.waitReceived(1, kWaitMs));
    EXPECT_EQ(other.received().front(), header(0xFE, 0, 1002));
}

TEST(ZEthernetEcuFaults, DropDuplicateReorder)
{
    ZEthernetEcu ecu;
    ZEthernetEcu client;
    ecu.setDataHandler([](const Bytes& p, std::uint16_t) -> std::optional<Bytes> { return p; });
    auto ask = [&](std::uint8_t value) {
        client.sendTo("127.0.0.1", ecu.port(), concat(header(0xFF, 1, value), {value}));
    };
    ecu.dropNext(1);
    ask(1);
    ask(2);
    ASSERT_TRUE(client.waitReceived(1, kWaitMs));
    ecu.setDuplicate(true);
    ask(3);
    ASSERT_TRUE(client.waitReceived(3, kWaitMs));
    ecu.setDuplicate(false);
    ecu.setReorder(true);
    ask(4);
    ask(5);
    ASSERT_TRUE(client.waitReceived(5, kWaitMs));
    std::vector<int> order;
    for (const auto& d : client.received())
        order.push_back(d.back());
    EXPECT_EQ(order, (std::vector<int>{2, 3, 3, 5, 4}));
}

TEST(ZEthernetBeaconHook, MovesOnlyForItsSerialFromTheAnnouncedAddress)
{
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    std::vector<std::pair<korr::String, std::uint16_t>> moves;
    ZEthernetBeaconHook hook(
        77, [&](std::uint32_t, const korr::String& a, std::uint16_t p) { moves.emplace_back(a, p); },
        sink);
    const std::uint32_t announced = 0xC0A80001; // 192.168.0.1
    EXPECT_FALSE(hook.onBeacon({78, announced, L"192.168.0.1", 4000}));
    EXPECT_FALSE(hook.onBeacon({77, announced, L"10.0.0.9", 4000}));
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(hook.onBeacon({77, announced, L"192.168.0.1", 4000}));
    EXPECT_FALSE(hook.onBeacon({77, announced, L"192.168.0.1", 4000}));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, korr::String(L"192.168.0.1"));
    EXPECT_EQ(moves[0].second, 4000);
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_NE(sink->records()[0].payload.find("192.168.0.1:4000"), std::string::npos);

    ZEthernetBeaconHook noSerial(0, [&](auto, auto&, auto) { moves.clear(); }, nullptr);
    EXPECT_FALSE(noSerial.onBeacon({0, announced, L"192.168.0.1", 4000}));
    EXPECT_EQ(dottedAddress(0x01020304), korr::String(L"1.2.3.4"));
}

TEST(ZEthernetBeaconHook, FollowsTheBeaconsOfADiscoveryListener)
{
    ZEthernetBroadcastListenerThread::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.firewallQuery = [](std::uint16_t, ZEthernetFirewallStatus&) {};
    std::vector<std::uint16_t> ports;
    {
        ZEthernetBroadcastListener listener(options);
        ZEthernetBeaconHook hook(
            5, [&](std::uint32_t, const korr::String&, std::uint16_t p) { ports.push_back(p); },
            nullptr);
        hook.follow(listener);
        // The in-test ECU's beacon, as the discovery parser reads it.
        vellora::test::ZEthernetBeaconFields fields;
        fields.serial = 5;
        const auto bytes = vellora::test::beaconBytes(fields);
        const auto beacon = ZEthernetBroadcast::parse(bytes, L"127.0.0.1", 4100, 0);
        ASSERT_TRUE(beacon);
        listener.beaconReceived.emit(*beacon);
        const auto forged = ZEthernetBroadcast::parse(bytes, L"127.0.0.2", 4200, 0);
        listener.beaconReceived.emit(*forged);
    }
    EXPECT_EQ(ports, (std::vector<std::uint16_t>{4100}));
}

TEST(ZEthernetFactory, MakesEthernetAdaptersFromItsSettings)
{
    ZEthernetSettings settings;
    settings.host = L"10.1.2.3";
    settings.port = 4444;
    settings.serialNumber = 99;
    settings.timeoutAdjust = 20;
    auto factory = std::make_shared<ZEthernetPortFactory>(settings);
    EXPECT_EQ(factory->portKind(), PortKind::Ethernet);
    EXPECT_EQ(factory->deviceSerialNumber(), 99u);
    auto port = factory->createPort();
    auto* adapter = dynamic_cast<PortAdapterZEthernet*>(port.get());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->port()->host(), korr::String(L"10.1.2.3"));
    EXPECT_EQ(adapter->port()->port(), 4444);
    EXPECT_EQ(adapter->port()->timeoutAdjust(), 20);
    EXPECT_EQ(adapter->port()->monitorChannel(), 10);
    EXPECT_EQ(adapter->timeout(), 100u);
}

} // namespace zethernetporttest
