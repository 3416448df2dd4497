#pragma once
// korr::gui::wx::ScrolledWindow: the toolkit's scrolled window, wxScrolled
// over a ScrolledWindowPanel: grids, forms and pages scroll through it with
// the panel's own scroll bars (skinned under a custom theme).
//
// The GUI library's GTK scrolling helper sets the native scroll bars of its
// window directly; this window has none, so the adjustment of the bars and
// programmatic scrolling go through the panel's scroll-bar interface
// instead (AdjustScrollbars, DoScroll, IsScrollbarShown, DoShowScrollbars).
// A scroll bar hidden with wxSHOW_SB_NEVER is not allowed any more; any
// other visibility allows it. The wheel, which GTK would turn into scrolling
// of native bars only, scrolls through the panel's bars (lines per notch as
// the event says); a window without a bar in the wheel's direction lets the
// event go on. Main thread only.
#include "gui/widgets/ScrolledWindowPanel.h"

#include <wx/scrolwin.h>

namespace korr::gui::wx {

class ScrolledWindow : public wxScrolled<ScrolledWindowPanel>
{
public:
    // Creates no window.
    ScrolledWindow();
    // The id, position and size are not used. The style takes the theme's
    // border; without wxHSCROLL and wxVSCROLL it gets both.
    ScrolledWindow(wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxTAB_TRAVERSAL, const wxString& name = wxPanelNameStr);

    bool create(wxWindow* parent, long style, const wxString& name);

    void AdjustScrollbars() override;
    bool IsScrollbarShown(int orientation) const override;
    // Vertical lines (scroll units) and pages through the scrolling logic,
    // held to the range; true when the position moved. The GUI library's
    // form moves a native scroll bar, which these windows do not have.
    bool ScrollLines(int lines) override;
    bool ScrollPages(int pages) override;

protected:
    void DoScroll(int x, int y) override;
    void DoShowScrollbars(wxScrollbarVisibility horizontal,
                          wxScrollbarVisibility vertical) override;
#if wxUSE_TOOLTIPS
    // The tip shows on a scroll target that is another window too.
    void DoSetToolTip(wxToolTip* tip) override;
#endif

private:
    void onWheel(wxMouseEvent& event);

    bool adjusting_ = false;
};

} // namespace korr::gui::wx
