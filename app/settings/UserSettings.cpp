#include "app/settings/UserSettings.h"

#include "core/models/properties/Property.h"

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
const wchar_t* const kWizardsFolder = L"folders/wizards";
const wchar_t* const kWorkingLayoutsFolder = L"folders/working_layouts";
const wchar_t* const kSimFolder = L"folders/sim";
const wchar_t* const kEdxFolder = L"folders/edx";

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

String ethernetErrorKey(const String& title)
{
    return String("EthernetError/") + title + String("/show");
}

} // namespace

const std::vector<UserSettings::Key>& UserSettings::keys()
{
    static const std::vector<Key> table = {
        {kWorkingLayoutPerVersion, Variant(true)}, {kSwitchLayoutNotification, Variant(true)},
        {kUpdateUseBetaChannel, Variant(false)},   {kFastestMeasurementRate, Variant(10.0)},
        {kWizardsFolder, Variant(String())},       {kWorkingLayoutsFolder, Variant(String())},
        {kSimFolder, Variant(String())},           {kEdxFolder, Variant(String())},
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
    // The preferences' properties outlive no store: reading one raises,
    // writing one does nothing from now on.
    for (const GuardedPtr<Property>& property : preferenceProperties_)
        if (Property* p = property.get())
            p->expire();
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

RecentFileList& UserSettings::recentFiles()
{
    RecentFileList probe;
    return Settings::recentFiles(String("calibration"), probe.path());
}

} // namespace korr
