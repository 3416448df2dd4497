#include "app/frame/commands/PlainCommands.h"

#include "app/frame/CommandRegistry.h"

#include "app/mediator/windows/SafetyWarningDialog.h"
#include "app/views/ViewCommands.h"
#include "gui/graphics/Icon.h"

namespace txcore {

namespace {

void connectPlain(korr::gui::wx::Action& command, std::function<void()> run)
{
    const PlainCommandSlot slot{std::move(run)};
    command.triggered.connect(
        [slot](bool checked, korr::gui::wx::ActionEventArgs& args) { slot(checked, args); });
}

void bindWindowCommand(korr::gui::wx::Action& command, const char* helpId,
                       const korr::gui::wx::Icon& icon, SingleInstanceWindow& window)
{
    prepareCommand(command, helpId, icon);
    command.setEnabled(window.available());
    connectPlain(command, [&window] { window.show(); });
}

} // namespace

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

void bindEcuSimulatorCommand(korr::gui::wx::Action& command, const korr::gui::wx::Icon& icon)
{
    bindWindowCommand(command, "actions/ecuSimulator", icon, ecuSimulatorWindow());
}

void bindEthernetEcuSimulatorCommand(korr::gui::wx::Action& command,
                                     const korr::gui::wx::Icon& icon)
{
    bindWindowCommand(command, "actions/ethernetEcuSimulator", icon, ethernetEcuSimulatorWindow());
}

void bindSafetyWarningCommand(korr::gui::wx::Action& command, const korr::gui::wx::Icon& icon,
                              korr::UserSettings* settings)
{
    prepareCommand(command, "actions/safetyWarning", icon);
    connectPlain(command, [settings] { showSafetyWarning(settings); });
}

int bindPlainCommands(const std::function<korr::gui::wx::Action*(std::string_view helpId)>& lookup,
                      korr::UserSettings* settings)
{
    int bound = 0;
    const korr::gui::wx::Icon none;
    if (korr::gui::wx::Action* command = lookup("actions/ecuSimulator")) {
        bindEcuSimulatorCommand(*command, none);
        ++bound;
    }
    if (korr::gui::wx::Action* command = lookup("actions/ethernetEcuSimulator")) {
        bindEthernetEcuSimulatorCommand(*command, none);
        ++bound;
    }
    if (korr::gui::wx::Action* command = lookup("actions/safetyWarning")) {
        bindSafetyWarningCommand(*command, none, settings);
        ++bound;
    }
    return bound;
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
