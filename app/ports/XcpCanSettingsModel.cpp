/*
 * Holds editable copies of the stored XCP on CAN values next to a list of ports and an index into
 * it. The readers at the top turn each stored value into a usable one or its default, load fills
 * the public fields through them, and save writes the fields back. The port list is replaced
 * whenever the source is read again, so each refill looks the selection up anew by kind and
 * channel. That keeps the index either -1 or valid for the current list, which save relies on.
 */
#include "app/ports/XcpCanSettingsModel.h"

#include "ecu/a2l/File.h"
#include "ecu/a2l/import/XcpTransportReaders.h"
#include "ecu/xcp/XcpCommsFactory.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace txcore {
namespace {

// The readers take a stored value only of the key's own kind, as the
// connection reads these keys: another kind (a text where a number belongs,
// a number where a flag belongs) and a number out of range read as the
// default, so the panel shows what a connect would use.
std::int64_t wholeSetting(korr::Settings& s, const korr::String& key, std::int64_t fallback,
                          std::int64_t lowest, std::int64_t highest)
{
    using Kind = korr::Variant::Kind;
    const korr::Variant v = s.value(key);
    std::int64_t out = 0;
    switch (v.kind()) {
    case Kind::Int32:
    case Kind::UInt32:
    case Kind::Int64:
        out = v.toInt64();
        break;
    case Kind::UInt64:
        // Compared while still unsigned, because a value above the signed 64-bit range could turn
        // negative in the cast and slip past the final check. The callers pass a highest value
        // that is not negative, so converting it to unsigned keeps its value.
        if (v.toUInt64() > std::uint64_t(highest))
            return fallback;
        out = static_cast<std::int64_t>(v.toUInt64());
        break;
    case Kind::Double:
    case Kind::Float: {
        // A floating-point value counts when it is whole: 500000.0 reads as 500000, while 0.5,
        // infinity and NaN give the default.
        const double d = v.toDouble();
        // 2^63 is exact as a double; the test keeps the cast defined.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return fallback;
        out = static_cast<std::int64_t>(d);
        break;
    }
    default:
        return fallback;
    }
    return out < lowest || out > highest ? fallback : out;
}

// For fields that cannot be negative: the lower bound is 0, so a stored -1 gives the default.
std::int64_t wholeSetting(korr::Settings& s, const wchar_t* key, std::int64_t fallback,
                          std::int64_t highest)
{
    return wholeSetting(s, korr::String(key), fallback, 0, highest);
}

bool flagSetting(korr::Settings& s, const wchar_t* key, bool fallback)
{
    const korr::Variant v = s.value(korr::String(key));
    return v.isBool() ? v.toBool() : fallback;
}

korr::String textSetting(korr::Settings& s, const wchar_t* key, const korr::String& fallback)
{
    const korr::Variant v = s.value(korr::String(key));
    return v.isString() || v.isUtf8String() ? v.toString() : fallback;
}

// The upper bounds match the fields they guard, so the casts in load lose nothing: a stored
// 4294967296 gives the default bit rate instead of wrapping to 0.
constexpr std::int64_t kWord = 0xFFFFFFFF;
constexpr std::int64_t kUdpPort = 0xFFFF;

} // namespace

std::vector<std::uint32_t> ICanPortSource::bitRates(int)
{
    // In bits per second, fastest first. This implementation ignores the kind and offers the same
    // list for each.
    return {1000000, 800000, 500000, 250000, 125000, 100000,
            83333,   62500,  50000,  33333,  20000,  10000};
}

XcpCanSettingsModel::XcpCanSettingsModel(korr::Settings& settings, ICanPortSource& ports)
    : settings_(settings), source_(ports)
{}

korr::String XcpCanSettingsModel::channelKey(int kind)
{
    // The cast carries the port-type number over unchanged, so it relies on both enumerations
    // numbering the adapter kinds alike.
    return vellora::XcpCommsFactory::canChannelKey(vellora::PortKind(kind));
}

int XcpCanSettingsModel::findPort(int kind, std::int64_t channel) const
{
    // The first match wins. The kind is compared too, because two adapters of different kinds can
    // have the same channel number.
    for (std::size_t i = 0; i < ports_.size(); ++i)
        if (ports_[i].type == kind && ports_[i].id == channel)
            return static_cast<int>(i);
    return -1;
}

CanPortEntry XcpCanSettingsModel::selectedEntry() const
{
    return selected_ >= 0 && selected_ < static_cast<int>(ports_.size()) ? ports_[selected_]
                                                                         : CanPortEntry();
}

int XcpCanSettingsModel::selectedKind() const
{
    return selected_ >= 0 && selected_ < static_cast<int>(ports_.size()) ? ports_[selected_].type
                                                                         : -1;
}

void XcpCanSettingsModel::selectPort(int index)
{
    // An index outside the list clears the selection rather than keeping the former one.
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
    // The source is read again just for a port the current list lacks. If it is still missing, the
    // selection ends as -1 and the former choice is not restored.
    if (selected_ < 0) {
        ports_ = source_.canPorts();
        selected_ = findPort(entry.type, entry.id);
    }
    return selected_;
}

void XcpCanSettingsModel::load()
{
    refreshPorts();
    // The stored port is applied once, so a later load keeps the port chosen in the meantime,
    // though it still reads the values below again and discards their unsaved edits.
    if (!loadedOnce_) {
        loadedOnce_ = true;
        int kind = korr::PortNone;
        korr::portTypeFromName(settings_.value(L"port/xcp/can/type").toString(), kind);
        const korr::String key = channelKey(kind);
        // A kind without a channel key leaves the selection as refreshPorts set it.
        if (!key.empty()) {
            // The full 64-bit range is allowed because the number is matched against the listed
            // channels and not cast to a narrower type. A value that is no whole number stands for
            // channel 0.
            const std::int64_t channel = wholeSetting(settings_, key, 0, std::numeric_limits<std::int64_t>::min(),
                                                       std::numeric_limits<std::int64_t>::max());
            selected_ = findPort(kind, channel);
            if (selected_ < 0) {
                ports_ = source_.canPorts();
                selected_ = findPort(kind, channel);
            }
        }
    }
    bitRate = std::uint32_t(wholeSetting(settings_, L"port/xcp/can/bitrate", 500000, kWord));
    hostId = std::uint32_t(wholeSetting(settings_, L"port/xcp/can/host_id", 512, kWord));
    clientId = std::uint32_t(wholeSetting(settings_, L"port/xcp/can/client_id", 768, kWord));
    broadcastId = std::uint32_t(wholeSetting(settings_, L"port/xcp/can/broadcast_id", 256, kWord));
    clientBlockMode = flagSetting(settings_, L"port/xcp/can/client_block_mode", false);
    incrementalCanIds =
        flagSetting(settings_, L"port/xcp/can/block_mode_incremental_can_id", false);
    remoteHost = textSetting(settings_, L"port/zcanudp/remote_host", L"localhost");
    remotePort = int(wholeSetting(settings_, L"port/zcanudp/remote_port", 26384, kUdpPort));
    localPort = int(wholeSetting(settings_, L"port/zcanudp/local_port", 0, kUdpPort));
    modified = false;
}

void XcpCanSettingsModel::save()
{
    settings_.setValue(L"port/selected_type", korr::portTypeName(kSelectedType));
    // No upper bound check is needed, since each change of the list or the index keeps the index
    // valid or -1. Without a port the stored name ends after the colon.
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
    // A key exists just for a known adapter kind, which in turn needs a selected port, so the
    // index is valid here.
    if (!key.empty())
        settings_.setValue(key, static_cast<long long>(ports_[selected_].id));
    // With another adapter selected, the stored CAN-over-UDP values stay as they were.
    if (kind == kZCanUdp) {
        settings_.setValue(L"port/zcanudp/remote_host", remoteHost);
        settings_.setValue(L"port/zcanudp/remote_port", remotePort);
        settings_.setValue(L"port/zcanudp/local_port", localPort);
    }
    modified = false;
}

void XcpCanSettingsModel::reset()
{
    // The selected port and both block-mode flags keep their values.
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
    // Filled by the reader before fillFromA2l returns, and copied into the model below only on
    // success, so a cancelled or failed load leaves the fields alone.
    A2L::XcpOnCan can;
    A2lFillResult result =
        fillFromA2l(settings_, chooser, korr::translate(L"XCP_ON_CAN information not found"),
                    [&](const A2L::File& file) { return A2L::readXcpOnCan(file, can); });
    if (!result.applied)
        return result;
    // An item the file lacks keeps its current value: a block with just a slave identifier changes
    // clientId and nothing else. The A2L master is the host here and the slave the client.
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
