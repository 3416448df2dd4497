#pragma once
// The App script type: the application for scripts (the global "app"). The
// main window's full-screen mode, the ECU connection, PC logging and log
// playback, message boxes and notifications, the user settings, units and
// undo scopes. Properties and the unit preferences read the AppScript the
// object wraps; every other member acts on the application's AppScript
// (the one the calling context's script host gives) whatever object it is
// called on, and raises "Invalid context" when there is none.
//
// User settings: those of the context's script host, else the application's.
//
// Notifications: the id is the script's "id" option, else a fresh one of 32
// upper-case hexadecimal digits; the script functions they hold (actions,
// link) are called in the context that made them, errors reported there.
//
// Main thread only.
namespace jscript {
class Context;
}

namespace txcore {

class AppScript;

// Sets the global "app" of the context to a new App object of `app`.
void installAppGlobal(jscript::Context& context, AppScript* app);

} // namespace txcore
