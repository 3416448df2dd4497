#pragma once
// The background workers of the channel processing queue: a LimitsThread
// takes one task at a time (a channel whose statistics and limits are to be
// computed), computes outside the queue's lock and then asks the queue for
// more work. The queue hands tasks over and cancels them under its lock.
#include "analysis/logdata/LogChannel.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace lumo {

class ChannelProcessingQueue;
class PeakBlockBuilder;

// One queued piece of work: the channel to process.
class LimitThreadTask
{
public:
    explicit LimitThreadTask(LogChannelPtr channel) : channel_(std::move(channel)) {}

    const LogChannelPtr& channel() const { return channel_; }
    // Someone asked for the channel's statistics (bit 15 of its flags).
    bool isUrgent() const;

private:
    LogChannelPtr channel_;
};

using LimitThreadTaskPtr = std::shared_ptr<LimitThreadTask>;

// The work a worker runs for a task; it returns early once `cancelled` is set.
using LimitsWork =
    std::function<void(const LimitThreadTask& task, const std::atomic<bool>& cancelled)>;

// The channel's statistics scan (LogChannel::scanStatistics) in blocks of
// 512 samples, 1024 for an urgent channel; it stops once `cancelled` is set.
std::optional<LogChannel::Statistics> scanChannelStatistics(
    const LogChannel& channel, const std::atomic<bool>& cancelled,
    PeakBlockBuilder* peaks = nullptr,
    const LogChannel::ProvisionalStatistics& provisional = nullptr,
    std::chrono::steady_clock::duration provisionalInterval = LogChannel::kProvisionalInterval);
// The scan above, its result handed to the channel (setStatistics with the
// automatic range, a flat range widened by widenFlatRange) together with
// its peak blocks (PeakBlocks.h) when the channel has enough samples.
// During a long scan the figures so far reach the channel every
// `provisionalInterval` (the first at once) as provisional limits: the
// statistics without the automatic range, which only the final figures set,
// so that a scan that is cancelled leaves the channel to be scanned again.
// A channel whose source went or whose definition changed (dirty) ends the
// scan there.
// A channel whose description asks for no automatic range has its declared
// range as its limits (the description's display bounds): nothing is
// stored over its statistics, and its samples are walked only for the peak
// blocks, when it has enough samples for them and no peak data yet.
// Provisional limits of a scan still running: the figures so far stored as
// the channel's statistics (a flat range widened), its automatic range left
// unset. False, with nothing stored, once the channel lost its source or its
// definition changed (dirty): the scan ends.
bool publishProvisionalLimits(LogChannel& channel, const LogChannel::Statistics& sofar);
void computeChannelLimits(
    const LimitThreadTask& task, const std::atomic<bool>& cancelled,
    std::chrono::steady_clock::duration provisionalInterval = LogChannel::kProvisionalInterval);

class LimitsThread : public korr::Thread
{
public:
    static constexpr std::uint32_t kBlockSize = 512;
    static constexpr std::uint32_t kUrgentBlockSize = 1024;

    explicit LimitsThread(ChannelProcessingQueue& queue);
    ~LimitsThread() override;

    // Each of these only under the queue's lock.
    bool isBusyLocked() const { return task_ != nullptr; }
    const LimitThreadTaskPtr& taskLocked() const { return task_; }
    // Takes the task (the worker is idle) and wakes the thread.
    void assignLocked(LimitThreadTaskPtr task);
    // Tells the running work to stop early.
    void cancelLocked() { cancelled_.store(true, std::memory_order_release); }
    // Clears the run flag and wakes the thread; join() then waits for it.
    void haltLocked();

    void requestStop() override;

protected:
    void run() override;

private:
    ChannelProcessingQueue& queue_;
    std::condition_variable wake_;
    LimitThreadTaskPtr task_;
    std::atomic<bool> cancelled_{false};
};

} // namespace lumo
