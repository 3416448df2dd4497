#pragma once
// The user's settings: the keyed store of "user_settings.xml" in the user's
// program folder, with a typed, defaulted accessor for each key the
// application reads. Every key and its default is listed in keys(); a stored
// value of the wrong type (or an enumeration value out of range) reads as the
// default. Setting a value marks the store changed and queues its save
// (korr::Settings).
//
// The folders last used per kind of file are members, written as the
// children of "folders". Folder getters fill an empty value with their
// default and create a default folder on disk. The default folders lie in the
// user's documents folder below "KORR/TXv4".
//
// Main thread only, as the store.
#include "app/settings/IColourTables.h"
#include "core/models/model/Model.h"
#include "core/runtime/settings/Settings.h"
#include "platform/hooks/GlobalHook.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellora {
class ZEthernetBroadcast;
}

namespace korr {

class Property;
class PropertyModel;

// How the default tab layout is saved when the program closes.
enum class TabsSaveMode
{
    alwaysAsk = 0,
    alwaysSave = 1,
    alwaysDiscard = 2,
};

// Which Ethernet ECUs raise a notification when they announce themselves.
enum class EthernetToasterMode
{
    linkLocalOnly = 0,
    allIpAddresses = 1,
};

// How CAN identifiers are shown.
enum class CanIdStyle
{
    bits16_32 = 0,
    bits11_29 = 1,
};

// How the percentage-change tool applies its percentage.
enum class PercentChangeMode
{
    additive = 0,
    absolute = 1,
};

// The default range mode of views.
enum class RangeMode
{
    defaultMode = 0,
    preferred = 1,
    none = 2,
    automatic = 3,
    fixed = 4,
    user = 5,
};

// A yes/no choice that may also leave the decision to the default.
enum class YesNoDefault
{
    no = 0,
    yes = 1,
    defaultChoice = 2,
};

// The typed preferences the store keeps as members (not in the key/value
// map), written as the "frame", "controller" and "options" elements of the
// file. Setting one directly does not mark the store: it reaches the file with
// the next save.
struct UserOptions
{
    // "frame"
    int frameWidth = -1;
    int frameHeight = -1;
    int frameX = 0;
    int frameY = 0;
    bool maximized = true;
    int displayIndex = 0;
    // "controller"
    bool controllerAutoDetect = true;
    bool controllerRemoveConflicts = true;
    // "options"
    bool safetyWarning = true;
    bool enableGridTrails = false;
    bool enableLinkSelection = true;
    bool textContrastAuto = true;
    int gridColourMode = 4; // "Gradient"
    double gridSelectionOpacity = 0.75;
    bool balloonTipsEnabled = true;
    bool loggingExportStf = true;
    bool loggingOpenInLogger = true;
    String loggingOpenInApp;
    bool logWizardOpenInVorm = true;
    bool logWizardOpenInLogPlayback = false;
    String logWizardOpenInApp;
    bool logWizardAutoFilename = true;
    bool showStartPage = true;
    bool openLastFileAtStartup = true;
    bool autoStoreWarning = true;
    bool lazyTabLoading = true;
    bool allowTabUnloading = true;
    bool matchCalnameAndFilename = false;
    PercentChangeMode percentageChangeMode = PercentChangeMode::additive;
    CanIdStyle canIdStyle = CanIdStyle::bits11_29;
    bool keymodeEnabled = false;
    bool suppressStatusPopup = false;
    bool showStatusInDefaultWorkspace = true;
    TabsSaveMode tabsSaveMode = TabsSaveMode::alwaysSave;
    ModelSortMode objectSelectSort = ModelSortMode::Ascending;
    bool objectSelectGroup = false;
    int objectSelectWidth = 0;
    int objectSelectHeight = 0;
    bool objectSelectShowCategories = true;
    int objectSelectCategoriesWidth = -1;
    bool loadingOverlayEnabled = true;
    RangeMode rangeMode = RangeMode::defaultMode;
    YesNoDefault autoSizeGrids = YesNoDefault::yes;
    YesNoDefault autoSizeParamLists = YesNoDefault::no;
    YesNoDefault autoStretchGridAxes = YesNoDefault::yes;
    // Edited and kept for the files of other installations; nothing here
    // consults it (the desktop's compositor needs no workaround).
    bool aeroFlickerWorkaround = true;
    bool displayModifiedBold = true;
    bool installVdfManualDefault = false;
    bool ispReinstallVdf = true;
    String telcomVdfName;
    String telcomVdfVersion;
    EthernetToasterMode ethernetToasterMode = EthernetToasterMode::linkLocalOnly;
    bool checkOriginalVdfUpdates = true;
    // Edited and kept; nothing consults it: disconnecting asks no question
    // about storing the changes in the ECU.
    bool enableAskEcuStoreChanges = true;

    bool operator==(const UserOptions&) const = default;
};

// A value the store writes and reads but another subsystem holds (the
// toolkit's update rate, the docking auto-hide frame count, the ECU
// installation's absolute-path flag). That subsystem installs the pair; until
// it does, the store keeps the value itself.
// Folder lists as one text: joined with ";" between two entries (none after
// the last); an empty text is an empty list.
String joinFolderList(const std::vector<String>& folders);
std::vector<String> splitFolderList(const String& text);

// The folders remembered for the user, each written as a child of "folders"
// named as its comment says, with the attribute "path"; empty ones are not
// written. Setting one directly does not mark the store.
struct UserFolders
{
    String baseCal;                    // "base_cal"
    String baseProfile;                // "base_profile"
    String baseTabs;                   // "base_tabs"
    String baseAspects;                // "base_aspects"
    String lastVdf;                    // "last_vdf"
    String lastCal;                    // "last_cal"
    String lastAspect;                 // "last_aspect"
    String lastLsf;                    // "last_lsf"
    String lastCts;                    // "last_cts"
    String lastDbc;                    // "last_dbc"
    String lastSts;                    // "last_sts"
    String lastFin;                    // "last_fin"
    String lastCoprobin;               // "last_coprobin"
    String lastLog;                    // "last_log"
    String lastTabs;                   // "last_tabs"
    String lastProfile;                // "last_profile"
    String lastSettings;               // "last_settings"
    String lastExport;                 // "last_export"
    String lastRawLog;                 // "last_raw_log"
    String lastCommsTraceFolder;       // "last_comms_trace_folder"
    String lastIconsFolder;            // "last_icons_folder"
    String lastPackageFolder;          // "last_package_folder"
    String lastConvFolder;             // "last_conv_folder"
    String lastEngineHistoryLogFolder; // "last_engine_history_log_folder"
    String lastA2lFolder;              // "last_a2l_folder"

    bool operator==(const UserFolders&) const = default;
};

// An Ethernet ECU as it announced itself: its serial number, its address
// (UTF-8 text), the port it serves on and the name it is shown by.
struct EthernetEcuRecord
{
    std::uint32_t serial = 0;
    std::string host;
    std::uint16_t port = 0;
    String name;

    bool operator==(const EthernetEcuRecord&) const = default;
};
// The record of a beacon: its serial number, device address and description,
// and the Ethernet port's default port.
EthernetEcuRecord ethernetEcuRecord(const vellora::ZEthernetBroadcast& beacon);

template <class T>
struct HeldValue
{
    std::function<T()> get;
    std::function<void(T)> set;
};

class UserSettings : public Settings
{
public:
    struct Key
    {
        const wchar_t* name;
        Variant defaultValue;
    };
    // Every fixed key with its default, in no particular order. The keys made
    // of a name ("EthernetError/<title>/show") are not listed.
    static const std::vector<Key>& keys();

    // A store without a file.
    UserSettings();
    // The store of `path`, loaded when the file exists.
    explicit UserSettings(const String& path);
    ~UserSettings() override;

    // The application's settings: AppSettings::instance().user (not loaded:
    // start-up calls load()).
    static UserSettings& instance();

    // ---- The store ----
    // Logs "UserSettings::load", then reads the machine-wide "settings.xml"
    // and then the user's file, each when it exists. Saves are held until
    // both were read, so that nothing read from the machine-wide file
    // overwrites the user's file before it is read. A file that does not
    // parse raises korr::ArchiveException (a copy of it is kept beside it);
    // a broken machine-wide file still lets the user's file be read first.
    // Without a user's file (a first start) the port settings' carry-over
    // is marked done and the new file is written at once.
    void load() override;
    // Logs "UserSettings::save", then writes the user's file.
    void save() override;
    // Makes `path` the user's file and reads the settings again as load()
    // does: changes not saved yet go to the file held so far first; a
    // missing file is written with the values held at once. The windows are
    // told as after any read. korr::ArchiveException when the file held so
    // far cannot be written (the store keeps it) or the new one cannot be
    // (the store keeps the new path).
    void reloadFrom(const String& path);
    // Reads the file, then clears the dirty flag; the path is not kept.
    void loadFrom(const String& path) override;
    // Clears the dirty flag, then writes the file through a temporary file;
    // the path is not kept.
    void saveTo(const String& path) override;
    // Nothing while a load runs (the changes stay pending).
    void saveIfDirty() override;
    // The "user_settings" document: the key/value map as JSON in "kvp", then
    // "frame", "controller", "options", "colours", "gradients", "folders" and
    // "script". Reading replaces the map (an absent or malformed "kvp"
    // empties it), keeps what is absent (a table present is reset first),
    // converts the old port elements once, then applies the port options and
    // tells the windows. A colour or gradient reference that would close a
    // loop is refused (its entry keeps its default) and raised as
    // CircularReferenceError once all the rest was read.
    void serialize(Archive& archive) override;
    // The whole document as XML text, and back.
    String toXml();
    void fromXml(const String& text);

    // The machine-wide defaults file read before the user's own:
    // "settings.xml" in the installation's data folder (read-only on Linux).
    static String machineSettingsPath();
    // The installation's data folder, or the folder a guard of
    // MachineFolderHook puts in its place for its life.
    static String machineFolder();
    struct MachineFolderTag;
    using MachineFolderHook = GlobalHook<MachineFolderTag, String>;
    using MachineFolderScope = MachineFolderHook::Scope;

    UserOptions& options() { return options_; }
    const UserOptions& options() const { return options_; }
    // The user's script include folders (default: "Script").
    std::vector<String>& scriptIncludes() { return scriptIncludes_; }
    // The default ECU password, kept in memory.
    const String& defaultPassword() const { return defaultPassword_; }
    void setDefaultPassword(const String& password) { defaultPassword_ = password; }

    // The holder of the toolkit's update rate, while a guard of its hook
    // holds one; without one (or with an empty pair) the store keeps its own
    // copy.
    struct UiRateAccessTag;
    using UiRateAccessHook = korr::GlobalHook<UiRateAccessTag, HeldValue<unsigned>>;
    // The docking auto-hide frame count (at most 64) and the ECU
    // installation's absolute-path flag: held by the docking framework and
    // the definition installer while a HolderScope on this store hands them
    // in, else kept by the store.
    unsigned autoHideFrames() const;
    void setAutoHideFrames(unsigned frames);
    bool vdfInstallAbsolutePath() const;
    void setVdfInstallAbsolutePath(bool on);
    struct Holders
    {
        HeldValue<unsigned> autoHideFrames;
        HeldValue<bool> vdfInstallAbsolutePath;
    };
    // Hands `store` the holders for its life (an empty pair leaves that
    // value with the store): each holder is given the store's value first,
    // so that what the store read stays in effect. When the scope ends the
    // holders before it (or the store itself) take the values over.
    class HolderScope
    {
    public:
        HolderScope(UserSettings& store, Holders holders);
        ~HolderScope();
        HolderScope(const HolderScope&) = delete;
        HolderScope& operator=(const HolderScope&) = delete;

    private:
        UserSettings& store_;
        Holders previous_;
    };

    // Tells every window at once that settings changed (nothing while a
    // document is being written or read) through the notifier a guard of
    // SettingsChangedNotifierHook installs: start-up installs the toolkit's
    // settings-changed event to the top window's tree, children before
    // parents, the top window last (app/settings/windows). Without one (null)
    // nobody is told.
    static void notifySettingsChanged();
    struct SettingsChangedNotifierTag;
    using SettingsChangedNotifierHook = korr::GlobalHook<SettingsChangedNotifierTag, void()>;
    // Copies "port/hotplug", "port/high_baud", "port/high_baud_on_com" and
    // "port/comms_throttling" into the comms layer's process-wide options.
    void applyPortOptions();

    // ---- Typed keys of the key/value map ----
    bool fontDefaultShowTitle() const;
    void setFontDefaultShowTitle(bool on);
    bool fontDefaultShowBorder() const;
    void setFontDefaultShowBorder(bool on);
    // 0.0 when absent; not-a-number removes the key. Every set broadcasts.
    double fontMinPtSize() const;
    void setFontMinPtSize(double size);
    bool ethernetFirewallWarnings() const;
    void setEthernetFirewallWarnings(bool on);
    // A set that changes the value broadcasts; an equal one does nothing.
    bool canHexIds() const;
    void setCanHexIds(bool on);
    // The larger of fontMinPtSize() and size (size when the minimum is NaN).
    double clampFontSize(double size) const;
    // A key of the map as text (empty when absent) or as a 32-bit integer
    // (0 when absent).
    String textValue(const String& key) const;
    int intValue(const String& key) const;

    // Stores the baud rate of a COM, ZSB or FTDI connection ("port/com/baud",
    // "port/zsb/baud", "port/ftdi/baud"); a non-zero rate marks the store for
    // every port type. Then saves when dirty.
    void storeBaudRate(const String& portType, unsigned baud);

    // ---- Layouts and the workspace ----
    // "working_layout_per_version"; when absent, the text of
    // "working_layout_per_version.txt" in the machine-wide folder as a
    // boolean, else true (the default is not stored).
    bool workingLayoutPerVersion() const;
    void setWorkingLayoutPerVersion(bool on);
    TabsSaveMode tabsSaveMode() const;
    void setTabsSaveMode(TabsSaveMode mode);
    bool switchLayoutNotification() const;
    void setSwitchLayoutNotification(bool on);
    bool suppressStatusPopup() const;
    void setSuppressStatusPopup(bool on);
    bool showStatusInDefaultWorkspace() const;
    void setShowStatusInDefaultWorkspace(bool on);
    bool lazyTabLoading() const;
    void setLazyTabLoading(bool on);
    bool loadingOverlayEnabled() const;
    void setLoadingOverlayEnabled(bool on);

    // ---- Start-up ----
    bool showStartPage() const;
    void setShowStartPage(bool on);
    bool openLastFileAtStartup() const;
    void setOpenLastFileAtStartup(bool on);
    bool updateUseBetaChannel() const;
    void setUpdateUseBetaChannel(bool on);
    bool checkOriginalVdfUpdates() const;
    void setCheckOriginalVdfUpdates(bool on);

    // ---- Rates ----
    unsigned uiFps() const;
    void setUiFps(unsigned fps);
    double fastestMeasurementRate() const;
    void setFastestMeasurementRate(double rate);

    // ---- Ethernet ECUs ----
    EthernetToasterMode ethernetToasterMode() const;
    void setEthernetToasterMode(EthernetToasterMode mode);
    // "EthernetError/<title>/show"; "Firewall" is the firewall warnings.
    bool showEthernetError(const String& title) const;
    void setShowEthernetError(const String& title, bool show);

    // ---- The main window ----
    int frameWidth() const;
    int frameHeight() const;
    void setFrameSize(int width, int height);
    int frameX() const;
    int frameY() const;
    void setFramePosition(int x, int y);
    int displayIndex() const;
    void setDisplayIndex(int index);
    bool maximized() const;
    void setMaximized(bool on);

    // ---- Folders ----
    UserFolders& folders() { return folders_; }
    const UserFolders& folders() const { return folders_; }
    // "last_tabs", "last_icons_folder", "last_package_folder"; a set that
    // changes the folder marks the store.
    String lastTabs() const;
    void setLastTabs(const String& folder);
    String lastIconsFolder() const;
    void setLastIconsFolder(const String& folder);
    String lastPackageFolder() const;
    void setLastPackageFolder(const String& folder);
    // The base folders: the stored one; when empty, the last one of the kind;
    // when that is empty too, the default folder (made). What was found is
    // stored and the store marked.
    String layoutsFolder();      // "base_tabs", "last_tabs", "Layouts"
    String calibrationsFolder(); // "base_cal", "last_cal", "Calibrations"
    String aspectsFolder();      // "base_aspects", "last_aspect", "Aspects"
    String profilesFolder();     // "base_profile", "last_profile", "Profiles"
    // "last_aspect", filled from aspectsFolder() (marked) when empty.
    String lastAspectFolder();
    // "last_dbc": when empty, "last_cts"; when that is empty too or names no
    // folder, the default "Telemetry Setups" (made). Not marked. The other
    // name, "Telemetry setups", is the same folder: what earlier runs left
    // under it (a link to it, or a folder that gives its files over and
    // goes) is folded into it.
    String dbcFolder();
    // "last_log", the default "Logs" (made) when empty. Not marked.
    String logsFolder();
    String wizardsFolder(); // getLastFolder("wizards")
    // getLastFolder / setLastFolder of "working_layouts".
    String workingLayoutsFolder();
    void setWorkingLayoutsFolder(const String& folder);

    // The folder for a kind of file: "vdf", "ehl", "a2l", "conv" (the last
    // folder used, may be empty), "aspect" (lastAspectFolder) and "wizards",
    // "working_layouts", "sim", "edx", "palette": the key "folders/<kind>", blanks
    // trimmed, while it names an existing folder, else the default folder
    // (made, not stored). Any other kind raises korr::Exception
    // "UserSettings::getLastFolder: unhandled key" (or "...setLastFolder...").
    // Kinds are compared exactly. Setting a folder equal to the stored one
    // does not mark the store.
    String getLastFolder(const String& kind) override;
    void setLastFolder(const String& kind, const String& folder) override;

    // Fills the base and last folders at start-up (after the first load) and
    // makes the default folders they name.
    void initUserFolders();
    void createUserFolders() { initUserFolders(); }

    // ---- Ethernet ECUs announcing themselves ----
    // When the record carries the configured serial number
    // ("port/zethernet/serial", not 0): stores its name once per new record,
    // copies that name to "port/selected_name" while the selected port type is
    // Ethernet, and stores a changed address and port. Saves when dirty, also
    // when a step raised.
    void updateEthernetPort(const EthernetEcuRecord& record);
    void updateSelectedEthernetEcu(const EthernetEcuRecord& record) { updateEthernetPort(record); }

    // The colour and gradient tables ("colours" and "gradients" of the
    // document), built on first use by the factory a guard of
    // ColourTablesFactoryHook installs (every store builds its tables with
    // it): the theme mode must be known by then. Null without a factory.
    IColourTables* colourTables();
    struct ColourTablesFactoryTag;
    using ColourTablesFactoryHook =
        korr::GlobalHook<ColourTablesFactoryTag, std::unique_ptr<IColourTables>()>;
    // The colour properties, then the gradient properties; nothing without
    // tables.
    void defineColourProperties(PropertyModel& model);
    // The 31 properties of the General page and the 17 of the Folders page,
    // appended to `model` in the pages' order, bound to this store (new
    // property objects each call; the model owns them). Each reads and
    // writes its value where it lives: an edit takes effect at once. The
    // General members tell the windows after every write (nothing while a
    // document is written or read); the keyed values "font/default_show_*"
    // and "EthernetError/Firewall/show", the rates and the folders do not.
    void defineGeneralProperties(PropertyModel& model);
    void defineFolderProperties(PropertyModel& model);

    // Colour schemes (".qcm" files, see ColourSchemes.h): the element
    // "user_colours" holding "colours" and "gradients" as this document writes
    // them, so only entries off their defaults. Saving writes through a
    // temporary file renamed over the target; korr::ArchiveException when it
    // cannot be written (the old file stays).
    void saveColourScheme(const String& path);
    // Reads the whole file first: a file that does not open or parse raises
    // korr::ArchiveException and changes no colour. With "user_colours", each
    // of its two elements present resets its table to the defaults and then
    // applies the file's entries; a table whose element is absent keeps its
    // colours. Any other failure while applying puts both tables back as they
    // were and is raised. A reference that would close a loop keeps that
    // entry at its default, the rest is applied, and CircularReferenceError is
    // raised at the end. Every load that gets past the read tells the windows
    // once (notifySettingsChanged). Nothing is saved.
    void loadColourScheme(const String& path);

    // The recent calibration files, kept in "recent_files.xml".
    RecentFileList& recentFiles();
    using Settings::recentFiles;

private:
    void serializeOptions(Archive& archive);
    void serializeFolders(Archive& archive);
    // Converts the old "ports" and "ecusim" elements into "port/" keys once
    // ("port/migrated_legacy"); reading only.
    void migrateLegacyPorts(Archive& archive);
    // A load without a file of the user's own has nothing of an older
    // format to carry over: the carry-over counts as done, so that the next
    // load does not run it on the file this one writes.
    void noLegacyPortsToMigrate();
    void serializePassword(Archive& archive);
    // Reads or writes both tables; a read reports a refused circular
    // reference through `error` and goes on.
    void serializeColourTables(Archive& archive, std::exception_ptr& error);
    bool defaultedBool(const wchar_t* key) const;
    int defaultedInt(const wchar_t* key) const;
    String defaultedText(const wchar_t* key) const;
    UserOptions options_;
    std::vector<String> scriptIncludes_{String("Script")};
    String defaultPassword_;
    unsigned ownUiRate_ = 24;
    unsigned ownAutoHideFrames_ = 1;
    bool ownVdfInstallAbsolutePath_ = false;
    Holders holders_;
    // The General and Folders properties made so far, expired when the
    // store goes.
    std::vector<GuardedPtr<Property>> preferenceProperties_;
    bool loading_ = false;
    bool portsMigrated_ = false; // the last read converted the old port elements
    UserFolders folders_;
    std::unique_ptr<IColourTables> colourTables_;
    String filledFolder(String& folder, const String& fallback, const wchar_t* name);
    String configuredFolder(const String& kind, const wchar_t* defaultName) const;
};

} // namespace korr
