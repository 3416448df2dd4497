#pragma once
// Registers what the views library adds to the layouts beside the docking
// windows' own registrations (registerDockingViews, which it runs first):
// the view class "GroupPanel". Start-up calls it before the first layout is
// read; calling it again changes nothing. Main thread only.

namespace txcore {

void registerDockingViewClasses();

} // namespace txcore
