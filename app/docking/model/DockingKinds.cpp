#include "app/docking/model/DockingKinds.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/DockedWindow.h"

namespace txcore {

void registerDockingKinds()
{
    [[maybe_unused]] ComponentKindRegistry& kinds = componentKinds();
    // One line per kind, in the order of the layout file's kind table.
    kinds.registerKind<DockSplitter>(korr::String("DockSplitter"));
    kinds.registerKind<DockHBoxSizer>(korr::String("DockHBoxSizer"));
    kinds.registerKind<DockVBoxSizer>(korr::String("DockVBoxSizer"));
    registerDockedWindowKind();
}

} // namespace txcore
