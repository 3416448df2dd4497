#pragma once
// The script fuzz targets' watchdog: ends the isolate's script while a run
// takes longer than its limit, once at the deadline and again every tenth of
// a second after it (a run that started a deferred call after the first end
// is ended too), until the run is disarmed. One thread of its own.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <v8.h>

class ScriptWatchdog
{
public:
    ScriptWatchdog(v8::Isolate* isolate, std::chrono::milliseconds limit)
        : isolate_(isolate), limit_(limit), thread_([this] { watch(); })
    {}
    ~ScriptWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    void arm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + limit_;
        armed_ = true;
        wake_.notify_all();
    }
    void disarm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                isolate_->TerminateExecution();
                deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            }
        }
    }

    v8::Isolate* isolate_;
    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool quit_ = false;
    std::thread thread_;
};
