#pragma once
// Script listeners on application signals (the machinery behind the script
// members on/addListener, removeListener and removeAllListeners).
//
// A bridge connects an application signal to a script function: it makes
// the JSEventListener and appends a signal registration (owner script object,
// event name, connection, listener) to the context. Within one context, the
// registrations of one signal and one kind of bridge share a single slot on
// the signal (JSSignalDispatch): an emission calls the listeners present when
// it started, in the order they were added, so a listener added or removed
// during an emission counts from the next one; a listener that throws is
// reported and the others still run. Destroying the context, or removing the
// last registration of a dispatch, disconnects its slot.
//
// A registration is dead when its owner handle is empty, its connection is
// no longer valid (the signal died or let the slot go) or its listener is
// empty; every removal drops the dead ones of the context.
//
// Only the scripting host's own files include this.
#include "app/scripting/JScriptContext.h"
#include "app/scripting/v8/JSConvert.h"
#include "app/scripting/v8/JSEventListener.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/memory/ChangeDetail.h"

#include <v8.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One slot on one signal for the listeners of a context.
class JSSignalDispatch
{
public:
    using Listeners = std::vector<std::shared_ptr<JSEventListener>>;

    JSSignalDispatch(JScriptContext& context, const void* key, const void* kind);
    ~JSSignalDispatch();

    JScriptContext* context() const { return context_.get(); }
    bool matches(const void* key, const void* kind) const { return key == key_ && kind == kind_; }
    korr::SignalConnectionTemporary& connection() { return connection_; }
    bool isConnected() const { return connection_.isConnected(); }

    void add(const std::shared_ptr<JSEventListener>& listener);
    void remove(const JSEventListener* listener);
    bool isEmpty() const { return listeners_->empty(); }

    // Calls the listeners present now with the arguments the converter
    // makes (inside the context and a handle scope).
    template <class Convert>
    void emit(Convert&& convert);

private:
    korr::GuardedPtr<JScriptContext> context_;
    const void* key_;
    const void* kind_;
    korr::SignalConnectionTemporary connection_;
    std::shared_ptr<Listeners> listeners_;
};

class JSSignalRegistration : public JSEventRegistration
{
public:
    JSSignalRegistration(v8::Isolate* isolate, v8::Local<v8::Object> owner, std::string event,
                         std::shared_ptr<JSSignalDispatch> dispatch,
                         std::shared_ptr<JSEventListener> listener);
    ~JSSignalRegistration() override;

    bool isDead() const;
    bool isOwnedBy(v8::Local<v8::Object> owner) const;
    const std::string& event() const { return event_; }
    const JSEventListener& listener() const { return *listener_; }

private:
    v8::Isolate* isolate_;
    v8::Global<v8::Object> owner_;
    std::string event_;
    std::shared_ptr<JSSignalDispatch> dispatch_;
    std::shared_ptr<JSEventListener> listener_;
};

// The dispatch of a context for a signal and a bridge kind, made (and its
// slot connected by `connect`) when there is none with a live connection.
std::shared_ptr<JSSignalDispatch> jsSignalDispatch(
    JScriptContext& context, const void* signalKey, const void* bridgeKind,
    const std::function<korr::SignalConnectionTemporary(std::weak_ptr<JSSignalDispatch>)>& connect);

void jsAddSignalRegistration(JScriptContext& context, v8::Local<v8::Object> owner,
                             const std::string& event, std::shared_ptr<JSSignalDispatch> dispatch,
                             v8::Local<v8::Value> function);

// The general bridge: `convert(isolate, argv, args...)` fills the script
// arguments of one emission.
template <class Convert, class... Args>
void jsConnectSignal(JScriptContext& context, v8::Local<v8::Object> owner, const std::string& event,
                     const korr::Signal<Args...>& signal, v8::Local<v8::Value> function,
                     Convert convert)
{
    static const char kind = 0; // one kind per converter type
    auto dispatch = jsSignalDispatch(
        context, signal.impl().get(), &kind, [&](std::weak_ptr<JSSignalDispatch> weak) {
            return signal.connect([weak, convert](Args... args) {
                if (auto d = weak.lock())
                    d->emit([&](v8::Isolate* isolate, std::vector<v8::Local<v8::Value>>& argv) {
                        convert(isolate, argv, args...);
                    });
            });
        });
    jsAddSignalRegistration(context, owner, event, std::move(dispatch), function);
}

// The bridges of the script types.
void ConnectSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                            const std::string& event, const korr::Signal0& signal,
                            v8::Local<v8::Value> function);
// The text as a UTF-8 text Variant, to the script a string.
void ConnectSignalToJsEvent1(JScriptContext& context, v8::Local<v8::Object> owner,
                             const std::string& event, const korr::Signal1<std::string>& signal,
                             v8::Local<v8::Value> function);
// The int as a 32-bit signed Variant.
void ConnectSignalToJsEvent1(JScriptContext& context, v8::Local<v8::Object> owner,
                             const std::string& event, const korr::Signal1<int>& signal,
                             v8::Local<v8::Value> function);
using CalChangeSignal = korr::Signal<const std::vector<vellora::ChangeDetail>&>;
// No arguments.
void ConnectCalChangeSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                     const std::string& event, const CalChangeSignal& signal,
                                     v8::Local<v8::Value> function);
// One array: per detail [size, address] or [size, address, extension].
void ConnectCalChangeDetailsSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                            const std::string& event, const CalChangeSignal& signal,
                                            v8::Local<v8::Value> function);
// The ECU's comms status flags as the status object.
void ConnectCommsStatusSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                       const std::string& event,
                                       const korr::Signal1<std::uint32_t>& signal,
                                       v8::Local<v8::Value> function);

namespace vellora {
class LogMap;
}
using LogMapChangeSignal = korr::Signal<vellora::LogMap*, int, int>;
// The log map's name as a string (null without a log map), then x and y as
// 32-bit signed integers.
void ConnectLogMapSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                  const std::string& event, const LogMapChangeSignal& signal,
                                  v8::Local<v8::Value> function);

// The script values of the bridges.
v8::Local<v8::Object> jsCommsStatusObject(v8::Isolate* isolate, std::uint32_t flags);
v8::Local<v8::Array> jsChangeDetailsArray(v8::Isolate* isolate,
                                          const std::vector<vellora::ChangeDetail>& details);

// Removal. `event` null: every event; `function` empty: nothing matches
// (removeListener without a function). Both drop the dead registrations.
void jsRemoveListeners(JScriptContext& context, v8::Local<v8::Object> owner,
                       const std::string* event);
void jsRemoveListener(JScriptContext& context, v8::Local<v8::Object> owner,
                      const std::string& event, v8::Local<v8::Value> function);
// The member callbacks removeListener(event, function) and
// removeAllListeners([event]) that script types register; "Invalid context"
// outside a JScriptContext.
void TxJs_removeListener(const v8::FunctionCallbackInfo<v8::Value>& info);
void TxJs_removeAllListeners(const v8::FunctionCallbackInfo<v8::Value>& info);

// A script function as an application callback: the callable enters the
// function's context, calls it with null as the receiver and reports what it
// throws. Copies share the function. Main thread only.
template <class... Args>
std::function<void(Args...)> JSFunctionToStdFunction(JScriptContext& context,
                                                     v8::Local<v8::Value> function);
template <>
std::function<void()> JSFunctionToStdFunction<>(JScriptContext& context,
                                                v8::Local<v8::Value> function);
template <>
std::function<void(const korr::String&)>
JSFunctionToStdFunction<const korr::String&>(JScriptContext& context,
                                             v8::Local<v8::Value> function);

// ---------------------------------------------------------------------------
template <class Convert>
void JSSignalDispatch::emit(Convert&& convert)
{
    JScriptContext* context = context_.get();
    if (!context)
        return;
    // The listeners present at the start of the emission.
    const std::shared_ptr<Listeners> listeners = listeners_;
    if (listeners->empty())
        return;
    v8::Isolate* isolate = context->isolate();
    // Engine scopes only: a listener may destroy the JScriptContext.
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope handles(isolate);
    v8::Context::Scope contextScope(context->localContext());
    std::vector<v8::Local<v8::Value>> argv;
    convert(isolate, argv);
    for (const auto& listener : *listeners)
        listener->call(int(argv.size()), argv.data());
}
