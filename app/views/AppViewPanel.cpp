#include "app/views/AppViewPanel.h"

namespace txcore {

AppViewPanel::AppViewPanel(wxWindow* parent, const wxString& name, long style)
    : AppViewWindow<korr::gui::wx::Panel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style,
                                          name)
{
    SetMinSize(wxSize(20, 20));
}

AppViewPanel::AppViewPanel(wxWindow* parent, const wxString& name)
    : AppViewPanel(parent, name, wxTAB_TRAVERSAL)
{}

} // namespace txcore
