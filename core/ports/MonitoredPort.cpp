#include "core/ports/MonitoredPort.h"

#include <algorithm>
#include <limits>
#include <string>

namespace korr {
namespace {

std::uint32_t bounded(std::size_t n)
{
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

PortMonitor::PortMonitor() : start_(std::chrono::steady_clock::now()) {}

void PortMonitor::setMonitor(std::shared_ptr<CaptureSink> sink)
{
    CriticalSection::ScopedLock guard(lock_);
    sink_.swap(sink);
    // The old sink is released outside the lock, with `sink`.
}

std::shared_ptr<CaptureSink> PortMonitor::monitor() const
{
    CriticalSection::ScopedLock guard(lock_);
    return sink_;
}

std::uint64_t PortMonitor::elapsedUs() const
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
}

void PortMonitor::write(const CaptureRecordInfo& info, const CaptureChunk* chunks,
                        std::uint32_t count) const
{
    const std::shared_ptr<CaptureSink> sink = monitor();
    if (sink && sink->isRunning())
        sink->write(info, chunks, count);
}

void PortMonitor::traceData(std::uint16_t channel, CommsDirection direction, const void* bytes,
                            std::size_t length) const
{
    const CaptureChunk chunk{bytes, bounded(length)};
    traceData(channel, direction, &chunk, 1);
}

void PortMonitor::traceData(std::uint16_t channel, CommsDirection direction,
                            const CaptureChunk* chunks, std::uint32_t count) const
{
    CaptureRecordInfo info;
    info.time = elapsedUs();
    info.type = direction == CommsDirection::Transmit ? kRecordTx : kRecordRx;
    info.dataKind = channel;
    write(info, chunks, count);
}

void PortMonitor::traceData(std::uint16_t channel, CommsDirection direction, const void* bytes,
                            std::size_t length, std::uint32_t identifier) const
{
    const CaptureChunk chunk{bytes, bounded(length)};
    CaptureRecordInfo info;
    info.time = elapsedUs();
    info.type = direction == CommsDirection::Transmit ? kRecordTx : kRecordRx;
    info.dataKind = channel;
    info.extra = identifier;
    write(info, &chunk, 1);
}

void PortMonitor::traceError(std::uint16_t, CommsDirection direction, std::uint32_t status) const
{
    static const char kError[] = "ERROR";
    CaptureRecordInfo info;
    info.time = elapsedUs();
    info.type = direction == CommsDirection::Transmit ? kRecordTxError : kRecordRxError;
    info.dataKind = kKindText;
    info.extra = status;
    const CaptureChunk chunk{kError, 5};
    write(info, &chunk, 1);
}

void PortMonitor::traceText(const String& text) const
{
    CaptureRecordInfo info;
    info.time = elapsedUs();
    info.type = kRecordInfo;
    info.dataKind = kKindText;
    const std::string utf8 = text.toUtf8();
    const CaptureChunk chunk{utf8.data(), bounded(utf8.size())};
    write(info, &chunk, 1);
}

void MonitoredPort::setMonitor(std::shared_ptr<CaptureSink> sink)
{
    CriticalSection::ScopedLock guard(lock_);
    monitor_.setMonitor(std::move(sink));
}

} // namespace korr
