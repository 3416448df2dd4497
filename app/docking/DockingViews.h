#pragma once
// Registers what the docking windows add to the layouts: the component kind
// "DockDocument" in componentKinds(). Start-up calls it beside
// registerDockingKinds() before the first layout is read; calling it again
// changes nothing. Main thread only.

namespace txcore {

void registerDockingViews();

} // namespace txcore
