#pragma once
// The Ethernet transport entered by address: "Host", "Port" and "Timeout
// Adjust" (whole numbers in decimal), "Reset to Defaults". Saving names the
// port "Ethernet <host>:<port>"; the stored serial is left alone. Main
// thread only.
#include "app/ports/PortSettings.h"
#include "gui/windows/SettingsPanel.h"

#include <cstdint>

class wxButton;
class wxTextCtrl;

namespace txcore {

// "a.b.c.d", the first byte the most significant, each in decimal.
korr::String formatIpAddress(std::uint32_t address);

class ZEthernetSettingsPanel : public korr::gui::wx::SettingsPanel
{
public:
    static constexpr std::uint16_t kDefaultPort = 37373;

    ZEthernetSettingsPanel(wxWindow* parent, korr::ISettings& store);

    void loadSettings() override;
    void saveSettings() override;
    void resetToDefaults();

    wxTextCtrl* hostEdit() const { return host_; }
    wxTextCtrl* portEdit() const { return port_; }
    wxTextCtrl* timeoutEdit() const { return timeout_; }

private:
    PortSettings settings_;
    wxTextCtrl* host_;
    wxTextCtrl* port_;
    wxTextCtrl* timeout_;
    wxButton* reset_;
};

} // namespace txcore
