#pragma once
// The "Select Port" dialog: a resizable dialog holding the port settings
// panel (with the XCP over CAN, TCP and UDP panels) above OK and Cancel. It
// opens 600 by 500 (scaled for the screen) and centred, then takes the size
// and position kept under "PortSelectionDialog/geometry", and keeps them there
// again when destroyed. OK saves the shown panel and the settings file and
// ends the dialog with wxID_OK. Main thread only.
#include "app/ports/windows/PortSettingsPanel.h"
#include "gui/portsettings/CanPortSource.h"

#include "core/runtime/settings/Settings.h"
#include "gui/widgets/Dialog.h"

namespace txcore {

class XcpCanSettingsPanel;
class XcpTcpSettingsPanel;
class XcpUdpSettingsPanel;

class PortSelectionDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr const wchar_t* kGeometryKey = L"PortSelectionDialog/geometry";

    PortSelectionDialog(wxWindow* parent, korr::Settings& settings, ICanPortSource& canPorts);
    ~PortSelectionDialog() override;

    PortSettingsPanel* settingsPanel() const { return panel_; }
    XcpCanSettingsPanel* canPanel() const { return can_; }
    XcpTcpSettingsPanel* tcpPanel() const { return tcp_; }
    XcpUdpSettingsPanel* udpPanel() const { return udp_; }

    // What OK does: saves, then ends the dialog with wxID_OK.
    void accept() override;

private:
    korr::Settings& settings_;
    PortSettingsPanel* panel_;
    XcpCanSettingsPanel* can_;
    XcpTcpSettingsPanel* tcp_;
    XcpUdpSettingsPanel* udp_;
};

} // namespace txcore
