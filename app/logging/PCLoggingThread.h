#pragma once
// The PC logging worker: takes the samples that the live-data thread pushes
// and writes them, stream by stream, into the log's file writer.
//
// Producers append to the front map under a short spin lock (the queue
// lock, held for a push or a swap, never for writing); the worker swaps it
// with the back map every few milliseconds while samples come and writes
// outside the lock, so a producer never waits for the disk. A stop request lets the worker drain
// every sample and marker pushed before it. The worker tells the main thread when it started and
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
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace txcore {

class PCLoggingDelegate;

class PCLoggingThread : public korr::Thread
{
public:
    PCLoggingThread();
    ~PCLoggingThread() override;

    // Main thread: stops and joins a running worker, takes the writer (not
    // owned) and the delegate, calls onStarting and starts the worker.
    void start(PCLogWriter* writer, PCLoggingDelegate* delegate);
    using korr::Thread::start;

    // Any thread: queues a sample while the worker runs (else drops it).
    // `slot`, a small number the caller gives each channel (its listener's
    // serial), lets the queue find the stream without hashing the key.
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
    void pushSample(const PCLogChannelKey& key, const PCLogSample& sample,
                    std::uint32_t slot = kNoSlot);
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
    struct KeyHash
    {
        std::size_t operator()(const PCLogChannelKey& k) const
        {
            std::uint64_t h =
                (std::uint64_t(k.address) << 32) ^ (std::uint64_t(k.size) << 16) ^ k.page;
            h ^= h >> 33;
            h *= 0xff51afd7ed558ccdull;
            h ^= h >> 33;
            return static_cast<std::size_t>(h);
        }
    };
    // The samples of a batch by stream; the hash index finds a stream's list
    // without walking the tree, and `filled` names the lists that got samples
    // since the last batch, so the worker visits only those (in key order).
    // Lists are emptied, never removed, so the index stays valid.
    struct SampleMap
    {
        using Entry = std::pair<const PCLogChannelKey, std::vector<PCLogSample>>;
        void push(const PCLogChannelKey& key, const PCLogSample& sample, std::uint32_t slot)
        {
            Entry* entry = slot < bySlot.size() ? bySlot[slot] : nullptr;
            if (!entry || entry->first != key) {
                auto found = index.find(key);
                if (found != index.end()) {
                    entry = found->second;
                } else {
                    entry = &*byKey.try_emplace(key).first;
                    index.emplace(key, entry);
                }
                if (slot < kSlotLimit) {
                    if (slot >= bySlot.size())
                        bySlot.resize(slot + 1, nullptr);
                    bySlot[slot] = entry;
                }
            }
            if (entry->second.empty())
                filled.push_back(entry);
            entry->second.push_back(sample);
        }
        std::map<PCLogChannelKey, std::vector<PCLogSample>> byKey;
        std::unordered_map<PCLogChannelKey, Entry*, KeyHash> index;
        std::vector<Entry*> filled;
        // Entries by the callers' slot numbers (a cache: checked by key).
        static constexpr std::uint32_t kSlotLimit = 1u << 20;
        std::vector<Entry*> bySlot;
    };

    void writeSamples(SampleMap& back);
    PCLoggingChannelState& streamFor(const PCLogChannelKey& key, std::uint32_t sampleLength);
    void logHistograms();

    // Guards front_, back_'s swap, added_ and dataPending_; the mutex guards
    // the rest and pairs with wake_. The worker takes the queue lock inside
    // the mutex; a producer takes the mutex only to wake the worker.
    class QueueLock
    {
    public:
        void lock()
        {
            for (unsigned spins = 0; flag_.exchange(true, std::memory_order_acquire); ++spins) {
                if (spins >= 64)
                    std::this_thread::yield();
            }
        }
        void unlock() { flag_.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> flag_{false};
    };

    mutable std::mutex mutex_;
    mutable QueueLock queueLock_;
    std::condition_variable wake_;
    PCLogWriter* writer_ = nullptr;
    PCLoggingDelegate* delegate_ = nullptr;
    SampleMap front_;
    SampleMap back_;
    bool dataPending_ = false;
    std::vector<PCLoggingChannelState> streams_;
    std::uint32_t added_ = 0;
    std::atomic<std::uint32_t> queued_{0};
    std::list<PCLogMarker> freeMarkers_;
    std::list<PCLogMarker> pendingMarkers_;
    std::vector<PCLogChannelEntry> channels_;
    std::atomic<std::uint64_t> lastSampleTime_{0};
    std::function<void()> batchHook_;
    // Counts the starts; written by the main thread before the worker starts.
    std::uint64_t run_ = 0;
};

} // namespace txcore
