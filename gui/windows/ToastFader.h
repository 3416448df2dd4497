#pragma once
// The mechanics that toasters and notifications share: the fade of a toast's
// frame (its opacity over some milliseconds, worked out from a clock by a
// timer that ticks every 30 ms), the owner window's moves and resizes that
// move the toast along, one placement after the current event however often
// it is asked. A toast's frame goes with destroyLater (it closes from its own
// event handlers).
//
// Under a display without compositor GTK draws a translucent frame black:
// the frame stays opaque there, and the opacity value is still kept.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/time/Clocks.h"

#include <cstdint>
#include <functional>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxTopLevelWindow;

namespace korr::gui::wx {

class ToastFader
{
public:
    static constexpr int kTickMs = 30;

    // The timer's ticks go to `owner` and run `tick`.
    ToastFader(wxEvtHandler& owner, wxTopLevelWindow* frame, std::function<void()> tick);
    ToastFader(const ToastFader&) = delete;
    ToastFader& operator=(const ToastFader&) = delete;

    // The opacity at `elapsed` ms of a fade of `duration` ms towards
    // `target` (from 0 when fading in, down to 0 when fading out).
    static int fadeAlpha(std::uint64_t elapsed, int duration, int target, bool fadingIn);

    // Gives the frame `alpha` where it can show transparency and keeps it.
    void setOpacity(int alpha);
    // The opacity last given.
    int opacity() const { return alpha_; }

    // A fade in or out of `duration` ms starts now: the clock restarts and
    // the timer ticks.
    void startFade(bool fadingIn, int duration);
    // The fade is over (or dropped); the timer is left as it is.
    void endFade() { fading_ = false; }
    // The opacity the running fade has reached towards `target`.
    int fadeOpacity(int target)
    {
        return fadeAlpha(clock_.elapsedMs(), duration_, target, fadingIn_);
    }
    bool fading() const { return fading_; }
    bool fadingIn() const { return fadingIn_; }
    int duration() const { return duration_; }

    // Milliseconds since the fade started or the clock was restarted.
    std::uint64_t elapsedMs() { return clock_.elapsedMs(); }
    void restartClock() { clock_.restart(); }
    // Ticks every 30 ms until stopped.
    void startTimer() { timer_.Start(kTickMs); }
    void stopTimer() { timer_.Stop(); }
    bool timerRunning() const { return timer_.IsRunning(); }

private:
    wxTopLevelWindow* frame_;
    wxTimer timer_;
    StopWatch clock_;
    int alpha_ = 255;
    bool fading_ = false;
    bool fadingIn_ = false;
    int duration_ = 0;
};

// Runs `call` on `self` once after the current event, however often it is
// asked before: `pending` is set until then (the call clears it).
template <class T>
void postOnce(T* self, bool& pending, void (T::*call)())
{
    if (pending)
        return;
    pending = true;
    GuardedPtr<T> guarded(self);
    MessageDelegateServer::instance().post(makeMessageDelegate([guarded, call] {
        if (T* object = guarded.get())
            (object->*call)();
    }));
}

// Follows an owner window for a toast: a resize runs `resized`; a move, a
// sizing step and an activation run `moved`; a paint runs `painted`. Each
// event goes on to the owner's own handlers.
class OwnerFollower : public wxEvtHandler
{
public:
    struct Calls
    {
        std::function<void()> resized;
        std::function<void()> moved;
        std::function<void()> painted;
    };

    explicit OwnerFollower(Calls calls) : calls_(std::move(calls)) {}
    ~OwnerFollower() override { follow(nullptr); }
    OwnerFollower(const OwnerFollower&) = delete;
    OwnerFollower& operator=(const OwnerFollower&) = delete;

    // Follows `owner` (null: none) instead of the window followed before.
    void follow(wxWindow* owner);

private:
    void onResize(wxEvent& event);
    void onMove(wxEvent& event);
    void onPaint(wxEvent& event);

    Calls calls_;
    wxWeakRef<wxWindow> owner_;
};

} // namespace korr::gui::wx
