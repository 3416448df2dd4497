#include "app/docking/model/DockHooks.h"

namespace txcore {

DockHooks& dockHooks()
{
    static DockHooks hooks;
    return hooks;
}

} // namespace txcore
