#pragma once
// What script contexts need of the application: for their global functions
// the main frame's status-panel trace, the top window (parent of the script
// message dialog), the action table, the user-wizard model and the user
// settings; for the objects they show, the application's script object and
// what a script sees of the current session; and the opener of the script
// editors. Each script context holds the host it was made with
// (JScriptContext); without one its global functions do nothing. The host
// outlives the contexts that hold it; a step they posted (a deferred action,
// a wizard run) that runs after the host went does nothing. The main frame's
// is FrameScriptHost; tests hand in a fake.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <vector>

class wxWindow;

namespace korr {
class ISettings;
}

namespace korr::gui::wx {
class Action;
}

namespace vellora {
class Ecu;
class Vdf;
} // namespace vellora

namespace txcore {

class AppScript;
class IScriptable;

// What a script sees of the application's current session.
struct AsyncScriptSession
{
    bool exists = false;
    // The session's ECU definition, or null; outlives the script's run.
    vellora::Vdf* definition = nullptr;
    // The application's ECU object ("ecu") and script object ("app"), or
    // null; both outlive the script's run.
    vellora::Ecu* ecu = nullptr;
    AppScript* app = nullptr;
};

class IScriptHost : public korr::GuardedObject
{
public:
    ~IScriptHost() override = default;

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

    // The application's script object, behind "app" and the ECU object's
    // connect, store and file settings; null: those act on nothing.
    virtual AppScript* appScript() { return nullptr; }
    // The current session as scripts see it; none by default.
    virtual AsyncScriptSession scriptSession() { return {}; }
    // Opens (or brings up) the editor of `script`; false when none opens.
    virtual bool openScriptEditor(IScriptable* script) { return false; }
};

} // namespace txcore
