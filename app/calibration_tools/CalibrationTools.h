#pragma once
// The calibration object views' tools this library builds: withCalibrationTools
// fills in the openers of the log map builder and of the user log map
// dialog and keeps the others given;
// start-up installs the result for the program's life. Main thread only.
#include "app/object_views/EditorToolOpeners.h"

namespace korr {

EditorToolOpeners withCalibrationTools(EditorToolOpeners openers);

} // namespace korr
