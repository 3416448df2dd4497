#pragma once
// vellora::XcpTransportEthernet: what the TCP and UDP transports share. A
// frame is LEN (packet bytes, 16-bit little-endian), CTR (16-bit
// little-endian, counting the frames sent, wrapping, also past failed sends)
// and the packet, in one send. Receives never wait: one read of at most 1024
// bytes yields at most one packet, later bytes of the same read are dropped,
// and a frame split over two reads fails (23). The CTR received is kept in
// the record, never compared.
//
// Results: a closed socket answers 0x1000000 (aborted); send failures 28
// ("Busy", the socket would block) or 18 ("Write failed"), receive failures
// 23 ("Read Failed") or 45 (fewer than 4 bytes); nothing waiting gives 1.
// Every non-zero result carries the direction (0x2000000 send, 0x4000000
// receive). Log lines go to the comms monitor as text. Worker thread only.
#include "core/ports/MonitoredPort.h"
#include "ecu/xcp/XcpTransport.h"

#include <array>
#include <string>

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

    std::uint8_t kind() const override { return kKindEthernet; }
    void setMonitor(std::shared_ptr<korr::CaptureSink> monitor) override;
    EcuError send(const XcpCommandSlot& slot) override;
    EcuError receive(XcpReceiveRecord& record) override;
    // The first frame of `length` received bytes into the record: 0, 45 for
    // fewer than 4 bytes, 23 when LEN claims more bytes than arrived. Reads
    // only the bytes given.
    static EcuError parseFrame(const std::uint8_t* bytes, std::size_t length,
                               XcpReceiveRecord& record);

    // Reads never wait: nothing to end.
    void wake() override {}
    bool blockModeAllowed() const override { return settings_.blockMode != 0; }
    void flush() override;
    void setFrameKind(std::uint16_t kind) override { frameKind_ = kind; }

protected:
    XcpTransportEthernet(const XcpEthernetSettings& settings, const Texts& texts);

    // The socket's part: bytes moved or -1 with the thread's last error set.
    virtual long sendBytes(const std::uint8_t* data, std::size_t size) = 0;
    virtual long receiveBytes(std::uint8_t* buffer, std::size_t size) = 0;
    virtual bool readable() const = 0;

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
    EcuError receiveFrame(XcpReceiveRecord& record);

    const Texts& texts_;
    std::vector<std::uint8_t> sendBuffer_;
    std::array<std::uint8_t, kReceiveBuffer> receiveBuffer_{};
    std::uint16_t counter_ = 0;
    std::uint16_t frameKind_ = kFrameKindXcp;
};

} // namespace vellora
