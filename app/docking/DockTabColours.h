#pragma once
// DockTabColours: the tab strip colours of docked windows (TabStripColours)
// with the two process-wide sets, made on first use: the themed one for the
// tab strips of placed areas (area kind 1), the plain one for all others.
//
// Main thread only.
#include "app/settings/windows/TabStripColours.h"

namespace txcore {

class DockArea;

struct DockTabColours : TabStripColours
{
    using TabStripColours::TabStripColours;

    static DockTabColours& themed();
    static DockTabColours& plain();
    // The set for a strip whose owner lies in `area` (null: none).
    static DockTabColours& forArea(const DockArea* area);
};

} // namespace txcore
