#pragma once
// korr::gui::wx::Panel: the toolkit's panel, the window base of compound
// controls. Its background and foreground follow the system's button face
// and button text colours, and are applied again whenever the system
// colours change. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/IColourObserver.h"

#include <wx/panel.h>

namespace korr::gui::wx {

class Panel : public wxPanel, public GuardedObject, public IColourObserver
{
public:
    Panel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
          const wxString& name = "korrpanel");
    ~Panel() override;

    // IColourObserver: both apply the followed colours again.
    void colourChanged() override;
    void colourSourceReplaced() override;

private:
    void applyColours();
};

} // namespace korr::gui::wx
