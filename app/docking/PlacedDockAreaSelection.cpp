// The selection of a placed area: which windows are selected, the overlay
// windows that show it, moving and resizing the selected windows together,
// and the area's context menu.
#include "app/docking/PlacedDockArea.h"

#include "app/docking/ResizeHandleWin.h"

#include <wx/menu.h>

namespace txcore {

void RubberBandDeleter::operator()(RubberBandSelect* band) const
{
    // No band is made yet.
    (void)band;
}

SelectedWindowsFrame* PlacedDockArea::selectionFrame() const
{
    return nullptr;
}

ResizeHandleWin* PlacedDockArea::resizeHandles() const
{
    return static_cast<ResizeHandleWin*>(resizeHandles_.get());
}

void PlacedDockArea::wireSelection() {}

void PlacedDockArea::onBackgroundPress(wxMouseEvent& event)
{
    event.Skip();
}

void PlacedDockArea::releaseOverlays()
{
    if (wxWindow* frame = selectionFrame_.get()) {
        selectionFrame_ = nullptr;
        frame->Destroy();
    }
    if (wxWindow* handles = resizeHandles_.get()) {
        resizeHandles_ = nullptr;
        handles->Destroy();
    }
}

void PlacedDockArea::setSelectionFrame(wxWindow* frame)
{
    if (wxWindow* old = selectionFrame_.get(); old && old != frame)
        old->Destroy();
    selectionFrame_ = frame;
}

void PlacedDockArea::setResizeHandles(ResizeHandleWin* handles)
{
    if (wxWindow* old = resizeHandles_.get(); old && old != handles)
        old->Destroy();
    resizeHandles_ = handles;
}

void PlacedDockArea::refreshSelection() {}
void PlacedDockArea::measureSelection() {}
void PlacedDockArea::showSelection(bool /*show*/) {}
void PlacedDockArea::updateSelectionFrame() {}
void PlacedDockArea::updateOverlays() {}
void PlacedDockArea::selectInRect(const DockRect& /*clientRect*/) {}
void PlacedDockArea::selectComponents(const DockComponentRawList& /*components*/) {}
void PlacedDockArea::deselectAll() {}
void PlacedDockArea::deselectAt(const wxPoint& /*clientPoint*/) {}
void PlacedDockArea::moveSelection(int& /*dx*/, int& /*dy*/) {}
void PlacedDockArea::setMoveSuspended(bool on)
{
    suspendCount_ += on ? 1 : -1;
}
void PlacedDockArea::closeSelected() {}
void PlacedDockArea::removeComponent(DockComponent* /*component*/) {}

wxRect PlacedDockArea::selectionScreenRect()
{
    return wxRect();
}

void PlacedDockArea::updateSelection() {}

bool PlacedDockArea::hasSelection()
{
    return !selection_.empty();
}

void PlacedDockArea::appendContextMenu(wxMenu& /*menu*/) {}

void PlacedDockArea::resizeTo(int /*edges*/, const wxRect& /*rect*/) {}

} // namespace txcore
