/*
 * Gives typed access to the port settings and assembles them into the structures that open a
 * connection. A request for a handle first goes through entry(), which checks the key against the
 * table and supplies the default; the handle then reads the store when asked. The composite reads
 * are built on those handles, so they follow the same fallback rules. For CAN, the stored type
 * decides which channel key is read, and the resulting port description is copied into a maker
 * that creates the device later.
 */
#include "app/ports/PortSettings.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/ports/CanPortUDP.h"
#include "core/ports/CanPortVectorXL.h"
#include "core/ports/KvaserCanPort.h"
#include "core/ports/PCanPort.h"
#include "core/ports/PellmarCanPort.h"
#include "core/runtime/settings/Settings.h"

namespace txcore {

// Since the kind is checked here, the callers can convert defaultValue without testing it. The
// reference points into the static table and outlives this object.
const PortKeyInfo& PortSettings::entry(const korr::String& key, PortKeyKind kind) const
{
    const PortKeyInfo* info = findPortKey(key);
    if (!info || info->kind != kind)
        throw korr::InternalException(korr::String(L"Not a port setting of this kind: ") + key);
    return *info;
}

IntSetting PortSettings::integer(const korr::String& key) const
{
    return {store_, key, entry(key, PortKeyKind::Integer).defaultValue.toInt64()};
}

BoolSetting PortSettings::boolean(const korr::String& key) const
{
    return {store_, key, entry(key, PortKeyKind::Boolean).defaultValue.toBool()};
}

RealSetting PortSettings::real(const korr::String& key) const
{
    return {store_, key, entry(key, PortKeyKind::Real).defaultValue.toDouble()};
}

TextSetting PortSettings::text(const korr::String& key) const
{
    return {store_, key, entry(key, PortKeyKind::Text).defaultValue.toString()};
}

CanIdSetting PortSettings::canId(const korr::String& key) const
{
    // The word already carries the extended flag, so it is wrapped directly and not passed through
    // CanId::make again.
    const auto word = std::uint32_t(entry(key, PortKeyKind::CanIdentifier).defaultValue.toInt64());
    return {store_, key, korr::CanId(word)};
}

PortTypeSetting PortSettings::portType(const korr::String& key) const
{
    // Called only for its check, which throws on a wrong key; the entry itself is not needed.
    entry(key, PortKeyKind::PortType);
    return {store_, key};
}

PortSetup PortSettings::portSetup() const
{
    PortSetup setup;
    setup.name = selectedName().value();
    setup.type = selectedType().value();
    // With the switch off, a stored multiplier of 2.5 is ignored and 0.0 is returned; with it on,
    // 2.5 is.
    setup.timeoutMultiplier = boolean(portkey::TimeoutMultiplierEnable).value()
                                  ? real(portkey::TimeoutMultiplier).value()
                                  : 0.0;
    return setup;
}

namespace {

// Null means that the kind has no channel key. A new CAN kind needs a case here and one in
// canPortMaker().
const wchar_t* channelKey(int kind, bool xcp)
{
    using namespace portkey;
    switch (kind) {
    case korr::PortPCAN:
        return xcp ? XcpCanPcanId : CanPcanId;
    case korr::PortPellmarCAN:
        return xcp ? XcpCanPellmarId : CanPellmarId;
    case korr::PortKvaserCAN:
        return xcp ? XcpCanKvaserId : CanKvaserId;
    case korr::PortZCanUdp:
        return xcp ? XcpCanZcanudpId : CanZcanudpId;
    case korr::PortVectorCAN:
        return xcp ? XcpCanVectorId : CanVectorId;
    default:
        return nullptr;
    }
}

} // namespace

IntSetting PortSettings::canIdKeyOf(int kind) const
{
    const wchar_t* key = channelKey(kind, false);
    // For other kinds the handle has an empty key: it reads 0 and drops writes.
    return key ? integer(key) : IntSetting(store_, korr::String(), 0);
}

IntSetting PortSettings::xcpCanIdKeyOf(int kind) const
{
    const wchar_t* key = channelKey(kind, true);
    return key ? integer(key) : IntSetting(store_, korr::String(), 0);
}

IntSetting PortSettings::canIdKey() const
{
    // The handle is bound to the key chosen now; it does not follow a later change of the type.
    return canIdKeyOf(portType(portkey::CanType).value());
}

IntSetting PortSettings::xcpCanIdKey() const
{
    return xcpCanIdKeyOf(portType(portkey::XcpCanType).value());
}

korr::CanPortID PortSettings::currentCanPort() const
{
    korr::CanPortID port;
    port.type = portType(portkey::CanType).value();
    port.name = selectedName().value();
    // Uses the type just read, so that identifier and type belong together.
    port.id = canIdKeyOf(port.type).value();
    return port;
}

korr::CanPortID PortSettings::currentXcpCanPort() const
{
    korr::CanPortID port;
    port.type = portType(portkey::XcpCanType).value();
    port.name = selectedName().value();
    port.id = xcpCanIdKeyOf(port.type).value();
    return port;
}

CanSetup PortSettings::canSetup() const
{
    CanSetup setup;
    // A rate beyond 32 bits is no rate: the default serves.
    const IntSetting rate = integer(portkey::CanBitrate);
    // Without the range test, 5000000000 would wrap to 705032704 in the cast; instead it gives
    // 500000. Zero passes as stored.
    const std::int64_t stored = rate.value();
    setup.bitRate = stored >= 0 && stored <= 0xFFFFFFFFLL ? std::uint32_t(stored)
                                                          : std::uint32_t(rate.defaultValue());
    setup.receiveId = canId(portkey::CanRxId).value();
    setup.transmitId = canId(portkey::CanTxId).value();
    return setup;
}

HideFlags PortSettings::hideFlags() const
{
    // The values are matched by position, so this order must follow the fields of HideFlags; all
    // are bool, and a swap would compile.
    return {boolean(portkey::HidePcanIsa).value(), boolean(portkey::HideKvaserVirtual).value(),
            boolean(portkey::HideVectorVirtual).value()};
}

CanPortMaker PortSettings::canPortFactory() const
{
    return canPortMaker(currentCanPort());
}

CanPortMaker PortSettings::canPortMaker(const korr::CanPortID& port)
{
    using Ptr = korr::RefCountedGuardedPtr<korr::CanPort>;
    // The capture is by value: later changes to the settings do not reach an existing maker. The
    // narrowing also happens at call time, so a PCAN identifier of 300 throws when the maker runs,
    // not when it is created.
    return [port]() -> Ptr {
        switch (port.type) {
        case korr::PortPCAN:
            return Ptr(new korr::PCanPort(korr::narrow_cast<std::uint8_t>(port.id)));
        case korr::PortPellmarCAN:
            return Ptr(new korr::PellmarCanPort(korr::narrow_cast<std::uint32_t>(port.id)));
        case korr::PortKvaserCAN:
            return Ptr(new korr::KvaserCanPort(korr::narrow_cast<std::uint8_t>(port.id)));
        case korr::PortZCanUdp:
            // The channel identifier plays no part for this kind.
            return Ptr(new korr::CanPortUDP("localhost", kZCanUdpPort, 0));
        case korr::PortVectorCAN:
            return Ptr(new korr::CanPortVectorXL(korr::narrow_cast<std::uint32_t>(port.id)));
        default:
            // The maker itself is never empty, so callers must test the pointer it returns.
            return Ptr();
        }
    };
}

} // namespace txcore
