#include "app/frame/DocumentPanelCommands.h"

#include "app/frame/MainDocumentPanel.h"
#include "gui/widgets/Action.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"

namespace txcore {

void registerDocumentPanelCommands(CommandRegistry& commands,
                                   std::function<MainDocumentPanel*()> panel)
{
    const auto add = [&](CommandId id, auto run) {
        commands.add(id, [panel, run](bool checked, korr::gui::wx::ActionEventArgs&) {
            if (MainDocumentPanel* p = panel ? panel() : nullptr)
                run(*p, checked);
        });
    };
    add(cmd::newTab, [](MainDocumentPanel& p, bool) { (void)p.newTab(true); });
    add(cmd::newNestedTab, [](MainDocumentPanel& p, bool) { (void)p.newTabsView(); });
    add(cmd::lock, [](MainDocumentPanel& p, bool checked) { p.setLocked(checked); });
    add(cmd::prevTabGroup, [](MainDocumentPanel& p, bool) { p.previousGroup(); });
    add(cmd::nextTabGroup, [](MainDocumentPanel& p, bool) { p.nextGroup(); });
    add(cmd::tabGroupPopup, [](MainDocumentPanel& p, bool) {
        if (p.tabControl())
            p.tabControl()->tabBar()->showGroupMenu();
    });
}

} // namespace txcore
