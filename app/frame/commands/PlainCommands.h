#pragma once
// The commands of the command table that are bound to plain functions rather
// than to a frame handler or to the active view: "actions/ecuSimulator" and
// "actions/ethernetEcuSimulator" show the one ECU simulator window of their
// kind (made on first use through the window's factory hook, shown again
// while it lives), "actions/safetyWarning" shows the safety warning modally
// over the application's top window and destroys it afterwards (its answer
// is not used; the dialog itself stores its check box in the settings).
//
// Each slot ignores its arguments and leaves the handled flag as the command
// set it. The simulator hooks are empty until the simulator's windows
// install their factories; a simulator command registered while its hook is
// empty gets no item and stays disabled (so the hooks are filled before the
// command table is made).
//
// Main thread only.
#include "app/frame/commands/SingleInstanceWindow.h"
#include "gui/widgets/Action.h"

#include <functional>

namespace korr {
class UserSettings;
}

namespace txcore {

class CommandRegistry;

// The hooks of the two simulator windows.
SingleInstanceWindow& ecuSimulatorWindow();
SingleInstanceWindow& ethernetEcuSimulatorWindow();

// What the serial simulator window offers the simulator port's settings:
// loading the definition the settings name again. The window's class
// implements it beside wxWindow.
class IEcuSimulatorDefinitionReload
{
public:
    virtual void loadDefinition() = 0;

protected:
    ~IEcuSimulatorDefinitionReload() = default;
};

// Asks the serial simulator window, when one lives and takes the request, to
// load its definition again; true when it was asked. Otherwise nothing.
bool reloadEcuSimulatorDefinition();

// The safety warning, modal over the top window (`settings` null: the
// application's user settings).
void showSafetyWarning(korr::UserSettings* settings);

// The slot of a command bound to a plain function.
struct PlainCommandSlot
{
    std::function<void()> run;

    void operator()(bool, korr::gui::wx::ActionEventArgs&) const
    {
        if (run)
            run();
    }
};

// Adds the three to the main frame's command registry: a simulator command
// only while its window's factory is there (without it the command stays
// disabled), the safety warning over `settings`. Start-up's registration
// step.
void registerPlainCommands(CommandRegistry& commands, korr::UserSettings* settings);

} // namespace txcore
