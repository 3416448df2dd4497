#pragma once
// jscript::Context: one engine context inside an isolate, with the pointer
// back to this object in the context's embedder data (slot 1), the template
// cache of the script types, the links of the application objects wrapped in
// it and the listener registries the script events fill.
//
// Main thread only. enter() and exit() pair up and nest; JScriptContextScope
// brackets them, also when an exception leaves the block. The engine's
// handles are reached through app/scripting/v8/JSContextHandles.h, which only
// the scripting host's own files include.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace v8 {
class Isolate;
class Message;
class Object;
class ObjectTemplate;
class Value;
template <class T>
class Local;
} // namespace v8

class ViewScriptListeners;
class JSObjectTemplateCache;
struct JSWrapperLink;

// A registration of a script listener on an application signal; released
// with the context that holds it.
class JSEventRegistration
{
public:
    virtual ~JSEventRegistration() = default;
};

namespace jscript {

struct ContextHandles;

class Context : public korr::GuardedObject
{
public:
    // Called with the invoker pointer for every message of the engine that
    // concerns this context; empty until the derived context sets it.
    using MessageHook = void (*)(void* invoker, v8::Local<v8::Message> message,
                                 v8::Local<v8::Value> data);
    using ViewListenerMap =
        std::unordered_map<korr::String, std::shared_ptr<ViewScriptListeners>>;

    // Builds the global template and the engine context (trying twice);
    // korr::Exception "Failed to create context object" when both fail.
    explicit Context(v8::Isolate* isolate);
    ~Context() override;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Enters the isolate, then the engine context; exit() leaves both.
    void enter();
    void exit();
    // exit() for a context destroyed while it was entered: leaves the engine
    // context entered last in the isolate, then the isolate.
    static void exitDestroyed(v8::Isolate* isolate);

    v8::Isolate* isolate() const { return isolate_; }
    ContextHandles& handles() const { return *handles_; }
    JSObjectTemplateCache& templates() const { return *templates_; }

    void setMessageHook(MessageHook hook, void* invoker)
    {
        messageHook_ = hook;
        messageInvoker_ = invoker;
    }
    MessageHook messageHook() const { return messageHook_; }
    void* messageInvoker() const { return messageInvoker_; }

    std::list<korr::String>& texts() { return texts_; }
    ViewListenerMap& viewListeners() { return viewListeners_; }
    std::vector<std::unique_ptr<JSEventRegistration>>& signalRegistrations()
    {
        return signalRegistrations_;
    }

    // Gives the template two internal fields, makes an instance of it in this
    // context, sets it as property `name` of `parent` (of the global object
    // when `parent` is empty) and wraps `object` in it (field 0 a guarded
    // link, field 1 the GuardedObject checker). Inside enter()/exit() and a
    // handle scope.
    void installObject(v8::Local<v8::Object> parent, korr::GuardedObject* object,
                       const char* name, v8::Local<v8::ObjectTemplate> objectTemplate);

    // The wrapped-object links made in this context (see v8/JSBinding.h).
    void adoptLink(JSWrapperLink* link);
    void releaseLink(JSWrapperLink* link);
    std::size_t linkCount() const { return linkCount_; }

private:
    void cutLinks();

    v8::Isolate* isolate_ = nullptr;
    std::unique_ptr<ContextHandles> handles_;
    MessageHook messageHook_ = nullptr;
    void* messageInvoker_ = nullptr;
    std::list<korr::String> texts_;
    ViewListenerMap viewListeners_;
    std::vector<std::unique_ptr<JSEventRegistration>> signalRegistrations_;
    std::unique_ptr<JSObjectTemplateCache> templates_;
    JSWrapperLink* links_ = nullptr; // a doubly linked list
    std::size_t linkCount_ = 0;
};

} // namespace jscript

// Enters a context for the life of the scope: enter() at construction, exit()
// when the scope is left, however it is left. A script run inside may destroy
// the context (a script closing the view that owns it): the scope then leaves
// the engine context and the isolate without the freed object.
class JScriptContextScope
{
public:
    explicit JScriptContextScope(jscript::Context& context)
        : context_(&context), isolate_(context.isolate())
    {
        context.enter();
    }
    ~JScriptContextScope()
    {
        if (jscript::Context* context = context_.get())
            context->exit();
        else
            jscript::Context::exitDestroyed(isolate_);
    }
    JScriptContextScope(const JScriptContextScope&) = delete;
    JScriptContextScope& operator=(const JScriptContextScope&) = delete;

private:
    korr::GuardedPtr<jscript::Context> context_;
    v8::Isolate* isolate_;
};
