#pragma once
// korr::KeyModeConfig: the key modes, sets of keyboard shortcuts that nudge
// calibration values while they are enabled, and their one global switch.
// The main frame's key-mode commands and the status bar's key mode pane
// read and set the switch and follow its signal.
//
// The switch is the user setting "keymode_enabled" (off by default): the
// config takes it from the settings it is made with, and a change stores it
// there, saves the settings and emits enabledChanged. The key mode actions,
// their setup files per definition and their configuration dialog follow the
// signal from the preferences library (app/preferences/KeyModeSetup.h).
//
// One object per process (instance(), made on first use over the
// application's user settings; destroyInstance() ends it, which the main
// frame's destructor does); tests make their own. Errors: a save that fails
// raises the settings store's korr::ArchiveException after the switch and
// the signal took effect. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

namespace korr {

class UserSettings;

class KeyModeConfig : public GuardedObject
{
public:
    static KeyModeConfig& instance();
    // Deletes the object instance() made; the next instance() makes a new one.
    static void destroyInstance();

    // Takes the switch from the settings, which outlive the config.
    explicit KeyModeConfig(UserSettings& settings);
    ~KeyModeConfig() override;
    KeyModeConfig(const KeyModeConfig&) = delete;
    KeyModeConfig& operator=(const KeyModeConfig&) = delete;

    bool isEnabled() const { return enabled_; }
    // Nothing when equal; otherwise stores the switch, saves the settings
    // and emits enabledChanged.
    void setEnabled(bool on);
    Signal<bool> enabledChanged;

private:
    UserSettings& settings_;
    bool enabled_ = false;
};

} // namespace korr
