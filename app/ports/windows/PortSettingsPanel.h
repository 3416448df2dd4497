#pragma once
// Hosts one settings panel per transport, one shown at a time, chosen in a
// list of the transports' names. A panel loads its settings when it is
// first shown (and again when shown later); save() saves the shown panel.
// The page of the stored "port/selected_type" (a port-type name) is shown
// first. Main thread only.
#include "gui/portsettings/SettingsPanel.h"

#include "core/runtime/settings/Settings.h"

#include <wx/choice.h>
#include <wx/simplebook.h>

#include <vector>

namespace txcore {

class PortSettingsPanel : public wxPanel
{
public:
    PortSettingsPanel(wxWindow* parent, korr::Settings& settings);

    // Pages are made with book() as their parent; `type` is the port kind
    // the panel saves as "port/selected_type".
    wxWindow* book() const { return book_; }
    void addPanel(korr::gui::wx::SettingsPanel* panel, const korr::String& name, int type);
    // Shows the stored port's page (the first one when none matches).
    void showStoredPage();
    void showPage(int index);
    int currentPage() const { return book_->GetSelection(); }
    korr::gui::wx::SettingsPanel* currentPanel() const;
    void save();

private:
    korr::Settings& settings_;
    wxChoice* transports_;
    wxSimplebook* book_;
    std::vector<int> types_;
};

} // namespace txcore
