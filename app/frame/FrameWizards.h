#pragma once
// The main frame's part of the user wizards: the host the frame hands to its
// wizard model (its window, its view services and page scripts, the open
// session, the user settings, saving the working layout that carries the
// wizards, the action table's ids, and running an action for a wizard's
// window), and the Wizards menu's "Manage Wizards..." window, which
// start-up registers. Main thread only.
#include "app/wizards/IUserWizardHost.h"

#include <memory>

namespace txcore {

class AppMainFrame;

// `scripts` makes the runners of the wizards' page scripts (empty: none).
std::unique_ptr<IUserWizardHost> makeFrameWizardHost(AppMainFrame& frame,
                                                     WorkPageScriptMaker scripts);

// Registers the manager window of "Manage Wizards..."; the guard takes it
// back.
std::shared_ptr<void> registerWizardWindows();

} // namespace txcore
