/*
 * Loads and saves what the simulator panel remembers and turns property edits into calls on the
 * simulation. Memory settings live in the registry, the grid, serial number and ECU choice in an
 * XML file, and the calibration in a file of its own; ecuSimKindNames gives the names for each
 * kind. EcuSimPanelState reaches the simulation, the definition and the displayed texts through
 * host_, and asks for the simulation at each use because it may be null. loadState takes the state
 * file first, then the port's ECU as a fallback, then the calibration.
 */
#include "app/simulator/EcuSimPanelState.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/RegistryKey.h"
#include "ecu/definition/Vdf.h"

#include <cstdlib>
#include <cwctype>
#include <exception>

namespace txcore {

namespace {

constexpr EcuSimKindNames kSerialNames = {L"ecusim.xml", L"ecusim.cal", L"software/korr/ecusim",
                                          L"sim.settings", L"COM"};
// The null entry means there is no port settings store, which makes portSettingsPath return an
// empty path for this kind.
constexpr EcuSimKindNames kEthernetNames = {L"ecusim-ethernet.xml", L"ecusim-ethernet.cal",
                                            L"software/korr/ethernet_ecusim", nullptr, L"Ethernet"};

// The block-size choices in table order, as "BlockSizeIdx" indexes them.
constexpr const char* kBlockSizeChoices[] = {"default", "64", "128", "256", "512"};

korr::RegistryKey openMemoryKey(const korr::String& keyPath)
{
    korr::RegistryKey key(korr::registry::HKEY_CURRENT_USER);
    key.create(korr::RegistryKey::normalisePath(keyPath), korr::registry::KEY_ALL_ACCESS);
    return key;
}

std::int32_t dword(const korr::RegistryKey& key, const wchar_t* name, std::int32_t fallback)
{
    // The fallback passes through unsigned and back, so a negative number keeps its value: -1
    // becomes 0xFFFFFFFF and then -1 again.
    return std::int32_t(key.dwordValue(korr::String(name), std::uint32_t(fallback)));
}

// A property value of the wanted type, or nothing when it does not convert.
std::optional<std::int32_t> integerOf(const korr::Variant& value)
{
    bool ok = false;
    const std::int32_t number = value.toInt(&ok);
    return ok ? std::optional<std::int32_t>(number) : std::nullopt;
}

std::optional<bool> booleanOf(const korr::Variant& value)
{
    bool ok = false;
    const bool flag = value.toBool(&ok);
    return ok ? std::optional<bool>(flag) : std::nullopt;
}

std::optional<korr::String> textOf(const korr::Variant& value)
{
    bool ok = false;
    korr::String text = value.toString(&ok);
    return ok ? std::optional<korr::String>(std::move(text)) : std::nullopt;
}

template <class... Parts>
void logFailure(const Parts&... parts)
{
    korr::logging::logError("ECU simulator: ", parts...);
}

} // namespace

const EcuSimKindNames& ecuSimKindNames(EcuSimKind kind)
{
    return kind == EcuSimKind::Ethernet ? kEthernetNames : kSerialNames;
}

korr::String ecuSimDataFolder()
{
    return korr::specialFolderPath(1, true);
}

// ---- Memory settings ----

EcuSimMemorySettings EcuSimMemorySettings::load(const korr::String& keyPath)
{
    const korr::RegistryKey key = openMemoryKey(keyPath);
    EcuSimMemorySettings settings;
    bool ok = false;
    const korr::RegistryValue path = key.queryValue(L"vdf", &ok);
    if (ok)
        settings.definitionPath = path.toString(korr::String(), &ok);
    // The current field serves as the fallback, so a missing number keeps the struct's default,
    // while a missing flag below becomes false.
    settings.blockSizeCode = dword(key, L"blocksize", settings.blockSizeCode);
    settings.eepromSize = dword(key, L"eeprom", settings.eepromSize);
    settings.romChecksum = dword(key, L"romchk", settings.romChecksum);
    settings.romSecurity = dword(key, L"romsec", settings.romSecurity);
    settings.blockSizeValid = key.boolValue(korr::String(L"blocksize_valid"), false);
    settings.crc16Enabled = key.boolValue(korr::String(L"crc16_enabled"), false);
    settings.fastCalEnabled = key.boolValue(korr::String(L"fastcal_enabled"), false);
    return settings;
}

void EcuSimMemorySettings::save(const korr::String& keyPath) const
{
    korr::RegistryKey key = openMemoryKey(keyPath);
    key.setValue(korr::String(L"vdf"), korr::RegistryValue(definitionPath));
    key.setValue(korr::String(L"blocksize"), korr::RegistryValue(blockSizeCode));
    key.setValue(korr::String(L"eeprom"), korr::RegistryValue(eepromSize));
    key.setValue(korr::String(L"romchk"), korr::RegistryValue(romChecksum));
    key.setValue(korr::String(L"romsec"), korr::RegistryValue(romSecurity));
    key.setValue(korr::String(L"blocksize_valid"), korr::RegistryValue(blockSizeValid));
    key.setValue(korr::String(L"crc16_enabled"), korr::RegistryValue(crc16Enabled));
    key.setValue(korr::String(L"fastcal_enabled"), korr::RegistryValue(fastCalEnabled));
}

// ---- State file ----

EcuSimStateRead serializeEcuSimState(korr::Archive& archive, EcuSimKind kind,
                                     EcuSimStoredState& state,
                                     const std::function<void(korr::Archive&)>& grid)
{
    // One routine serves loading and saving, so both use the same element and attribute names. The
    // returned flags tell a loading caller which fields of state were filled.
    EcuSimStateRead read;
    korr::ArchiveElement root(L"ecusim", archive);
    if (!root)
        return read;
    read.found = true;
    {
        // This scope ends the grid element before the attributes below, so that they go to ecusim
        // and not to grid.
        korr::ArchiveElement element(L"grid", archive);
        if (element && grid)
            grid(archive);
    }
    if (kind == EcuSimKind::Ethernet) {
        // A copy takes the transfer, so a missing or empty attribute leaves the serial number in
        // state as it was.
        korr::String serial = state.serialNumber;
        if (korr::transferAttribute(archive, L"serial_num", serial) && !serial.empty()) {
            state.serialNumber = serial;
            read.serialNumber = true;
        }
    }
    read.definitionName = korr::transferAttribute(archive, L"vdf_name", state.definitionName);
    read.definitionVersion =
        korr::transferAttribute(archive, L"vdf_version", state.definitionVersion);
    // When saving, the transfers say nothing about what a file held, so all flags are cleared,
    // found included.
    if (!archive.loading())
        read = {};
    return read;
}

std::uint32_t ecuSimSerialNumber(const korr::String& text)
{
    const std::wstring wide = text.ToStdWstring();
    std::size_t first = 0;
    std::size_t last = wide.size();
    while (first < last && std::iswspace(wint_t(wide[first])))
        ++first;
    while (last > first && std::iswspace(wint_t(wide[last - 1])))
        --last;
    std::uint64_t value = 0;
    // Text that is empty or all blanks leaves first equal to last and is refused.
    bool good = first < last;
    for (std::size_t i = first; good && i < last; ++i) {
        const wchar_t c = wide[i];
        // Signs, inner spaces and decimal points fail here; leading zeros pass, so "007" gives 7.
        good = c >= L'0' && c <= L'9';
        value = value * 10 + std::uint64_t(c - L'0');
        // The limit is checked at every digit, so value is at most 4294967295 before the next
        // step, and ten times that plus nine still fits 64 bits, however long the text.
        // "4294967296" fails at its last digit.
        good = good && value <= 0xFFFFFFFFull;
    }
    if (!good)
        throw korr::BadStringConversion(
            korr::translate(korr::String("The serial number \"%1\" is not a whole number from 0 "
                                         "to 4294967295."))
                .arg(text));
    return std::uint32_t(value);
}

// ---- Header block ----

EcuSimHeaderBlock ecuSimPanelHeader(EcuSimKind kind, const korr::String& name,
                                    const korr::String& version,
                                    const EcuSimHeaderSettings& serialSettings,
                                    const std::optional<korr::String>& ethernetBlockSize)
{
    const std::string narrowName = name.toUtf8();
    const std::string narrowVersion = version.toUtf8();
    if (kind == EcuSimKind::Serial)
        return ecuSimHeaderBlock(narrowName, narrowVersion, serialSettings);
    if (!ethernetBlockSize)
        return ethernetSimHeaderBlock(narrowName, narrowVersion, nullptr);
    // choice must outlive the call, since only a pointer into it is passed.
    const std::string choice = ethernetBlockSize->toUtf8();
    return ethernetSimHeaderBlock(narrowName, narrowVersion, choice.c_str());
}

std::optional<korr::String> IEcuSimPanelHost::ethernetBlockSize()
{
    if (const char* text = std::getenv("TX_ECUSIM_ETH_ISP_BLOCKSIZE"))
        return korr::String::fromUtf8(text);
    return std::nullopt;
}

// ---- The panel's state ----

EcuSimPanelState::EcuSimPanelState(EcuSimKind kind, korr::String folder, IEcuSimPanelHost& host)
    : kind_(kind), folder_(std::move(folder)), host_(host)
{
    // Only the memory settings are read here; the state file and the calibration wait for a
    // separate call to loadState.
    loadMemorySettings(korr::String(names().registryKey));
}

korr::String EcuSimPanelState::stateFilePath() const
{
    return korr::combinePath(folder_, korr::String(names().stateFile));
}

korr::String EcuSimPanelState::calibrationFilePath() const
{
    return korr::combinePath(folder_, korr::String(names().calibrationFile));
}

korr::String EcuSimPanelState::portSettingsPath() const
{
    if (!names().portSettingsStore)
        return {};
    return korr::combinePath(folder_, korr::String(names().portSettingsStore));
}

void EcuSimPanelState::chooseEcu(const korr::String& name, const korr::String& version)
{
    definitionName_ = name;
    definitionVersion_ = version;
    // An exception from saving reaches the caller with the new choice already in place.
    saveState();
}

void EcuSimPanelState::takePortEcu()
{
    // The port's ECU is taken over and shown but not saved; takePortSettingsEcu calls saveState
    // itself when the choice changed.
    const EcuSimPortEcu ecu = host_.portEcu();
    definitionName_ = ecu.name;
    definitionVersion_ = ecu.version;
    host_.showEcuChoice(definitionName_, definitionVersion_);
}

bool EcuSimPanelState::takePortSettingsEcu() noexcept
{
    if (kind_ != EcuSimKind::Serial)
        return false;
    bool changed = false;
    // Exceptions are logged here, as one leaving a noexcept function would end the program.
    try {
        const korr::String name = definitionName_;
        const korr::String version = definitionVersion_;
        takePortEcu();
        // changed is set before saving, so after a failed save the caller is still told that the
        // ECU is another one.
        changed = name != definitionName_ || version != definitionVersion_;
        if (changed)
            saveState();
    } catch (const std::exception& e) {
        logFailure("the port settings' ECU: ", e.what());
    } catch (...) {
        logFailure("the port settings' ECU: not taken");
    }
    return changed;
}

void EcuSimPanelState::saveState()
{
    {
        // The block closes the archive before the calibration is saved. commit comes last, so an
        // exception during serialising skips it.
        korr::ArchiveXml archive(stateFilePath(), korr::ArchiveWrite);
        EcuSimStoredState state{host_.serialNumberText(), definitionName_, definitionVersion_};
        const korr::ArchiveSessionScope session(archive, host_.archiveSession());
        serializeEcuSimState(archive, kind_, state,
                             [this](korr::Archive& a) { host_.serializeGrid(a); });
        archive.commit();
    }
    // Without a simulation there is no memory to save, and the calibration file is left alone.
    if (EcuSimulation* simulation = host_.simulation())
        simulation->saveCalibration(calibrationFilePath());
}

void EcuSimPanelState::loadState()
{
    const korr::String statePath = stateFilePath();
    if (korr::pathExists(statePath)) {
        // Starting from the current values means that an attribute absent from the file keeps
        // them.
        EcuSimStoredState state{host_.serialNumberText(), definitionName_, definitionVersion_};
        EcuSimStateRead read;
        // A korr::Exception is logged and none of the local state is applied; other exceptions
        // leave loadState.
        try {
            korr::ArchiveXml archive(statePath, korr::ArchiveRead);
            const korr::ArchiveSessionScope session(archive, host_.archiveSession());
            read = serializeEcuSimState(archive, kind_, state,
                                        [this](korr::Archive& a) { host_.serializeGrid(a); });
        } catch (const korr::Exception& e) {
            logFailure("the state file ", statePath.toUtf8(), " was not read: ", e.what());
            read = {};
        }
        if (read.serialNumber)
            host_.setSerialNumberText(state.serialNumber);
        // Either attribute is enough: with only vdf_name in the file, the name changes and the
        // version is the one held before.
        if (read.definitionName || read.definitionVersion) {
            definitionName_ = state.definitionName;
            definitionVersion_ = state.definitionVersion;
            host_.showEcuChoice(definitionName_, definitionVersion_);
        }
    }
    // This also covers a missing or unreadable state file, as long as no name is held yet.
    if (kind_ == EcuSimKind::Serial && definitionName_.empty())
        takePortEcu();

    const korr::String calibrationPath = calibrationFilePath();
    // The calibration comes last, after any ECU choice has been handed to the host, and is loaded
    // only when a definition exists.
    EcuSimulation* simulation = host_.simulation();
    if (simulation && host_.definition() && korr::pathExists(calibrationPath))
        simulation->loadCalibration(calibrationPath);
}

void EcuSimPanelState::saveOnDestroy() noexcept
{
    // Each step has its own guard, so a failure to save the state does not stop the registry
    // settings from being saved.
    const auto attempt = [](const char* what, const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            logFailure(what, " not saved: ", e.what());
        } catch (...) {
            logFailure(what, " not saved");
        }
    };
    attempt("the state", [this] { saveState(); });
    attempt("the memory settings",
            [this] { saveMemorySettings(korr::String(names().registryKey)); });
}

bool EcuSimPanelState::sendHeader()
{
    EcuSimulation* simulation = host_.simulation();
    const vellora::Vdf* definition = host_.definition();
    if (!simulation || !definition)
        return false;
    const EcuSimHeaderSettings settings =
        kind_ == EcuSimKind::Serial ? host_.headerSettings() : EcuSimHeaderSettings();
    const std::optional<korr::String> blockSize =
        kind_ == EcuSimKind::Ethernet ? host_.ethernetBlockSize() : std::nullopt;
    // Name and version are the definition's own, not definitionName_ and definitionVersion_.
    simulation->setHeader(
        ecuSimPanelHeader(kind_, definition->name(), definition->version(), settings, blockSize));
    return true;
}

// Returns true when the name is known and the value converts, not when something was sent:
// sendHeader's result is ignored, so fields can be set with no simulation present. A value that
// does not convert changes nothing.
bool EcuSimPanelState::setSimulationProperty(const korr::String& name, const korr::Variant& value)
{
    const auto is = [&name](const wchar_t* text) { return name == korr::String(text); };
    const auto setInteger = [&](std::int32_t& field) {
        const std::optional<std::int32_t> number = integerOf(value);
        if (!number)
            return false;
        field = *number;
        sendHeader();
        return true;
    };
    const auto setBoolean = [&](bool& field) {
        const std::optional<bool> flag = booleanOf(value);
        if (!flag)
            return false;
        field = *flag;
        sendHeader();
        return true;
    };
    // File fields are not part of the header block, so no header is sent.
    const auto setFile = [&](EcuSimFileField field) {
        const std::optional<korr::String> text = textOf(value);
        if (!text)
            return false;
        host_.setFileField(field, *text);
        return true;
    };

    if (is(L"BlockSizeIdx")) {
        const std::optional<std::int32_t> index = integerOf(value);
        if (!index)
            return false;
        // An index outside the table is still accepted: it keeps the old code and the header is
        // sent again. Index 4 selects "512" and so code 3; index 0 selects "default" and code 256.
        if (*index >= 0 && *index < std::int32_t(std::size(kBlockSizeChoices)))
            memory_.blockSizeCode = blockSizeCodeFor(korr::String(kBlockSizeChoices[*index]));
        sendHeader();
        return true;
    }
    if (is(L"EepromSize"))
        return setInteger(memory_.eepromSize);
    if (is(L"RomChecksum"))
        return setInteger(memory_.romChecksum);
    if (is(L"RomSec"))
        return setInteger(memory_.romSecurity);
    if (is(L"BlockSizeValid"))
        return setBoolean(memory_.blockSizeValid);
    if (is(L"CRC16Enabled"))
        return setBoolean(memory_.crc16Enabled);
    if (is(L"FastCalEnabled"))
        return setBoolean(memory_.fastCalEnabled);
    if (is(L"Secured")) {
        const std::optional<bool> flag = booleanOf(value);
        if (!flag)
            return false;
        // Without a simulation the flag is not kept, and the call still returns true.
        if (EcuSimulation* simulation = host_.simulation())
            simulation->setSecured(*flag);
        return true;
    }
    static const std::pair<const wchar_t*, EcuSimFileField> files[] = {
        {L"LogFile", EcuSimFileField::LogFile},
        {L"RawSetup", EcuSimFileField::RawSetup},
        {L"RawLog", EcuSimFileField::RawLog},
        {L"EngineHistoryLog", EcuSimFileField::EngineHistoryLog},
        {L"FirmwareFile", EcuSimFileField::Firmware},
        {L"BootloaderFile", EcuSimFileField::Bootloader},
        {L"CoProFirmwareFile", EcuSimFileField::CoProFirmware},
        {L"CoProBootloaderFile", EcuSimFileField::CoProBootloader},
    };
    for (const auto& [text, field] : files)
        if (is(text))
            return setFile(field);
    return false;
}

} // namespace txcore
