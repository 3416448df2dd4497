#pragma once
// A serial port driven by an I/O worker thread of its own: the worker reads
// continuously into a receive queue and writes queued buffers one after the
// other. Its signals are emitted on the main thread.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/ports/CommsError.h"
#include "core/ports/SerialSettings.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korr {

// The queue of what the worker read: at most kLimit entries of up to
// kChunkSize bytes. When it is full, one entry with ErrorOverrun and no bytes
// is added, and further chunks are dropped until entries are taken.
class SerialReceiveQueue
{
public:
    static constexpr std::size_t kChunkSize = 1024;
    static constexpr std::size_t kLimit = 4096;

    struct Entry
    {
        std::vector<std::uint8_t> bytes;
        CommsErrors error;
    };

    // True when an entry was queued (the chunk, or the overflow entry).
    bool push(std::vector<std::uint8_t> bytes, CommsErrors error);
    // The oldest entry, or one with neither bytes nor error.
    Entry take();
    std::size_t size() const { return entries_.size(); }

private:
    std::deque<Entry> entries_;
};

class SerialPortAsync : public GuardedObject
{
public:
    using Received = SerialReceiveQueue::Entry;

    SerialPortAsync();
    ~SerialPortAsync() override;
    SerialPortAsync(const SerialPortAsync&) = delete;
    SerialPortAsync& operator=(const SerialPortAsync&) = delete;

    // Closes first when open. ErrorInvalidPort when the device does not
    // open; ErrorInvalidSettings (the device closed again) when a setting is
    // refused; otherwise the worker starts reading and the result is 0.
    CommsErrors open(const std::string& device, const SerialPortBase::Settings& settings);
    bool isOpen() const;
    // Stops the worker's I/O and closes the device; nothing when closed.
    void close();

    // The worker applies a copy, also while open.
    void setSettings(const SerialPortBase::Settings& settings);
    // Drops the queued output and has the worker give up the write and read
    // in progress; given-up transfers report nothing, and reading starts again.
    void cancelPending();
    // Queues a copy; `written` reports it when the worker has written it.
    void write(const std::vector<std::uint8_t>& bytes);
    // The oldest entry of the receive queue.
    Received takeReceived();

    // On the main thread: bytes written and 0, or ErrorIo when the write failed.
    Signal<unsigned, SerialPortError> written;
    // On the main thread, after the worker queued an entry.
    Signal<> dataReady;

private:
    struct Worker;
    void stopWorker();

    mutable std::mutex lock_;
    SerialReceiveQueue received_;
    std::unique_ptr<Worker> worker_;
};

} // namespace korr
