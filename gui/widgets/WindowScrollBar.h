#pragma once
// korr::gui::wx::WindowScrollBar: a scroll bar that a ScrolledWindowPanel
// shows as its own window scroll bar. It reports its scrolling to the panel
// as wxScrollWinEvents (ScrollBar::isWindowBar), lies outside the panel's
// reduced client area, and can be frozen while the panel scrolls its client
// area: frozen, its move and size events go on; otherwise it keeps them.
// Main thread only.
#include "gui/widgets/ScrollBar.h"

class wxMoveEvent;
class wxSizeEvent;

namespace korr::gui::wx {

class ScrolledWindowPanel;

class WindowScrollBar : public ScrollBar
{
public:
    WindowScrollBar(ScrolledWindowPanel* parent, int orientation);

    // Freezes (true) or thaws (false) the bar; nothing when unchanged.
    void setFrozen(bool frozen);
    bool isFrozen() const { return frozen_; }

    bool CanBeOutsideClientArea() const override { return true; }

private:
    void onMove(wxMoveEvent& event);
    void onSize(wxSizeEvent& event);

    bool frozen_ = false;
};

} // namespace korr::gui::wx
