#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"
#include "platform/clock/Clock.h"
#include "platform/udp/UdpSocket.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vellora;
using korr::testing::pumpEvents;
using korr::testing::pumpUntil;

namespace zethernetbroadcasttest {

constexpr std::uint32_t kLoopback = 0x7F000001u;

// A beacon datagram of `size` bytes (at least 30).
std::vector<std::uint8_t> beaconBytes(const std::string& name, const std::string& version,
                                      std::uint32_t serial, std::uint32_t device,
                                      std::uint8_t flag = 1, std::size_t size = 30)
{
    std::vector<std::uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), "VELLORA", 7);
    for (std::size_t i = 0; i < 8; ++i)
        bytes[7 + i] = i < name.size() ? std::uint8_t(name[i]) : ' ';
    for (std::size_t i = 0; i < 5; ++i)
        bytes[15 + i] = i < version.size() ? std::uint8_t(version[i]) : ' ';
    bytes[20] = flag;
    for (int i = 0; i < 4; ++i) {
        bytes[21 + i] = std::uint8_t(serial >> (8 * i));
        bytes[25 + i] = std::uint8_t(device >> (8 * i));
    }
    return bytes;
}

ZEthernetBroadcast makeBeacon(const std::string& name, const std::string& version,
                              std::uint32_t serial, std::uint32_t receivedAt,
                              std::uint16_t senderPort = 4000)
{
    ZEthernetBroadcast b;
    b.name = korr::String(name);
    b.version = korr::String(version);
    b.serial = serial;
    b.deviceAddress = 0xC0A80001u;
    b.senderAddress = "192.168.0.1";
    b.senderPort = senderPort;
    b.receivedAt = receivedAt;
    return b;
}

// A firewall query the test controls; counts its calls.
struct FakeFirewall
{
    std::mutex mutex;
    ZEthernetFirewallStatus answer{true, true, false, {}};
    std::string failure; // non-empty: the query sets firewallEnabled, then throws this
    std::atomic<int> calls{0};

    ZEthernetBroadcastListenerThread::FirewallQuery query()
    {
        return [this](std::uint16_t, ZEthernetFirewallStatus& status) {
            ++calls;
            std::lock_guard<std::mutex> guard(mutex);
            if (!failure.empty()) {
                status.firewallEnabled = true;
                throw std::runtime_error(failure);
            }
            status = answer;
        };
    }
};

// Records every signal of a listener, and on which thread it came.
struct Recorder
{
    std::vector<ZEthernetBroadcast> found, lost, changed, received;
    std::vector<ZEthernetFirewallStatus> statuses;
    std::vector<korr::String> errors;
    bool offMainThread = false;

    void attach(ZEthernetBroadcastListener& l)
    {
        auto note = [this] {
            if (!korr::isMainThread())
                offMainThread = true;
        };
        l.ecuFound.connect(
            [this, note](const ZEthernetBroadcast& b) { note(), found.push_back(b); });
        l.ecuLost.connect([this, note](const ZEthernetBroadcast& b) { note(), lost.push_back(b); });
        l.ecuChanged.connect(
            [this, note](const ZEthernetBroadcast& b) { note(), changed.push_back(b); });
        l.beaconReceived.connect(
            [this, note](const ZEthernetBroadcast& b) { note(), received.push_back(b); });
        l.firewallStatusChanged.connect(
            [this, note](const ZEthernetFirewallStatus& s) { note(), statuses.push_back(s); });
        l.errorText.connect([this, note](const korr::String& t) { note(), errors.push_back(t); });
    }
};

// Listeners bind to an ephemeral loopback port with a fake firewall; the tick
// count is pinned where a test needs it.
class DiscoveryTest : public ::testing::Test
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override { useOptions(options()); }
    void TearDown() override
    {
        pinnedTick.release();
        pumpEvents();
    }

    ZEthernetBroadcastListenerThread::Options options()
    {
        ZEthernetBroadcastListenerThread::Options o;
        o.bindAddress = "127.0.0.1";
        o.port = 0;
        o.firewallQuery = firewall.query();
        return o;
    }
    // The options the test's listeners start the service with.
    void useOptions(const ZEthernetBroadcastListenerThread::Options& o) { listenerOptions = o; }

    FakeFirewall firewall;
    ZEthernetBroadcastListenerThread::Options listenerOptions;
};

} // namespace zethernetbroadcasttest

using namespace zethernetbroadcasttest;

TEST(ZEthernetBroadcastParse, ReadsTheFieldsAndKeepsThePadding)
{
    const auto bytes = beaconBytes("ABC", "1.2", 0x04030201u, 0xC0A80001u, 0x5A);
    const auto b = ZEthernetBroadcast::parse(bytes, "10.0.0.7", 1234, 99);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, korr::String("ABC     "));
    EXPECT_EQ(b->version, korr::String("1.2  "));
    EXPECT_EQ(b->flag, 0x5A);
    EXPECT_EQ(b->serial, 0x04030201u);
    EXPECT_EQ(b->deviceAddress, 0xC0A80001u);
    EXPECT_EQ(b->deviceAddressText(), korr::String("192.168.0.1"));
    EXPECT_EQ(b->senderAddress, korr::String("10.0.0.7"));
    EXPECT_EQ(b->senderPort, 1234);
    EXPECT_EQ(b->receivedAt, 99u);
    EXPECT_EQ(b->description(), korr::String("ABC 1.2, #67305985 on 10.0.0.7"));
}

TEST(ZEthernetBroadcastParse, AcceptsOnlyDatagramsOfThirtyBytesWithTheMagic)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool beacon;
    };
    auto good = beaconBytes("ECU", "01", 7, 0x0A000001u);
    auto shortOne = good;
    shortOne.resize(29);
    auto badMagic = good;
    badMagic[6] = 'a';
    const std::vector<Case> cases = {
        {"30 bytes", good, true},
        {"29 bytes", shortOne, false},
        {"empty", {}, false},
        {"magic only", std::vector<std::uint8_t>(good.begin(), good.begin() + 7), false},
        {"wrong magic", badMagic, false},
        {"256 bytes, tail ignored", beaconBytes("ECU", "01", 7, 0x0A000001u, 1, 256), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZEthernetBroadcast::parse(c.bytes, "1.2.3.4", 1, 0).has_value(), c.beacon);
    }
}

TEST(ZEthernetBroadcastParse, DeviceAddressIsShownFromTheMostSignificantByte)
{
    std::vector<std::uint8_t> bytes = beaconBytes("ECU", "01", 1, 0);
    const std::uint8_t device[] = {0x01, 0x00, 0xA8, 0xC0};
    std::memcpy(bytes.data() + 25, device, 4);
    const auto b = ZEthernetBroadcast::parse(bytes, "", 0, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->deviceAddressText(), korr::String("192.168.0.1"));
}

TEST(ZEthernetBroadcastParse, SamenessIgnoresFlagAndTimeOnly)
{
    const ZEthernetBroadcast base = makeBeacon("ECU     ", "01   ", 5, 100);
    struct Case
    {
        const char* what;
        void (*change)(ZEthernetBroadcast&);
        bool same;
    };
    const Case cases[] = {
        {"flag", [](ZEthernetBroadcast& b) { b.flag = 9; }, true},
        {"receivedAt", [](ZEthernetBroadcast& b) { b.receivedAt = 7; }, true},
        {"name", [](ZEthernetBroadcast& b) { b.name = "ECU2    "; }, false},
        {"version", [](ZEthernetBroadcast& b) { b.version = "02   "; }, false},
        {"serial", [](ZEthernetBroadcast& b) { b.serial = 6; }, false},
        {"device address", [](ZEthernetBroadcast& b) { b.deviceAddress = 1; }, false},
        {"sender address", [](ZEthernetBroadcast& b) { b.senderAddress = "10.0.0.1"; }, false},
        {"sender port", [](ZEthernetBroadcast& b) { b.senderPort = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZEthernetBroadcast other = base;
        c.change(other);
        EXPECT_EQ(base.isSame(other), c.same);
    }
}

TEST(ZEthernetFirewallStatusTest, EqualWhenAllFourFieldsAre)
{
    const ZEthernetFirewallStatus a{true, true, false, "x"};
    EXPECT_EQ(a, (ZEthernetFirewallStatus{true, true, false, "x"}));
    EXPECT_NE(a, (ZEthernetFirewallStatus{false, true, false, "x"}));
    EXPECT_NE(a, (ZEthernetFirewallStatus{true, false, false, "x"}));
    EXPECT_NE(a, (ZEthernetFirewallStatus{true, true, true, "x"}));
    EXPECT_NE(a, (ZEthernetFirewallStatus{true, true, false, ""}));
}

TEST(ZEthernetBroadcastExpiry, StaleAfterFifteenSecondsWithTheWrapRule)
{
    struct Case
    {
        std::uint32_t now, receivedAt;
        bool stale;
    };
    const Case cases[] = {
        {20000, 5000, false},                                  // exactly 15000 ms
        {20001, 5000, true},                                   // 15001 ms
        {5000, 5000, false},        {100, 0xFFFFF000u, false}, // wrapped, 4196 ms
        {20000, 0xFFFF0000u, true},                            // wrapped, 85536 ms
        {5, 0x01000005u, false}, // "received" ahead of now: 0xFF000000 apart
        {5, 0x01000004u, false}, // 0xFF000001 apart
        {5, 0x01000010u, true},  // 0xFEFFFFF5 apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.now << " " << c.receivedAt);
        EXPECT_EQ(ZEthernetBroadcastListener::isStale(c.now, c.receivedAt), c.stale);
    }
}

TEST_F(DiscoveryTest, TheSameBeaconKeepsOneEntryAndIsLostFifteenSecondsAfterItStops)
{
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    for (std::uint32_t t = 1000; t <= 5000; t += 1000) {
        pinnedTick.set(t);
        listener.onBeacon(makeBeacon("ECU     ", "01   ", 7, t));
    }
    EXPECT_EQ(listener.beacons().size(), 1u);
    EXPECT_EQ(listener.beacons()[0].receivedAt, 5000u);
    EXPECT_EQ(r.found.size(), 1u);
    EXPECT_EQ(r.received.size(), 5u);
    EXPECT_TRUE(r.changed.empty());

    pinnedTick.set(20000);
    EXPECT_FALSE(listener.expireStale());
    // The first beacon of any other ECU more than 15 s later drops it.
    pinnedTick.set(20001);
    listener.onBeacon(makeBeacon("OTHER   ", "01   ", 8, 20001));
    ASSERT_EQ(r.lost.size(), 1u);
    EXPECT_EQ(r.lost[0].serial, 7u);
    ASSERT_EQ(listener.beacons().size(), 1u);
    EXPECT_EQ(listener.beacons()[0].serial, 8u);

    pinnedTick.set(40000);
    EXPECT_TRUE(listener.expireStale());
    EXPECT_EQ(r.lost.size(), 2u);
    EXPECT_TRUE(listener.beacons().empty());
}

TEST_F(DiscoveryTest, AKnownSerialWithANewVersionIsFoundAgainAndChanged)
{
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    pinnedTick.set(1000);
    listener.onBeacon(makeBeacon("ECU     ", "01   ", 7, 1000));
    EXPECT_TRUE(r.changed.empty()); // first sight of the serial

    pinnedTick.set(9000);
    listener.onBeacon(makeBeacon("ECU     ", "02   ", 7, 9000));
    EXPECT_EQ(r.found.size(), 2u);
    ASSERT_EQ(r.changed.size(), 1u);
    EXPECT_EQ(r.changed[0].version, korr::String("02   "));
    EXPECT_EQ(r.changed[0].receivedAt, 9000u);
    EXPECT_EQ(listener.beacons().size(), 2u);

    // Repeats of the new version change nothing; the old entry expires.
    pinnedTick.set(17000);
    listener.onBeacon(makeBeacon("ECU     ", "02   ", 7, 17000));
    EXPECT_EQ(r.changed.size(), 1u);
    ASSERT_EQ(r.lost.size(), 1u);
    EXPECT_EQ(r.lost[0].version, korr::String("01   "));
    EXPECT_EQ(listener.beacons().size(), 1u);
}

TEST_F(DiscoveryTest, SerialZeroNeverChanges)
{
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    pinnedTick.set(1000);
    listener.onBeacon(makeBeacon("ECU     ", "01   ", 0, 1000));
    listener.onBeacon(makeBeacon("ECU     ", "02   ", 0, 1000));
    listener.onBeacon(makeBeacon("ECU     ", "01   ", 0, 1000, 4001));
    EXPECT_EQ(r.found.size(), 3u);
    EXPECT_TRUE(r.changed.empty());
}

TEST_F(DiscoveryTest, ClearLosesEveryEntry)
{
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    pinnedTick.set(1000);
    listener.onBeacon(makeBeacon("A       ", "01   ", 1, 1000));
    listener.onBeacon(makeBeacon("B       ", "01   ", 2, 1000));
    listener.clear();
    EXPECT_EQ(r.lost.size(), 2u);
    EXPECT_TRUE(listener.beacons().empty());
}

TEST_F(DiscoveryTest, AFloodOfDistinctBeaconsIsListedOnlyUpToTheLimit)
{
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    pinnedTick.set(1000);
    const std::size_t total = ZEthernetBroadcastListener::kMaxEntries + 10;
    for (std::size_t i = 0; i < total; ++i)
        listener.onBeacon(makeBeacon("ECU     ", "01   ", std::uint32_t(i + 1), 1000));
    EXPECT_EQ(listener.beacons().size(), ZEthernetBroadcastListener::kMaxEntries);
    EXPECT_EQ(r.found.size(), ZEthernetBroadcastListener::kMaxEntries);
    EXPECT_EQ(r.received.size(), total);

    // Once they are gone, new ECUs are listed and their serials remembered.
    pinnedTick.set(30000);
    listener.onBeacon(makeBeacon("NEW     ", "01   ", 90000, 30000));
    listener.onBeacon(makeBeacon("NEW     ", "02   ", 90000, 30000));
    EXPECT_EQ(listener.beacons().size(), 2u);
    EXPECT_EQ(r.changed.size(), 1u);
}

TEST_F(DiscoveryTest, ASlotMayDestroyTheListener)
{
    auto listener = std::make_unique<ZEthernetBroadcastListener>(listenerOptions);
    int lostCalls = 0;
    listener->ecuLost.connect([&](const ZEthernetBroadcast&) {
        ++lostCalls;
        listener.reset();
    });
    pinnedTick.set(1000);
    listener->onBeacon(makeBeacon("A       ", "01   ", 1, 1000));
    listener->onBeacon(makeBeacon("B       ", "01   ", 2, 1000));
    pinnedTick.set(17000);
    listener->onBeacon(makeBeacon("C       ", "01   ", 3, 17000));
    EXPECT_EQ(lostCalls, 1);
    EXPECT_FALSE(listener);
}

TEST_F(DiscoveryTest, BeaconsOverLoopbackReachTheListenerOnTheMainThread)
{
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    const std::uint16_t port = listener.service()->thread().localPort();
    ASSERT_NE(port, 0);

    korr::platform::UdpSocket sender;
    ASSERT_TRUE(sender.open());
    ASSERT_TRUE(sender.bind(0));
    auto tooShort = beaconBytes("ECU", "01", 42, 0xC0A80001u);
    tooShort.resize(29);
    const auto good = beaconBytes("ECU", "01", 42, 0xC0A80001u);
    const std::string noise = "not a beacon at all, but long enough";
    sender.sendTo(tooShort.data(), tooShort.size(), {kLoopback, port});
    sender.sendTo(noise.data(), noise.size(), {kLoopback, port});
    sender.sendTo(good.data(), good.size(), {kLoopback, port});

    ASSERT_TRUE(pumpUntil([&] { return !r.received.empty(); }));
    // Datagrams on loopback keep their order: the two before were dropped.
    ASSERT_EQ(r.received.size(), 1u);
    ASSERT_EQ(r.found.size(), 1u);
    EXPECT_FALSE(r.offMainThread);
    const ZEthernetBroadcast& b = r.found[0];
    EXPECT_EQ(b.serial, 42u);
    EXPECT_EQ(b.name, korr::String("ECU     "));
    EXPECT_EQ(b.senderAddress, korr::String("127.0.0.1"));
    EXPECT_EQ(b.senderPort, sender.localPort());
    EXPECT_TRUE(listener.service()->beaconSeen());
    EXPECT_GT(listener.service()->lastBeaconTime(), 0);
}

TEST_F(DiscoveryTest, BeaconsWaitingForTheMainThreadAreBounded)
{
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    ASSERT_TRUE(pumpUntil([&] { return !r.statuses.empty(); }));
    const std::uint16_t port = listener.service()->thread().localPort();
    auto& server = korr::MessageDelegateServer::instance();

    korr::platform::UdpSocket sender;
    ASSERT_TRUE(sender.open());
    const auto beacon = beaconBytes("ECU", "01", 42, 0xC0A80001u);
    const int total = ZEthernetBroadcastListenerThread::kMaxPendingBeacons + 76;
    for (int i = 0; i < total; ++i) {
        sender.sendTo(beacon.data(), beacon.size(), {kLoopback, port});
        // Paced, so that the socket's buffer does not drop them.
        if (i % 32 == 31)
            korr::testing::waitUntil([&] { return server.pendingCount() >= std::size_t(i) - 31; },
                                     std::chrono::milliseconds(200));
    }
    // The main thread has not run: the thread stops posting at the bound.
    korr::testing::waitUntil([&] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(server.pendingCount(),
              std::size_t(ZEthernetBroadcastListenerThread::kMaxPendingBeacons));
    pumpEvents();
    EXPECT_EQ(r.received.size(), std::size_t(ZEthernetBroadcastListenerThread::kMaxPendingBeacons));
    EXPECT_EQ(listener.beacons().size(), 1u);

    // Once handled, beacons flow again.
    sender.sendTo(beacon.data(), beacon.size(), {kLoopback, port});
    ASSERT_TRUE(pumpUntil([&] {
        return r.received.size() >
               std::size_t(ZEthernetBroadcastListenerThread::kMaxPendingBeacons);
    }));
}

TEST_F(DiscoveryTest, ListenersShareOneThreadThatStopsWithTheLast)
{
    auto first = std::make_unique<ZEthernetBroadcastListener>(listenerOptions);
    auto second = std::make_unique<ZEthernetBroadcastListener>(listenerOptions);
    EXPECT_EQ(first->service(), second->service());
    EXPECT_EQ(ZEthernetBroadcastListenerSvc::current(), first->service());
    Recorder r1, r2;
    r1.attach(*first);
    r2.attach(*second);

    korr::platform::UdpSocket sender;
    ASSERT_TRUE(sender.open());
    const auto beacon = beaconBytes("ECU", "01", 5, 0x0A000002u);
    sender.sendTo(beacon.data(), beacon.size(),
                  {kLoopback, first->service()->thread().localPort()});
    ASSERT_TRUE(pumpUntil([&] { return !r1.found.empty() && !r2.found.empty(); }));

    ZEthernetBroadcastListenerThread* thread = &first->service()->thread();
    first.reset();
    EXPECT_TRUE(ZEthernetBroadcastListenerSvc::current());
    EXPECT_TRUE(thread->isRunning());
    second.reset();
    EXPECT_FALSE(ZEthernetBroadcastListenerSvc::current());

    // The next listener starts a new service.
    ZEthernetBroadcastListener third;
    EXPECT_TRUE(third.service()->thread().isRunning());
}

TEST_F(DiscoveryTest, ABindErrorIsReportedOnTheMainThreadAndTheFirewallStillPolled)
{
    auto o = options();
    o.bindAddress = "192.0.2.1"; // no local address
    useOptions(o);
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);
    ASSERT_TRUE(pumpUntil([&] { return !r.errors.empty() && !r.statuses.empty(); }));
    EXPECT_FALSE(r.offMainThread);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_TRUE(r.errors[0].StartsWith("Vellora ethernet listener bind error: "))
        << r.errors[0].toStdString();
    EXPECT_GT(r.errors[0].size(), std::strlen("Vellora ethernet listener bind error: "));
    EXPECT_EQ(listener.service()->thread().localPort(), 0);
    EXPECT_EQ(listener.service()->latestErrorText(), r.errors[0]);
}

TEST_F(DiscoveryTest, FirewallStatusesArePostedOnlyWhenTheyChange)
{
    auto o = options();
    o.firewallPollMs = 5;
    o.firewallErrorPollMs = 5;
    useOptions(o);
    ZEthernetBroadcastListener listener(listenerOptions);
    Recorder r;
    r.attach(listener);

    ASSERT_TRUE(pumpUntil([&] { return !r.statuses.empty(); }));
    EXPECT_EQ(r.statuses[0], (ZEthernetFirewallStatus{true, true, false, {}}));
    // Several polls with the same answer post nothing more.
    const int seen = firewall.calls.load();
    ASSERT_TRUE(pumpUntil([&] { return firewall.calls.load() >= seen + 3; }));
    EXPECT_EQ(r.statuses.size(), 1u);

    // A query that fails keeps the flags as far as it got and the error text.
    {
        std::lock_guard<std::mutex> guard(firewall.mutex);
        firewall.failure = "no firewall service";
    }
    ASSERT_TRUE(pumpUntil([&] { return r.statuses.size() >= 2; }));
    EXPECT_EQ(r.statuses[1], (ZEthernetFirewallStatus{true, false, false, "no firewall service"}));
    EXPECT_EQ(listener.service()->latestFirewallStatus(), r.statuses[1]);
    EXPECT_FALSE(r.offMainThread);

    {
        std::lock_guard<std::mutex> guard(firewall.mutex);
        firewall.failure.clear();
        firewall.answer = {true, true, true, {}};
    }
    ASSERT_TRUE(pumpUntil([&] { return r.statuses.size() >= 3; }));
    EXPECT_EQ(r.statuses[2], (ZEthernetFirewallStatus{true, true, true, {}}));
}

TEST(ZEthernetFirewallPolling, TenSecondsOrThirtyAfterAnError)
{
    ZEthernetBroadcastListenerThread::Options o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    ZEthernetBroadcastListenerThread thread(o);
    EXPECT_EQ(thread.pollIntervalAfter(ZEthernetFirewallStatus{true, true, false, {}}), 10000u);
    EXPECT_EQ(thread.pollIntervalAfter(ZEthernetFirewallStatus{true, true, false, "failed"}),
              30000u);
}

TEST(ZEthernetFirewallPolling, TheSystemFirewallStandInReportsNothingBlocking)
{
    ZEthernetFirewallStatus status{true, false, true, {}};
    ZEthernetBroadcastListenerThread::queryFirewall(ZEthernetBroadcast::kDefaultPort, status);
    EXPECT_EQ(status, (ZEthernetFirewallStatus{false, true, false, {}}));
}
