#pragma once
// The main frame's find window: "actions/find" opens one find window over
// the frame, given the ECU object as the calibration a search without
// folders searches; a second call shows the open one. Main thread only.

namespace txcore {

// Enters the window for the command (before frames are made).
void registerFindWindow();

} // namespace txcore
