#include "app/views/DockingViewClasses.h"

#include "app/docking/DockingViews.h"
#include "app/views/GroupPanel.h"
#include "app/views/ViewRegistry.h"

namespace txcore {

void registerDockingViewClasses()
{
    registerDockingViews();
    korr::ViewRegistry::instance().registerView<GroupPanel>(korr::String("GroupPanel"));
}

} // namespace txcore
