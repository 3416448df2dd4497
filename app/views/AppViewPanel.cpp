#include "app/views/AppViewPanel.h"

#include "gui/widgets/App.h"

namespace txcore {

AppViewPanel::AppViewPanel(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const wxSize& size, long style, const wxString& name)
    : AppViewWindow<korr::gui::wx::Panel>(parent, id, position, size,
                                          korr::gui::wx::darkSafeThemeBorder(style), name)
{
    SetMinSize(wxSize(20, 20));
}

AppViewPanel::AppViewPanel(wxWindow* parent, const wxString& name, long style)
    : AppViewPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, name)
{}

AppViewPanel::AppViewPanel(wxWindow* parent, const wxString& name)
    : AppViewPanel(parent, name, wxTAB_TRAVERSAL)
{}

} // namespace txcore
