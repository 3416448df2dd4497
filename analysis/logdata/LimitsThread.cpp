#include "analysis/logdata/LimitsThread.h"

#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/ValueStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

constexpr std::uint32_t kStatisticsRequested = 1u << 15;

} // namespace

bool LimitThreadTask::isUrgent() const
{
    const LogChannelInfoPtr description = channel_ ? channel_->description() : nullptr;
    return description && (description->flags & kStatisticsRequested) != 0;
}

std::optional<LogChannel::Statistics> scanChannelStatistics(const LogChannel& channel,
                                                            const std::atomic<bool>& cancelled)
{
    const LogChannelInfoPtr description = channel.description();
    if (!description || !(description->flags & LogChannelInfoFields::kAutoRange) ||
        description->storedMinimum < description->storedMaximum)
        return std::nullopt;
    const bool urgent = (description->flags & kStatisticsRequested) != 0;
    const std::uint32_t blockSize =
        urgent ? LimitsThread::kUrgentBlockSize : LimitsThread::kBlockSize;

    SampleCursor cursor(LogChannelPtr(const_cast<LogChannel*>(&channel)), blockSize);
    ValueStatistics statistics;
    DecimalsEstimate decimals;
    decimals.last = 0.0;
    decimals.divisor = 100'000'000;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    const auto stopped = [&] {
        return cancelled.load(std::memory_order_acquire) || channel.isSourceGone();
    };
    if (stopped())
        return std::nullopt;
    cursor.seekIndex(0);
    std::uint32_t inBlock = 0;
    while (cursor.hasCurrent()) {
        const double x = cursor.currentValue();
        if (!std::isnan(x)) {
            statistics.add(x);
            decimals.add(x);
            low = std::min(low, x);
            high = std::max(high, x);
        }
        if (++inBlock == blockSize) {
            inBlock = 0;
            if (stopped())
                return std::nullopt;
        }
        cursor.advance();
    }
    if (stopped())
        return std::nullopt;
    statistics.finish();

    LogChannel::Statistics result;
    if (statistics.count > 0)
        result.range = {low, high};
    result.decimals = decimals.divisor >= 2 ? decimals.decimals : -1;
    result.mean = statistics.mean;
    result.standardDeviation = statistics.standardDeviation;
    return result;
}

void computeChannelLimits(const LimitThreadTask& task, const std::atomic<bool>& cancelled)
{
    const LogChannelPtr& channel = task.channel();
    if (!channel)
        return;
    std::optional<LogChannel::Statistics> result;
    try {
        result = scanChannelStatistics(*channel, cancelled);
    } catch (const std::exception&) {
        // A channel whose samples cannot be read keeps no statistics; the
        // worker goes on with the next channel.
        return;
    }
    if (result)
        channel->setStatistics(result->range, result->decimals, true, result->mean,
                               result->standardDeviation);
}

// ---- The worker ----

LimitsThread::LimitsThread(ChannelProcessingQueue& queue) : queue_(queue) {}

LimitsThread::~LimitsThread()
{
    stop();
}

void LimitsThread::assignLocked(LimitThreadTaskPtr task)
{
    cancelled_.store(false, std::memory_order_release);
    task_ = std::move(task);
    wake_.notify_one();
}

void LimitsThread::haltLocked()
{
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
            wake_.wait(lock);
            continue;
        }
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
        task_.reset();
        queue_.workerDoneLocked();
    }
}

} // namespace lumo
