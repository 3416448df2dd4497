#pragma once
// The windows' side of the user settings store (app/settings): the colour
// and gradient tables of its document, the settings-changed broadcast to
// the windows and the main window's freeze while a memento is read back.
// UserSettingsWindows installs all three for the store while it lives;
// start-up makes one among its hooks, before the settings are read, and
// holds it for the program's life.
//
// Main thread only.
#include "app/settings/AppSettings.h"
#include "app/settings/IColourTables.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/ColourSettings.h"
#include "app/settings/windows/GradientSettings.h"

#include <memory>

namespace korr {

// The store's tables: the colours are built first, then the gradients.
class UserColourTables : public IColourTables
{
public:
    void serializeColours(Archive& archive) override;
    void serializeGradients(Archive& archive) override;
    void defineProperties(PropertyModel& model) override;
    void resetToDefaults() override;
    void resetTable(ColourTable table) override;

    ColourSettings colours;
    GradientSettings gradients;
};

// The tables of `settings`, built on first use. korr::Exception when the
// store has no tables of this kind (installUserSettingsWindows was not
// called).
ColourSettings& colourSettings(UserSettings& settings);
GradientSettings& gradientSettings(UserSettings& settings);

// The toolkit's settings-changed event to every window of the top window's
// tree, children before parents, the top window last; nothing while there is
// no application object.
void broadcastSettingsChangedToWindows();

// Holds the top window's drawing until the object answered goes; nothing to
// hold while there is no application object or no top window (a console
// program's application object is no wxApp).
std::shared_ptr<void> freezeMainWindow();

// Installs the store's tables (UserSettings::ColourTablesFactoryHook), the
// broadcast (UserSettings::SettingsChangedNotifierHook) and the freeze
// (AppSettings::MainWindowFreezeHook) while it lives.
class UserSettingsWindows
{
public:
    UserSettingsWindows();
    UserSettingsWindows(const UserSettingsWindows&) = delete;
    UserSettingsWindows& operator=(const UserSettingsWindows&) = delete;

private:
    UserSettings::ColourTablesFactoryHook::Scope tables_;
    UserSettings::SettingsChangedNotifierHook::Scope notifier_;
    AppSettings::MainWindowFreezeHook::Scope freeze_;
};

} // namespace korr
