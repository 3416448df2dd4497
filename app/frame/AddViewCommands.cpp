/*
 * Registers handlers for the add commands in a CommandRegistry. Six commands with a fixed object
 * kind go through addObjectViews; the others are found by matching the names from
 * addViewOperations() against the typed command ids, and run through runAddView on the current
 * WorkPage. The fixed six have to be registered first, because the second loop skips an id that
 * the registry already has.
 */
#include "app/frame/AddViewCommands.h"

#include "app/views/IWorkPage.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/WorkPage.h"
#include "app/workspace/WorkPageViews.h"
#include "gui/widgets/Action.h"

#include <string>

namespace txcore {

void registerAddViewCommands(CommandRegistry& commands, const AddViewCommandHost& host)
{
    const std::pair<CommandId, ObjectViewKind> objectViews[] = {
        {cmd::addMapGraph, ObjectViewKind::MapGraph},
        {cmd::addMapGrid, ObjectViewKind::MapGrid},
        {cmd::addMapSlice, ObjectViewKind::MapSlice},
        {cmd::addMapSiteTarget, ObjectViewKind::MapSiteTarget},
        {cmd::addTableGraph, ObjectViewKind::TableGraph},
        {cmd::addTableGrid, ObjectViewKind::TableGrid}};
    for (const auto& [id, kind] : objectViews)
        commands.add(id, [host, kind = kind](bool, korr::gui::wx::ActionEventArgs& args) {
            // The page is looked up at each call, so the handler follows whichever page is current
            // then.
            IWorkPage* page = host.workPage ? host.workPage() : nullptr;
            if (!page)
                return;
            korr::String why;
            args.handled = addObjectViews(host.pickers ? *host.pickers : ViewPickers{}, kind,
                                          host.session ? host.session() : nullptr, page,
                                          host.locked && host.locked(), host.parent, &why);
            if (!args.handled && !why.empty() && host.setStatusText)
                host.setStatusText(why);
        });
    // The other add commands run the current work page's add operation.
    for (std::string_view operation : addViewOperations()) {
        const std::string id = "actions/" + std::string(operation);
        const CommandId* typed = nullptr;
        for (const CommandId& each : cmd::kAll)
            if (each.id() == id)
                typed = &each;
        // Availability is settled once, at registration: an operation turned down now gets no
        // handler from this function.
        if (!typed || commands.has(*typed) ||
            !isAddViewAvailable(operation, host.pickers ? *host.pickers : ViewPickers{}))
            continue;
        commands.add(*typed, [host, name = std::string(operation)](
                                 bool, korr::gui::wx::ActionEventArgs& args) {
            IWorkPage* current = host.workPage ? host.workPage() : nullptr;
            WorkPage* page = current ? WorkPage::fromWindow(current->pageWindow()) : nullptr;
            if (!page)
                return;
            korr::String why;
            args.handled = runAddView(*page, name, &why);
            // Text left in why is shown whatever runAddView returned, while the object views above
            // show it only on failure.
            if (!why.empty() && host.setStatusText)
                host.setStatusText(why);
        });
    }
}

} // namespace txcore
