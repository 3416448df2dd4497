#include "ecu/xcp/XcpTransportTcp.h"

#include "platform/errors/WinError.h"
#include "platform/tcp/TcpSocket.h"

#include <string>

namespace vellora {
namespace {

constexpr EcuError kTcpGenericError = 45;

const XcpTransportEthernet::Texts kTcpTexts = {
    "Closed TCP socket",
    "XCP TCP write: EWOULDBLOCK",
    "XCP TCP write failed",
    "XCP TCP write partial transfer",
    "XCP TCP read failed",
    "XCP TCP read: Invalid size (< 4 bytes)",
    "XCP TCP read: Invalid size (len field less than packet data) TODO implement multi-read",
};

// A read of nothing is an orderly close by the slave.
long closedAsReset(long n)
{
    if (n == 0) {
        korr::platform::setLastError(korr::platform::WSAECONNRESET);
        return -1;
    }
    return n;
}

} // namespace

XcpTransportTcp::XcpTransportTcp(const XcpEthernetSettings& settings)
    : XcpTransportEthernet(settings, kTcpTexts),
      socket_(std::make_unique<korr::platform::TcpSocket>())
{}

XcpTransportTcp::~XcpTransportTcp() = default;

bool XcpTransportTcp::isOpen() const
{
    return socket_->isOpen();
}

EcuError XcpTransportTcp::open()
{
    resetFrames();
    if (socket_->isOpen()) {
        socket_->close();
        log(kTcpTexts.closed);
    }
    const std::uint32_t address = resolveRemoteHost();
    if (address == 0)
        return kTcpGenericError;
    if (!socket_->open()) {
        logSystemError(korr::String(korr::translate("TCP open socket failed")));
        return kTcpGenericError;
    }
    log(korr::String(korr::translate("Connecting to: %0"))
            .arg(addressText(address) + korr::String(L":") +
                 korr::String(std::to_wstring(settings_.remotePort)))
            .str());
    if (!socket_->connect(korr::platform::Ipv4Endpoint{address, settings_.remotePort},
                          kOpenLimitMs)) {
        logSystemError(korr::String(korr::translate("TCP connect failed")));
        socket_->close();
        return kTcpGenericError;
    }
    // Every frame goes out at once: the commands of a master block follow
    // each other without replies, and held back until the one before was
    // acknowledged each would wait for the slave's delayed acknowledgement.
    // Where the option cannot be set the link still works, more slowly.
    korr::platform::tcpSetNoDelay(socket_->descriptor());
    return 0;
}

EcuError XcpTransportTcp::close()
{
    monitor_.setMonitor(nullptr);
    socket_->close();
    return 0;
}

long XcpTransportTcp::sendBytes(const std::uint8_t* data, std::size_t size)
{
    return socket_->send(data, size);
}

long XcpTransportTcp::receiveBytes(std::uint8_t* buffer, std::size_t size)
{
    return closedAsReset(socket_->receive(buffer, size));
}

long XcpTransportTcp::receiveBytesWithin(std::uint8_t* buffer, std::size_t size, int timeoutMs)
{
    return closedAsReset(socket_->receiveWithin(buffer, size, timeoutMs));
}

bool XcpTransportTcp::readable() const
{
    return socket_->readable();
}

int XcpTransportTcp::descriptor() const
{
    return socket_->descriptor();
}

void XcpTransportTcp::dropConnection()
{
    socket_->close();
}

} // namespace vellora
