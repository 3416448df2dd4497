#include "app/docking/model/DockingKinds.h"

#include "app/docking/model/ComponentKindRegistry.h"

namespace txcore {

void registerDockingKinds()
{
    [[maybe_unused]] ComponentKindRegistry& kinds = componentKinds();
    // One line per kind, in the order of the layout file's kind table.
}

} // namespace txcore
