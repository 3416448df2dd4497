/*
 * Holds the XCP over CAN settings and the chosen CAN port, and moves them between the settings
 * store, the port source and A2L files. The selection is an index into the current port list, or
 * -1 for none, so whenever the list is refilled the port is looked up again by type and id. load
 * and save clear the modified flag, while reset and a successful A2L import set it, because their
 * values reach the CAN keys only through save.
 */
#include "gui/portsettings/XcpCanSettingsModel.h"

#include "ecu/a2l/File.h"
#include "ecu/a2l/import/XcpTransportReaders.h"
#include "ecu/xcp/XcpCommsFactory.h"

namespace txcore {
namespace {

korr::Variant canSetting(korr::Settings& s, const wchar_t* key, const korr::Variant& fallback)
{
    return s.value(korr::String(key), fallback);
}

} // namespace

std::vector<std::uint32_t> ICanPortSource::bitRates(int)
{
    // The port kind is ignored here, so each kind gets this same list, fastest first.
    return {1000000, 800000, 500000, 250000, 125000, 100000,
            83333,   62500,  50000,  33333,  20000,  10000};
}

XcpCanSettingsModel::XcpCanSettingsModel(korr::Settings& settings, ICanPortSource& ports)
    : settings_(settings), source_(ports)
{}

korr::String XcpCanSettingsModel::channelKey(int kind)
{
    return vellora::XcpCommsFactory::canChannelKey(vellora::PortKind(kind));
}

int XcpCanSettingsModel::findPort(int kind, std::int64_t channel) const
{
    // Type and id must both match, so equal ids on ports of different types are kept apart.
    for (std::size_t i = 0; i < ports_.size(); ++i)
        if (ports_[i].type == kind && ports_[i].id == channel)
            return static_cast<int>(i);
    return -1;
}

int XcpCanSettingsModel::selectedKind() const
{
    return selected_ >= 0 && selected_ < static_cast<int>(ports_.size()) ? ports_[selected_].type
                                                                         : -1;
}

void XcpCanSettingsModel::selectPort(int index)
{
    // An index outside the list clears the selection.
    selected_ = index >= 0 && index < static_cast<int>(ports_.size()) ? index : -1;
}

std::vector<std::uint32_t> XcpCanSettingsModel::bitRates() const
{
    return source_.bitRates(selectedKind());
}

void XcpCanSettingsModel::refreshPorts()
{
    // Keep the chosen port across refills where it is still present.
    const CanPortEntry previous = selected_ >= 0 && selected_ < static_cast<int>(ports_.size())
                                      ? ports_[selected_]
                                      : CanPortEntry();
    ports_ = source_.canPorts();
    selected_ = findPort(previous.type, previous.id);
}

int XcpCanSettingsModel::selectPort(const CanPortEntry& entry)
{
    selected_ = findPort(entry.type, entry.id);
    // The source is asked for a new list only when the known one lacks the port; if it is still
    // missing, the result is -1.
    if (selected_ < 0) {
        ports_ = source_.canPorts();
        selected_ = findPort(entry.type, entry.id);
    }
    return selected_;
}

void XcpCanSettingsModel::load()
{
    refreshPorts();
    // The stored port is applied on the first load only. Later loads keep the current choice but
    // read all the other fields again, dropping unsaved edits.
    if (!loadedOnce_) {
        loadedOnce_ = true;
        int kind = korr::PortNone;
        korr::portTypeFromName(settings_.value(L"port/xcp/can/type").toString(), kind);
        const korr::String key = channelKey(kind);
        // Kinds without a channel key have no stored channel to look for.
        if (!key.empty()) {
            const std::int64_t channel = settings_.value(key, 0).toInt64();
            selected_ = findPort(kind, channel);
            if (selected_ < 0) {
                ports_ = source_.canPorts();
                selected_ = findPort(kind, channel);
            }
        }
    }
    // These fallbacks for bit rate and ids are the values that reset sets, so the two places must
    // change together.
    bitRate = canSetting(settings_, L"port/xcp/can/bitrate", 500000).toUInt();
    hostId = canSetting(settings_, L"port/xcp/can/host_id", 512).toUInt();
    clientId = canSetting(settings_, L"port/xcp/can/client_id", 768).toUInt();
    broadcastId = canSetting(settings_, L"port/xcp/can/broadcast_id", 256).toUInt();
    clientBlockMode = canSetting(settings_, L"port/xcp/can/client_block_mode", false).toBool();
    incrementalCanIds =
        canSetting(settings_, L"port/xcp/can/block_mode_incremental_can_id", false).toBool();
    remoteHost = canSetting(settings_, L"port/zcanudp/remote_host", L"localhost").toString();
    remotePort = canSetting(settings_, L"port/zcanudp/remote_port", 26384).toInt();
    localPort = canSetting(settings_, L"port/zcanudp/local_port", 0).toInt();
    modified = false;
}

void XcpCanSettingsModel::save()
{
    settings_.setValue(L"port/selected_type", korr::portTypeName(kSelectedType));
    const korr::String name = selected_ >= 0 ? ports_[selected_].name : korr::String();
    settings_.setValue(L"port/selected_name",
                       korr::String(korr::String(korr::translate(L"XCP Over CAN: %0")).arg(name)));
    settings_.setValue(L"port/xcp/can/bitrate", bitRate);
    settings_.setValue(L"port/xcp/can/host_id", hostId);
    settings_.setValue(L"port/xcp/can/client_id", clientId);
    settings_.setValue(L"port/xcp/can/broadcast_id", broadcastId);
    settings_.setValue(L"port/xcp/can/client_block_mode", clientBlockMode);
    settings_.setValue(L"port/xcp/can/block_mode_incremental_can_id", incrementalCanIds);
    const int kind = selectedKind();
    settings_.setValue(L"port/xcp/can/type", korr::portTypeName(kind));
    const korr::String key = channelKey(kind);
    // Without a key no channel is written, and channels stored earlier remain.
    if (!key.empty())
        settings_.setValue(key, static_cast<long long>(ports_[selected_].id));
    // The UDP values are written for this kind only, so saving with another port leaves the stored
    // ones as they were.
    if (kind == kZCanUdp) {
        settings_.setValue(L"port/zcanudp/remote_host", remoteHost);
        settings_.setValue(L"port/zcanudp/remote_port", remotePort);
        settings_.setValue(L"port/zcanudp/local_port", localPort);
    }
    modified = false;
}

// Changes only the fields, not the store. The chosen port and both block mode flags keep their
// values.
void XcpCanSettingsModel::reset()
{
    hostId = 512;
    clientId = 768;
    broadcastId = 256;
    bitRate = 500000;
    if (showsCanOverUdp()) {
        remoteHost = L"localhost";
        remotePort = 26384;
        localPort = 0;
    }
    modified = true;
}

A2lFillResult XcpCanSettingsModel::loadFromA2l(const A2lFileChooser& chooser)
{
    // The file is read into this local, so the fields stay untouched when the fill is not applied.
    A2L::XcpOnCan can;
    A2lFillResult result =
        fillFromA2l(settings_, chooser, korr::translate(L"XCP_ON_CAN information not found"),
                    [&](const A2L::File& file) { return A2L::readXcpOnCan(file, can); });
    if (!result.applied)
        return result;
    // Only values present in the file replace a field. A file with just a master id and a baud
    // rate changes hostId and bitRate and leaves clientId and broadcastId alone.
    if (can.broadcastId)
        broadcastId = *can.broadcastId;
    if (can.masterId)
        hostId = *can.masterId;
    if (can.slaveId)
        clientId = *can.slaveId;
    if (can.baudRate)
        bitRate = *can.baudRate;
    modified = true;
    return result;
}

} // namespace txcore
