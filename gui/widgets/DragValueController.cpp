#include "gui/widgets/DragValueController.h"

#include "gui/widgets/BlankCursor.h"
#include "gui/widgets/Buddyable.h"

#include <algorithm>
#include <cmath>
#include <wx/cursor.h>

namespace korr::gui::wx {

DragValueController::DragValueController(wxWindow* handle, bool ownedByCreator)
    : handle_(handle), ownedByCreator_(ownedByCreator)
{
    handle_->Bind(wxEVT_LEFT_DOWN, &DragValueController::onMouse, this);
    handle_->Bind(wxEVT_LEFT_UP, &DragValueController::onMouse, this);
    handle_->Bind(wxEVT_MOTION, &DragValueController::onMouse, this);
    // Bound last: when the handle owns the controller, this binding carries
    // it as user data, and the handle's destruction deletes the bindings in
    // order, so the controller goes only after its other bindings are gone.
    handle_->Bind(wxEVT_MOUSE_CAPTURE_LOST, &DragValueController::onCaptureLost, this, wxID_ANY,
                  wxID_ANY, ownedByCreator ? nullptr : this);
    handle_->SetCursor(wxCursor(wxCURSOR_SIZENS));
}

DragValueController::~DragValueController()
{
    // A controller owned by its handle dies inside the handle's destruction,
    // when the handle can no longer be asked anything.
    if (!ownedByCreator_)
        return;
    endDrag();
    handle_->Unbind(wxEVT_LEFT_DOWN, &DragValueController::onMouse, this);
    handle_->Unbind(wxEVT_LEFT_UP, &DragValueController::onMouse, this);
    handle_->Unbind(wxEVT_MOTION, &DragValueController::onMouse, this);
    handle_->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &DragValueController::onCaptureLost, this);
}

Signal<>& DragValueController::dragStarted()
{
    static Signal<> signal;
    return signal;
}

Signal<>& DragValueController::dragEnded()
{
    static Signal<> signal;
    return signal;
}

bool DragValueController::setTarget(wxWindow* window)
{
    buddy_ = dynamic_cast<Buddyable*>(window);
    target_ = buddy_ ? window : nullptr;
    return buddy_ != nullptr;
}

bool DragValueController::targetUsable() const
{
    return buddy_ && target_ && target_->IsEnabled();
}

void DragValueController::onMouse(wxMouseEvent& event)
{
    if (event.LeftDown() && !dragging_) {
        start_ = event.GetPosition();
        dragging_ = true;
        dragStarted()();
        if (!targetUsable()) {
            dragging_ = false;
            return;
        }
        handle_->SetCursor(blankCursor());
        if (!handle_->HasCapture())
            handle_->CaptureMouse();
        return;
    }
    if (!dragging_)
        return;
    // A release always ends the drag: a target that went away or was
    // disabled meanwhile must not leave the handle holding the mouse.
    if (event.LeftUp()) {
        endDrag();
        return;
    }
    if (!targetUsable())
        return;
    if (event.GetEventType() != wxEVT_MOTION)
        return;
    const int dy = event.GetPosition().y - start_.y;
    if (dy == 0)
        return;
    const BuddyRange range = buddy_->buddyRange();
    double delta = dy * range.step;
    if (event.ShiftDown() && event.ControlDown())
        delta *= 100;
    else if (event.ShiftDown())
        delta *= 10;
    else if (event.ControlDown())
        delta *= 0.1;
    double current = buddy_->buddyValue();
    if (std::isnan(current))
        current = 0;
    // Not std::clamp: a range whose ends are swapped must not be undefined.
    const double next = std::min(std::max(current - delta, range.minimum), range.maximum);
    handle_->WarpPointer(start_.x, start_.y);
    if (next != current)
        buddy_->setBuddyValue(next);
}

void DragValueController::onCaptureLost(wxMouseCaptureLostEvent&)
{
    endDrag();
}

void DragValueController::endDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    handle_->SetCursor(wxCursor(wxCURSOR_SIZENS));
    handle_->WarpPointer(start_.x, start_.y);
    if (handle_->HasCapture())
        handle_->ReleaseMouse();
    dragEnded()();
}

bool attachDragValue(wxWindow* handle, wxWindow* control)
{
    if (!dynamic_cast<Buddyable*>(control))
        return false;
    auto* controller = new DragValueController(handle);
    controller->setTarget(control);
    return true;
}

bool addDragBuddy(wxWindow* handle, Buddyable* buddyable)
{
    auto* window = dynamic_cast<wxWindow*>(buddyable);
    return window && attachDragValue(handle, window);
}

} // namespace korr::gui::wx
