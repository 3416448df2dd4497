#pragma once
// The base of the panels that edit one group of user settings: loadSettings
// when the panel is shown, saveSettings when its dialog is accepted, and a
// modified flag that every change of a control sets. Main thread only.
#include <wx/panel.h>

namespace korr::gui::wx {

class SettingsPanel : public wxPanel
{
public:
    SettingsPanel(wxWindow* parent, wxWindowID id = wxID_ANY);

    virtual void loadSettings() = 0;
    virtual void saveSettings() = 0;

    bool isModified() const { return modified_; }
    void setModified(bool modified = true) { modified_ = modified; }

private:
    bool modified_ = false;
};

} // namespace korr::gui::wx
