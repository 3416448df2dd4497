/*
 * Carries events from views and native code to script functions. Variant arguments are converted
 * to engine values inside the listener's context and end in one raw call, which runs the function
 * and reports its exception instead of letting it out. View listeners are kept per event name in
 * shared lists. Changing a list that someone else still holds swaps in a copy first, so a dispatch
 * under way keeps walking the list it began with. Entries are also registered with the view, and
 * withdrawn from it when they are removed.
 */
#include "app/scripting/v8/JSEventListener.h"

#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ScriptRun.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/scripting/v8/JSConvert.h"
#include "app/scripting/v8/ViewScriptListeners.h"
#include "app/scripting/v8/ViewScriptTypes.h"
#include "app/views/AppView.h"

#include <algorithm>

// The function's own context is preferred; the one currently entered serves only when that gives
// nothing, as for a value that is not an object. A value that cannot be called is stored all the
// same, and shows up as an error when the listener is called.
JSEventListener::JSEventListener(v8::Isolate* isolate, v8::Local<v8::Value> function)
    : isolate_(isolate)
{
    JScriptContext* context = nullptr;
    if (!function.IsEmpty() && function->IsObject())
        context = JScriptContext::ofObject(function.As<v8::Object>());
    if (!context && isolate->InContext())
        context = dynamic_cast<JScriptContext*>(jscript::contextOf(isolate->GetCurrentContext()));
    context_ = context;
    if (!function.IsEmpty())
        function_.Reset(isolate, function);
}

JSEventListener::~JSEventListener() = default;

// Also true when the stored value is not a function, although calling such a listener still queues
// an error.
bool JSEventListener::isEmpty() const
{
    if (!context_.isValid() || function_.IsEmpty())
        return true;
    v8::HandleScope handles(isolate_);
    return !function_.Get(isolate_)->IsFunction();
}

bool JSEventListener::holds(v8::Local<v8::Value> function) const
{
    if (function.IsEmpty() || function_.IsEmpty())
        return false;
    v8::HandleScope handles(isolate_);
    // Strict equality compares functions by identity, so two functions with the same text do not
    // match.
    return function_.Get(isolate_)->StrictEquals(function);
}

void JSEventListener::call(int argc, v8::Local<v8::Value>* argv)
{
    JScriptContext* context = context_.get();
    if (!context || function_.IsEmpty())
        return;
    // Engine scopes only: a listener may destroy its own JScriptContext.
    v8::Isolate::Scope isolateScope(isolate_);
    v8::HandleScope handles(isolate_);
    v8::Local<v8::Value> value = function_.Get(isolate_);
    if (!value->IsFunction()) {
        txcore::queueScriptError(
            txcore::JSError(nullptr, 0, 0, korr::String("Listener is not a function\n\n")));
        return;
    }
    v8::Local<v8::Function> function = value.As<v8::Function>();
    // The function runs in the context that created it; the listener's context steps in only when
    // the engine reports none.
    v8::Local<v8::Context> creation;
    if (!function->GetCreationContext().ToLocal(&creation))
        creation = context->localContext();
    v8::Context::Scope contextScope(creation);
    txcore::ScriptRun run;
    v8::TryCatch tryCatch(isolate_);
    v8::Local<v8::Value> ignored;
    // With null as receiver, a non-strict function sees its global object as this. The report is
    // given the local handle, because the JScriptContext may be gone once the function has run.
    if (!function->Call(creation, v8::Null(isolate_), argc, argv).ToLocal(&ignored))
        JScriptContext::reportCaught(isolate_, creation, tryCatch, nullptr);
}

void JSEventListener::call(const korr::Variant* arguments, int count)
{
    JScriptContext* context = context_.get();
    if (!context || function_.IsEmpty())
        return;
    v8::Isolate::Scope isolateScope(isolate_);
    v8::HandleScope handles(isolate_);
    v8::Local<v8::Context> local = context->localContext();
    v8::Context::Scope contextScope(local);
    v8::Local<v8::Value> argv[kMaxVariantArguments];
    // Arguments beyond kMaxVariantArguments are dropped, which keeps the writes below inside argv.
    const int argc = std::min(count, int(kMaxVariantArguments));
    {
        // An argument the conversion refuses (nested too deeply) is reported
        // like a listener's exception, and the listener is not called.
        v8::TryCatch tryCatch(isolate_);
        for (int i = 0; i < argc; ++i)
            argv[i] = toScript(isolate_, arguments[i]);
        if (tryCatch.HasCaught()) {
            JScriptContext::reportCaught(isolate_, local, tryCatch, nullptr);
            return;
        }
    }
    call(argc, argv);
}

void JSEventListener::call(const std::vector<korr::Variant>& arguments)
{
    call(arguments.data(), int(arguments.size()));
}

// ---------------------------------------------------------------------------
// View listeners
// ---------------------------------------------------------------------------
void JSViewListener::call(txcore::AppView& view, const txcore::ViewScriptArgument* arguments,
                          int count)
{
    // Its own reference: the listener may destroy its context, and with it
    // this entry, while it runs.
    const std::shared_ptr<JSEventListener> listener = listener_;
    // A combo box's "change" (row, element): the element is the one the
    // listener's context keeps for the row.
    auto* combo = dynamic_cast<txcore::IComboBoxScriptView*>(&view);
    JScriptContext* context = listener->context();
    // The count is tested first, so the second argument is read only if it exists. With (3, empty)
    // from a combo box the function receives 3 and the item object for row 3; other events pass
    // through unchanged.
    if (!combo || !context || count != 2 || !arguments[1].isEmpty()) {
        listener->call(arguments, count);
        return;
    }
    v8::Isolate* isolate = context->isolate();
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> local = context->localContext();
    v8::Context::Scope contextScope(local);
    bool ok = false;
    const int row = arguments[0].toInt(&ok);
    // A row that does not convert to an integer gives undefined as the element, and no item is
    // looked up.
    v8::Local<v8::Value> argv[2] = {toScript(isolate, arguments[0]),
                                    ok ? jsComboItemObject(*context, *combo, row)
                                       : v8::Local<v8::Value>(v8::Undefined(isolate))};
    listener->call(2, argv);
}

ViewScriptListeners::ViewScriptListeners(JScriptContext& context, txcore::AppView* view)
    : context_(&context), view_(view)
{
    // Once the view is destroyed, add and forget find null here instead of a dangling pointer. The
    // callback captures this object, which is why the destructor disconnects it.
    if (view)
        destroyedConnection_ =
            view->destroyed().connect(this, [this](txcore::AppView*) { view_ = nullptr; });
}

ViewScriptListeners::~ViewScriptListeners()
{
    destroyedConnection_.disconnect();
}

// Returns a list that may be changed, or null when the event has none. A use count above one means
// a dispatch or a caller of list still holds it, so the map gets a copy and the holder's list
// stays as it was. The copy shares the entries themselves, so their addresses do not change.
std::shared_ptr<ViewScriptListeners::List>
ViewScriptListeners::privateList(const std::string& event)
{
    auto found = lists_.find(event);
    if (found == lists_.end())
        return nullptr;
    if (found->second.use_count() > 1)
        found->second = std::make_shared<List>(*found->second);
    return found->second;
}

// Duplicates are not filtered: adding a function twice makes two entries, and both get called. The
// returned pointer carries no ownership; the list keeps the entry alive.
JSViewListener* ViewScriptListeners::add(const std::string& event,
                                         std::shared_ptr<JSEventListener> listener,
                                         txcore::AppView* view)
{
    auto entry = std::make_shared<JSViewListener>(std::move(listener));
    std::shared_ptr<List> list = privateList(event);
    if (!list) {
        list = std::make_shared<List>();
        lists_.emplace(event, list);
    }
    list->push_back(entry);
    if (txcore::AppView* target = view ? view : view_)
        target->addScriptListener(korr::String::fromUtf8(event), entry.get());
    return entry.get();
}

void ViewScriptListeners::remove(const std::string& event, v8::Local<v8::Value> function)
{
    std::shared_ptr<List> list = privateList(event);
    if (!list || function.IsEmpty())
        return;
    // The kept entries first, in order; the removed ones stay whole for
    // the view to forget.
    const auto removed = std::stable_partition(list->begin(), list->end(),
                                               [&](const std::shared_ptr<JSViewListener>& entry) {
                                                   return !entry->listener()->holds(function);
                                               });
    // Removing f from (f, g, f) partitions it into g, then f and f, so both matches go. The view
    // is told before the erase, while the entries' addresses are still valid.
    forget(event, removed, list->end());
    list->erase(removed, list->end());
    // An event without listeners has no map entry, so list returns null for it.
    if (list->empty())
        lists_.erase(event);
}

void ViewScriptListeners::removeEvent(const std::string& event)
{
    const auto found = lists_.find(event);
    if (found == lists_.end())
        return;
    // This reference keeps the entries alive after the map lets go of them, until the view has
    // forgotten them.
    const std::shared_ptr<List> list = found->second;
    lists_.erase(found);
    forget(event, list->begin(), list->end());
}

void ViewScriptListeners::clear()
{
    // Swapping first leaves the table already empty while the view is being told, and the loop
    // runs over a map that nothing else can change.
    Map lists;
    lists.swap(lists_);
    for (auto& [event, list] : lists)
        forget(event, list->begin(), list->end());
}

void ViewScriptListeners::forget(const std::string& event, List::iterator first,
                                 List::iterator last)
{
    // The view lets go of them at once, not at its next event.
    if (!view_)
        return;
    const korr::String name = korr::String::fromUtf8(event);
    for (auto it = first; it != last; ++it)
        view_->removeScriptListener(name, it->get());
}

std::shared_ptr<const ViewScriptListeners::List>
ViewScriptListeners::list(const std::string& event) const
{
    const auto found = lists_.find(event);
    return found == lists_.end() ? nullptr : found->second;
}

void ViewScriptListeners::call(const std::string& event, const korr::Variant* arguments, int count)
{
    // The snapshot keeps list and entries alive while listeners add, remove or clear. One added
    // during the loop waits for the next event; one removed during it is still called this time.
    const std::shared_ptr<const List> listeners = list(event);
    if (!listeners)
        return;
    for (const auto& entry : *listeners)
        entry->listener()->call(arguments, count);
}
