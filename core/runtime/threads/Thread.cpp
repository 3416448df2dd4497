#include "core/runtime/threads/Thread.h"

#include "core/foundation/base/Logger.h"
#include "platform/clock/Clock.h"
#include "platform/thread/ThreadId.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <wx/thread.h>

namespace korr {

Thread::~Thread()
{
    // Only joins here when the derived class followed the rule in Thread.h.
    stop();
}

void Thread::start()
{
    if (isRunning())
        stop();
    else
        join(); // releases a thread that finished by itself
    if (thread_)
        return;
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::make_unique<std::thread>(&Thread::threadMain, this);
    } catch (...) {
        // No thread exists, so nothing will ever clear the flag.
        clearRunFlag();
        throw;
    }
}

void Thread::stop()
{
    clearRunFlag();
    requestStop();
    join();
}

void Thread::join()
{
    if (thread_) {
        thread_->join();
        thread_.reset();
    }
    clearRunFlag();
}

namespace {

// Brackets a thread's body with the crash handler's hooks.
struct CrashHookScope
{
    CrashHookScope()
    {
        if (const ThreadCrashHooks* hooks = ThreadCrashHooksHook::get(); hooks && hooks->enter)
            hooks->enter();
    }
    ~CrashHookScope()
    {
        if (const ThreadCrashHooks* hooks = ThreadCrashHooksHook::get(); hooks && hooks->leave)
            hooks->leave();
    }
};

} // namespace

void Thread::threadMain(Thread* self)
{
    // An exception that leaves run() is logged and then thrown on out of the
    // thread's entry, which ends the process (and the crash handler, when
    // installed, reports the abort).
    const CrashHookScope crashHooks;
    try {
        self->run();
        self->clearRunFlag();
    } catch (...) {
        self->clearRunFlag();
        logging::logUnhandledThreadException();
    }
}

RunnableThread::~RunnableThread()
{
    // Jobs not yet started are dropped before the stop, so that the worker
    // does not start them meanwhile.
    dropQueued();
    stop();
    requestStop();
    waitIdle();
    dropQueued();
}

void RunnableThread::dropQueued()
{
    std::deque<Runnable*> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(queued_);
    }
    for (Runnable* job : dropped)
        if (job->autoDelete())
            delete job;
}

void RunnableThread::post(Runnable* job)
{
    if (!job)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queued_.size() >= queued_.max_size())
            throw std::length_error("list too long");
        queued_.push_back(job);
    }
    wake_.notify_all();
}

void RunnableThread::enqueue(std::unique_ptr<Runnable> job)
{
    if (!job)
        return;
    job->setAutoDelete(true);
    post(job.get());
    job.release();
}

void RunnableThread::enqueue(Runnable& job)
{
    job.setAutoDelete(false);
    post(&job);
}

void RunnableThread::requestStop()
{
    {
        // Cleared under the lock so that the body cannot miss the wake-up
        // between testing the flag and starting to wait.
        std::lock_guard<std::mutex> lock(mutex_);
        clearRunFlag();
    }
    wake_.notify_all();
}

void RunnableThread::waitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return busy_.load() == 0; });
}

std::size_t RunnableThread::queuedCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size();
}

void RunnableThread::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    ++busy_;
    while (isRunning()) {
        if (queued_.empty()) {
            wake_.wait(lock);
            continue;
        }
        Runnable* job = queued_.front();
        queued_.pop_front();
        active_.push_back(job);
        lock.unlock();
        RunnableHost* host = job->host();
        if (!host || !host->runHosted(*job))
            job->run();
        lock.lock();
        active_.erase(std::find(active_.begin(), active_.end(), job));
        if (job->autoDelete()) {
            lock.unlock();
            delete job;
            lock.lock();
        }
    }
    --busy_;
    lock.unlock();
    wake_.notify_all();
}

namespace {

std::mutex sharedMutex;
std::unique_ptr<RunnableThread> sharedThread;

} // namespace

RunnableThread& RunnableThread::shared()
{
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!sharedThread) {
        auto thread = std::make_unique<RunnableThread>();
        thread->start();
        sharedThread = std::move(thread);
    }
    return *sharedThread;
}

void RunnableThread::shutdownShared()
{
    std::unique_ptr<RunnableThread> thread;
    {
        std::lock_guard<std::mutex> lock(sharedMutex);
        thread = std::move(sharedThread);
    }
    // Destroyed outside the lock: a job still running may ask for shared().
    thread.reset();
}

void setThreadName(std::uint32_t threadId, const std::string& name)
{
    platform::setThreadName(threadId, name);
}

void setCurrentThreadName(const String& name)
{
    setThreadName(platform::currentThreadId(), name.toStdString());
}

bool isMainThread()
{
    return wxThread::IsMain();
}

std::uint32_t currentThreadId()
{
    return platform::currentThreadId();
}

void yieldThread()
{
    std::this_thread::yield();
}

AbsoluteTime addMilliseconds(AbsoluteTime time, std::uint32_t milliseconds)
{
    time.seconds += milliseconds / 1000;
    time.nanoseconds += static_cast<std::int32_t>(milliseconds % 1000) * 1000000;
    if (time.nanoseconds > 999999999) {
        time.nanoseconds -= 1000000000;
        time.seconds += 1;
    }
    return time;
}

void deadlineAfter(std::uint32_t milliseconds, AbsoluteTime& time)
{
    AbsoluteTime now;
    platform::realTime(now.seconds, now.nanoseconds);
    time = addMilliseconds(now, milliseconds);
}

} // namespace korr
