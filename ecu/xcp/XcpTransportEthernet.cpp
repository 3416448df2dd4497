#include "ecu/xcp/XcpTransportEthernet.h"

#include "platform/errors/WinError.h"
#include "platform/udp/UdpSocket.h"

#include <algorithm>

namespace vellora {
namespace {

constexpr EcuError kXcpWriteFailed = 18;
constexpr EcuError kXcpReadFailed = 23;
constexpr EcuError kXcpBusy = 28;
constexpr EcuError kXcpGenericError = 45;

} // namespace

XcpTransportEthernet::XcpTransportEthernet(const XcpEthernetSettings& settings, const Texts& texts)
    : settings_(settings), texts_(texts)
{}

void XcpTransportEthernet::setMonitor(std::shared_ptr<korr::CaptureSink> monitor)
{
    monitor_.setMonitor(std::move(monitor));
}

EcuError XcpTransportEthernet::send(const XcpCommandSlot& slot)
{
    if (!isOpen())
        return ecuerror::kAborted | ecuerror::kTx;
    const auto length = static_cast<std::uint16_t>(slot.packet.size());
    sendBuffer_.resize(4 + slot.packet.size());
    sendBuffer_[0] = std::uint8_t(length & 0xFF);
    sendBuffer_[1] = std::uint8_t(length >> 8);
    sendBuffer_[2] = std::uint8_t(counter_ & 0xFF);
    sendBuffer_[3] = std::uint8_t(counter_ >> 8);
    std::copy(slot.packet.begin(), slot.packet.end(), sendBuffer_.begin() + 4);
    ++counter_;
    const long sent = sendBytes(sendBuffer_.data(), sendBuffer_.size());
    if (sent == long(sendBuffer_.size())) {
        monitor_.traceData(frameKind_, korr::CommsDirection::Transmit, sendBuffer_.data(),
                           sendBuffer_.size());
        return 0;
    }
    if (sent < 0) {
        if (korr::platform::lastError() == korr::platform::WSAEWOULDBLOCK) {
            log(texts_.wouldBlock);
            return kXcpBusy | ecuerror::kTx;
        }
        logSystemError(korr::String(korr::translate(texts_.writeFailed)));
        return kXcpWriteFailed | ecuerror::kTx;
    }
    log(texts_.partial);
    return kXcpWriteFailed | ecuerror::kTx;
}

EcuError XcpTransportEthernet::receive(XcpReceiveRecord& record)
{
    record.packet.clear();
    if (!isOpen())
        return ecuerror::kAborted | ecuerror::kRx;
    const EcuError result = receiveFrame(record);
    return result ? (result | ecuerror::kRx) : 0;
}

EcuError XcpTransportEthernet::receiveFrame(XcpReceiveRecord& record)
{
    const long n = receiveBytes(receiveBuffer_.data(), receiveBuffer_.size());
    if (n < 0) {
        if (korr::platform::lastError() == korr::platform::WSAEWOULDBLOCK)
            return 1;
        logSystemError(korr::String(korr::translate(texts_.readFailed)));
        return kXcpReadFailed;
    }
    const auto length = std::size_t(n);
    if (length >= 4)
        monitor_.traceData(frameKind_, korr::CommsDirection::Receive, receiveBuffer_.data(),
                           length);
    const EcuError result = parseFrame(receiveBuffer_.data(), length, record);
    if (result == kXcpGenericError)
        log(texts_.tooShort);
    else if (result == kXcpReadFailed)
        log(texts_.split);
    return result;
}

EcuError XcpTransportEthernet::parseFrame(const std::uint8_t* bytes, std::size_t length,
                                          XcpReceiveRecord& record)
{
    record.packet.clear();
    if (length < 4)
        return kXcpGenericError;
    const std::size_t len = std::size_t(bytes[0]) | (std::size_t(bytes[1]) << 8);
    record.counter = std::uint16_t(bytes[2] | (bytes[3] << 8));
    if (length - 4 < len)
        return kXcpReadFailed;
    record.packet.assign(bytes + 4, bytes + 4 + len);
    return 0;
}

void XcpTransportEthernet::flush()
{
    // A stream the peer closed stays readable with nothing in it: stop there
    // rather than spin.
    while (isOpen() && readable())
        if (receiveBytes(receiveBuffer_.data(), receiveBuffer_.size()) <= 0)
            break;
}

korr::String XcpTransportEthernet::addressText(std::uint32_t address)
{
    return korr::String(L"%0.%1.%2.%3")
        .arg(unsigned(address >> 24))
        .arg(unsigned((address >> 16) & 0xFF))
        .arg(unsigned((address >> 8) & 0xFF))
        .arg(unsigned(address & 0xFF))
        .str();
}

void XcpTransportEthernet::log(const char* text) const
{
    monitor_.traceText(korr::String(korr::translate(text)));
}

void XcpTransportEthernet::log(const korr::String& text) const
{
    monitor_.traceText(text);
}

std::uint32_t XcpTransportEthernet::resolveRemoteHost() const
{
    log(korr::String(korr::translate("Resolving host: %0:%1"))
            .arg(settings_.host)
            .arg(unsigned(settings_.remotePort))
            .str());
    const std::uint32_t address = korr::platform::resolveIPv4(settings_.host);
    if (address == 0)
        log("Failed to resolve host");
    return address;
}

void XcpTransportEthernet::logSystemError(const korr::String& text) const
{
    const std::string system = korr::platform::winErrorSystemText(korr::platform::lastError());
    log(text + korr::String(L": ") + korr::String::fromUtf8(system));
}

} // namespace vellora
