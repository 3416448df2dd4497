#pragma once
// The colour observer interface now lives in the core's UI foundation.
#include "core/foundation/ui/IColourObserver.h"
