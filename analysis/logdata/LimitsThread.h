#pragma once
// The background workers of the channel processing queue: a LimitsThread
// takes one task at a time (a channel whose statistics and limits are to be
// computed), computes outside the queue's lock and then asks the queue for
// more work. The queue hands tasks over and cancels them under its lock.
#include "analysis/logdata/LogChannel.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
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
std::optional<LogChannel::Statistics> scanChannelStatistics(const LogChannel& channel,
                                                            const std::atomic<bool>& cancelled,
                                                            PeakBlockBuilder* peaks = nullptr);
// The scan above, its result handed to the channel (setStatistics with the
// automatic range, a flat range widened by widenFlatRange) together with
// its peak blocks (PeakBlocks.h) when the channel has enough samples.
void computeChannelLimits(const LimitThreadTask& task, const std::atomic<bool>& cancelled);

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
