#pragma once
// A Pellmar CAN interface: an FTDI device (its description names "Pellmar"
// and "CAN") that speaks the serial-line CAN protocol of Slcan.h.
#include "core/ports/CanPort.h"
#include "core/ports/Slcan.h"

#include <deque>
#include <vector>

namespace korr {

struct PellmarInterfaceEntry
{
    std::uint32_t identifier = 0; // the FTDI location id: where it is plugged in
    String name;
};

std::vector<PellmarInterfaceEntry> pellmarInterfaceList();

class PellmarCanPort : public CanPort
{
public:
    explicit PellmarCanPort(std::uint32_t identifier);
    ~PellmarCanPort() override;

    bool isOpen() const override;
    // NoDriver without the FTDI library; IllegalHardware when no interface
    // has the identifier; HardwareInUse when it is open elsewhere;
    // IllegalParamValue for a bit rate the protocol has no code for.
    unsigned open(std::uint64_t nominalBitRate, std::uint64_t dataBitRate) override;
    void close() override;
    unsigned flush() override;
    unsigned busStatus() override;
    unsigned read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override;
    // TxQueueFull when the link does not take the whole line.
    unsigned write(const CanFrame& frame) override;
    unsigned setListenOnly(bool listenOnly) override;
    void cancelRead() override { cancel_ = true; }
    bool isHealthy() override;

private:
    bool send(const std::string& line);
    unsigned poll();

    const std::uint32_t identifier_;
    void* handle_ = nullptr;
    bool listenOnly_ = false;
    slcan::Parser parser_;
    std::vector<CanFrame> arrived_;
    std::size_t next_ = 0;
    std::atomic<bool> cancel_{false};
};

} // namespace korr
