#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpRequest.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using vellora::EcuError;
using vellora::XcpAsync;
using vellora::XcpCommandSlot;
using vellora::XcpEvent;
using vellora::XcpMasterCore;
using vellora::XcpRequest;
namespace xcpevent = vellora::xcpevent;
using AsyncBytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A transport for the worker thread: answers every command with a RES
// carrying the command code (or as `answer` says), waits in receive until a
// packet, wake or the receive's wait limit.
class WaitingTransport : public vellora::XcpTransport
{
public:
    Kind kind() const override { return Kind::Ethernet; }
    void setMonitor(std::shared_ptr<korr::CaptureSink>) override {}
    bool isOpen() const override { return open_; }
    EcuError open() override
    {
        open_ = true;
        return 0;
    }
    EcuError close() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        ++closes;
        return 0;
    }
    EcuError send(const XcpCommandSlot& slot) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sent.push_back(slot.packet.toVector());
        if (!silent)
            incoming_.push_back({0xFF, slot.packet[0]});
        ready_.notify_all();
        return 0;
    }
    EcuError receive(vellora::XcpReceiveRecord& record) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++receives;
        asked_.push_back({record.doNotWait, record.waitMs});
        if (incoming_.empty() && !record.doNotWait) {
            ready_.wait_for(lock, std::chrono::milliseconds(record.waitMs),
                            [&] { return !incoming_.empty() || woken_; });
        }
        woken_ = false;
        if (incoming_.empty())
            return 0x4000001;
        record.packet = incoming_.front();
        incoming_.pop_front();
        return 0;
    }
    void wake() override
    {
        ++wakes;
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        ready_.notify_all();
    }
    bool blockModeAllowed() const override { return false; }
    void flush() override {}
    void setFrameKind(std::uint16_t) override {}

    int receiveCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return receives;
    }
    // What each receive asked for: no wait, or a wait of so many ms.
    struct Asked
    {
        bool doNotWait;
        std::uint32_t waitMs;
    };
    std::vector<Asked> asked()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }
    std::vector<AsyncBytes> sentPackets()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent;
    }

    std::atomic<bool> silent{false};
    std::atomic<int> wakes{0};
    int closes = 0;

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<AsyncBytes> incoming_;
    std::vector<AsyncBytes> sent;
    std::vector<Asked> asked_;
    int receives = 0;
    bool woken_ = false;
    std::atomic<bool> open_{false};
};

class Callback : public vellora::XcpThreadCallback
{
public:
    void notify() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++notifications;
        cv.notify_all();
    }
    vellora::XcpTransactionId nextTransactionId() override { return ++lastId; }

    // Waits for a notification, then drains the events into `events`;
    // returns the finished flag.
    bool drain(XcpAsync& async, std::chrono::milliseconds limit = 2000ms)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait_for(lock, limit, [&] { return notifications > seen; });
            seen = notifications;
        }
        return async.deliverEvents([&](XcpEvent& e) { events.push_back(std::move(e)); });
    }

    template <class T>
    std::vector<T> all() const
    {
        std::vector<T> out;
        for (const XcpEvent& e : events)
            if (const T* v = e.get<T>())
                out.push_back(*v);
        return out;
    }

    std::mutex mutex;
    std::condition_variable cv;
    int notifications = 0;
    int seen = 0;
    vellora::XcpTransactionId lastId = 0;
    std::vector<XcpEvent> events;
};

// Sends its commands one after the other, finishes after the last reply.
class SequenceRequest : public XcpRequest
{
public:
    SequenceRequest(XcpMasterCore& core, vellora::XcpTransactionId id, std::vector<AsyncBytes> cmds)
        : XcpRequest(core, id), commands_(std::move(cmds))
    {}
    bool issue() override
    {
        if (busy_ || next_ >= commands_.size())
            return false;
        if (throwOnIssue)
            throw std::runtime_error("request bug");
        XcpCommandSlot* slot = core().allocateSlot(this);
        if (!slot)
            return false;
        slot->packet = commands_[next_++];
        busy_ = true;
        return true;
    }
    void onSlotDone(XcpCommandSlot& slot) override
    {
        busy_ = false;
        if (slot.status != 0)
            setCompletion(slot.status);
        else if (next_ >= commands_.size())
            setCompletion(0);
    }

    bool throwOnIssue = false;

private:
    std::vector<AsyncBytes> commands_;
    std::size_t next_ = 0;
    bool busy_ = false;
};

struct AsyncFixture : ::testing::Test
{
    AsyncFixture()
    {
        auto owned = std::make_unique<WaitingTransport>();
        transport = owned.get();
        async = std::make_unique<XcpAsync>(std::move(owned), callback);
    }

    // Drains until a completion for `id` arrived or the worker finished.
    bool waitCompletion(vellora::XcpTransactionId id)
    {
        for (int i = 0; i < 50; ++i) {
            for (const auto& c : callback.all<xcpevent::Completion>())
                if (c.id == id)
                    return true;
            if (callback.drain(*async, 100ms))
                return false;
        }
        return false;
    }

    Callback callback;
    WaitingTransport* transport = nullptr;
    std::unique_ptr<XcpAsync> async;
};

TEST_F(AsyncFixture, RequestsRunOnTheWorkerAndComplete)
{
    async->postRequest(std::make_unique<SequenceRequest>(
        async->core(), 11, std::vector<AsyncBytes>{{0xFD}, {0xF5, 0x01}, {0xFD}}));
    async->postRequest(
        std::make_unique<SequenceRequest>(async->core(), 12, std::vector<AsyncBytes>{{0xFC}}));
    ASSERT_TRUE(waitCompletion(12));
    const auto done = callback.all<xcpevent::Completion>();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].id, 11u);
    EXPECT_EQ(done[0].code, 0u);
    EXPECT_EQ(done[1].id, 12u);
    EXPECT_EQ(transport->sentPackets(),
              (std::vector<AsyncBytes>{{0xFD}, {0xF5, 0x01}, {0xFD}, {0xFC}}));
}

TEST_F(AsyncFixture, CancelReachesTheRequest)
{
    transport->silent = true;
    async->postRequest(
        std::make_unique<SequenceRequest>(async->core(), 5, std::vector<AsyncBytes>{{0xFD}}));
    async->postCancel(5);
    ASSERT_TRUE(waitCompletion(5));
    EXPECT_EQ(callback.all<xcpevent::Completion>()[0].code, XcpRequest::kCancelled);
}

TEST_F(AsyncFixture, StopRunsTheDisconnectExchangeAndReportsFinished)
{
    async->postRequest(
        std::make_unique<SequenceRequest>(async->core(), 1, std::vector<AsyncBytes>{{0xFD}}));
    ASSERT_TRUE(waitCompletion(1));
    async->stop();
    async->join();
    // The link never reached a connected state: no DISCONNECT, but closed.
    EXPECT_EQ(transport->sentPackets().back(), AsyncBytes{0xFD});
    EXPECT_EQ(transport->closes, 1);
    EXPECT_TRUE(async->deliverEvents([](XcpEvent&) {}));
}

TEST_F(AsyncFixture, ARequestsExceptionEndsTheWorkerWithoutDisconnect)
{
    auto request =
        std::make_unique<SequenceRequest>(async->core(), 1, std::vector<AsyncBytes>{{0xFD}});
    request->throwOnIssue = true;
    async->postRequest(std::move(request));
    bool finished = false;
    for (int i = 0; i < 50 && !finished; ++i)
        finished = callback.drain(*async, 100ms);
    EXPECT_TRUE(finished);
    EXPECT_EQ(transport->closes, 0);
}

TEST_F(AsyncFixture, AnIdleLinkWaitsInTheTransport)
{
    // Disconnected and idle: every receive waits its 100 ms in the
    // transport, and nothing wakes it early.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return transport->receiveCount() >= 3; }));
    for (const WaitingTransport::Asked& asked : transport->asked()) {
        EXPECT_FALSE(asked.doNotWait);
        EXPECT_EQ(asked.waitMs, 100u);
    }
    EXPECT_EQ(transport->wakes.load(), 0);
    // A posted command wakes the worker.
    async->postRequest(
        std::make_unique<SequenceRequest>(async->core(), 3, std::vector<AsyncBytes>{{0xFD}}));
    EXPECT_GE(transport->wakes.load(), 1);
    ASSERT_TRUE(waitCompletion(3));
}

TEST_F(AsyncFixture, WorkerThreadIsNamed)
{
    // The worker names itself as it starts.
    EXPECT_TRUE(korr::testing::waitUntil([] {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name == XcpAsync::kThreadName)
                return true;
        }
        return false;
    }));
}

} // namespace

namespace {

TEST_F(AsyncFixture, AccessLockedQueuesTheUnlockRequest)
{
    // The worker's core builds the seed-and-key unlock for queueUnlock: with
    // no handler for the resource it ends at once, with a completion of its
    // own (transaction id 0).
    struct Asker : XcpRequest
    {
        using XcpRequest::XcpRequest;
        bool issue() override
        {
            core().queueUnlock(0x01);
            setCompletion(0);
            return false;
        }
        void onSlotDone(XcpCommandSlot&) override {}
    };
    async->postRequest(std::make_unique<Asker>(async->core(), 9));
    ASSERT_TRUE(waitCompletion(9));
    bool unlockDone = false;
    for (int i = 0; i < 20 && !unlockDone; ++i) {
        for (const auto& c : callback.all<xcpevent::Completion>())
            unlockDone = unlockDone || c.id == 0;
        if (!unlockDone)
            callback.drain(*async, 100ms);
    }
    EXPECT_TRUE(unlockDone);
}

} // namespace

namespace {

// A clock whose time stands still, so the 100 ms reopen interval never runs
// out: after the link loss the worker tries to open once and then only
// sleeps. A plain sleep lasts until the test lets it go; the wakeable sleep
// ends on a wake.
class StillClock : public vellora::XcpClock
{
public:
    std::uint32_t milliseconds() override { return 5000; }
    std::uint64_t microseconds() override { return 5'000'000; }
    void sleepMs(std::uint32_t) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++plainSleeps;
        cv_.wait(lock, [&] { return released_; });
    }
    void sleepUntilUs(std::uint64_t) override {}
    bool sleepMsUnlessWoken(std::uint32_t ms, vellora::XcpWake& wake) override
    {
        return wake.waitFor(std::chrono::milliseconds(ms));
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

    std::atomic<int> plainSleeps{0};

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

// A TCP-like transport whose stream the slave can drop: after the drop it
// is closed and every open fails; each open is counted.
class DroppingTransport : public WaitingTransport
{
public:
    bool isOpen() const override { return !dropped_ && WaitingTransport::isOpen(); }
    EcuError open() override
    {
        ++opens;
        if (dropped_)
            return 45;
        return WaitingTransport::open();
    }
    void drop() { dropped_ = true; }

    std::atomic<int> opens{0};

private:
    std::atomic<bool> dropped_{false};
};

// The link is up, then the slave drops the TCP stream: the link goes down.
struct LinkLossFixture : ::testing::Test
{
    LinkLossFixture()
    {
        auto owned = std::make_unique<DroppingTransport>();
        transport = owned.get();
        async = std::make_unique<XcpAsync>(std::move(owned), callback, nullptr, &clock);
    }
    ~LinkLossFixture() override
    {
        clock.release();
        async.reset();
    }

    // Drains until an event matches (or the bound of the drains ran out).
    template <class T, class Match>
    bool waitFor(Match match)
    {
        for (int i = 0; i < 100; ++i) {
            for (const auto& e : callback.all<T>())
                if (match(e))
                    return true;
            if (callback.drain(*async, 200ms))
                return false;
        }
        return false;
    }

    // Connects (what a CONNECT ends with), then drops the stream and waits
    // until the worker has taken the link down.
    void loseTheLink()
    {
        struct Connect : XcpRequest
        {
            using XcpRequest::XcpRequest;
            bool issue() override
            {
                core().setLinkState(vellora::XcpLinkState::Connected);
                setCompletion(0);
                return false;
            }
            void onSlotDone(XcpCommandSlot&) override {}
        };
        async->postRequest(std::make_unique<Connect>(async->core(), 1));
        ASSERT_TRUE(waitFor<xcpevent::Completion>([](const auto& c) { return c.id == 1; }));
        transport->drop();
        ASSERT_TRUE(waitFor<xcpevent::ConnectionState>(
            [](const auto& s) { return s.linkState == vellora::XcpLinkState::Disconnected; }));
        // The worker tried to open the transport at once after the loss.
        ASSERT_TRUE(korr::testing::waitUntil([&] { return transport->opens.load() >= 2; }));
    }

    StillClock clock;
    Callback callback;
    DroppingTransport* transport = nullptr;
    std::unique_ptr<XcpAsync> async;
};

TEST_F(LinkLossFixture, ARequestDuringTheDownTimeFailsBeforeTheNextReopen)
{
    loseTheLink();
    if (HasFatalFailure())
        return;
    const int opensBefore = transport->opens.load();
    const vellora::XcpAddressRange range{0x1000, 4, 0};
    async->postRead(2, range, 0);
    // The read ends with "Disconnected" while the worker waits for its next
    // attempt to open the transport: no attempt came in between, and the
    // worker never slept without a way to be woken.
    ASSERT_TRUE(waitFor<xcpevent::Completion>([](const auto& c) { return c.id == 2; }));
    for (const auto& c : callback.all<xcpevent::Completion>()) {
        if (c.id == 2) {
            EXPECT_EQ(c.code, XcpMasterCore::kNotConnected);
        }
    }
    EXPECT_EQ(transport->opens.load(), opensBefore);
    EXPECT_EQ(clock.plainSleeps, 0);
}

TEST_F(LinkLossFixture, StopDuringTheDownTimeEndsTheWorker)
{
    loseTheLink();
    if (HasFatalFailure())
        return;
    const int opensBefore = transport->opens.load();
    async->stop();
    EXPECT_TRUE(korr::testing::waitUntil([&] { return async->finished(); }));
    async->join();
    EXPECT_EQ(transport->opens.load(), opensBefore);
    EXPECT_EQ(clock.plainSleeps, 0);
}

} // namespace
