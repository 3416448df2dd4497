#pragma once
// Registers every kind of dock component that layouts name ("DockSplitter",
// "DockHBoxSizer", ...) in componentKinds(). Start-up calls it before the
// first layout is read, test fixtures before their first archive; calling it
// again changes nothing. Main thread only.

namespace txcore {

void registerDockingKinds();

} // namespace txcore
