#pragma once
// The XCP over UDP settings panel (selected type 14, keys under
// "port/xcp/udp/"). Main thread only.
#include "app/ports/windows/XcpIpSettingsPanel.h"

namespace txcore {

class XcpUdpSettingsPanel : public XcpIpSettingsPanel
{
public:
    XcpUdpSettingsPanel(wxWindow* parent, korr::Settings& settings)
        : XcpIpSettingsPanel(parent, settings, XcpIpSettingsModel::Transport::Udp)
    {}
};

} // namespace txcore
