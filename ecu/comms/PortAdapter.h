#pragma once
// vellora::comms::PortAdapter: a buffered port that joins the comms engine to
// a device-side thread (a simulated ECU, or a link that moves the bytes
// itself). The engine writes request bytes in and reads reply bytes out
// through the Port operations; the device side takes the request bytes with
// takeOutgoing and delivers reply bytes with deliverIncoming.
//
// Both buffers hold 4096 bytes. A read waits once, for n x 25 ms, for the n
// bytes it wants, then takes what is there; a write queues what fits. Their
// status words (also used by the Ethernet and HID adapters):
//   kCapacityExceeded  0x1000  more than 4096 bytes asked for or queued
//   kTimedOutEmpty     0x2000  timed out with no byte received
//   kTimedOutPartial   0x4000  timed out with some but not all bytes
//
// Threads: exactly two. The engine thread calls open .. wait, the device
// thread takeOutgoing, deliverIncoming and clearOutgoing. One mutex guards
// both buffers; the engine waits only on the read condition, the device side
// only on the write condition. Nothing here raises.
#include "core/ports/MonitoredPort.h"
#include "ecu/comms/Port.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace vellora::comms {

class PortAdapter : public Port
{
public:
    static constexpr std::size_t kBufferCapacity = 4096;
    static constexpr EcuError kCapacityExceeded = ecuerror::kOverrun;    // 0x1000
    static constexpr EcuError kTimedOutEmpty = ecuerror::kTimeout;       // 0x2000
    static constexpr EcuError kTimedOutPartial = ecuerror::kPartialRead; // 0x4000
    static constexpr unsigned kReadWaitPerByteMs = 25;
    static constexpr unsigned kTakeWaitMs = 100;
    static constexpr std::uint16_t kDefaultMonitorChannel = 10;

    PortAdapter();
    ~PortAdapter() override;
    PortAdapter(const PortAdapter&) = delete;
    PortAdapter& operator=(const PortAdapter&) = delete;

    // --- Engine side ---
    EcuError open() override { return 0; }
    EcuError close() override { return 0; }
    // Waits once, count x 25 ms, when fewer than `count` bytes are buffered,
    // then takes min(buffered, count). The checker is not consulted.
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  korr::PortCanRunChecker& checker) override;
    // A count of 0 answers 0 at once.
    EcuError readAppend(std::vector<std::uint8_t>& bytes, std::size_t count,
                        korr::PortCanRunChecker& checker) override;
    // An empty vector answers 0.
    EcuError write(const std::vector<std::uint8_t>& bytes) override;
    // Queues what fits; kCapacityExceeded when not all of it did.
    EcuError writeBlock(const std::uint8_t* data, std::size_t length,
                        std::size_t& written) override;
    // Empties the read buffer.
    void purge() override;
    // Sleeps the given time unless `noSleep` (with setEndReadsWhenDeviceIdle,
    // no longer than until the device side waits idle), then empties the read
    // buffer.
    void wait(unsigned milliseconds, bool noSleep, korr::PortCanRunChecker& checker) override;
    // Moves every buffered reply byte to the end of `bytes` without waiting
    // (for a caller that runs the device side itself); answers how many.
    std::size_t takeBuffered(std::vector<std::uint8_t>& bytes);
    // On (tests; off by default): a read or a wait also ends, a read with
    // what is there, once the device side waits for a new request with
    // nothing queued for it, as no byte can come before the next write.
    void setEndReadsWhenDeviceIdle(bool on);
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) override;

    // --- Device side ---
    // Waits once, up to 100 ms, when nothing is queued; then moves up to
    // `count` queued bytes to the end of `bytes`. True when exactly `count`
    // bytes were moved.
    bool takeOutgoing(std::vector<std::uint8_t>& bytes, std::size_t count);
    // Appends the bytes while the read buffer holds no more than 4096 (it may
    // so pass 4096). True while it still holds no more than 4096; once it
    // holds more, deliveries are refused until the engine has read it down.
    bool deliverIncoming(const std::vector<std::uint8_t>& bytes);
    // Empties the write buffer.
    void clearOutgoing();
    // The device side marks the time it waits for the first byte of a new
    // request (owing the engine nothing); taking request bytes clears it.
    void setDeviceIdle(bool idle);

    std::uint16_t monitorChannel() const { return channel_.load(std::memory_order_relaxed); }

protected:
    // Called after bytes were queued by a write (engine thread, no lock held).
    virtual void afterWrite() = 0;
    // Called at the start of every read (engine thread, no lock held).
    virtual void beforeRead() = 0;
    // Every wait of both sides: with `lock` held, waits on `condition` until
    // `ready` answers true or `ms` milliseconds passed; answers ready(). On
    // the system's steady clock; a test adapter may wait on a clock of its
    // own.
    virtual bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                         std::uint64_t ms, const std::function<bool()>& ready);

    void setMonitorChannelNumber(std::uint16_t channel)
    {
        channel_.store(channel, std::memory_order_relaxed);
    }
    const korr::PortMonitor& portMonitor() const { return monitor_; }

private:
    std::mutex mutex_;
    std::condition_variable readCondition_;
    std::condition_variable writeCondition_;
    std::vector<std::uint8_t> readBuffer_;
    std::vector<std::uint8_t> writeBuffer_;
    std::size_t wanted_ = 0;
    bool deviceIdle_ = false;
    bool endReadsWhenDeviceIdle_ = false;
    korr::PortMonitor monitor_;
    std::atomic<std::uint16_t> channel_{kDefaultMonitorChannel};
};

} // namespace vellora::comms
