#pragma once
// A channel of a PEAK adapter through the PCAN-Basic driver library, loaded at
// run time. The driver's status codes are the CAN status bits as they are.
#include "core/ports/CanPort.h"

#include <vector>

namespace korr {

struct PcanChannelEntry
{
    std::uint8_t handle = 0; // 0x21-0x28 ISA, 0x31 dongle, 0x41-0x48 PCI, 0x51-0x58 USB, ...
    String name;
};

// The channels the driver reports available or occupied; empty without the
// driver.
std::vector<PcanChannelEntry> pcanChannelList();

// ISA channels (0x21-0x28) and the dongle channel (0x31).
bool isPcanIsaOrDongle(std::uint8_t handle);

class PCanPort : public CanPort
{
public:
    explicit PCanPort(std::uint8_t handle);
    ~PCanPort() override;

    std::uint8_t handle() const { return handle_; }

    bool isOpen() const override;
    // NoDriver without the library; IllegalParamValue for a rate that has no
    // PEAK bit-timing code; otherwise what the driver answers (HardwareInUse,
    // IllegalHardware, ...).
    unsigned open(std::uint64_t nominalBitRate, std::uint64_t dataBitRate) override;
    void close() override;
    unsigned flush() override;
    unsigned busStatus() override;
    unsigned read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override;
    unsigned write(const CanFrame& frame) override;
    unsigned setListenOnly(bool listenOnly) override;
    void cancelRead() override { cancel_ = true; }
    bool isHealthy() override;

    // The PEAK bit-timing code of a rate, or 0.
    static std::uint16_t bitTimingCode(std::uint64_t bitRate);

private:
    const std::uint8_t handle_;
    bool open_ = false;
    std::atomic<bool> cancel_{false};
};

} // namespace korr
