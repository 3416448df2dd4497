#include "app/docking/DragFrame.h"

#include "app/docking/model/DockArea.h"
#include "gui/graphics/DcDpi.h"

#include <algorithm>
#include <wx/brush.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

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
    SetSizer(new wxBoxSizer(wxHORIZONTAL));
}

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

DragCaptionColours inactiveCaptionColours()
{
    return {wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION),
            wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT)};
}

DragFrameCaption::DragFrameCaption(wxWindow* parent, const korr::String& title)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE,
               "panel"),
      title_(title), colours_(inactiveCaptionColours())
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.SetFont(GetFont());
        paintDragCaption(dc, GetClientRect(), title_, icon_.bitmapFor(this), colours_);
    });
}

void DragFrameCaption::setIcon(const korr::gui::wx::Icon& icon)
{
    icon_ = icon;
    Refresh();
}

void DragFrameCaption::fitWidthToTitle()
{
    const int width = dragCaptionWidth(GetMinSize().x, GetTextExtent(title_).x);
    SetMinSize(wxSize(width, GetMinSize().y));
}

int dragCaptionWidth(int scaledWidth, int titleWidth)
{
    return std::max(scaledWidth, titleWidth + 4);
}

void paintDragCaption(wxDC& dc, const wxRect& rect, const wxString& title,
                      const wxBitmap& bitmap, const DragCaptionColours& colours)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours.background));
    dc.DrawRectangle(rect);
    int start = rect.x + 2;
    if (bitmap.IsOk()) {
        dc.DrawBitmap(bitmap, start, rect.y + (rect.height - bitmap.GetHeight()) / 2, true);
        start = rect.x + bitmap.GetWidth() + 4;
    }
    if (title.empty())
        return;
    const wxSize text = dc.GetTextExtent(title);
    dc.SetTextForeground(colours.text);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(title, start, rect.y + (rect.height - text.y) / 2);
}

DragFrame* createDragFrame(wxWindow* parent, const korr::String& title,
                           const korr::gui::wx::Icon& icon)
{
    auto* frame = new DragFrame(parent);
    auto* caption = new DragFrameCaption(frame, title);
    const wxSize size = korr::gui::wx::scaleByDpi(parent, kDragFrameWidth, kDragFrameHeight);
    frame->SetSize(size);
    caption->setIcon(icon);
    caption->SetMinSize(size);
    caption->SetSize(size);
    caption->fitWidthToTitle();
    frame->SetBackgroundColour(caption->colours().background);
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
