#include "app/docking/DockTabColours.h"

#include "app/docking/model/DockArea.h"

namespace txcore {

DockTabColours& DockTabColours::themed()
{
    // Never destroyed: strips may paint while the process shuts down.
    static auto* colours = new DockTabColours(Kind::Themed);
    return *colours;
}

DockTabColours& DockTabColours::plain()
{
    static auto* colours = new DockTabColours(Kind::Plain);
    return *colours;
}

DockTabColours& DockTabColours::forArea(const DockArea* area)
{
    return area && area->areaKind() == 1 ? themed() : plain();
}

} // namespace txcore
