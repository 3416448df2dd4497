/*
 * A draggable bar that shows a ghost while it is dragged and leaves the real move to its handler.
 * The bar stays in place during the drag: each move shifts the ghost along one axis, after the
 * handler, if there is one, has constrained the corner. At the end the ghost is destroyed, and the
 * handler gets the last corner unless the drag was cancelled.
 */
#include "app/docking/DockSash.h"

#include "app/docking/DockSashHint.h"
#include "app/docking/model/IDockSashHandler.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/cursor.h>
#include <wx/settings.h>
#include <wx/weakref.h>

namespace txcore {

using korr::gui::wx::DragEventHandler;
using korr::gui::wx::DragInfo;

DockSash::DockSash(wxWindow* parent, IDockSashHandler* handler, int thickness, int orientation)
    : Panel(parent, "korrpanel", wxBORDER_NONE), orientation_(orientation), handler_(handler)
{
    // The paint handler covers the whole bar: no system erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    setFocusMode(1);
    setThickness(thickness);
    setBackgroundSmartColour(korr::gui::wx::SmartColour(wxSYS_COLOUR_BTNFACE));
    SetCursor(wxCursor(orientation_ == wxHORIZONTAL ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
    Bind(wxEVT_LEFT_DOWN, &DockSash::onLeftDown, this);
}

DockSash::~DockSash()
{
    // Destroyed during its own drag: the tracking must not call this bar
    // again, and the ghost goes with the cancelled drag.
    if (isDragging())
        DragEventHandler::instance().end(true);
    destroyHint();
}

bool DockSash::Show(bool show)
{
    if (!show && isDragging())
        DragEventHandler::instance().end(true);
    return Panel::Show(show);
}

void DockSash::setThickness(int thickness)
{
    // The default size is -1 both ways, meaning no limit, so only the thickness is fixed and the
    // length is left to the layout.
    wxSize size = wxDefaultSize;
    if (orientation_ == wxHORIZONTAL)
        size.y = thickness;
    else
        size.x = thickness;
    SetMinSize(size);
    SetMaxSize(size);
}

void DockSash::onPaint(wxPaintEvent&)
{
    korr::gui::wx::BufferedPaintDC dc(paintBuffer_, this);
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
}

void DockSash::onLeftDown(wxMouseEvent& event)
{
    if (wxWindow* parent = GetParent())
        parent->SetFocus();
    korr::gui::wx::beginDrag(this, 1, ClientToScreen(event.GetPosition()), nullptr);
}

void DockSash::onDragStart(const DragInfo*)
{
    destroyHint();
    hintCorner_ = GetScreenPosition();
    hint_ = new DockSashHint(this, hintCorner_, GetSize());
    hint_->Show();
}

void DockSash::onDragMove(const DragInfo* info)
{
    if (!hint_ || !info)
        return;
    // The offset is the whole distance from the start of the drag, added to the unmoved bar: a bar
    // at x 300, grabbed at 305 with the pointer now at 345, puts the ghost at 340.
    wxPoint corner = GetScreenPosition();
    if (orientation_ == wxHORIZONTAL)
        corner.y += info->position.y - info->startPosition.y;
    else
        corner.x += info->position.x - info->startPosition.x;
    if (handler_) {
        // The handler may destroy this bar or end the drag. The weak reference is tested first,
        // since hint_ cannot be read once the bar is gone.
        wxWeakRef<wxWindow> self(this);
        corner = handler_->constrainSash(corner);
        if (!self || !hint_)
            return;
    }
    hintCorner_ = corner;
    hint_->Move(corner);
}

bool DockSash::onDragEnd(bool cancelled, const DragInfo*)
{
    const bool hadHint = hint_ != nullptr;
    // Copied to a local before the handler runs; no member is touched after sashMoved.
    const wxPoint corner = hintCorner_;
    // The ghost goes first: the handler may re-lay out, or destroy, this bar.
    destroyHint();
    if (!cancelled && hadHint && handler_)
        handler_->sashMoved(corner);
    return true;
}

void DockSash::destroyHint()
{
    if (!hint_)
        return;
    DockSashHint* hint = hint_;
    // Cleared before Destroy, so the pointer never refers to a frame that is being destroyed.
    hint_ = nullptr;
    hint->Destroy();
}

} // namespace txcore
