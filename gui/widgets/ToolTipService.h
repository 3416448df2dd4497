#pragma once
// korr::gui::wx::ToolTipService: shows the rich tooltip (ToolTip) over any
// window whose tooltip text is set, in place of the GUI library's own tips.
//
// An application-wide event filter follows the pointer: motion or entering
// a window restarts the stopwatch and tracks the window and the pointer
// position; leaving forgets the window and hides a shown tip at once (the
// pointer over the tip itself leaves it as it is); Escape (key down or character)
// hides a shown tip; a button press hides it, and no tip shows again for
// that window until the pointer leaves it for another or none. Each tick
// of the animation timer then decides: after showDelay seconds without
// motion the tip shows (for the first window with a tooltip text, from the
// tracked one up to and including its top-level window), after showDelay +
// duration seconds it is hidden. A duration of 0 never shows a tip. One tip
// window is made on first need and kept for later tips; hiding keeps it.
// GTK cannot move a top-level window under another parent, so a tip for a
// window of another top-level window (a dialog over the frame) is a new tip
// window made under that window; the old one goes.
// GTK 3 shows its own tip for every window with a tooltip text whatever the
// GUI library is told: the service switches GTK's tip off for the window
// under the pointer and its parents (platform/tooltips) on each pointer
// event and tick, so that only the toolkit's tip shows.
// Times come from the millisecond timer (platform::timeGetTime), which
// tests pin. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/time/Clocks.h"

#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxEvent;

namespace korr::gui::wx {

class ToolTip;

class ToolTipService : public GuardedObject
{
public:
    static constexpr double kShowDelay = 0.5;
    static constexpr double kDuration = 5.0;

    // The process-wide service, made on first use.
    static ToolTipService& instance();

    ToolTipService();
    ~ToolTipService() override;
    ToolTipService(const ToolTipService&) = delete;
    ToolTipService& operator=(const ToolTipService&) = delete;

    // The event filter on the application (when one runs), the GUI library's
    // own tips off, the animation timer's tick connected. Once only.
    void install();
    void uninstall();

    // The filter: always -1 (the event goes on to its handlers).
    int filterEvent(wxEvent& event);
    void onTick();
    void update();
    bool isShownFor(const wxWindow* window) const;
    void hide();

    // From `window` upwards through its parents, up to and including the
    // first top-level window: the first with a tooltip text; else null.
    static wxWindow* findTipWindow(wxWindow* window);

    double showDelay = kShowDelay;
    double duration = kDuration;
    void setDuration(double seconds) { duration = seconds; }

    ToolTip* toolTip() const;
    wxWindow* trackedWindow() const { return tracked_.get(); }
    wxPoint mousePosition() const { return mouse_; }
    wxPoint pointerPosition() const { return mouse_; }
    double elapsed() const { return stopwatch_.elapsed(); }

private:
    void restartStopwatch() { stopwatch_.restart(); }
    bool insideTip(const wxWindow* window) const;

    MicroStopWatch stopwatch_;
    wxWeakRef<wxWindow> tracked_;
    wxPoint mouse_;
    wxWeakRef<wxWindow> tip_;
    // The window pressed on: its tip stays away while the pointer stays.
    wxWeakRef<wxWindow> pressed_;
    bool installed_ = false;
    SignalConnectionTemporary tickConnection_;
};

} // namespace korr::gui::wx
