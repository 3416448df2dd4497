#pragma once
// korr::gui::wx::ScrollBarOverride: skinned scroll bars for a window that
// scrolls with the GUI library's own (native) scroll bars. Under a custom
// theme the native bars are hidden (the window keeps scrolling: wheel, keys
// and its scrolling logic work as before) and two toolkit-drawn ScrollBars,
// children of the window's parent, lie over the window's right and bottom
// edges, with a corner in the track colour where both show. The bars follow
// the window's scroll position, thumb and range (GetScrollPos,
// GetScrollThumb, GetScrollRange) whenever the window is idle, moves or
// changes size; scrolling a bar sends the window the matching
// wxScrollWinEvent (thumb tracking, lines, pages, the ends, the release), as
// its native bar would.
//
// On GTK a window's native bars can be hidden only through the scrolling
// helper of the GUI library (wxScrolled windows: HTML views, rich text,
// scrolled panels); for any other window, and in the native look, the
// override does nothing and the native bars stay. Main thread only.
#include <wx/event.h>
#include <wx/weakref.h>

class wxPanel;
class wxScrollEvent;
class wxSizeEvent;
class wxMoveEvent;
class wxIdleEvent;
class wxWindow;

namespace korr::gui::wx {

class ScrollBar;

class ScrollBarOverride : public wxEvtHandler
{
public:
    explicit ScrollBarOverride(wxWindow* window);
    ~ScrollBarOverride() override;
    ScrollBarOverride(const ScrollBarOverride&) = delete;
    ScrollBarOverride& operator=(const ScrollBarOverride&) = delete;

    // Whether the skinned bars stand in for the native ones.
    bool isActive() const { return active_; }
    // The skinned bars and their corner while shown, else null.
    ScrollBar* verticalBar() const { return vertical_.get(); }
    ScrollBar* horizontalBar() const { return horizontal_.get(); }
    wxPanel* corner() const { return corner_.get(); }

    // Brings the bars up to date with the window (also done on idle).
    void update();
    // Ends a press or drag in progress on either bar (the owner loses the
    // capture or goes away).
    void endDrag();

private:
    void updateBar(wxWeakRef<ScrollBar>& bar, int orientation);
    void onBarScroll(wxScrollEvent& event);
    void onIdle(wxIdleEvent& event);
    void onGeometry(wxEvent& event);

    wxWeakRef<wxWindow> window_;
    wxWeakRef<ScrollBar> vertical_;
    wxWeakRef<ScrollBar> horizontal_;
    wxWeakRef<wxPanel> corner_;
    bool active_ = false;
};

} // namespace korr::gui::wx
