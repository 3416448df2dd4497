#pragma once
// vellora::XcpTransportUdp: XCP on UDP. open resolves the host and keeps its
// address, opens a datagram socket (no call waits but the read for an awaited
// reply, see XcpTransportEthernet) and binds it to the local port (0: one the
// system picks, read back and kept), then connects it to the slave; an open
// transport is closed first. Failures are logged with the system's text and
// answer 45 ("Generic error"). Frames go to the resolved address; only
// datagrams from that address and port are taken, others are dropped unread.
// A slave that is not there is not an error: the sends go out and nothing
// comes back, as over a wire. Framing and results as XcpTransportEthernet.
// Worker thread only, except wake.
#include "ecu/xcp/XcpTransportEthernet.h"

#include <memory>

namespace korr::platform {
class UdpSocket;
}

namespace vellora {

class XcpTransportUdp : public XcpTransportEthernet
{
public:
    explicit XcpTransportUdp(const XcpEthernetSettings& settings);
    ~XcpTransportUdp() override;

    bool isOpen() const override;
    EcuError open() override;
    // Detaches the monitor and closes the socket.
    EcuError close() override;

    // The local port bound by the last open.
    std::uint16_t boundPort() const { return boundPort_; }

protected:
    long sendBytes(const std::uint8_t* data, std::size_t size) override;
    long receiveBytes(std::uint8_t* buffer, std::size_t size) override;
    long receiveBytesWithin(std::uint8_t* buffer, std::size_t size, int timeoutMs) override;
    bool readable() const override;
    int descriptor() const override;
    bool isStream() const override { return false; }

private:
    // One datagram of the slave (0 for one of anybody else), waiting up to
    // timeoutMs in the read.
    long readDatagram(std::uint8_t* buffer, std::size_t size, int timeoutMs);

    std::unique_ptr<korr::platform::UdpSocket> socket_;
    std::uint32_t remoteAddress_ = 0;
    std::uint16_t remotePort_ = 0;
    std::uint16_t boundPort_ = 0;
};

} // namespace vellora
