/*
 * Passes bytes between two threads through a read buffer and a write buffer under one mutex.
 * Request bytes go in through writeBlock and out through takeOutgoing; replies go in through
 * deliverIncoming and out through read or takeBuffered. A waiting read publishes the size it needs
 * in wanted_, which lets deliverIncoming wake it only when enough has arrived. The beforeRead and
 * afterWrite hooks run without the mutex, so a subclass may call the device-side methods from
 * them.
 */
#include "ecu/comms/PortAdapter.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vellora::comms {

PortAdapter::PortAdapter()
{
    readBuffer_.reserve(kBufferCapacity);
    writeBuffer_.reserve(kBufferCapacity);
}

PortAdapter::~PortAdapter() = default;

// Asking for 10 bytes waits at most 250 ms in total. If only 4 are there by then, those 4 are
// copied, got is 4 and the answer is kTimedOutPartial.
EcuError PortAdapter::read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                           korr::PortCanRunChecker&)
{
    beforeRead();
    std::size_t taken = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wanted_ = count;
        if (readBuffer_.size() < count) {
            // One timed wait: count x 25 ms, then whatever is there.
            waitFor(readCondition_, lock, std::uint64_t(count) * kReadWaitPerByteMs, [&] {
                // The second condition ends the wait early only if the device side is idle and has
                // no request bytes left to take, since a queued request could still produce a
                // reply.
                return readBuffer_.size() >= wanted_ ||
                       (endReadsWhenDeviceIdle_ && deviceIdle_ && writeBuffer_.empty());
            });
        }
        taken = std::min(readBuffer_.size(), count);
        if (taken) {
            std::copy_n(readBuffer_.begin(), taken, buffer);
            readBuffer_.erase(readBuffer_.begin(), readBuffer_.begin() + std::ptrdiff_t(taken));
        }
        // The size wanted is dropped under the same lock, so it does not outlive this read.
        wanted_ = 0;
    }
    if (taken)
        monitor_.traceData(monitorChannel(), korr::CommsDirection::Receive, buffer, taken);
    got = taken;
    // Tested after the copy, so an oversized request still delivers what was buffered and sets
    // got.
    if (count > kBufferCapacity)
        return kCapacityExceeded;
    if (taken == count)
        return 0;
    return taken ? kTimedOutPartial : kTimedOutEmpty;
}

EcuError PortAdapter::readAppend(std::vector<std::uint8_t>& bytes, std::size_t count,
                                 korr::PortCanRunChecker& checker)
{
    // Returning here also skips the beforeRead hook.
    if (count == 0)
        return 0;
    return Port::readAppend(bytes, count, checker);
}

EcuError PortAdapter::write(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return 0;
    std::size_t written = 0;
    return writeBlock(bytes.data(), bytes.size(), written);
}

EcuError PortAdapter::writeBlock(const std::uint8_t* data, std::size_t length,
                                 std::size_t& written)
{
    EcuError result = 0;
    std::size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t held = writeBuffer_.size();
        if (held >= kBufferCapacity) {
            result = kCapacityExceeded;
        } else {
            // With 4000 bytes held and 200 offered, 96 are queued, written is 96 and the answer is
            // kCapacityExceeded. The caller has to offer the rest again.
            queued = std::min(length, kBufferCapacity - held);
            if (queued < length)
                result = kCapacityExceeded;
            writeBuffer_.insert(writeBuffer_.end(), data, data + queued);
            // Traced with the lock held, so the request is recorded before the device side can
            // take it and answer.
            if (queued)
                monitor_.traceData(monitorChannel(), korr::CommsDirection::Transmit, data,
                                   queued);
        }
        written = queued;
        writeCondition_.notify_all();
    }
    // Called after the lock is released: the mutex is not recursive, and a hook that takes bytes
    // would deadlock on it.
    if (queued)
        afterWrite();
    return result;
}

void PortAdapter::purge()
{
    std::lock_guard<std::mutex> lock(mutex_);
    readBuffer_.clear();
}

void PortAdapter::setEndReadsWhenDeviceIdle(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    endReadsWhenDeviceIdle_ = on;
}

void PortAdapter::setDeviceIdle(bool idle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    deviceIdle_ = idle;
    // Going idle can satisfy the conditions in read and wait without a byte arriving, so they must
    // be woken to look again.
    if (idle)
        readCondition_.notify_all();
}

std::size_t PortAdapter::takeBuffered(std::vector<std::uint8_t>& bytes)
{
    std::size_t taken = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken = readBuffer_.size();
        bytes.insert(bytes.end(), readBuffer_.begin(), readBuffer_.end());
        readBuffer_.clear();
    }
    // The bytes just taken are the tail of the vector; what the caller already had there is not
    // traced.
    if (taken)
        monitor_.traceData(monitorChannel(), korr::CommsDirection::Receive,
                           bytes.data() + (bytes.size() - taken), taken);
    return taken;
}

void PortAdapter::wait(unsigned milliseconds, bool noSleep, korr::PortCanRunChecker&)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Arriving bytes do not end this wait. The mutex is free meanwhile, so replies can still be
    // delivered, and they are dropped with the rest below.
    if (!noSleep) {
        // Lets the line go quiet; it is once the device side waits idle.
        waitFor(readCondition_, lock, milliseconds,
                [&] { return endReadsWhenDeviceIdle_ && deviceIdle_ && writeBuffer_.empty(); });
    }
    readBuffer_.clear();
}

bool PortAdapter::waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          std::uint64_t ms, const std::function<bool()>& ready)
{
    return condition.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

void PortAdapter::setMonitor(std::shared_ptr<korr::qcap::Sink> monitor)
{
    monitor_.setMonitor(std::move(monitor));
}

bool PortAdapter::takeOutgoing(std::vector<std::uint8_t>& bytes, std::size_t count)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (writeBuffer_.empty())
        waitFor(writeCondition_, lock, kTakeWaitMs, [&] { return !writeBuffer_.empty(); });
    const std::size_t moved = std::min(writeBuffer_.size(), count);
    // Cleared under the same lock that empties the write buffer; otherwise a waiting read could
    // see an idle device and no queued request, and give up before the reply.
    if (moved)
        deviceIdle_ = false;
    bytes.insert(bytes.end(), writeBuffer_.begin(), writeBuffer_.begin() + std::ptrdiff_t(moved));
    writeBuffer_.erase(writeBuffer_.begin(), writeBuffer_.begin() + std::ptrdiff_t(moved));
    // With 3 bytes queued and 8 asked for, the 3 are moved and the answer is false, so a caller
    // collecting a whole request must keep them and ask for the other 5.
    return moved == count;
}

bool PortAdapter::deliverIncoming(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The limit is tested before appending: 4090 held plus 100 delivered makes 4190. That call
    // answers false although its bytes were kept; the next one answers false and keeps nothing.
    if (readBuffer_.size() > kBufferCapacity)
        return false;
    readBuffer_.insert(readBuffer_.end(), bytes.begin(), bytes.end());
    // While a read still lacks bytes it is left asleep. With no read waiting, wanted_ is 0 and the
    // notification has no effect on the buffers.
    if (readBuffer_.size() >= wanted_)
        readCondition_.notify_all();
    return readBuffer_.size() <= kBufferCapacity;
}

void PortAdapter::clearOutgoing()
{
    std::lock_guard<std::mutex> lock(mutex_);
    writeBuffer_.clear();
}

} // namespace vellora::comms
