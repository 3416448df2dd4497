#pragma once
// The main frame's command-state snapshot under its earlier name.
#include "app/frame/CommandStateSnapshot.h"

namespace txcore {
using MainFrameState = CommandStateSnapshot;
}
