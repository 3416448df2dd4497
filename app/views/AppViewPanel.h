#pragma once
// AppViewPanel: the base nearly every view derives from, a view window on
// the toolkit panel with a minimum size of 20 by 20 pixels. Its window style
// first passes the toolkit's border filter: while the application
// substitutes borders (a theme other than the light one), exactly the
// themed border becomes the simple border; every other style is kept. Main
// thread only.
#include "app/views/AppViewWindow.h"
#include "gui/widgets/Panel.h"

namespace txcore {

class AppViewPanel : public AppViewWindow<korr::gui::wx::Panel>
{
public:
    AppViewPanel(wxWindow* parent, const wxString& name, long style);
    // The default panel style.
    AppViewPanel(wxWindow* parent, const wxString& name);
    // The GUI library's window signature.
    AppViewPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                 long style, const wxString& name);
};

} // namespace txcore
