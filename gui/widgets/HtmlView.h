#pragma once
// korr::gui::wx::HtmlView: the toolkit's HTML window. Its least form is the
// GUI library's HTML window made with the given style; themed scroll bars and
// the handling of clicked links come with the view's own creation.
#include <wx/html/htmlwin.h>

namespace korr::gui::wx {

class HtmlView : public wxHtmlWindow
{
public:
    HtmlView(wxWindow* parent, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE,
             const wxString& name = "htmlWindow");
};

} // namespace korr::gui::wx
