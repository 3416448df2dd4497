#include "gui/widgets/WindowScrollBar.h"

#include "gui/widgets/ScrolledWindowPanel.h"

namespace korr::gui::wx {

// Child windows of GTK never draw over their siblings' areas unasked, so the
// bar needs no sibling clipping of its own.
WindowScrollBar::WindowScrollBar(ScrolledWindowPanel* parent, int orientation)
    : ScrollBar(parent, orientation)
{
    setWindowBar(true);
    Bind(wxEVT_MOVE, &WindowScrollBar::onMove, this);
    Bind(wxEVT_SIZE, &WindowScrollBar::onSize, this);
}

void WindowScrollBar::setFrozen(bool frozen)
{
    if (frozen == frozen_)
        return;
    frozen_ = frozen;
    if (frozen)
        Freeze();
    else
        Thaw();
}

void WindowScrollBar::onMove(wxMoveEvent& event)
{
    if (frozen_)
        event.Skip();
}

void WindowScrollBar::onSize(wxSizeEvent& event)
{
    if (frozen_)
        event.Skip();
}

} // namespace korr::gui::wx
