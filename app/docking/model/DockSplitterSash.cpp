/*
 * Holds the one sash factory the program shares; callers assign through the reference.
 */
#include "app/docking/model/DockSplitterSash.h"

namespace txcore {

DockSplitterSashFactory& splitterSashFactory()
{
    static DockSplitterSashFactory factory;
    return factory;
}

} // namespace txcore
