#pragma once
// txcore::IUserWizardHost: what the user wizards need of the main frame,
// which implements it and hands it to the wizard model it makes: the window
// wizard windows float over, what a wizard's page makes its views with (the
// icon chooser among them), saving the tab layout that carries the wizards, the ids
// of the program's actions, and the editor's tree of its page's windows.
// Main thread only.
#include "app/views/ViewServices.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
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

// The editor's "Tab Windows" tree of its page's windows. Selecting rows
// selects the windows on the page and the page's selection selects rows;
// the editor tells it of every change of the page's layout.
class IUserWizardHierarchy
{
public:
    virtual ~IUserWizardHierarchy() = default;
    // The tree's window (its parent owns it); null once it is gone.
    virtual wxWindow* window() = 0;
    // Brings the tree up to the page on a later turn of the main loop
    // (once for any number of calls), keeping its selection.
    virtual void refreshLater() = 0;
    // Emitted after a change made in the tree (a selection, a rename, a
    // deletion).
    korr::Signal<> changed;
};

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
    // The tree of the page's windows for an editor, made in `parent`; null:
    // the editor shows none.
    virtual std::unique_ptr<IUserWizardHierarchy> makeWizardHierarchy(wxWindow* /*parent*/,
                                                                      WorkPage& /*page*/)
    {
        return nullptr;
    }
};

} // namespace txcore
