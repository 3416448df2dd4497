#pragma once
// What the global functions of script contexts need of the application: the
// main frame's status-panel trace, the top window (parent of the script
// message dialog), the action table, the user-wizard model and the user
// settings. Each script context holds the host it was made with
// (JScriptContext); without one its global functions do nothing. The host
// outlives the contexts that hold it and the steps they posted. Tests hand in
// a fake.
//
// Main thread only.
#include "core/foundation/base/String.h"

#include <vector>

class wxWindow;

namespace korr {
class ISettings;
}

namespace korr::gui::wx {
class Action;
}

namespace txcore {

class IScriptHost
{
public:
    virtual ~IScriptHost() = default;

    // The status panel's trace: level 0 trace, 1 detail, 3 error; with
    // showPanel the panel may pop up.
    virtual void trace(const korr::String& message, int level, bool showPanel) = 0;
    // The application's top window, or null.
    virtual wxWindow* topWindow() = 0;
    // The action of the main frame's action table with that id, or null.
    virtual korr::gui::wx::Action* findAction(const korr::String& id) = 0;
    // Runs the user wizard with that id; false, doing nothing, when no
    // user-wizard model exists.
    virtual bool runUserWizard(const korr::String& id) = 0;
    // The user settings (the script message dialog keeps its geometry
    // there), or null.
    virtual korr::ISettings* settings() = 0;
    // The user settings' two text lists, the first then the second, copied
    // into every script context.
    virtual std::vector<korr::String> contextTexts() = 0;
};

} // namespace txcore
