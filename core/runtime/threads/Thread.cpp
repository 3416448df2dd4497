#include "core/runtime/threads/Thread.h"

#include "core/foundation/base/Logger.h"
#include "platform/clock/Clock.h"
#include "platform/thread/ThreadId.h"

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

void Thread::threadMain(Thread* self)
{
    // There is no crash reporter on this platform, so the body is not
    // registered with one. An exception that leaves run() is logged and then
    // thrown on out of the thread's entry, which ends the process.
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
    stop();
    for (const Entry& entry : queue_)
        if (entry.owned)
            delete entry.job;
}

void RunnableThread::enqueue(std::unique_ptr<Runnable> job)
{
    if (job)
        push({job.release(), true});
}

void RunnableThread::enqueue(Runnable& job)
{
    push({&job, false});
}

void RunnableThread::push(Entry entry)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(entry);
    }
    wake_.notify_one();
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

void RunnableThread::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (isRunning()) {
        if (queue_.empty()) {
            wake_.wait(lock);
            continue;
        }
        Entry entry = queue_.front();
        queue_.pop_front();
        lock.unlock();
        {
            // Deleted even when the job throws (which then ends the process).
            std::unique_ptr<Runnable> owned(entry.owned ? entry.job : nullptr);
            entry.job->run();
        }
        lock.lock();
    }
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
