#pragma once
// The animation timer and two small services that hand work to the main
// thread later: the settings-changed broadcast and the deferred destruction of
// a window.
//
// An AnimTimer's worker thread paces the ticks; each tick reaches the main
// thread through the main-thread signal queue and is emitted there. A worker
// never has more than one tick in flight: it waits for the main thread to take
// the previous one (at most 10 seconds), then sleeps a full period, so a busy
// main thread lowers the tick rate instead of piling up ticks.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"
#include "platform/hooks/GlobalHook.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <wx/event.h>
#include <wx/window.h>

namespace korr::gui::wx {

// The worker of an animation timer. Periods are kept as the negative count of
// 100-nanosecond units (as a relative wait is written); the sleep is derived
// from it in milliseconds, at least 1.
class AnimTimerThread : public Thread
{
public:
    using Callback = void (*)(void* context);

    AnimTimerThread();
    ~AnimTimerThread() override;

    void start() override;
    void requestStop() override;

    // The period in milliseconds (0: the worker sleeps 1 ms per cycle).
    void setPeriodMs(std::uint32_t milliseconds);
    void setPeriodUs(std::uint64_t microseconds);
    // The requested period in 100-ns units (negative) and the sleep the worker
    // uses, in milliseconds, once it has seen the request.
    std::int64_t requestedPeriod() const;
    std::uint32_t sleepMs() const;

    // Registers the function the main thread calls per tick; lets a waiting
    // worker go on.
    void setCallback(void* context, Callback callback);

    // Main thread: what the worker's queued signal runs. After the callback
    // it lets the application dispatch pending events, at most
    // kMaxDispatchesPerTick, stopping early when this object went meanwhile;
    // then it releases the worker.
    void onTick();
    static constexpr int kMaxDispatchesPerTick = 100;

    // Where onTick finds pending events: the application's event loop
    // (wxApp::Pending and Dispatch) while no pump is set. A seam for tests.
    struct EventPump
    {
        std::function<bool()> pending;
        std::function<void()> dispatch;
    };
    void setEventPump(EventPump pump);

    // The worker's state, for tests: whether it waits for the main thread to
    // take a tick.
    bool tickInFlight() const;

protected:
    void run() override;

private:
    void signalEvent();

    Signal0 tickSignal_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool eventSet_ = true;
    std::int64_t period_ = 200000;
    std::uint32_t sleepMs_ = 20;
    bool periodChanged_ = true;
    void* context_ = nullptr;
    Callback callback_ = nullptr;
    EventPump pump_;
};

class AnimTimer : public RefCountedGuardedObject
{
public:
    // rate: ticks per second; negative selects the default rate.
    explicit AnimTimer(int frameRate = -1);
    ~AnimTimer() override;

    // Emitted on the main thread once per tick.
    Signal0 tick;

    // The default-rate timer and the 60-frames timer, built with their
    // threads started on first use. Main thread only.
    static AnimTimer* shared();
    static AnimTimer* shared60();
    // Stops (and lets go of) the shared timers that still live; the
    // application object calls it at destruction.
    static void stopShared();

    template <class F>
    SignalConnectionTemporary connect(F&& slot)
    {
        return tick.connect(std::forward<F>(slot));
    }

    // 24 frames a second, or the rate a DefaultFrameRateScope puts in its
    // place for its life.
    static int defaultFrameRate();
    struct DefaultFrameRateTag;
    using DefaultFrameRateHook = korr::GlobalHook<DefaultFrameRateTag, int>;
    // Sets the default rate for its life and puts the one before back when it
    // ends; the default-rate timer takes each at once. A rate of 0 is ignored
    // (the rate in effect stays); any other is taken as unsigned and capped
    // at 1000 (so a negative rate gives 1000). Main thread only.
    class DefaultFrameRateScope
    {
    public:
        explicit DefaultFrameRateScope(int rate);
        ~DefaultFrameRateScope();
        DefaultFrameRateScope(const DefaultFrameRateScope&) = delete;
        DefaultFrameRateScope& operator=(const DefaultFrameRateScope&) = delete;

    private:
        std::optional<DefaultFrameRateHook::Scope> scope_;
    };

    int frameRate() const { return frameRate_; }
    bool slowed() const { return slowed_; }
    AnimTimerThread& thread() { return *thread_; }

    // Applies 1,000,000 / rate microseconds to the worker.
    void applyRate();
    // Sets the worker's period to 0, then stops and joins it.
    void stop();

    // Main thread, per tick of the worker.
    void onThreadTick();

    // Whether the GUI library's main loop is exiting, as onThreadTick asks
    // it; a seam for tests (a guard of the hook; null: the library's).
    struct LoopExitingQueryTag;
    using LoopExitingQueryHook = korr::GlobalHook<LoopExitingQueryTag, bool (*)()>;

private:
    std::unique_ptr<AnimTimerThread> thread_;
    bool slowed_ = false;
    int frameRate_;
};

// The event every window of the main window's tree receives after the
// settings were saved.
class SettingsChangedEvent : public wxEvent
{
public:
    SettingsChangedEvent();
    wxEvent* Clone() const override { return new SettingsChangedEvent(*this); }

    // Any thread: the broadcast runs later on the main thread. Without a top
    // window it does nothing.
    static void broadcastDeferred();
    // Main thread: the broadcast itself, to every window of the top window's
    // tree, children before parents, the top window last.
    static void broadcast();
};

wxDECLARE_EVENT(KORR_EVT_SETTINGS_CHANGED, SettingsChangedEvent);

// An invisible child whose only purpose is to die with its parent: a deferred
// destruction that finds it dead knows the window went meanwhile.
class DestroyLaterBody : public wxWindow, public GuardedObject
{
public:
    static constexpr int kId = 5999;
    explicit DestroyLaterBody(wxWindow* parent);
};

// Destroys the window once the current event handling has finished, when it
// still exists then. Null does nothing. Any thread may ask.
void destroyLater(wxWindow* window);
// The same in the shape of an event callback.
void destroyLaterCallback(wxWindow* window, void* = nullptr, void* = nullptr);

// The toolkit's implementations of core's hooks, installed while it lives
// (the application object holds one): the settings broadcast, the deferred
// destruction and the platform's system colours.
class CoreHooks
{
public:
    CoreHooks();
    ~CoreHooks();
    CoreHooks(const CoreHooks&) = delete;
    CoreHooks& operator=(const CoreHooks&) = delete;

private:
    struct Guards;
    std::unique_ptr<Guards> guards_;
};

} // namespace korr::gui::wx
