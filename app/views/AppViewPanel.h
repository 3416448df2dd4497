#pragma once
// AppViewPanel: the base nearly every view derives from, a view window on
// the toolkit panel with a minimum size of 20 by 20 pixels. Main thread only.
#include "app/views/AppViewWindow.h"
#include "gui/widgets/Panel.h"

namespace txcore {

class AppViewPanel : public AppViewWindow<korr::gui::wx::Panel>
{
public:
    AppViewPanel(wxWindow* parent, const wxString& name, long style);
    // The default panel style.
    AppViewPanel(wxWindow* parent, const wxString& name);
};

} // namespace txcore
