#include "gui/widgets/Panel.h"

#include <wx/settings.h>

namespace korr::gui::wx {

Panel::Panel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
             long style, const wxString& name)
    : wxPanel(parent, id, position, size, style, name)
{
    applyColours();
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        applyColours();
        event.Skip();
    });
}

Panel::~Panel() = default;

void Panel::colourChanged()
{
    applyColours();
}

void Panel::colourSourceReplaced()
{
    applyColours();
}

void Panel::applyColours()
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    Refresh();
}

} // namespace korr::gui::wx
