#include "app/views/DockingViewClasses.h"

#include "app/docking/DockLayoutCommands.h"
#include "app/docking/DockingViews.h"
#include "app/views/GroupPanel.h"
#include "app/views/IViewHost.h"
#include "app/views/ViewRegistry.h"

namespace txcore {

void registerDockingViewClasses()
{
    registerDockingViews();
    korr::ViewRegistry::instance().registerView<GroupPanel>(korr::String("GroupPanel"));
    setLayoutMenuCommand([]() -> korr::gui::wx::Action* {
        IViewHost* host = IViewHost::instance();
        return host ? host->firstLayoutCommand() : nullptr;
    });
}

} // namespace txcore
