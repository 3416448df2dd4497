#pragma once
// The main frame's part of the user wizards: the host the frame hands to its
// wizard model (its window, its view services and page scripts, the open
// session, the user settings, saving the working layout that carries the
// wizards, the action table's ids, and running an action for a wizard's
// window), the Wizards menu's "Manage Wizards..." window, which start-up
// registers, and what the work pages learn of the wizards from the model
// (the wizard tree the chooser lists, a wizard's name, the ids a button can
// run). Main thread only.
#include "app/wizards/IUserWizardHost.h"

#include "core/foundation/base/String.h"

#include <memory>
#include <string>
#include <vector>

namespace txcore {

class AppMainFrame;
class UserWizardModel;
struct ViewPickers;

// `scripts` makes the runners of the wizards' page scripts (empty: none).
std::unique_ptr<IUserWizardHost> makeFrameWizardHost(AppMainFrame& frame,
                                                     WorkPageScriptMaker scripts);

// Registers the manager window of "Manage Wizards..."; the guard takes it
// back.
std::shared_ptr<void> registerWizardWindows();

// The title of the wizard the id finds; empty without one (or a model).
korr::String wizardTitleOf(const UserWizardModel* model, const std::string& id);
// The ids that find a wizard, sorted.
std::vector<std::string> findableWizardIds(const UserWizardModel* model);

} // namespace txcore
