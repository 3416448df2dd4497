#pragma once
// The one owner of the process's settings: the machine-wide script include
// folders ("common_settings.xml"), the user's settings store and the recent
// calibration files ("recent_files.xml"). Made on first use; nothing is read
// until loadAll (or UserSettings::load). Main thread only.
#include "app/settings/UserSettings.h"
#include "core/foundation/base/GuardedObject.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr {

// The settings as they were at one moment, for the preferences dialog's
// Cancel: the common and the user document as complete XML texts.
class SettingsMemento : public RCObject
{
public:
    SettingsMemento(String common, String user)
        : common_(std::move(common)), user_(std::move(user))
    {}
    const String& commonDocument() const { return common_; }
    const String& userDocument() const { return user_; }

private:
    const String common_;
    const String user_;
};

class AppSettings
{
public:
    static AppSettings& instance();

    // Reads the recent files, "common_settings.xml" and the user's settings,
    // each when its file exists. A recent-files or common file that cannot be
    // read is logged and skipped; the user's file raises as
    // UserSettings::load does.
    void loadAll();
    // Writes the recent files (when one was added), "common_settings.xml" and
    // the user's file. Every file is tried in turn; the failures are logged
    // and returned, one text each (empty: all written).
    std::vector<String> saveAll();

    RCPtr<SettingsMemento> createMemento();
    // Reads both documents back, the main window frozen meanwhile; every
    // effect of a read follows (port options, the settings-changed
    // broadcast).
    void restore(const SettingsMemento& memento);
    // What freezes the main window: a function that holds its drawing until
    // the object it answers goes. The windows side installs it at start-up
    // (app/settings/windows) through a guard of the hook; without one
    // (empty) nothing is frozen.
    struct MainWindowFreezeTag;
    using MainWindowFreezeHook = korr::GlobalHook<MainWindowFreezeTag, std::shared_ptr<void>()>;
    using WindowFreeze = MainWindowFreezeHook::Value;

    // "common_settings.xml": root "common_settings", child "script" with the
    // attribute "include" (the folders joined with ";").
    static void serializeCommon(Archive& archive, std::vector<String>& includes);
    static String commonSettingsPath();

    std::vector<String> commonScriptIncludes;
    UserSettings user;
    RecentFileList& recentCalibrations;

private:
    AppSettings();
};

} // namespace korr
