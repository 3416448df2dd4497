#pragma once
// The script object of a user wizard's page ("wizard"): the Window members
// over the page (a work page) and the wizard's own over its
// IWizardScriptPanel (ViewKindScripting.h): close, cancel, finish (posted:
// the wizard closes after the script call returns), the steps, the veto of
// the event being delivered, the buttons' enable settings, help, the
// wizard's events and its mode. Main thread only.
class JScriptContext;
class wxWindow;

namespace txcore {

// Sets the global `name` of the context to a new object of the panel.
void installWizardGlobal(JScriptContext& context, const char* name, wxWindow* panel);

} // namespace txcore
