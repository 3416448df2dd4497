/*
 * Supplies the byte-level overrides of the Ethernet transport over one UDP socket that is created
 * with the object and reopened by each open. A successful open fixes the slave's address and port,
 * and readDatagram compares each sender with that pair. Both receive overrides end in readDatagram
 * and differ in the wait alone. They answer a byte count, 0 for a datagram to ignore, or -1 when
 * nothing came or the read failed.
 */
#include "ecu/xcp/XcpTransportUdp.h"

#include "platform/errors/WinError.h"
#include "platform/udp/UdpSocket.h"

#include <algorithm>

namespace vellora {
namespace {

constexpr EcuError kUdpGenericError = 45;

const XcpTransportEthernet::Texts kUdpTexts = {
    "Closed UDP socket",
    "XCP UDP write: EWOULDBLOCK",
    "XCP UDP write failed",
    "XCP UDP write partial transfer",
    "XCP UDP read failed",
    "XCP UDP read: Invalid size (< 4 bytes)",
    "XCP UDP read: Invalid size (len field less than packet data) TODO implement multi-read",
};

} // namespace

XcpTransportUdp::XcpTransportUdp(const XcpEthernetSettings& settings)
    : XcpTransportEthernet(settings, kUdpTexts),
      socket_(std::make_unique<korr::platform::UdpSocket>())
{}

XcpTransportUdp::~XcpTransportUdp() = default;

bool XcpTransportUdp::isOpen() const
{
    return socket_->isOpen();
}

EcuError XcpTransportUdp::open()
{
    resetFrames();
    if (socket_->isOpen()) {
        socket_->close();
        log(kUdpTexts.closed);
    }
    const std::uint32_t address = resolveRemoteHost();
    // Address 0 stands for a host that was not resolved. The old socket is closed by then, while
    // remoteAddress_ and remotePort_ keep their earlier values.
    if (address == 0)
        return kUdpGenericError;
    remoteAddress_ = address;
    remotePort_ = settings_.remotePort;
    log(korr::String(korr::translate("Resolved host: %0:%1"))
            .arg(addressText(address))
            .arg(unsigned(remotePort_))
            .str());
    if (!socket_->open()) {
        logSystemError(korr::String(korr::translate("UDP open socket failed")));
        return kUdpGenericError;
    }
    // bind has to come before connect: connecting an unbound socket makes the system choose the
    // local port, and settings_.localPort could no longer be applied.
    if (!socket_->bind(settings_.localPort)) {
        // Logged before close, because closing may replace the system error that the text is taken
        // from.
        logSystemError(korr::String(korr::translate("UDP socket bind failed on port %0"))
                           .arg(unsigned(settings_.localPort))
                           .str());
        socket_->close();
        return kUdpGenericError;
    }
    // Connected to the slave: the system keeps the route and drops other
    // senders' datagrams; the sender check below stays for the record.
    if (!socket_->connect(korr::platform::Ipv4Endpoint{remoteAddress_, remotePort_})) {
        logSystemError(korr::String(korr::translate("UDP socket connect failed")));
        socket_->close();
        return kUdpGenericError;
    }
    // Set only once every step has succeeded, so a failed open leaves the port of the one before.
    boundPort_ = settings_.localPort ? settings_.localPort : socket_->localPort();
    log(korr::String(korr::translate("UDP socket bound on port %0"))
            .arg(unsigned(boundPort_))
            .str());
    return 0;
}

EcuError XcpTransportUdp::close()
{
    monitor_.setMonitor(nullptr);
    socket_->close();
    return 0;
}

long XcpTransportUdp::sendBytes(const std::uint8_t* data, std::size_t size)
{
    return socket_->send(data, size);
}

long XcpTransportUdp::receiveBytes(std::uint8_t* buffer, std::size_t size)
{
    return readDatagram(buffer, size, 0);
}

long XcpTransportUdp::receiveBytesWithin(std::uint8_t* buffer, std::size_t size, int timeoutMs)
{
    return readDatagram(buffer, size, timeoutMs);
}

long XcpTransportUdp::readDatagram(std::uint8_t* buffer, std::size_t size, int timeoutMs)
{
    std::size_t length = 0;
    korr::platform::Ipv4Endpoint from;
    switch (socket_->receiveWithin(buffer, size, length, from, timeoutMs)) {
    case korr::platform::ReceiveResult::Datagram:
        // Only the slave's datagrams count: anyone else on the network could
        // otherwise answer the master's commands.
        if (from != korr::platform::Ipv4Endpoint{remoteAddress_, remotePort_})
            return 0;
        // Caps the count at the buffer: a reported length of 1500 with a 1400-byte buffer answers
        // 1400.
        return long(std::min(length, size));
    case korr::platform::ReceiveResult::TimedOut:
        // A timeout is reported like a non-blocking read that found nothing, which keeps it apart
        // from the 0 of a stranger's datagram.
        korr::platform::setLastError(korr::platform::WSAEWOULDBLOCK);
        return -1;
    case korr::platform::ReceiveResult::Failed:
        break;
    }
    return -1;
}

int XcpTransportUdp::descriptor() const
{
    return socket_->descriptor();
}

bool XcpTransportUdp::readable() const
{
    // Reads never wait: flush reads until one finds nothing.
    return socket_->isOpen();
}

} // namespace vellora
