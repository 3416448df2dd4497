/*
 * Serves two panels with one model, where the transport given at construction picks the key
 * prefix, the type number, the texts and the A2L block. Edits stay in the public fields until save
 * writes them under that prefix, so the TCP and UDP values do not mix.
 */
#include "app/ports/XcpIpSettingsModel.h"

#include "core/ports/PortType.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/import/XcpTransportReaders.h"

namespace txcore {

XcpIpSettingsModel::XcpIpSettingsModel(korr::Settings& settings, Transport transport)
    : settings_(settings), transport_(transport)
{}

int XcpIpSettingsModel::selectedType() const
{
    return transport_ == Transport::Tcp ? 13 : 14;
}

korr::String XcpIpSettingsModel::key(const char* name) const
{
    // For example "port" gives "port/xcp/tcp/port" or "port/xcp/udp/port".
    return korr::String(transport_ == Transport::Tcp ? "port/xcp/tcp/" : "port/xcp/udp/") +
           korr::String(name);
}

void XcpIpSettingsModel::load()
{
    // A second load returns at once, so unsaved edits and the modified flag survive it.
    if (loadedOnce_)
        return;
    loadedOnce_ = true;
    host = settings_.value(key("host"), korr::String()).toString();
    const int stored = settings_.value(key("port"), 0).toInt();
    // Out-of-range numbers become 0 instead of being cut to 16 bits: 70000 gives 0, not 4464.
    port = stored >= 0 && stored <= 65535 ? stored : 0;
    clientBlockMode = settings_.value(key("client_block_mode"), false).toBool();
    modified = false;
}

void XcpIpSettingsModel::save()
{
    settings_.setValue(L"port/selected_type", korr::portTypeName(selectedType()));
    settings_.setValue(key("host"), host);
    settings_.setValue(key("port"), port);
    settings_.setValue(key("client_block_mode"), clientBlockMode);
    const korr::String format = korr::translate(
        transport_ == Transport::Tcp ? L"XCP Over TCP: %0:%1" : L"XCP Over UDP: %0:%1");
    // Host "ecu" and port 5555 over TCP give "XCP Over TCP: ecu:5555".
    settings_.setValue(L"port/selected_name",
                       korr::String(korr::String(format).arg(host).arg(port)));
    modified = false;
}

void XcpIpSettingsModel::reset()
{
    // The block mode keeps its value.
    host = korr::String();
    port = 0;
    modified = true;
}

A2lFillResult XcpIpSettingsModel::loadFromA2l(const A2lFileChooser& chooser)
{
    const bool tcp = transport_ == Transport::Tcp;
    A2L::XcpOnIp ip;
    A2lFillResult result =
        fillFromA2l(settings_, chooser,
                    korr::translate(tcp ? L"XCP_ON_TCP_IP information not found"
                                        : L"XCP_ON_UDP_IP information not found"),
                    [&](const A2L::File& file) {
                        return tcp ? A2L::readXcpOnTcpIp(file, ip) : A2L::readXcpOnUdpIp(file, ip);
                    });
    if (!result.applied)
        return result;
    // Without a host name in the block, the host typed earlier stays and is paired with the file's
    // port.
    if (ip.hostName)
        host = korr::String::fromUtf8(*ip.hostName);
    port = ip.port;
    modified = true;
    return result;
}

} // namespace txcore
