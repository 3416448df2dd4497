#pragma once
// The version text of the JavaScript engine the program is built with (as
// the engine itself reports it), for the about box. Any thread.
#include "core/foundation/base/String.h"

namespace txcore {

korr::String scriptEngineVersion();

} // namespace txcore
