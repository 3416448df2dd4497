#pragma once
// The script object of a window (a work page, a wizard's page): a `Window`
// object whose link names the window (two internal fields, the window's
// checker in the second), installed as a global of a context. Its members
// (findViewByTitle, findViewByID, setRefreshTimer, the page's views by
// script id as named properties) need the window to be a work page
// (IWorkPage). The link follows the window: once it is destroyed the object
// names nothing. Main thread only.
class JScriptContext;
class wxWindow;

namespace txcore {

// Sets the global `name` of the context to a new object of the window.
void installWindowGlobal(JScriptContext& context, const char* name, wxWindow* window);

} // namespace txcore
