// The `Wizard` script type: the Window members, then the wizard's own over
// the page's IWizardScriptPanel.
#include "app/scripting/WizardScript.h"

#include "app/scripting/ViewKindScripting.h"
#include "app/scripting/v8/JSSignalBridge.h"
#include "app/scripting/v8/ViewScriptTypes.h"

#include <wx/window.h>

using txcore::IWizardScriptPanel;
using txcore::WizardButton;

namespace {

// The standard identifiers of the dialog results.
constexpr int kOk = 5100;
constexpr int kCancel = 5101;
constexpr int kApply = 5102;
constexpr int kYes = 5103;
constexpr int kNo = 5104;
constexpr int kClose = 5001;
constexpr int kHelp = 5009;

// Turns the optional argument of close() into a dialog result. No argument means kOk, a string is
// looked up by name in any letter case, and any other value is converted to an integer. So
// close('Cancel') is lowered to "cancel" and gives 5101, while close(5103) gives 5103 directly.
int closeCode(const JSCall& call)
{
    if (call.count() == 0)
        return kOk;
    if (call.value(0)->IsString()) {
        const std::string text = call.string(0).lower().toUtf8();
        static const struct
        {
            const char* name;
            int code;
        } names[] = {{"ok", kOk},     {"cancel", kCancel}, {"yes", kYes},    {"no", kNo},
                     {"help", kHelp}, {"apply", kApply},   {"close", kClose}};
        for (const auto& n : names)
            if (text == n.name)
                return n.code;
        // Text outside the table counts as Ok: close('done') gives 5100.
        return kOk;
    }
    // The number isn't compared with the constants above, so a script can close with a result of
    // its own.
    return call.toInt(0);
}

// The methods that act on the panel pass through here, which fixes the target type to
// IWizardScriptPanel in one place. A body gets the resolved panel and the call, and `required`
// goes on to jsMethod unchanged.
template <class Body>
void wizardMethod(const v8::FunctionCallbackInfo<v8::Value>& info, int required, Body&& body)
{
    jsMethod<IWizardScriptPanel>(info, required, std::forward<Body>(body));
}

void TxJs_Wizard_close(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 0, [](IWizardScriptPanel& panel, const JSCall& call) {
        panel.postClose(closeCode(call));
        call.resultNull();
    });
}
void TxJs_Wizard_cancel(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // Takes the same path as close('cancel'), with the code fixed, so arguments are ignored.
    wizardMethod(info, 0,
                 [](IWizardScriptPanel& panel, const JSCall&) { panel.postClose(kCancel); });
}
void TxJs_Wizard_finish(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 0, [](IWizardScriptPanel& panel, const JSCall&) { panel.postClose(kOk); });
}
void TxJs_Wizard_getStep(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 0, [](IWizardScriptPanel& panel, const JSCall& call) {
        call.result(panel.currentStep());
    });
}
void TxJs_Wizard_gotoStep(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 1, [](IWizardScriptPanel& panel, const JSCall& call) {
        const korr::String id = call.string(0);
        // An empty id answers false without asking the panel, since && stops at the first false
        // operand.
        call.result(!id.empty() && panel.gotoStep(id));
    });
}
void TxJs_Wizard_next(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 0, [](IWizardScriptPanel& panel, const JSCall& call) {
        call.result(panel.nextStep());
    });
}
void TxJs_Wizard_back(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 0, [](IWizardScriptPanel& panel, const JSCall& call) {
        call.result(panel.previousStep());
    });
}
void TxJs_Wizard_vetoEvent(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 0, [](IWizardScriptPanel& panel, const JSCall& call) {
        // A bare vetoEvent() means veto. The count is tested first, so only an argument that was
        // really passed is converted; vetoEvent(false) takes an earlier veto back.
        panel.setVeto(call.count() == 0 || call.toBool(0));
    });
}
void TxJs_Wizard_showHelpHtml(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 1, [](IWizardScriptPanel& panel, const JSCall& call) {
        const korr::String html = call.string(0);
        // Empty text is ignored, so the panel's help isn't replaced by nothing.
        if (!html.empty())
            panel.showHelpHtml(html);
    });
}
void TxJs_Wizard_showHelpURL(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 1, [](IWizardScriptPanel& panel, const JSCall& call) {
        const korr::String url = call.string(0);
        if (!url.empty())
            panel.showHelpUrl(url);
    });
}

// V8 takes a plain function pointer as a callback, so the button is a template argument instead of
// a captured value. Each button gets its own instantiation, and the lambda inside can use Button
// without capturing it.
template <WizardButton Button>
void TxJs_Wizard_setEnable(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    wizardMethod(info, 0, [](IWizardScriptPanel& panel, const JSCall& call) {
        panel.setButtonEnable(Button, call.optionalFlag(0));
    });
}

// Connects a script handler to one of the panel's signals by event name. The comparison is exact,
// so "Back" doesn't match "back", unlike the names close() accepts.
void TxJs_Wizard_on(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // `info` is captured by reference because the body needs its holder; V8 keeps it valid only
    // until this callback returns, so the body must run within the call.
    wizardMethod(info, 0, [&info](IWizardScriptPanel& panel, const JSCall& call) {
        const std::string event = call.utf8(0);
        JScriptContext& context = jsScriptContext(call);
        txcore::WizardScriptEvents& events = panel.scriptEvents();
        v8::Local<v8::Object> owner = info.Holder();
        v8::Local<v8::Value> handler = call.value(1);
        // The entries point at the signals of this particular panel, so the table is rebuilt for
        // each call and can't be static like the one in closeCode.
        const struct
        {
            const char* name;
            korr::Signal0* signal;
        } plain[] = {{"back", &events.back},     {"next", &events.next},
                     {"finish", &events.finish}, {"cancel", &events.cancel},
                     {"help", &events.help},     {"custom", &events.custom}};
        for (const auto& p : plain)
            if (event == p.name) {
                // The holder, the wizard object the script called on(), goes along as the owner of
                // the connection.
                ConnectSignalToJsEvent(context, owner, event, *p.signal, handler);
                return;
            }
        // These two are connected through ConnectSignalToJsEvent1 instead of the function the
        // table uses, so they are tested by hand once the table has no match.
        if (event == "step")
            ConnectSignalToJsEvent1(context, owner, event, events.step, handler);
        else if (event == "close")
            ConnectSignalToJsEvent1(context, owner, event, events.close, handler);
        // Other names are no wizard event: ignored.
    });
}

void TxJs_Wizard_isRunMode(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    jsGetter<IWizardScriptPanel>(info, [](IWizardScriptPanel& panel, const JSCall& call) {
        call.result(panel.isRunMode());
    });
}
void TxJs_Wizard_isEditMode(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    // Derived from the same flag as isRunMode, so on one panel exactly one of the two properties
    // is true at a time.
    jsGetter<IWizardScriptPanel>(info, [](IWizardScriptPanel& panel, const JSCall& call) {
        call.result(!panel.isRunMode());
    });
}

struct JSWizardScriptType
{
    static constexpr int kTemplateSlot = JSTemplateSlot::Wizard;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
    {
        // The Window members go onto the same template as the wizard's own, so one object answers
        // both sets.
        JSWindowScriptType::registerMembers(isolate, t);
        jsAddMethod(isolate, t, "close", &TxJs_Wizard_close);
        jsAddMethod(isolate, t, "cancel", &TxJs_Wizard_cancel);
        jsAddMethod(isolate, t, "finish", &TxJs_Wizard_finish);
        jsAddMethod(isolate, t, "getStep", &TxJs_Wizard_getStep);
        jsAddMethod(isolate, t, "gotoStep", &TxJs_Wizard_gotoStep);
        jsAddMethod(isolate, t, "next", &TxJs_Wizard_next);
        jsAddMethod(isolate, t, "back", &TxJs_Wizard_back);
        jsAddMethod(isolate, t, "vetoEvent", &TxJs_Wizard_vetoEvent);
        jsAddMethod(isolate, t, "showHelpHtml", &TxJs_Wizard_showHelpHtml);
        jsAddMethod(isolate, t, "showHelpURL", &TxJs_Wizard_showHelpURL);
        // The setters differ only in the template argument; a further button needs a WizardButton
        // value and a line here.
        jsAddMethod(isolate, t, "setEnableBack", &TxJs_Wizard_setEnable<WizardButton::Back>);
        jsAddMethod(isolate, t, "setEnableNext", &TxJs_Wizard_setEnable<WizardButton::Next>);
        jsAddMethod(isolate, t, "setEnableFinish", &TxJs_Wizard_setEnable<WizardButton::Finish>);
        jsAddMethod(isolate, t, "setEnableCancel", &TxJs_Wizard_setEnable<WizardButton::Cancel>);
        jsAddMethod(isolate, t, "setEnableHelp", &TxJs_Wizard_setEnable<WizardButton::Help>);
        jsAddMethod(isolate, t, "setEnableCustomButton",
                    &TxJs_Wizard_setEnable<WizardButton::Custom>);
        jsAddMethod(isolate, t, "on", &TxJs_Wizard_on);
        // These two are shared callbacks, registered as they are and not routed through
        // wizardMethod.
        jsAddMethod(isolate, t, "removeListener", &TxJs_removeListener);
        jsAddMethod(isolate, t, "removeAllListeners", &TxJs_removeAllListeners);
        jsAddAccessor(isolate, t, "isRunMode", &TxJs_Wizard_isRunMode);
        jsAddAccessor(isolate, t, "isEditMode", &TxJs_Wizard_isEditMode);
    }
};

} // namespace

namespace txcore {

void installWizardGlobal(JScriptContext& context, const char* name, wxWindow* panel)
{
    v8::Isolate* isolate = context.isolate();
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    // Catches the V8 exception that is pending when a JSPendingException unwinds. It is declared
    // outside the try block, and its destructor drops the exception, so the caller doesn't get the
    // isolate back with one pending. The global then stays unset.
    v8::TryCatch tryCatch(isolate);
    try {
        v8::Local<v8::Object> object = jsNewInstance<JSWizardScriptType>(context);
        // The link is made before the object becomes a global, so no script can reach it unlinked.
        wrapWindow(object, panel);
        const v8::Local<v8::Context> local = context.localContext();
        local->Global()
            ->Set(local, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), object)
            .Check();
    } catch (const JSPendingException&) {
    }
}

} // namespace txcore
