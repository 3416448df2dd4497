/*
 * Passes parent and id to wxPanel; a panel starts unmodified.
 */
#include "gui/portsettings/SettingsPanel.h"

namespace korr::gui::wx {

SettingsPanel::SettingsPanel(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {}

} // namespace korr::gui::wx
