#pragma once
// Background work for the tests of the processing queue: it records the
// channel each task was for and waits until the test opens the gate or the
// queue cancels it.
#include "analysis/logdata/LimitsThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace lumo::test {

// Work that records which channel it started on and waits until the test
// opens the gate or the queue cancels it.
class Gate
{
public:
    void work(const LimitThreadTask& task, const std::atomic<bool>& cancelled)
    {
        const std::string name = task.channel()->name().ToStdString();
        std::unique_lock<std::mutex> lock(mutex_);
        started_.push_back(name);
        changed_.notify_all();
        while (!open_ && !cancelled.load())
            changed_.wait_for(lock, std::chrono::milliseconds(1));
        if (cancelled.load())
            cancelled_.push_back(name);
        ++finished_;
        changed_.notify_all();
    }

    void waitStarted(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= n; });
    }
    void waitFinished(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return finished_ >= n; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> started()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    std::vector<std::string> cancelled()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::string> started_;
    std::vector<std::string> cancelled_;
    std::size_t finished_ = 0;
};

// A queue of one processor (two worker slots) running a gate's work.
inline LimitsWork gatedWork(Gate& gate)
{
    return [&gate](const LimitThreadTask& task, const std::atomic<bool>& cancelled) {
        gate.work(task, cancelled);
    };
}

} // namespace lumo::test
