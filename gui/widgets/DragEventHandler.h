#pragma once
// korr::gui::wx::DragEventHandler: the toolkit's own drag tracking for drags
// inside the application's windows (reordering tabs and rows, moving docked
// windows), without the platform's drag-and-drop loop. One process-wide
// handler follows the mouse from the press to the release: beginDrag pushes
// it on the top window's event-handler chain and captures the mouse; the
// drag starts once 200 ms passed and the pointer moved by the system's drag
// distance (at least 4 px on each axis), or at once when the window's
// IDragHandler asks for it. The window under the pointer gets
// EVT_DRAG_ENTER and EVT_DRAG_LEAVE; a target destroyed during the drag is
// forgotten without a leave event.
//
// A handler destroyed during its drag ends it from its destructor (end);
// that may happen inside one of its own hooks, and the drag is then
// finished once, by the inner end. A second beginDrag during a drag is
// ignored. Pushing the handler on a
// window whose chain already holds it throws korr::Exception ("Drag event
// handler already registered with window") and leaves the tracking idle, so
// later drags still work. Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "gui/widgets/DragInfo.h"

#include <functional>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "core/runtime/time/Clocks.h"

class wxDataObject;
class wxMouseState;
class wxWindow;
class wxWindowDestroyEvent;

namespace korr::gui::wx {

class IDragHandler;
class IDragSource;

// What the drag handler tells the window under the pointer, and what target
// windows bind for their own over and drop handling. `result` follows
// wxDragResult (1 none, 2 copy).
class DragDropEvent : public wxEvent
{
public:
    DragDropEvent(wxEventType type = wxEVT_NULL, DragInfo* info = nullptr);
    wxEvent* Clone() const override { return new DragDropEvent(*this); }

    DragInfo* info() const { return info_; }
    int result() const { return result_; }
    void setResult(int result) { result_ = result; }

    // The source's data object; null without a source.
    wxDataObject* dataObject() const;
    // True when the source offers the name-list format.
    bool hasNameList() const;

private:
    DragInfo* info_;
    int result_ = 1;
};

wxDECLARE_EVENT(EVT_DRAG_OVER, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_DROP, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_ENTER, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_LEAVE, DragDropEvent);

class DragEventHandler : public wxEvtHandler
{
public:
    static constexpr int kStartDelayMs = 200;
    static constexpr int kTimerMs = 50;

    static DragEventHandler& instance();

    DragEventHandler();
    ~DragEventHandler() override;

    // Starts tracking a press of `button` at a screen position; returns 0.
    int beginDrag(IDragHandler* handler, int button, wxPoint screenPosition, IDragSource* source);
    // Ends the current drag (nothing when idle).
    void end(bool cancelled);

    IDragHandler* handler() const { return handler_; }
    const DragInfo& info() const { return info_; }
    wxWindow* hoverTarget() const { return target_; }
    wxTimer& timer() { return timer_; }

    // Finds the window under a screen point: the finder of the innermost
    // guard of WindowFinderHook (tests), else the GUI library's.
    struct WindowFinderTag;
    using WindowFinderHook = korr::GlobalHook<WindowFinderTag, wxWindow*(const wxPoint& point)>;
    // Runs what a timer tick runs (tests drive it without waiting).
    void tick();

private:
    void onMotion(wxMouseEvent& event);
    void onButtonUp(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onTimer(wxTimerEvent& event);
    void onTargetDestroyed(wxWindowDestroyEvent& event);

    void checkStart(const wxPoint& position);
    void updateTarget(wxWindow* window);
    wxWindow* windowAt(const wxPoint& position) const;
    bool captureHeld() const;

    IDragHandler* handler_ = nullptr;
    wxWeakRef<wxWindow> window_;
    DragInfo info_;
    wxWindow* target_ = nullptr;
    wxTimer timer_;
    StopWatch clock_;
};

// DragEventHandler::instance().beginDrag(...).
int beginDrag(IDragHandler* handler, int button, wxPoint screenPosition,
              IDragSource* source = nullptr);
// Ends the current drag as not cancelled.
void endDrag();

// Moves data from one data object to another in a format both know: the
// target's preferred format when the source offers it, else the first of
// the source's formats the target takes. False when either is null, no
// format is shared or the transfer fails.
bool copyDataObject(wxDataObject* from, wxDataObject* to);

// 1 when the left button is down, else 2 for the middle, 3 for the right,
// else 0.
int mouseButtonOf(const wxMouseState& state);

} // namespace korr::gui::wx
