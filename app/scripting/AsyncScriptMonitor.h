#pragma once
// The watch over long-running asynchronous scripts. Code that runs a script
// which may run long (AsyncScript's deferred run, a script button's click,
// a sequence step) opens an AsyncScriptMonitorScope around the run. While a
// scope is open the one monitor thread ticks 100 ms after the scope opened
// and 100 ms after each yield ended; a tick asks the engine to interrupt the
// running script, and the interrupt yields 50 ms to the GUI (pending events
// served, the script's cancel dialog shown). The script's own `sleep`, and
// the host's global functions when a tick is pending, yield the same way.
//
// Scopes nest; the innermost one is the current one. A scope made without a
// script (null) is not asynchronous: nothing yields inside it. Only one sleep
// serves events at a time: a sleep that starts while another one serves
// events raises korr::Exception "Can't sleep in a script whilst another
// script is already sleeping.". A sleep answers false when the script was
// cancelled: the caller then ends the script (the silent-abort marker thrown
// into the engine, its execution terminated) without an error report.
//
// Threads: scopes, sleeps and the yield belong to the main thread. The
// monitor thread only waits, ticks and asks for the engine's interrupt. The
// scopes it ticks and the interrupt target are guarded by the monitor's one
// mutex: a scope leaves the monitor under it, so a tick never reaches a scope
// that has ended. A wake-up is stored beside the condition it notifies, so
// one that comes while the monitor is not waiting is not lost.
#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace txcore {

// What a scope needs of its script.
class IAsyncScript
{
public:
    virtual ~IAsyncScript() = default;
    // The user, or a caller, asked the script to stop.
    virtual bool cancelRequested() const = 0;
    // Serves the GUI's pending events once, with the script's cancel dialog
    // shown (made on first need) and every other window disabled.
    virtual void serveEvents() = 0;
};

class AsyncScriptMonitorScope;

class AsyncScriptMonitorThread : public korr::Thread
{
public:
    // The gap from a scope's opening, or a yield's end, to the next tick.
    static constexpr std::chrono::milliseconds kRunSlice{100};
    // The longest wait of an idle monitor.
    static constexpr std::chrono::seconds kIdleWait{5};

    // The live monitor, made and started when there is none. Each holder
    // keeps it alive; the last reference stops and joins it.
    static std::shared_ptr<AsyncScriptMonitorThread> instance();
    // The live monitor, or null.
    static std::shared_ptr<AsyncScriptMonitorThread> existing();

    AsyncScriptMonitorThread();
    ~AsyncScriptMonitorThread() override;

    // Ends the current wait; remembered until the next wait when the monitor
    // is not waiting. Any thread.
    void wake();

    // The engine's interrupt request (thread-safe on the engine's side),
    // installed by the script host; called on the monitor thread, under the
    // monitor's mutex. Without one, ticks only mark their scopes.
    using InterruptRequest = void (*)();
    static void setInterruptRequest(InterruptRequest request);

    // The ticks emitted so far (for tests and the benchmark).
    unsigned long ticks() const { return ticks_.load(); }

protected:
    void run() override;
    void requestStop() override;

private:
    friend class AsyncScriptMonitorScope;
    void tick();
    void attach(AsyncScriptMonitorScope* scope);
    void detach(AsyncScriptMonitorScope* scope);

    std::mutex mutex_;
    std::condition_variable wakeCondition_;
    std::condition_variable stopCondition_;
    bool wakePending_ = false;                           // under mutex_
    bool stopping_ = false;                              // under mutex_
    std::vector<AsyncScriptMonitorScope*> scopes_;       // under mutex_
    AsyncScriptMonitorScope* interruptTarget_ = nullptr; // under mutex_
    std::atomic<unsigned long> ticks_{0};
};

class AsyncScriptMonitorScope
{
public:
    // Null: the run inside the scope is not asynchronous. With a script, the
    // scope holds the monitor for its life.
    explicit AsyncScriptMonitorScope(IAsyncScript* script);
    ~AsyncScriptMonitorScope();
    AsyncScriptMonitorScope(const AsyncScriptMonitorScope&) = delete;
    AsyncScriptMonitorScope& operator=(const AsyncScriptMonitorScope&) = delete;

    // The scope's script; null without one, and once a script that is a
    // guarded object has been destroyed during its run.
    IAsyncScript* script() const;
    bool tickPending() const { return tickPending_.load() != 0; }

    // The innermost scope, or null.
    static AsyncScriptMonitorScope* current();

    // Serves events until `milliseconds` have passed (at least one pass);
    // see the header's text for its failures. True at once without a script.
    bool sleep(unsigned milliseconds);
    // sleep on the current scope; true when there is none.
    static bool sleepCurrent(unsigned milliseconds);
    // sleep(kYieldMs) on the current scope when its tick is pending; else true.
    static bool yieldIfDue();
    // The engine's interrupt, on the main thread: sleep(kYieldMs) on the
    // interrupt target when there is one.
    static bool onInterrupt();

    // The events served at each yield.
    static constexpr unsigned kYieldMs = 50;

    // Sleeps under way (0 or 1 outside a failing nested sleep).
    static int sleepers();

private:
    friend class AsyncScriptMonitorThread;
    // Monitor thread, under the monitor's mutex.
    void onTick(AsyncScriptMonitorScope*& interruptTarget);
    void endTick();

    IAsyncScript* script_;
    // Set when the script is a guarded object: it may die during its run
    // (its owner replaced it); the scope then sleeps no more.
    korr::GuardedPtr<korr::GuardedObject> guard_;
    bool guarded_ = false;
    AsyncScriptMonitorScope* outer_;
    std::shared_ptr<AsyncScriptMonitorThread> monitor_;
    std::atomic<int> tickPending_{0};
};

} // namespace txcore
