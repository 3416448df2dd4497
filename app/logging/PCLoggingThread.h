#pragma once
// The PC logging worker: takes the samples that the live-data thread pushes
// and writes them, stream by stream, into the log's file writer.
//
// Each stream has its own queue with one producer (the live-data thread)
// and one consumer (the worker): the producer appends a sample and publishes
// it with one release store, without a lock, a lookup in a map or a read-
// modify-write. Samples live in chunks; a full chunk is followed by a new
// one (from the worker's finished chunks when there is one), so a producer
// never waits for the disk. The worker takes what the queues hold every few
// milliseconds while samples come and writes it outside any lock. A stop
// request lets the worker drain every sample and marker pushed before it.
// The worker tells the main thread when it started and
// when it finished (with an error text, empty for a normal end); only then
// is the delegate called, on the main thread, apart from onStarting, which
// runs inside start.
//
// A write that fails in a stream ends the log with the file's error text
// (what was written stays in the file); a stream whose entries could not be
// created drops its samples.
#include "app/logging/PCLogTypes.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace txcore {

class PCLoggingDelegate;

// A run of queued samples of one stream.
struct PCLogSampleChunk
{
    static constexpr std::uint32_t kSamples = 512;
    // The samples are written before they are read: not cleared first.
    PCLogSampleChunk() {}
    std::atomic<PCLogSampleChunk*> next{nullptr};
    union {
        PCLogSample samples[kSamples];
    };
};

// The chunks the consumer finished, for the producer to fill again (fresh
// memory would cost the producer a page fault every few chunks). A stack
// with one taker (the producer) and one giver (the consumer), so a pop
// never meets a node that was taken and given back meanwhile. Holds at
// most kLimit chunks; the rest are freed.
class PCLogChunkPool
{
public:
    static constexpr std::uint32_t kLimit = 2048;

    PCLogChunkPool() = default;
    PCLogChunkPool(const PCLogChunkPool&) = delete;
    PCLogChunkPool& operator=(const PCLogChunkPool&) = delete;
    ~PCLogChunkPool();

    // The producer: a chunk with no next, from the pool or new.
    PCLogSampleChunk* take();
    // The consumer.
    void give(PCLogSampleChunk* chunk);

private:
    std::atomic<PCLogSampleChunk*> top_{nullptr};
    std::atomic<std::uint32_t> size_{0};
};

// The queue of one stream: one thread appends at a time (the producer), one
// takes (the consumer: the worker, or the main thread while no worker runs).
// Samples are counted from the first pushed, sample n living in chunk
// n / kChunkSamples; the producer publishes a sample by a release store of
// its count, after linking the next chunk when it starts one. A chunk the
// consumer has finished goes back to the pool.
class PCLogSampleQueue
{
public:
    static constexpr std::uint32_t kChunkSamples = PCLogSampleChunk::kSamples;

    PCLogSampleQueue(const PCLogChannelKey& key, PCLogChunkPool& pool);
    PCLogSampleQueue(const PCLogSampleQueue&) = delete;
    PCLogSampleQueue& operator=(const PCLogSampleQueue&) = delete;
    ~PCLogSampleQueue();

    const PCLogChannelKey& key() const { return key_; }

    // Producer.
    void push(const PCLogSample& sample)
    {
        if (tailCount_ == kChunkSamples)
            grow();
        // Field by field: a copy of the whole record would load it back
        // from the caller's partly written stack slot and stall.
        PCLogSample& slot = tail_->samples[tailCount_];
        slot.time = sample.time;
        slot.raw.value = sample.raw.value;
        slot.raw.length = sample.raw.length;
        ++tailCount_;
        // One producer: a plain store, no read-modify-write.
        pushed_.store(pushed_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Consumer: calls `write(first, n)` for each run of queued samples, in
    // order; a run is counted as taken once `write` returns. A throw leaves
    // the run queued.
    template <class Write>
    std::uint64_t take(Write&& write)
    {
        const std::uint64_t pushed = pushed_.load(std::memory_order_acquire);
        std::uint64_t taken = taken_.load(std::memory_order_relaxed);
        const std::uint64_t first = taken;
        while (taken < pushed) {
            std::uint32_t at = static_cast<std::uint32_t>(taken % kChunkSamples);
            if (at == 0 && taken != 0 && headCount_ == kChunkSamples) {
                // The producer linked the next chunk before it published
                // the first sample in it.
                Chunk* done = head_;
                head_ = head_->next.load(std::memory_order_relaxed);
                headCount_ = 0;
                pool_.give(done);
            }
            const std::uint64_t end = std::min<std::uint64_t>(pushed, taken - at + kChunkSamples);
            const std::uint32_t n = static_cast<std::uint32_t>(end - taken);
            write(&head_->samples[at], std::size_t(n));
            taken = end;
            headCount_ = at + n;
            taken_.store(taken, std::memory_order_relaxed);
        }
        return taken - first;
    }
    // Consumer: drops every queued sample.
    void discard()
    {
        take([](const PCLogSample*, std::size_t) {});
    }

    // Any thread: samples pushed and not yet taken (a snapshot).
    std::uint64_t length() const
    {
        const std::uint64_t taken = taken_.load(std::memory_order_relaxed);
        const std::uint64_t pushed = pushed_.load(std::memory_order_relaxed);
        return pushed > taken ? pushed - taken : 0;
    }

private:
    using Chunk = PCLogSampleChunk;
    void grow();

    // The producer's end, in the cache line of the key it checks.
    alignas(64) const PCLogChannelKey key_;
    std::uint32_t tailCount_ = 0;
    Chunk* tail_;
    std::atomic<std::uint64_t> pushed_{0};
    // The consumer's end.
    alignas(64) Chunk* head_;
    std::uint32_t headCount_ = 0;
    std::atomic<std::uint64_t> taken_{0};
    PCLogChunkPool& pool_;
};

class PCLoggingThread : public korr::Thread
{
public:
    PCLoggingThread();
    ~PCLoggingThread() override;

    // Main thread: stops and joins a running worker, drops samples that came
    // after the last one ended, takes the writer (not owned) and the
    // delegate, calls onStarting and starts the worker.
    void start(PCLogWriter* writer, PCLoggingDelegate* delegate);
    using korr::Thread::start;

    // The producer (one thread at a time, the live-data thread): queues a
    // sample while the worker runs (else drops it). `slot`, a small number
    // the caller gives each channel (its listener's serial), finds the
    // stream's queue without a lookup by key; a slot names the key it was
    // first used with until the key changes.
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
    void pushSample(const PCLogChannelKey& key, const PCLogSample& sample,
                    std::uint32_t slot = kNoSlot)
    {
        if (!isRunning())
            return;
        lastSampleTime_.store(sample.time * 1000, std::memory_order_relaxed);
        PCLogSampleQueue* queue = slot < bySlot_.size() ? bySlot_[slot] : nullptr;
        if (!queue || !(queue->key() == key))
            queue = queueFor(key, slot);
        queue->push(sample);
        // A worker that waits has seen no pending data; the first sample
        // after it took the queues wakes it.
        if (!dataPending_.load(std::memory_order_relaxed))
            wakeForData();
    }
    // Replaces the entry of the same key, or appends it. Kept between logs.
    void setChannel(const PCLogChannelEntry& entry);
    // Queues a marker for the worker.
    void addMarker(const PCLogMarker& marker);
    // Wakes the worker to see the cleared run flag.
    void requestStop() override;
    // Clears the run flag and wakes the worker; returns at once.
    void requestFinish();

    std::uint32_t queueLength() const;
    std::uint64_t lastSampleTime() const { return lastSampleTime_.load(std::memory_order_relaxed); }

    // Tests: run by the worker before each batch of samples it writes
    // (outside the lock, as the writing is).
    void setBatchHook(std::function<void()> hook) { batchHook_ = std::move(hook); }

    // Called on the main thread when the worker's notices arrive there
    // (posted by the worker; public for the handler's tests only).
    // Notices of an earlier run than the current one are ignored.
    void onStarted(std::uint64_t run);
    void onFinished(std::uint64_t run, const korr::String& error);

protected:
    void run() override;

private:
    // The producer's slow path: the key's queue (made on first use) under
    // the mutex, remembered for the slot.
    PCLogSampleQueue* queueFor(const PCLogChannelKey& key, std::uint32_t slot);
    void wakeForData();
    // Takes the queues made since the last call into the worker's list,
    // sorted by key (under the mutex).
    void adoptQueues();
    // Writes what every queue holds, streams in key order; the number of
    // samples taken.
    std::uint64_t writeSamples();
    void discardQueued();
    PCLoggingChannelState& streamFor(const PCLogChannelKey& key, std::uint32_t sampleLength);
    void logHistograms();

    // Guards queues_, queueIndex_, the marker lists and the channel table,
    // and pairs with wake_. The worker holds it only to take markers and new
    // queues; the producer only to make a queue or to wake the worker.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Before the queues, which give their chunks back to it as they go.
    PCLogChunkPool pool_;
    PCLogWriter* writer_ = nullptr;
    PCLoggingDelegate* delegate_ = nullptr;
    // Every queue ever made, in the order made; kept while the thread
    // object lives, so pointers to them stay valid.
    std::vector<std::unique_ptr<PCLogSampleQueue>> queues_;
    std::map<PCLogChannelKey, PCLogSampleQueue*> queueIndex_;
    // The worker's (and the main thread's while none runs): the queues it
    // knows, sorted by key.
    std::vector<PCLogSampleQueue*> sorted_;
    std::vector<PCLoggingChannelState> streams_;
    std::list<PCLogMarker> freeMarkers_;
    std::list<PCLogMarker> pendingMarkers_;
    std::vector<PCLogChannelEntry> channels_;
    std::function<void()> batchHook_;
    // Counts the starts; written by the main thread before the worker starts.
    std::uint64_t run_ = 0;

    // What the producer reads and writes with every sample, in a cache line
    // of its own. The producer's queues by slot (checked by key):
    static constexpr std::uint32_t kSlotLimit = 1u << 20;
    alignas(64) std::vector<PCLogSampleQueue*> bySlot_;
    std::atomic<std::uint64_t> lastSampleTime_{0};
    // Set by the producer when it queued a sample after the worker cleared
    // it (the worker writes it once a batch).
    std::atomic<bool> dataPending_{false};
    char pad_[64 - sizeof(bySlot_) - 16];
};

} // namespace txcore
