#pragma once
// The settings behind the XCP on TCP and XCP on UDP port panels, without a
// display: host name, port and block mode, loaded once from the user
// settings, saved, reset, and filled from an A2L file's XCP_ON_TCP_IP or
// XCP_ON_UDP_IP block. Values change only the model until save().
//
// Keys (default): "port/xcp/tcp/host" or "port/xcp/udp/host" (""),
// "port/xcp/tcp/port" or "port/xcp/udp/port" (0, 0 to 65535),
// "port/xcp/tcp/client_block_mode" or "port/xcp/udp/client_block_mode"
// (false); save also writes "port/selected_type" = "XcpTCP" or "XcpUDP" and
// "port/selected_name" = "XCP Over TCP: host:port" (or UDP). Main thread only.
#include "app/ports/XcpA2lFill.h"

#include "core/runtime/settings/Settings.h"

namespace txcore {

class XcpIpSettingsModel
{
public:
    enum class Transport
    {
        Tcp,
        Udp,
    };

    XcpIpSettingsModel(korr::Settings& settings, Transport transport);

    Transport transport() const { return transport_; }
    // 13 for TCP, 14 for UDP.
    int selectedType() const;

    // Reads the values the first time only.
    void load();
    void save();
    // Host empty, port 0; marks the model modified.
    void reset();
    // The present HOST_NAME becomes the host (ADDRESS and IPV6 are not used);
    // the block's port always becomes the port.
    A2lFillResult loadFromA2l(const A2lFileChooser& chooser);

    korr::String key(const char* name) const;

    korr::String host;
    int port = 0;
    bool clientBlockMode = false;
    bool modified = false;

private:
    korr::Settings& settings_;
    Transport transport_;
    bool loadedOnce_ = false;
};

} // namespace txcore
