/*
 * Runs one mouse drag at a time for the whole program. beginDrag pushes this object onto the top
 * window's event handler chain and captures the mouse. Motion, key and button events and a timer
 * then carry the drag from waiting to started to ended. The handler hears about each stage, while
 * the window under the pointer gets enter and leave events. Each way out goes through end, which
 * undoes the hook before it calls the handler.
 */
#include "gui/widgets/DragEventHandler.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"
#include "gui/widgets/NameListClipboardData.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace korr::gui::wx {

wxDEFINE_EVENT(EVT_DRAG_OVER, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_DROP, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_ENTER, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_LEAVE, DragDropEvent);

namespace {

// Points the info's mouse event at the event being handled for the length
// of a handler call.
class MouseEventScope
{
public:
    MouseEventScope(DragInfo& info, wxMouseEvent* event) : info_(info) { info_.mouseEvent = event; }
    // info_ outlives the event, so the pointer must not stay behind after the call.
    ~MouseEventScope() { info_.mouseEvent = nullptr; }

private:
    DragInfo& info_;
};

} // namespace

// ---------------------------------------------------------------------------

DragDropEvent::DragDropEvent(wxEventType type, DragInfo* info) : wxEvent(0, type), info_(info) {}

wxDataObject* DragDropEvent::dataObject() const
{
    return info_ && info_->source ? info_->source->dataObject() : nullptr;
}

bool DragDropEvent::hasNameList() const
{
    // Answers from the source's formats alone and fetches no data; a drag without a source has no
    // name list.
    return info_ && info_->source && info_->source->hasFormat(NameListClipboardData::kFormatName);
}

bool IDragSource::hasFormat(const String& name)
{
    wxDataObject* data = dataObject();
    if (!data)
        return false;
    return data->IsSupported(wxDataFormat(name), wxDataObject::Get);
}

bool IDragSource::offersFormat(const wchar_t* name)
{
    return hasFormat(String(name));
}

bool IDragHandler::isDragging() const
{
    // Stays true during onDragEnd and onDragFinished, because end clears handler_ last.
    return DragEventHandler::instance().handler() == this;
}

// ---------------------------------------------------------------------------

DragEventHandler& DragEventHandler::instance()
{
    static DragEventHandler handler;
    return handler;
}

DragEventHandler::DragEventHandler() : timer_(this)
{
    // The timer sends its events straight to this object, so they arrive whether or not it is
    // hooked into a window.
    Bind(wxEVT_TIMER, &DragEventHandler::onTimer, this, timer_.GetId());
    Bind(wxEVT_MOTION, &DragEventHandler::onMotion, this);
    for (auto type : {wxEVT_LEFT_UP, wxEVT_MIDDLE_UP, wxEVT_RIGHT_UP})
        Bind(type, &DragEventHandler::onButtonUp, this);
    Bind(wxEVT_KEY_DOWN, &DragEventHandler::onKey, this);
    // Plain key events stay with the focused control, while the char hook propagates up to the top
    // window, so Escape is also seen when a child has the focus.
    Bind(wxEVT_CHAR_HOOK, &DragEventHandler::onKey, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &DragEventHandler::onCaptureLost, this);
}

DragEventHandler::~DragEventHandler()
{
    timer_.Stop();
    // wxWidgets needs a pushed handler taken off the chain before it is destroyed.
    if (wxWindow* window = window_.get())
        window->RemoveEventHandler(this);
    if (target_)
        target_->Unbind(wxEVT_DESTROY, &DragEventHandler::onTargetDestroyed, this);
}

wxWindow* DragEventHandler::windowAt(const wxPoint& position) const
{
    // An installed finder replaces the lookup by screen position entirely.
    if (const WindowFinderHook::Value& finder = WindowFinderHook::get())
        return finder(position);
    return wxFindWindowAtPoint(position);
}

bool DragEventHandler::captureHeld() const
{
    wxWindow* window = window_.get();
    return window && wxWindow::GetCapture() == window;
}

int DragEventHandler::beginDrag(IDragHandler* handler, int button, wxPoint screenPosition,
                                IDragSource* source)
{
    // A second drag is refused while one runs, leaving the running one untouched; the return value
    // is 0 here as well.
    if (handler_ || !handler)
        return 0;
    wxWindow* window = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (window) {
        for (wxEvtHandler* h = window->GetEventHandler(); h; h = h->GetNextHandler()) {
            // The tracking stays idle: a handler stored here would make every
            // later drag look like one in progress.
            if (h == this)
                throw Exception(String(L"Drag event handler already registered with window"));
        }
    }
    handler_ = handler;
    info_.source = source;
    info_.button = button;
    info_.mouseEvent = nullptr;
    info_.moved = false;
    info_.started = false;
    info_.startPosition = screenPosition;
    info_.position = screenPosition;
    window_ = window;
    if (window) {
        // Once pushed, this object sees the window's events before the window's own handlers. The
        // capture keeps mouse events coming when the pointer leaves the window.
        window->PushEventHandler(this);
        if (!window->HasCapture())
            window->CaptureMouse();
    }
    clock_.restart();
    // An immediate drag needs no timer: the first motion starts it through checkStart.
    if (!handler->startsDragImmediately(&info_))
        timer_.Start(kTimerMs);
    return 0;
}

void DragEventHandler::checkStart(const wxPoint& position)
{
    if (!handler_ || info_.started)
        return;
    bool start = handler_->startsDragImmediately(&info_);
    if (!start) {
        if (clock_.elapsedMs() < static_cast<std::uint64_t>(kStartDelayMs))
            return;
        // GetMetric returns -1 where the system has no value; the lower bound then gives 4 pixels.
        // With a metric of 8, a move of 7 does not start the drag and 8 on either axis does.
        const int dx = std::max(std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_X)), 4);
        const int dy = std::max(std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_Y)), 4);
        start = std::abs(position.x - info_.startPosition.x) >= dx ||
                std::abs(position.y - info_.startPosition.y) >= dy;
    }
    if (!start)
        return;
    // Set before any callback, so that a nested call does not start the drag twice. The first
    // target is entered before onDragStart, and the enter handler may end the drag, hence the
    // second look at handler_.
    info_.started = true;
    updateTarget(windowAt(info_.position));
    if (handler_)
        handler_->onDragStart(&info_);
}

void DragEventHandler::onMotion(wxMouseEvent& event)
{
    if (!handler_) {
        event.Skip();
        return;
    }
    // Past this check window_ is alive, so the fallback for the sender below is never null.
    if (!captureHeld()) {
        MouseEventScope scope(info_, &event);
        end(false);
        return;
    }
    wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!from)
        from = window_.get();
    // Mouse events carry client coordinates of their sender; the drag is tracked in screen
    // coordinates, like startPosition.
    info_.position = from->ClientToScreen(event.GetPosition());
    MouseEventScope scope(info_, &event);
    if (info_.started) {
        info_.moved = true;
        handler_->onDragMove(&info_);
        updateTarget(windowAt(info_.position));
    } else {
        checkStart(info_.position);
    }
}

void DragEventHandler::onButtonUp(wxMouseEvent& event)
{
    if (!handler_) {
        event.Skip();
        return;
    }
    int button = 0;
    if (event.GetEventType() == wxEVT_LEFT_UP)
        button = 1;
    else if (event.GetEventType() == wxEVT_MIDDLE_UP)
        button = 2;
    else if (event.GetEventType() == wxEVT_RIGHT_UP)
        button = 3;
    // With a positive button only that one's release ends the drag, and releases of others are
    // swallowed. Zero or less lets any button end it.
    if (info_.button > 0 && button != info_.button)
        return;
    MouseEventScope scope(info_, &event);
    // The drop goes where the button came up: the display may hold back the
    // last move until another event follows it, so a release away from the
    // last position seen is a last move first.
    wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!from)
        from = window_.get();
    if (from) {
        const wxPoint released = from->ClientToScreen(event.GetPosition());
        if (released != info_.position) {
            info_.position = released;
            if (info_.started) {
                info_.moved = true;
                // The move hook may end the drag, so handler_ is looked at again before a new
                // target is entered.
                handler_->onDragMove(&info_);
                if (handler_)
                    updateTarget(windowAt(info_.position));
            }
        }
    }
    if (captureHeld())
        window_->ReleaseMouse();
    end(false);
}

void DragEventHandler::onKey(wxKeyEvent& event)
{
    // Keys other than Escape go on as usual during a drag; Escape is consumed and cancels it.
    if (!handler_ || event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (captureHeld())
        window_->ReleaseMouse();
    end(true);
}

void DragEventHandler::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // wxWidgets requires a window that captures the mouse to handle this event. Losing the capture
    // cancels the drag.
    if (handler_)
        end(true);
}

void DragEventHandler::onTimer(wxTimerEvent&)
{
    tick();
}

void DragEventHandler::tick()
{
    if (!handler_) {
        timer_.Stop();
        return;
    }
    // Covers a pointer that moved far enough before the delay was over and then stood still, so
    // that no motion event follows. The test is stricter than the one in checkStart, so the delay
    // is certainly over there. If the distance is too short, later motion decides.
    if (clock_.elapsedMs() > static_cast<std::uint64_t>(kStartDelayMs)) {
        timer_.Stop();
        if (!info_.started)
            checkStart(info_.position);
    }
}

void DragEventHandler::end(bool cancelled)
{
    timer_.Stop();
    wxWindow* window = window_.get();
    if (!window) {
        // Without the window the chain can no longer be reached; the
        // handler still hears the end, so that it does not wait forever.
        if (!handler_)
            return;
    } else {
        if (window->HasCapture())
            window->ReleaseMouse();
        // Unhooked before any callback, so the handler can open dialogs or destroy the window
        // without events coming back here through the chain.
        window->RemoveEventHandler(this);
        window_ = nullptr;
    }
    IDragHandler* handler = handler_;
    if (!handler)
        return;
    // Stays true for a click and for a drag cancelled before it started; only onDragEnd returning
    // true makes it false.
    bool notTaken = true;
    if (info_.started) {
        info_.started = false;
        notTaken = !handler->onDragEnd(cancelled, &info_);
    } else if (!cancelled) {
        handler->onClick(&info_);
    }
    // The hook ended the drag again (its window, the handler, was destroyed
    // meanwhile): that end finished it, and the handler may be gone.
    if (handler_ != handler)
        return;
    // The leave event comes after onDragEnd, so the target is still entered while the drop is
    // handled, and before the source is cleared, so the event can still reach its data.
    updateTarget(nullptr);
    if (IDragSource* source = info_.source) {
        // Cleared first, so that info_ no longer refers to the source while dragDone runs or
        // afterwards.
        info_.source = nullptr;
        source->dragDone(notTaken);
    }
    handler->onDragFinished(notTaken, &info_);
    // Cleared last: until here beginDrag refuses a new drag, even from onDragFinished.
    handler_ = nullptr;
    info_.button = -1;
}

void DragEventHandler::updateTarget(wxWindow* window)
{
    // Motion within one window sends no events to it.
    if (window == target_)
        return;
    if (wxWindow* old = target_) {
        // The old target is forgotten before it hears of the leave, so its handler may destroy it
        // without leaving a stale pointer here.
        old->Unbind(wxEVT_DESTROY, &DragEventHandler::onTargetDestroyed, this);
        target_ = nullptr;
        DragDropEvent leave(EVT_DRAG_LEAVE, &info_);
        leave.SetEventObject(old);
        old->GetEventHandler()->ProcessEvent(leave);
    }
    target_ = window;
    if (window) {
        DragDropEvent enter(EVT_DRAG_ENTER, &info_);
        enter.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(enter);
        // The enter handler may have destroyed the window.
        if (target_ == window)
            window->Bind(wxEVT_DESTROY, &DragEventHandler::onTargetDestroyed, this);
    }
}

void DragEventHandler::onTargetDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events of the target's children arrive here too and must not clear it.
    if (event.GetEventObject() == target_) {
        target_->Unbind(wxEVT_DESTROY, &DragEventHandler::onTargetDestroyed, this);
        target_ = nullptr;
    }
}

// ---------------------------------------------------------------------------

int beginDrag(IDragHandler* handler, int button, wxPoint screenPosition, IDragSource* source)
{
    return DragEventHandler::instance().beginDrag(handler, button, screenPosition, source);
}

void endDrag()
{
    // Ends as a release would: a started drag drops, and one not yet started counts as a click.
    DragEventHandler::instance().end(false);
}

bool copyDataObject(wxDataObject* from, wxDataObject* to)
{
    if (!from || !to)
        return false;
    const std::size_t count = from->GetFormatCount(wxDataObject::Get);
    if (count == 0)
        return false;
    std::vector<wxDataFormat> formats(count);
    from->GetAllFormats(formats.data(), wxDataObject::Get);
    // The receiver's preferred format wins if the source offers it; otherwise the first format in
    // the source's order that the receiver accepts is used.
    const wxDataFormat preferred = to->GetPreferredFormat(wxDataObject::Set);
    auto chosen = std::find(formats.begin(), formats.end(), preferred);
    if (chosen == formats.end()) {
        chosen = std::find_if(formats.begin(), formats.end(), [to](const wxDataFormat& format) {
            return to->IsSupported(format, wxDataObject::Set);
        });
    }
    if (chosen == formats.end())
        return false;
    const std::size_t size = from->GetDataSize(*chosen);
    // At least one byte, so that data of no size is never written to a null
    // buffer.
    std::vector<unsigned char> buffer(std::max<std::size_t>(size, 1));
    if (!from->GetDataHere(*chosen, buffer.data()))
        return false;
    return to->SetData(*chosen, size, buffer.data());
}

int mouseButtonOf(const wxMouseState& state)
{
    // Uses the numbering that onButtonUp compares with. With several buttons down, left goes
    // before middle and middle before right.
    if (state.LeftIsDown())
        return 1;
    if (state.MiddleIsDown())
        return 2;
    if (state.RightIsDown())
        return 3;
    return 0;
}

} // namespace korr::gui::wx
