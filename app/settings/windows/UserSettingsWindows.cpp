/*
 * Connects the user settings store to the windows: it supplies the colour and gradient tables that
 * the store saves, resets and lists as properties, and installs the hooks that create them, tell
 * the windows of a change and freeze the main window. The free accessors get the concrete tables
 * back from the store's interface pointer, so they work only with tables of this kind.
 */
#include "app/settings/windows/UserSettingsWindows.h"

#include "app/settings/AppSettings.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "gui/widgets/AnimTimer.h"

#include <wx/app.h>
#include <wx/window.h>
#include <wx/wupdlock.h>

namespace korr {
namespace {

UserColourTables& tablesOf(UserSettings& settings)
{
    auto* tables = dynamic_cast<UserColourTables*>(settings.colourTables());
    // The cast also gives null when the store answered no tables, so both cases end in the
    // exception.
    if (!tables)
        throw Exception(String("UserSettings: no colour tables"));
    return *tables;
}

} // namespace

void UserColourTables::serializeColours(Archive& archive)
{
    colours.serialize(archive);
}

void UserColourTables::serializeGradients(Archive& archive)
{
    gradients.serialize(archive);
}

void UserColourTables::defineProperties(PropertyModel& model)
{
    colours.defineProperties(model);
    gradients.defineProperties(model);
}

void UserColourTables::resetToDefaults()
{
    colours.resetToDefaults();
    gradients.resetToDefaults();
}

void UserColourTables::resetTable(ColourTable table)
{
    if (table == ColourTable::colours)
        colours.resetToDefaults();
    else
        gradients.resetToDefaults();
}

ColourSettings& colourSettings(UserSettings& settings)
{
    return tablesOf(settings).colours;
}

GradientSettings& gradientSettings(UserSettings& settings)
{
    return tablesOf(settings).gradients;
}

void broadcastSettingsChangedToWindows()
{
    if (dynamic_cast<wxApp*>(wxAppConsole::GetInstance()))
        gui::wx::SettingsChangedEvent::broadcast();
}

std::shared_ptr<void> freezeMainWindow()
{
    auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    wxWindow* top = app ? app->GetTopWindow() : nullptr;
    if (!top)
        return nullptr;
    // The void pointer keeps the locker's own deleter, so releasing the last copy thaws the
    // window.
    return std::make_shared<wxWindowUpdateLocker>(top);
}

UserSettingsWindows::UserSettingsWindows()
    : tables_([] { return std::make_unique<UserColourTables>(); }),
      notifier_(&broadcastSettingsChangedToWindows), freeze_(&freezeMainWindow)
{}

} // namespace korr
