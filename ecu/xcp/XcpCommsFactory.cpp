/*
 * Turns the stored port settings into a factory, which later supplies the XCP engine and the
 * transports behind it. fromSettings copies the keys into a settings record and picks the concrete
 * class, so later changes in the store do not reach a factory already built. createComms gives the
 * engine a shared reference to the factory, through which createTransport can be called for a new
 * link. The CAN classes share one createTransport that gets its device from the virtual
 * createCanPort, while the TCP and UDP classes build their transport directly. On each route the
 * monitor is attached before the transport is returned.
 */
#include "ecu/xcp/XcpCommsFactory.h"

#include "core/ports/CanPortUDP.h"
#include "core/ports/CanPortVectorXL.h"
#include "core/ports/KvaserCanPort.h"
#include "core/ports/PCanPort.h"
#include "core/ports/PellmarCanPort.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/xcp/XcpComms.h"
#include "ecu/xcp/XcpTransportTcp.h"
#include "ecu/xcp/XcpTransportUdp.h"

namespace vellora {

std::unique_ptr<Comms> XcpCommsFactory::createComms(const CommsOwner& owner)
{
    // shared_from_this gives a pointer to the base type, and the static cast is enough because
    // this object is an XcpCommsFactory. The engine joins the existing ownership count; on a
    // factory not held by a shared_ptr this call throws std::bad_weak_ptr.
    auto self = std::static_pointer_cast<XcpCommsFactory>(shared_from_this());
    return std::make_unique<XcpComms>(owner, std::move(self));
}

// Replaces all five values at once: leaving out the last two arguments sets them back to 0. The
// kind goes into the same field as setPortKind, so the later of the two calls wins.
void XcpCommsFactory::setPortSetup(const korr::String& portName, PortKind kind,
                                   double timeoutMultiplier, std::uint32_t baudRate,
                                   std::uint32_t deviceSerialNumber)
{
    portName_ = portName;
    portKind_ = kind;
    timeoutMultiplier_ = timeoutMultiplier;
    baudRate_ = baudRate;
    deviceSerialNumber_ = deviceSerialNumber;
}

std::unique_ptr<XcpTransport>
XcpCanCommsFactory::createTransport(std::shared_ptr<korr::CaptureSink> monitor)
{
    korr::RefCountedGuardedPtr<korr::CanPort> port = createCanPort();
    // An empty port means the adapter class turned the channel down. It has to be tested before
    // setMonitor goes through the pointer, and the null result passes the refusal on to the
    // caller.
    if (!port)
        return nullptr;
    // The monitor goes in first because the next statement moves the port into the transport and
    // leaves this pointer empty.
    port->setMonitor(std::move(monitor));
    return std::make_unique<XcpTransportCAN>(std::move(port), settings_);
}

// PCAN channel handles and Kvaser channel numbers take 8 bits; a larger
// stored channel names no device (cut short it would name another one).
korr::RefCountedGuardedPtr<korr::CanPort> XcpPortPCanFactory::createCanPort()
{
    // A channel of 0x151 would be cut to 0x51 by the cast below; 0xFF is the largest that passes.
    // The empty pointer makes createTransport return null.
    if (settings().channel > 0xFF)
        return {};
    return korr::RefCountedGuardedPtr<korr::CanPort>(
        new korr::PCanPort(static_cast<std::uint8_t>(settings().channel)));
}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortKvaserCanFactory::createCanPort()
{
    if (settings().channel > 0xFF)
        return {};
    return korr::RefCountedGuardedPtr<korr::CanPort>(
        new korr::KvaserCanPort(static_cast<std::uint8_t>(settings().channel)));
}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortPellmarCanFactory::createCanPort()
{
    // The channel is passed on without a narrowing cast, so there is no 8-bit limit to test here.
    return korr::RefCountedGuardedPtr<korr::CanPort>(new korr::PellmarCanPort(settings().channel));
}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortVectorCanFactory::createCanPort()
{
    return korr::RefCountedGuardedPtr<korr::CanPort>(new korr::CanPortVectorXL(settings().channel));
}

XcpPortZCanUdpFactory::XcpPortZCanUdpFactory(const XcpCanSettings& settings,
                                             const std::string& host, std::uint16_t remotePort,
                                             std::uint16_t localPort)
    : XcpCanCommsFactory(settings), host_(host), remotePort_(remotePort), localPort_(localPort)
{}

korr::RefCountedGuardedPtr<korr::CanPort> XcpPortZCanUdpFactory::createCanPort()
{
    return korr::RefCountedGuardedPtr<korr::CanPort>(
        new korr::CanPortUDP(host_, remotePort_, localPort_));
}

std::unique_ptr<XcpTransport>
XcpPortTcpFactory::createTransport(std::shared_ptr<korr::CaptureSink> monitor)
{
    // Held as the concrete type for the setMonitor call and converted to the base pointer on
    // return. Unlike the CAN route there is no null result here, and the host and port are not
    // examined.
    auto transport = std::make_unique<XcpTransportTcp>(settings_);
    transport->setMonitor(std::move(monitor));
    return transport;
}

std::unique_ptr<XcpTransport>
XcpPortUdpFactory::createTransport(std::shared_ptr<korr::CaptureSink> monitor)
{
    auto transport = std::make_unique<XcpTransportUdp>(settings_);
    transport->setMonitor(std::move(monitor));
    return transport;
}

} // namespace vellora

// ---- Construction from the port settings ----

namespace vellora {
namespace xcpfactory_detail {

std::uint32_t settingWord(const korr::ISettings& settings, const wchar_t* key,
                          std::uint32_t fallback)
{
    // An absent key reads as the store's empty value.
    const korr::Variant stored = settings.value(korr::String(key));
    // Tested before the conversion, so that a missing key gives the fallback and not whatever
    // number an empty value converts to.
    if (stored.isNull() || stored.isEmpty())
        return fallback;
    // Read as 64 bits so that the range test sees the full value: cut to 32 bits first, 4294967296
    // would pass as 0 and -1 as 0xFFFFFFFF.
    const std::int64_t value = stored.toInt64();
    if (value < 0 || value > 0xFFFFFFFFLL)
        return fallback;
    return std::uint32_t(value);
}

std::uint16_t settingPort(const korr::ISettings& settings, const korr::String& key,
                          std::uint16_t fallback)
{
    const korr::Variant stored = settings.value(key);
    if (stored.isNull() || stored.isEmpty())
        return fallback;
    // The same rule with a 16-bit limit: 70000 gives the fallback, where a plain cast would give
    // 4464. A stored 0 is in range and is kept, even when the fallback is another port.
    const std::int64_t value = stored.toInt64();
    if (value < 0 || value > 0xFFFF)
        return fallback;
    return std::uint16_t(value);
}

bool settingFlag(const korr::ISettings& settings, const korr::String& key)
{
    return settings.value(key, korr::Variant(false)).toBool();
}

} // namespace xcpfactory_detail

korr::String XcpCommsFactory::canChannelKey(PortKind kind)
{
    // Each adapter kind has a key of its own, so choosing another adapter leaves the channel
    // stored for the first one untouched. fromSettings takes the empty string as "no channel to
    // read".
    switch (kind) {
    case PortKind::PCan:
        return L"port/xcp/can/pcan_id";
    case PortKind::PellmarCan:
        return L"port/xcp/can/pellmar_id";
    case PortKind::KvaserCan:
        return L"port/xcp/can/kvaser_id";
    case PortKind::ZCanUdp:
        return L"port/xcp/can/zcanudp_id";
    case PortKind::VectorCan:
        return L"port/xcp/can/vector_id";
    default:
        return korr::String();
    }
}

std::shared_ptr<XcpCommsFactory> XcpCommsFactory::fromSettings(const korr::ISettings& settings,
                                                               PortKind selectedType)
{
    using namespace xcpfactory_detail;
    std::shared_ptr<XcpCommsFactory> factory;
    if (selectedType == PortKind::XcpCan) {
        // Stored as the port-type name ("PCAN", "zCAN_UDP", ...).
        const korr::Variant storedKind = settings.value(korr::String(L"port/xcp/can/type"));
        int storedType = korr::PortNone;
        // Only text is looked up. A number stored under this key is refused and not taken for a
        // port kind.
        const bool text = storedKind.isString() || storedKind.isUtf8String();
        if (!text || !korr::portTypeFromName(storedKind.toString(), storedType))
            return nullptr;
        // The cast relies on PortKind having the same numeric values as the types portTypeFromName
        // writes; the two must be changed together.
        const auto kind = PortKind(storedType);
        XcpCanSettings can;
        const korr::String channelKey = canChannelKey(kind);
        if (!channelKey.empty()) {
            // The same limits as settingWord, and a value outside them leaves the record's
            // default. Limits of a single adapter are applied later: a stored 300 for PCAN still
            // builds a factory, but its createTransport returns null.
            const korr::Variant channel = settings.value(channelKey);
            if (!channel.isNull() && !channel.isEmpty() && channel.toInt64() >= 0 &&
                channel.toInt64() <= 0xFFFFFFFFLL)
                can.channel = std::uint32_t(channel.toInt64());
        }
        // The fallback is the value the record already holds, so the defaults come from
        // XcpCanSettings and are not repeated here.
        can.bitRate = settingWord(settings, L"port/xcp/can/bitrate", can.bitRate);
        // Must follow the line above to pick up the stored rate: with 250000 stored, both rates
        // become 250000.
        can.dataBitRate = can.bitRate;
        can.commandId = settingWord(settings, L"port/xcp/can/host_id", can.commandId);
        can.responseId = settingWord(settings, L"port/xcp/can/client_id", can.responseId);
        can.broadcastId = settingWord(settings, L"port/xcp/can/broadcast_id", can.broadcastId);
        can.blockMode =
            settingFlag(settings, korr::String(L"port/xcp/can/client_block_mode")) ? 1 : 0;
        can.incrementalIds =
            settingFlag(settings, korr::String(L"port/xcp/can/block_mode_incremental_can_id")) ? 1
                                                                                               : 0;
        // All the adapter classes get the same record; the kind decides only which device class
        // will open the channel. A known port name that is not one of these adapters ends in the
        // default branch with no factory.
        switch (kind) {
        case PortKind::PCan:
            factory = std::make_shared<XcpPortPCanFactory>(can);
            break;
        case PortKind::PellmarCan:
            factory = std::make_shared<XcpPortPellmarCanFactory>(can);
            break;
        case PortKind::KvaserCan:
            factory = std::make_shared<XcpPortKvaserCanFactory>(can);
            break;
        case PortKind::VectorCan:
            factory = std::make_shared<XcpPortVectorCanFactory>(can);
            break;
        case PortKind::ZCanUdp: {
            korr::String host =
                settings.value(korr::String(L"port/zcanudp/remote_host")).toString();
            // A host stored as an empty string is treated like an absent one.
            if (host.empty())
                host = korr::String(L"localhost");
            factory = std::make_shared<XcpPortZCanUdpFactory>(
                can, host.toUtf8(),
                settingPort(settings, korr::String(L"port/zcanudp/remote_port"), 26384),
                settingPort(settings, korr::String(L"port/zcanudp/local_port"), 0));
            break;
        }
        default:
            return nullptr;
        }
    } else if (selectedType == PortKind::XcpTcp || selectedType == PortKind::XcpUdp) {
        // Both protocols use the same key names below their own prefix, so the UDP port is read
        // from "port/xcp/udp/port".
        const korr::String prefix(selectedType == PortKind::XcpTcp ? L"port/xcp/tcp/"
                                                                   : L"port/xcp/udp/");
        XcpEthernetSettings address;
        address.host = settings.value(prefix + korr::String(L"host")).toString().toUtf8();
        // An absent or out-of-range port becomes 0 and the factory is still built; neither it nor
        // the host is checked at this point.
        address.remotePort = settingPort(settings, prefix + korr::String(L"port"), 0);
        address.blockMode =
            settingFlag(settings, prefix + korr::String(L"client_block_mode")) ? 1 : 0;
        if (selectedType == PortKind::XcpTcp)
            factory = std::make_shared<XcpPortTcpFactory>(address);
        else
            factory = std::make_shared<XcpPortUdpFactory>(address);
    } else {
        return nullptr;
    }
    // Records the selected type and not the adapter, so a PCAN factory reports XcpCan. The refused
    // cases have already returned, so factory is not null here.
    factory->setPortKind(selectedType);
    return factory;
}

} // namespace vellora
