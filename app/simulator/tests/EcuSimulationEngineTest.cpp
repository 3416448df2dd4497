// The simulated ECU's engine: instances, the port it offers the host, the
// thread loop, the device side in-process and on an external port (a
// pseudo-terminal pair), fault switches, the extended baud rate with its
// fallback, pacing, playback and the simulator port factory.
#include "app/simulator/EcuSimPortFactory.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/tests/EcuSimulationTestAccess.h"
#include "app/simulator/tests/StfFixture.h"
#include "core/foundation/base/Exception.h"
#include "core/ports/PortCanRunChecker.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/comms/PortProxy.h"
#include "ecu/comms/testsupport/FakeEcuLine.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "platform/serial/SerialDevice.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace simenginetest {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// The engine tests' definition (extended protocol on "COM"): one region
// 0x4000..0x40FF, "secstat" 0x6000, "comok" 0x6001, "Run Time" 0x6004 (2
// bytes, a count of seconds).
constexpr std::uint32_t kSecstat = 0x6000;
constexpr std::uint32_t kComok = 0x6001;
constexpr std::uint32_t kRunTime = 0x6004;

vellora::Parameter* addParameter(vellora::Vdf& vdf, const char* name, std::uint32_t address,
                                 std::uint32_t size)
{
    vellora::Parameter* p = vdf.createParameter();
    p->setName(korr::String(name));
    p->setAddress(address, size);
    p->setDataType(size == 1 ? 11 : 7);
    return p;
}

std::shared_ptr<vellora::Vdf> makeDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(korr::String("SIMENGINE"));
    vdf->setEndianMode(vellora::EndianMode::LittleEndian);
    vdf->setProtocolForPort(korr::String("COM"),
                            vellora::protocolSpecForKind(vellora::ProtocolKind::KorrExtended));
    vdf->setDefaultProtocol(vellora::protocolSpecForKind(vellora::ProtocolKind::KorrExtended));
    vellora::Region* cal = vdf->createRegion();
    cal->setName(korr::String("CAL"));
    cal->setRange(0x4000, 0x100);
    cal->setPresent(true);
    addParameter(*vdf, "secstat", kSecstat, 1);
    addParameter(*vdf, "comok", kComok, 1);
    addParameter(*vdf, "Run Time", kRunTime, 2);
    return vdf;
}

// The host side of the simulator's in-process port.
class Host
{
public:
    explicit Host(EcuSimulation& sim) : sim_(sim), port_(&sim) {}

    // After an error reply the simulated unit purges what the host sent, as
    // the real one does: a host waits until the unit idles for the next
    // request before it sends one, or its bytes may be purged with the rest.
    void awaitIdle()
    {
        korr::PortCanRunCheckerAlways always;
        sim_.setEndReadsWhenDeviceIdle(true);
        port_.wait(3000, false, always);
        sim_.setEndReadsWhenDeviceIdle(false);
    }

    void send(const Bytes& bytes) { port_.write(bytes); }
    // Up to `count` bytes, waiting up to `ms` for them.
    Bytes receive(std::size_t count, int ms = 3000)
    {
        Bytes out;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        korr::PortCanRunCheckerAlways always;
        while (out.size() < count && Clock::now() < deadline)
            port_.readAppend(out, std::min<std::size_t>(count - out.size(), 4096), always);
        return out;
    }
    Bytes exchange(const Bytes& request, std::size_t replyLength)
    {
        send(request);
        return receive(replyLength);
    }

private:
    EcuSimulation& sim_;
    vellora::comms::PortProxy port_;
};

std::int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::uint8_t memoryByte(EcuSimulation& sim, std::uint32_t address)
{
    std::uint8_t value = 0;
    sim.readMemory(address, 0, &value, 1);
    return value;
}

void setMemoryByte(EcuSimulation& sim, std::uint32_t address, std::uint8_t value)
{
    sim.writeMemory(address, 0, &value, 1);
}

// A short-form read of one byte at a 13-bit address.
Bytes shortRead(std::uint32_t address)
{
    return {std::uint8_t(0xC0 | ((address >> 8) & 0x1F)), std::uint8_t(address & 0xFF)};
}

// Remembers what the simulator shows to the user.
class RecordingSink : public ISimMessageSink
{
public:
    void showMessage(const korr::String& text) override { messages.push_back(text.toUtf8()); }
    std::vector<std::string> messages;
};

// An external port that records baud changes and never receives anything.
class BaudRecordingPort : public vellora::comms::Port
{
public:
    explicit BaudRecordingPort(std::vector<std::uint32_t>& rates) : rates_(rates) {}
    vellora::EcuError open() override { return 0; }
    vellora::EcuError reopen() override { return 0; }
    vellora::EcuError close() override { return 0; }
    vellora::EcuError read(std::uint8_t*, std::size_t, std::size_t& got,
                           korr::PortCanRunChecker&) override
    {
        got = 0;
        // A device read that times out: it blocks for a while, as a real
        // port's does, so that the engine does not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return vellora::ecuerror::kTimeout;
    }
    vellora::EcuError writeBlock(const std::uint8_t*, std::size_t length,
                                 std::size_t& written) override
    {
        written = length;
        return 0;
    }
    void purge() override {}
    void wait(unsigned, bool, korr::PortCanRunChecker&) override {}
    void setMonitor(std::shared_ptr<korr::qcap::Sink>) override {}
    bool isPresent() override { return true; }
    void setTimeout(unsigned) override {}
    unsigned timeout() override { return 100; }
    std::uint32_t baudRate() override { return rates_.empty() ? 0 : rates_.back(); }
    void setBaudRate(std::uint32_t rate) override { rates_.push_back(rate); }
    vellora::comms::PortTraits traits() const override
    {
        return {.typeName = "COM", .kind = vellora::PortKind::Com};
    }
    void setMonitorChannel(std::uint16_t) override {}

private:
    std::vector<std::uint32_t>& rates_;
};

// A simulator set up from the request tests' definition, not running.
class Engine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeDefinition();
        sim.setup(korr::String("COM"), vdf.get());
    }
    void TearDown() override { sim.stop(); }

    std::shared_ptr<vellora::Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
};

TEST(EcuSimulationInstances, OnlyIndicesZeroAndOneExistAndStayTheSame)
{
    EXPECT_EQ(EcuSimulation::instance(2), nullptr);
    EXPECT_EQ(EcuSimulation::instance(-1), nullptr);
    EcuSimulation* serial = EcuSimulation::instance(0);
    EcuSimulation* ethernet = EcuSimulation::instance(1);
    ASSERT_NE(serial, nullptr);
    ASSERT_NE(ethernet, nullptr);
    EXPECT_NE(serial, ethernet);
    EXPECT_EQ(EcuSimulation::instance(0), serial);
    EXPECT_EQ(EcuSimulation::instance(1), ethernet);
    EXPECT_EQ(serial->mode(), EcuSimulation::Mode::Serial);
    EXPECT_EQ(ethernet->mode(), EcuSimulation::Mode::Ethernet);
    EXPECT_STREQ(serial->typeName(), "COM");
    EXPECT_STREQ(ethernet->typeName(), "Ethernet");
    EcuSimulation::shutdown();
    EcuSimulation::shutdown(); // none left: nothing to do
    EXPECT_NE(EcuSimulation::instance(0), nullptr);
    EcuSimulation::shutdown();
}

TEST(EcuSimulationInstances, ShutdownStopsRunningInstances)
{
    auto vdf = makeDefinition();
    EcuSimulation* serial = EcuSimulation::instance(0);
    EcuSimulation* ethernet = EcuSimulation::instance(1);
    serial->setup(korr::String("COM"), vdf.get());
    serial->start();
    ethernet->start();
    ASSERT_TRUE(serial->isRunning());
    const auto start = Clock::now();
    EcuSimulation::shutdown();
    EXPECT_LT(msSince(start), 2000);
}

TEST(EcuSimulationPort, FixedAnswersOfThePort)
{
    EcuSimulation simulation(EcuSimulation::Mode::Serial);
    EXPECT_EQ(simulation.open(), 5u);
    EXPECT_EQ(simulation.reopen(), 5u);
    EXPECT_EQ(simulation.close(), 0u);
    EXPECT_TRUE(simulation.isPresent());
    EXPECT_FALSE(simulation.isUsbDevice());
    EXPECT_TRUE(simulation.supportsBatching());
    EXPECT_FALSE(simulation.fastBlockTransfer());
    EXPECT_EQ(simulation.deviceValue(), 0);
    EXPECT_EQ(simulation.portKind(), vellora::PortKind::Simulator);
    EXPECT_EQ(simulation.baudRate(), 38400u);
    EXPECT_EQ(simulation.timeout(), 150u);
    EXPECT_EQ(simulation.maxFrameSize(), 0u);
    simulation.setTimeout(90);
    EXPECT_EQ(simulation.timeout(), 90u);
}

TEST_F(Engine, OpenAnswersByDefinitionAndThread)
{
    EXPECT_EQ(sim.open(), 3u);
    sim.start();
    EXPECT_EQ(sim.open(), 0u);
    EXPECT_EQ(sim.reopen(), 0u);
    sim.stop();
    EXPECT_EQ(sim.open(), 3u);
}

TEST_F(Engine, ThreadStartResetsComokAndAnswersReads)
{
    setMemoryByte(sim, kComok, 0);
    setMemoryByte(sim, 0x1F05, 0x77);
    sim.start();
    Host host(sim);
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4), (Bytes{0xDF, 0x05, 0x00, 0x77}));
    // The start wrote 31; the answered read counted one down.
    EXPECT_TRUE(korr::testing::waitUntil([&] { return memoryByte(sim, kComok) == 30; }));
}

TEST_F(Engine, StopIsNoticedWithinAboutOneDeviceRead)
{
    // The thread resets "comok" as it starts its loop.
    setMemoryByte(sim, kComok, 0);
    sim.start();
    ASSERT_TRUE(korr::testing::waitUntil([&] { return memoryByte(sim, kComok) == 31; }));
    const auto start = Clock::now();
    sim.stop();
    EXPECT_FALSE(sim.isRunning());
    EXPECT_LT(msSince(start), 1000);
}

TEST_F(Engine, SetBaudRateRestartsARunningThread)
{
    sim.start();
    sim.setBaudRate(19200);
    EXPECT_EQ(sim.baudRate(), 19200u);
    EXPECT_TRUE(sim.isRunning());
    Host host(sim);
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4).size(), 4u);
}

TEST_F(Engine, ErrorReplyAndGoodReplyBookkeeping)
{
    Host host(sim);
    setMemoryByte(sim, kComok, 2);
    sim.noteGoodReply();
    EXPECT_EQ(memoryByte(sim, kComok), 1);
    sim.noteGoodReply();
    sim.noteGoodReply();
    EXPECT_EQ(memoryByte(sim, kComok), 0);
    sim.errorReply();
    EXPECT_EQ(memoryByte(sim, kComok), 31);
    EXPECT_EQ(host.receive(4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Engine, AStateOutsideTheKnownOnesGivesOneErrorReplyAndIdles)
{
    Host host(sim);
    sim.setState(EcuSimulation::State(9));
    sim.loopStep();
    EXPECT_EQ(sim.state(), EcuSimulation::State::Idle);
    EXPECT_EQ(host.receive(8, 300), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Engine, InProcessRepliesStopPast4096PendingBytes)
{
    EXPECT_TRUE(sim.deviceWrite(Bytes(4096, 0x11)));
    // The buffer may pass 4096 once; it then refuses until the host reads.
    EXPECT_FALSE(sim.deviceWrite(Bytes(1, 0x22)));
    EXPECT_FALSE(sim.deviceWrite(Bytes(1, 0x33)));
    Host host(sim);
    const Bytes all = host.receive(4097, 3000);
    ASSERT_EQ(all.size(), 4097u);
    EXPECT_EQ(all.back(), 0x22);
    EXPECT_TRUE(sim.deviceWrite(Bytes(1, 0x44)));
}

TEST_F(Engine, DeviceReadGivesUpAfterAboutOneHundredMilliseconds)
{
    Bytes buffer;
    const auto start = Clock::now();
    EXPECT_FALSE(sim.deviceRead(buffer, 1));
    const auto waited = msSince(start);
    EXPECT_GE(waited, 90);
    EXPECT_LT(waited, 1000);
    EXPECT_TRUE(buffer.empty());
}

TEST_F(Engine, DeviceReadTakesWhatTheHostWrote)
{
    Host host(sim);
    host.send({1, 2, 3});
    Bytes buffer;
    EXPECT_TRUE(sim.deviceRead(buffer, 2));
    EXPECT_EQ(buffer, (Bytes{1, 2}));
    EXPECT_FALSE(sim.deviceRead(buffer, 2));
    EXPECT_EQ(buffer, (Bytes{1, 2, 3}));
    host.send({4, 5});
    sim.devicePurge(20);
    Bytes none;
    EXPECT_FALSE(sim.deviceRead(none, 1));
}

TEST_F(Engine, DroppedFirstByteLeavesTheRestToBeDecoded)
{
    setMemoryByte(sim, 0x1F05, 0x77);
    sim.start();
    Host host(sim);
    sim.dropNextByte();
    // Without its first byte the read is the one-byte request 0x05: a
    // special request, refused while "comok" counts.
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    host.awaitIdle();
    // The switch is spent: the next read is answered.
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4), (Bytes{0xDF, 0x05, 0x00, 0x77}));
}

TEST_F(Engine, RepeatedFirstByteStartsTheRequestTwice)
{
    setMemoryByte(sim, 0x1FDF, 0x42);
    sim.start();
    Host host(sim);
    sim.repeatNextByte();
    // DF DF is a read of 0x1FDF; the 05 left over is refused.
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4), (Bytes{0xDF, 0xDF, 0x00, 0x42}));
    EXPECT_EQ(host.receive(4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    host.awaitIdle();
    setMemoryByte(sim, 0x1F05, 0x77);
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4), (Bytes{0xDF, 0x05, 0x00, 0x77}));
}

// The simulator's slow-comms pauses, held until the test lets each one end
// once holding is on.
class PauseGate
{
public:
    void pause(unsigned ms)
    {
        std::unique_lock guard(lock_);
        lengths_.push_back(ms);
        if (!holding_)
            return;
        const int number = ++entered_;
        changed_.notify_all();
        changed_.wait(guard, [&] { return !holding_ || released_ >= number; });
    }
    void hold()
    {
        std::lock_guard guard(lock_);
        holding_ = true;
    }
    // Lets every pause through from now on.
    void open()
    {
        std::lock_guard guard(lock_);
        holding_ = false;
        changed_.notify_all();
    }
    // A pause is held.
    bool isHeld()
    {
        std::lock_guard guard(lock_);
        return holding_ && entered_ > released_;
    }
    void releaseOne()
    {
        std::lock_guard guard(lock_);
        ++released_;
        changed_.notify_all();
    }
    int released()
    {
        std::lock_guard guard(lock_);
        return released_;
    }
    std::vector<unsigned> lengths()
    {
        std::lock_guard guard(lock_);
        return lengths_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool holding_ = false;
    int entered_ = 0;
    int released_ = 0;
    std::vector<unsigned> lengths_;
};

TEST_F(Engine, SlowCommsAnswersNoSoonerThanTwoHundredMilliseconds)
{
    auto gate = std::make_shared<PauseGate>();
    sim.setSlowCommsPause([gate](unsigned ms) { gate->pause(ms); });
    sim.start();
    Host host(sim);
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4).size(), 4u);
    EXPECT_TRUE(gate->lengths().empty());
    sim.setSlowComms(true);
    // The step already waiting for a request answers it at once (when its
    // wait for a first byte ran out before, the pause of the next passes).
    EXPECT_EQ(host.exchange(shortRead(0x1F05), 4).size(), 4u);
    // Every step after it pauses first: a request that arrives meanwhile
    // waits out the pause of 200 ms before it is answered.
    gate->hold();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(korr::testing::waitUntil([&] { return gate->isHeld(); }));
        host.send(shortRead(0x1F05));
        Bytes early;
        EXPECT_EQ(sim.takeBuffered(early), 0u);
        gate->releaseOne();
        EXPECT_EQ(host.receive(4).size(), 4u);
    }
    EXPECT_EQ(gate->released(), 2);
    for (unsigned ms : gate->lengths())
        EXPECT_EQ(ms, EcuSimulation::kSlowCommsMs);
    EXPECT_EQ(EcuSimulation::kSlowCommsMs, 200u);
    sim.setSlowComms(false);
    gate->open();
    sim.stop();

    // Without a pause of its own the step sleeps that long.
    sim.setSlowCommsPause(nullptr);
    sim.setSlowComms(true);
    const auto start = Clock::now();
    sim.idleStep();
    EXPECT_GE(msSince(start), std::int64_t(EcuSimulation::kSlowCommsMs));
    sim.setSlowComms(false);
}

TEST_F(Engine, RunTimeCountsSecondsThroughItsScale)
{
    std::atomic<std::uint64_t> now{5000};
    sim.setClock([&] { return now.load(); });
    sim.resetForRun();
    now = 5000 + 7000;
    sim.idleStep(); // nothing arrives; the run time is written first
    std::uint8_t bytes[2] = {};
    sim.readMemory(kRunTime, 0, bytes, 2);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 7);
}

TEST_F(Engine, PacingPausesOncePerInterval)
{
    std::atomic<std::uint64_t> now{1000};
    sim.setClock([&] { return now.load(); });
    vellora::comms::PortProxy port(&sim);
    korr::PortCanRunCheckerAlways always;
    std::uint8_t byte = 0;
    std::size_t got = 0;
    port.read(&byte, 0, got, always);
    EXPECT_EQ(EcuSimulationTestAccess::paceStartMs(sim), 1000u);
    now = 1050;
    port.read(&byte, 0, got, always);
    EXPECT_EQ(EcuSimulationTestAccess::paceStartMs(sim), 1000u);
    now = 1101;
    const auto start = Clock::now();
    port.read(&byte, 0, got, always);
    EXPECT_GE(msSince(start), 9);
    EXPECT_EQ(EcuSimulationTestAccess::paceStartMs(sim), 1101u);
}

TEST_F(Engine, SecuredFlagFollowsSecstat)
{
    std::vector<bool> changes;
    sim.securedChanged.connect([&](bool on) { changes.push_back(on); });
    EXPECT_FALSE(sim.isSecured());
    setMemoryByte(sim, kSecstat, 0x81);
    EXPECT_TRUE(sim.isSecured());
    sim.setSecured(false);
    EXPECT_EQ(memoryByte(sim, kSecstat), 0x01);
    sim.setSecured(false);
    sim.setSecured(true);
    EXPECT_EQ(memoryByte(sim, kSecstat), 0x81);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

TEST_F(Engine, PathsAreKeptByIndex)
{
    sim.setFirmwarePath(korr::String("/tmp/a.fin"));
    sim.setQlbPath(korr::String("/tmp/b"));
    sim.setPath(EcuSimulation::kPathUnused, korr::String("ignored"));
    EXPECT_EQ(sim.firmwarePath(), korr::String("/tmp/a.fin"));
    EXPECT_EQ(sim.path(EcuSimulation::kPathQlb), korr::String("/tmp/b"));
    EXPECT_TRUE(sim.path(EcuSimulation::kPathUnused).empty());
    EXPECT_TRUE(sim.rawLogPath().empty());
}

// ---------------------------------------------------------------------------
// Extended baud rate on an external port.

class ExtendedBaud : public Engine
{
protected:
    static constexpr std::uint32_t kTxBaudEx = 0x6030;

    void SetUp() override
    {
        Engine::SetUp();
        korr::testing::pumpEvents(); // messages of earlier tests go nowhere
        messageSinkGuard.emplace(sink);
        sim.setClock([this] { return now.load(); });
        sim.setExternalPort(std::make_unique<BaudRecordingPort>(rates));
        EcuSimulationTestAccess::layout(sim).txBaudEx.address = kTxBaudEx;
        EcuSimulationTestAccess::layout(sim).txBaudEx.size = 1;
        EcuSimulationTestAccess::layout(sim).baudTable = {{1, 57600}, {2, 115200}};
    }
    void TearDown() override
    {
        Engine::TearDown();
        sim.setExternalPort(nullptr);
        sim.setClock(nullptr);
        korr::testing::pumpEvents();
        messageSinkGuard.reset();
    }
    void select(std::uint8_t value)
    {
        setMemoryByte(sim, kTxBaudEx, value);
        sim.handleTxBaudEx();
    }
    std::vector<std::string> shown()
    {
        korr::testing::pumpEvents();
        auto out = sink->messages;
        sink->messages.clear();
        return out;
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::optional<simhooks::MessageSinkHook::Scope> messageSinkGuard;
    std::vector<std::uint32_t> rates;
    std::atomic<std::uint64_t> now{100000};
};

TEST_F(ExtendedBaud, EnumerationSelectsTheRateAndUnknownValuesReset)
{
    sim.resetForRun();
    EXPECT_EQ(rates, (std::vector<std::uint32_t>{38400}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Simulator baud rate reset to 38400"}));

    select(2);
    EXPECT_EQ(sim.currentBaud(), 115200u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Simulator baud rate set to 115200"}));
    select(2); // the same rate: nothing happens
    EXPECT_TRUE(shown().empty());
    select(7); // not in the enumeration
    EXPECT_EQ(sim.currentBaud(), 38400u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Simulator baud rate reset to 38400"}));
    select(7); // already at the base rate
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(rates, (std::vector<std::uint32_t>{38400, 115200, 38400}));
}

TEST_F(ExtendedBaud, WithoutEnumerationTheValueIsTheRate)
{
    EcuSimulationTestAccess::layout(sim).baudTable.clear();
    EcuSimulationTestAccess::layout(sim).txBaudEx.size = 4;
    sim.resetForRun();
    shown();
    const std::uint8_t rate[4] = {0x00, 0xC2, 0x01, 0x00}; // 115200
    sim.writeMemory(kTxBaudEx, 0, rate, 4);
    sim.handleTxBaudEx();
    EXPECT_EQ(sim.currentBaud(), 115200u);
    EcuSimulationTestAccess::layout(sim).txBaudExConversion = [](std::uint64_t raw) {
        return double(raw) * 2.0;
    };
    sim.handleTxBaudEx();
    EXPECT_EQ(sim.currentBaud(), 230400u);
}

TEST_F(ExtendedBaud, TenSecondsWithoutAGoodReplyFallBack)
{
    sim.resetForRun();
    select(1);
    shown();
    sim.noteGoodReply();
    now += 10000;
    sim.checkBaudTimeout();
    EXPECT_EQ(sim.currentBaud(), 57600u);
    now += 1;
    sim.checkBaudTimeout();
    EXPECT_EQ(sim.currentBaud(), 38400u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Simulator baud rate reset to 38400"}));
}

TEST_F(ExtendedBaud, NothingChangesInProcess)
{
    sim.setExternalPort(nullptr);
    sim.resetForRun();
    select(2);
    now += 60000;
    sim.checkBaudTimeout();
    EXPECT_EQ(sim.currentBaud(), 0u);
    EXPECT_TRUE(shown().empty());
}

// An external port whose reads fail by raising.
class ThrowingPort : public BaudRecordingPort
{
public:
    using BaudRecordingPort::BaudRecordingPort;
    vellora::EcuError read(std::uint8_t*, std::size_t, std::size_t&,
                           korr::PortCanRunChecker&) override
    {
        throw std::runtime_error("line gone");
    }
};

TEST_F(Engine, AnExceptionEndsTheThreadAndPostsStopped)
{
    std::vector<std::uint32_t> rates;
    int stoppedCount = 0;
    sim.stopped.connect([&] { ++stoppedCount; });
    sim.setExternalPort(std::make_unique<ThrowingPort>(rates));
    sim.start();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return stoppedCount == 1 && !sim.isRunning(); }));
    sim.stop();
    sim.setExternalPort(nullptr);
}

// ---------------------------------------------------------------------------
// External port: the simulator answers at the far end of a pseudo terminal.

TEST_F(Engine, AnswersOnAnExternalPort)
{
    korr::platform::serial::PseudoTerminal line;
    ASSERT_TRUE(line.open());
    vellora::commstest::PtyPortFactory factory(line.slavePath(), 1.0, 38400);
    std::unique_ptr<vellora::comms::Port> port = factory.createPort();
    ASSERT_EQ(port->open(), 0u);
    setMemoryByte(sim, 0x1F05, 0x5A);
    sim.start();
    sim.setExternalPort(std::move(port));
    ASSERT_TRUE(sim.isRunning());

    const Bytes request = shortRead(0x1F05);
    ASSERT_TRUE(line.write(request.data(), request.size()));
    Bytes reply;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (reply.size() < 4 && Clock::now() < deadline) {
        std::uint8_t part[8];
        const long n = line.read(part, 4 - reply.size(), 100);
        if (n > 0)
            reply.insert(reply.end(), part, part + n);
    }
    EXPECT_EQ(reply, (Bytes{0xDF, 0x05, 0x00, 0x5A}));

    const auto start = Clock::now();
    sim.stop();
    EXPECT_LT(msSince(start), 2000);
    sim.setExternalPort(nullptr);
}

// ---------------------------------------------------------------------------
// The device-side transport of the Ethernet instance.

class FakeTransport : public ISimDeviceTransport
{
public:
    void start() override { ++starts; }
    void read(std::vector<std::uint8_t>& buffer, std::size_t count,
              const std::function<bool()>& keepRunning) override
    {
        std::unique_lock guard(mutex);
        wake.wait_for(guard, std::chrono::milliseconds(20),
                      [&] { return !input.empty() || stopped; });
        const std::size_t n = std::min(count, input.size());
        buffer.insert(buffer.end(), input.begin(), input.begin() + std::ptrdiff_t(n));
        input.erase(input.begin(), input.begin() + std::ptrdiff_t(n));
    }
    void write(const std::vector<std::uint8_t>& bytes) override
    {
        std::lock_guard guard(mutex);
        output.insert(output.end(), bytes.begin(), bytes.end());
    }
    void purge() override
    {
        std::lock_guard guard(mutex);
        input.clear();
    }
    void stopEventLoop() override
    {
        std::lock_guard guard(mutex);
        stopped = true;
        wake.notify_all();
    }
    void clearStopped() override
    {
        std::lock_guard guard(mutex);
        stopped = false;
    }
    void setListenAddress(const korr::String& address) override { listen = address.toUtf8(); }
    void refreshBeacon(EcuSimulation&) override { ++beacons; }

    void send(const Bytes& bytes)
    {
        std::lock_guard guard(mutex);
        input.insert(input.end(), bytes.begin(), bytes.end());
        wake.notify_all();
    }
    Bytes sent()
    {
        std::lock_guard guard(mutex);
        return output;
    }

    std::mutex mutex;
    std::condition_variable wake;
    Bytes input, output;
    bool stopped = false;
    std::atomic<int> starts{0};
    int beacons = 0;
    std::string listen;
};

TEST(EcuSimulationEthernet, TheTransportCarriesRequestsAndReplies)
{
    FakeTransport* transport = nullptr;
    const simhooks::TransportFactoryHook::Scope transportGuard(
        [&]() -> std::unique_ptr<ISimDeviceTransport> {
            auto made = std::make_unique<FakeTransport>();
            transport = made.get();
            return made;
        });
    auto vdf = makeDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Ethernet);
    sim.setup(korr::String("Ethernet"), vdf.get());
    sim.setListenAddress(korr::String("127.0.0.1:5555"));
    setMemoryByte(sim, 0x1F05, 0x66);
    sim.start();
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->listen, "127.0.0.1:5555");
    EXPECT_EQ(transport->beacons, 1);
    EXPECT_TRUE(korr::testing::waitUntil([&] { return transport->starts.load() == 1; }));

    transport->send(shortRead(0x1F05));
    EXPECT_TRUE(korr::testing::waitUntil([&] { return transport->sent().size() >= 4; }));
    EXPECT_EQ(transport->sent(), (Bytes{0xDF, 0x05, 0x00, 0x66}));

    const auto start = Clock::now();
    sim.stop();
    EXPECT_LT(msSince(start), 1000);
    EXPECT_TRUE(transport->stopped);
}

// ---------------------------------------------------------------------------
// Playback.

TEST_F(Engine, PlaybackWritesSamplesWhileTheHostReads)
{
    auto* rpm = vdf->createParameter();
    rpm->setName(korr::String("RPM"));
    rpm->setAddress(0x6080, 1);
    rpm->setDataType(11);
    txcore::testing::StfFixture store;
    store.channel("RPM", true, 0, {0x5A});
    const auto image = store.image();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("sim_playback_" + std::to_string(::getpid()) + ".stf");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    EXPECT_FALSE(sim.startPlayback());
    EXPECT_FALSE(sim.loadPlaybackLog(korr::String::fromUtf8((file.string() + ".missing"))));
    ASSERT_TRUE(sim.loadPlaybackLog(korr::String::fromUtf8(file.string())));
    std::filesystem::remove(file);

    std::atomic<std::uint64_t> now{2000};
    sim.setClock([&] { return now.load(); });
    vellora::comms::PortProxy port(&sim);
    korr::PortCanRunCheckerAlways always;
    std::uint8_t byte = 0;
    std::size_t got = 0;
    port.read(&byte, 0, got, always);
    EXPECT_EQ(memoryByte(sim, 0x6080), 0); // not playing yet
    ASSERT_TRUE(sim.startPlayback());
    now = 2100;
    port.read(&byte, 0, got, always);
    EXPECT_EQ(memoryByte(sim, 0x6080), 0x5A);
    sim.stopPlayback();
    setMemoryByte(sim, 0x6080, 0);
    now = 2200;
    port.read(&byte, 0, got, always);
    EXPECT_EQ(memoryByte(sim, 0x6080), 0);
}

// ---------------------------------------------------------------------------
// The simulator port factory.

class RunningFront : public ISimulatorFront
{
public:
    explicit RunningFront(vellora::Vdf* definition) : definition_(definition) {}
    void showAndRun(EcuSimulation& simulation) override
    {
        ++shown;
        simulation.setup(korr::String("COM"), definition_);
        simulation.start();
    }
    int shown = 0;

private:
    vellora::Vdf* definition_;
};

TEST(EcuSimPortFactoryTest, StartsTheSimulatorAndHandsOutItsAdapter)
{
    auto vdf = makeDefinition();
    auto front = std::make_shared<RunningFront>(vdf.get());
    const simhooks::FrontHook::Scope frontGuard(front);
    auto factory = std::make_shared<EcuSimPortFactory>(korr::String("Simulator"), 38400);
    EXPECT_EQ(factory->portKind(), vellora::PortKind::Simulator);

    std::unique_ptr<vellora::comms::Port> port = factory->createPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(front->shown, 1);
    auto* proxy = dynamic_cast<vellora::comms::PortProxy*>(port.get());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->target(), static_cast<vellora::comms::Port*>(EcuSimulation::instance(0)));
    EXPECT_EQ(port->open(), 0u);

    // From the engine's thread: the making runs on the main thread, and a
    // running simulator is not shown again.
    std::unique_ptr<vellora::comms::Port> second;
    std::atomic<bool> done{false};
    std::thread engine([&] {
        second = factory->createPort();
        done = true;
    });
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load(); }));
    engine.join();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(front->shown, 1);

    port.reset();
    second.reset();
    EcuSimulation::shutdown();
}

// Two threads ask at once: the main thread runs both makings before either
// thread takes its port, and each still gets one of its own.
TEST(EcuSimPortFactoryTest, TwoThreadsAskingAtOnceEachGetAPort)
{
    auto vdf = makeDefinition();
    auto front = std::make_shared<RunningFront>(vdf.get());
    const simhooks::FrontHook::Scope frontGuard(front);
    EcuSimPortFactory factory(korr::String("Simulator"), 38400);
    std::unique_ptr<vellora::comms::Port> ports[2];
    std::atomic<int> done{0};
    std::vector<std::thread> engines;
    for (auto& port : ports)
        engines.emplace_back([&] {
            port = factory.createPort();
            ++done;
        });
    // Both wait in their send before the main thread serves either.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load() == 2; }));
    for (std::thread& engine : engines)
        engine.join();
    ASSERT_NE(ports[0], nullptr);
    ASSERT_NE(ports[1], nullptr);
    EXPECT_NE(ports[0].get(), ports[1].get());
    EXPECT_EQ(front->shown, 1);
    ports[0].reset();
    ports[1].reset();
    EcuSimulation::shutdown();
}

// The comms engine asks first, with the simulator stopped: the window and
// the start run on the main thread (the engine's thread waits for them), and
// each port made is handed out once.
TEST(EcuSimPortFactoryTest, AStoppedSimulatorIsStartedOnTheMainThreadForTheEnginesThread)
{
    class ThreadFront : public RunningFront
    {
    public:
        using RunningFront::RunningFront;
        void showAndRun(EcuSimulation& simulation) override
        {
            shownOn.push_back(std::this_thread::get_id());
            RunningFront::showAndRun(simulation);
        }
        std::vector<std::thread::id> shownOn;
    };
    EcuSimulation::shutdown();
    auto vdf = makeDefinition();
    auto front = std::make_shared<ThreadFront>(vdf.get());
    const simhooks::FrontHook::Scope frontGuard(front);
    EcuSimPortFactory factory(korr::String("Simulator"), 38400);
    ASSERT_FALSE(EcuSimulation::instance(EcuSimulation::Mode::Serial)->isRunning());

    std::unique_ptr<vellora::comms::Port> fromEngine;
    std::atomic<bool> done{false};
    std::thread engine([&] {
        fromEngine = factory.createPort();
        done = true;
    });
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load(); }));
    engine.join();
    ASSERT_NE(fromEngine, nullptr);
    EXPECT_EQ(front->shownOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(EcuSimulation::instance(EcuSimulation::Mode::Serial)->isRunning());

    std::unique_ptr<vellora::comms::Port> again = factory.createPort();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again.get(), fromEngine.get());
    EXPECT_EQ(front->shown, 1) << "a running simulator is not shown again";
    EXPECT_EQ(fromEngine->open(), 0u);

    fromEngine.reset();
    again.reset();
    EcuSimulation::shutdown();
}

// The user stops the simulator while the engine connects: the port the
// engine makes again (its open retried) finds it stopped and leaves it so,
// while the next connect's factory starts it again.
TEST(EcuSimPortFactoryTest, AStopDuringTheConnectIsKeptUntilTheNextConnect)
{
    EcuSimulation::shutdown();
    auto vdf = makeDefinition();
    auto front = std::make_shared<RunningFront>(vdf.get());
    const simhooks::FrontHook::Scope frontGuard(front);
    EcuSimulation* sim = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    {
        EcuSimPortFactory connect(korr::String("Simulator"), 38400);
        std::unique_ptr<vellora::comms::Port> first = connect.createPort();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(sim->isRunning());
        sim->endRun();
        sim->requestStop();
        sim->stop();
        EXPECT_EQ(first->open(), 3u);
        std::unique_ptr<vellora::comms::Port> retried = connect.createPort();
        ASSERT_NE(retried, nullptr);
        EXPECT_FALSE(sim->isRunning());
        EXPECT_EQ(retried->open(), 3u);
        EXPECT_EQ(front->shown, 1);
    }
    EcuSimPortFactory next(korr::String("Simulator"), 38400);
    std::unique_ptr<vellora::comms::Port> port = next.createPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(front->shown, 2);
    EXPECT_EQ(port->open(), 0u);
    port.reset();
    EcuSimulation::shutdown();
}

// The front fails to start the simulator: on the main thread and from the
// engine's thread alike the asker gets a korr::Exception with the front's
// own text, and the main thread goes on serving.
TEST(EcuSimPortFactoryTest, TheFrontsFailureReachesTheAskerWithItsText)
{
    class FailingFront : public ISimulatorFront
    {
    public:
        void showAndRun(EcuSimulation&) override
        {
            ++shown;
            if (standard)
                throw std::runtime_error("no simulator window");
            throw korr::Exception(korr::String("Simulator: no ECU definition"));
        }
        std::atomic<int> shown{0};
        bool standard = false;
    };
    EcuSimulation::shutdown();
    auto front = std::make_shared<FailingFront>();
    const simhooks::FrontHook::Scope frontGuard(front);
    EcuSimPortFactory factory(korr::String("Simulator"), 38400);
    const auto failure = [&](bool onMainThread) {
        std::string text = "(no exception)";
        const auto ask = [&] {
            try {
                const std::unique_ptr<vellora::comms::Port> port = factory.createPort();
                text = port ? "(a port)" : "(no port)";
            } catch (const korr::Exception& error) {
                text = error.message().toUtf8();
            }
        };
        if (onMainThread) {
            ask();
            return text;
        }
        std::atomic<bool> done{false};
        std::thread engine([&] {
            ask();
            done = true;
        });
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load(); }));
        engine.join();
        return text;
    };
    EXPECT_EQ(failure(true), "Simulator: no ECU definition");
    EXPECT_EQ(failure(false), "Simulator: no ECU definition");
    front->standard = true;
    EXPECT_EQ(failure(true), "no simulator window");
    EXPECT_EQ(failure(false), "no simulator window");
    EXPECT_EQ(front->shown, 4) << "a failed start is tried again";
    EXPECT_FALSE(EcuSimulation::instance(EcuSimulation::Mode::Serial)->isRunning());
    EcuSimulation::shutdown();
}

// A main thread that does not make the port (its sends refused, as while it
// shuts down) leaves the engine's thread without one, and the simulator
// untouched; the factory's next making serves again.
TEST(EcuSimPortFactoryTest, WithoutTheMainThreadTheEnginesThreadGetsNoPort)
{
    EcuSimulation::shutdown();
    auto vdf = makeDefinition();
    auto front = std::make_shared<RunningFront>(vdf.get());
    const simhooks::FrontHook::Scope frontGuard(front);
    EcuSimPortFactory factory(korr::String("Simulator"), 38400);
    std::unique_ptr<vellora::comms::Port> fromEngine;
    {
        const korr::MessageDelegateServer::SendsRefused refused;
        std::atomic<bool> done{false};
        std::thread engine([&] {
            fromEngine = factory.createPort();
            done = true;
        });
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return done.load(); }));
        engine.join();
    }
    EXPECT_EQ(fromEngine, nullptr);
    EXPECT_EQ(front->shown, 0);
    EXPECT_FALSE(EcuSimulation::instance(EcuSimulation::Mode::Serial)->isRunning());

    std::unique_ptr<vellora::comms::Port> port = factory.createPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(front->shown, 1);
    EXPECT_EQ(port->open(), 0u);
    port.reset();
    EcuSimulation::shutdown();
}

} // namespace simenginetest
