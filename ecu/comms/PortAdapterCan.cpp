/*
 * Presents a CAN link as a plain byte stream. writeBlock cuts the bytes into frames of up to 8
 * under the transmit id; read joins the payloads of frames that carry the receive id and ignores
 * the others. Payload bytes beyond what a read asked for stay in buffer_, from head_ on, and are
 * served first by the next read. open and purge discard them, so an old reply does not run into a
 * new one.
 */
#include "ecu/comms/PortAdapterCan.h"

#include "core/ports/CanPort.h"
#include "ecu/comms/PortStatusMap.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vellora::comms {
namespace {

using CanClock = std::chrono::steady_clock;

long long canElapsedMs(CanClock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(CanClock::now() - since).count();
}

} // namespace

PortAdapterCan::PortAdapterCan(korr::RefCountedGuardedPtr<korr::CanPort> port,
                               const CanLinkSettings& settings)
    : port_(std::move(port)), settings_(settings), watch_(CanClock::now())
{
    buffer_.reserve(64);
    if (port_)
        port_->setMonitorChannel(10);
}

PortAdapterCan::~PortAdapterCan() = default;

EcuError PortAdapterCan::open()
{
    if (!port_)
        return ecuerror::kInvalidPort;
    // Bytes left from an earlier session must not be taken as the start of the first reply.
    buffer_.clear();
    head_ = 0;
    const EcuError result = mapCanStatus(port_->open(settings_.bitRate, settings_.bitRate), 0);
    if (result == 0) {
        const korr::PortMonitor& monitor = port_->portMonitor();
        monitor.traceText(korr::String(korr::translate("RX: %0, TX: %1"))
                              .arg(korr::CanId(settings_.receiveId).text())
                              .arg(korr::CanId(settings_.transmitId).text())
                              .str());
        monitor.traceText(
            korr::String(korr::translate("Rate: %0")).arg(unsigned(settings_.bitRate)).str());
    }
    return result;
}

EcuError PortAdapterCan::close()
{
    if (port_)
        port_->close();
    return 0;
}

// Taking bytes only moves head_; storage is reset once all are used. After an 8-byte payload and a
// read of 3, head_ is 3 and 5 bytes remain. Callers rely on head_ never passing the buffer's size.
std::size_t PortAdapterCan::takeBuffered(std::uint8_t* buffer, std::size_t count)
{
    const std::size_t n = std::min(count, buffer_.size() - head_);
    if (n) {
        std::memcpy(buffer, buffer_.data() + head_, n);
        head_ += n;
    }
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    }
    return n;
}

EcuError PortAdapterCan::read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                              korr::PortCanRunChecker& checker)
{
    got = 0;
    if (!port_)
        return ecuerror::kInvalidPort | ecuerror::kRx;
    // One clock covers the whole read, however many frames it needs.
    watch_ = CanClock::now();
    got = takeBuffered(buffer, count);
    const korr::CanId receive(settings_.receiveId);
    EcuError error = 0;
    while (got < count) {
        // Stopping here leaves error at 0, so a caller must compare got with count to notice a
        // read that was cut short.
        if (!checker.canRun())
            break;
        const long long left = static_cast<long long>(timeoutMs_) - canElapsedMs(watch_);
        korr::CanFrame frame;
        std::uint64_t stamp = 0;
        // At least 1 ms is passed even when the time is used up, so the port is polled once more
        // before the time-out is declared.
        const unsigned status = port_->read(frame, stamp, unsigned(std::max(1LL, left)));
        if (status == 0) {
            if (receive.matches(frame)) {
                const std::size_t length = std::min<std::size_t>(frame.length, 8);
                buffer_.insert(buffer_.end(), frame.data, frame.data + length);
                // Only what is still missing is copied: if 2 bytes are wanted and the frame brings
                // 8, the other 6 wait in buffer_.
                got += takeBuffered(buffer + got, count - got);
            }
            continue;
        }
        // Any status without the NothingRead bit is a real failure: the port's input is flushed
        // and the read ends with the mapped error. Bytes already copied remain counted in got.
        if (!(status & korr::CanStatus::NothingRead)) {
            error = mapCanStatus(status, ecuerror::kRx);
            port_->flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            break;
        }
        if (canElapsedMs(watch_) > static_cast<long long>(timeoutMs_)) {
            error = ecuerror::kTimeout;
            break;
        }
    }
    return error ? (error | ecuerror::kRx) : 0;
}

EcuError PortAdapterCan::writeBlock(const std::uint8_t* data, std::size_t length,
                                    std::size_t& written)
{
    written = 0;
    if (!port_)
        return ecuerror::kInvalidPort | ecuerror::kTx;
    const korr::CanId transmit(settings_.transmitId);
    // A single deadline for all frames, so a long block does not get a fresh time-out with each
    // frame.
    const auto deadline = CanClock::now() + std::chrono::milliseconds(timeoutMs_);
    korr::PortCanRunCheckerAlways always;
    korr::PortCanRunChecker& checker = writeChecker_ ? *writeChecker_ : always;
    while (written < length) {
        korr::CanFrame frame;
        frame.id = transmit.id();
        frame.type = transmit.frameType();
        // A block of 20 bytes goes out as frames of 8, 8 and 4; short frames are not padded.
        frame.length = static_cast<std::uint8_t>(std::min<std::size_t>(8, length - written));
        std::memcpy(frame.data, data + written, frame.length);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CanClock::now())
                .count();
        // Once the deadline has passed the time left is clamped to 0, as a negative value would
        // turn into a huge unsigned wait.
        const unsigned status =
            port_->writeWithin(frame, unsigned(std::max(0LL, (long long)left)), checker);
        if (status != 0)
            break;
        // Counted only after the port accepted the frame, so written is always the length of the
        // part that was sent.
        written += frame.length;
    }
    // Whatever stopped the loop, the answer is the same word, 0x2004000, even when no frame went
    // out; written tells how far it got.
    return written < length ? (ecuerror::kTx | ecuerror::kPartialRead) : 0;
}

void PortAdapterCan::purge()
{
    // Both places are emptied: the rest of a partly read frame here, and the frames still waiting
    // in the port.
    buffer_.clear();
    head_ = 0;
    if (port_)
        port_->flush();
}

void PortAdapterCan::wait(unsigned, bool, korr::PortCanRunChecker&)
{
    // The pause is a fixed 10 ms whatever time is asked for. It comes before the purge so that
    // frames arriving during it are dropped too.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    purge();
}

void PortAdapterCan::setMonitor(std::shared_ptr<korr::qcap::Sink> monitor)
{
    if (port_)
        port_->setMonitor(std::move(monitor));
}

bool PortAdapterCan::isPresent()
{
    return port_ && port_->isHealthy();
}

void PortAdapterCan::setMonitorChannel(std::uint16_t channel)
{
    if (port_)
        port_->setMonitorChannel(channel);
}

} // namespace vellora::comms
