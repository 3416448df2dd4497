#include "app/docking/SelectedWindowsFrame.h"

#include "app/docking/PlacedDockArea.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"

#include <wx/cursor.h>
#include <wx/event.h>

namespace txcore {

namespace {
// The system highlight colour.
constexpr int kSelectionFrameHighlight = 13;
} // namespace

SelectedWindowsFrame::SelectedWindowsFrame(PlacedDockArea* area)
    : wxFrame(area ? area->areaWindow() : nullptr, wxID_ANY, wxString(), wxDefaultPosition,
              wxSize(0, 0),
              wxBORDER_NONE | wxFRAME_SHAPED | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW |
                  wxFRAME_NO_TASKBAR,
              wxString("SelectedWindowsFrame")),
      area_(area)
{
    SetBackgroundColour(korr::gui::wx::systemColour(kSelectionFrameHighlight));
    if (CanSetTransparent() && SetTransparent(wxByte(kAlpha)))
        alpha_ = kAlpha;
    SetCursor(wxCursor(wxCURSOR_SIZING));
    Bind(wxEVT_LEFT_DOWN, &SelectedWindowsFrame::onLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &SelectedWindowsFrame::onLeftDoubleClick, this);
    Bind(wxEVT_KEY_DOWN, &SelectedWindowsFrame::onKeyDown, this);
    Bind(wxEVT_CONTEXT_MENU, &SelectedWindowsFrame::onContextMenu, this);
}

SelectedWindowsFrame::~SelectedWindowsFrame()
{
    // Closed during its own drag (a key that closes the selection): the
    // tracking must not call this frame again; the area still hears the
    // move's end.
    if (isDragging())
        korr::gui::wx::DragEventHandler::instance().end(true);
}

PlacedDockArea* SelectedWindowsFrame::area() const
{
    return area_.get();
}

void SelectedWindowsFrame::setShape(const std::vector<DockRect>& rects)
{
    shape_ = wxRegion();
    for (const DockRect& r : rects) {
        if (r.width > 0 && r.height > 0)
            shape_.Union(r.x, r.y, r.width, r.height);
    }
    // An empty shape would show the frame whole.
    if (shape_.IsEmpty()) {
        Hide();
        return;
    }
    SetShape(shape_);
}

wxPoint SelectedWindowsFrame::toAreaWindow(const wxPoint& screen) const
{
    PlacedDockArea* area = area_.get();
    wxWindow* window = area ? area->areaWindow() : nullptr;
    return window ? window->ScreenToClient(screen) : screen;
}

void SelectedWindowsFrame::onDragStart(const korr::gui::wx::DragInfo* info)
{
    const wxPoint start = toAreaWindow(info ? info->startPosition : wxGetMousePosition());
    steps_.start(start.x, start.y);
    if (dragDepth_++ == 0) {
        if (PlacedDockArea* area = area_.get())
            area->setMoveSuspended(true);
    }
}

void SelectedWindowsFrame::onDragMove(const korr::gui::wx::DragInfo* info)
{
    PlacedDockArea* area = area_.get();
    if (!area || !info)
        return;
    const wxPoint p = toAreaWindow(info->position);
    int stepX = 0, stepY = 0;
    steps_.next(p.x, p.y, stepX, stepY);
    if (stepX == 0 && stepY == 0)
        return;
    int movedX = stepX, movedY = stepY;
    area->moveSelection(movedX, movedY);
    steps_.settle(stepX, stepY, movedX, movedY);
}

void SelectedWindowsFrame::onDragFinished(bool, const korr::gui::wx::DragInfo*)
{
    if (dragDepth_ > 0 && --dragDepth_ == 0) {
        if (PlacedDockArea* area = area_.get())
            area->setMoveSuspended(false);
    }
}

void SelectedWindowsFrame::onLeftDown(wxMouseEvent& event)
{
    PlacedDockArea* area = area_.get();
    if (!area)
        return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    if (event.ControlDown()) {
        area->deselectAt(toAreaWindow(screen));
        return;
    }
    korr::gui::wx::beginDrag(this, 1, screen);
}

void SelectedWindowsFrame::onLeftDoubleClick(wxMouseEvent&)
{
    if (PlacedDockArea* area = area_.get())
        area->deselectAll();
}

void SelectedWindowsFrame::onKeyDown(wxKeyEvent& event)
{
    PlacedDockArea* area = area_.get();
    if (area && event.GetKeyCode() == WXK_ESCAPE) {
        area->deselectAll();
        return;
    }
    event.Skip();
}

void SelectedWindowsFrame::onContextMenu(wxContextMenuEvent&)
{
    if (PlacedDockArea* area = area_.get())
        area->showContextMenu();
}

} // namespace txcore
