#pragma once
// The base of the panels that edit one group of user settings: loadSettings
// when the panel is shown, saveSettings when its dialog is accepted, and a
// modified flag that every change of a control sets. `changed` tells each
// change the user makes, `busyChanged` the start and end of a background
// search (isBusy() while one runs). Main thread only.
#include "core/foundation/signals/Signal.h"

#include <wx/panel.h>

namespace korr::gui::wx {

class SettingsPanel : public wxPanel
{
public:
    SettingsPanel(wxWindow* parent, wxWindowID id = wxID_ANY);

    virtual void loadSettings() = 0;
    virtual void saveSettings() = 0;
    virtual bool isBusy() const { return false; }

    bool isModified() const { return modified_; }
    void setModified(bool modified = true) { modified_ = modified; }

    Signal0 changed;
    Signal0 busyChanged;

protected:
    // For the change events of the controls: marks the panel modified,
    // emits `changed` and lets the event travel on.
    void onControlChanged(wxEvent& event);
    // The same for changes told by signals.
    void controlChanged();

private:
    bool modified_ = false;
};

} // namespace korr::gui::wx
