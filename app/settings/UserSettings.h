#pragma once
// The user's settings: the keyed store of "user_settings.xml" in the user's
// program folder, with a typed, defaulted accessor for each key the
// application reads. Every key and its default is listed in keys(); a stored
// value of the wrong type (or an enumeration value out of range) reads as the
// default. Setting a value marks the store changed and queues its save
// (korr::Settings).
//
// Folder getters fill an empty value with their default, store it (so the
// change is announced and saved) and create a default folder on disk. The
// default folders lie in the user's documents folder below "KORR/TXv4".
//
// Main thread only, as the store.
#include "core/runtime/settings/Settings.h"

#include <vector>

namespace korr {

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

    // The application's settings, on Settings::defaultPath(), made on first
    // use (not loaded: start-up calls load()).
    static UserSettings& instance();

    // ---- Layouts and the workspace ----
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
    String lastTabs() const;
    void setLastTabs(const String& folder);
    String lastIconsFolder() const;
    void setLastIconsFolder(const String& folder);
    String lastPackageFolder() const;
    void setLastPackageFolder(const String& folder);
    // The base folders: the stored one; when empty, the last one of the kind;
    // when that is empty too, the default folder (made). What was found is
    // stored.
    String layoutsFolder();        // "base_tabs", "last_tabs", "Layouts"
    String calibrationsFolder();   // "base_cal", "last_cal", "Calibrations"
    String aspectsFolder();        // "base_aspects", "last_aspect", "Aspects"
    String profilesFolder();       // "base_profile", "last_profile", "Profiles"
    String wizardsFolder();        // "folders/wizards", "Wizards"
    String workingLayoutsFolder(); // "folders/working_layouts", "Working Layouts"
    void setWorkingLayoutsFolder(const String& folder);

    // The folder for a kind of file: "vdf", "ehl", "a2l", "conv", "aspect"
    // (the last folder used, may be empty) and "wizards", "working_layouts",
    // "sim", "edx" (the configured folder, else the default one). Any other
    // kind raises korr::Exception "UserSettings::getLastFolder: unhandled key"
    // (or "...setLastFolder..."). Kinds are compared exactly.
    String getLastFolder(const String& kind) override;
    void setLastFolder(const String& kind, const String& folder) override;

    // Makes the default user folders that are missing.
    void createUserFolders();

    // The recent calibration files, kept in "recent_files.xml".
    RecentFileList& recentFiles();

private:
    bool boolValue(const wchar_t* key) const;
    int intValue(const wchar_t* key) const;
    String textValue(const wchar_t* key) const;
    String filledFolder(const wchar_t* key, const wchar_t* fallbackKey, const wchar_t* name);
};

} // namespace korr
