/*
 * Assembles the window shown during a docking drag. createDragFrameOnArea() passes the area's
 * window on to createDragFrame(), which sizes and fits a caption before handing it to
 * setContent(). That method grows the frame to the content's size, never shrinks it, and leaves
 * further stretching to the sizer.
 */
#include "app/docking/DragFrame.h"

#include "app/docking/DockCaption.h"
#include "app/docking/DockCaptionLayout.h"
#include "app/docking/model/DockArea.h"
#include "gui/graphics/DcDpi.h"

#include <algorithm>
#include <wx/sizer.h>

namespace txcore {

namespace {

// Without a window the platform chooses the position.
wxPoint dragParentPosition(wxWindow* window)
{
    return window ? window->GetScreenPosition() : wxDefaultPosition;
}

// The drag frame's size at 96 DPI.
constexpr int kDragFrameWidth = 150;
constexpr int kDragFrameHeight = 24;

} // namespace

DragFrame::DragFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString(), dragParentPosition(parent), wxDefaultSize,
              wxBORDER_SIMPLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0) | wxFRAME_TOOL_WINDOW |
                  wxFRAME_NO_TASKBAR,
              "DragFrame")
{
    // setContent() adds to this sizer, so it has to exist from the start.
    SetSizer(new wxBoxSizer(wxHORIZONTAL));
}

// The window must not be null. A frame of 150 by 24 that receives content of 220 by 24 grows to
// 220 by 24.
void DragFrame::setContent(wxWindow* window)
{
    content_ = window;
    window->Reparent(this);
    // A caption widened for its title widens the frame with it.
    const wxSize size = window->GetSize();
    const wxSize minimum = window->GetMinSize();
    const wxSize least(std::max(size.x, minimum.x), std::max(size.y, minimum.y));
    SetMinSize(least);
    const wxSize current = GetSize();
    if (current.x < least.x || current.y < least.y)
        SetSize(wxSize(std::max(current.x, least.x), std::max(current.y, least.y)));
    GetSizer()->Add(window, 1, wxEXPAND);
    window->Show();
    Layout();
    Refresh();
}

DragFrame* createDragFrame(wxWindow* parent, const korr::String& title,
                           const korr::gui::wx::Icon& icon)
{
    auto* frame = new DragFrame(parent);
    auto* caption = new DockCaption(frame, title, nullptr);
    const wxSize size = korr::gui::wx::scaleByDpi(parent, kDragFrameWidth, kDragFrameHeight);
    frame->SetSize(size);
    caption->setIcon(icon);
    caption->SetMinSize(size);
    caption->SetSize(size);
    // Fitting comes before setContent(), which reads the caption's size to widen the frame.
    caption->fitWidthToTitle();
    frame->SetBackgroundColour(DockCaption::palette().inactiveBackground);
    frame->setContent(caption);
    if (frame->CanSetTransparent())
        frame->SetTransparent(DragFrame::opacity());
    return frame;
}

DragFrame* createDragFrameOnArea(DockArea& area, const korr::String& title,
                                 const korr::gui::wx::Icon& icon)
{
    return createDragFrame(area.areaWindow(), title, icon);
}

} // namespace txcore
