#pragma once
// The "port/" settings keys: every choice of the transport to the ECU lives
// under one of them in the user settings store. portKeyTable() lists each
// key once with the kind of value it holds and the value a store without
// the key reads as; the typed handles (PortSettingHandles.h) take their
// defaults from it. The table is built once and read only afterwards, from
// any thread.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "ecu/services/PortOptions.h"

#include <vector>

namespace txcore {

enum class PortKeyKind
{
    Integer,
    Boolean,
    Real,
    Text,
    // A korr::CanId word: bit 29 set for an extended (29-bit) identifier.
    CanIdentifier,
    // The stored name of a korr::PortType; absent and unknown names read -1.
    PortType,
};

struct PortKeyInfo
{
    korr::String key;
    PortKeyKind kind;
    // Int64 for Integer, CanIdentifier and PortType; Bool, Double or String
    // for the others.
    korr::Variant defaultValue;
};

// The 68 keys, in the order of the settings dialog's concerns.
const std::vector<PortKeyInfo>& portKeyTable();
// The entry of a key; null for a text that is no "port/" key of the table.
const PortKeyInfo* findPortKey(const korr::String& key);

// Copies the four comms switches ("port/hotplug", "port/high_baud",
// "port/high_baud_on_com", "port/comms_throttling") into the ECU services'
// port options, when the user settings are loaded and when the additional
// port settings are confirmed. One function with the ECU services, which
// start-up fills without the port settings; its defaults are the table's.
using vellora::applyCommsSwitches;

// The key texts.
namespace portkey {
inline constexpr const wchar_t* SelectedType = L"port/selected_type";
inline constexpr const wchar_t* SelectedName = L"port/selected_name";
inline constexpr const wchar_t* ComName = L"port/com/name";
inline constexpr const wchar_t* ComBaud = L"port/com/baud";
inline constexpr const wchar_t* PulseRts = L"port/pulse_rts";
inline constexpr const wchar_t* ZsbSerial = L"port/zsb/serial";
inline constexpr const wchar_t* ZsbBaud = L"port/zsb/baud";
inline constexpr const wchar_t* LibusbName = L"port/libusb/name";
inline constexpr const wchar_t* FtdiSerial = L"port/ftdi/serial";
inline constexpr const wchar_t* FtdiBaud = L"port/ftdi/baud";
inline constexpr const wchar_t* HidusbPath = L"port/hidusb/path";
inline constexpr const wchar_t* CanType = L"port/can/type";
inline constexpr const wchar_t* CanPcanId = L"port/can/pcan_id";
inline constexpr const wchar_t* CanKvaserId = L"port/can/kvaser_id";
inline constexpr const wchar_t* CanVectorId = L"port/can/vector_id";
inline constexpr const wchar_t* CanPellmarId = L"port/can/pellmar_id";
inline constexpr const wchar_t* CanZcanudpId = L"port/can/zcanudp_id";
inline constexpr const wchar_t* CanBitrate = L"port/can/bitrate";
inline constexpr const wchar_t* CanRxId = L"port/can/rxid";
inline constexpr const wchar_t* CanTxId = L"port/can/txid";
inline constexpr const wchar_t* ZethernetSerial = L"port/zethernet/serial";
inline constexpr const wchar_t* ZethernetHost = L"port/zethernet/host";
inline constexpr const wchar_t* ZethernetPort = L"port/zethernet/port";
inline constexpr const wchar_t* ZethernetTimeoutAdjust = L"port/zethernet/timeout_adjust";
inline constexpr const wchar_t* ZethernetName = L"port/zethernet/name";
inline constexpr const wchar_t* EcusimName = L"port/ecusim/name";
inline constexpr const wchar_t* EcusimEcuName = L"port/ecusim/ecu_name";
inline constexpr const wchar_t* EcusimEcuVersion = L"port/ecusim/ecu_version";
inline constexpr const wchar_t* EcusimEepromSize = L"port/ecusim/eeprom_size";
inline constexpr const wchar_t* EcusimRomChecksum = L"port/ecusim/rom_checksum";
inline constexpr const wchar_t* EcusimRomsec = L"port/ecusim/romsec";
inline constexpr const wchar_t* EcusimBlocksizeValid = L"port/ecusim/blocksize_valid";
inline constexpr const wchar_t* EcusimCrc16 = L"port/ecusim/crc16";
inline constexpr const wchar_t* EcusimFastCal = L"port/ecusim/fast_cal";
inline constexpr const wchar_t* XcpCanType = L"port/xcp/can/type";
inline constexpr const wchar_t* XcpCanPcanId = L"port/xcp/can/pcan_id";
inline constexpr const wchar_t* XcpCanKvaserId = L"port/xcp/can/kvaser_id";
inline constexpr const wchar_t* XcpCanVectorId = L"port/xcp/can/vector_id";
inline constexpr const wchar_t* XcpCanPellmarId = L"port/xcp/can/pellmar_id";
inline constexpr const wchar_t* XcpCanZcanudpId = L"port/xcp/can/zcanudp_id";
inline constexpr const wchar_t* XcpCanBitrate = L"port/xcp/can/bitrate";
inline constexpr const wchar_t* XcpCanHostId = L"port/xcp/can/host_id";
inline constexpr const wchar_t* XcpCanClientId = L"port/xcp/can/client_id";
inline constexpr const wchar_t* XcpCanBroadcastId = L"port/xcp/can/broadcast_id";
inline constexpr const wchar_t* XcpCanClientBlockMode = L"port/xcp/can/client_block_mode";
inline constexpr const wchar_t* XcpCanIncrementalIds =
    L"port/xcp/can/block_mode_incremental_can_id";
inline constexpr const wchar_t* ZcanudpRemoteHost = L"port/zcanudp/remote_host";
inline constexpr const wchar_t* ZcanudpRemotePort = L"port/zcanudp/remote_port";
inline constexpr const wchar_t* ZcanudpLocalPort = L"port/zcanudp/local_port";
inline constexpr const wchar_t* XcpTcpHost = L"port/xcp/tcp/host";
inline constexpr const wchar_t* XcpTcpPort = L"port/xcp/tcp/port";
inline constexpr const wchar_t* XcpTcpClientBlockMode = L"port/xcp/tcp/client_block_mode";
inline constexpr const wchar_t* XcpUdpHost = L"port/xcp/udp/host";
inline constexpr const wchar_t* XcpUdpPort = L"port/xcp/udp/port";
inline constexpr const wchar_t* XcpUdpClientBlockMode = L"port/xcp/udp/client_block_mode";
inline constexpr const wchar_t* Hotplug = L"port/hotplug";
inline constexpr const wchar_t* TimeoutMultiplierEnable = L"port/timeout_multiplier_enable";
inline constexpr const wchar_t* TimeoutMultiplier = L"port/timeout_multiplier";
inline constexpr const wchar_t* FindMatchingCalOnConnect = L"port/find_matching_cal_on_connect2";
inline constexpr const wchar_t* HighBaud = L"port/high_baud";
inline constexpr const wchar_t* HighBaudOnCom = L"port/high_baud_on_com";
inline constexpr const wchar_t* CommsThrottling = L"port/comms_throttling";
inline constexpr const wchar_t* HidePcanIsa = L"port/hide_pcan_isa";
inline constexpr const wchar_t* HideKvaserVirtual = L"port/hide_kvaser_virtual";
inline constexpr const wchar_t* HideVectorVirtual = L"port/hide_vector_virtual";
inline constexpr const wchar_t* ShowBasic = L"port/show_basic";
inline constexpr const wchar_t* FastestMeasurementRate = L"port/fastest_measurement_rate";
inline constexpr const wchar_t* MigratedLegacy = L"port/migrated_legacy";
} // namespace portkey

} // namespace txcore
