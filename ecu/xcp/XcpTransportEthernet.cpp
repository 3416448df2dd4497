#include "ecu/xcp/XcpTransportEthernet.h"

#include "platform/errors/WinError.h"
#include "platform/event/WakeEvent.h"
#include "platform/udp/UdpSocket.h"

#include <algorithm>
#include <chrono>

namespace vellora {
namespace {

constexpr EcuError kXcpWriteFailed = 18;
constexpr EcuError kXcpReadFailed = 23;
constexpr EcuError kXcpBusy = 28;
constexpr EcuError kXcpGenericError = 45;

} // namespace

XcpTransportEthernet::XcpTransportEthernet(const XcpEthernetSettings& settings, const Texts& texts)
    : settings_(settings), texts_(texts), wakeEvent_(std::make_unique<korr::platform::WakeEvent>())
{}

XcpTransportEthernet::~XcpTransportEthernet() = default;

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
        // The monitor reads an XCP packet: the frame's LEN and CTR stay out.
        monitor_.traceData(frameKind_, korr::CommsDirection::Transmit, sendBuffer_.data() + 4,
                           sendBuffer_.size() - 4);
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
    const bool mayWait = !record.doNotWait && record.waitMs != 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::min<std::uint32_t>(record.waitMs, 60000));
    // Right after a command goes out its reply is seldom there yet: a
    // receive that may wait waits first and reads once the socket is
    // readable, instead of a read that finds nothing before the wait.
    bool readableNow = false;
    // An awaited reply is first waited for in the read itself.
    bool waitInRead = record.replyAwaited;
    // A bounded number of reads per call, so that a flood of datagrams from
    // strangers cannot hold the worker here.
    for (int reads = 0;; ++reads) {
        if (takeFrame(record))
            return 0;
        if (reads == 256)
            return 1 | ecuerror::kRx;
        int readWaitMs = 0;
        if (mayWait && !readableNow) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return 1 | ecuerror::kRx;
            if (waitInRead) {
                waitInRead = false;
                readWaitMs = int(std::min<std::int64_t>(left.count(), kReplyWaitMs));
            } else if (!waitReadable(std::uint32_t(left.count()))) {
                return 1 | ecuerror::kRx;
            }
        }
        readableNow = false;
        const EcuError result = readMore(readWaitMs);
        if (result == 0) {
            // Bytes came: whatever else is there is read without a wait;
            // only part of a frame, or nothing more, waits again.
            readableNow = true;
            continue;
        }
        if (result != 1 || !mayWait)
            return result | ecuerror::kRx;
        // Nothing, or only part of a frame: wait for the rest until the
        // deadline or a wake.
    }
}

bool XcpTransportEthernet::takeFrame(XcpReceiveRecord& record)
{
    if (!frames_.next(frame_))
        return false;
    monitor_.traceData(frameKind_, korr::CommsDirection::Receive, frame_.packet.data(),
                       frame_.packet.size());
    record.counter = frame_.counter;
    record.packet.swap(frame_.packet);
    return true;
}

EcuError XcpTransportEthernet::readMore(int waitMs)
{
    const long n = waitMs > 0
                       ? receiveBytesWithin(receiveBuffer_.data(), receiveBuffer_.size(), waitMs)
                       : receiveBytes(receiveBuffer_.data(), receiveBuffer_.size());
    if (n < 0) {
        const auto error = korr::platform::lastError();
        if (error == korr::platform::WSAEWOULDBLOCK)
            return 1;
        logSystemError(korr::String(korr::translate(texts_.readFailed)));
        if (error == korr::platform::WSAECONNRESET) {
            // The slave closed the stream: a closed socket lets the master
            // open a new connection instead of reading an empty stream for
            // ever.
            frames_.clear();
            dropConnection();
        }
        return kXcpReadFailed;
    }
    if (n == 0)
        return isStream() ? 1 : 0; // a datagram not from the slave: dropped
    const std::size_t length = std::size_t(n);
    if (isStream()) {
        frames_.append(receiveBuffer_.data(), length);
        return 0;
    }
    // A datagram holds whole frames only: what follows the last one is
    // reported and dropped.
    std::size_t complete = 0;
    for (;;) {
        const std::size_t left = length - complete;
        if (left < XcpFrameReassembler::kHeaderSize)
            break;
        const std::size_t len = std::size_t(receiveBuffer_[complete]) |
                                (std::size_t(receiveBuffer_[complete + 1]) << 8);
        if (left - XcpFrameReassembler::kHeaderSize < len)
            break;
        complete += XcpFrameReassembler::kHeaderSize + len;
    }
    frames_.clear();
    frames_.append(receiveBuffer_.data(), complete);
    const std::size_t rest = length - complete;
    if (rest == 0)
        return 0;
    const EcuError result =
        rest < XcpFrameReassembler::kHeaderSize ? kXcpGenericError : kXcpReadFailed;
    log(result == kXcpGenericError ? texts_.tooShort : texts_.split);
    return complete > 0 ? 0 : result;
}

bool XcpTransportEthernet::waitReadable(std::uint32_t waitMs)
{
    const int socket = descriptor();
    if (socket < 0 || !wakeEvent_->isValid())
        return true;
    const int timeout = int(std::min<std::uint32_t>(waitMs, 60000));
    ++waitsBegun_;
    const int which = korr::platform::waitForAny({socket, wakeEvent_->fd()}, timeout);
    if (which == 1) {
        wakeEvent_->reset();
        return false;
    }
    // A wait that ran out found nothing: no read to make sure of it.
    return which != korr::platform::kWaitTimeout;
}

void XcpTransportEthernet::wake()
{
    wakeEvent_->set();
}

void XcpTransportEthernet::flush()
{
    frames_.clear();
    // A stream the peer closed stays readable with nothing in it: stop there
    // rather than spin.
    while (isOpen() && readable())
        if (receiveBytes(receiveBuffer_.data(), receiveBuffer_.size()) < 0)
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
    const std::uint32_t address = korr::platform::resolveIPv4Within(settings_.host, kOpenLimitMs);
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
