#pragma once
// The editing tools this library builds, as openers of the calibration
// object views: withEditingTools fills in its tools' openers (sparse
// fill, smoothing, percent change, the function tool, and the fuel map's
// injector resize, rescale, optimise and un-optimise) and keeps the others
// given; start-up
// installs the result for the program's life. Main thread only.
#include "app/object_views/EditorToolOpeners.h"

namespace korr {

EditorToolOpeners withEditingTools(EditorToolOpeners openers);

} // namespace korr
