#pragma once
// Worker threads and the small thread functions other workers use directly.
//
// A korr::Thread owns one operating-system thread at a time. A derived class
// supplies the body (run), which polls isRunning() and returns once it is
// cleared, and, when its body blocks on an event or a condition variable,
// overrides requestStop to wake it.
//
// Rule for every derived class: stop the thread in the derived destructor
// (call stop() there). By the time the base destructor runs, the object's
// type is already the base, so only the base's empty requestStop would be
// called: a body blocked on its own wake-up would never see the cleared flag
// and the destructor would wait for it forever, and a body still running
// would be using members that are already gone. The base destructor then
// only joins a thread that has already ended.
//
// start, stop, join and the destructor belong to the owning thread (as a rule
// the main thread); they are not safe against each other from several
// threads. A thread object must never be joined or destroyed from its own
// thread (join then raises std::system_error, resource_deadlock_would_occur).
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korr {

class Runnable;

// Run by every korr::Thread on its own thread around its body: the
// application's crash handler prepares the thread (its alternate signal
// stack) and lets it go again. Installed through a guard of the hook (a
// record that lives as long as the process) at start-up, before worker
// threads start; without one nothing runs. Each thread reads the hook as it
// starts and again as it ends.
struct ThreadCrashHooks
{
    void (*enter)() = nullptr;
    void (*leave)() = nullptr;
};
struct ThreadCrashHooksTag;
using ThreadCrashHooksHook = GlobalHook<ThreadCrashHooksTag, const ThreadCrashHooks*>;

// What a job may be run through instead of its own run(): for example an
// object that brackets the job with its own set-up. Called on the worker.
class RunnableHost
{
public:
    virtual ~RunnableHost() = default;
    // Runs the job and answers true, or answers false to let the job run
    // itself.
    virtual bool runHosted(Runnable& job) = 0;
};

// A small job, run by a korr::RunnableThread. With the auto-delete flag the
// thread deletes it after it ran, or when it drops it unrun; without it the
// thread never deletes it. A host, when set, must outlive the job's run.
class Runnable
{
public:
    virtual ~Runnable() = default;
    virtual void run() = 0;

    bool autoDelete() const { return autoDelete_; }
    void setAutoDelete(bool on) { autoDelete_ = on; }
    RunnableHost* host() const { return host_; }
    void setHost(RunnableHost* host) { host_ = host; }

private:
    bool autoDelete_ = false;
    RunnableHost* host_ = nullptr;
};

class Thread : public GuardedObject
{
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Stops and joins; see the rule for derived classes above.
    ~Thread() override;

    // Starts, or restarts, the thread: a running thread is stopped first, one
    // that finished by itself is joined. A failure to create the thread
    // raises std::system_error and leaves the object idle.
    virtual void start();

    // Wakes a blocked body so that it sees the cleared run flag; the base
    // version does nothing.
    virtual void requestStop() {}

    // Clears the run flag, calls requestStop(), then join().
    void stop();

    // Waits for the thread to end and releases it; clears the run flag.
    void join();

    // The run flag: set by start, cleared when the body returns and by stop
    // and join. The body reads it while the owner writes it.
    bool isRunning() const { return running_.load(std::memory_order_acquire); }

protected:
    // The thread body; runs on the new thread.
    virtual void run() = 0;

    void clearRunFlag() { running_.store(false, std::memory_order_release); }

private:
    static void threadMain(Thread* self);

    std::atomic<bool> running_{false};
    std::unique_ptr<std::thread> thread_;
};

// A thread that runs queued jobs one after another, in the order they were
// posted, outside its lock (a job may post more). It stops itself in its
// destructor: jobs still queued then are dropped unrun, those with the
// auto-delete flag deleted; the job being run is finished first.
class RunnableThread : public Thread
{
public:
    RunnableThread() = default;
    ~RunnableThread() override;

    // Any thread: appends the job (null is ignored) and wakes the worker.
    // Whether the thread deletes it is the job's auto-delete flag. A queue
    // that cannot grow raises std::length_error ("list too long").
    void post(Runnable* job);
    // Posts a job the thread owns: its auto-delete flag is set.
    void enqueue(std::unique_ptr<Runnable> job);
    // Posts a job the caller owns (its auto-delete flag is cleared); it must
    // live until it has run or the thread has stopped.
    void enqueue(Runnable& job);

    // Clears the run flag and wakes the body and every waitIdle.
    void requestStop() override;
    // Blocks until no thread is inside the body (no timeout): after a stop
    // was requested, until the body has finished its job and returned.
    void waitIdle();
    // The jobs waiting to run, for tests.
    std::size_t queuedCount() const;

    // The process-wide runnable thread, created and started on first use.
    static RunnableThread& shared();
    // Stops and destroys the process-wide thread (at exit); the next shared()
    // creates a new one.
    static void shutdownShared();

protected:
    void run() override;

private:
    // Takes the queued jobs out under the lock and deletes those with the
    // auto-delete flag.
    void dropQueued();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Runnable*> queued_;
    std::vector<Runnable*> active_;
    std::atomic<int> busy_{0};
};

// Names a thread for debuggers and system tools. Never fails: a name the
// system refuses is dropped silently.
void setThreadName(std::uint32_t threadId, const std::string& name);

// Names the calling thread (its narrow, UTF-8, copy).
void setCurrentThreadName(const String& name);

// True when the GUI library has recorded no main thread yet, or the caller is it.
bool isMainThread();

// The operating system's id of the calling thread.
std::uint32_t currentThreadId();

// Gives up the rest of the time slice.
void yieldThread();

// An absolute real time, as the timed waits of the ports take it.
struct AbsoluteTime
{
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0; // 0..999,999,999

    bool operator==(const AbsoluteTime&) const = default;
};

// `time` moved `milliseconds` ahead, nanoseconds kept below one second.
AbsoluteTime addMilliseconds(AbsoluteTime time, std::uint32_t milliseconds);

// The real time `milliseconds` from now.
void deadlineAfter(std::uint32_t milliseconds, AbsoluteTime& time);

} // namespace korr
