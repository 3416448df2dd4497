#pragma once
// txcore::PortSettings: the one way the port selection, the settings panels
// and the comms factories read and write the "port/" keys of a settings
// store (the user settings). It hands out typed handles whose defaults are
// those of the key table (PortKeys.h) and a few composite reads.
//
// Errors: asking for the handle of a key that the table does not hold, or
// holds with another kind, raises korr::InternalException. The CAN device
// maker of canPortFactory() raises korr::narrow_cast_error when a PCAN or
// Kvaser channel does not fit in 8 bits. Nothing else throws; values of the
// wrong kind read as the key's default.
//
// Main thread, as the store; the maker of canPortFactory() copies what it
// needs and may be called on any thread.
#include "app/ports/PortKeys.h"
#include "app/ports/PortSettingHandles.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/ports/CanPortID.h"

#include <cstdint>
#include <functional>

namespace korr {
class CanPort;
class ISettings;
} // namespace korr

namespace txcore {

// The selected port as every comms factory receives it.
struct PortSetup
{
    korr::String name;
    PortType type = korr::PortNone;
    // "port/timeout_multiplier" while "port/timeout_multiplier_enable" is
    // set, otherwise 0 (no multiplier).
    double timeoutMultiplier = 0.0;
    // Filled by the Ethernet road.
    std::uint32_t ethernetSerial = 0;
    // Filled per transport.
    std::uint32_t baudRate = 0;
};

// The CAN line of the native protocol.
struct CanSetup
{
    std::uint32_t bitRate = 500000;
    korr::CanId receiveId;
    korr::CanId transmitId;
};

struct HideFlags
{
    bool pcanIsa = true;
    bool kvaserVirtual = true;
    bool vectorVirtual = true;
};

// Makes a new, unopened CAN device port at each call; none for a kind that
// has no device port.
using CanPortMaker = std::function<korr::RefCountedGuardedPtr<korr::CanPort>()>;

class PortSettings
{
public:
    // The port of the native protocol's CAN over UDP: always the local
    // machine at this port, whatever the "port/zcanudp/" keys hold (those
    // serve XCP).
    static constexpr std::uint16_t kZCanUdpPort = 26384;

    explicit PortSettings(korr::ISettings& store) : store_(&store) {}

    korr::ISettings& store() const { return *store_; }

    // Handles on table keys, by kind.
    IntSetting integer(const korr::String& key) const;
    BoolSetting boolean(const korr::String& key) const;
    RealSetting real(const korr::String& key) const;
    TextSetting text(const korr::String& key) const;
    CanIdSetting canId(const korr::String& key) const;
    PortTypeSetting portType(const korr::String& key) const;

    // The keys with a non-empty text default.
    TextSetting comName() const { return text(portkey::ComName); }
    TextSetting zsbSerial() const { return text(portkey::ZsbSerial); }
    TextSetting zethernetHost() const { return text(portkey::ZethernetHost); }
    TextSetting zcanudpRemoteHost() const { return text(portkey::ZcanudpRemoteHost); }
    TextSetting xcpTcpHost() const { return text(portkey::XcpTcpHost); }
    TextSetting xcpUdpHost() const { return text(portkey::XcpUdpHost); }
    TextSetting ecusimBlockSize() const { return text(portkey::EcusimName); }
    PortTypeSetting selectedType() const { return portType(portkey::SelectedType); }
    TextSetting selectedName() const { return text(portkey::SelectedName); }

    PortSetup portSetup() const;
    // The CAN channel of the native protocol: kind from "port/can/type",
    // name from "port/selected_name", identifier through canIdKey().
    korr::CanPortID currentCanPort() const;
    // The same for XCP on CAN ("port/xcp/can/type", xcpCanIdKey()).
    korr::CanPortID currentXcpCanPort() const;
    // The channel key of the CAN kind "port/can/type" holds (PCAN, Pellmar,
    // Kvaser, CAN over UDP, Vector); an empty-key handle for any other kind.
    IntSetting canIdKey() const;
    IntSetting xcpCanIdKey() const;
    // The same by kind.
    IntSetting canIdKeyOf(int kind) const;
    IntSetting xcpCanIdKeyOf(int kind) const;
    CanSetup canSetup() const;
    HideFlags hideFlags() const;

    // A maker of device ports for a copy of currentCanPort().
    CanPortMaker canPortFactory() const;
    // The maker of one CAN channel entry.
    static CanPortMaker canPortMaker(const korr::CanPortID& port);

private:
    const PortKeyInfo& entry(const korr::String& key, PortKeyKind kind) const;

    korr::ISettings* store_;
};

} // namespace txcore
