/*
 * Extends the wxWidgets HTML window with skinned scroll bars, a border that suits the theme and
 * links that open outside the view. Both scroll overrides pass their values to the base class
 * first, so its scroll state stays right, and then update the skinned bars if those are active.
 * Link clicks go either to a launcher or back to the base class.
 */
#include "gui/widgets/HtmlView.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/ScrollBarOverride.h"
#include "platform/shell/Launch.h"

namespace korr::gui::wx {

long themeBorderStyle(long style)
{
    if (!isCustomTheme())
        return style;
    const long border = style & wxBORDER_MASK;
    // Only the border bits are replaced; the other style flags, and a border the caller chose
    // explicitly such as wxBORDER_NONE, are kept.
    if (border == wxBORDER_DEFAULT || border == wxBORDER_THEME)
        return (style & ~long(wxBORDER_MASK)) | wxBORDER_SIMPLE;
    return style;
}

HtmlView::HtmlView(wxWindow* parent, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name)
    : wxHtmlWindow(parent, wxID_ANY, position, size, themeBorderStyle(style), name),
      scrollBars_(std::make_unique<ScrollBarOverride>(this))
{
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        if (scrollBars_)
            scrollBars_->endDrag();
    });
}

HtmlView::~HtmlView()
{
    // reset clears the pointer before it deletes the bars, so the null tests in the scroll
    // overrides and the capture handler hold for calls made during the deletion.
    scrollBars_.reset();
}

void HtmlView::SetScrollbar(int orientation, int position, int thumb, int range, bool refresh)
{
    if (!scrollBars_ || !scrollBars_->isActive()) {
        wxHtmlWindow::SetScrollbar(orientation, position, thumb, range, refresh);
        return;
    }
    wxHtmlWindow::SetScrollbar(orientation, position, thumb, range, false);
    if (range > 0 && !IsFrozen())
        scrollBars_->update();
}

void HtmlView::SetScrollPos(int orientation, int position, bool refresh)
{
    if (!scrollBars_ || !scrollBars_->isActive()) {
        wxHtmlWindow::SetScrollPos(orientation, position, refresh);
        return;
    }
    wxHtmlWindow::SetScrollPos(orientation, position, false);
    if (GetScrollRange(orientation) > 0 && !IsFrozen())
        scrollBars_->update();
}

void HtmlView::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString& target = link.GetHref();
    if (target.StartsWith("http") || target.StartsWith("mailto")) {
        const std::vector<std::string> argv =
            platform::desktopOpenArguments(std::string(target.utf8_str()));
        if (const Launcher& launcher = LauncherHook::get())
            launcher(argv);
        else
            platform::launchDetached(argv);
        return;
    }
    wxHtmlWindow::OnLinkClicked(link);
}

} // namespace korr::gui::wx
