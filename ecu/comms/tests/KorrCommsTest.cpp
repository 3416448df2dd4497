#include "ecu/comms/KorrComms.h"
#include "ecu/comms/testsupport/ScriptedPort.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <gtest/gtest.h>

#include <condition_variable>

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace korrcommstest {

// Holds the engine's thread in its next write until released.
class WriteGate
{
public:
    std::function<void(const Bytes&)> hook()
    {
        return [this](const Bytes&) {
            std::unique_lock g(m_);
            if (!armed_)
                return;
            armed_ = false;
            held_ = true;
            cv_.notify_all();
            cv_.wait(g, [this] { return open_; });
        };
    }
    void arm()
    {
        std::lock_guard g(m_);
        armed_ = true;
        held_ = open_ = false;
    }
    bool waitHeld()
    {
        std::unique_lock g(m_);
        return cv_.wait_for(g, std::chrono::seconds(20), [this] { return held_; });
    }
    void release()
    {
        std::lock_guard g(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool armed_ = false, held_ = false, open_ = false;
};

ProtocolSpec engineExtended(std::uint32_t readLength = 64, std::uint32_t writeLength = 64)
{
    ProtocolSpec s = protocolSpecForKind(ProtocolKind::KorrExtended);
    s.readLength = readLength;
    s.writeLength = writeLength;
    return s;
}

const Bytes kIdlePoll{0xDF, 0x00};

// The engine's millisecond tick, moved on only by the test and, by `step`
// milliseconds, by each reading of the engine.
class SteppedTick
{
public:
    explicit SteppedTick(std::uint32_t step = 0) : step_(step) {}
    KorrComms::Tick tick()
    {
        return [this] { return now_.fetch_add(step_); };
    }
    std::uint32_t now() const { return now_.load(); }
    void advance(std::uint32_t ms) { now_ += ms; }

private:
    const std::uint32_t step_;
    std::atomic<std::uint32_t> now_{1000};
};

// Ends an engine when it goes out of scope: declared after the locals that
// an engine's hooks read, it makes the engine's thread stop before they go,
// also when an assertion leaves the test early. The thread is joined while
// the engine is still whole: a hook it is running may still call the engine.
class EngineGoesFirst
{
public:
    explicit EngineGoesFirst(std::unique_ptr<KorrComms>& engine) : engine_(engine) {}
    ~EngineGoesFirst()
    {
        if (engine_)
            engine_->disconnect(DisconnectMode::StopAndWait);
        engine_.reset();
    }
    EngineGoesFirst(const EngineGoesFirst&) = delete;
    EngineGoesFirst& operator=(const EngineGoesFirst&) = delete;

private:
    std::unique_ptr<KorrComms>& engine_;
};

class KorrCommsTest : public ::testing::Test
{
protected:
    void SetUp() override { make(); }
    void TearDown() override
    {
        // A write the gate holds goes on, so the engine's thread can end.
        gate.release();
        engine.reset();
        korr::testing::pumpEvents();
        EXPECT_EQ(client.offThreadCalls.load(), 0) << "the client was called off the main thread";
    }

    // A new engine on a new port of the kind, with the comms switches.
    void make(PortKind kind = PortKind::Com, const PortOptions& options = PortOptions())
    {
        engine.reset();
        state = std::make_shared<FakePortState>();
        factory = std::make_shared<FakePortFactory>(state, kind);
        auto services = std::make_shared<EcuServices>();
        services->portOptions = options;
        engine = std::make_unique<KorrComms>(CommsOwner{&client, nullptr, services}, factory);
        engine->gateway().setBaudSettleTime(0);
    }

    void connectAndOpen()
    {
        ASSERT_EQ(engine->connect(), 0u);
        ASSERT_TRUE(pumpUntil([&] { return engine->isPortOpen(); }));
    }

    ScriptedRequest* submit(std::vector<CommsCommand> commands,
                            RequestList list = RequestList::General)
    {
        auto request = std::make_unique<ScriptedRequest>(*engine);
        request->commands = std::move(commands);
        ScriptedRequest* raw = request.get();
        engine->submit(std::move(request), list);
        return raw;
    }

    // The port's writes from index `from` on, idle polls left out.
    std::vector<Bytes> writes(std::size_t from = 0)
    {
        std::lock_guard g(state->lock);
        std::vector<Bytes> out;
        for (std::size_t i = from; i < state->writes.size(); ++i)
            if (state->writes[i] != kIdlePoll)
                out.push_back(state->writes[i]);
        return out;
    }
    std::size_t writeCount()
    {
        std::lock_guard g(state->lock);
        return state->writes.size();
    }

    NullCommsClient client;
    SteppedTick tick;
    Vdf vdf;
    std::shared_ptr<FakePortState> state;
    // Installed as a port's write hook by the tests that hold a write. It
    // outlives every engine: the engine's thread may call the hook until the
    // engine is gone.
    WriteGate gate;
    std::shared_ptr<FakePortFactory> factory;
    std::unique_ptr<KorrComms> engine;
};

} // namespace korrcommstest

using namespace korrcommstest;

TEST(CommsThrottle, ClimbsByTwoToTwentyAndFallsAfterQuietLoops)
{
    CommsThrottle t;
    for (int loop = 0; loop < 11; ++loop)
        EXPECT_TRUE(t.onLoop(300, true));
    EXPECT_EQ(t.level(), 20);
    EXPECT_EQ(t.countdown(), 4000);
    for (int loop = 0; loop < 4000; ++loop)
        EXPECT_FALSE(t.onLoop(256, true));
    EXPECT_EQ(t.level(), 20);
    t.onLoop(0, true);
    EXPECT_EQ(t.level(), 19);
    EXPECT_EQ(t.countdown(), 4000);

    // Without throttling the level stays 0, but a backlog still waits.
    CommsThrottle off;
    EXPECT_TRUE(off.onLoop(257, false));
    EXPECT_FALSE(off.onLoop(256, false));
    EXPECT_EQ(off.level(), 0);
    // From rest, a quiet loop sets the countdown and keeps the level at 0.
    CommsThrottle rest;
    rest.onLoop(0, true);
    EXPECT_EQ(rest.level(), 0);
    EXPECT_EQ(rest.countdown(), 4000);
}

TEST_F(KorrCommsTest, QueuesHoldSixteenAndRefillServesTheListsInOrder)
{
    // Without a definition only the identify list is served.
    std::vector<CommsCommand> twenty;
    for (std::uint32_t i = 0; i < 20; ++i)
        twenty.push_back(readCommand(0x100 + i, 1));
    ScriptedRequest* general = submit(twenty);
    ScriptedRequest* identify = submit({readCommand(0x10, 1)}, RequestList::Identify);
    engine->notifyMainThread();
    EXPECT_EQ(identify->fillOps, 1);
    EXPECT_EQ(general->fillOps, 0);
    EXPECT_EQ(engine->queuedCount(CommsQueue::Identify), 1u);

    engine->onEcuDefinitionLoaded(&vdf);
    engine->notifyMainThread();
    EXPECT_EQ(general->fillOps, 16);
    EXPECT_EQ(engine->queuedCount(CommsQueue::General), 16u);
    // A full queue does not ask again.
    engine->notifyMainThread();
    EXPECT_EQ(general->fillOps, 16);
    EXPECT_EQ(engine->requestCount(RequestList::General), 1u);
}

TEST_F(KorrCommsTest, ABlockingRequestKeepsLaterOnesIdle)
{
    engine->onEcuDefinitionLoaded(&vdf);
    ScriptedRequest* first = submit({readCommand(0x10, 1), readCommand(0x11, 1)});
    first->blocks = true;
    first->fillLimit = 1;
    ScriptedRequest* second = submit({readCommand(0x20, 1)});
    engine->notifyMainThread();
    EXPECT_EQ(first->fillOps, 1);
    EXPECT_EQ(second->fillOps, 0);
    EXPECT_EQ(engine->queuedCount(CommsQueue::General), 1u);
    first->blocks = false;
    engine->notifyMainThread();
    EXPECT_EQ(second->fillOps, 1);
}

TEST_F(KorrCommsTest, AnExclusiveRequestGetsNothingInTheCycleItBecomesExclusive)
{
    engine->onEcuDefinitionLoaded(&vdf);
    ScriptedRequest* exclusive = submit({readCommand(0x10, 1), readCommand(0x11, 1)});
    exclusive->exclusive = true;
    engine->notifyMainThread();
    EXPECT_EQ(engine->exclusiveRequest(), exclusive);
    EXPECT_EQ(exclusive->fillOps, 0);

    ScriptedRequest* other = submit({readCommand(0x20, 1)});
    engine->notifyMainThread();
    EXPECT_EQ(exclusive->fillOps, 2);
    EXPECT_EQ(engine->queuedCount(CommsQueue::Exclusive), 2u);
    EXPECT_EQ(other->fillOps, 0);

    // Finished, it leaves the way free.
    exclusive->finish(0);
    engine->notifyMainThread();
    EXPECT_EQ(engine->exclusiveRequest(), nullptr);
    EXPECT_EQ(other->fillOps, 1);
    EXPECT_EQ(engine->requestCount(RequestList::General), 1u);
    EXPECT_EQ(engine->queuedCount(CommsQueue::Exclusive), 0u);
}

TEST_F(KorrCommsTest, TwoThousandFinishedOperationsTakeTwoNotifierCalls)
{
    engine->onEcuDefinitionLoaded(&vdf);
    connectAndOpen();
    ScriptedRequest* bulk = submit({readCommand(0x100, 1)});
    bulk->exclusive = true;
    bulk->threadCommand = readCommand(0x101, 1);
    // Exclusive on the first turn, filled on the second; then the thread
    // produces and sends the rest while the main thread stays away. The
    // thread's work is handed over only after the main thread's fill: once
    // the request is exclusive the thread would otherwise fill the queue
    // first and leave the main thread no room.
    engine->notifyMainThread();
    ASSERT_EQ(engine->exclusiveRequest(), bulk);
    engine->notifyMainThread();
    EXPECT_EQ(bulk->fillOps, 1);
    bulk->threadOps = 1999;
    ASSERT_TRUE(waitUntil([&] { return engine->queuedCount(CommsQueue::Done) == 2000; },
                          std::chrono::seconds(60)));
    engine->notifyMainThread();
    EXPECT_EQ(bulk->results.size(), 1026u);
    engine->notifyMainThread();
    EXPECT_EQ(bulk->results.size(), 2000u);
    EXPECT_EQ(bulk->threadNotified.load(), 2000);
}

TEST_F(KorrCommsTest, OperationRecordsAreReusedRoundAfterRound)
{
    engine->onEcuDefinitionLoaded(&vdf);
    connectAndOpen();
    EXPECT_EQ(engine->operationRecords(), 64u);
    for (int round = 0; round < 10; ++round) {
        std::vector<CommsCommand> reads;
        for (std::uint32_t i = 0; i < 40; ++i)
            reads.push_back(readCommand(0x100 + i, 1));
        ScriptedRequest* request = submit(reads);
        ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 40; }));
        request->finish(0);
    }
    // 400 operations went through queues of 16: the first records served.
    EXPECT_EQ(engine->operationRecords(), 64u);
}

TEST_F(KorrCommsTest, CancelRemovesQueuedAndFinishedOperationsUndelivered)
{
    engine->onEcuDefinitionLoaded(&vdf);
    connectAndOpen();
    ScriptedRequest* request = submit({readCommand(0x10, 1), readCommand(0x11, 1)});
    TransactionSignals signals;
    ASSERT_TRUE(engine->requestResult(request->id(), signals));
    std::vector<EcuError> completed;
    signals.completed->connect([&](EcuError code) { completed.push_back(code); });
    // Filled directly, then left to the thread without a main-thread turn.
    engine->notifyMainThread();
    ASSERT_TRUE(waitUntil([&] { return engine->queuedCount(CommsQueue::Done) == 2; }));
    const RequestId id = request->id();
    engine->cancelRequest(id);
    EXPECT_EQ(engine->queuedCount(CommsQueue::Done), 0u);
    EXPECT_TRUE(request->results.empty());
    EXPECT_EQ(completed, std::vector<EcuError>{ecuerror::kAborted});
    ASSERT_FALSE(client.statuses.empty());
    EXPECT_EQ(client.statuses.back(), std::make_pair(id, ecuerror::kAborted));
    // The next turn removes the finished request.
    engine->notifyMainThread();
    EXPECT_EQ(engine->requestCount(RequestList::General), 0u);
    EXPECT_FALSE(engine->requestResult(id, signals));
}

TEST_F(KorrCommsTest, AgainResubmitsToTheEndOfTheHomeQueue)
{
    engine->onEcuDefinitionLoaded(&vdf);
    {
        std::lock_guard g(state->lock);
        // Address 0x13 never answers.
        state->responder = [this](const Bytes& request) {
            Bytes reply;
            if (!(request.size() == 2 && request[1] == 0x13))
                state->ecu.feed(request.data(), request.size(), reply);
            return reply;
        };
    }
    connectAndOpen();
    ScriptedRequest* request = submit({readCommand(0x13, 1), readCommand(0x14, 1)});
    request->resubmitFailures = true;
    ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 3; }));
    EXPECT_NE(request->results[0], 0u);
    EXPECT_EQ(request->retries[0], 0u);
    EXPECT_EQ(request->results[1], 0u); // 0x14 came before the resubmission
    EXPECT_EQ(request->retries[2], 1u);
    // Every failed delivery reaches the client.
    ASSERT_GE(client.failures.size(), 2u);
    EXPECT_EQ(client.failures[0].first, request->id());
}

TEST_F(KorrCommsTest, ConnectTwiceThrowsAndDisconnectReports)
{
    connectAndOpen();
    try {
        engine->connect();
        ADD_FAILURE();
    } catch (const korr::InternalException& e) {
        EXPECT_EQ(e.message(), "KorrComms::connect called on running instance");
    }
    EXPECT_EQ(engine->status() & Comms::kStatusConnected, Comms::kStatusConnected);
    engine->disconnect(DisconnectMode::StopAndWait);
    EXPECT_EQ(engine->status() & Comms::kStatusConnected, 0u);
    EXPECT_TRUE(client.hasMessage("Disconnecting..."));
    EXPECT_TRUE(client.hasMessage("Disconnected"));
    EXPECT_EQ(client.statuses.back(), std::make_pair(RequestId(0), ecuerror::kDisconnected));
    // And again.
    connectAndOpen();
    engine->disconnect(DisconnectMode::Stop);
    ASSERT_TRUE(pumpUntil([&] { return !(engine->status() & Comms::kStatusConnected); }));
}

TEST_F(KorrCommsTest, DefinitionChangesReadTheProtocolAndCutLengths)
{
    state->type = "PCAN";
    state->maxFrame = 8;
    connectAndOpen();
    vdf.setDefaultProtocol(protocolSpecForKind(ProtocolKind::Korr13Bit));
    vdf.setProtocolForPort("PCAN", engineExtended(64, 16));
    engine->onEcuDefinitionLoaded(&vdf);
    EXPECT_EQ(engine->protocolSpec().kind, vellora::ProtocolKind::KorrExtended);
    EXPECT_EQ(engine->protocolSpec().readLength, 4u);
    EXPECT_EQ(engine->protocolSpec().writeLength, 4u);
    EXPECT_TRUE(client.hasMessage("Protocol read length (64) incorrectly specified in ECU "
                                  "definition file.  Restricted to 4"));
    EXPECT_TRUE(client.hasMessage("Protocol write length (16) incorrectly specified in ECU "
                                  "definition file.  Restricted to 4"));
    EXPECT_EQ(engine->status() & Comms::kStatusDefinition, Comms::kStatusDefinition);

    // The same definition again changes nothing.
    const std::size_t messages = client.messages.size();
    engine->onEcuDefinitionLoaded(&vdf);
    EXPECT_EQ(client.messages.size(), messages);

    // A 13-bit definition is cut to 2 on any port; a frame of 4 bytes cuts
    // nothing of an extended one.
    Vdf shortOne;
    ProtocolSpec s = protocolSpecForKind(ProtocolKind::Korr13Bit);
    s.writeLength = 4;
    shortOne.setDefaultProtocol(s);
    engine->onEcuDefinitionLoaded(&shortOne);
    EXPECT_EQ(engine->protocolSpec().writeLength, 2u);
    engine->onEcuDefinitionLoaded(nullptr);
    EXPECT_EQ(engine->protocolSpec().kind, vellora::ProtocolKind::Korr13Bit);
    EXPECT_EQ(engine->status() & Comms::kStatusDefinition, 0u);
    engine->disconnect(DisconnectMode::StopAndWait);

    state->maxFrame = 4;
    connectAndOpen();
    Vdf wide;
    wide.setDefaultProtocol(engineExtended(64, 64));
    engine->onEcuDefinitionLoaded(&wide);
    EXPECT_EQ(engine->protocolSpec().readLength, 64u);
}

TEST_F(KorrCommsTest, BaudChanges)
{
    // Without a definition the rate is kept for the next identification.
    engine->setBaudSearch(true);
    engine->changeBaudRate(57600);
    EXPECT_EQ(engine->forcedBaudRate(), 57600u);
    EXPECT_FALSE(engine->baudSearch());

    engine->onEcuDefinitionLoaded(&vdf);
    connectAndOpen();
    // The rate the port already runs at is dropped without a message.
    engine->changeBaudRate(19200);
    engine->changeBaudRate(38400);
    ASSERT_TRUE(pumpUntil([&] { return client.hasMessage("Baudrate changed to 38400"); }));
    std::lock_guard g(state->lock);
    EXPECT_EQ(state->baudChanges, std::vector<std::uint32_t>{38400});
    EXPECT_FALSE(client.hasMessage("Baudrate changed to 19200"));
}

TEST_F(KorrCommsTest, OpenFailuresAreRetriedAndReportedToTheIdentifyRequest)
{
    state->openResults = {ecuerror::kInvalidPort, ecuerror::kInvalidPort};
    ScriptedRequest* identify = submit({readCommand(0x1F00, 1)}, RequestList::Identify);
    ASSERT_EQ(engine->connect(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return identify->results.size() == 1; }));
    EXPECT_EQ(factory->created.load(), 3);
    ASSERT_EQ(client.messages.size() >= 1, true);
    const int at = client.indexOfMessage("Cannot open port FAKE1.  Retrying...");
    ASSERT_GE(at, 0);
    EXPECT_EQ(client.messages[std::size_t(at)].id, identify->id());
    EXPECT_EQ(client.messages[std::size_t(at)].level, CommsMsgDetail);
    int trying = 0;
    for (const auto& p : client.progress)
        trying += p.first == identify->id() && p.second == -1.0;
    EXPECT_EQ(trying, 2);
}

TEST_F(KorrCommsTest, WithoutHotplugTheFirstOpenFailureEndsTheConnection)
{
    PortOptions withoutHotplug;
    withoutHotplug.hotplug = false;
    make(PortKind::Com, withoutHotplug);
    state->openResults = {ecuerror::kInvalidPort};
    submit({readCommand(0x1F00, 1)}, RequestList::Identify);
    ASSERT_EQ(engine->connect(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return client.hasMessage("Disconnected"); }));
    EXPECT_TRUE(client.hasMessage("Cannot open port FAKE1.\nNot retrying since hotplugging is "
                                  "disabled in the port settings."));
    EXPECT_EQ(factory->created.load(), 1);
    EXPECT_EQ(engine->status() & Comms::kStatusConnected, 0u);
    EXPECT_EQ(client.statuses.back(), std::make_pair(RequestId(0), ecuerror::kDisconnected));
}

// A factory may wait for the main thread to make its port (the simulator's
// does): a cancel on the main thread meanwhile does not wait for it.
TEST_F(KorrCommsTest, ACancelWhileTheFactoryMakesThePortDoesNotWaitForIt)
{
    std::mutex lock;
    std::condition_variable wake;
    bool creating = false;
    bool released = false;
    factory->onCreate = [&] {
        std::unique_lock guard(lock);
        creating = true;
        wake.notify_all();
        wake.wait_for(guard, std::chrono::seconds(5), [&] { return released; });
        creating = false;
    };
    ScriptedRequest* identify = submit({readCommand(0x1F00, 1)}, RequestList::Identify);
    const RequestId id = identify->id();
    ASSERT_EQ(engine->connect(), 0u);
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(wake.wait_for(guard, std::chrono::seconds(10), [&] { return creating; }));
    }
    engine->cancelRequest(id);
    std::unique_lock guard(lock);
    EXPECT_TRUE(creating) << "the cancel waited for the factory";
    released = true;
    wake.notify_all();
    guard.unlock();
    ASSERT_TRUE(pumpUntil([&] { return engine->isPortOpen(); }));
}

// A factory that has the main thread make its port asks it while the main
// thread waits for the engine's thread to end (a disconnect, or the engine
// destroyed with its unit): the ask is refused at once instead of holding the
// wait for its whole time-out.
TEST_F(KorrCommsTest, AWaitingDisconnectRefusesTheFactorysAskToTheMainThread)
{
    std::atomic<bool> asking = false;
    std::atomic<int> served = 0;
    std::atomic<int> answered = -1;
    const auto timeout = std::chrono::seconds(20);
    factory->onCreate = [&] {
        asking = true;
        answered = korr::MessageDelegateServer::instance().send(
            korr::makeMessageDelegate([&] { ++served; }),
            std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
    };
    factory->failCreate = true;
    ASSERT_EQ(engine->connect(), 0u);
    // Not pumped: the ask stays queued until the disconnect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!asking && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(asking);
    const auto start = std::chrono::steady_clock::now();
    engine->disconnect(DisconnectMode::StopAndWait);
    EXPECT_LT(std::chrono::steady_clock::now() - start, timeout / 2)
        << "the disconnect sat out the ask's time-out";
    EXPECT_EQ(answered.load(), 0);
    korr::testing::pumpEvents();
    EXPECT_EQ(served.load(), 0) << "a refused ask never runs";
}

TEST_F(KorrCommsTest, AnExceptionEndsTheThreadAndIsReportedBeforeDisconnected)
{
    factory->failCreate = true;
    ASSERT_EQ(engine->connect(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return client.hasMessage("Disconnected"); }));
    const int failure = client.indexOfMessage("Failed to create port");
    ASSERT_GE(failure, 0);
    EXPECT_EQ(client.messages[std::size_t(failure)].level, CommsMsgError);
    EXPECT_LT(failure, client.indexOfMessage("Disconnected"));
    EXPECT_TRUE(engine->threadFinished());
    // The engine can connect again.
    factory->failCreate = false;
    connectAndOpen();
}

TEST_F(KorrCommsTest, AnIdleEnginePollsAtMostEveryHundredMilliseconds)
{
    // Time passes only as the engine looks at its tick, a millisecond a
    // look; the port notes the tick of each write.
    SteppedTick tick(1);
    engine->setTick(tick.tick());
    std::vector<std::uint32_t> stamps;
    const EngineGoesFirst engineFirst(engine);
    {
        std::lock_guard g(state->lock);
        state->beforeWrite = [&](const Bytes&) {
            std::lock_guard stampGuard(state->lock);
            stamps.push_back(tick.now());
        };
    }
    connectAndOpen();
    ASSERT_TRUE(pumpUntil([&] { return writeCount() >= 4; }));
    engine.reset();
    for (std::size_t i = 0; i < state->writes.size(); ++i)
        EXPECT_EQ(state->writes[i], kIdlePoll);
    ASSERT_EQ(stamps.size(), state->writes.size());
    for (std::size_t i = 1; i < stamps.size(); ++i)
        EXPECT_GE(stamps[i] - stamps[i - 1], 100u) << i;
}

TEST_F(KorrCommsTest, StatusBitsFollowFailuresAndRecovery)
{
    connectAndOpen();
    ASSERT_TRUE(pumpUntil([&] { return writeCount() >= 1; }));
    {
        std::lock_guard g(state->lock);
        state->responder = [](const Bytes&) { return Bytes{}; };
    }
    const std::uint32_t failing = Comms::kStatusFailing | Comms::kStatusRecentFailure;
    ASSERT_TRUE(pumpUntil([&] { return (engine->status() & failing) == failing; }));
    EXPECT_GE(engine->failureCount(), 4);
    {
        std::lock_guard g(state->lock);
        state->responder = nullptr;
    }
    ASSERT_TRUE(pumpUntil([&] { return !(engine->status() & Comms::kStatusFailing); }));
    ASSERT_TRUE(pumpUntil([&] { return !(engine->status() & Comms::kStatusRecentFailure); }));
    EXPECT_EQ(engine->failureCount(), 0);
}

TEST_F(KorrCommsTest, AFailedWriteAsksWhetherThePortIsStillThere)
{
    connectAndOpen();
    ASSERT_TRUE(pumpUntil([&] { return writeCount() >= 1; }));
    {
        std::lock_guard g(state->lock);
        state->writeError = ecuerror::kIo; // TX without time-out
        state->present = false;
    }
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard g(state->lock);
        return state->presenceChecks > 0;
    }));
    // Gone: the port is opened again, which the status shows as failing.
    {
        std::lock_guard g(state->lock);
        state->writeError = 0;
        state->present = true;
    }
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard g(state->lock);
        return state->opens >= 2;
    }));
    ASSERT_TRUE(pumpUntil([&] {
        for (std::uint32_t f : client.flags)
            if (f & Comms::kStatusFailing)
                return true;
        return false;
    }));
}

TEST_F(KorrCommsTest, VerifyFailuresOfWritesMarkTheLinkUnconfirmed)
{
    state->batching = true; // single sends and batches of one port
    state->beforeWrite = gate.hook();
    engine->onEcuDefinitionLoaded(&vdf);
    // The link status value at 0x500 reads 0: polls confirm the link.
    engine->keepAliveRequest().prepareRead(readCommand(0x500, 1));
    {
        std::lock_guard g(state->lock);
        // Writes to 0x600 come back wrong; reads of 0x601 too.
        state->responder = [this](const Bytes& request) {
            Bytes reply;
            state->ecu.feed(request.data(), request.size(), reply);
            if (request.size() >= 2 && request[0] == 0xC6 && request[1] == 0x01)
                reply[1] ^= 0xFF;
            if (request.size() == 4 && request[0] == 0x86 && request[1] == 0x00)
                reply[3] ^= 0xFF;
            return reply;
        };
    }
    connectAndOpen();
    ASSERT_TRUE(pumpUntil([&] {
        // Confirmed, and the polls already queued are sent.
        return engine->keepAliveRequest().isConfirmed() &&
               engine->queuedCount(CommsQueue::KeepAlive) == 0;
    }));
    auto polls = [&] {
        int n = 0;
        for (const Bytes& w : writes())
            n += w == Bytes{0xC5, 0x00};
        return n;
    };

    const int before = polls();
    ScriptedRequest* read = submit({readCommand(0x601, 1, CommsCommand::kForceShort)});
    ASSERT_TRUE(pumpUntil([&] { return read->results.size() == 1; }));
    EXPECT_EQ(read->results[0], ecuerror::kVerify);
    // The failed read left the link confirmed: the next operation goes
    // without a poll before it.
    ScriptedRequest* next = submit({readCommand(0x30, 1)});
    ASSERT_TRUE(pumpUntil([&] { return next->results.size() == 1; }));
    const int afterRead = polls();
    EXPECT_EQ(afterRead, before);

    CommsCommand write = writeCommand(0x600, {7});
    write.flags |= CommsCommand::kForceShort;
    ScriptedRequest* writer = submit({write});
    ASSERT_TRUE(pumpUntil([&] { return writer->results.size() == 1; }));
    EXPECT_EQ(writer->results[0], ecuerror::kVerify);
    // The write made the link unconfirmed: a poll follows; the read did not.
    ASSERT_TRUE(pumpUntil([&] { return polls() > afterRead; }));
    ASSERT_TRUE(pumpUntil([&] {
        // Confirmed, and the polls already queued are sent.
        return engine->keepAliveRequest().isConfirmed() &&
               engine->queuedCount(CommsQueue::KeepAlive) == 0;
    }));

    // A batch that fails its check does too, even when only a read failed.
    const int afterWrite = polls();
    gate.arm(); // both queued before the thread looks
    ASSERT_TRUE(gate.waitHeld());
    ScriptedRequest* batch =
        submit({readCommand(0x601, 1, CommsCommand::kForceShort), readCommand(0x31, 1)});
    engine->notifyMainThread();
    gate.release();
    ASSERT_TRUE(pumpUntil([&] { return batch->results.size() == 2; }));
    EXPECT_EQ(batch->results[0], ecuerror::kVerify);
    ASSERT_TRUE(pumpUntil([&] { return polls() > afterWrite; }));
}

TEST_F(KorrCommsTest, OperationsThatNeedAConfirmedLinkWaitForIt)
{
    engine->onEcuDefinitionLoaded(&vdf);
    state->ecu.memory[0x500] = 3;
    engine->keepAliveRequest().prepareRead(readCommand(0x500, 1));
    connectAndOpen();
    ScriptedRequest* request = submit({readCommand(0x20, 1)});
    auto polls = [&] {
        int n = 0;
        for (const Bytes& w : writes())
            n += w == Bytes{0xC5, 0x00};
        return n;
    };
    ASSERT_TRUE(pumpUntil([&] { return polls() >= 3; }));
    EXPECT_TRUE(request->results.empty());
    EXPECT_FALSE(engine->keepAliveRequest().isConfirmed());
    {
        std::lock_guard g(state->lock);
        state->ecu.memory[0x500] = 0;
    }
    ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 1; }));
    EXPECT_EQ(request->results[0], 0u);
}

TEST_F(KorrCommsTest, SixtyFourSingleByteCommandsGiveTheIdlePollATurn)
{
    // The first idle poll comes at once; the next is due once the commands
    // took more than 100 ms.
    engine->setTick(tick.tick());
    engine->onEcuDefinitionLoaded(&vdf);
    {
        std::lock_guard g(state->lock);
        state->responder = [this](const Bytes& request) {
            if (request.size() == 1 && (request[0] & 0xE0) == 0x60) {
                tick.advance(3); // each takes 3 ms of the engine's time
                return Bytes{request[0], 0};
            }
            Bytes reply;
            state->ecu.feed(request.data(), request.size(), reply);
            return reply;
        };
    }
    // Each single-byte command but the last waits on the wire until the next
    // one is queued behind it, so that the general queue never runs dry
    // (which would give the idle poll a turn for another reason). Only a
    // main-thread turn queues more. The thread asks for a turn after each
    // step of its loop, and an ask made while a turn is still running is
    // dropped (the next step asks again); held here, the thread cannot ask
    // again, so the test's thread runs a turn each time it looks below. The
    // hook holds the engine's address, never the test's pointer, and gives up
    // once the engine stops.
    int sent = 0;
    const EngineGoesFirst engineFirst(engine);
    state->beforeWrite = [&sent, comms = engine.get()](const Bytes& request) {
        if (request.size() != 1 || ++sent >= 80)
            return;
        waitUntil([comms] {
            return !comms->isRunning() || comms->queuedCount(CommsQueue::General) >= 2;
        });
    };
    connectAndOpen();
    ASSERT_TRUE(pumpUntil([&] { return writeCount() >= 1; }));
    std::vector<CommsCommand> commands;
    for (int i = 0; i < 80; ++i) {
        CommsCommand c;
        c.code = commscode::kShortCommand;
        c.address = std::uint32_t(i & 0x1F);
        commands.push_back(c);
    }
    const std::size_t from = writeCount();
    ScriptedRequest* request = submit(commands);
    ASSERT_TRUE(pumpUntil([&] {
        engine->notifyMainThread();
        return request->results.size() == 80;
    }));
    std::lock_guard g(state->lock);
    int shortCommands = 0;
    int pollAfter = -1;
    for (std::size_t i = from; i < state->writes.size(); ++i) {
        if (state->writes[i] == kIdlePoll && shortCommands > 0 && pollAfter < 0)
            pollAfter = shortCommands;
        else if (state->writes[i].size() == 1)
            ++shortCommands;
    }
    EXPECT_EQ(pollAfter, 64);
}

TEST_F(KorrCommsTest, AnIspEnableCodeOfZeroIsAnsweredWithOne)
{
    Parameter* isp = vdf.createParameter();
    isp->setName("isp enable code");
    isp->setAddress(0x40, 1);
    state->ecu.memory[0x40] = 0;
    engine->onEcuDefinitionLoaded(&vdf);
    connectAndOpen();
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard g(state->lock);
        return state->ecu.memory[0x40] == 1;
    }));
}

namespace korrcommstest {

struct BatchCase
{
    const char* name;
    bool batchingPort;
    std::vector<CommsCommand> commands;
    std::vector<std::uint32_t> bauds;
    std::vector<std::size_t> exchanges; // commands per write
};

} // namespace korrcommstest

using namespace korrcommstest;

// Each case: the request's operations are queued while the engine's thread
// is held, then sent; one row of exchange sizes per case.
TEST_F(KorrCommsTest, BatchingRules)
{
    std::vector<CommsCommand> fifteen, sixteenByte, samePlace, readsThenWrite, twoRates;
    for (std::uint32_t i = 0; i < 15; ++i)
        fifteen.push_back(readCommand(0x100 + 2 * i, 1));
    for (std::uint32_t i = 0; i < 4; ++i)
        sixteenByte.push_back(readCommand(0x2000 + 16 * i, 16));
    samePlace = {readCommand(0x300, 1), readCommand(0x300, 1)};
    readsThenWrite = {readCommand(0x300, 1), readCommand(0x302, 1),
                      writeCommand(0x4000, {1, 2}, false)};
    twoRates = {readCommand(0x300, 1), readCommand(0x302, 1), readCommand(0x304, 1),
                readCommand(0x306, 1)};
    const BatchCase cases[] = {
        {"fifteen short reads", true, fifteen, {}, {14, 1}},
        {"16-byte extended reads", true, sixteenByte, {}, {3, 1}},
        {"one 64-byte read goes alone",
         true,
         {readCommand(0x2000, 64), readCommand(0x10, 1)},
         {},
         {1, 1}},
        {"the same place twice", true, samePlace, {}, {1, 1}},
        {"a write that is not batchable", true, readsThenWrite, {}, {2, 1}},
        {"two baud rates", true, twoRates, {19200, 19200, 38400, 38400}, {2, 2}},
        {"a serial port", false, fifteen, {}, std::vector<std::size_t>(15, 1)},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        state->batching = c.batchingPort;
        vdf.setDefaultProtocol(engineExtended());
        engine->onEcuDefinitionLoaded(&vdf);
        state->beforeWrite = gate.hook();
        gate.arm();
        connectAndOpen();
        ASSERT_TRUE(gate.waitHeld());
        const std::size_t from = writeCount();
        ScriptedRequest* request = submit(c.commands);
        request->bauds = c.bauds;
        engine->notifyMainThread();
        gate.release();
        ASSERT_TRUE(pumpUntil([&] { return request->results.size() == c.commands.size(); }));
        std::vector<std::size_t> exchanges;
        for (const Bytes& w : writes(from)) {
            // Count the frames of each write.
            std::size_t frames = 0;
            for (std::size_t i = 0; i < w.size(); ++frames) {
                const std::uint8_t b = w[i];
                i += (b & 0xC0) == 0xC0   ? 2
                     : (b & 0xF0) == 0x30 ? 3
                     : (b & 0xF0) == 0x20 ? 3 + (std::size_t(1) << (b & 0x0F)) + 1
                                          : 4;
            }
            exchanges.push_back(frames);
        }
        EXPECT_EQ(exchanges, c.exchanges);
        for (EcuError e : request->results)
            EXPECT_EQ(e, 0u);
        engine.reset();
    }
}

TEST_F(KorrCommsTest, DropRestEmptiesTheQueueOfASingleSend)
{
    engine->onEcuDefinitionLoaded(&vdf);
    state->beforeWrite = gate.hook();
    gate.arm();
    connectAndOpen();
    ASSERT_TRUE(gate.waitHeld());
    const std::size_t from = writeCount();
    ScriptedRequest* request =
        submit({readCommand(0x10, 1), readCommand(0x11, 1), readCommand(0x12, 1)});
    request->onThreadNotify = [](Operation&, bool&, bool& dropRest) { dropRest = true; };
    engine->notifyMainThread();
    gate.release();
    ASSERT_TRUE(pumpUntil([&] { return request->results.size() == 1; }));
    EXPECT_EQ(engine->queuedCount(CommsQueue::General), 0u);
    EXPECT_EQ(writes(from).size(), 1u);
}
