/*
 * Turns mouse input into a drag: the press captures the mouse and records the pointer and
 * position_ as fixed origins, each motion computes position_ afresh from them, and the release or
 * a lost capture ends the drag. The handlers for motion and release do nothing without the
 * capture, so it also serves as the record of whether a drag is running.
 */
#include "gui/widgets/SplitterSash.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/SplitterHint.h"

#include <wx/dcclient.h>

namespace korr::gui::wx {

SplitterSash::SplitterSash(wxWindow* parent) : Panel(parent, "korrpanel", wxBORDER_NONE)
{
    Hide();
    setFocusMode(1);
    Bind(wxEVT_LEFT_DOWN, &SplitterSash::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &SplitterSash::onLeftUp, this);
    Bind(wxEVT_MOTION, &SplitterSash::onMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SplitterSash::onCaptureLost, this);
    Bind(wxEVT_PAINT, &SplitterSash::onSashPaint, this);
    setSideBySide(false);
}

SplitterSash::~SplitterSash()
{
    if (HasCapture())
        ReleaseMouse();
    destroyHint();
}

void SplitterSash::setSideBySide(bool sideBySide)
{
    sideBySide_ = sideBySide ? 1 : 0;
    SetCursor(wxCursor(sideBySide ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
    SetMinSize(sideBySide ? wxSize(defaultBorder(), -1) : wxSize(-1, defaultBorder()));
}

bool SplitterSash::dragging() const
{
    return HasCapture();
}

void SplitterSash::onLeftDown(wxMouseEvent& event)
{
    if (HasCapture())
        return;
    CaptureMouse();
    const wxPoint press = ClientToScreen(event.GetPosition());
    pressX_ = press.x;
    pressY_ = press.y;
    dragStartPosition_ = position_;
    showHint();
}

void SplitterSash::onMotion(wxMouseEvent& event)
{
    if (!HasCapture())
        return;
    const wxPoint now = ClientToScreen(event.GetPosition());
    const int distance = sideBySide_ ? now.x - pressX_ : now.y - pressY_;
    // A start of 200 with the press at x 500 and the pointer now at 460 gives 160; a result below
    // 0 becomes 0.
    position_ = std::max(0, dragStartPosition_ + distance);
    dragged(position_);
    // Receivers may have changed position_ through the reference, so the hint is drawn after the
    // signal.
    showHint();
}

void SplitterSash::onLeftUp(wxMouseEvent&)
{
    if (!HasCapture())
        return;
    ReleaseMouse();
    destroyHint();
    released();
}

void SplitterSash::onCaptureLost(wxMouseCaptureLostEvent&)
{
    destroyHint();
    released();
}

void SplitterSash::onSashPaint(wxPaintEvent& event)
{
    event.Skip();
}

void SplitterSash::showHint()
{
    wxRect rect = GetScreenRect();
    // This is the travel after limiting, so the bar stops at a limit while the pointer moves on.
    const int distance = position_ - dragStartPosition_;
    if (sideBySide_)
        rect.x = pressX_ + distance;
    else
        rect.y = pressY_ + distance;
    if (hint_) {
        hint_->SetSize(rect, wxSIZE_AUTO);
        return;
    }
    hint_ = new SplitterHint(this, rect.x, rect.y, rect.width, rect.height);
    hint_->Show();
}

void SplitterSash::destroyHint()
{
    if (!hint_)
        return;
    hint_->Destroy();
    hint_ = nullptr;
}

} // namespace korr::gui::wx
