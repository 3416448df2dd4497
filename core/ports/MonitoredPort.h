#pragma once
// The root of the device ports: a reference-counted, guarded object with the
// port's recursive lock, and the capture monitor through which every transfer
// can be recorded.
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/ports/CaptureSink.h"
#include "core/ports/CommsError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace korr {

// The capture monitor of one port. Records go to the sink only while one is
// set; each carries the microseconds since the monitor was made.
//
// Record kinds: data sent (type 1) and received (type 2) carry the bytes,
// with the channel number as their data kind; a failed send (7) or receive
// (8) carries the text "ERROR" as UTF-8 text (data kind 3) and the status
// word as its extra value; an information line (3) carries UTF-8 text.
class PortMonitor
{
public:
    static constexpr std::uint8_t kRecordTx = 1;
    static constexpr std::uint8_t kRecordRx = 2;
    static constexpr std::uint8_t kRecordInfo = 3;
    static constexpr std::uint8_t kRecordTxError = 7;
    static constexpr std::uint8_t kRecordRxError = 8;
    static constexpr std::uint16_t kKindText = 3;

    PortMonitor();
    PortMonitor(const PortMonitor&) = delete;
    PortMonitor& operator=(const PortMonitor&) = delete;

    void setMonitor(std::shared_ptr<CaptureSink> sink);
    // A copy of the sink (empty when none is set), taken under the holder's
    // lock so that the sink cannot be replaced or released while it is copied;
    // the copy keeps it alive while the caller writes.
    std::shared_ptr<CaptureSink> monitor() const;

    void traceData(std::uint16_t channel, CommsDirection direction, const void* bytes,
                   std::size_t length) const;
    // As traceData with the payload in several chunks.
    void traceData(std::uint16_t channel, CommsDirection direction, const CaptureChunk* chunks,
                   std::uint32_t count) const;
    // As traceData, with the frame's identifier as the record's extra value
    // (the capture's identifier field, which follows the data).
    void traceData(std::uint16_t channel, CommsDirection direction, const void* bytes,
                   std::size_t length, std::uint32_t identifier) const;
    // The channel is not stored: an error record's data kind marks its text.
    void traceError(std::uint16_t channel, CommsDirection direction, std::uint32_t status) const;
    void traceText(const String& text) const;

    std::uint64_t elapsedUs() const;

private:
    void write(const CaptureRecordInfo& info, const CaptureChunk* chunks,
               std::uint32_t count) const;

    mutable CriticalSection lock_;
    std::shared_ptr<CaptureSink> sink_;
    std::chrono::steady_clock::time_point start_;
};

class MonitoredPort : public RefCountedGuardedObject
{
public:
    MonitoredPort(const MonitoredPort&) = delete;
    MonitoredPort& operator=(const MonitoredPort&) = delete;

    // Under the port's lock.
    void setMonitor(std::shared_ptr<CaptureSink> sink);
    std::shared_ptr<CaptureSink> monitor() const { return monitor_.monitor(); }
    const PortMonitor& portMonitor() const { return monitor_; }

    // The number stamped into the port's data records; 0 until set (the
    // comms side's port adapters set 10).
    std::uint16_t monitorChannel() const { return channel_.load(std::memory_order_relaxed); }
    void setMonitorChannel(std::uint16_t channel)
    {
        channel_.store(channel, std::memory_order_relaxed);
    }

    CriticalSection& portLock() const { return lock_; }

protected:
    MonitoredPort() = default;
    ~MonitoredPort() override = default;

    void traceData(CommsDirection direction, const void* bytes, std::size_t length) const
    {
        if (length > 0)
            monitor_.traceData(monitorChannel(), direction, bytes, length);
    }
    void traceError(CommsDirection direction, std::uint32_t status) const
    {
        monitor_.traceError(monitorChannel(), direction, status);
    }

    mutable CriticalSection lock_;

private:
    PortMonitor monitor_;
    std::atomic<std::uint16_t> channel_{0};
};

} // namespace korr
