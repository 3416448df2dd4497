#include "app/frame/ViewEditCommands.h"

#include "app/frame/CommandStateSnapshot.h"
#include "app/views/AppViewCommandTable.h"
#include "gui/widgets/Action.h"

namespace txcore {

void registerViewEditCommands(CommandRegistry& commands, const ViewEditCommandHost& host)
{
    const CommandStateSnapshot* state = host.state;
    const auto when =
        [state](bool (*rule)(const CommandStateSnapshot&)) -> CommandRegistry::EnabledWhen {
        if (!state)
            return {};
        return [state, rule] { return rule(*state); };
    };
    const auto stepping = when([](const CommandStateSnapshot& s) { return s.viewFlagA(); });
    const std::pair<CommandId, CommandRegistry::EnabledWhen> items[] = {
        {cmd::editCut, {}},
        {cmd::editCopy, {}},
        {cmd::editPaste, {}},
        {cmd::editDelete, {}},
        {cmd::selectAll, {}},
        {cmd::selectNone, {}},
        {cmd::selectRow, {}},
        {cmd::selectColumn, {}},
        {cmd::nextObject, stepping},
        {cmd::prevObject, stepping},
        {cmd::switchGraphGrid, when([](const CommandStateSnapshot& s) { return s.viewFlagB(); })},
    };
    for (const auto& [id, enabledWhen] : items)
        commands.add(
            id,
            [host, id = id](bool, korr::gui::wx::ActionEventArgs& args) {
                const bool pageOpen = host.workPageOpen && host.workPageOpen();
                args.handled =
                    runViewEditCommand(id.id(), commandTargetView(host.viewFinder), pageOpen, args);
            },
            enabledWhen);
}

} // namespace txcore
