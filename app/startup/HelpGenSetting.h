#pragma once
// Help-generation mode as the environment gives it: the variable
// "KORR_HELPGEN_AUTOMATED" (null when it is not set) and whether the named
// mutex of the same name is held elsewhere. The mutex wins; otherwise the
// value is read as a bool. A value that is neither a bool word nor a number
// leaves the mode off and comes back in `ignored`, to be logged once the
// trace log is open.
#include "core/foundation/base/String.h"

#include <optional>

namespace txcore {

struct HelpGenSetting
{
    bool on = false;
    std::optional<korr::String> ignored;
};
HelpGenSetting readHelpGenSetting(const char* value, bool mutexHeld);

} // namespace txcore
