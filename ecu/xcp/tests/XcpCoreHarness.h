#pragma once
// Test support for the XCP master core: a scripted transport, a fake clock
// and an event recorder, so a test drives XcpMasterCore::step by hand and
// sees every packet sent and every event posted. The transport delivers the
// packets queued with `reply` one per receive; when none is queued a receive
// lets the fake time run on by the receive's wait, so time-outs come without
// real waiting. A responder, when set, answers each sent command.
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpTransport.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vellora::xcptest {

using Bytes = std::vector<std::uint8_t>;

class FakeClock : public XcpClock
{
public:
    std::uint32_t milliseconds() override { return static_cast<std::uint32_t>(us / 1000); }
    std::uint64_t microseconds() override { return us; }
    void sleepMs(std::uint32_t ms) override
    {
        sleeps.push_back(ms);
        us += std::uint64_t(ms) * 1000;
    }
    void sleepUntilUs(std::uint64_t target) override
    {
        gapWaits.push_back(target > us ? target - us : 0);
        if (target > us)
            us = target;
    }
    void advanceMs(std::uint32_t ms) { us += std::uint64_t(ms) * 1000; }

    std::uint64_t us = 1'000'000;
    std::vector<std::uint32_t> sleeps;
    std::vector<std::uint64_t> gapWaits;
};

class FakeTransport : public XcpTransport
{
public:
    explicit FakeTransport(FakeClock* clock = nullptr) : clock_(clock) {}

    Kind kind() const override { return Kind::Ethernet; }
    void setMonitor(std::shared_ptr<korr::CaptureSink>) override {}
    bool isOpen() const override { return open_; }
    EcuError open() override
    {
        ++opens;
        if (openStatus == 0)
            open_ = true;
        return openStatus;
    }
    EcuError close() override
    {
        open_ = false;
        ++closes;
        return 0;
    }
    EcuError send(const XcpCommandSlot& slot) override
    {
        if (clock_)
            clock_->us += sendCostUs;
        sent.push_back(slot.packet.toVector());
        sentNoReply.push_back(slot.expectsNoReply);
        if (sendStatus != 0)
            return sendStatus;
        if (responder)
            responder(slot.packet.toVector(), *this);
        return 0;
    }
    EcuError receive(XcpReceiveRecord& record) override
    {
        ++receives;
        lastDoNotWait = record.doNotWait;
        lastDirect = record.directDelivery;
        lastWaitMs = record.waitMs;
        if (incoming.empty()) {
            if (clock_ && advanceOnIdle && !record.doNotWait)
                clock_->advanceMs(record.waitMs);
            return 0x4000001;
        }
        record.packet = incoming.front();
        incoming.pop_front();
        return 0;
    }
    void wake() override { ++wakes; }
    bool blockModeAllowed() const override { return blockMode; }
    void flush() override { ++flushes; }
    void setFrameKind(std::uint16_t kind) override { frameKinds.push_back(kind); }

    void reply(Bytes packet) { incoming.push_back(std::move(packet)); }
    void setOpen(bool on) { open_ = on; }

    EcuError openStatus = 0;
    EcuError sendStatus = 0;
    bool blockMode = true;
    // A receive that finds nothing lets the fake time run on by its wait.
    bool advanceOnIdle = true;
    // Fake time each send takes.
    std::uint64_t sendCostUs = 0;
    std::function<void(const Bytes& command, FakeTransport& self)> responder;
    std::deque<Bytes> incoming;
    std::vector<Bytes> sent;
    std::vector<bool> sentNoReply;
    std::vector<std::uint16_t> frameKinds;
    int opens = 0, closes = 0, receives = 0, wakes = 0, flushes = 0;
    bool lastDoNotWait = false, lastDirect = false;
    std::uint32_t lastWaitMs = 0;

private:
    FakeClock* clock_;
    bool open_ = false;
};

class EventRecorder : public XcpEventSink
{
public:
    void postEvent(XcpEvent event) override
    {
        events.push_back(std::move(event));
        if (clock)
            timesUs.push_back(clock->us);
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

    std::vector<XcpEvent> events;
    // When set, the fake time each event was posted at, in timesUs.
    FakeClock* clock = nullptr;
    std::vector<std::uint64_t> timesUs;
};

// A core over a fake transport and clock, the transport already open.
struct CoreHarness
{
    CoreHarness()
    {
        auto owned = std::make_unique<FakeTransport>(&clock);
        transport = owned.get();
        transport->setOpen(true);
        events.clock = &clock;
        core = std::make_unique<XcpMasterCore>(std::move(owned), &events, &clock);
    }

    // Runs `n` engine steps.
    void steps(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            core->step();
    }

    FakeClock clock;
    EventRecorder events;
    FakeTransport* transport = nullptr;
    std::unique_ptr<XcpMasterCore> core;
};

} // namespace vellora::xcptest
