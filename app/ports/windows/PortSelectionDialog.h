#pragma once
// The "Select Port" dialog: the port settings panel above "&Ok" and
// "&Cancel", resizable. It opens 600 by 500 (scaled for the display) and
// centred, then takes the size and position kept under
// "PortSelectionDialog/geometry", and keeps them there again when
// destroyed. OK, and activating a port in the Basic grid, write the panel's
// changes into the settings store, save the store when it changed and end
// the dialog with wxID_OK; Cancel and closing store nothing. A store that
// goes before the dialog (its owner's member, while the dialog is a child
// window destroyed later) is left alone: OK then stores nothing. Main
// thread only.
#include "app/ports/windows/PortPanelHooks.h"
#include "app/ports/windows/PortSettingsPanel.h"

#include "core/runtime/settings/Settings.h"
#include "gui/widgets/Dialog.h"

namespace txcore {

class PortSelectionDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr const wchar_t* kGeometryKey = L"PortSelectionDialog/geometry";

    // `store` null: the application's settings.
    explicit PortSelectionDialog(wxWindow* parent, korr::Settings* store = nullptr,
                                 const PortPanelOptions& options = {});
    ~PortSelectionDialog() override;

    PortSettingsPanel* settingsPanel() const { return panel_; }
    korr::Settings& store() const { return store_; }

    void accept() override;

private:
    korr::Settings& store_;
    korr::GuardedPtr<korr::Settings> storeAlive_;
    PortSettingsPanel* panel_;
};

} // namespace txcore
