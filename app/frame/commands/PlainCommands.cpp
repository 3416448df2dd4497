#include "app/frame/commands/PlainCommands.h"

#include "app/frame/CommandRegistry.h"
#include "app/mediator/windows/SafetyWarningDialog.h"

namespace txcore {

SingleInstanceWindow& ecuSimulatorWindow()
{
    static SingleInstanceWindow window;
    return window;
}

SingleInstanceWindow& ethernetEcuSimulatorWindow()
{
    static SingleInstanceWindow window;
    return window;
}

bool reloadEcuSimulatorDefinition()
{
    auto* reload = dynamic_cast<IEcuSimulatorDefinitionReload*>(ecuSimulatorWindow().window());
    if (!reload)
        return false;
    reload->loadDefinition();
    return true;
}

void showSafetyWarning(korr::UserSettings* settings)
{
    SafetyWarningDialog::show(settings);
}

void registerPlainCommands(CommandRegistry& commands, korr::UserSettings* settings)
{
    const auto window = [&](CommandId id, SingleInstanceWindow& which) {
        if (which.available())
            commands.add(id, PlainCommandSlot{[&which] { which.show(); }});
    };
    window(cmd::ecuSimulator, ecuSimulatorWindow());
    window(cmd::ethernetEcuSimulator, ethernetEcuSimulatorWindow());
    commands.add(cmd::safetyWarning, PlainCommandSlot{[settings] { showSafetyWarning(settings); }});
}

} // namespace txcore
