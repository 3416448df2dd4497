#pragma once
// korr::gui::wx::HtmlView: the toolkit's HTML window: the GUI library's HTML
// window made with the given style; under a custom theme a default or theme
// border becomes a simple one and its scroll bars are the toolkit's skinned
// ones (ScrollBarOverride), made with the view.
//
// Clicked links: a target starting with "http" or "mailto" leaves the view
// and goes to the desktop's default program, started from an argument
// vector (never a shell command line, so no character of the link is read
// as a command); any other target loads inside the view. Main thread only.
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/html/htmlwin.h>

namespace korr::gui::wx {

class ScrollBarOverride;

class HtmlView : public wxHtmlWindow
{
public:
    // Starts a program from an argument vector; false when it cannot. A
    // guard of the hook replaces the program start of external links
    // (tests); empty: the desktop's.
    struct LauncherTag;
    using LauncherHook = korr::GlobalHook<LauncherTag, bool(const std::vector<std::string>&)>;
    using Launcher = LauncherHook::Value;

    HtmlView(wxWindow* parent, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE,
             const wxString& name = "htmlWindow");
    ~HtmlView() override;

    // The skinned bars; inactive in the native look.
    ScrollBarOverride& scrollBars() const { return *scrollBars_; }

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

    // With the skinned bars the native bar is updated without repainting
    // and the skinned ones follow at once (while the range is positive and
    // the view is not frozen).
    void SetScrollbar(int orientation, int position, int thumb, int range,
                      bool refresh = true) override;
    void SetScrollPos(int orientation, int position, bool refresh = true) override;

private:
    std::unique_ptr<ScrollBarOverride> scrollBars_;
};

// In a custom theme a default border or the theme border becomes a simple
// one; otherwise the style is returned unchanged.
long themeBorderStyle(long style);

} // namespace korr::gui::wx
