#pragma once
// The application's edit mode as the value editors see it: Fine (the
// default) or Coarse, the main frame's "Coarse"/"Fine" switch. Coarse turns
// the step keys of the calibration grids one size up (see GridKeyDispatcher).
// The main frame answers the query through a scoped hook for as long as it
// lives; without a frame (tests, tools) the mode is Fine.
//
// Main thread only.
#include "platform/hooks/GlobalHook.h"

namespace korr {

struct EditModeQueryTag;
// Answers true while the Coarse mode is on.
using EditModeQueryHook = GlobalHook<EditModeQueryTag, bool()>;

// The hook's answer; false (Fine) when nothing answers.
bool isCoarseEditMode();

} // namespace korr
