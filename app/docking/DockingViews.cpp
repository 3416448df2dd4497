/*
 * Ties the name of a component kind to its class in the shared registry.
 */
#include "app/docking/DockingViews.h"

#include "app/docking/DockDocument.h"
#include "app/docking/model/ComponentKindRegistry.h"

namespace txcore {

void registerDockingViews()
{
    componentKinds().registerKind<DockDocument>(korr::String("DockDocument"));
}

} // namespace txcore
