#pragma once
// JScriptContext: the application's script context. One engine context of
// the main isolate with the six global functions installed (print, trace,
// traceError, traceDetail, InvokeAction, RunWizard), which go to the
// context's script host (IScriptHost.h; none: they do nothing), the
// template cache of the script types and the listener registries of the
// script events, and an optional animation callback. Script runners make one, install the objects
// they expose, compile jscript::Script objects in it and call functions of it.
//
// Script exceptions never leave as C++ exceptions: every uncaught one is
// reported (reportException) as a txcore::JSError to the script error queue,
// its text the exception's string conversion followed by "\n\n", and the
// run or call answers false or an empty value. An external value holding
// null is the silent-abort marker of a cancelled asynchronous script: it is
// reported as nothing.
//
// Every run and call is a txcore::ScriptRun: undo scopes the script left open
// close when it returns.
//
// View events: emitViewEvent calls the listeners this context registered for
// the view's script id and the event name; the checks throw engine error
// objects "View object is null", "Object has no script ID" and "Event name is
// empty" into the running script.
//
// Main thread only. The engine's types are only forward-declared here.
#include "app/scripting/JSContext.h"
#include "app/views/ViewScripting.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace v8 {
class Context;
class Isolate;
class Function;
class TryCatch;
template <class T>
class Global;
template <class T>
class Local;
class Object;
class Value;
} // namespace v8

class JSIsolate;
class JSSignalDispatch;

namespace korr::gui::wx {
class AnimTimer;
}

namespace txcore {
class AppScript;
class AppView;
class IScriptHost;
class IScriptable;
} // namespace txcore

class JScriptContext : public jscript::Context, public txcore::IViewScriptContext
{
public:
    // `host` (may be null) outlives the context; its context texts are
    // copied in now.
    JScriptContext(JSIsolate* isolate, txcore::IScriptHost* host);
    ~JScriptContext() override;

    JSIsolate* jsIsolate() const { return jsIsolate_; }
    txcore::IScriptHost* scriptHost() const { return host_; }
    // The script host of the context the isolate's running code belongs to;
    // null outside a JScriptContext or without a host.
    static txcore::IScriptHost* callingHost(v8::Isolate* isolate);
    // That host's application script object, or null.
    static txcore::AppScript* callingAppScript(v8::Isolate* isolate);

    // The context in which the object was created; null when that engine
    // context belongs to no JScriptContext.
    static JScriptContext* ofObject(v8::Local<v8::Object> object);
    v8::Local<v8::Context> localContext() const;

    // A non-empty callback runs at each tick of the toolkit's shared
    // animation timer, connected while it is set; clearing it, and the
    // context's end, disconnect.
    void setAnimationCallback(std::function<void()> callback);
    bool isAnimationConnected() const { return animationConnection_.isConnected(); }
    const std::function<void()>& animationCallback() const { return animation_; }

    // False when nothing was caught; otherwise reports it (see the header
    // comment), resets the try-catch and answers true.
    bool reportException(v8::TryCatch& tryCatch, txcore::IScriptable* source);
    // The same in a given engine context, for callers that must not touch
    // a JScriptContext that a listener may have destroyed meanwhile.
    static bool reportCaught(v8::Isolate* isolate, v8::Local<v8::Context> context,
                             v8::TryCatch& tryCatch, txcore::IScriptable* source);

    // Calls the function with the receiver and the arguments; an empty
    // value when the function handle is empty or the call threw (reported).
    v8::Local<v8::Value> call(v8::Local<v8::Function> function, v8::Local<v8::Value> receiver,
                              int argc, v8::Local<v8::Value>* argv,
                              txcore::IScriptable* source = nullptr);

    // The global property `name` (own or inherited) into `persistent`, or
    // resets it when there is none.
    void lookupGlobal(const char* name, v8::Global<v8::Value>& persistent);
    // The names of the global object's enumerable properties, inherited ones
    // included, symbols left out, in the engine's order.
    std::vector<korr::String> globalPropertyNames();

    // False, with an error object thrown, when a check fails.
    bool emitViewEvent(txcore::AppView* view, std::string_view event,
                       const korr::Variant* arguments, int count);

    // IViewScriptContext: the generic template of views.
    txcore::IViewScriptTemplate* viewTemplate() override;
    // The template of the kind's script type (ViewScript.cpp).
    txcore::IViewScriptTemplate* kindTemplate(txcore::ViewScriptKind kind) override;

    // The registry of view listeners, by the view's script id. Each checks
    // the view, its script id and (but removeAllViewListeners) the event
    // name first, throwing the error objects named above; false then.
    bool addViewListener(txcore::AppView* view, v8::Local<v8::Object> object,
                         const std::string& event, v8::Local<v8::Value> callback);
    bool removeViewListener(txcore::AppView* view, const std::string& event,
                            v8::Local<v8::Value> callback);
    bool removeViewListeners(txcore::AppView* view, const std::string& event);
    bool removeAllViewListeners(txcore::AppView* view);
    bool callViewListeners(txcore::AppView* view, const std::string& event,
                           const std::vector<korr::Variant>& values);

    // A script value kept for a view while both live (the array a combo box
    // was last given); empty when none.
    v8::Local<v8::Value> keptViewValue(const void* view, int slot);
    void keepViewValue(const korr::GuardedObject* view, int slot, v8::Local<v8::Value> value);

    // The slots this context keeps on application signals (JSSignalBridge.h).
    std::vector<std::weak_ptr<JSSignalDispatch>>& signalDispatches() { return dispatches_; }

private:
    JSIsolate* jsIsolate_;
    txcore::IScriptHost* host_;
    std::vector<std::weak_ptr<JSSignalDispatch>> dispatches_;
    std::function<void()> animation_;
    korr::SignalConnectionTemporary animationConnection_;
    std::unique_ptr<txcore::IViewScriptTemplate> viewTemplate_;
    std::vector<std::unique_ptr<txcore::IViewScriptTemplate>> kindTemplates_;
    struct KeptViewValues;
    std::unique_ptr<KeptViewValues> keptViewValues_;
};
