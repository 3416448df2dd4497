#pragma once
// Test doubles of the request tests: a scripted Port (answered by the fake
// ECU unless a responder or read hook replaces it) and its factory, a
// recording client, a scripted request, and the bounded waits of
// testing/TestSupport.h.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/comms/Port.h"
#include "ecu/comms/testsupport/FakeEcu.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "ecu/commsapi/testsupport/NullCommsClient.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellora::commstest {

// The bounded waits of every test, by their short names.
using korr::testing::pumpUntil;
using korr::testing::waitUntil;

// What a scripted port does; shared between the test and the ports that the
// factory makes. Every member is guarded by `lock`.
struct FakePortState
{
    std::mutex lock;
    // Results of successive opens (0 once used up).
    std::deque<EcuError> openResults;
    int opens = 0;
    int closes = 0;
    bool present = true;
    std::uint32_t baud = 19200;
    unsigned timeoutMs = 0;
    std::vector<unsigned> timeoutsSet;
    const char* type = "COM";
    PortKind kind = PortKind::Com;
    std::uint32_t maxFrame = 0;
    bool batching = false;
    bool usb = false;
    bool fastBlock = false;
    // The port's device value (the streaming window of block transfers).
    int deviceValue = 0;
    // The port's file streams by type (none: the port has no such stream).
    std::function<std::shared_ptr<comms::PortCustomFileIStream>(int type)> inputStreams;
    std::function<std::shared_ptr<comms::PortCustomFileOStream>(int type)> outputStreams;
    std::function<bool(int type, bool input)> hasStream;
    std::vector<Bytes> writes;
    std::deque<std::uint8_t> input;
    // Answers each write (the default: the fake ECU).
    std::function<Bytes(const Bytes&)> responder;
    FakeEcu ecu;
    bool useEcu = true;
    // Replaces reads when set: fills `out`, answers the word.
    std::function<EcuError(Bytes& out, std::size_t count, korr::PortCanRunChecker&)> readHook;
    EcuError writeError = 0;
    int purges = 0;
    int waits = 0;
    std::vector<std::uint16_t> channels;
    std::vector<std::uint32_t> baudChanges;
    int presenceChecks = 0;
    // Called before each write, outside the lock (a test may hold the
    // engine's thread there).
    std::function<void(const Bytes&)> beforeWrite;
};

class FakePort : public comms::Port
{
public:
    explicit FakePort(std::shared_ptr<FakePortState> state) : s_(std::move(state)) {}

    EcuError open() override
    {
        std::lock_guard g(s_->lock);
        ++s_->opens;
        if (s_->openResults.empty())
            return 0;
        const EcuError r = s_->openResults.front();
        s_->openResults.pop_front();
        return r;
    }
    EcuError reopen() override { return open(); }
    EcuError close() override
    {
        std::lock_guard g(s_->lock);
        ++s_->closes;
        return 0;
    }
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  korr::PortCanRunChecker& checker) override
    {
        Bytes out;
        const EcuError e = readInto(out, count, checker);
        got = std::min(out.size(), count);
        std::copy(out.begin(), out.begin() + std::ptrdiff_t(got), buffer);
        return e;
    }
    EcuError readAppend(Bytes& bytes, std::size_t count, korr::PortCanRunChecker& checker) override
    {
        Bytes out;
        const EcuError e = readInto(out, count, checker);
        bytes.insert(bytes.end(), out.begin(), out.end());
        return e;
    }
    EcuError write(const Bytes& bytes) override
    {
        std::size_t n = 0;
        return writeBlock(bytes.data(), bytes.size(), n);
    }
    EcuError writeBlock(const std::uint8_t* data, std::size_t length, std::size_t& written) override
    {
        std::function<void(const Bytes&)> before;
        {
            std::lock_guard g(s_->lock);
            before = s_->beforeWrite;
        }
        if (before)
            before(Bytes(data, data + length));
        std::lock_guard g(s_->lock);
        written = 0;
        if (s_->writeError)
            return s_->writeError | ecuerror::kTx;
        written = length;
        Bytes request(data, data + length);
        s_->writes.push_back(request);
        Bytes reply;
        if (s_->responder)
            reply = s_->responder(request);
        else if (s_->useEcu)
            s_->ecu.feed(data, length, reply);
        s_->input.insert(s_->input.end(), reply.begin(), reply.end());
        return 0;
    }
    void purge() override
    {
        std::lock_guard g(s_->lock);
        ++s_->purges;
        s_->input.clear();
    }
    void wait(unsigned, bool, korr::PortCanRunChecker&) override
    {
        std::lock_guard g(s_->lock);
        ++s_->waits;
        s_->input.clear();
    }
    void setMonitor(std::shared_ptr<korr::qcap::Sink>) override {}
    bool isPresent() override
    {
        std::lock_guard g(s_->lock);
        ++s_->presenceChecks;
        return s_->present;
    }
    void setTimeout(unsigned ms) override
    {
        std::lock_guard g(s_->lock);
        s_->timeoutMs = ms;
        s_->timeoutsSet.push_back(ms);
    }
    unsigned timeout() override
    {
        std::lock_guard g(s_->lock);
        return s_->timeoutMs;
    }
    comms::PortTraits traits() const override
    {
        std::lock_guard g(s_->lock);
        return {.typeName = s_->type,
                .kind = s_->kind,
                .usbDevice = s_->usb,
                .batching = s_->batching,
                .fastBlockTransfer = s_->fastBlock,
                .deviceValue = s_->deviceValue,
                .maxFrameSize = s_->maxFrame};
    }
    bool canOpenInputStream(int type) override { return hasStreamOf(type, true); }
    bool canOpenOutputStream(int type) override { return hasStreamOf(type, false); }
    std::shared_ptr<comms::PortCustomFileIStream> openInputStream(int type) override
    {
        std::function<std::shared_ptr<comms::PortCustomFileIStream>(int)> make;
        {
            std::lock_guard g(s_->lock);
            make = s_->inputStreams;
        }
        return make ? make(type) : nullptr;
    }
    std::shared_ptr<comms::PortCustomFileOStream> openOutputStream(int type) override
    {
        std::function<std::shared_ptr<comms::PortCustomFileOStream>(int)> make;
        {
            std::lock_guard g(s_->lock);
            make = s_->outputStreams;
        }
        return make ? make(type) : nullptr;
    }
    std::uint32_t baudRate() override
    {
        std::lock_guard g(s_->lock);
        return s_->baud;
    }
    void setBaudRate(std::uint32_t rate) override
    {
        std::lock_guard g(s_->lock);
        s_->baud = rate;
        s_->baudChanges.push_back(rate);
    }
    void setMonitorChannel(std::uint16_t channel) override
    {
        std::lock_guard g(s_->lock);
        s_->channels.push_back(channel);
    }

private:
    bool hasStreamOf(int type, bool input)
    {
        std::function<bool(int, bool)> has;
        {
            std::lock_guard g(s_->lock);
            has = s_->hasStream;
        }
        return has && has(type, input);
    }
    EcuError readInto(Bytes& out, std::size_t count, korr::PortCanRunChecker& checker)
    {
        std::unique_lock g(s_->lock);
        if (s_->readHook) {
            auto hook = s_->readHook;
            g.unlock();
            return hook(out, count, checker);
        }
        const std::size_t n = std::min(count, s_->input.size());
        out.assign(s_->input.begin(), s_->input.begin() + std::ptrdiff_t(n));
        s_->input.erase(s_->input.begin(), s_->input.begin() + std::ptrdiff_t(n));
        if (n == count)
            return 0;
        return ecuerror::kRx | ecuerror::kTimeout | (n ? ecuerror::kPartialRead : 0);
    }

    std::shared_ptr<FakePortState> s_;
};

class FakePortFactory : public KorrCommsFactory
{
public:
    explicit FakePortFactory(std::shared_ptr<FakePortState> state, PortKind kind = PortKind::Com,
                             double multiplier = 1.0)
        : KorrCommsFactory(korr::String("FAKE1"), kind, 19200, multiplier), state(std::move(state))
    {}
    std::unique_ptr<comms::Port> createPort() override
    {
        ++created;
        if (onCreate)
            onCreate();
        if (failCreate)
            return nullptr;
        return std::make_unique<FakePort>(state);
    }
    std::shared_ptr<FakePortState> state;
    std::atomic<int> created{0};
    bool failCreate = false;
    // Runs in createPort, on the engine's thread (a factory that waits for
    // another thread to make its port).
    std::function<void()> onCreate;
};

// The engine's client: records what it is told, and whether it was told on
// the thread that built it.
using test::NullCommsClient;

// A request that sends a list of commands (each once, in order) and records
// the results; optionally exclusive, with thread-side production.
class ScriptedRequest : public comms::KorrCommsRequest
{
public:
    explicit ScriptedRequest(comms::KorrComms& engine) : KorrCommsRequest(engine) {}

    std::vector<CommsCommand> commands;
    // Baud rates to send the commands at (0 or missing: the current one).
    std::vector<std::uint32_t> bauds;
    std::size_t next = 0;
    // fillOp answers no after this many operations, with work left.
    std::size_t fillLimit = ~std::size_t(0);
    std::uint8_t needsConfirmedLink = 1;
    std::vector<EcuError> results;
    std::vector<std::uint32_t> retries;
    std::vector<Bytes> data;
    bool exclusive = false;
    bool blocks = false;
    bool resubmitFailures = false;
    int fillOps = 0;
    // Thread side: how many operations fillOpThread still makes.
    std::atomic<int> threadOps{0};
    CommsCommand threadCommand;
    std::atomic<int> threadNotified{0};
    std::function<void(Operation&, bool&, bool&)> onThreadNotify;

    bool hasWork() override { return !isFinished() && next < commands.size(); }
    bool fillOp(Operation& op) override
    {
        if (next >= commands.size() || std::size_t(fillOps) >= fillLimit)
            return false;
        ++fillOps;
        if (next < bauds.size())
            op.baudRate = bauds[next];
        op.needsConfirmedLink = needsConfirmedLink;
        op.command = commands[next++];
        return true;
    }
    void onOpDone(Operation& op, bool& again) override
    {
        results.push_back(op.error);
        retries.push_back(op.retryCount);
        data.push_back(op.data.toVector());
        again = resubmitFailures && op.error != 0 && op.retryCount < 1;
    }
    bool wantsExclusive() override { return exclusive; }
    bool blocksLaterRequests() override { return blocks && hasWork(); }
    bool hasThreadWork() override { return threadOps.load() > 0; }
    bool fillOpThread(Operation& op) override
    {
        int left = threadOps.load();
        if (left <= 0)
            return false;
        threadOps.store(left - 1);
        op.command = threadCommand;
        return true;
    }
    void threadNotify(Operation& op, bool& retry, bool& dropRest) override
    {
        ++threadNotified;
        if (onThreadNotify)
            onThreadNotify(op, retry, dropRest);
    }
    void finish(EcuError code) { complete(code); }
};

inline CommsCommand readCommand(std::uint32_t address, std::uint32_t size, std::uint8_t flags = 0)
{
    CommsCommand c;
    c.set(EcuDataRef{address, size, 0}, commscode::kRead, 1, true);
    c.flags |= flags;
    return c;
}

inline CommsCommand writeCommand(std::uint32_t address, Bytes bytes, bool batchable = true)
{
    CommsCommand c;
    c.set(EcuDataRef{address, std::uint32_t(bytes.size()), 0}, commscode::kWrite, 1, batchable);
    c.data.assign(bytes);
    return c;
}

} // namespace vellora::commstest
