#pragma once
// vellora::comms::PortAdapterCan: any CAN interface (PCAN, Pellmar, Kvaser,
// Vector, CAN over UDP: a korr::CanPort chosen by the port settings) as an
// ECU byte-stream port. Writes cut the bytes into frames of at most 8 bytes
// with the transmit id; reads take the payload of the frames that carry the
// receive id (with its frame type) and keep what one read does not need for
// the next one. Frames of other ids are skipped. Status words map through
// the CAN table. It reports "PCAN", kind 6, whatever the device.
//
// A write meets a full transmit queue by trying the same frame again every
// millisecond, for at most the port's time-out over the whole write and
// only while the run checker (the engine's running flag, when given) allows.
// A write that ends before every byte went answers TX with Partial read, so
// the exchange fails instead of waiting for a reply that cannot come.
//
// Used by the comms thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/comms/Port.h"

#include <chrono>

namespace korr {
class CanPort;
}

namespace vellora::comms {

// What the CAN factory hands the adapter.
struct CanLinkSettings
{
    std::uint32_t bitRate = 500000;
    std::uint32_t receiveId = 0;  // CAN id word: bit 29 extended, bit 30 frame type 1
    std::uint32_t transmitId = 0; // the same
};

class PortAdapterCan : public Port
{
public:
    static constexpr unsigned kDefaultTimeoutMs = 100;

    PortAdapterCan(korr::RefCountedGuardedPtr<korr::CanPort> port, const CanLinkSettings& settings);
    ~PortAdapterCan() override;

    EcuError open() override;
    EcuError reopen() override { return open(); }
    EcuError close() override;
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  korr::PortCanRunChecker& checker) override;
    EcuError writeBlock(const std::uint8_t* data, std::size_t length,
                        std::size_t& written) override;
    // Empties the bytes kept from earlier frames and the receive queue.
    void purge() override;
    // Sleeps 10 ms, then purges.
    void wait(unsigned milliseconds, bool onlyIfPending, korr::PortCanRunChecker& checker) override;
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) override;
    // The CAN port's health.
    bool isPresent() override;
    void setTimeout(unsigned milliseconds) override { timeoutMs_ = milliseconds; }
    unsigned timeout() override { return timeoutMs_; }
    std::uint32_t baudRate() override { return 0; }
    void setBaudRate(std::uint32_t) override {}
    // "PCAN", kind PCan, frames of 8 bytes, whatever the CAN device is.
    PortTraits traits() const override
    {
        return {.typeName = "PCAN", .kind = PortKind::PCan, .maxFrameSize = 8};
    }
    void setMonitorChannel(std::uint16_t channel) override;

    // The checker that bounds a write besides its time-out (not owned; null
    // for none). The gateway gives it the engine's running flag.
    void setWriteRunChecker(korr::PortCanRunChecker* checker) { writeChecker_ = checker; }

    const CanLinkSettings& settings() const { return settings_; }

private:
    std::size_t takeBuffered(std::uint8_t* buffer, std::size_t count);

    korr::RefCountedGuardedPtr<korr::CanPort> port_;
    CanLinkSettings settings_;
    unsigned timeoutMs_ = kDefaultTimeoutMs;
    std::chrono::steady_clock::time_point watch_;
    // Payload bytes of accepted frames not yet read: [head_, end).
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;
    korr::PortCanRunChecker* writeChecker_ = nullptr;
};

} // namespace vellora::comms
