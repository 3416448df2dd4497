#pragma once
// vellora::XcpTransportEthernet: what the TCP and UDP transports share. A
// frame is LEN (packet bytes, 16-bit little-endian), CTR (16-bit
// little-endian, counting the frames sent, wrapping, also past failed sends)
// and the packet, in one send. Reads take at most 1024 bytes at a time; the
// frames are cut out of them by an XcpFrameReassembler, so a TCP frame split
// over reads is joined and every frame of a read (or of a UDP datagram) is
// delivered, one per receive. The packet of each frame sent and of each whole
// frame received goes to the monitor (as the comms monitor decodes XCP
// records: without the LEN and CTR header).
// A receive that may wait (the record's waitMs, unless doNotWait) waits on
// the socket and the wake event (an event descriptor) before it reads, and
// reads again without a wait only after bytes came; one that may not wait
// makes one read. While a command awaits its reply (the record's
// replyAwaited), the first wait of a receive is a read that waits by itself
// for at most kReplyWaitMs, without the wake event: a reply that comes
// within it costs one call to the system instead of a wait and a read, and
// a wake in that time is seen when the read ends (the reply came, or the
// read ran out and the usual wait on the socket and the wake event goes
// on). The CTR received is kept in the record, never compared.
//
// Opening is bounded: name resolution and the TCP connect each give up after
// kOpenLimitMs, so a worker that is told to stop never waits long.
//
// Results: a closed socket answers 0x1000000 (aborted); send failures 28
// ("Busy", the socket would block) or 18 ("Write failed"), receive failures
// 23 ("Read Failed", a UDP datagram whose LEN claims more bytes than it
// holds, or a TCP stream the slave closed) or 45 (a UDP datagram of fewer
// than 4 bytes); nothing waiting gives 1. Every non-zero result carries the
// direction (0x2000000 send, 0x4000000 receive). Log lines go to the comms
// monitor as text. Worker thread only, except wake.
#include "core/ports/MonitoredPort.h"
#include "ecu/xcp/XcpFrameReassembler.h"
#include "ecu/xcp/XcpTransport.h"

#include <array>
#include <atomic>
#include <string>

namespace korr::platform {
class WakeEvent;
}

namespace vellora {

// The address record of an XCP-on-Ethernet port.
struct XcpEthernetSettings
{
    std::uint32_t blockMode = 0;
    std::string host;
    std::uint16_t remotePort = 5555;
    std::uint16_t localPort = 0; // UDP only; 0 lets the system pick

    bool operator==(const XcpEthernetSettings&) const = default;
};

class XcpTransportEthernet : public XcpTransport
{
public:
    static constexpr std::size_t kReceiveBuffer = 1024;
    // The longest wait in a read for an awaited reply.
    static constexpr std::uint32_t kReplyWaitMs = 5;
    // The longest name resolution and TCP connect.
    static constexpr int kOpenLimitMs = 3000;

    // The log texts of one medium.
    struct Texts
    {
        const char* closed;      // "Closed TCP socket"
        const char* wouldBlock;  // "XCP TCP write: EWOULDBLOCK"
        const char* writeFailed; // "XCP TCP write failed"
        const char* partial;     // "XCP TCP write partial transfer"
        const char* readFailed;  // "XCP TCP read failed"
        const char* tooShort;    // "XCP TCP read: Invalid size (< 4 bytes)"
        const char* split;       // "XCP TCP read: Invalid size (len field less than ..."
    };

    const XcpEthernetSettings& settings() const { return settings_; }
    // The CTR of the next frame sent.
    std::uint16_t counter() const { return counter_; }

    Kind kind() const override { return Kind::Ethernet; }
    void setMonitor(std::shared_ptr<korr::CaptureSink> monitor) override;
    EcuError send(const XcpCommandSlot& slot) override;
    EcuError receive(XcpReceiveRecord& record) override;

    void wake() override;
    bool blockModeAllowed() const override { return settings_.blockMode != 0; }
    void flush() override;
    void setFrameKind(std::uint16_t kind) override { frameKind_ = kind; }

    // The bytes held of a frame begun, for a later read to complete (TCP).
    std::size_t pendingBytes() const { return frames_.pendingSize(); }
    // How many times a receive began to wait for the socket or the wake
    // event; any thread may ask.
    std::uint64_t waitsBegun() const { return waitsBegun_.load(); }

    ~XcpTransportEthernet() override;

protected:
    XcpTransportEthernet(const XcpEthernetSettings& settings, const Texts& texts);

    // The socket's part: bytes moved or -1 with the thread's last error set.
    virtual long sendBytes(const std::uint8_t* data, std::size_t size) = 0;
    // Bytes read, 0 for a datagram to drop (UDP: not from the slave) and
    // -1 with the last error set (WSAEWOULDBLOCK: nothing there). TCP:
    // a stream the slave closed answers -1 with WSAECONNRESET.
    virtual long receiveBytes(std::uint8_t* buffer, std::size_t size) = 0;
    // As receiveBytes, but the read itself waits up to timeoutMs for bytes
    // (nothing else ends the wait): -1 with WSAEWOULDBLOCK when none came.
    virtual long receiveBytesWithin(std::uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
    virtual bool readable() const = 0;
    // The socket's descriptor for waits, -1 when closed.
    virtual int descriptor() const = 0;
    // A stream keeps the bytes of a frame begun for the next read; datagrams
    // are frames on their own.
    virtual bool isStream() const = 0;
    // Called when the slave closed the stream (TCP).
    virtual void dropConnection() {}
    // Forgets the bytes of frames begun (a new connection).
    void resetFrames() { frames_.clear(); }

    // An IPv4 address as its dotted text.
    static korr::String addressText(std::uint32_t address);
    // The settings' host as an IPv4 address, logging the attempt; 0 (and a
    // log line) when it does not resolve.
    std::uint32_t resolveRemoteHost() const;

    void log(const char* text) const;
    void log(const korr::String& text) const;
    // The text, a colon and the system's text of the thread's last socket
    // error.
    void logSystemError(const korr::String& text) const;

    XcpEthernetSettings settings_;
    korr::PortMonitor monitor_;

private:
    // Reads what is there (or, with a wait, what comes within waitMs): 0
    // when bytes came, 1 when nothing, else a status.
    EcuError readMore(int waitMs = 0);
    bool takeFrame(XcpReceiveRecord& record);
    // Waits for the socket or the wake event; false when woken or when the
    // time ran out.
    bool waitReadable(std::uint32_t waitMs);

    const Texts& texts_;
    std::unique_ptr<korr::platform::WakeEvent> wakeEvent_;
    XcpFrameReassembler frames_;
    XcpEthernetFrame frame_;
    std::vector<std::uint8_t> sendBuffer_;
    std::array<std::uint8_t, kReceiveBuffer> receiveBuffer_{};
    std::uint16_t counter_ = 0;
    std::uint16_t frameKind_ = kFrameKindXcp;
    std::atomic<std::uint64_t> waitsBegun_{0};
};

} // namespace vellora
