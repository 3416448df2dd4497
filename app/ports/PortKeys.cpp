/*
 * Builds a fixed table that pairs each settings key with the kind of value it holds and a default,
 * and answers lookups by key text. Small helper functions each produce one entry, so an entry's
 * kind and the type inside its default always agree. The table is made on first use, and later
 * calls share it through a const reference. PortSettings takes handle defaults from here and
 * checks the kind before it does.
 */
#include "app/ports/PortKeys.h"

#include "core/ports/CanPort.h"

#include <cstdint>

namespace txcore {
namespace {

using K = PortKeyKind;

// std::int64_t is a different built-in type on different platforms; the cast gives Variant a long
// long on each.
PortKeyInfo integer(const wchar_t* key, std::int64_t value)
{
    return {korr::String(key), K::Integer, korr::Variant(static_cast<long long>(value))};
}

PortKeyInfo boolean(const wchar_t* key, bool value)
{
    return {korr::String(key), K::Boolean, korr::Variant(value)};
}

PortKeyInfo real(const wchar_t* key, double value)
{
    return {korr::String(key), K::Real, korr::Variant(value)};
}

// The text is wrapped in a String so that the Variant is built from text and not from a bare
// pointer.
PortKeyInfo text(const wchar_t* key, const wchar_t* value)
{
    return {korr::String(key), K::Text, korr::Variant(korr::String(value))};
}

// The default is the whole identifier word, flag included: 0x1B58 as extended gives 0x20001B58,
// while 0x200 as standard stays 0x200.
PortKeyInfo canId(const wchar_t* key, std::uint32_t id, bool extended)
{
    return {korr::String(key), K::CanIdentifier,
            korr::Variant(static_cast<long long>(korr::CanId::make(id, extended).value()))};
}

// The -1 only fills the entry: PortTypeSetting takes no default and reads an absent key as
// PortNone by itself.
PortKeyInfo portType(const wchar_t* key)
{
    return {korr::String(key), K::PortType, korr::Variant(static_cast<long long>(-1))};
}

// A key used through PortSettings needs an entry here of the matching kind; a mismatch compiles
// and shows only as an exception when the handle is requested.
std::vector<PortKeyInfo> makeTable()
{
    using namespace portkey;
    return {
        portType(SelectedType),
        text(SelectedName, L""),
        text(ComName, L"COM1"),
        integer(ComBaud, 0),
        boolean(PulseRts, true),
        text(ZsbSerial, L"99999"),
        integer(ZsbBaud, 0),
        text(LibusbName, L""),
        text(FtdiSerial, L""),
        integer(FtdiBaud, 0),
        text(HidusbPath, L""),
        portType(CanType),
        integer(CanPcanId, 0),
        integer(CanKvaserId, 0),
        integer(CanVectorId, 0),
        integer(CanPellmarId, 0),
        integer(CanZcanudpId, 0),
        integer(CanBitrate, 500000),
        canId(CanRxId, 0x1B58, true),
        canId(CanTxId, 0x1B59, true),
        integer(ZethernetSerial, 0),
        text(ZethernetHost, L"127.0.0.1"),
        integer(ZethernetPort, 37373),
        integer(ZethernetTimeoutAdjust, 0),
        text(ZethernetName, L""),
        text(EcusimName, L"default"),
        text(EcusimEcuName, L""),
        text(EcusimEcuVersion, L""),
        integer(EcusimEepromSize, 8192),
        integer(EcusimRomChecksum, 0),
        integer(EcusimRomsec, 0),
        boolean(EcusimBlocksizeValid, true),
        boolean(EcusimCrc16, false),
        boolean(EcusimFastCal, false),
        portType(XcpCanType),
        integer(XcpCanPcanId, 0),
        integer(XcpCanKvaserId, 0),
        integer(XcpCanVectorId, 0),
        integer(XcpCanPellmarId, 0),
        integer(XcpCanZcanudpId, 0),
        integer(XcpCanBitrate, 500000),
        canId(XcpCanHostId, 0x200, false),
        canId(XcpCanClientId, 0x300, false),
        canId(XcpCanBroadcastId, 0x100, false),
        boolean(XcpCanClientBlockMode, false),
        boolean(XcpCanIncrementalIds, false),
        text(ZcanudpRemoteHost, L"localhost"),
        integer(ZcanudpRemotePort, 26384),
        integer(ZcanudpLocalPort, 0),
        text(XcpTcpHost, L""),
        integer(XcpTcpPort, 0),
        boolean(XcpTcpClientBlockMode, false),
        text(XcpUdpHost, L""),
        integer(XcpUdpPort, 0),
        boolean(XcpUdpClientBlockMode, false),
        boolean(Hotplug, true),
        boolean(TimeoutMultiplierEnable, false),
        real(TimeoutMultiplier, 1.0),
        boolean(FindMatchingCalOnConnect, true),
        boolean(HighBaud, true),
        boolean(HighBaudOnCom, false),
        boolean(CommsThrottling, true),
        boolean(HidePcanIsa, true),
        boolean(HideKvaserVirtual, true),
        boolean(HideVectorVirtual, true),
        boolean(ShowBasic, true),
        real(FastestMeasurementRate, 10.0),
        boolean(MigratedLegacy, false),
    };
}

} // namespace

const std::vector<PortKeyInfo>& portKeyTable()
{
    // Initialisation of a local static is thread-safe, and the const vector never reallocates, so
    // pointers to its entries stay valid.
    static const std::vector<PortKeyInfo> table = makeTable();
    return table;
}

const PortKeyInfo* findPortKey(const korr::String& key)
{
    // A linear scan by exact text; with a duplicated key the first entry would win.
    for (const PortKeyInfo& info : portKeyTable())
        if (info.key == key)
            return &info;
    return nullptr;
}

} // namespace txcore
