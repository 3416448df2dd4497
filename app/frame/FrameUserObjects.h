#pragma once
// The user objects' dialogs of the frame's commands: "Create &Function
// Object..." and "Create &User Log Map..." run the creating dialogs modally
// over the frame's session; "M&anage User Objects..." opens the manager
// (a second call makes it anew), which follows the frame's session and
// whose add buttons run the two creating commands. The guard returned
// enters them; dropping it takes them out again. Start-up holds it for the
// program's life. Main thread only.
#include <memory>

namespace txcore {

std::shared_ptr<void> registerUserObjectDialogs();

} // namespace txcore
