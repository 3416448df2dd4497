#pragma once
// What a simulator window keeps between runs and how it composes the header
// block, without the window: the files, registry key and port name of each
// simulator kind, the memory settings in the registry, the state file, the
// header block sent to the engine and the named simulation properties of
// automation. The window (one per kind) owns an EcuSimPanelState and
// implements IEcuSimPanelHost for what the state reads or changes in it.
//
// When the window saves the state: when the simulation is started, when the
// user stops it, when the ECU picker's choice changes (chooseEcu, before the
// new definition loads), after a created log has been stored, and when the
// window goes (saveOnDestroy). It loads it at the end of its construction,
// after a definition has been loaded and while the simulation is started.
//
// Decisions:
// - A serial window whose state names no ECU (no state file, or one without
//   "vdf_name") takes the simulator port type's ECU ("port/ecusim/ecu_name"
//   and "port/ecusim/ecu_version"), so that a Connect through the
//   "Simulator" port runs the unit chosen in the port settings. The
//   Ethernet window has no port type of its own and keeps its choice.
// - The ECU name and version go into the header block as UTF-8, cut before
//   a character that does not fit its field whole.
// - The state file is untrusted: one that cannot be read is logged and
//   changes nothing; the serial-number text it gives is only converted when
//   the simulation starts, bounded to 32 bits (ecuSimSerialNumber).
// - Failures to write the registry or the files while the window goes are
//   logged, never thrown (saveOnDestroy).
//
// Main thread only.
#include "app/simulator/EcuSimHeader.h"
#include "app/simulator/EcuSimulation.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace korr {
class Archive;
}
namespace vellora {
class Vdf;
}

namespace txcore {

using EcuSimKind = EcuSimulation::Mode;

// The names that differ between the two kinds.
struct EcuSimKindNames
{
    // In the per-user application-data folder.
    const wchar_t* stateFile;
    const wchar_t* calibrationFile;
    // Below HKEY_CURRENT_USER.
    const wchar_t* registryKey;
    // The serial window's port settings store; null for the Ethernet kind.
    const wchar_t* portSettingsStore;
    // The port name the engine is set up with.
    const wchar_t* portName;
};

// Kind 0 (serial): "ecusim.xml", "ecusim.cal", "software/korr/ecusim",
// "sim.settings", "COM"; kind 1 (Ethernet): "ecusim-ethernet.xml",
// "ecusim-ethernet.cal", "software/korr/ethernet_ecusim", none, "Ethernet".
const EcuSimKindNames& ecuSimKindNames(EcuSimKind kind);

// The per-user application-data folder, created when missing.
korr::String ecuSimDataFolder();

// The memory settings of a window, kept in its registry key: integers and
// booleans as REG_DWORD (booleans 0 or 1), the path as REG_SZ. They do not
// enter the header block.
struct EcuSimMemorySettings
{
    korr::String definitionPath;      // "vdf"
    std::int32_t blockSizeCode = 256; // "blocksize"
    std::int32_t eepromSize = 8191;   // "eeprom"
    std::int32_t romChecksum = 0;     // "romchk"
    std::int32_t romSecurity = 0;     // "romsec"
    bool blockSizeValid = false;      // "blocksize_valid"
    bool crc16Enabled = false;        // "crc16_enabled"
    bool fastCalEnabled = false;      // "fastcal_enabled"

    bool operator==(const EcuSimMemorySettings&) const = default;

    // Opens the key below HKEY_CURRENT_USER (its path normalised), creating
    // it when missing, and reads every value; an absent value, or one of
    // another type, gives the default above. Raises korr::RegistryException
    // "Failed to create registry path: %1" when the key cannot be made.
    static EcuSimMemorySettings load(const korr::String& keyPath);
    // Writes "vdf" first, then the seven others in the order above. Raises
    // korr::RegistryException ("Failed to create registry path: %1",
    // "Failed to set value: %1\%2").
    void save(const korr::String& keyPath) const;
};

// The content of the state file besides the grid.
struct EcuSimStoredState
{
    // The Ethernet window's serial-number field (attribute "serial_num").
    korr::String serialNumber;
    // The ECU picker's choice ("vdf_name", "vdf_version").
    korr::String definitionName;
    korr::String definitionVersion;
};

// What the state file held of each attribute.
struct EcuSimStateRead
{
    bool found = false; // the "ecusim" element
    bool serialNumber = false;
    bool definitionName = false;
    bool definitionVersion = false;
};

// Writes or reads element "ecusim": element "grid" through `grid` (which
// writes or reads the channels grid's own state; may be empty), attribute
// "serial_num" for the Ethernet kind only, "vdf_name" and "vdf_version".
// Reading takes "serial_num" only when present and not empty, the other two
// when present; a document without "ecusim" changes nothing. Errors of the
// archive (korr::Exception) reach the caller.
EcuSimStateRead serializeEcuSimState(korr::Archive& archive, EcuSimKind kind,
                                     EcuSimStoredState& state,
                                     const std::function<void(korr::Archive&)>& grid);

// The serial number a text gives the engine: a decimal number from 0 to
// 4294967295, white space around it allowed. Raises korr::BadStringConversion
// with a text that names the field's text otherwise (an empty text too).
std::uint32_t ecuSimSerialNumber(const korr::String& text);

// The header block of a kind for a definition's name and version: the serial
// kind from the "port/ecusim/" settings, the Ethernet kind from fixed values
// and `ethernetBlockSize` (the TX_ECUSIM_ETH_ISP_BLOCKSIZE text, when set).
EcuSimHeaderBlock ecuSimPanelHeader(EcuSimKind kind, const korr::String& name,
                                    const korr::String& version,
                                    const EcuSimHeaderSettings& serialSettings,
                                    const std::optional<korr::String>& ethernetBlockSize);

// The file fields a text property sets.
enum class EcuSimFileField
{
    LogFile,
    RawSetup,
    RawLog,
    EngineHistoryLog,
    Firmware,
    Bootloader,
    CoProFirmware,
    CoProBootloader,
};

// The simulator port type's ECU ("port/ecusim/ecu_name", "ecu_version").
struct EcuSimPortEcu
{
    korr::String name;
    korr::String version;
};

// What the state reads from and changes in its window.
class IEcuSimPanelHost
{
public:
    virtual ~IEcuSimPanelHost() = default;
    // The engine instance of the window's kind; null when it does not exist.
    virtual EcuSimulation* simulation() = 0;
    // The loaded definition; null when none is loaded.
    virtual const vellora::Vdf* definition() = 0;
    // The channels grid writes or reads its own state (inside "grid").
    virtual void serializeGrid(korr::Archive& archive) = 0;
    // The session made available to the archive while the grid is archived
    // (null: none).
    virtual const void* archiveSession() { return nullptr; }
    // The Ethernet window's serial-number field.
    virtual korr::String serialNumberText() { return {}; }
    virtual void setSerialNumberText(const korr::String&) {}
    // Shows the choice in the ECU picker.
    virtual void showEcuChoice(const korr::String& name, const korr::String& version) = 0;
    // The "port/ecusim/" header fields of the serial kind.
    virtual EcuSimHeaderSettings headerSettings() = 0;
    // The simulator port type's ECU.
    virtual EcuSimPortEcu portEcu() = 0;
    // TX_ECUSIM_ETH_ISP_BLOCKSIZE, when set (the default reads the
    // environment).
    virtual std::optional<korr::String> ethernetBlockSize();
    // A file field set as the user sets it: the field shows the path and the
    // engine receives it.
    virtual void setFileField(EcuSimFileField field, const korr::String& path) = 0;
};

class EcuSimPanelState
{
public:
    // `folder` is where the kind's files lie (ecuSimDataFolder() in the
    // program). Reads the memory settings of the kind's registry key
    // (registry errors reach the caller). The host must outlive the state.
    EcuSimPanelState(EcuSimKind kind, korr::String folder, IEcuSimPanelHost& host);
    EcuSimPanelState(const EcuSimPanelState&) = delete;
    EcuSimPanelState& operator=(const EcuSimPanelState&) = delete;

    EcuSimKind kind() const { return kind_; }
    const EcuSimKindNames& names() const { return ecuSimKindNames(kind_); }
    // The folder joined with the kind's file name.
    korr::String stateFilePath() const;
    korr::String calibrationFilePath() const;
    korr::String portSettingsPath() const; // empty for the Ethernet kind

    EcuSimMemorySettings& memory() { return memory_; }
    const EcuSimMemorySettings& memory() const { return memory_; }
    void loadMemorySettings(const korr::String& keyPath)
    {
        memory_ = EcuSimMemorySettings::load(keyPath);
    }
    void saveMemorySettings(const korr::String& keyPath) const { memory_.save(keyPath); }

    // The ECU picker's choice.
    const korr::String& definitionName() const { return definitionName_; }
    const korr::String& definitionVersion() const { return definitionVersion_; }
    // The user chose an ECU: takes the choice and saves the state (before
    // the window loads the new definition).
    void chooseEcu(const korr::String& name, const korr::String& version);
    // Takes the simulator port type's ECU as the choice and shows it
    // (a running serial window after the port settings changed).
    void takePortEcu();
    // The simulator port's settings were saved (their reload hook): a serial
    // window takes the port type's ECU as its choice, shows it and saves the
    // state (a failure is logged, never thrown); true when the choice
    // changed, so that the window loads that definition. The Ethernet window
    // keeps its own choice and answers false.
    bool takePortSettingsEcu() noexcept;

    // Writes the state file (through a temporary file renamed over it), then
    // has the engine write its calibration image (when the engine exists).
    // Failures (korr::Exception) reach the caller.
    void saveState();
    // Reads the state file when it exists (a file that cannot be read is
    // logged and changes nothing), takes the port type's ECU for a serial
    // window whose state names none, then, when a definition is loaded and
    // the calibration image file exists, has the engine read it.
    void loadState();
    // The window goes: saves the state and the memory settings of the
    // kind's key; every failure is logged, none thrown.
    void saveOnDestroy() noexcept;

    // Builds the header block and hands it to EcuSimulation::setHeader;
    // false, doing nothing, when the engine or a definition is missing.
    bool sendHeader();

    // One named simulation property of automation:
    //   "BlockSizeIdx" (0 to 4: the code of that block-size choice; other
    //   indexes keep the code), "EepromSize", "RomChecksum", "RomSec",
    //   "BlockSizeValid", "CRC16Enabled", "FastCalEnabled": the memory
    //   setting, then the header block is sent;
    //   "Secured": the engine's secured state;
    //   "LogFile", "RawSetup", "RawLog", "EngineHistoryLog", "FirmwareFile",
    //   "BootloaderFile", "CoProFirmwareFile", "CoProBootloaderFile": the
    //   file field, as the user sets it.
    // False, changing nothing, for a name outside the table or a value that
    // does not convert to the property's type.
    bool setSimulationProperty(const korr::String& name, const korr::Variant& value);

private:
    EcuSimKind kind_;
    korr::String folder_;
    IEcuSimPanelHost& host_;
    EcuSimMemorySettings memory_;
    korr::String definitionName_;
    korr::String definitionVersion_;
};

} // namespace txcore
