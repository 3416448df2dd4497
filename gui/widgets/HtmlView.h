#pragma once
// korr::gui::wx::HtmlView: the toolkit's HTML window: the GUI library's HTML
// window made with the given style; under a custom theme its scroll bars are
// the toolkit's skinned ones (ScrollBarOverride), made with the view. The
// handling of clicked links comes with the view's own creation.
#include <memory>
#include <wx/html/htmlwin.h>

namespace korr::gui::wx {

class ScrollBarOverride;

class HtmlView : public wxHtmlWindow
{
public:
    HtmlView(wxWindow* parent, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE,
             const wxString& name = "htmlWindow");
    ~HtmlView() override;

    // The skinned bars; inactive in the native look.
    ScrollBarOverride& scrollBars() const { return *scrollBars_; }

private:
    std::unique_ptr<ScrollBarOverride> scrollBars_;
};

} // namespace korr::gui::wx
