#pragma once
// A channel of a Vector adapter through the XL driver library. That library
// has no Linux build: the driver is never open, no channel is listed, and
// every open answers NoDriver (see platform/vector).
#include "core/ports/CanPort.h"

#include <vector>

namespace korr {

struct VectorChannelEntry
{
    String name;
    std::uint32_t channel = 0; // the channel's index in the driver's configuration
    bool isVirtual = false;
};

// Empty unless the start-up probe opened the driver.
std::vector<VectorChannelEntry> vectorChannelList();

// The CAN status word of an XL status.
unsigned vectorStatus(int xlStatus);

class CanPortVectorXL : public CanPort
{
public:
    explicit CanPortVectorXL(std::uint32_t channel);
    ~CanPortVectorXL() override;

    bool isOpen() const override;
    // HardwareInUse when another application holds the channel's init access.
    unsigned open(std::uint64_t nominalBitRate, std::uint64_t dataBitRate) override;
    // Deactivates the channel and closes the port.
    void close() override;
    unsigned flush() override;
    unsigned busStatus() override;
    unsigned read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override;
    unsigned write(const CanFrame& frame) override;
    unsigned setListenOnly(bool listenOnly) override;
    bool isHealthy() override;

private:
    const std::uint32_t channel_;
    std::int64_t port_ = -1;
    std::uint64_t mask_ = 0;
};

} // namespace korr
