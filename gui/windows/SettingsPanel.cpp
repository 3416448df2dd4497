/*
 * Marks the panel modified before emitting changed, so a listener that asks isModified already
 * gets true.
 */
#include "gui/windows/SettingsPanel.h"

namespace korr::gui::wx {

SettingsPanel::SettingsPanel(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {}

void SettingsPanel::onControlChanged(wxEvent& event)
{
    event.Skip();
    controlChanged();
}

void SettingsPanel::controlChanged()
{
    modified_ = true;
    changed();
}

} // namespace korr::gui::wx
