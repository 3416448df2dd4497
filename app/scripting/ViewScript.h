#pragma once
// The script objects of views: the globals a view's own script and the
// hosts of view scripts install ("view"), beside the work page's "window"
// (WindowScript.h). A view's object has its kind's type (the view answers
// its template, AppView::scriptTemplate; ViewKindScripting.h lists the
// kinds): the View members (enabled, getViewProperty, setViewProperty,
// getViewProperties, on, removeListener, removeAllListeners, callListener,
// the view's properties by id) and its kind's own. Main thread only.
class JScriptContext;

namespace txcore {

class AppView;

// Sets the global `name` of the context to a new object of the view; null
// for no view.
void installViewGlobal(JScriptContext& context, const char* name, AppView* view);

} // namespace txcore
