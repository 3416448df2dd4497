#include "gui/widgets/HtmlView.h"

namespace korr::gui::wx {

HtmlView::HtmlView(wxWindow* parent, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name)
    : wxHtmlWindow(parent, wxID_ANY, position, size, style, name)
{}

} // namespace korr::gui::wx
