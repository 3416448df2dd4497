#include "app/settings/UserSettings.h"

#include "app/settings/ColourSettings.h"
#include "app/settings/GradientSettings.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"

#include <cmath>
#include <map>

namespace korr {
namespace {

const wchar_t* const kWorkingLayoutPerVersion = L"working_layout_per_version";
const wchar_t* const kSwitchLayoutNotification = L"switch_layout_notification";
const wchar_t* const kUpdateUseBetaChannel = L"update_use_beta_channel";
const wchar_t* const kFastestMeasurementRate = L"port/fastest_measurement_rate";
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
        {kWorkingLayoutPerVersion, Variant(true)},
        {kSwitchLayoutNotification, Variant(true)},
        {kUpdateUseBetaChannel, Variant(false)},
        {kFastestMeasurementRate, Variant(10.0)},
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

UserSettings::UserSettings(const String& path)
{
    // Read here, not by the base: only this store knows its document.
    setFilePath(path);
    if (pathExists(path))
        loadFrom(path);
}

UserSettings::~UserSettings()
{
    // The base would write its own document; pending changes are written in
    // this store's layout first.
    if (!isDirty() || !hasOwnFile())
        return;
    try {
        saveTo(filePath());
    } catch (const std::exception& e) {
        logging::logError("UserSettings: unsaved changes lost, writing \"", filePath(),
                          "\" failed: ", e.what());
    }
}

bool UserSettings::defaultedBool(const wchar_t* key) const
{
    const Variant fallback = defaultOf(key);
    bool ok = false;
    const bool b = value(String(key), fallback).toBool(&ok);
    return ok ? b : fallback.toBool();
}

int UserSettings::defaultedInt(const wchar_t* key) const
{
    const Variant fallback = defaultOf(key);
    bool ok = false;
    const int i = value(String(key), fallback).toInt(&ok);
    return ok ? i : fallback.toInt();
}

String UserSettings::defaultedText(const wchar_t* key) const
{
    String text;
    if (!value(String(key), defaultOf(key)).toString(text))
        return {};
    return text;
}

bool UserSettings::workingLayoutPerVersion() const
{
    return defaultedBool(kWorkingLayoutPerVersion);
}
void UserSettings::setWorkingLayoutPerVersion(bool on)
{
    setValue(String(kWorkingLayoutPerVersion), on);
}

TabsSaveMode UserSettings::tabsSaveMode() const
{
    return options_.tabsSaveMode;
}
void UserSettings::setTabsSaveMode(TabsSaveMode mode)
{
    options_.tabsSaveMode = mode;
}

bool UserSettings::switchLayoutNotification() const
{
    return defaultedBool(kSwitchLayoutNotification);
}
void UserSettings::setSwitchLayoutNotification(bool on)
{
    setValue(String(kSwitchLayoutNotification), on);
}
bool UserSettings::suppressStatusPopup() const
{
    return options_.suppressStatusPopup;
}
void UserSettings::setSuppressStatusPopup(bool on)
{
    options_.suppressStatusPopup = on;
}
bool UserSettings::showStatusInDefaultWorkspace() const
{
    return options_.showStatusInDefaultWorkspace;
}
void UserSettings::setShowStatusInDefaultWorkspace(bool on)
{
    options_.showStatusInDefaultWorkspace = on;
}
bool UserSettings::lazyTabLoading() const
{
    return options_.lazyTabLoading;
}
void UserSettings::setLazyTabLoading(bool on)
{
    options_.lazyTabLoading = on;
}
bool UserSettings::loadingOverlayEnabled() const
{
    return options_.loadingOverlayEnabled;
}
void UserSettings::setLoadingOverlayEnabled(bool on)
{
    options_.loadingOverlayEnabled = on;
}
bool UserSettings::showStartPage() const
{
    return options_.showStartPage;
}
void UserSettings::setShowStartPage(bool on)
{
    options_.showStartPage = on;
}
bool UserSettings::openLastFileAtStartup() const
{
    return options_.openLastFileAtStartup;
}
void UserSettings::setOpenLastFileAtStartup(bool on)
{
    options_.openLastFileAtStartup = on;
}
bool UserSettings::updateUseBetaChannel() const
{
    return defaultedBool(kUpdateUseBetaChannel);
}
void UserSettings::setUpdateUseBetaChannel(bool on)
{
    setValue(String(kUpdateUseBetaChannel), on);
}
bool UserSettings::checkOriginalVdfUpdates() const
{
    return options_.checkOriginalVdfUpdates;
}
void UserSettings::setCheckOriginalVdfUpdates(bool on)
{
    options_.checkOriginalVdfUpdates = on;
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
    return options_.ethernetToasterMode;
}
void UserSettings::setEthernetToasterMode(EthernetToasterMode mode)
{
    options_.ethernetToasterMode = mode;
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
    return options_.frameWidth;
}
int UserSettings::frameHeight() const
{
    return options_.frameHeight;
}
void UserSettings::setFrameSize(int width, int height)
{
    options_.frameWidth = width;
    options_.frameHeight = height;
}
int UserSettings::frameX() const
{
    return options_.frameX;
}
int UserSettings::frameY() const
{
    return options_.frameY;
}
void UserSettings::setFramePosition(int x, int y)
{
    options_.frameX = x;
    options_.frameY = y;
}
int UserSettings::displayIndex() const
{
    return options_.displayIndex;
}
void UserSettings::setDisplayIndex(int index)
{
    options_.displayIndex = index;
}
bool UserSettings::maximized() const
{
    return options_.maximized;
}
void UserSettings::setMaximized(bool on)
{
    options_.maximized = on;
}

String UserSettings::lastTabs() const
{
    return defaultedText(kLastTabs);
}
void UserSettings::setLastTabs(const String& folder)
{
    setValue(String(kLastTabs), folder);
}
String UserSettings::lastIconsFolder() const
{
    return defaultedText(kLastIconsFolder);
}
void UserSettings::setLastIconsFolder(const String& folder)
{
    setValue(String(kLastIconsFolder), folder);
}
String UserSettings::lastPackageFolder() const
{
    return defaultedText(kLastPackageFolder);
}
void UserSettings::setLastPackageFolder(const String& folder)
{
    setValue(String(kLastPackageFolder), folder);
}

String UserSettings::filledFolder(const wchar_t* key, const wchar_t* fallbackKey,
                                  const wchar_t* name)
{
    String folder = defaultedText(key);
    if (!folder.empty())
        return folder;
    if (fallbackKey)
        folder = defaultedText(fallbackKey);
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
    const String folder = defaultedText(k->key);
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
    return Settings::recentFiles(String("calibration"), probe.path());
}

} // namespace korr
