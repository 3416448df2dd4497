#pragma once
// vellora::XcpTransportTcp: XCP on TCP. open resolves the host, connects
// and leaves the socket non-blocking; resolution and connect each give up
// after kOpenLimitMs. An open transport is closed first. Resolution, socket
// and connect failures are logged with the system's text and answer 45
// ("Generic error"). A stream the slave closes is closed here too (the read
// answers 23), so that the master opens a new connection. Framing and
// results as XcpTransportEthernet. Worker thread only, except wake.
#include "ecu/xcp/XcpTransportEthernet.h"

#include <memory>

namespace korr::platform {
class TcpSocket;
}

namespace vellora {

class XcpTransportTcp : public XcpTransportEthernet
{
public:
    explicit XcpTransportTcp(const XcpEthernetSettings& settings);
    ~XcpTransportTcp() override;

    bool isOpen() const override;
    EcuError open() override;
    // Detaches the monitor and closes the socket.
    EcuError close() override;

protected:
    long sendBytes(const std::uint8_t* data, std::size_t size) override;
    long receiveBytes(std::uint8_t* buffer, std::size_t size) override;
    long receiveBytesWithin(std::uint8_t* buffer, std::size_t size, int timeoutMs) override;
    bool readable() const override;
    int descriptor() const override;
    bool isStream() const override { return true; }
    void dropConnection() override;

private:
    std::unique_ptr<korr::platform::TcpSocket> socket_;
};

} // namespace vellora
