#pragma once
// A master core on a scripted slave, for the tests of the XCP requests: the
// transport hands every command to a function that answers it with zero or
// more packets (or a send status), the clock is manual and moves while the
// core waits for a packet, and the events are recorded.
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpTransport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xcp_request_harness {

using Bytes = std::vector<std::uint8_t>;

// What the scripted slave answers to one command.
struct Answer
{
    std::vector<Bytes> packets;
    // The status send returns (the command then gets no answer).
    vellora::EcuError sendStatus = 0;
};

inline Answer reply(Bytes bytes)
{
    return Answer{{std::move(bytes)}, 0};
}
inline Answer error(std::uint8_t code)
{
    return Answer{{Bytes{0xFE, code}}, 0};
}
inline Answer silence()
{
    return Answer{};
}

class ManualClock : public vellora::XcpClock
{
public:
    std::uint32_t milliseconds() override { return static_cast<std::uint32_t>(us / 1000); }
    std::uint64_t microseconds() override { return us; }
    void sleepMs(std::uint32_t ms) override { us += std::uint64_t(ms) * 1000; }
    void sleepUntilUs(std::uint64_t until) override
    {
        if (until > us)
            us = until;
    }
    std::uint64_t us = 1000000;
};

class ScriptedTransport : public vellora::XcpTransport
{
public:
    explicit ScriptedTransport(ManualClock& clock) : clock_(clock) {}

    Kind kind() const override { return Kind::Ethernet; }
    void setMonitor(std::shared_ptr<korr::CaptureSink>) override {}
    bool isOpen() const override { return open_; }
    vellora::EcuError open() override
    {
        open_ = true;
        return 0;
    }
    vellora::EcuError close() override
    {
        open_ = false;
        return 0;
    }
    vellora::EcuError send(const vellora::XcpCommandSlot& slot) override
    {
        const Bytes packet = slot.packet.toVector();
        sent.push_back(packet);
        Answer answer = slave ? slave(packet) : silence();
        for (Bytes& p : answer.packets)
            pending.push_back(std::move(p));
        return answer.sendStatus;
    }
    vellora::EcuError receive(vellora::XcpReceiveRecord& record) override
    {
        if (pending.empty()) {
            // Waiting for a packet that does not come.
            if (!record.doNotWait)
                clock_.sleepMs(record.waitMs ? record.waitMs : 10);
            return 0x4000001;
        }
        record.packet.assign(pending.front().begin(), pending.front().end());
        pending.pop_front();
        return 0;
    }
    void wake() override {}
    bool blockModeAllowed() const override { return true; }
    void flush() override { pending.clear(); }
    void setFrameKind(std::uint16_t) override {}

    std::function<Answer(const Bytes&)> slave;
    std::vector<Bytes> sent;
    std::deque<Bytes> pending;

private:
    ManualClock& clock_;
    bool open_ = true;
};

class EventLog : public vellora::XcpEventSink
{
public:
    void postEvent(vellora::XcpEvent event) override { events.push_back(std::move(event)); }

    template <class T>
    std::vector<T> all() const
    {
        std::vector<T> found;
        for (const vellora::XcpEvent& event : events)
            if (const T* value = event.get<T>())
                found.push_back(*value);
        return found;
    }
    std::vector<std::string> messages(int level = -1) const
    {
        std::vector<std::string> texts;
        for (const auto& m : all<vellora::xcpevent::Message>())
            if (level < 0 || m.level == level)
                texts.push_back(m.text.toUtf8());
        return texts;
    }
    bool hasMessage(const std::string& text) const
    {
        for (const std::string& m : messages())
            if (m == text)
                return true;
        return false;
    }

    std::vector<vellora::XcpEvent> events;
};

// A connected core: CONNECT parameters applied (Intel, AG 1, the given
// MAX_CTO), link state 3.
struct Harness
{
    explicit Harness(std::uint8_t maxCto = 8, std::uint8_t commModeBasic = 0)
    {
        auto owned = std::make_unique<ScriptedTransport>(clock);
        transport = owned.get();
        core = std::make_unique<vellora::XcpMasterCore>(std::move(owned), &log, &clock);
        vellora::XcpConnectionParameters parameters;
        parameters.maxCto = maxCto;
        parameters.maxDto = maxCto;
        parameters.commModeBasic = commModeBasic;
        core->applyConnectionParameters(parameters);
        core->setLinkState(vellora::XcpLinkState::Connected);
        log.events.clear();
    }

    // Steps until no request is left, at most `maxSteps` times; false when
    // requests were still running.
    bool run(int maxSteps = 2000)
    {
        for (int i = 0; i < maxSteps; ++i) {
            if (core->requestCount() == 0)
                return true;
            core->step();
        }
        return core->requestCount() == 0;
    }

    // The completion code of the one finished request, or 1 when none.
    vellora::EcuError completion() const
    {
        const auto done = log.all<vellora::xcpevent::Completion>();
        return done.empty() ? 1 : done.back().code;
    }

    // The commands sent whose first byte is `code`.
    std::vector<Bytes> sentWith(std::uint8_t code) const
    {
        std::vector<Bytes> found;
        for (const Bytes& p : transport->sent)
            if (!p.empty() && p[0] == code)
                found.push_back(p);
        return found;
    }

    ManualClock clock;
    EventLog log;
    ScriptedTransport* transport = nullptr;
    std::unique_ptr<vellora::XcpMasterCore> core;
};

} // namespace xcp_request_harness
