#include "gui/widgets/AnimTimer.h"

#include "core/foundation/ui/DestroyLater.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/App.h"
#include "gui/widgets/WindowTree.h"

#include <algorithm>
#include <chrono>
#include <wx/app.h>
#include <wx/settings.h>
#include <wx/thread.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

constexpr int kDefaultFrameRate = 24;
AnimTimer* gShared = nullptr;
AnimTimer* gShared60 = nullptr;

bool defaultLoopExiting()
{
    const App* app = App::instance();
    return app && app->mainLoopExiting();
}

} // namespace

// ---------------------------------------------------------------- worker

AnimTimerThread::AnimTimerThread()
{
    tickSignal_.connect([this] { onTick(); });
}

AnimTimerThread::~AnimTimerThread()
{
    stop();
}

void AnimTimerThread::start()
{
    Thread::start();
}

void AnimTimerThread::requestStop()
{
    signalEvent();
}

void AnimTimerThread::setPeriodMs(std::uint32_t milliseconds)
{
    setPeriodUs(std::uint64_t(milliseconds) * 1000);
}

void AnimTimerThread::setPeriodUs(std::uint64_t microseconds)
{
    {
        std::lock_guard guard(lock_);
        period_ = -std::int64_t(microseconds * 10);
        periodChanged_ = true;
        eventSet_ = true;
    }
    wake_.notify_all();
}

std::int64_t AnimTimerThread::requestedPeriod() const
{
    std::lock_guard guard(lock_);
    return period_;
}

std::uint32_t AnimTimerThread::sleepMs() const
{
    std::lock_guard guard(lock_);
    return sleepMs_;
}

bool AnimTimerThread::tickInFlight() const
{
    std::lock_guard guard(lock_);
    return !eventSet_;
}

void AnimTimerThread::setCallback(void* context, Callback callback)
{
    {
        std::lock_guard guard(lock_);
        context_ = context;
        callback_ = callback;
    }
    signalEvent();
}

void AnimTimerThread::signalEvent()
{
    {
        std::lock_guard guard(lock_);
        eventSet_ = true;
    }
    wake_.notify_all();
}

void AnimTimerThread::run()
{
    while (isRunning()) {
        std::uint32_t sleep = 0;
        {
            std::lock_guard guard(lock_);
            if (periodChanged_) {
                const std::int64_t units = period_ < 0 ? -period_ : period_;
                sleepMs_ = std::uint32_t(std::max<std::int64_t>(units / 10000, 1));
                periodChanged_ = false;
            }
            eventSet_ = false;
        }
        postSignalToMainThread(tickSignal_);
        {
            std::unique_lock guard(lock_);
            wake_.wait_for(guard, std::chrono::seconds(10),
                           [this] { return eventSet_ || !isRunning(); });
            sleep = sleepMs_;
        }
        std::unique_lock guard(lock_);
        wake_.wait_for(guard, std::chrono::milliseconds(sleep), [this] { return !isRunning(); });
    }
}

void AnimTimerThread::onTick()
{
    void* context = nullptr;
    Callback callback = nullptr;
    {
        std::lock_guard guard(lock_);
        context = context_;
        callback = callback_;
    }
    // The callback may destroy this thread object (with its timer).
    GuardedPtr<AnimTimerThread> self(this);
    if (callback)
        callback(context);
    if (!self)
        return;
    // Pending input runs before the worker may tick again. The pump is a
    // copy: a dispatched event may destroy this object.
    const EventPump pump = pump_;
    for (int i = 0; i < kMaxDispatchesPerTick && self; ++i) {
        if (pump.pending) {
            if (!pump.pending())
                break;
            pump.dispatch();
        } else {
            if (!wxTheApp || !wxTheApp->Pending())
                break;
            wxTheApp->Dispatch();
        }
    }
    if (self)
        signalEvent();
}

void AnimTimerThread::setEventPump(EventPump pump)
{
    pump_ = std::move(pump);
}

// ---------------------------------------------------------------- timer

AnimTimer::AnimTimer(int frameRate)
    : thread_(std::make_unique<AnimTimerThread>()), frameRate_(frameRate)
{
    const int rate = frameRate < 0 ? defaultFrameRate() : std::max(frameRate, 1);
    thread_->setPeriodMs(std::uint32_t(1000 / rate));
    thread_->setCallback(this,
                         [](void* context) { static_cast<AnimTimer*>(context)->onThreadTick(); });
    thread_->start();
}

AnimTimer::~AnimTimer()
{
    thread_->stop();
    thread_.reset();
}

AnimTimer* AnimTimer::shared()
{
    if (!gShared) {
        gShared = new AnimTimer(-1);
        gShared->addRef();
    }
    return gShared;
}

AnimTimer* AnimTimer::shared60()
{
    if (!gShared60) {
        gShared60 = new AnimTimer(60);
        gShared60->addRef();
    }
    return gShared60;
}

void AnimTimer::stopShared()
{
    for (AnimTimer** timer : {&gShared, &gShared60}) {
        if (!*timer)
            continue;
        (*timer)->stop();
        std::exchange(*timer, nullptr)->release();
    }
}

int AnimTimer::defaultFrameRate()
{
    const int rate = DefaultFrameRateHook::get();
    return rate != 0 ? rate : kDefaultFrameRate;
}

AnimTimer::DefaultFrameRateScope::DefaultFrameRateScope(int rate)
{
    scope_.emplace(rate == 0 ? defaultFrameRate() : int(std::min(unsigned(rate), 1000u)));
    if (gShared)
        gShared->applyRate();
}

AnimTimer::DefaultFrameRateScope::~DefaultFrameRateScope()
{
    scope_.reset();
    if (gShared)
        gShared->applyRate();
}

void AnimTimer::applyRate()
{
    const int rate = frameRate_ < 0 ? defaultFrameRate() : std::max(frameRate_, 1);
    thread_->setPeriodUs(1000000u / unsigned(rate));
}

void AnimTimer::stop()
{
    thread_->setPeriodMs(0);
    thread_->stop();
}

void AnimTimer::onThreadTick()
{
    const auto exiting = LoopExitingQueryHook::get();
    if ((exiting ? exiting : &defaultLoopExiting)()) {
        thread_->setPeriodMs(100);
        slowed_ = true;
        return;
    }
    if (slowed_) {
        applyRate();
        slowed_ = false;
    }
    tick.emit();
}

// ---------------------------------------------------------------- settings broadcast

wxDEFINE_EVENT(KORR_EVT_SETTINGS_CHANGED, SettingsChangedEvent);

SettingsChangedEvent::SettingsChangedEvent() : wxEvent(0, KORR_EVT_SETTINGS_CHANGED) {}

void SettingsChangedEvent::broadcastDeferred()
{
    MessageDelegateServer::instance().post(makeMessageDelegate(&SettingsChangedEvent::broadcast));
}

void SettingsChangedEvent::broadcast()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top)
        return;
    SettingsChangedEvent event;
    sendToWindowTree(top, event);
}

// ---------------------------------------------------------------- deferred destruction

DestroyLaterBody::DestroyLaterBody(wxWindow* parent)
    : wxWindow(parent, kId, wxDefaultPosition, wxSize(0, 0), wxTRANSPARENT_WINDOW, "panel")
{
    Hide();
}

void destroyLater(wxWindow* window)
{
    if (!window)
        return;
    if (!wxThread::IsMain()) {
        // Windows are made on the main thread only: the request goes there
        // first.
        MessageDelegateServer::instance().post(
            makeMessageDelegate([window] { destroyLater(window); }));
        return;
    }
    wxWeakRef<wxWindow> target(window);
#ifdef __WXGTK__
    // A native control without a client area (a text field, a choice) takes
    // no child window: its weak reference alone tells whether it went.
    if (!window->m_wxwindow) {
        MessageDelegateServer::instance().post(makeMessageDelegate([target] {
            if (target)
                target->Destroy();
        }));
        return;
    }
#endif
    GuardedPtr<DestroyLaterBody> body(new DestroyLaterBody(window));
    MessageDelegateServer::instance().post(makeMessageDelegate([body, target] {
        if (body && target)
            target->Destroy();
    }));
}

void destroyLaterCallback(wxWindow* window, void*, void*)
{
    destroyLater(window);
}

struct CoreHooks::Guards
{
    ui::DestroyLaterHook::Scope destroyLater{&wx::destroyLater};
    SettingsChangedBroadcastHook::Scope broadcast{&SettingsChangedEvent::broadcastDeferred};
    PlatformSystemColours colours;
};

CoreHooks::CoreHooks() : guards_(std::make_unique<Guards>()) {}

CoreHooks::~CoreHooks() = default;

} // namespace korr::gui::wx
