/*
 * Computes the statistics, limits and peak blocks of log channels on background workers. The queue
 * hands a worker one task through assignLocked; run() carries it out with the queue's lock
 * released, then clears it and reports back under the lock. The task pointer and the wake-ups
 * belong to that one lock, while the cancel flag is atomic so that a scan can poll it without
 * locking. computeChannelLimits stores provisional limits while the scan runs and the final
 * figures and peak blocks after it.
 */
#include "analysis/logdata/LimitsThread.h"

#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/PeakBlocks.h"
#include "analysis/logdata/TaskProgress.h"

namespace lumo {

bool LimitThreadTask::isUrgent() const
{
    const LogChannelInfoPtr description = channel_ ? channel_->description() : nullptr;
    return description && (description->flags & LogChannelInfoFields::kStatisticsRequested) != 0;
}

std::optional<LogChannel::Statistics>
scanChannelStatistics(const LogChannel& channel, const std::atomic<bool>& cancelled,
                      PeakBlockBuilder* peaks, const LogChannel::ProvisionalStatistics& provisional,
                      std::chrono::steady_clock::duration provisionalInterval)
{
    const LogChannelInfoPtr description = channel.description();
    const bool urgent =
        description && (description->flags & LogChannelInfoFields::kStatisticsRequested) != 0;
    return channel.scanStatistics(urgent ? LimitsThread::kUrgentBlockSize
                                         : LimitsThread::kBlockSize,
                                  &cancelled, peaks, provisional, provisionalInterval);
}

bool publishProvisionalLimits(LogChannel& channel, const LogChannel::Statistics& sofar)
{
    // Returning false makes the scan end without a result, so the final store in
    // computeChannelLimits is skipped as well.
    if (channel.isSourceGone() || channel.isDirty())
        return false;
    channel.setStatistics(widenFlatRange(sofar.range.first, sofar.range.second), sofar.decimals,
                          false, sofar.mean, sofar.standardDeviation);
    return true;
}

void computeChannelLimits(const LimitThreadTask& task, const std::atomic<bool>& cancelled,
                          std::chrono::steady_clock::duration provisionalInterval)
{
    const LogChannelPtr& channel = task.channel();
    if (!channel)
        return;
    TaskProgressScope progress(
        korr::String(korr::translate("Calculate Limits: %0")).arg(channel->name()));
    std::optional<LogChannel::Statistics> result;
    PeakBlockBuilder peaks(peakBlockSize(channel->sampleCount()));
    const LogChannelInfoPtr description = channel->description();
    if (description && !(description->flags & LogChannelInfoFields::kAutoRange)) {
        // The declared range stands; the samples give only the peak blocks.
        if (!peaks.active() || channel->peakBucketSize() > 0)
            return;
        try {
            // The last argument lets the scan run on a channel without the automatic range flag,
            // for which it would otherwise return at once.
            result = channel->scanStatistics(LimitsThread::kBlockSize, &cancelled, &peaks, nullptr,
                                             provisionalInterval, true);
        } catch (const std::exception&) {
            return;
        }
        if (result && !cancelled.load(std::memory_order_acquire) && !channel->isDirty())
            channel->replacePeakData(peaks.finish());
        progress.setProgress(1.0);
        return;
    }
    try {
        const auto provisional = [&](const LogChannel::Statistics& sofar) {
            return publishProvisionalLimits(*channel, sofar);
        };
        result =
            scanChannelStatistics(*channel, cancelled, &peaks, provisional, provisionalInterval);
    } catch (const std::exception&) {
        // A channel whose samples cannot be read keeps no statistics; the
        // worker goes on with the next channel.
        return;
    }
    // No result also covers a scan cut short; provisional limits it already stored stay on the
    // channel.
    if (!result)
        return;
    // A flat channel still gets a range a view can draw in.
    const auto range = peaks.valueCount() > 0
                           ? widenFlatRange(result->range.first, result->range.second)
                           : result->range;
    // If no value was counted, the result's default range is stored as it is, because widening
    // would invent limits for a channel without data.
    channel->setStatistics(range, result->decimals, true, result->mean, result->standardDeviation);
    if (peaks.active() && !cancelled.load(std::memory_order_acquire) && !channel->isDirty())
        channel->replacePeakData(peaks.finish());
    progress.setProgress(1.0);
}

// ---- The worker ----

LimitsThread::LimitsThread(ChannelProcessingQueue& queue) : queue_(queue) {}

LimitsThread::~LimitsThread()
{
    // Stopping belongs here, while wake_ and task_ still exist, because run() uses both.
    stop();
}

void LimitsThread::assignLocked(LimitThreadTaskPtr task)
{
    // A cancellation left over from the previous task must go first, or the new scan would stop at
    // its first check.
    cancelled_.store(false, std::memory_order_release);
    task_ = std::move(task);
    wake_.notify_one();
}

void LimitsThread::haltLocked()
{
    // The flag changes before the wake-up, so a woken worker finds it cleared when it tests its
    // loop condition.
    clearRunFlag();
    cancelled_.store(true, std::memory_order_release);
    wake_.notify_all();
}

void LimitsThread::requestStop()
{
    std::lock_guard<std::mutex> lock(queue_.mutex_);
    cancelled_.store(true, std::memory_order_release);
    wake_.notify_all();
}

void LimitsThread::run()
{
    korr::setCurrentThreadName("LimitsThread");
    std::unique_lock<std::mutex> lock(queue_.mutex_);
    while (isRunning()) {
        if (!task_) {
            // Going back to the loop's head tests the run flag and the task again, which also
            // covers spurious wake-ups.
            wake_.wait(lock);
            continue;
        }
        // This copy keeps the task alive while the lock is released; task_ stays set meanwhile, so
        // the worker still counts as busy.
        const LimitThreadTaskPtr task = task_;
        lock.unlock();
        try {
            if (queue_.work_)
                queue_.work_(*task, cancelled_);
            else
                computeChannelLimits(*task, cancelled_);
        } catch (const std::exception&) {
            // Work that fails leaves its channel as it was; one bad channel
            // never ends the worker (and with it the process).
        }
        lock.lock();
        // The task goes before the queue is told, so that the queue finds this worker idle and can
        // assign the next one.
        task_.reset();
        queue_.workerDoneLocked();
    }
}

} // namespace lumo
