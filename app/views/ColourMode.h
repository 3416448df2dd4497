#pragma once
// The views' colour modes are the settings' (one enumeration for both).
#include "app/settings/ColourMode.h"
