#include "analysis/logdata/ChannelProcessingQueue.h"

#include <algorithm>
#include <thread>

namespace lumo {

namespace {

bool isGone(const LimitThreadTaskPtr& task)
{
    return !task->channel() || task->channel()->isSourceGone();
}

} // namespace

std::size_t ChannelProcessingQueue::slotsFor(int processors)
{
    return processors > 0 ? 2 * std::size_t(processors) : 2;
}

ChannelProcessingQueue::ChannelProcessingQueue(int processors, LimitsWork work)
    : slotCount_(slotsFor(processors > 0 ? processors
                                         : static_cast<int>(std::thread::hardware_concurrency()))),
      work_(std::move(work))
{}

ChannelProcessingQueue::~ChannelProcessingQueue()
{
    shutdown();
}

ChannelProcessingQueue& ChannelProcessingQueue::instance()
{
    static ChannelProcessingQueue queue;
    return queue;
}

void ChannelProcessingQueue::queueChannel(const LogChannelPtr& channel)
{
    if (!channel)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!enabled_)
        return;
    std::erase_if(tasks_, [&](const LimitThreadTaskPtr& t) { return t->channel() == channel; });
    auto task = std::make_shared<LimitThreadTask>(channel);
    if (task->isUrgent())
        tasks_.push_front(std::move(task));
    else
        tasks_.push_back(std::move(task));
    cancelLocked(channel.get());
    dispatchLocked();
}

void ChannelProcessingQueue::promoteChannel(const LogChannel* channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!enabled_)
        return;
    const auto found = std::find_if(tasks_.begin(), tasks_.end(),
                                    [&](const auto& t) { return t->channel().get() == channel; });
    if (found != tasks_.end() && found != tasks_.begin()) {
        LimitThreadTaskPtr task = *found;
        tasks_.erase(found);
        tasks_.push_front(std::move(task));
    }
    dispatchLocked();
}

void ChannelProcessingQueue::unqueueChannel(const LogChannel* channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!enabled_)
        return;
    std::erase_if(tasks_, [&](const auto& t) { return t->channel().get() == channel; });
    cancelLocked(channel);
    dispatchLocked();
}

void ChannelProcessingQueue::forgetSource(const LogDataSource* source)
{
    const auto ofSource = [source](const LimitThreadTaskPtr& task) {
        return task && task->channel() && task->channel()->source() == source;
    };
    std::unique_lock<std::mutex> lock(mutex_);
    std::erase_if(tasks_, ofSource);
    const auto working = [&] {
        for (const auto& worker : workers_) {
            if (worker && ofSource(worker->taskLocked())) {
                worker->cancelLocked();
                return true;
            }
        }
        return false;
    };
    while (working())
        workerDone_.wait(lock);
}

void ChannelProcessingQueue::cancelLocked(const LogChannel* channel)
{
    for (const auto& worker : workers_) {
        if (worker && worker->taskLocked() && worker->taskLocked()->channel().get() == channel)
            worker->cancelLocked();
    }
}

void ChannelProcessingQueue::dispatch()
{
    std::lock_guard<std::mutex> lock(mutex_);
    dispatchLocked();
}

void ChannelProcessingQueue::dispatchLocked()
{
    if (!enabled_)
        return;
    while (!tasks_.empty() && isGone(tasks_.front()))
        tasks_.pop_front();
    if (tasks_.empty())
        return;
    if (!tasks_.front()->isUrgent()) {
        for (const auto& worker : workers_) {
            if (worker && worker->isBusyLocked())
                return;
        }
    }
    if (workers_.size() < slotCount_)
        workers_.resize(slotCount_);
    for (std::size_t round = 0; round < slotCount_ && !tasks_.empty(); ++round) {
        LimitsThread* chosen = nullptr;
        for (auto& slot : workers_) {
            if (!slot) {
                slot = std::make_shared<LimitsThread>(*this);
                slot->start();
                chosen = slot.get();
                break;
            }
        }
        if (!chosen) {
            for (const auto& worker : workers_) {
                if (!worker->isBusyLocked())
                    chosen = worker.get();
            }
        }
        if (!chosen)
            return;
        while (!tasks_.empty() && isGone(tasks_.front()))
            tasks_.pop_front();
        if (tasks_.empty())
            return;
        chosen->assignLocked(std::move(tasks_.front()));
        tasks_.pop_front();
    }
}

void ChannelProcessingQueue::workerDoneLocked()
{
    workerDone_.notify_all();
    dispatchLocked();
}

void ChannelProcessingQueue::shutdown()
{
    std::vector<std::shared_ptr<LimitsThread>> stopping;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        enabled_ = false;
        tasks_.clear();
        for (auto& worker : workers_) {
            if (worker) {
                worker->haltLocked();
                stopping.push_back(std::move(worker));
            }
        }
        workers_.clear();
        workerDone_.notify_all();
    }
    // The workers take the lock to finish their task: join them outside it.
    for (const auto& worker : stopping)
        worker->join();
}

std::vector<LogChannelPtr> ChannelProcessingQueue::queuedChannels() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<LogChannelPtr> out;
    for (const auto& task : tasks_)
        out.push_back(task->channel());
    return out;
}

std::size_t ChannelProcessingQueue::busyWorkers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::size_t(std::count_if(workers_.begin(), workers_.end(),
                                     [](const auto& w) { return w && w->isBusyLocked(); }));
}

std::size_t ChannelProcessingQueue::startedWorkers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::size_t(std::count_if(workers_.begin(), workers_.end(),
                                     [](const auto& w) { return w != nullptr; }));
}

} // namespace lumo
