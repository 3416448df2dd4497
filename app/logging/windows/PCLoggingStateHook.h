#pragma once
// txcore::PCLoggingStateHook: the application-wide PC logging state. The PC
// logging page announces each of its states through it (0 stopped, 1
// starting, 2 started), whoever made the page; the main frame installs the
// guard while it lives and passes the states on to its own signal. Without
// a guard the states go nowhere. Main thread only.
#include "platform/hooks/GlobalHook.h"

namespace txcore {

struct PCLoggingStateTag;
using PCLoggingStateHook = korr::GlobalHook<PCLoggingStateTag, void(int state)>;

} // namespace txcore
