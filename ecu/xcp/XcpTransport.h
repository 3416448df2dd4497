#pragma once
// vellora::XcpTransport: carries XCP packets between the XCP master and one
// slave over CAN (XcpTransportCAN), TCP or UDP (XcpTransportTcp,
// XcpTransportUdp), as XCP on CAN and XCP on Ethernet frame them. The XCP
// port factories build one transport per connection; the master's worker
// owns it and calls it from its thread only, except wake, which any thread
// may call to end a waiting receive.
//
// Results are ECU error words: 0 success; a receive that delivers nothing
// answers 1 on CAN and 0x4000001 on TCP and UDP. A receive with nothing to
// deliver waits up to the record's waitMs for the medium (unless told not to
// wait), and wake ends that wait early; a wake that comes while no receive
// waits makes the next one return at once. An idle link thus costs a few
// wake-ups a second, not a spinning thread. Frames sent and received,
// and the transport's log lines, go to the comms monitor when one is set.
#include "core/ports/CaptureSink.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/xcp/XcpCommandSlot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

struct XcpSettings;

// What a receive fills.
struct XcpReceiveRecord
{
    std::vector<std::uint8_t> packet;
    std::uint64_t replyTimeUs = 0; // CAN: the port's time stamp
    std::uint16_t counter = 0;     // TCP and UDP: the frame's CTR
    std::uint32_t canId = 0;       // CAN: the frame's identifier word
    // Hints the master sets before the call: take a CAN frame of any
    // identifier; do not wait at all; the longest wait for a packet when
    // none is there (wake ends the wait early; the master bounds it by its
    // next time-out).
    bool directDelivery = false;
    bool doNotWait = false;
    std::uint32_t waitMs = 100;
    // A command awaits its reply: a transport may first wait in the read
    // itself for a short while, which a wake does not end (see the
    // transport's header).
    bool replyAwaited = false;
};

class XcpTransport
{
public:
    // The medium: XCP on CAN, or XCP on Ethernet (TCP and UDP).
    enum class Kind : std::uint8_t
    {
        Can = 0,
        Ethernet = 1,
    };
    // The frame kind of ordinary XCP frames in the comms monitor.
    static constexpr std::uint16_t kFrameKindXcp = 11;

    virtual ~XcpTransport() = default;

    virtual Kind kind() const = 0;
    // The comms monitor, or null to detach it.
    virtual void setMonitor(std::shared_ptr<korr::CaptureSink> monitor) = 0;
    virtual bool isOpen() const = 0;
    virtual EcuError open() = 0;
    virtual EcuError close() = 0;
    virtual EcuError send(const XcpCommandSlot& slot) = 0;
    // At most one packet.
    virtual EcuError receive(XcpReceiveRecord& record) = 0;
    // Ends a waiting receive (any thread).
    virtual void wake() = 0;
    // Whether the port settings allow the slave's block mode.
    virtual bool blockModeAllowed() const = 0;
    // Drops everything received and not yet read.
    virtual void flush() = 0;
    // The frame kind stamped into the frames reported to the monitor from now
    // on.
    virtual void setFrameKind(std::uint16_t kind) = 0;
    // Applies the settings of a newly loaded definition.
    virtual void configure(const XcpSettings& settings) { (void)settings; }
};

} // namespace vellora
