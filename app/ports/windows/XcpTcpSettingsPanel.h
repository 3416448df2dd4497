#pragma once
// The XCP over TCP settings panel (selected type 13, keys under
// "port/xcp/tcp/"). Main thread only.
#include "app/ports/windows/XcpIpSettingsPanel.h"

namespace txcore {

class XcpTcpSettingsPanel : public XcpIpSettingsPanel
{
public:
    XcpTcpSettingsPanel(wxWindow* parent, korr::Settings& settings)
        : XcpIpSettingsPanel(parent, settings, XcpIpSettingsModel::Transport::Tcp)
    {}
};

} // namespace txcore
