#pragma once
// The process-wide queue of background channel processing: one task per
// channel whose statistics and limits are still to be computed, handed to a
// fixed pool of worker slots (twice the number of processors, at least 2).
// The data sources queue and unqueue their channels; a channel whose
// statistics someone asked for is urgent and goes first.
//
// Dispatch: tasks of channels that lost their source are dropped, never
// handed out. Work for a channel that is not urgent starts only while every
// worker is idle; an urgent one starts on any free worker.
//
// Locks: one mutex guards the tasks and the slots; handing a task to a
// worker and cancelling happen under it, the work itself outside it. The
// data sources call in with their own write lock held, so the queue never
// takes a data source lock under its own.
#include "analysis/logdata/LimitsThread.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace lumo {

class LogDataSource;

class ChannelProcessingQueue
{
public:
    // `processors` <= 0 asks the system. The work defaults to the
    // statistics scan (computeChannelLimits).
    explicit ChannelProcessingQueue(int processors = 0, LimitsWork work = {});
    ~ChannelProcessingQueue();
    ChannelProcessingQueue(const ChannelProcessingQueue&) = delete;
    ChannelProcessingQueue& operator=(const ChannelProcessingQueue&) = delete;

    // The process-wide queue, made on first use and shut down at exit.
    static ChannelProcessingQueue& instance();
    // Twice the processors, 2 when the count is not positive.
    static std::size_t slotsFor(int processors);

    // Replaces any task of the channel by a new one (at the front for an
    // urgent channel, else at the end), cancels work on it, dispatches.
    void queueChannel(const LogChannelPtr& channel);
    // Moves the channel's task to the front, then dispatches.
    void promoteChannel(const LogChannel* channel);
    // Drops the channel's task, cancels work on it, dispatches.
    void unqueueChannel(const LogChannel* channel);
    // Drops every task of the source's channels, cancels work on them and
    // waits until no worker is on one of them any more (a source going
    // away). Must not be called by a worker.
    void forgetSource(const LogDataSource* source);
    void dispatch();
    // Stops every worker and waits for each; the queue then takes nothing.
    void shutdown();

    std::size_t slotCount() const { return slotCount_; }
    // For tests and traces.
    std::vector<LogChannelPtr> queuedChannels() const;
    std::size_t busyWorkers() const;
    std::size_t startedWorkers() const;

private:
    friend class LimitsThread;

    void dispatchLocked();
    void cancelLocked(const LogChannel* channel);
    // A worker finished its task (called by it with the lock held).
    void workerDoneLocked();

    mutable std::mutex mutex_;
    std::condition_variable workerDone_;
    bool enabled_ = true;
    const std::size_t slotCount_;
    const LimitsWork work_;
    std::deque<LimitThreadTaskPtr> tasks_;
    std::vector<std::shared_ptr<LimitsThread>> workers_;
};

} // namespace lumo
