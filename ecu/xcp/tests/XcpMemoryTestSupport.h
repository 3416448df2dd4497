#pragma once
// A master core over a scripted transport for the memory and calibration
// request tests: the transport answers each command at once with what the
// test's responder returns (nothing: the command times out), and a fake
// clock lets time-outs and waits pass without sleeping. A small slave
// memory answers SET_MTA, UPLOAD, SHORT_UPLOAD, DOWNLOAD, SHORT_DOWNLOAD and
// GET_STATUS when the test gives no responder of its own.
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpTransport.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace xcp_memory_test {

using Bytes = std::vector<std::uint8_t>;

class FakeClock : public vellora::XcpClock
{
public:
    std::uint32_t milliseconds() override { return ms; }
    std::uint64_t microseconds() override { return std::uint64_t(ms) * 1000; }
    void sleepMs(std::uint32_t n) override { ms += n; }
    void sleepUntilUs(std::uint64_t) override {}

    std::uint32_t ms = 100000;
};

// The slave side of the scripted transport.
struct SlaveModel
{
    std::uint8_t ag = 1;
    bool motorola = false;
    std::uint8_t maxCto = 8;
    bool blockMode = false;
    std::map<std::uint32_t, std::uint8_t> memory;
    std::uint32_t mta = 0;
    std::uint8_t sessionStatus = 0;
    std::uint16_t configurationId = 0;

    std::uint32_t value32(const std::uint8_t* p) const;
    std::uint8_t at(std::uint32_t address) const;
    // The usual answers of a slave (one packet, or several in block mode).
    std::vector<Bytes> answer(const Bytes& command);
};

class ScriptedTransport : public vellora::XcpTransport
{
public:
    // Answers for one command; nullopt: the slave model answers.
    using Responder = std::function<std::optional<std::vector<Bytes>>(const Bytes& command)>;

    ScriptedTransport(SlaveModel& slave, FakeClock& clock) : slave_(slave), clock_(clock) {}

    Kind kind() const override { return Kind::Ethernet; }
    void setMonitor(std::shared_ptr<korr::CaptureSink>) override {}
    bool isOpen() const override { return true; }
    vellora::EcuError open() override { return 0; }
    vellora::EcuError close() override { return 0; }
    vellora::EcuError send(const vellora::XcpCommandSlot& slot) override;
    vellora::EcuError receive(vellora::XcpReceiveRecord& record) override;
    void wake() override {}
    bool blockModeAllowed() const override { return true; }
    void flush() override { pending_.clear(); }
    void setFrameKind(std::uint16_t) override {}

    Responder responder;
    std::vector<Bytes> sent;

private:
    SlaveModel& slave_;
    FakeClock& clock_;
    std::deque<Bytes> pending_;
};

class Recorder : public vellora::XcpEventSink
{
public:
    void postEvent(vellora::XcpEvent event) override { events.push_back(std::move(event)); }
    template <class T>
    std::vector<T> all() const
    {
        std::vector<T> out;
        for (const vellora::XcpEvent& e : events)
            if (const T* v = e.get<T>())
                out.push_back(*v);
        return out;
    }
    std::vector<vellora::XcpEvent> events;
};

// A connected core over the scripted transport.
struct Bench
{
    explicit Bench(const SlaveModel& model = {});
    // Steps until no request is left (or the step limit).
    void run(unsigned maxSteps = 100000);
    // Sent commands with the given first byte.
    std::size_t sentCount(std::uint8_t code) const;

    SlaveModel slave;
    FakeClock clock;
    Recorder events;
    ScriptedTransport* transport = nullptr;
    std::unique_ptr<vellora::XcpMasterCore> core;
};

} // namespace xcp_memory_test
