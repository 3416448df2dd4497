#pragma once
// EditGroup: one user action on a calibration object (a step over a
// selection, a typed value, a paste, a copy fill) as one undo step: the
// calibration tools' scope guard under the name the editors use. For its
// life the writes go into one macro of the ECU's command history and the
// calibration holds its change announcements back until the group ends.
#include "app/calmodel/CalibrationUse.h"

namespace korr {

using EditGroup = CalibrationUse;

} // namespace korr
