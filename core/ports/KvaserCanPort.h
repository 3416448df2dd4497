#pragma once
// A channel of a Kvaser adapter through CANlib, loaded at run time.
#include "core/ports/KvaserChannels.h"
#include "core/ports/CanPort.h"

#include <vector>

namespace korr {

struct KvaserChannelEntry
{
    int channel = 0;
    String name;
    bool isVirtual = false;
};

// The channels CANlib reports (none without the library).
std::vector<KvaserChannelEntry> kvaserChannelList();

// The CAN status word of a CANlib result: 0 success; NothingRead for no
// message or a time-out; TxFull for a full transmit buffer; NoDriver for
// driver failures; IllegalHardware for a channel not found or not
// initialised; Resource for a bad handle; IllegalParamValue for a bad
// parameter; Unknown for any other error.
unsigned kvaserStatus(int canStatus);

class KvaserCanPort : public CanPort
{
public:
    explicit KvaserCanPort(std::uint8_t channel);
    ~KvaserCanPort() override;

    std::uint8_t channel() const { return channel_; }

    bool isOpen() const override;
    // Opens the channel, sets the bus parameters of the CANlib bit-rate
    // constant nearest the nominal rate and goes bus on.
    unsigned open(std::uint64_t nominalBitRate, std::uint64_t dataBitRate) override;
    // Bus off and close.
    void close() override;
    unsigned flush() override;
    unsigned busStatus() override;
    unsigned read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override;
    unsigned write(const CanFrame& frame) override;
    unsigned setListenOnly(bool listenOnly) override;
    void cancelRead() override { cancel_ = true; }
    bool isHealthy() override;

private:
    const std::uint8_t channel_;
    // One CANlib handle serves reading and writing: frames written on one
    // handle would come back as received on another handle of the channel.
    KvaserChannelHandles handles_;
    std::atomic<bool> cancel_{false};
};

} // namespace korr
