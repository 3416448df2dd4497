/*
 * Makes and tears down an engine context and keeps the list of links wrapped in it. The
 * constructor stores this object in the engine context, which is how contextOf and contextOfObject
 * find the way back, and registers for the isolate's collections. The destructor undoes this and
 * cuts the links that are left, so that wrappers kept elsewhere no longer lead to application
 * objects. enter and exit mirror each other: isolate first on the way in, last on the way out.
 */
#include "app/scripting/JSContext.h"

#include "app/scripting/v8/JSBinding.h"
#include "app/scripting/v8/JSContextHandles.h"
#include "core/foundation/base/Exception.h"

#include <v8.h>

namespace jscript {

namespace {
constexpr int kContextSlot = 1;

// The engine moves objects only in its collections: the wrappers the
// binding noted by their address are looked up afresh after each.
void onGarbageCollection(v8::Isolate*, v8::GCType, v8::GCCallbackFlags, void*)
{
    jsLinksChanged();
}

// Main thread only, as every context.
std::unordered_map<v8::Isolate*, std::size_t>& liveContexts()
{
    static std::unordered_map<v8::Isolate*, std::size_t> counts;
    return counts;
}
} // namespace

std::size_t liveContextCount(v8::Isolate* isolate)
{
    auto& counts = liveContexts();
    // Looked up with find, so that asking about an isolate adds no entry for it.
    auto found = counts.find(isolate);
    return found == counts.end() ? 0 : found->second;
}

Context::Context(v8::Isolate* isolate)
    : isolate_(isolate),
      handles_(std::make_unique<ContextHandles>()),
      templates_(std::make_unique<JSObjectTemplateCache>(isolate))
{
    v8::Isolate::Scope isolateScope(isolate_);
    v8::HandleScope handleScope(isolate_);
    v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate_);
    handles_->globalTemplate.Reset(isolate_, global);
    v8::Local<v8::Context> context = v8::Context::New(isolate_, nullptr, global);
    if (context.IsEmpty())
        context = v8::Context::New(isolate_, nullptr, global);
    // Thrown before the collection callbacks and the count are set up: the destructor does not run
    // for a failed constructor, so nothing would take them back.
    if (context.IsEmpty()) {
        handles_->globalTemplate.Reset();
        throw korr::Exception(L"Failed to create context object");
    }
    handles_->context.Reset(isolate_, context);
    context->Enter();
    context->SetAlignedPointerInEmbedderData(kContextSlot, this);
    context->Exit();
    // `this` goes along as data to keep the registrations of several contexts in one isolate
    // apart; the destructor must pass the same pair.
    isolate_->AddGCPrologueCallback(onGarbageCollection, this);
    isolate_->AddGCEpilogueCallback(onGarbageCollection, this);
    ++liveContexts()[isolate_];
}

Context::~Context()
{
    auto& counts = liveContexts();
    // The entry goes with the last context, so the map holds only isolates that have one.
    if (auto found = counts.find(isolate_); found != counts.end() && --found->second == 0)
        counts.erase(found);
    isolate_->RemoveGCPrologueCallback(onGarbageCollection, this);
    isolate_->RemoveGCEpilogueCallback(onGarbageCollection, this);
    {
        v8::Isolate::Scope isolateScope(isolate_);
        v8::HandleScope handleScope(isolate_);
        // Needs the open scopes, because it makes new handles for the wrappers it cuts.
        cutLinks();
        templates_->reset();
        if (!handles_->context.IsEmpty()) {
            // Nothing may find this object through the engine context any more.
            v8::Local<v8::Context> context = handles_->context.Get(isolate_);
            context->SetAlignedPointerInEmbedderData(kContextSlot, nullptr);
        }
        handles_->context.Reset();
        handles_->globalTemplate.Reset();
        isolate_->IdleNotificationDeadline(0.1);
    }
    // Dropped here while the other members still exist, not left to the order of member
    // destruction.
    signalRegistrations_.clear();
    viewListeners_.clear();
}

void Context::enter()
{
    isolate_->Enter();
    v8::HandleScope handleScope(isolate_);
    v8::Local<v8::Context> context = handles_->context.Get(isolate_);
    if (!context.IsEmpty())
        context->Enter();
}

void Context::exit()
{
    {
        // The inner block closes the handle scope before the isolate is left, since the scope
        // belongs to that isolate.
        v8::HandleScope handleScope(isolate_);
        v8::Local<v8::Context> context = handles_->context.Get(isolate_);
        if (!context.IsEmpty())
            context->Exit();
    }
    isolate_->Exit();
}

void Context::exitDestroyed(v8::Isolate* isolate)
{
    {
        v8::HandleScope handleScope(isolate);
        // Asks the isolate for the context entered last, as the object that held the handle is
        // gone. This fits only if scopes are left in the reverse order of entering.
        v8::Local<v8::Context> entered = isolate->GetEnteredOrMicrotaskContext();
        if (!entered.IsEmpty())
            entered->Exit();
    }
    isolate->Exit();
}

// Puts the link at the head in constant time: with A in the list, adopting B gives B, A.
void Context::adoptLink(JSWrapperLink* link)
{
    link->owner = this;
    link->previous = nullptr;
    link->next = links_;
    if (links_)
        links_->previous = link;
    links_ = link;
    ++linkCount_;
}

// The link must be in this context's list. One without a predecessor is taken for the head, so
// releasing a link twice would drop the rest of the list. The caller still has to delete the link.
void Context::releaseLink(JSWrapperLink* link)
{
    if (link->previous)
        link->previous->next = link->next;
    else
        links_ = link->next;
    if (link->next)
        link->next->previous = link->previous;
    link->owner = nullptr;
    link->previous = link->next = nullptr;
    --linkCount_;
}

// Wrappers that outlive this context (kept by another context) are left with
// a null field 0, which the private cast reports.
void Context::cutLinks()
{
    if (links_)
        jsLinksChanged();
    // releaseLink moves the head on, so each round takes a new link until none is left.
    while (JSWrapperLink* link = links_) {
        releaseLink(link);
        if (!link->wrapper.IsEmpty()) {
            v8::Local<v8::Object> wrapper = link->wrapper.Get(isolate_);
            wrapper->SetInternalField(0, v8::External::New(isolate_, nullptr));
            link->wrapper.Reset();
        }
        delete link;
    }
}

Context* contextOf(v8::Local<v8::Context> context)
{
    // A context made elsewhere may have too few embedder fields, and reading past them is fatal in
    // the engine. The answer is also null once the Context was destroyed.
    if (context.IsEmpty() || context->GetNumberOfEmbedderDataFields() <= kContextSlot)
        return nullptr;
    return static_cast<Context*>(context->GetAlignedPointerFromEmbedderData(kContextSlot));
}

Context* contextOfObject(v8::Local<v8::Object> object)
{
    v8::Local<v8::Context> context;
    // Uses the context the object was made in, which need not be the one now running.
    if (object.IsEmpty() || !object->GetCreationContext().ToLocal(&context))
        return nullptr;
    return contextOf(context);
}

} // namespace jscript
