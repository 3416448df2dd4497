#pragma once
// txcore::IUserWizardHost: what the user wizards need of the main frame,
// which implements it and hands it to the wizard model it makes: the window
// wizard windows float over, what a wizard's page makes its views with (the
// icon chooser among them), saving the tab layout that carries the wizards, and the ids
// of the program's actions. Main thread only.
#include "app/views/ViewServices.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <memory>
#include <string>
#include <vector>

class wxWindow;

namespace korr {
class ISettings;
}

namespace txcore {

class Session;

class IUserWizardHost
{
public:
    virtual ~IUserWizardHost() = default;
    virtual wxWindow* parentWindow() = 0;
    virtual ViewServices wizardViewServices() = 0;
    virtual WorkPageScriptMaker wizardPageScripts() = 0;
    // What the pages' add-view operations ask with (null: none).
    virtual std::shared_ptr<const ViewPickers> wizardViewPickers() = 0;
    // The session views are read in; null while none is open.
    virtual Session* wizardSession() = 0;
    virtual korr::ISettings& wizardSettings() = 0;
    // Saves the tab layout that carries the wizards; false when it failed.
    virtual bool saveWizardLayout() = 0;
    // The action ids of the program's action table, in table order.
    virtual std::vector<std::string> wizardActionIds() = 0;
    // Runs an action id for a window of a wizard ("wizard/" and an id runs
    // that wizard), posted to the main loop.
    virtual void invokeWizardAction(wxWindow* origin, const std::string& id) = 0;
};

} // namespace txcore
