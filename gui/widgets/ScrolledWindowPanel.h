#pragma once
// korr::gui::wx::ScrolledWindowPanel: a panel whose scroll bars are child
// windows of its own (WindowScrollBar), so that a custom theme draws them in
// its colours, behind the GUI library's scroll-bar interface (SetScrollbar,
// SetScrollPos, GetScrollPos, GetScrollThumb, GetScrollRange, ScrollWindow)
// and a client area without the bars and without the panel's own one-pixel
// border, so that the scrolling logic of wxScrolled works on it unchanged.
//
// A bar exists only while it is needed (a range above the visible part); the
// vertical bar of a panel made with wxALWAYS_SHOW_SB stays and is disabled
// instead. A square panel in the track colour fills the corner while both
// bars exist. Creating or deleting a bar repaints the panel and sends it a
// size event (so that the scrolling logic sizes its client area again);
// changing the values of an existing bar does neither. A page larger than
// the range is reported through the assertion handler ("page size can't be
// greater than range") and used as given. The bar accessors give 0 for a
// missing bar.
//
// The native window never has a border: a simple, raised, sunken or theme
// border in the style becomes the panel's own, drawn inside it. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"

#include <wx/panel.h>

class wxEraseEvent;
class wxScrollEvent;
class wxSizeEvent;

namespace korr::gui::wx {

class WindowScrollBar;

class ScrolledWindowPanel : public wxPanel, public GuardedObject
{
public:
    // The style bits kept for the native window: all but the borders,
    // wxALWAYS_SHOW_SB and the scroll-bar flags.
    static constexpr long kNativeStyleMask = 0x201FFFFF;
    // Any of these borders gives the panel its own border.
    static constexpr long kBorderMask = 0x1E000000;

    // Creates no window; the routing is bound here, so that it holds from
    // Create on.
    ScrolledWindowPanel();
    ~ScrolledWindowPanel() override;

    // The id, position and size are not used (a scrolled window is placed by
    // its sizer).
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL, const wxString& name = wxPanelNameStr);

    // Switching one off deletes the bars it governs (and the corner);
    // switching it on creates nothing until the next SetScrollbar.
    void setScrollbarsEnabled(bool enabled);
    void setHorizontalScrollbarAllowed(bool allowed);
    void setVerticalScrollbarAllowed(bool allowed);
    bool scrollbarsEnabled() const { return barsEnabled_; }
    bool horizontalScrollbarAllowed() const { return horizontalAllowed_; }
    bool verticalScrollbarAllowed() const { return verticalAllowed_; }

    WindowScrollBar* horizontalBar() const { return horizontal_; }
    WindowScrollBar* verticalBar() const { return vertical_; }
    wxPanel* corner() const { return corner_; }
    bool alwaysShowsVerticalBar() const { return alwaysShow_; }
    bool hasBorder() const { return border_; }
    // The border's width on each side: 1 with the border, else 0.
    int margin() const { return border_ ? 1 : 0; }

    void SetScrollbar(int orientation, int position, int thumbVisible, int range,
                      bool refresh = true) override;
    void SetScrollPos(int orientation, int position, bool refresh = true) override;
    int GetScrollPos(int orientation) const override;
    int GetScrollThumb(int orientation) const override;
    int GetScrollRange(int orientation) const override;
    // Scrolls the client area (the bars move with it and are put back).
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

    wxPoint GetClientAreaOrigin() const override;
    wxSize GetWindowBorderSize() const override;

    // Places the bars along the right and bottom edges and the corner
    // between them.
    void layoutBars();

protected:
    wxHitTest DoHitTest(wxCoord x, wxCoord y) const override;
    void DoGetClientSize(int* width, int* height) const override;
    void DoSetClientSize(int width, int height) override;

private:
    WindowScrollBar*& barFor(int orientation);
    WindowScrollBar* barFor(int orientation) const;
    // A child's rectangle in the panel's window coordinates.
    wxRect windowRect(const wxWindow* child) const;
    void deleteBar(WindowScrollBar*& bar);
    void deleteCorner();
    // After a bar came or went: repaint and size the client area again.
    void barsChanged();

    void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onScroll(wxScrollEvent& event);

    WindowScrollBar* horizontal_ = nullptr;
    WindowScrollBar* vertical_ = nullptr;
    wxPanel* corner_ = nullptr;
    bool barsEnabled_ = true;
    bool horizontalAllowed_ = true;
    bool verticalAllowed_ = true;
    bool alwaysShow_ = false;
    bool border_ = false;
};

} // namespace korr::gui::wx
