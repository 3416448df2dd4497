// The engine end to end: over a pseudo-terminal pair with the serial adapter
// against a small ECU on its own thread, and over CAN on UDP loopback.
#include "core/ports/CanPortUDP.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/PortAdapterSerial.h"
#include "ecu/comms/PortFactories.h"
#include "ecu/comms/ZEthernetPortFactory.h"
#include "ecu/comms/testsupport/ScriptedPort.h"
#include "ecu/definition/Vdf.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerSvc.h"
#include "ecu/ethernet/testsupport/ZEthernetEcu.h"
#include "platform/serial/SerialDevice.h"
#include "platform/udp/UdpSocket.h"

#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace endtoendtest {

// The KorrExtended record with one length for reads and writes. Tests must set it on the
// definition before start(), which hands the definition to the engine.
ProtocolSpec extendedRecord(std::uint32_t length)
{
    ProtocolSpec s = protocolSpecForKind(ProtocolKind::KorrExtended);
    s.readLength = s.writeLength = length;
    return s;
}

// An ECU at the far end of a line, answering from its own thread.
class EcuThread
{
public:
    // The two callbacks are the whole link to the line, so the same ECU serves the pseudo terminal
    // and the CAN bus. They run on the ECU thread, and what they capture must outlive this object.
    explicit EcuThread(std::function<long(std::uint8_t*, std::size_t)> read,
                       std::function<void(const Bytes&)> write)
        : read_(std::move(read)), write_(std::move(write)), thread_([this] { run(); })
    {}
    // Joining waits for the read in progress, so the read callback has to come back after a
    // bounded time even on a silent line.
    ~EcuThread()
    {
        stop_ = true;
        thread_.join();
    }
    // Under the lock: the memory and the frame count.
    std::mutex lock;
    FakeEcu ecu;

private:
    void run()
    {
        std::uint8_t buffer[256];
        while (!stop_) {
            const long n = read_(buffer, sizeof buffer);
            // Zero and negative results both count as nothing received; the loop then looks at the
            // stop flag again.
            if (n <= 0)
                continue;
            Bytes reply;
            {
                // The lock covers the ECU's work but not the write below, so a slow line does not
                // keep a test away from the memory.
                std::lock_guard g(lock);
                ecu.feed(buffer, std::size_t(n), reply);
            }
            // No reply may mean that the request is not complete yet or that the ECU is told to
            // stay silent; either way nothing goes on the line.
            if (!reply.empty())
                write_(reply);
        }
    }

    std::atomic<bool> stop_{false};
    std::function<long(std::uint8_t*, std::size_t)> read_;
    std::function<void(const Bytes&)> write_;
    // Must stay the last member: the thread starts in the initialiser list and uses the flag, the
    // callbacks, the lock and the ECU at once, so they have to be built before it.
    std::thread thread_;
};

// The COM port factory's record with no parity: pseudo terminals keep none.
// The ECU thread may be slow to answer on a loaded machine: the time-outs
// are ten times those of a real line.
class PtyPortFactory : public KorrCommsFactory
{
public:
    explicit PtyPortFactory(const korr::String& path)
        : KorrCommsFactory(path, PortKind::Com, 19200, 10.0)
    {}
    std::unique_ptr<Port> createPort() override
    {
        korr::SerialLineSettings settings = serialPortSettings(19200);
        settings.parity = 0;
        return std::make_unique<PortAdapterSerial>(portName(), settings);
    }
};

// Fixture that runs a real engine over whatever factory a test supplies. Tests set the
// definition's protocol, call start(), submit requests and pump events until the results are
// there.
class EndToEnd : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The engine holds plain pointers to the client and the definition, so it is destroyed
        // while both still exist. The pump then delivers what it left queued before the off-thread
        // count is checked.
        engine.reset();
        korr::testing::pumpEvents();
        EXPECT_EQ(client.offThreadCalls.load(), 0);
    }

    // Brings the engine up in a fixed order: create, connect, pump until the port is open, then
    // load the definition. On return the protocol in force is the definition's, cut to what the
    // port can carry.
    void start(std::shared_ptr<KorrCommsFactory> factory)
    {
        std::unique_ptr<Comms> comms = factory->createComms(CommsOwner{&client, nullptr});
        // The factory returns the base type; the tests need KorrComms itself for the gateway, the
        // protocol record and the announced address. Ownership moves to the fixture.
        engine.reset(dynamic_cast<KorrComms*>(comms.release()));
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine->connect(), 0u);
        ASSERT_TRUE(pumpUntil([&] { return engine->isPortOpen(); }));
        engine->onEcuDefinitionLoaded(&vdf);
    }

    // Hands the request to the engine and returns a borrowed pointer for watching its results. The
    // engine owns the request, so the pointer must not be used once the engine is destroyed.
    ScriptedRequest* submit(std::vector<CommsCommand> commands,
                            RequestList list = RequestList::General)
    {
        auto request = std::make_unique<ScriptedRequest>(*engine);
        request->commands = std::move(commands);
        ScriptedRequest* raw = request.get();
        engine->submit(std::move(request), list);
        return raw;
    }

    // Reads and writes of both forms against the ECU's memory.
    void exchange(EcuThread& ecu)
    {
        {
            // Released before anything is submitted: the ECU thread needs the same lock to answer,
            // and holding it would make the requests time out.
            std::lock_guard g(ecu.lock);
            ecu.ecu.memory[0x1F00] = 0x42;
            for (int i = 0; i < 4; ++i)
                ecu.ecu.memory[0x2000 + i] = std::uint8_t(0x10 + i);
        }
        // Results and data keep the order of the commands: entry 0 is the single byte, entry 1 the
        // block, entry 2 the write and entry 3 the read that fetches back what the write stored.
        ScriptedRequest* request =
            submit({readCommand(0x1F00, 1), readCommand(0x2000, 4),
                    writeCommand(0x3000, {0xAB, 0xCD, 0xEF, 0x01}), readCommand(0x3000, 4)});
        ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 4; }));
        EXPECT_EQ(request->results, (std::vector<EcuError>{0, 0, 0, 0}));
        EXPECT_EQ(request->data[0], Bytes{0x42});
        EXPECT_EQ(request->data[1], (Bytes{0x10, 0x11, 0x12, 0x13}));
        EXPECT_EQ(request->data[3], (Bytes{0xAB, 0xCD, 0xEF, 0x01}));
        // Locked again because the ECU thread is still running. 0x3003 is the last of the four
        // written bytes, so the whole write arrived.
        std::lock_guard g(ecu.lock);
        EXPECT_EQ(ecu.ecu.memory[0x3003], 0x01);
    }

    NullCommsClient client;
    Vdf vdf;
    std::unique_ptr<KorrComms> engine;
};

} // namespace endtoendtest

using namespace endtoendtest;

TEST_F(EndToEnd, SerialLineOnAPseudoTerminal)
{
    korr::platform::serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    // The read gives up after a short wait, which lets the ECU thread notice that it should stop.
    // The terminal is declared before the thread and so outlives it.
    EcuThread ecu([&](std::uint8_t* b, std::size_t n) { return pty.read(b, n, 20); },
                  [&](const Bytes& reply) { pty.write(reply.data(), reply.size()); });
    vdf.setDefaultProtocol(extendedRecord(16));
    start(std::make_shared<PtyPortFactory>(korr::String::fromUtf8(pty.slavePath())));
    // 19200 baud gives 1745 bytes a second, and 32000 / 1745 + 25 = 18 + 25 = 43. The factory's
    // factor of 10 does not show here: it scales what the port is given, not this value.
    EXPECT_EQ(engine->gateway().defaultTimeout(), 43u);
    exchange(ecu);

    // A reply that does not come fails the operation; the link then
    // recovers on its own.
    {
        std::lock_guard g(ecu.lock);
        // Only the read of 0x10 is to go unanswered. The ECU still answers for 0x11, so the second
        // request shows that the line works again after the loss.
        ecu.ecu.deafTo = 0x10;
        ecu.ecu.memory[0x11] = 7;
    }
    ScriptedRequest* lost = submit({readCommand(0x10, 1)});
    ASSERT_TRUE(pumpUntil([&] { return lost->results.size() == 1; }));
    // The word carries both the direction, receiving, and the cause, a time-out.
    EXPECT_EQ(lost->results[0], ecuerror::kRx | ecuerror::kTimeout);
    ScriptedRequest* after = submit({readCommand(0x11, 1)});
    ASSERT_TRUE(pumpUntil([&] { return after->results.size() == 1; }));
    EXPECT_EQ(after->data[0], Bytes{7});
    // The engine outlives this test's locals, as it is destroyed in TearDown. Stopping and waiting
    // here ends its use of the terminal before the terminal goes away.
    engine->disconnect(DisconnectMode::StopAndWait);
    EXPECT_EQ(engine->status() & Comms::kStatusConnected, 0u);
}

TEST_F(EndToEnd, CanOverUdpOnLoopback)
{
    // Binding to port 0 lets the system choose a free number. The socket closes when the lambda
    // returns, which frees the number for the CAN ports below.
    auto freePort = [] {
        korr::platform::UdpSocket s;
        s.open();
        s.bind(0);
        return s.localPort();
    };
    const std::uint16_t ecuPort = freePort();
    const std::uint16_t enginePort = freePort();
    ASSERT_NE(ecuPort, enginePort);
    constexpr std::uint32_t kRequestId = 0x7E0, kReplyId = 0x7E8;

    // The ECU's end of the bus. The engine's end is built further down with the same two port
    // numbers swapped, so that each side sends to where the other listens.
    korr::RefCountedGuardedPtr<korr::CanPort> bus(
        new korr::CanPortUDP("127.0.0.1", enginePort, ecuPort));
    ASSERT_EQ(bus->open(500000, 500000), 0u);
    auto send = [&](std::uint32_t id, const Bytes& bytes) {
        // Cuts a reply into frames of up to 8 bytes: 10 bytes go out as one frame of 8 and one of
        // 2. The engine has to put the pieces together again.
        for (std::size_t at = 0; at < bytes.size(); at += 8) {
            korr::CanFrame f;
            f.id = id;
            f.length = std::uint8_t(std::min<std::size_t>(8, bytes.size() - at));
            std::copy(bytes.begin() + std::ptrdiff_t(at),
                      bytes.begin() + std::ptrdiff_t(at + f.length), f.data);
            bus->write(f);
        }
    };
    EcuThread ecu(
        [&](std::uint8_t* b, std::size_t) -> long {
            korr::CanFrame f;
            std::uint64_t t = 0;
            // A time-out, an error or a frame with another id returns 0, which the ECU thread
            // takes as nothing received. The size argument can be ignored: a frame's 8 bytes fit
            // easily into the 256-byte buffer.
            if (bus->read(f, t, 20) != 0 || f.id != kRequestId)
                return 0;
            std::copy(f.data, f.data + f.length, b);
            return f.length;
        },
        [&](const Bytes& reply) {
            // A frame of another id first: the engine skips it.
            send(0x123, {0xEE, 0xEE});
            send(kReplyId, reply);
        });

    // 64-byte reads do not fit CAN frames: the definition's lengths are cut.
    vdf.setDefaultProtocol(extendedRecord(64));
    // The lambda refers to this test's local port numbers, yet the engine may keep the factory
    // until TearDown. That is a second reason to stop the engine before the test returns.
    start(std::make_shared<CanPortFactory>(
        "udp", PortKind::ZCanUdp,
        [&] {
            return korr::RefCountedGuardedPtr<korr::CanPort>(
                new korr::CanPortUDP("127.0.0.1", ecuPort, enginePort));
        },
        CanLinkSettings{500000, kReplyId, kRequestId}, 5.0));
    // The cut is made when the definition is loaded, at the end of start(). The 4-byte commands of
    // the exchange just fit the new limit.
    EXPECT_EQ(engine->protocolSpec().readLength, 4u);
    EXPECT_TRUE(client.hasMessage("Protocol read length (64) incorrectly specified in ECU "
                                  "definition file.  Restricted to 4"));
    exchange(ecu);
    engine->disconnect(DisconnectMode::StopAndWait);
}

TEST_F(EndToEnd, EthernetEcuOnLoopback)
{
    vellora::test::ZEthernetEcu link;
    std::mutex lock;
    FakeEcu ecu;
    // Runs for each data datagram the link receives. An empty reply becomes nullopt, which leaves
    // the datagram unanswered.
    link.setDataHandler([&](const Bytes& payload, std::uint16_t) -> std::optional<Bytes> {
        std::lock_guard g(lock);
        Bytes reply;
        ecu.feed(payload.data(), payload.size(), reply);
        if (reply.empty())
            return std::nullopt;
        return reply;
    });
    {
        // The handler takes the same lock, so it is released before the engine starts to send.
        std::lock_guard g(lock);
        ecu.memory[0x1F00] = 0x42;
        for (int i = 0; i < 4; ++i)
            ecu.memory[0x2000 + i] = std::uint8_t(0x10 + i);
    }
    ZEthernetSettings settings;
    settings.port = link.port();
    vdf.setDefaultProtocol(extendedRecord(16));
    start(std::make_shared<ZEthernetPortFactory>(settings));
    ScriptedRequest* request =
        submit({readCommand(0x1F00, 1), readCommand(0x2000, 4),
                writeCommand(0x3000, {0xAB, 0xCD, 0xEF, 0x01}), readCommand(0x3000, 4)});
    ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 4; }));
    EXPECT_EQ(request->results, (std::vector<EcuError>{0, 0, 0, 0}));
    EXPECT_EQ(request->data[0], Bytes{0x42});
    EXPECT_EQ(request->data[1], (Bytes{0x10, 0x11, 0x12, 0x13}));
    EXPECT_EQ(request->data[3], (Bytes{0xAB, 0xCD, 0xEF, 0x01}));
    // The first datagram was the hello; data datagrams follow in sequence.
    const auto seen = link.received();
    // Stops the test before the second datagram is indexed below.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Bytes{0xFE, 0, 0, 0, 0, 0, 0, 0xFE}));
    // Data datagrams start with 0xFF where the hello starts with 0xFE. The byte at index 3 holds
    // the sequence number, and the first data datagram has number 1.
    EXPECT_EQ(seen[1][0], 0xFF);
    EXPECT_EQ(seen[1][3], 1);
    engine->disconnect(DisconnectMode::StopAndWait);
}

// An engine made by the Ethernet factory follows the beacons of its own ECU,
// heard on discovery, and writes each move to the comms monitor.
TEST_F(EndToEnd, EthernetEngineFollowsItsEcusBeacons)
{
    // Keeps discovery on the loopback address, lets the system pick the port and replaces the
    // firewall query with one that does nothing, so the test does not depend on the machine's
    // settings.
    ZEthernetBroadcastListenerThread::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.firewallQuery = [](std::uint16_t, ZEthernetFirewallStatus&) {};
    {
        // Starts the discovery service the engine shares; tells where beacons
        // go.
        ZEthernetBroadcastListener witness(options);
        std::vector<ZEthernetBroadcast> heard;
        witness.beaconReceived.connect([&](const ZEthernetBroadcast& b) { heard.push_back(b); });
        vellora::test::ZEthernetEcuOptions ecuOptions;
        // Discovery was bound to port 0, so the real number is known only now that the service
        // runs; the fake ECU has to send its beacons there.
        ecuOptions.beaconPort = witness.service()->thread().localPort();
        vellora::test::ZEthernetEcu link(ecuOptions);

        ZEthernetSettings settings;
        settings.port = link.port();
        // The engine picks its own ECU's beacons by this serial number.
        settings.serialNumber = 4242;
        auto factory = std::make_shared<ZEthernetPortFactory>(settings);
        auto sink = std::make_shared<korr::testing::RecordingSink>();
        // Set before start(), so that the engine is created with the sink in place.
        factory->setMonitor(sink);
        vdf.setDefaultProtocol(extendedRecord(16));
        start(factory);

        vellora::test::ZEthernetBeaconFields fields;
        fields.serial = 9; // another ECU: not followed
        link.sendBeacon(fields);
        fields.serial = 4242;
        link.sendBeacon(fields);
        // The foreign beacon is sent first. Waiting until two are heard means that it has really
        // been through discovery and was not merely still on its way.
        ASSERT_TRUE(pumpUntil([&] { return heard.size() >= 2; }));
        // The witness may hear the second beacon a little before the engine does; this pump
        // delivers what is still queued for the engine.
        korr::testing::pumpEvents();
        EXPECT_EQ(engine->announcedPort(), link.port());
        EXPECT_EQ(engine->announcedAddress(), korr::String(L"127.0.0.1"));
        bool traced = false;
        for (const auto& r : sink->records())
            traced = traced || r.payload.find("moves to") != std::string::npos;
        EXPECT_TRUE(traced);
        engine->disconnect(DisconnectMode::StopAndWait);
        // Destroyed inside the block, while the witness, the link and the sink it worked with
        // still exist.
        engine.reset();
    }
    // Delivers what the discovery objects left queued, now that they are gone.
    korr::testing::pumpEvents();
}

// The engine's ECU announces itself from a new port and stops answering at
// the old one: when the link there fails, the engine says where it goes,
// re-opens there and carries on.
TEST_F(EndToEnd, EthernetEngineMovesToItsEcusNewAddress)
{
    ZEthernetBroadcastListenerThread::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.firewallQuery = [](std::uint16_t, ZEthernetFirewallStatus&) {};
    {
        ZEthernetBroadcastListener witness(options);
        std::vector<ZEthernetBroadcast> heard;
        witness.beaconReceived.connect([&](const ZEthernetBroadcast& b) { heard.push_back(b); });
        vellora::test::ZEthernetEcuOptions ecuOptions;
        ecuOptions.beaconPort = witness.service()->thread().localPort();
        // One unit's memory behind both of its addresses.
        std::mutex lock;
        FakeEcu ecu;
        ecu.memory[0x2000] = 0x42;
        // Both units answer through this one function and this one memory. The value 0x42 can
        // therefore be read at either address, as if one ECU had moved.
        const auto answer = [&](const Bytes& payload, std::uint16_t) -> std::optional<Bytes> {
            std::lock_guard g(lock);
            Bytes reply;
            ecu.feed(payload.data(), payload.size(), reply);
            if (reply.empty())
                return std::nullopt;
            return reply;
        };
        vellora::test::ZEthernetEcu before(ecuOptions);
        vellora::test::ZEthernetEcu after(ecuOptions);
        before.setDataHandler(answer);
        after.setDataHandler(answer);

        ZEthernetSettings settings;
        // The engine knows only the first address at the start; it can learn of the second one
        // from a beacon alone.
        settings.port = before.port();
        settings.serialNumber = 4242;
        vdf.setDefaultProtocol(extendedRecord(16));
        start(std::make_shared<ZEthernetPortFactory>(settings));
        ScriptedRequest* first = submit({readCommand(0x2000, 1)});
        ASSERT_TRUE(pumpUntil([&] { return first->results.size() == 1; }));
        EXPECT_EQ(first->results[0], 0u);

        vellora::test::ZEthernetBeaconFields fields;
        fields.serial = 4242;
        // The beacon comes from the second unit, so it announces that unit's port under the serial
        // number the engine follows.
        after.sendBeacon(fields);
        ASSERT_TRUE(pumpUntil([&] { return engine->announcedPort() == after.port(); }));
        // Nothing changes while the link works.
        ScriptedRequest* still = submit({readCommand(0x2000, 1)});
        ASSERT_TRUE(pumpUntil([&] { return still->results.size() == 1; }));
        EXPECT_EQ(still->results[0], 0u);
        // Nothing has reached the new address, not even a hello: a beacon is only noted while the
        // old link answers.
        EXPECT_EQ(after.receivedCount(), 0u);
        // The old address still receives but no longer replies. The next request then fails, and
        // that failure sets off the move.
        before.setDataHandler(
            [](const Bytes&, std::uint16_t) -> std::optional<Bytes> { return std::nullopt; });

        // The port is chosen at run time, so the expected text is put together here and compared
        // whole.
        const korr::String moved = korr::String::fromUtf8("Change of address detected: 127.0.0.1:" +
                                                          std::to_string(after.port()));
        // The request that meets the dead link. The test waits for it to end but does not check
        // its result; what matters is the move that follows.
        ScriptedRequest* lost = submit({readCommand(0x2000, 1)});
        ASSERT_TRUE(pumpUntil([&] { return lost->results.size() == 1; }));
        ASSERT_TRUE(pumpUntil([&] { return client.hasMessage(moved); }));
        // The new address hears a hello first, then the reads.
        ASSERT_TRUE(after.waitReceived(1, 5000));
        EXPECT_EQ(after.received().front().at(0), 0xFE);
        ScriptedRequest* there = submit({readCommand(0x2000, 1)});
        ASSERT_TRUE(pumpUntil([&] { return there->results.size() == 1; }));
        EXPECT_EQ(there->results[0], 0u);
        EXPECT_EQ(there->data[0], Bytes{0x42});
        int said = 0;
        // Counts exact matches, because hasMessage() tells only that the text was seen. One move
        // must be told once, as plain information with id 0.
        for (const auto& m : client.messages)
            if (m.text == moved) {
                ++said;
                EXPECT_EQ(m.id, 0u);
                EXPECT_EQ(m.level, CommsMsgInfo);
            }
        EXPECT_EQ(said, 1);
        engine->disconnect(DisconnectMode::StopAndWait);
        engine.reset();
    }
    korr::testing::pumpEvents();
}
