#include "app/settings/UserSettings.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"

#include <cmath>
#include <map>

namespace korr {
namespace {

const wchar_t* const kWorkingLayoutPerVersion = L"working_layout_per_version";
const wchar_t* const kTabsSaveMode = L"tabs_save_mode2";
const wchar_t* const kSwitchLayoutNotification = L"switch_layout_notification";
const wchar_t* const kSuppressStatusPopup = L"suppress_status_popup";
const wchar_t* const kShowStatusInDefaultWorkspace = L"show_status_in_default_workspace";
const wchar_t* const kLazyTabLoading = L"lazy_tab_loading";
const wchar_t* const kLoadingOverlayEnabled = L"loading_overlay_enabled";
const wchar_t* const kShowStartPage = L"show_start_page";
const wchar_t* const kOpenLastFileAtStartup = L"open_last_file_at_startup";
const wchar_t* const kUpdateUseBetaChannel = L"update_use_beta_channel";
const wchar_t* const kCheckOriginalVdfUpdates = L"check_original_vdf_updates";
const wchar_t* const kUiFps = L"ui_fps";
const wchar_t* const kFastestMeasurementRate = L"port/fastest_measurement_rate";
const wchar_t* const kEthernetToasterMode = L"ethernet_toaster_mode";
const wchar_t* const kFrameWidth = L"frame/size/width";
const wchar_t* const kFrameHeight = L"frame/size/height";
const wchar_t* const kFrameX = L"frame/pos/x";
const wchar_t* const kFrameY = L"frame/pos/y";
const wchar_t* const kDisplayIndex = L"frame/display_index";
const wchar_t* const kMaximized = L"frame/maximized";
const wchar_t* const kLastTabs = L"last_tabs";
const wchar_t* const kBaseTabs = L"base_tabs";
const wchar_t* const kBaseCal = L"base_cal";
const wchar_t* const kLastCal = L"last_cal";
const wchar_t* const kBaseAspects = L"base_aspects";
const wchar_t* const kLastAspect = L"last_aspect";
const wchar_t* const kBaseProfile = L"base_profile";
const wchar_t* const kLastProfile = L"last_profile";
const wchar_t* const kLastIconsFolder = L"last_icons_folder";
const wchar_t* const kLastPackageFolder = L"last_package_folder";
const wchar_t* const kLastVdf = L"last_vdf";
const wchar_t* const kLastEhl = L"last_engine_history_log_folder";
const wchar_t* const kLastA2l = L"last_a2l_folder";
const wchar_t* const kLastConv = L"last_conv_folder";
const wchar_t* const kWizardsFolder = L"folders/wizards";
const wchar_t* const kWorkingLayoutsFolder = L"folders/working_layouts";
const wchar_t* const kSimFolder = L"folders/sim";
const wchar_t* const kEdxFolder = L"folders/edx";

// The default folders the user's folders fall back to.
const wchar_t* const kDefaultFolders[] = {
    L"Calibrations",
    L"Profiles",
    L"Layouts",
    L"Aspects",
    L"Telemetry Setups",
    L"Logging Setups",
    L"Logs",
    L"Wizards",
    L"Working Layouts",
    L"Simulator",
    L"ECU Definition Extensions",
};

const std::map<String, Variant>& defaults()
{
    static const std::map<String, Variant> table = [] {
        std::map<String, Variant> map;
        for (const UserSettings::Key& key : UserSettings::keys())
            map.emplace(String(key.name), key.defaultValue);
        return map;
    }();
    return table;
}

Variant defaultOf(const wchar_t* key)
{
    const auto& table = defaults();
    const auto found = table.find(String(key));
    return found == table.end() ? Variant() : found->second;
}

String defaultFolder(const wchar_t* name)
{
    return programDataPath(String(name), true);
}

// The key of a folder kind and, for the configured folders, its default name.
struct FolderKind
{
    const wchar_t* kind;
    const wchar_t* key;
    const wchar_t* defaultName; // null: the last folder used, no default
};

const FolderKind kFolderKinds[] = {
    {L"vdf", kLastVdf, nullptr},
    {L"ehl", kLastEhl, nullptr},
    {L"a2l", kLastA2l, nullptr},
    {L"conv", kLastConv, nullptr},
    {L"aspect", kLastAspect, nullptr},
    {L"wizards", kWizardsFolder, L"Wizards"},
    {L"working_layouts", kWorkingLayoutsFolder, L"Working Layouts"},
    {L"sim", kSimFolder, L"Simulator"},
    {L"edx", kEdxFolder, L"ECU Definition Extensions"},
};

const FolderKind* folderKind(const String& kind)
{
    for (const FolderKind& k : kFolderKinds)
        if (kind == String(k.kind))
            return &k;
    return nullptr;
}

String ethernetErrorKey(const String& title)
{
    return String("EthernetError/") + title + String("/show");
}

} // namespace

const std::vector<UserSettings::Key>& UserSettings::keys()
{
    static const std::vector<Key> table = {
        {kWorkingLayoutPerVersion, Variant(false)},
        {kTabsSaveMode, Variant(int(TabsSaveMode::alwaysSave))},
        {kSwitchLayoutNotification, Variant(true)},
        {kSuppressStatusPopup, Variant(false)},
        {kShowStatusInDefaultWorkspace, Variant(true)},
        {kLazyTabLoading, Variant(true)},
        {kLoadingOverlayEnabled, Variant(true)},
        {kShowStartPage, Variant(true)},
        {kOpenLastFileAtStartup, Variant(true)},
        {kUpdateUseBetaChannel, Variant(false)},
        {kCheckOriginalVdfUpdates, Variant(true)},
        {kUiFps, Variant(24u)},
        {kFastestMeasurementRate, Variant(10.0)},
        {kEthernetToasterMode, Variant(int(EthernetToasterMode::allIpAddresses))},
        {kFrameWidth, Variant(-1)},
        {kFrameHeight, Variant(-1)},
        {kFrameX, Variant(0)},
        {kFrameY, Variant(0)},
        {kDisplayIndex, Variant(0)},
        {kMaximized, Variant(true)},
        {kLastTabs, Variant(String())},
        {kBaseTabs, Variant(String())},
        {kBaseCal, Variant(String())},
        {kLastCal, Variant(String())},
        {kBaseAspects, Variant(String())},
        {kLastAspect, Variant(String())},
        {kBaseProfile, Variant(String())},
        {kLastProfile, Variant(String())},
        {kLastIconsFolder, Variant(String())},
        {kLastPackageFolder, Variant(String())},
        {kLastVdf, Variant(String())},
        {kLastEhl, Variant(String())},
        {kLastA2l, Variant(String())},
        {kLastConv, Variant(String())},
        {kWizardsFolder, Variant(String())},
        {kWorkingLayoutsFolder, Variant(String())},
        {kSimFolder, Variant(String())},
        {kEdxFolder, Variant(String())},
    };
    return table;
}

UserSettings::UserSettings() = default;

UserSettings::UserSettings(const String& path) : Settings(path) {}

UserSettings::~UserSettings() = default;

UserSettings& UserSettings::instance()
{
    static UserSettings settings;
    static const bool placed = [] {
        settings.setFilePath(Settings::defaultPath());
        return true;
    }();
    (void)placed;
    return settings;
}

bool UserSettings::boolValue(const wchar_t* key) const
{
    const Variant fallback = defaultOf(key);
    bool ok = false;
    const bool b = value(String(key), fallback).toBool(&ok);
    return ok ? b : fallback.toBool();
}

int UserSettings::intValue(const wchar_t* key) const
{
    const Variant fallback = defaultOf(key);
    bool ok = false;
    const int i = value(String(key), fallback).toInt(&ok);
    return ok ? i : fallback.toInt();
}

String UserSettings::textValue(const wchar_t* key) const
{
    String text;
    if (!value(String(key), defaultOf(key)).toString(text))
        return {};
    return text;
}

bool UserSettings::workingLayoutPerVersion() const
{
    return boolValue(kWorkingLayoutPerVersion);
}
void UserSettings::setWorkingLayoutPerVersion(bool on)
{
    setValue(String(kWorkingLayoutPerVersion), on);
}

TabsSaveMode UserSettings::tabsSaveMode() const
{
    const int mode = intValue(kTabsSaveMode);
    return mode >= 0 && mode <= 2 ? TabsSaveMode(mode) : TabsSaveMode::alwaysSave;
}
void UserSettings::setTabsSaveMode(TabsSaveMode mode)
{
    setValue(String(kTabsSaveMode), int(mode));
}

bool UserSettings::switchLayoutNotification() const
{
    return boolValue(kSwitchLayoutNotification);
}
void UserSettings::setSwitchLayoutNotification(bool on)
{
    setValue(String(kSwitchLayoutNotification), on);
}
bool UserSettings::suppressStatusPopup() const
{
    return boolValue(kSuppressStatusPopup);
}
void UserSettings::setSuppressStatusPopup(bool on)
{
    setValue(String(kSuppressStatusPopup), on);
}
bool UserSettings::showStatusInDefaultWorkspace() const
{
    return boolValue(kShowStatusInDefaultWorkspace);
}
void UserSettings::setShowStatusInDefaultWorkspace(bool on)
{
    setValue(String(kShowStatusInDefaultWorkspace), on);
}
bool UserSettings::lazyTabLoading() const
{
    return boolValue(kLazyTabLoading);
}
void UserSettings::setLazyTabLoading(bool on)
{
    setValue(String(kLazyTabLoading), on);
}
bool UserSettings::loadingOverlayEnabled() const
{
    return boolValue(kLoadingOverlayEnabled);
}
void UserSettings::setLoadingOverlayEnabled(bool on)
{
    setValue(String(kLoadingOverlayEnabled), on);
}
bool UserSettings::showStartPage() const
{
    return boolValue(kShowStartPage);
}
void UserSettings::setShowStartPage(bool on)
{
    setValue(String(kShowStartPage), on);
}
bool UserSettings::openLastFileAtStartup() const
{
    return boolValue(kOpenLastFileAtStartup);
}
void UserSettings::setOpenLastFileAtStartup(bool on)
{
    setValue(String(kOpenLastFileAtStartup), on);
}
bool UserSettings::updateUseBetaChannel() const
{
    return boolValue(kUpdateUseBetaChannel);
}
void UserSettings::setUpdateUseBetaChannel(bool on)
{
    setValue(String(kUpdateUseBetaChannel), on);
}
bool UserSettings::checkOriginalVdfUpdates() const
{
    return boolValue(kCheckOriginalVdfUpdates);
}
void UserSettings::setCheckOriginalVdfUpdates(bool on)
{
    setValue(String(kCheckOriginalVdfUpdates), on);
}

unsigned UserSettings::uiFps() const
{
    bool ok = false;
    const unsigned fps = value(String(kUiFps), defaultOf(kUiFps)).toUInt(&ok);
    return ok ? fps : defaultOf(kUiFps).toUInt();
}
void UserSettings::setUiFps(unsigned fps)
{
    setValue(String(kUiFps), fps);
}

double UserSettings::fastestMeasurementRate() const
{
    bool ok = false;
    const double rate =
        value(String(kFastestMeasurementRate), defaultOf(kFastestMeasurementRate)).toDouble(&ok);
    return ok && std::isfinite(rate) ? rate : defaultOf(kFastestMeasurementRate).toDouble();
}
void UserSettings::setFastestMeasurementRate(double rate)
{
    setValue(String(kFastestMeasurementRate), rate);
}

EthernetToasterMode UserSettings::ethernetToasterMode() const
{
    const int mode = intValue(kEthernetToasterMode);
    return mode == 0 || mode == 1 ? EthernetToasterMode(mode) : EthernetToasterMode::allIpAddresses;
}
void UserSettings::setEthernetToasterMode(EthernetToasterMode mode)
{
    setValue(String(kEthernetToasterMode), int(mode));
}

bool UserSettings::showEthernetError(const String& title) const
{
    bool ok = false;
    const bool show = value(ethernetErrorKey(title), true).toBool(&ok);
    return ok ? show : true;
}
void UserSettings::setShowEthernetError(const String& title, bool show)
{
    setValue(ethernetErrorKey(title), show);
}

int UserSettings::frameWidth() const
{
    return intValue(kFrameWidth);
}
int UserSettings::frameHeight() const
{
    return intValue(kFrameHeight);
}
void UserSettings::setFrameSize(int width, int height)
{
    setValue(String(kFrameWidth), width);
    setValue(String(kFrameHeight), height);
}
int UserSettings::frameX() const
{
    return intValue(kFrameX);
}
int UserSettings::frameY() const
{
    return intValue(kFrameY);
}
void UserSettings::setFramePosition(int x, int y)
{
    setValue(String(kFrameX), x);
    setValue(String(kFrameY), y);
}
int UserSettings::displayIndex() const
{
    return intValue(kDisplayIndex);
}
void UserSettings::setDisplayIndex(int index)
{
    setValue(String(kDisplayIndex), index);
}
bool UserSettings::maximized() const
{
    return boolValue(kMaximized);
}
void UserSettings::setMaximized(bool on)
{
    setValue(String(kMaximized), on);
}

String UserSettings::lastTabs() const
{
    return textValue(kLastTabs);
}
void UserSettings::setLastTabs(const String& folder)
{
    setValue(String(kLastTabs), folder);
}
String UserSettings::lastIconsFolder() const
{
    return textValue(kLastIconsFolder);
}
void UserSettings::setLastIconsFolder(const String& folder)
{
    setValue(String(kLastIconsFolder), folder);
}
String UserSettings::lastPackageFolder() const
{
    return textValue(kLastPackageFolder);
}
void UserSettings::setLastPackageFolder(const String& folder)
{
    setValue(String(kLastPackageFolder), folder);
}

String UserSettings::filledFolder(const wchar_t* key, const wchar_t* fallbackKey,
                                  const wchar_t* name)
{
    String folder = textValue(key);
    if (!folder.empty())
        return folder;
    if (fallbackKey)
        folder = textValue(fallbackKey);
    if (folder.empty())
        folder = defaultFolder(name);
    setValue(String(key), folder);
    return folder;
}

String UserSettings::layoutsFolder()
{
    return filledFolder(kBaseTabs, kLastTabs, L"Layouts");
}
String UserSettings::calibrationsFolder()
{
    return filledFolder(kBaseCal, kLastCal, L"Calibrations");
}
String UserSettings::aspectsFolder()
{
    return filledFolder(kBaseAspects, kLastAspect, L"Aspects");
}
String UserSettings::profilesFolder()
{
    return filledFolder(kBaseProfile, kLastProfile, L"Profiles");
}
String UserSettings::wizardsFolder()
{
    return getLastFolder(String("wizards"));
}
String UserSettings::workingLayoutsFolder()
{
    return getLastFolder(String("working_layouts"));
}
void UserSettings::setWorkingLayoutsFolder(const String& folder)
{
    setLastFolder(String("working_layouts"), folder);
}

String UserSettings::getLastFolder(const String& kind)
{
    const FolderKind* k = folderKind(kind);
    if (!k)
        throw Exception(String("UserSettings::getLastFolder: unhandled key"));
    const String folder = textValue(k->key);
    if (!folder.empty() || !k->defaultName)
        return folder;
    return defaultFolder(k->defaultName);
}

void UserSettings::setLastFolder(const String& kind, const String& folder)
{
    const FolderKind* k = folderKind(kind);
    if (!k)
        throw Exception(String("UserSettings::setLastFolder: unhandled key"));
    setValue(String(k->key), folder);
}

void UserSettings::createUserFolders()
{
    for (const wchar_t* name : kDefaultFolders)
        defaultFolder(name);
}

RecentFileList& UserSettings::recentFiles()
{
    RecentFileList probe;
    return Settings::recentFiles(String("recent_files"), probe.path());
}

} // namespace korr
