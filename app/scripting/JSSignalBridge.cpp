/*
 * Carries native signals to script functions and lets scripts take their listeners off again. A
 * bridge passes jsConnectSignal a small function that turns the signal's arguments into script
 * values. Dispatches are shared by signal key and bridge kind: the context lists them weakly, and
 * the registrations it owns keep them alive. So removing registrations is what finally disconnects
 * a signal. The last part wraps a script function as a std::function that native code may keep and
 * call later.
 */
#include "app/scripting/v8/JSSignalBridge.h"

#include "app/scripting/ScriptRun.h"
#include "app/scripting/v8/JSBinding.h"
#include "ecu/objects/LogMap.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Dispatch and registrations
// ---------------------------------------------------------------------------
JSSignalDispatch::JSSignalDispatch(JScriptContext& context, const void* key, const void* kind)
    : context_(&context), key_(key), kind_(kind), listeners_(std::make_shared<Listeners>())
{}

JSSignalDispatch::~JSSignalDispatch()
{
    // The connect function was given only a weak pointer to this dispatch, so the connection does
    // not keep it alive and has to be ended here.
    connection_.disconnect();
}

// Replaces the list instead of changing it, so code that still holds the old shared list can go on
// walking it. With a list of A, adding B makes a new list of A and B, while a holder of the old
// one still sees A alone.
void JSSignalDispatch::add(const std::shared_ptr<JSEventListener>& listener)
{
    auto copy = std::make_shared<Listeners>(*listeners_);
    copy->push_back(listener);
    listeners_ = std::move(copy);
}

// Copies the list before erasing, for the same reason as add. The listener is found by address,
// not by the function it holds, and one entry at most goes; an unknown listener leaves the
// contents as they were.
void JSSignalDispatch::remove(const JSEventListener* listener)
{
    auto copy = std::make_shared<Listeners>(*listeners_);
    const auto entry = std::find_if(copy->begin(), copy->end(),
                                    [&](const auto& l) { return l.get() == listener; });
    if (entry != copy->end())
        copy->erase(entry);
    listeners_ = std::move(copy);
}

JSSignalRegistration::JSSignalRegistration(v8::Isolate* isolate, v8::Local<v8::Object> owner,
                                           std::string event,
                                           std::shared_ptr<JSSignalDispatch> dispatch,
                                           std::shared_ptr<JSEventListener> listener)
    : isolate_(isolate), owner_(isolate, owner), event_(std::move(event)),
      dispatch_(std::move(dispatch)), listener_(std::move(listener))
{
    // Uses the member, because the parameter was moved from in the initializer list.
    dispatch_->add(listener_);
}

JSSignalRegistration::~JSSignalRegistration()
{
    // The body runs before the members are destroyed, so both the dispatch and the listener are
    // still alive here. The dispatch drops its reference first, then listener_ and dispatch_ give
    // up theirs.
    dispatch_->remove(listener_.get());
    // The last registration of a dispatch lets its slot go (~JSSignalDispatch).
}

// One lost end is enough: the owner's handle is empty, the signal's connection is gone, or the
// listener holds no function. Such a registration can no longer deliver anything, and
// removeRegistrations sweeps it out at its next call.
bool JSSignalRegistration::isDead() const
{
    return owner_.IsEmpty() || !dispatch_->isConnected() || listener_->isEmpty();
}

bool JSSignalRegistration::isOwnedBy(v8::Local<v8::Object> owner) const
{
    // An empty handle matches nothing, not even another empty one. The test also keeps
    // StrictEquals below from being called through an empty handle.
    if (owner_.IsEmpty() || owner.IsEmpty())
        return false;
    // Get makes a new local handle; this scope frees it on return, so testing many registrations
    // does not pile up handles in the caller's scope.
    v8::HandleScope handles(isolate_);
    // For objects, strict equality means identity: two objects with equal contents are still
    // different owners.
    return owner_.Get(isolate_)->StrictEquals(owner);
}

// Returns the live dispatch for this key and kind, or connects a new one. Both must match, because
// dispatches of different kinds may turn the same signal into different script arguments.
std::shared_ptr<JSSignalDispatch> jsSignalDispatch(
    JScriptContext& context, const void* signalKey, const void* bridgeKind,
    const std::function<korr::SignalConnectionTemporary(std::weak_ptr<JSSignalDispatch>)>& connect)
{
    auto& dispatches = context.signalDispatches();
    // Destroyed dispatches leave expired weak pointers in the list. They are cleared at each
    // lookup, so connecting and removing repeatedly does not make the list grow without end.
    dispatches.erase(std::remove_if(dispatches.begin(), dispatches.end(),
                                    [](const auto& weak) { return weak.expired(); }),
                     dispatches.end());
    // The locked pointer holds the dispatch from the test until it is returned. A dispatch that is
    // still referenced but has lost its connection is passed over, so the same key and kind get a
    // fresh one.
    for (const auto& weak : dispatches)
        if (auto d = weak.lock(); d && d->matches(signalKey, bridgeKind) && d->isConnected())
            return d;
    // It has to be owned by a shared_ptr before connect runs, because connect receives a weak
    // pointer made from it.
    auto made = std::make_shared<JSSignalDispatch>(context, signalKey, bridgeKind);
    made->connection() = connect(made);
    // Only a weak reference is stored. The caller must keep the returned pointer, normally by
    // passing it to a registration; otherwise the dispatch is destroyed and its destructor
    // disconnects the signal again.
    dispatches.push_back(made);
    return made;
}

// The new registration adds its listener to the dispatch in its constructor, and the context's
// list then owns it. There is no check for duplicates: registering the same function twice for an
// event gives two registrations.
void jsAddSignalRegistration(JScriptContext& context, v8::Local<v8::Object> owner,
                             const std::string& event, std::shared_ptr<JSSignalDispatch> dispatch,
                             v8::Local<v8::Value> function)
{
    auto listener = std::make_shared<JSEventListener>(context.isolate(), function);
    context.signalRegistrations().push_back(std::make_unique<JSSignalRegistration>(
        context.isolate(), owner, event, std::move(dispatch), std::move(listener)));
}

// ---------------------------------------------------------------------------
// Bridges
// ---------------------------------------------------------------------------
void ConnectSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                            const std::string& event, const korr::Signal0& signal,
                            v8::Local<v8::Value> function)
{
    jsConnectSignal(context, owner, event, signal, function,
                    [](v8::Isolate*, std::vector<v8::Local<v8::Value>>&) {});
}

void ConnectSignalToJsEvent1(JScriptContext& context, v8::Local<v8::Object> owner,
                             const std::string& event, const korr::Signal1<std::string>& signal,
                             v8::Local<v8::Value> function)
{
    jsConnectSignal(
        context, owner, event, signal, function,
        [](v8::Isolate* isolate, std::vector<v8::Local<v8::Value>>& argv, const std::string& text) {
            argv.push_back(toScript(isolate, korr::Variant(text)));
        });
}

void ConnectSignalToJsEvent1(JScriptContext& context, v8::Local<v8::Object> owner,
                             const std::string& event, const korr::Signal1<int>& signal,
                             v8::Local<v8::Value> function)
{
    jsConnectSignal(context, owner, event, signal, function,
                    [](v8::Isolate* isolate, std::vector<v8::Local<v8::Value>>& argv, int value) {
                        argv.push_back(toScript(isolate, korr::Variant(std::int32_t(value))));
                    });
}

void ConnectCalChangeSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                     const std::string& event, const CalChangeSignal& signal,
                                     v8::Local<v8::Value> function)
{
    // The details are dropped, so the listener is called without arguments.
    // ConnectCalChangeDetailsSignalToJsEvent takes the same signal type and passes them on.
    jsConnectSignal(context, owner, event, signal, function,
                    [](v8::Isolate*, std::vector<v8::Local<v8::Value>>&,
                       const std::vector<vellora::ChangeDetail>&) {});
}

void ConnectCalChangeDetailsSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                            const std::string& event, const CalChangeSignal& signal,
                                            v8::Local<v8::Value> function)
{
    jsConnectSignal(context, owner, event, signal, function,
                    [](v8::Isolate* isolate, std::vector<v8::Local<v8::Value>>& argv,
                       const std::vector<vellora::ChangeDetail>& details) {
                        argv.push_back(jsChangeDetailsArray(isolate, details));
                    });
}

void ConnectCommsStatusSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                       const std::string& event,
                                       const korr::Signal1<std::uint32_t>& signal,
                                       v8::Local<v8::Value> function)
{
    jsConnectSignal(
        context, owner, event, signal, function,
        [](v8::Isolate* isolate, std::vector<v8::Local<v8::Value>>& argv, std::uint32_t flags) {
            argv.push_back(jsCommsStatusObject(isolate, flags));
        });
}

void ConnectLogMapSignalToJsEvent(JScriptContext& context, v8::Local<v8::Object> owner,
                                  const std::string& event, const LogMapChangeSignal& signal,
                                  v8::Local<v8::Value> function)
{
    jsConnectSignal(context, owner, event, signal, function,
                    [](v8::Isolate* isolate, std::vector<v8::Local<v8::Value>>& argv,
                       vellora::LogMap* logMap, int x, int y) {
                        // A missing log map is passed as null instead of being left out, so x and
                        // y stay the second and third arguments either way.
                        if (logMap)
                            argv.push_back(toScriptString(
                                isolate, logMap->text(vellora::MetaObject::TextKind::Name)));
                        else
                            argv.push_back(v8::Null(isolate));
                        argv.push_back(v8::Integer::New(isolate, x));
                        argv.push_back(v8::Integer::New(isolate, y));
                    });
}

// Turns the flag bits into an object of booleans. "connecting" has no bit of its own: it means
// active but not yet identified. Flags of 1 give active and connecting; flags of 3 give active and
// identified, with connecting false. The caller needs an entered context and an open handle scope,
// since the returned handle belongs to that scope.
v8::Local<v8::Object> jsCommsStatusObject(v8::Isolate* isolate, std::uint32_t flags)
{
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> status = v8::Object::New(isolate);
    // Own data properties: a setter or a read-only property a script put on
    // Object.prototype is neither run nor in the way. A failure (the run is
    // being terminated) leaves the member out.
    auto set = [&](const char* name, bool on) {
        v8::Local<v8::String> key;
        if (v8::String::NewFromUtf8(isolate, name).ToLocal(&key))
            status->CreateDataProperty(context, key, v8::Boolean::New(isolate, on))
                .FromMaybe(false);
    };
    set("active", flags & 1u);
    set("connecting", (flags & 1u) && !(flags & 2u));
    set("identified", flags & 2u);
    set("secured", flags & 4u);
    set("errors", flags & 8u);
    set("offline", flags & 16u);
    return status;
}

// Makes one inner array for each change, in the order of the details: size, then address, then the
// address extension if it is not zero. Size 4 at address 4096 gives [4, 4096]; with extension 2 it
// gives [4, 4096, 2]. Scripts can therefore tell the two forms apart by length. The handles made
// in the loop stay in the caller's scope until that closes.
v8::Local<v8::Array> jsChangeDetailsArray(v8::Isolate* isolate,
                                          const std::vector<vellora::ChangeDetail>& details)
{
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> array = v8::Array::New(isolate, int(details.size()));
    for (std::size_t i = 0; i < details.size(); ++i) {
        const vellora::ChangeDetail& d = details[i];
        const bool extended = d.addressExtension != 0;
        v8::Local<v8::Array> entry = v8::Array::New(isolate, extended ? 3 : 2);
        // Own elements, whatever a script put on Array.prototype (as above).
        entry->CreateDataProperty(context, 0, v8::Integer::NewFromUnsigned(isolate, d.size))
            .FromMaybe(false);
        entry->CreateDataProperty(context, 1, v8::Integer::NewFromUnsigned(isolate, d.address))
            .FromMaybe(false);
        if (extended)
            entry->CreateDataProperty(context, 2, v8::Integer::New(isolate, d.addressExtension))
                .FromMaybe(false);
        array->CreateDataProperty(context, std::uint32_t(i), entry).FromMaybe(false);
    }
    return array;
}

// ---------------------------------------------------------------------------
// Removal
// ---------------------------------------------------------------------------
namespace {

// Removes the registrations that match and, on the way, the dead ones, whatever was asked for.
// Dead ones are tested first, so match is never called for them.
template <class Match>
void removeRegistrations(JScriptContext& context, Match match)
{
    auto& registrations = context.signalRegistrations();
    // Taken out first: a registration's destruction must not meet a vector
    // that is being changed.
    std::vector<std::unique_ptr<JSEventRegistration>> removed;
    // The stable form keeps the remaining registrations in the order they were made. The predicate
    // answers true for those that stay.
    auto keep = std::stable_partition(registrations.begin(), registrations.end(),
                                      [&](const std::unique_ptr<JSEventRegistration>& r) {
                                          // The cast is unchecked, so this list may hold nothing
                                          // but JSSignalRegistration objects. Another subclass of
                                          // JSEventRegistration would need a check here.
                                          auto* s = static_cast<JSSignalRegistration*>(r.get());
                                          return !(s->isDead() || match(*s));
                                      });
    std::move(keep, registrations.end(), std::back_inserter(removed));
    // Erases only the emptied pointers. The registrations themselves are destroyed with the local
    // vector on return, when the context's list is already consistent; that may also destroy a
    // dispatch and disconnect its signal.
    registrations.erase(keep, registrations.end());
}

} // namespace

// A null event means every event of this owner; other owners lose nothing but their dead
// registrations.
void jsRemoveListeners(JScriptContext& context, v8::Local<v8::Object> owner,
                       const std::string* event)
{
    removeRegistrations(context, [&](const JSSignalRegistration& r) {
        return r.isOwnedBy(owner) && (!event || r.event() == *event);
    });
}

// Owner, event and function must all match, and each registration that does is removed, including
// duplicates. An empty function handle matches none, so such a call only clears out dead
// registrations.
void jsRemoveListener(JScriptContext& context, v8::Local<v8::Object> owner,
                      const std::string& event, v8::Local<v8::Value> function)
{
    removeRegistrations(context, [&](const JSSignalRegistration& r) {
        return !function.IsEmpty() && r.isOwnedBy(owner) && r.event() == event &&
               r.listener().holds(function);
    });
}

namespace {

// On null the exception has already been thrown, so callers simply return.
JScriptContext* receiverContext(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    JScriptContext* context = JScriptContext::ofObject(info.Holder());
    if (!context)
        throwScriptException(info, korr::translate(L"Invalid context"));
    return context;
}

} // namespace

void TxJs_removeListener(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    JScriptContext* context = receiverContext(info);
    if (!context)
        return;
    v8::Isolate* isolate = info.GetIsolate();
    std::string event;
    if (!scriptToUtf8(isolate, isolate->GetCurrentContext(), info[0], event))
        return;
    // With a single argument an empty handle is passed, which matches no listener. Leaving out the
    // function is thus not a way to remove all listeners of an event.
    jsRemoveListener(*context, info.Holder(), event,
                     info.Length() >= 2 ? info[1] : v8::Local<v8::Value>());
}

void TxJs_removeAllListeners(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    JScriptContext* context = receiverContext(info);
    if (!context)
        return;
    v8::Isolate* isolate = info.GetIsolate();
    // The count decides, not the value: an explicit undefined is an argument and goes the way of a
    // named event below.
    if (info.Length() < 1) {
        jsRemoveListeners(*context, info.Holder(), nullptr);
        return;
    }
    std::string event;
    if (!scriptToUtf8(isolate, isolate->GetCurrentContext(), info[0], event))
        return;
    jsRemoveListeners(*context, info.Holder(), &event);
}

// ---------------------------------------------------------------------------
// Script functions as callbacks
// ---------------------------------------------------------------------------
namespace {

// A v8::Global cannot be copied, but a std::function needs a callable that can. The wrappers
// therefore share one of these, and the script function stays referenced until the last copy of
// the std::function is gone.
struct SharedFunction
{
    SharedFunction(v8::Isolate* isolate, v8::Local<v8::Value> function)
        : isolate(isolate), handle(isolate, function)
    {}
    v8::Isolate* isolate;
    v8::Global<v8::Value> handle;
};

// Calls the function with the text, or with no argument when text is null. Native code may call at
// any time, so the isolate, handle and context scopes are set up here and not expected from the
// caller.
void callShared(const SharedFunction& shared, const korr::String* text)
{
    v8::Isolate* isolate = shared.isolate;
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope handles(isolate);
    if (shared.handle.IsEmpty())
        return;
    v8::Local<v8::Value> value = shared.handle.Get(isolate);
    // The value is not checked when the wrapper is made, so anything that is not a function makes
    // the callback do nothing.
    if (!value->IsFunction())
        return;
    v8::Local<v8::Function> function = value.As<v8::Function>();
    v8::Local<v8::Context> creation;
    if (!function->GetCreationContext().ToLocal(&creation))
        return;
    // The wrapper may outlive the JScriptContext it was made for. If the function's engine context
    // no longer leads to one, the call is dropped.
    if (!dynamic_cast<JScriptContext*>(jscript::contextOf(creation)))
        return;
    v8::Context::Scope contextScope(creation);
    txcore::ScriptRun run;
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::Value> argv[1];
    int argc = 0;
    if (text)
        argv[argc++] = toScriptString(isolate, *text);
    v8::Local<v8::Value> ignored;
    // Reported in the engine context only: the function may have destroyed
    // its JScriptContext.
    if (!function->Call(creation, v8::Null(isolate), argc, argv).ToLocal(&ignored))
        JScriptContext::reportCaught(isolate, creation, tryCatch, nullptr);
}

} // namespace

template <>
std::function<void()> JSFunctionToStdFunction<>(JScriptContext& context,
                                                v8::Local<v8::Value> function)
{
    auto shared = std::make_shared<SharedFunction>(context.isolate(), function);
    return [shared] { callShared(*shared, nullptr); };
}

// The text is passed by address and turned into a script string before the function runs, so it
// needs to live only as long as the call.
template <>
std::function<void(const korr::String&)>
JSFunctionToStdFunction<const korr::String&>(JScriptContext& context, v8::Local<v8::Value> function)
{
    auto shared = std::make_shared<SharedFunction>(context.isolate(), function);
    return [shared](const korr::String& text) { callShared(*shared, &text); };
}
