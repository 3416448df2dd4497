// The user settings store's own document: reading and writing
// "user_settings.xml" (and the machine-wide "settings.xml" of the same
// layout), the values held by other subsystems, the broadcast to the windows
// and the typed keys of the key/value map.
#include "app/settings/UserSettings.h"

#include "app/settings/OptionAttribute.h"
#include "app/settings/PasswordKey.h"
#include "app/settings/PreferenceTypes.h"
#include "core/runtime/crypto/Blowfish.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/runtime/files/Files.h"
#include "ecu/services/PortOptions.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace korr {
namespace {

// An enumeration by its text (the preference texts, PreferenceTypes.h):
// written as the value's text, read without regard to case, a text not in
// the table giving the table's default. Binary archives hold the integer.
template <class E>
void transferEnumAttribute(Archive& archive, const wchar_t* name, E& value)
{
    if (archive.binary()) {
        std::int32_t number = static_cast<std::int32_t>(value);
        transfer(archive, number);
        if (archive.loading())
            value = static_cast<E>(number);
        return;
    }
    const EnumRegistry<E>& texts = EnumRegistry<E>::instance();
    String text;
    if (!archive.loading())
        text = texts.toText(value);
    if (transferOption(archive, name, text) && archive.loading())
        value = texts.fromText(text);
}

// A byte list in the archive's standard form. Reading takes one byte from
// each "item" child and reserves nothing on the word of "length", which the
// children overrule; false when a child holds no number from 0 to 255 (the
// bytes read are then of no use).
bool transferBytes(Archive& archive, std::vector<std::uint8_t>& bytes)
{
    if (!archive.loading() || archive.binary()) {
        std::vector<std::uint32_t> wide(bytes.begin(), bytes.end());
        transferSequence(archive, wide);
        if (archive.loading())
            bytes.assign(wide.begin(), wide.end());
        return true;
    }
    bytes.clear();
    bool whole = true;
    for (ArchiveElementIterator it(L"item", archive); it.next();) {
        String text;
        transfer(archive, text);
        unsigned long value = 0;
        if (text.ToULong(&value, 10) && value <= 0xFF)
            bytes.push_back(static_cast<std::uint8_t>(value));
        else
            whole = false;
    }
    return whole;
}

const HeldValue<unsigned>& uiRateAccess()
{
    return UserSettings::UiRateAccessHook::get();
}

// Set while a document is written or read: no broadcast then.
bool& serialising()
{
    static bool flag = false;
    return flag;
}

const wchar_t* const kFontDefaultShowTitle = L"font/default_show_title";
const wchar_t* const kFontDefaultShowBorder = L"font/default_show_border";
const wchar_t* const kFontMinPtSize = L"font/min_pt_size";
const wchar_t* const kEthernetFirewall = L"EthernetError/Firewall/show";
const wchar_t* const kCanHexIds = L"Preferences/Can/HexIDs";

} // namespace

String joinFolderList(const std::vector<String>& folders)
{
    String text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i)
            text += L';';
        text += folders[i];
    }
    return text;
}

std::vector<String> splitFolderList(const String& text)
{
    std::vector<String> folders;
    if (text.empty())
        return folders;
    const std::wstring w = text.toStdWString();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = w.find(L';', start);
        folders.emplace_back(w.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return folders;
}

// ---------------------------------------------------------------------------
// Loading and saving
// ---------------------------------------------------------------------------
String UserSettings::machineFolder()
{
    const String folder = MachineFolderHook::get();
    return folder.empty() ? combinePath(applicationFolder(), L"data") : folder;
}

String UserSettings::machineSettingsPath()
{
    return combinePath(machineFolder(), L"settings.xml");
}

void UserSettings::load()
{
    logging::logInfo("UserSettings::load");
    struct Hold
    {
        bool& flag;
        bool was;
        explicit Hold(bool& f) : flag(f), was(f) { flag = true; }
        ~Hold() { flag = was; }
    };
    std::exception_ptr machineFailure;
    portsMigrated_ = false;
    {
        Hold hold(loading_);
        const String machine = machineSettingsPath();
        // A broken machine-wide file must not keep the user's own settings
        // from being read (the next save would replace them with defaults):
        // its error is raised once the user's file was read.
        if (pathExists(machine)) {
            try {
                loadFrom(machine);
            } catch (const std::exception&) {
                machineFailure = std::current_exception();
            }
        }
        const String user = filePath();
        if (pathExists(user)) {
            // The user's map replaces the machine-wide one: only its own
            // conversion is left to save.
            portsMigrated_ = false;
            loadFrom(user);
        } else {
            setFilePath(user);
            noLegacyPortsToMigrate();
        }
    }
    // What the reads converted goes to the user's file only now that it was
    // read (each read clears the dirty flag it raised while saves were held).
    if (portsMigrated_)
        markChanged();
    saveIfDirty();
    if (machineFailure)
        std::rethrow_exception(machineFailure);
}

void UserSettings::reloadFrom(const String& path)
{
    // What was changed belongs to the file it was changed for.
    if (isDirty() && hasOwnFile())
        save();
    setFilePath(path);
    load();
    // A first start writes its file only when the read changed something.
    if (!pathExists(path))
        save();
}

void UserSettings::save()
{
    logging::logInfo("UserSettings::save");
    saveTo(filePath());
}

void UserSettings::loadFrom(const String& path)
{
    // The base reads, keeps an unreadable file beside itself and clears the
    // dirty flag; this store does not adopt the path.
    const String own = filePath();
    Settings::loadFrom(path);
    setFilePath(own);
}

void UserSettings::saveTo(const String& path)
{
    const String own = filePath();
    Settings::saveTo(path);
    setFilePath(own);
}

void UserSettings::saveIfDirty()
{
    if (loading_)
        return;
    Settings::saveIfDirty();
}

String UserSettings::toXml()
{
    ArchiveXml archive(ArchiveWrite);
    archive.setPretty(true);
    serialize(archive);
    String text;
    archive.writeToString(text, true);
    return text;
}

void UserSettings::fromXml(const String& text)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    serialize(archive);
}

void UserSettings::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    std::exception_ptr colourError;
    {
        struct Flag
        {
            bool was = serialising();
            Flag() { serialising() = true; }
            ~Flag() { serialising() = was; }
        } flag;
        ArchiveElement root(L"user_settings", archive);
        if (root) {
            // The key/value map as one JSON object; the base replaces the map
            // when reading and empties it for an absent or malformed "kvp".
            Settings::serializeValues(archive);
            serializeOptions(archive);
            serializeColourTables(archive, colourError);
            serializeFolders(archive);
            {
                String include;
                if (!loading)
                    include = joinFolderList(scriptIncludes_);
                ArchiveElement script(L"script", archive);
                if (script && transferAttribute(archive, L"include", include) && loading)
                    scriptIncludes_ = splitFolderList(include);
            }
            if (loading)
                migrateLegacyPorts(archive);
        }
    }
    if (loading) {
        applyPortOptions();
        notifySettingsChanged();
        // A read that changed the store (a migration) saves it; a write has
        // nothing more to save.
        saveIfDirty();
    }
    // A refused colour or gradient reference is reported once the whole
    // document was read, so that nothing after it is lost.
    if (colourError)
        std::rethrow_exception(colourError);
}

void UserSettings::serializeColourTables(Archive& archive, std::exception_ptr& error)
{
    const bool loading = archive.loading();
    // Built before either table is read.
    IColourTables* tables = colourTables();
    auto table = [&](const wchar_t* name, void (IColourTables::*part)(Archive&)) {
        // An absent element keeps the table as it is.
        if (loading && !archive.hasElement(name))
            return;
        ArchiveElement element(name, archive);
        // Without tables the element is written empty and read past.
        if (!element || !tables)
            return;
        try {
            (tables->*part)(archive);
        } catch (const gui::wx::CircularReferenceError& e) {
            logging::logError("UserSettings: \"", String(name), "\": ", e.what());
            if (!error)
                error = std::current_exception();
        }
    };
    table(L"colours", &IColourTables::serializeColours);
    table(L"gradients", &IColourTables::serializeGradients);
}

void UserSettings::saveColourScheme(const String& path)
{
    ArchiveXml archive(path, ArchiveWrite);
    archive.setPretty(true);
    {
        ArchiveElement root(L"user_colours", archive);
        std::exception_ptr unused;
        serializeColourTables(archive, unused);
    }
    archive.commit();
}

namespace {

// Both tables as a scheme holds them, to put them back with restoreTables.
String tablesSnapshot(IColourTables& tables)
{
    ArchiveXml archive(ArchiveWrite);
    {
        ArchiveElement root(L"user_colours", archive);
        {
            ArchiveElement colours(L"colours", archive);
            tables.serializeColours(archive);
        }
        ArchiveElement gradients(L"gradients", archive);
        tables.serializeGradients(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

void restoreTables(IColourTables& tables, const String& snapshot)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(snapshot);
    ArchiveElement root(L"user_colours", archive);
    tables.resetToDefaults();
    {
        ArchiveElement colours(L"colours", archive);
        if (colours)
            tables.serializeColours(archive);
    }
    ArchiveElement gradients(L"gradients", archive);
    if (gradients)
        tables.serializeGradients(archive);
}

} // namespace

void UserSettings::loadColourScheme(const String& path)
{
    // The archive reads and parses the whole file here, before any colour
    // changes: a file that does not read leaves the tables as they were, and
    // so an OK of the preferences cannot save a half-applied scheme.
    ArchiveXml archive(path, ArchiveRead);
    std::exception_ptr loop;
    IColourTables* tables = colourTables();
    if (tables && archive.hasElement(L"user_colours")) {
        ArchiveElement root(L"user_colours", archive);
        const String before = tablesSnapshot(*tables);
        struct Quiet
        {
            bool was = serialising();
            Quiet() { serialising() = true; }
            ~Quiet() { serialising() = was; }
        };
        try {
            const Quiet quiet;
            auto table = [&](const wchar_t* name, ColourTable which,
                             void (IColourTables::*part)(Archive&)) {
                if (!archive.hasElement(name))
                    return;
                ArchiveElement element(name, archive);
                if (!element)
                    return;
                tables->resetTable(which);
                try {
                    (tables->*part)(archive);
                } catch (const gui::wx::CircularReferenceError&) {
                    if (!loop)
                        loop = std::current_exception();
                }
            };
            table(L"colours", ColourTable::colours, &IColourTables::serializeColours);
            table(L"gradients", ColourTable::gradients, &IColourTables::serializeGradients);
        } catch (...) {
            logging::logError("UserSettings: colour scheme \"", path,
                              "\" not applied; the colours are put back");
            {
                const Quiet quiet;
                restoreTables(*tables, before);
            }
            notifySettingsChanged();
            throw;
        }
    }
    notifySettingsChanged();
    if (loop)
        std::rethrow_exception(loop);
}

IColourTables* UserSettings::colourTables()
{
    if (!colourTables_) {
        if (const auto& factory = ColourTablesFactoryHook::get())
            colourTables_ = factory();
    }
    return colourTables_.get();
}

void UserSettings::defineColourProperties(PropertyModel& model)
{
    if (IColourTables* tables = colourTables())
        tables->defineProperties(model);
}

void UserSettings::serializeOptions(Archive& archive)
{
    const bool loading = archive.loading();
    UserOptions& o = options_;
    {
        ArchiveElement frame(L"frame", archive);
        if (frame) {
            transferOption(archive, L"maximized", o.maximized);
            transferOption(archive, L"display_index", o.displayIndex);
            {
                ArchiveElement size(L"size", archive);
                if (size) {
                    transferOption(archive, L"width", o.frameWidth);
                    transferOption(archive, L"height", o.frameHeight);
                }
            }
            ArchiveElement pos(L"pos", archive);
            if (pos) {
                transferOption(archive, L"x", o.frameX);
                transferOption(archive, L"y", o.frameY);
            }
        }
    }
    {
        ArchiveElement controller(L"controller", archive);
        if (controller) {
            transferOption(archive, L"auto_detect", o.controllerAutoDetect);
            transferOption(archive, L"remove_conflicts", o.controllerRemoveConflicts);
        }
    }
    ArchiveElement options(L"options", archive);
    if (!options)
        return;
    transferOption(archive, L"safety_warning", o.safetyWarning);
    transferOption(archive, L"enable_grid_trails", o.enableGridTrails);
    transferOption(archive, L"enable_link_selection", o.enableLinkSelection);
    transferOption(archive, L"text_contrast_auto", o.textContrastAuto);
    {
        auto mode = static_cast<txcore::ColourMode>(o.gridColourMode);
        transferEnumAttribute(archive, L"grid_colour_mode", mode);
        o.gridColourMode = static_cast<int>(mode);
    }
    transferOption(archive, L"grid_selection_opacity", o.gridSelectionOpacity);
    transferOption(archive, L"balloon_tips_enabled", o.balloonTipsEnabled);
    transferOption(archive, L"logging_export_stf", o.loggingExportStf);
    transferOption(archive, L"logging_open_in_logger", o.loggingOpenInLogger);
    transferOption(archive, L"logging_open_in_app", o.loggingOpenInApp);
    transferOption(archive, L"log_wizard_open_in_vorm", o.logWizardOpenInVorm);
    transferOption(archive, L"log_wizard_open_in_log_playback", o.logWizardOpenInLogPlayback);
    transferOption(archive, L"log_wizard_open_in_app", o.logWizardOpenInApp);
    transferOption(archive, L"log_wizard_auto_filename", o.logWizardAutoFilename);
    transferOption(archive, L"show_start_page", o.showStartPage);
    transferOption(archive, L"open_last_file_at_startup", o.openLastFileAtStartup);
    transferOption(archive, L"auto_store_warning", o.autoStoreWarning);
    transferOption(archive, L"lazy_tab_loading", o.lazyTabLoading);
    transferOption(archive, L"allow_tab_unloading", o.allowTabUnloading);
    transferOption(archive, L"match_calname_and_filename", o.matchCalnameAndFilename);
    {
        bool absolute = loading ? false : vdfInstallAbsolutePath();
        if (transferOption(archive, L"vdf_install_absolute_path", absolute) && loading)
            setVdfInstallAbsolutePath(absolute);
    }
    transferEnumAttribute(archive, L"percentage_change_mode", o.percentageChangeMode);
    transferEnumAttribute(archive, L"canid_style", o.canIdStyle);
    transferOption(archive, L"keymode_enabled", o.keymodeEnabled);
    transferOption(archive, L"suppress_status_popup", o.suppressStatusPopup);
    transferOption(archive, L"show_status_in_default_workspace", o.showStatusInDefaultWorkspace);
    transferEnumAttribute(archive, L"tabs_save_mode2", o.tabsSaveMode);
    serializePassword(archive);
    {
        unsigned fps = loading ? 0u : uiFps();
        if (transferOption(archive, L"ui_fps", fps) && loading)
            setUiFps(fps);
    }
    {
        unsigned frames = loading ? 0u : autoHideFrames();
        if (transferOption(archive, L"autohide_frames", frames) && loading)
            setAutoHideFrames(frames);
    }
    transferEnumAttribute(archive, L"object_select_sort", o.objectSelectSort);
    transferOption(archive, L"object_select_group", o.objectSelectGroup);
    {
        ArchiveElement objectSelect(L"object_select", archive);
        if (objectSelect) {
            transferOption(archive, L"show_categories", o.objectSelectShowCategories);
            transferOption(archive, L"categories_width", o.objectSelectCategoriesWidth);
            ArchiveElement size(L"size", archive);
            if (size) {
                transferOption(archive, L"width", o.objectSelectWidth);
                transferOption(archive, L"height", o.objectSelectHeight);
            }
        }
    }
    transferOption(archive, L"loading_overlay_enabled", o.loadingOverlayEnabled);
    transferEnumAttribute(archive, L"range_mode", o.rangeMode);
    transferEnumAttribute(archive, L"auto_size_grids", o.autoSizeGrids);
    transferEnumAttribute(archive, L"auto_size_param_lists", o.autoSizeParamLists);
    transferEnumAttribute(archive, L"auto_stretch_grid_axes", o.autoStretchGridAxes);
    transferOption(archive, L"aero_flicker_workaround", o.aeroFlickerWorkaround);
    transferOption(archive, L"display_modified_bold", o.displayModifiedBold);
    transferOption(archive, L"install_vdf_manual_default", o.installVdfManualDefault);
    transferOption(archive, L"isp_reinstall_vdf", o.ispReinstallVdf);
    transferOption(archive, L"telcom_vdf_name", o.telcomVdfName);
    transferOption(archive, L"telcom_vdf_version", o.telcomVdfVersion);
    transferEnumAttribute(archive, L"ethernet_toaster_mode", o.ethernetToasterMode);
    transferOption(archive, L"check_original_vdf_updates", o.checkOriginalVdfUpdates);
    transferOption(archive, L"enable_ask_ecu_store_changes", o.enableAskEcuStoreChanges);
}

void UserSettings::serializePassword(Archive& archive)
{
    // Enciphered with the user's own key; only a set password is written, and
    // a document without one leaves the password as it was. Without a usable
    // key nothing is written and a stored password is not read.
    const bool loading = archive.loading();
    if (archive.binary() || (!loading && defaultPassword_.empty()))
        return;
    if (loading && !archive.hasElement(L"default_password"))
        return;
    const std::optional<PasswordKey> key = passwordKey(userDataFolder(), !loading);
    if (!key)
        return;
    Blowfish cipher;
    cipher.setKey(key->key.data(), key->key.size(), key->iv.data());
    std::vector<std::uint8_t> bytes;
    if (!loading)
        bytes = cipher.sealText(defaultPassword_);
    ArchiveElement element(L"default_password", archive);
    if (!element)
        return;
    const bool whole = transferBytes(archive, bytes);
    if (!loading)
        return;
    // Damaged bytes leave the password as it was; the rest of the document
    // is still read.
    if (!whole || bytes.size() % Blowfish::kBlockSize != 0) {
        logging::logError("The default ECU password in the settings is damaged and was not read");
        return;
    }
    defaultPassword_ = cipher.openText(bytes);
}

// ---------------------------------------------------------------------------
// Values held elsewhere
// ---------------------------------------------------------------------------
unsigned UserSettings::uiFps() const
{
    return uiRateAccess().get ? uiRateAccess().get() : ownUiRate_;
}

void UserSettings::setUiFps(unsigned fps)
{
    // 0 is ignored, at most 1000; the holder re-times its timer at once.
    if (fps == 0)
        return;
    fps = std::min(fps, 1000u);
    if (uiRateAccess().set)
        uiRateAccess().set(fps);
    else
        ownUiRate_ = fps;
}

unsigned UserSettings::autoHideFrames() const
{
    const HeldValue<unsigned>& held = holders_.autoHideFrames;
    return held.get && held.set ? held.get() : ownAutoHideFrames_;
}

void UserSettings::setAutoHideFrames(unsigned frames)
{
    frames = std::min(frames, 64u);
    const HeldValue<unsigned>& held = holders_.autoHideFrames;
    if (held.get && held.set)
        held.set(frames);
    else
        ownAutoHideFrames_ = frames;
}

bool UserSettings::vdfInstallAbsolutePath() const
{
    const HeldValue<bool>& held = holders_.vdfInstallAbsolutePath;
    return held.get && held.set ? held.get() : ownVdfInstallAbsolutePath_;
}

void UserSettings::setVdfInstallAbsolutePath(bool on)
{
    const HeldValue<bool>& held = holders_.vdfInstallAbsolutePath;
    if (held.get && held.set)
        held.set(on);
    else
        ownVdfInstallAbsolutePath_ = on;
}

UserSettings::HolderScope::HolderScope(UserSettings& store, Holders holders) : store_(store)
{
    const unsigned frames = store.autoHideFrames();
    const bool absolute = store.vdfInstallAbsolutePath();
    previous_ = std::exchange(store.holders_, std::move(holders));
    store.setAutoHideFrames(frames);
    store.setVdfInstallAbsolutePath(absolute);
}

UserSettings::HolderScope::~HolderScope()
{
    const unsigned frames = store_.autoHideFrames();
    const bool absolute = store_.vdfInstallAbsolutePath();
    store_.holders_ = std::move(previous_);
    store_.setAutoHideFrames(frames);
    store_.setVdfInstallAbsolutePath(absolute);
}

// ---------------------------------------------------------------------------
// Telling the windows and the comms layer
// ---------------------------------------------------------------------------
void UserSettings::notifySettingsChanged()
{
    const auto& notifier = SettingsChangedNotifierHook::get();
    if (serialising() || !notifier)
        return;
    notifier();
}

void UserSettings::applyPortOptions()
{
    vellora::PortOptions options;
    vellora::applyCommsSwitches(*this, options);
    vellora::storeProcessCommsOptions(options);
}

// ---------------------------------------------------------------------------
// Typed keys
// ---------------------------------------------------------------------------
namespace {
bool boolKey(const ISettings& settings, const wchar_t* key, bool fallback)
{
    const Variant stored = settings.value(String(key), Variant());
    if (stored.isEmpty() || stored.isNull())
        return fallback;
    bool ok = false;
    const bool b = stored.toBool(&ok);
    return ok ? b : fallback;
}
} // namespace

bool UserSettings::fontDefaultShowTitle() const
{
    return boolKey(*this, kFontDefaultShowTitle, true);
}
void UserSettings::setFontDefaultShowTitle(bool on)
{
    setValue(String(kFontDefaultShowTitle), on);
}
bool UserSettings::fontDefaultShowBorder() const
{
    return boolKey(*this, kFontDefaultShowBorder, true);
}
void UserSettings::setFontDefaultShowBorder(bool on)
{
    setValue(String(kFontDefaultShowBorder), on);
}
bool UserSettings::ethernetFirewallWarnings() const
{
    return boolKey(*this, kEthernetFirewall, true);
}
void UserSettings::setEthernetFirewallWarnings(bool on)
{
    setValue(String(kEthernetFirewall), on);
}

double UserSettings::fontMinPtSize() const
{
    const Variant stored = value(String(kFontMinPtSize), Variant());
    if (stored.isEmpty() || stored.isNull())
        return 0.0;
    bool ok = false;
    const double size = stored.toDouble(&ok);
    return ok ? size : 0.0;
}

void UserSettings::setFontMinPtSize(double size)
{
    if (std::isnan(size))
        remove(String(kFontMinPtSize));
    else
        setValue(String(kFontMinPtSize), size);
    notifySettingsChanged();
}

double UserSettings::clampFontSize(double size) const
{
    const double minimum = fontMinPtSize();
    if (std::isnan(minimum))
        return size;
    return std::max(minimum, size);
}

bool UserSettings::canHexIds() const
{
    return boolKey(*this, kCanHexIds, true);
}

void UserSettings::setCanHexIds(bool on)
{
    if (on == canHexIds())
        return;
    setValue(String(kCanHexIds), on);
    notifySettingsChanged();
}

String UserSettings::textValue(const String& key) const
{
    String text;
    if (!value(key, Variant()).toString(text))
        return String();
    return text;
}

int UserSettings::intValue(const String& key) const
{
    bool ok = false;
    const int i = value(key, Variant()).toInt(&ok);
    return ok ? i : 0;
}

void UserSettings::storeBaudRate(const String& portType, unsigned baud)
{
    if (baud != 0) {
        const String type = portType.lower();
        const wchar_t* key = nullptr;
        if (type == L"com")
            key = L"port/com/baud";
        else if (type == L"zsb")
            key = L"port/zsb/baud";
        else if (type == L"ftdi")
            key = L"port/ftdi/baud";
        if (key)
            setValue(String(key), baud);
        markChanged();
    }
    saveIfDirty();
}

} // namespace korr
