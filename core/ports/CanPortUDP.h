#pragma once
// CAN over UDP: each frame travels as one datagram between this port and a
// peer (a gateway to a CAN bus, or another CAN-over-UDP port).
//
// Datagram (network byte order):
//   offset 0  4 bytes  CAN identifier word: bits 0-28 the identifier, bit 29
//                      an extended identifier, bit 30 a remote request
//   offset 4  1 byte   flags (the frame's flags byte)
//   offset 5  1 byte   data length, 0-8
//   offset 6           the data bytes, exactly as many as the length says
// Anything else (shorter, longer, a length above 8) is not a frame and is
// dropped, and so is every datagram that does not come from the peer's address
// and port. A remote port of 0 accepts any port of the peer's address (a peer
// that sends from a port of its own choosing); writes then have nowhere to go.
// A read skips dropped datagrams and delivers the frame queued behind them,
// with a wait of 0 too.
#include "core/ports/CanPort.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace korr {

namespace canudp {
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kMaxDatagram = kHeaderSize + 8;

// The datagram of a frame; returns its length.
std::size_t encode(const CanFrame& frame, std::array<std::uint8_t, kMaxDatagram>& datagram);
// False when the bytes are not a frame datagram.
bool decode(const std::uint8_t* bytes, std::size_t size, CanFrame& frame);
} // namespace canudp

class CanPortUDP : public CanPort
{
public:
    // The peer by host name and port; localPort 0 lets the system pick one.
    CanPortUDP(const std::string& host, std::uint16_t remotePort, std::uint16_t localPort);
    ~CanPortUDP() override;

    bool isOpen() const override;
    // The bit rates are the peer's business. IllegalHardware when the host
    // has no address; HardwareInUse when the local port is taken; Unknown
    // when no socket can be made.
    unsigned open(std::uint64_t nominalBitRate, std::uint64_t dataBitRate) override;
    void close() override;
    // Drops the datagrams waiting.
    unsigned flush() override;
    unsigned busStatus() override;
    unsigned read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override;
    // TxQueueFull when the system has no room for the datagram just now.
    unsigned write(const CanFrame& frame) override;
    // Listening only, the port sends nothing: writes answer IllegalOperation.
    unsigned setListenOnly(bool listenOnly) override;
    bool isHealthy() override;

    // The port actually bound (after open).
    std::uint16_t localPort() const;

private:
    const std::string host_;
    const std::uint16_t remotePort_;
    const std::uint16_t localPort_;
    // The socket and the peer's address, behind a pointer so that callers
    // need not see the platform's socket; made with the port, never null.
    struct Link;
    std::unique_ptr<Link> link_;
    bool listenOnly_ = false;
};

} // namespace korr
