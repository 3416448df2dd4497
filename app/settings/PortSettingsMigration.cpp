// The port settings of earlier files: the "ports" and "ecusim" elements are
// converted into "port/" keys once per store; and the Ethernet port keys
// follow the configured Ethernet ECU when it announces itself.
#include "app/settings/UserSettings.h"

#include "app/settings/OptionAttribute.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Logger.h"
#include "core/ports/PortType.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"
#include "ecu/ethernet/ZEthernetSettings.h"

#include <cstdint>
#include <exception>
#include <optional>

namespace korr {
namespace {

const wchar_t* const kMigrated = L"port/migrated_legacy";

// The old elements' content; what they do not hold keeps its default.
struct LegacyPorts
{
    bool present = false;
    int selectedType = PortXcpCAN;
    String selectedName;
    bool basicPortPage = false;
    String comName = L"COM1";
    int comBaud = 38400;
    String zsbSerial = L"99999";
    int zsbBaud = 38400;
    String ftdiSerial;
    int ftdiBaud = 38400;
    String libusbName;
    String hidPath;
    int pcanChannel = 0;
    int pcanBitrate = 28;
    std::uint32_t pcanRxId = 7000;
    std::uint32_t pcanTxId = 7001;
    bool pcanExtended = true;
    int xcpType = PortNone;
    int xcpPcanChannel = 0;
    int xcpKvaserChannel = 0;
    int xcpPellmarChannel = 0;
    int xcpBitrate = 0;
    std::uint32_t xcpMasterId = 0;
    std::uint32_t xcpSlaveId = 0;
    std::uint32_t xcpBroadcastId = 0;
    bool xcpSlaveBlockMode = false;
    bool xcpIncrementalBlockIds = false;
    String ethernetHost = vellora::ZEthernetSettings().host;
    std::uint16_t ethernetPort = vellora::ZEthernetSettings::kDefaultPort;
    int ethernetSerial = 0;
    String ethernetName;
    int ethernetTimeoutAdjust = 0;
    String simEcuName;
    String simEcuVersion;
    String simName = L"default";
    int simEepromSize = 8192;
    int simRomChecksum = 0;
    int simRomSecurity = 0;
    bool simBlockSizeValid = true;
    bool simCrc16 = false;
    bool simFastCal = true;
    bool hotplug = true;
    bool pulseRts = true;
    bool timeoutMultiplierEnabled = false;
    double timeoutMultiplier = 1.0;
    bool findMatchingCal = false;
    bool highBaud = true;
    bool highBaudOnCom = false;
    bool commsThrottling = true;

    void readPorts(Archive& a)
    {
        ArchiveElement ports(L"ports", a);
        if (!ports)
            return;
        present = true;
        {
            ArchiveElement e(L"default_port", a);
            if (e) {
                transferOption(a, L"type", selectedType);
                transferOption(a, L"name", selectedName);
            }
        }
        transferOption(a, L"is_basic_port_page", basicPortPage);
        {
            ArchiveElement e(L"com_port", a);
            if (e) {
                transferOption(a, L"name", comName);
                transferOption(a, L"baud", comBaud);
            }
        }
        {
            ArchiveElement e(L"zsb_port", a);
            if (e) {
                transferOption(a, L"serial", zsbSerial);
                transferOption(a, L"baud", zsbBaud);
            }
        }
        {
            ArchiveElement e(L"ftdi_port", a);
            if (e) {
                transferOption(a, L"serial", ftdiSerial);
                transferOption(a, L"baud", ftdiBaud);
            }
        }
        {
            ArchiveElement e(L"libusb_port", a);
            if (e)
                transferOption(a, L"name", libusbName);
        }
        {
            ArchiveElement e(L"pcan_port", a);
            if (e) {
                transferOption(a, L"chan", pcanChannel);
                transferOption(a, L"baud", pcanBitrate);
                transferOption(a, L"rxid", pcanRxId);
                transferOption(a, L"txid", pcanTxId);
                transferOption(a, L"ext", pcanExtended);
            }
        }
        {
            ArchiveElement xcp(L"xcp", a);
            if (xcp) {
                transferOption(a, L"type", xcpType);
                ArchiveElement can(L"can", a);
                if (can) {
                    transferOption(a, L"pcan_chan", xcpPcanChannel);
                    transferOption(a, L"kvaser_chan", xcpKvaserChannel);
                    transferOption(a, L"baudrate", xcpBitrate);
                    transferOption(a, L"master_id", xcpMasterId);
                    transferOption(a, L"slave_id", xcpSlaveId);
                    transferOption(a, L"broadcast_id", xcpBroadcastId);
                    transferOption(a, L"enable_slave_block_mode", xcpSlaveBlockMode);
                    transferOption(a, L"block_mode_incremental_can_id", xcpIncrementalBlockIds);
                }
            }
        }
        {
            ArchiveElement e(L"vellora_ethernet_port", a);
            if (e) {
                transferOption(a, L"host", ethernetHost);
                transferOption(a, L"port", ethernetPort);
                transferOption(a, L"serial", ethernetSerial);
                transferOption(a, L"timeout_adj", ethernetTimeoutAdjust);
            }
        }
        transferOption(a, L"enable_hotplug", hotplug);
        transferOption(a, L"pulse_rts", pulseRts);
        transferOption(a, L"timeout_multiplier_enable", timeoutMultiplierEnabled);
        transferOption(a, L"timeout_multiplier", timeoutMultiplier);
        transferOption(a, L"find_matching_cal_on_connect", findMatchingCal);
        transferOption(a, L"enable_high_baud", highBaud);
        transferOption(a, L"enable_high_baud_on_com", highBaudOnCom);
        transferOption(a, L"enable_comms_throttling", commsThrottling);
    }

    void readSimulator(Archive& a)
    {
        ArchiveElement sim(L"ecusim", a);
        if (!sim)
            return;
        transferOption(a, L"name", simEcuName);
        transferOption(a, L"version", simEcuVersion);
        transferOption(a, L"blocksize", simName);
        transferOption(a, L"eeprom_size", simEepromSize);
        transferOption(a, L"rom_checksum", simRomChecksum);
        transferOption(a, L"romsec", simRomSecurity);
        transferOption(a, L"blocksize_valid", simBlockSizeValid);
        transferOption(a, L"crc16", simCrc16);
        transferOption(a, L"fast_cal", simFastCal);
    }

    // A stored CAN identifier: an extended one keeps its low 29 bits and is
    // marked by bit 29, a standard one keeps its low 11 bits.
    std::int64_t pcanIdentifier(std::uint32_t old) const
    {
        return pcanExtended ? std::int64_t((old & 0x1FFFFFFFu) | 0x20000000u)
                            : std::int64_t(old & 0x7FFu);
    }

    // Every key, in this order, also those that kept their defaults.
    void write(ISettings& s) const
    {
        const auto set = [&s](const wchar_t* key, const Variant& v) { s.setValue(String(key), v); };
        const auto i64 = [](auto v) { return Variant(static_cast<long long>(v)); };
        set(L"port/selected_type", portTypeName(selectedType));
        set(L"port/selected_name", selectedName);
        set(L"port/show_basic", basicPortPage);
        set(L"port/com/name", comName);
        set(L"port/com/baud", i64(comBaud));
        set(L"port/zsb/serial", zsbSerial);
        set(L"port/zsb/baud", i64(zsbBaud));
        set(L"port/ftdi/serial", ftdiSerial);
        set(L"port/ftdi/baud", i64(ftdiBaud));
        set(L"port/libusb/name", libusbName);
        set(L"port/hidusb/path", hidPath);
        set(L"port/can/pcan_id", i64(pcanChannel));
        set(L"port/can/bitrate", i64(pcanBitrate));
        set(L"port/can/rxid", i64(pcanIdentifier(pcanRxId)));
        set(L"port/can/txid", i64(pcanIdentifier(pcanTxId)));
        set(L"port/xcp/can/type", portTypeName(xcpType));
        set(L"port/xcp/can/pcan_id", i64(xcpPcanChannel));
        set(L"port/xcp/can/kvaser_id", i64(xcpKvaserChannel));
        set(L"port/xcp/can/pellmar_id", i64(xcpPellmarChannel));
        set(L"port/xcp/can/bitrate", i64(xcpBitrate));
        set(L"port/xcp/can/host_id", i64(xcpMasterId));
        set(L"port/xcp/can/client_id", i64(xcpSlaveId));
        set(L"port/xcp/can/broadcast_id", i64(xcpBroadcastId));
        set(L"port/xcp/can/client_block_mode", xcpSlaveBlockMode);
        set(L"port/xcp/can/block_mode_incremental_can_id", xcpIncrementalBlockIds);
        set(L"port/zethernet/host", ethernetHost);
        set(L"port/zethernet/port", i64(ethernetPort));
        set(L"port/zethernet/serial", i64(ethernetSerial));
        set(L"port/zethernet/name", ethernetName);
        set(L"port/zethernet/timeout_adjust", i64(ethernetTimeoutAdjust));
        set(L"port/ecusim/ecu_name", simEcuName);
        set(L"port/ecusim/ecu_version", simEcuVersion);
        set(L"port/ecusim/name", simName);
        set(L"port/ecusim/eeprom_size", i64(simEepromSize));
        set(L"port/ecusim/rom_checksum", i64(simRomChecksum));
        set(L"port/ecusim/romsec", i64(simRomSecurity));
        set(L"port/ecusim/blocksize_valid", simBlockSizeValid);
        set(L"port/ecusim/crc16", simCrc16);
        set(L"port/ecusim/fast_cal", simFastCal);
        set(L"port/hotplug", hotplug);
        set(L"port/pulse_rts", pulseRts);
        set(L"port/timeout_multiplier_enable", timeoutMultiplierEnabled);
        set(L"port/timeout_multiplier", timeoutMultiplier);
        set(L"port/find_matching_cal_on_connect2", findMatchingCal);
        set(L"port/high_baud", highBaud);
        set(L"port/high_baud_on_com", highBaudOnCom);
        set(L"port/comms_throttling", commsThrottling);
    }
};

bool boolValue(const ISettings& s, const wchar_t* key, bool fallback)
{
    const Variant stored = s.value(String(key), Variant());
    if (stored.isEmpty() || stored.isNull())
        return fallback;
    bool ok = false;
    const bool b = stored.toBool(&ok);
    return ok ? b : fallback;
}

std::int64_t integerValue(const ISettings& s, const wchar_t* key)
{
    return s.value(String(key), Variant()).toInt64();
}

String textOf(const ISettings& s, const wchar_t* key)
{
    String text;
    if (!s.value(String(key), Variant()).toString(text))
        return String();
    return text;
}

// The last announcement the update accepted, for the whole process.
std::optional<EthernetEcuRecord>& lastAcceptedRecord()
{
    static std::optional<EthernetEcuRecord> record;
    return record;
}

} // namespace

void UserSettings::migrateLegacyPorts(Archive& archive)
{
    if (boolValue(*this, kMigrated, false)) {
        logging::logInfo("Already migrated legacy port settings");
        return;
    }
    logging::logInfo("Migrating legacy port settings");
    LegacyPorts legacy;
    legacy.readPorts(archive);
    legacy.readSimulator(archive);
    if (legacy.present)
        legacy.write(*this);
    setValue(String(kMigrated), true);
    portsMigrated_ = true;
}

void UserSettings::noLegacyPortsToMigrate()
{
    // The machine-wide file's read may have done (and marked) it already.
    if (boolValue(*this, kMigrated, false))
        return;
    setValue(String(kMigrated), true);
    portsMigrated_ = true;
}

EthernetEcuRecord ethernetEcuRecord(const vellora::ZEthernetBroadcast& beacon)
{
    EthernetEcuRecord record;
    record.serial = beacon.serial;
    record.host = beacon.deviceAddressText().toUtf8();
    record.port = vellora::ZEthernetSettings::kDefaultPort;
    record.name = beacon.description();
    return record;
}

void UserSettings::updateEthernetPort(const EthernetEcuRecord& record)
{
    const auto steps = [&] {
        const std::int64_t serial = integerValue(*this, L"port/zethernet/serial");
        if (serial == 0 || serial != static_cast<std::int64_t>(record.serial))
            return;
        std::optional<EthernetEcuRecord>& last = lastAcceptedRecord();
        if (!last || *last != record) {
            last = record;
            setValue(String(L"port/zethernet/name"), record.name);
        }
        int selected = PortNone;
        portTypeFromName(textOf(*this, L"port/selected_type"), selected);
        if (selected == PortEthernet)
            setValue(String(L"port/selected_name"), textOf(*this, L"port/zethernet/name"));
        const String host = String::fromUtf8(record.host);
        if (host == textOf(*this, L"port/zethernet/host") &&
            integerValue(*this, L"port/zethernet/port") == record.port)
            return;
        setValue(String(L"port/zethernet/host"), host);
        setValue(String(L"port/zethernet/port"), static_cast<long long>(record.port));
    };
    try {
        steps();
    } catch (...) {
        // What the steps changed before they failed is still saved; a failing
        // save must not hide the first error.
        try {
            saveIfDirty();
        } catch (const std::exception& e) {
            logging::logError("UserSettings::updateEthernetPort: saving failed: ", e.what());
        }
        throw;
    }
    saveIfDirty();
}

} // namespace korr
