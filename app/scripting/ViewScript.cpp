/*
 * Puts the application's views and windows within reach of scripts running in V8. A script call
 * enters through a static callback, which recovers the wrapped C++ object from its receiver,
 * converts the arguments and then works on the view's property model, on the page's view lookup or
 * on the context's listener registry. Views travel back to scripts through jsWrapView, which picks
 * the template of the view's kind. Listeners are registered by script id rather than by wrapper
 * object, so a view needs an id before scripts can listen to it. The template caches and the two
 * global installers at the end serve the code that sets up a context.
 */
#include "app/scripting/ViewScript.h"

#include "app/scripting/WindowScript.h"
#include "app/scripting/v8/JSEventListener.h"
#include "app/scripting/v8/ViewScriptListeners.h"
#include "app/scripting/v8/ViewScriptTypes.h"
#include "app/views/AppView.h"
#include "app/views/IWorkPage.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/widgets/Panel.h"

#include <wx/app.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <utility>

using txcore::AppView;

namespace {

// The property of the model whose id is `id`: depth first, a node before its
// children; null when there is none.
korr::Property* findPropertyById(const korr::PropertyNode* node, const korr::String& id)
{
    // Covers a model without a root as well as a null child, so the recursion needs no check of
    // its own before descending.
    if (!node)
        return nullptr;
    // A node may carry no property and merely group others; its children are still searched. If
    // two properties share an id, the first in this order wins and the later one cannot be reached
    // by id.
    if (korr::Property* p = node->property.get())
        if (p->id() == id)
            return p;
    for (const auto& child : node->children)
        if (korr::Property* found = findPropertyById(child.get(), id))
            return found;
    return nullptr;
}

// Returns a plain pointer while the local model reference ends with the call, so the result is
// good only as long as the view or another owner holds the model. Use it at once and look it up
// again after anything that may rebuild the properties.
korr::Property* findViewProperty(AppView& view, const korr::String& id)
{
    const std::shared_ptr<korr::PropertyModel> model = view.propertyModel();
    return model ? findPropertyById(model->root(), id) : nullptr;
}

// Must not return: the callers dereference their null-checked property right after calling it,
// without an else branch.
[[noreturn]] void unknownProperty(v8::Isolate* isolate)
{
    raiseScriptException(isolate, korr::translate(korr::String(L"Unknown Property")));
}

// The text of a named-property callback's name; false for a symbol.
bool nameText(v8::Isolate* isolate, v8::Local<v8::Name> name, korr::String& out)
{
    // Symbols reach property callbacks as names too, for example when script converts an object to
    // a primitive. They can never be a property or view id.
    if (!name->IsString())
        return false;
    out = fromScriptString(isolate, name.As<v8::String>());
    return true;
}

// Event names stay UTF-8 std::string from here to the listener registry, unlike property ids,
// which are korr::String.
std::string eventText(const JSCall& call, int i)
{
    return call.utf8(i);
}

// ---- View members -------------------------------------------------------------------

void TxJs_View_enabled_get(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    // A view without a window reads as disabled. wxWidgets also reports a window as disabled while
    // one of its parents is, so a script may set true and still read false.
    jsGetter<AppView>(info, [](AppView& view, const JSCall& call) {
        wxWindow* window = view.window();
        call.result(window != nullptr && window->IsEnabled());
    });
}

void TxJs_View_enabled_set(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                           const v8::PropertyCallbackInfo<void>& info)
{
    // The assigned value is presented as argument 0, so the setter converts it with the same calls
    // as a method does.
    jsSetter<AppView>(value, info, [](AppView& view, const JSCall& call) {
        const bool on = call.toBool(0);
        if (wxWindow* window = view.window()) {
            window->Enable(on);
            window->Refresh();
            // The frame's commands follow at the next idle time.
            wxWakeUpIdle();
        }
    });
}

void TxJs_View_getViewProperty(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // An unknown id raises an error here, whereas reading the same name as a plain member of the
    // view gives undefined. Scripts that want a misspelt id reported use this call.
    jsMethod<AppView>(info, 1, [](AppView& view, const JSCall& call) {
        korr::Property* p = findViewProperty(view, call.string(0));
        if (!p)
            unknownProperty(call.isolate());
        call.result(p->value());
    });
}

void TxJs_View_setViewProperty(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<AppView>(info, 2, [](AppView& view, const JSCall& call) {
        const korr::String id = call.string(0);
        // Both arguments are converted before the property is looked up. Conversion can run script
        // code that changes the view, and a property pointer fetched earlier might then be stale.
        const korr::Variant value = call.variant(1);
        korr::Property* p = findViewProperty(view, id);
        if (!p)
            unknownProperty(call.isolate());
        p->setValue(value);
    });
}

void TxJs_View_getViewProperties(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    // A view without a property model yields an empty variant, not an error.
    jsMethod<AppView>(info, 0, [](AppView& view, const JSCall& call) {
        const std::shared_ptr<korr::PropertyModel> model = view.propertyModel();
        call.result(model ? model->toVariant() : korr::Variant());
    });
}

void TxJs_View_on(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<AppView>(info, 2, [&info](AppView& view, const JSCall& call) {
        const std::string event = eventText(call, 0);
        // The bool result can be dropped: when it is false, a JavaScript error is already pending
        // on the isolate and surfaces in the script once this callback returns. The same holds for
        // the removal calls below.
        jsScriptContext(call).addViewListener(&view, info.Holder(), event, call.value(1));
    });
}

void TxJs_View_removeListener(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<AppView>(info, 2, [](AppView& view, const JSCall& call) {
        const std::string event = eventText(call, 0);
        jsScriptContext(call).removeViewListener(&view, event, call.value(1));
    });
}

void TxJs_View_removeAllListeners(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<AppView>(info, 0, [](AppView& view, const JSCall& call) {
        JScriptContext& context = jsScriptContext(call);
        // Any argument, undefined too, names one event.
        if (call.count() == 0)
            context.removeAllViewListeners(&view);
        else
            context.removeViewListeners(&view, eventText(call, 0));
    });
}

// The listener calls take at most this many values; more is refused rather
// than cut short without a word.
constexpr int kMaxListenerValues = 32;

void TxJs_View_callListener(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<AppView>(info, 1, [](AppView& view, const JSCall& call) {
        const std::string event = eventText(call, 0);
        // The event name takes one of the arguments. With 33 arguments there are 32 values, which
        // pass; with 34 there are 33, which are refused before any listener runs.
        if (call.count() - 1 > kMaxListenerValues)
            raiseScriptException(call.isolate(),
                                 korr::translate(korr::String(L"Too many arguments")));
        std::vector<korr::Variant> values;
        // Relies on the minimum of one argument asked for above: with a count of 0 the subtraction
        // would give -1, and the cast would turn that into a huge size.
        values.reserve(std::size_t(call.count() - 1));
        for (int i = 1; i < call.count(); ++i)
            values.push_back(call.variant(i));
        jsScriptContext(call).callViewListeners(&view, event, values);
    });
}

// Named properties: the view's properties by id, for names the object and
// its prototypes do not have.
void TxJs_View_named_get(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    korr::String id;
    // Returning without setting a return value tells V8 that the name was not handled, so the
    // normal lookup goes on and script sees undefined. Each early return in the named callbacks
    // below uses this.
    if (!nameText(isolate, name, id))
        return;
    int fields = 0;
    JSWrapperLink* link = jsReceiverLink(isolate, info.Holder(), fields);
    // A wrapper can outlive its view. Once the target is gone, its named properties simply stop
    // existing instead of raising errors.
    if (fields < 1 || !link || !link->target())
        return;
    jsGuard(isolate, [&] {
        auto* view = jsPrivateCastLink<AppView>(isolate, link, fields);
        if (!view)
            return;
        if (korr::Property* p = findViewProperty(*view, id))
            info.GetReturnValue().Set(toScript(isolate, p->value()));
    });
}

void TxJs_View_named_set(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                         const v8::PropertyCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    korr::String id;
    if (!nameText(isolate, name, id))
        return;
    int fields = 0;
    JSWrapperLink* link = jsReceiverLink(isolate, info.Holder(), fields);
    if (fields < 1 || !link || !link->target())
        return;
    jsGuard(isolate, [&] {
        auto* view = jsPrivateCastLink<AppView>(isolate, link, fields);
        if (!view)
            return;
        // The first lookup only decides whether the name belongs to the view. If it does not, the
        // assignment falls through and V8 stores an ordinary property on this one wrapper, which
        // another wrapper of the same view does not show.
        korr::Property* p = findViewProperty(*view, id);
        if (!p)
            return;
        // Wraps the single value as a one-argument call, so it goes through the same variant
        // conversion as the arguments of setViewProperty.
        JSCall call(isolate, nullptr, &value, 1, nullptr);
        const korr::Variant converted = call.variant(0);
        // Converting may have run script code that changed the view.
        if (korr::Property* again = findViewProperty(*view, id)) {
            again->setValue(converted);
            // Setting the return value marks the assignment as handled. Without it V8 would also
            // create an ordinary property of that name, and because the handler does not mask
            // existing names, later reads would get that stored copy instead of the view's
            // property.
            info.GetReturnValue().Set(value);
        }
    });
}

// ---- Window members -----------------------------------------------------------------

namespace {

// A page's view found by `find` from the call's one text, wrapped; null when none.
void findPageView(const v8::FunctionCallbackInfo<v8::Value>& info,
                  AppView* (txcore::IWorkPage::*find)(const korr::String&))
{
    // The lookup arrives as a member pointer, so searching by title and by script id share the
    // argument handling, the null result and the wrapping.
    jsMethod<txcore::IWorkPage>(info, 1, [find](txcore::IWorkPage& page, const JSCall& call) {
        AppView* view = (page.*find)(call.string(0));
        if (!view) {
            call.resultNull();
            return;
        }
        call.setResult(jsWrapView(jsScriptContext(call), view));
    });
}

} // namespace

void TxJs_Window_findViewByTitle(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    findPageView(info, &txcore::IWorkPage::findViewByTitle);
}

void TxJs_Window_findViewByID(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    findPageView(info, &txcore::IWorkPage::findViewByScriptId);
}

void TxJs_Window_setRefreshTimer(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    jsMethod<txcore::IWorkPage>(info, 1, [](txcore::IWorkPage&, const JSCall& call) {
        JScriptContext& context = jsScriptContext(call);
        v8::Local<v8::Value> value = call.value(0);
        // Anything but a function, null and undefined included, clears the callback; that is how a
        // script stops its timer.
        if (!value->IsFunction()) {
            context.setAnimationCallback(nullptr);
            return;
        }
        // The global handle keeps the function alive after this call's local handles are gone. It
        // sits in a shared pointer because a v8::Global can be moved but not copied, and the
        // lambda has to stay copyable.
        auto function =
            std::make_shared<v8::Global<v8::Function>>(call.isolate(), value.As<v8::Function>());
        JScriptContext* target = &context;
        // The context owns the callback: it lives no longer than the context.
        context.setAnimationCallback([target, function] {
            // The callback runs outside any script call, so it has to enter the context and open a
            // handle scope itself before it creates a local handle.
            JScriptContextScope scope(*target);
            v8::Isolate* isolate = target->isolate();
            v8::HandleScope handles(isolate);
            target->call(function->Get(isolate), v8::Undefined(isolate), 0, nullptr);
        });
    });
}

void TxJs_Window_named_get(v8::Local<v8::Name> name,
                           const v8::PropertyCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    korr::String id;
    // The empty name is left out because an empty script id stands for a view that has none.
    if (!nameText(isolate, name, id) || id.empty())
        return;
    int fields = 0;
    JSWrapperLink* link = jsReceiverLink(isolate, info.Holder(), fields);
    // The owner is needed here, unlike in the view's getter, because wrapping the found view takes
    // the script context that the window's wrapper belongs to.
    if (fields < 1 || !link || !link->target() || !link->owner)
        return;
    jsGuard(isolate, [&] {
        auto* page = jsPrivateCastLink<txcore::IWorkPage>(isolate, link, fields);
        auto* context = dynamic_cast<JScriptContext*>(link->owner);
        if (!page || !context)
            return;
        // Looked up afresh on each read, so the name follows whichever view holds the id at that
        // moment.
        if (AppView* view = page->findViewByScriptId(id))
            info.GetReturnValue().Set(jsWrapView(*context, view));
    });
}

void TxJs_Window_named_set(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                           const v8::PropertyCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    korr::String id;
    // Plain values take the ordinary path: win.count = 5 just stores a number on the window
    // object, while win.gauge = view gives that view the script id "gauge".
    if (!nameText(isolate, name, id) || !value->IsObject())
        return;
    v8::Local<v8::Object> object = value.As<v8::Object>();
    // Only script objects of the application (two internal fields) are
    // taken; any other object becomes an ordinary property.
    if (object->InternalFieldCount() != 2 || !jsWrapperLink(object))
        return;
    int fields = 0;
    JSWrapperLink* link = jsReceiverLink(isolate, info.Holder(), fields);
    if (fields < 1 || !link || !link->target())
        return;
    jsGuard(isolate, [&] {
        // The cast result is not kept; it only confirms that the receiver really wraps a page
        // before the view is renamed.
        if (!jsPrivateCastLink<txcore::IWorkPage>(isolate, link, fields))
            return;
        auto* view = JSPrivateCast<AppView>(isolate, object);
        if (!view)
            return;
        view->setScriptId(id.toUtf8());
        // Marks the assignment as handled so that no ordinary property is stored. Later reads of
        // the name then reach the getter and find the view by its id.
        info.GetReturnValue().Set(value);
    });
}

void addNamedHandler(v8::Local<v8::ObjectTemplate> t, v8::GenericNamedPropertyGetterCallback get,
                     v8::GenericNamedPropertySetterCallback set)
{
    // With kNonMasking the handlers run only for names missing from the object and its prototypes,
    // so registered members win: a view property with the id "on" is reachable through
    // getViewProperty but not as view.on. No enumerator is given, so for...in does not list the
    // names served here.
    t->SetHandler(v8::NamedPropertyHandlerConfiguration(
        get, set, nullptr, nullptr, nullptr, nullptr, nullptr, v8::Local<v8::Value>(),
        static_cast<v8::PropertyHandlerFlags>(
            static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
            static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings))));
}

// The error objects of the listener checks, thrown into the running script.
bool failCheck(v8::Isolate* isolate, const wchar_t* text)
{
    // Schedules the JavaScript error without unwinding C++, unlike raiseScriptException. Callers
    // must therefore return straight away on false and make no further script calls.
    isolate->ThrowException(
        v8::Exception::Error(toScriptString(isolate, korr::translate(korr::String(text)))));
    return false;
}

// Shared gate of the add and remove calls. It fills id, which the callers use as the registry key,
// and reports the first failure in the order view, script id, event name. A null event skips the
// last check, for calls that concern all events.
bool checkListenerView(v8::Isolate* isolate, AppView* view, const std::string* event,
                       std::string& id)
{
    if (!view)
        return failCheck(isolate, L"View object is null");
    id = view->scriptId();
    if (id.empty())
        return failCheck(isolate, L"Object has no script ID");
    if (event && event->empty())
        return failCheck(isolate, L"Event name is empty");
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Script types
// ---------------------------------------------------------------------------
void JSViewScriptType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    jsAddAccessor(isolate, t, "enabled", &TxJs_View_enabled_get, &TxJs_View_enabled_set);
    jsAddMethod(isolate, t, "getViewProperty", &TxJs_View_getViewProperty);
    jsAddMethod(isolate, t, "setViewProperty", &TxJs_View_setViewProperty);
    jsAddMethod(isolate, t, "getViewProperties", &TxJs_View_getViewProperties);
    jsAddMethod(isolate, t, "on", &TxJs_View_on);
    jsAddMethod(isolate, t, "removeListener", &TxJs_View_removeListener);
    jsAddMethod(isolate, t, "removeAllListeners", &TxJs_View_removeAllListeners);
    jsAddMethod(isolate, t, "callListener", &TxJs_View_callListener);
    // Goes on the same template as the members above; those keep precedence over view properties
    // of the same name.
    addNamedHandler(t, &TxJs_View_named_get, &TxJs_View_named_set);
}

void JSWindowScriptType::registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    jsAddMethod(isolate, t, "findViewByTitle", &TxJs_Window_findViewByTitle);
    jsAddMethod(isolate, t, "findViewByID", &TxJs_Window_findViewByID);
    jsAddMethod(isolate, t, "setRefreshTimer", &TxJs_Window_setRefreshTimer);
    addNamedHandler(t, &TxJs_Window_named_get, &TxJs_Window_named_set);
}

JScriptContext& jsScriptContext(const JSCall& call)
{
    // The call's own context is tried first, then the one belonging to the V8 context currently
    // running. The final dereference depends on raiseScriptException not returning.
    auto* context = dynamic_cast<JScriptContext*>(call.context());
    if (!context)
        context = dynamic_cast<JScriptContext*>(jscript::contextOf(call.current()));
    if (!context)
        raiseScriptException(call.isolate(), korr::translate(korr::String(L"Invalid context")));
    return *context;
}

namespace {

// Finds the object whose lifetime the script wrapper tracks. Null comes back for a null view, and
// also when the cast fails and the view's window is missing or is not a Panel; jsWrapView turns
// the latter case into a script error.
korr::GuardedObject* viewGuardedObject(AppView* view)
{
    if (!view)
        return nullptr;
    if (auto* guarded = dynamic_cast<korr::GuardedObject*>(view))
        return guarded;
    // A view that is also a scriptable object (a value-scripted control)
    // holds two guarded-object parts, its panel's and its script owner's, so
    // the cast above is ambiguous. The panel's is the view's owner: the one
    // its connections and the scripts' wrappers follow.
    return dynamic_cast<korr::gui::wx::Panel*>(view->window());
}

} // namespace

// Creates a new script object on each call, so two lookups of one view give wrappers that are not
// === to each other. State that must survive between lookups belongs in the view or the context,
// not on the wrapper. A null view becomes script null.
v8::Local<v8::Value> jsWrapView(JScriptContext& context, AppView* view)
{
    v8::Isolate* isolate = context.isolate();
    if (!view)
        return v8::Null(isolate);
    auto* guarded = viewGuardedObject(view);
    if (!guarded)
        raiseScriptException(isolate, korr::String(L"Could not cast AppView to GuardedObject"));
    // A view whose kind supplies no template of this type falls back to the general view template
    // and still offers the common members.
    auto* shape = dynamic_cast<JSViewTemplate*>(view->scriptTemplate(context));
    v8::Local<v8::ObjectTemplate> t =
        shape ? shape->handle.Get(isolate) : context.templates().get<JSViewScriptType>();
    v8::Local<v8::Object> object;
    // An empty result means V8 already holds a pending JavaScript exception. The C++ exception
    // only unwinds to the guard and must not raise a second error over it.
    if (!t->NewInstance(context.localContext()).ToLocal(&object))
        throw JSPendingException();
    wrapGuardedObject(object, guarded);
    return object;
}

// ---------------------------------------------------------------------------
// JScriptContext: the view listener registry and the kinds' templates
// ---------------------------------------------------------------------------
bool JScriptContext::addViewListener(AppView* view, v8::Local<v8::Object>, const std::string& event,
                                     v8::Local<v8::Value> callback)
{
    std::string id;
    if (!checkListenerView(isolate(), view, &event, id))
        return false;
    // Indexing creates an empty slot for an id seen for the first time, which the next check
    // fills. The reference points into the registry, so nothing may erase this entry before the
    // last use below.
    std::shared_ptr<ViewScriptListeners>& entry = viewListeners()[korr::String::fromUtf8(id)];
    // The listeners of a view that died under this id reach no view any
    // more: a new view of the id starts afresh.
    if (!entry || !entry->view())
        entry = std::make_shared<ViewScriptListeners>(*this, view);
    // A function listens at most once per event and script id.
    if (const auto list = entry->list(event))
        for (const auto& listener : *list)
            if (listener->listener()->holds(callback))
                return true;
    // The view is handed over as well, since the entry may have been made for another live view
    // that uses the same id.
    entry->add(event, std::make_shared<JSEventListener>(isolate(), callback), view);
    return true;
}

bool JScriptContext::removeViewListener(AppView* view, const std::string& event,
                                        v8::Local<v8::Value> callback)
{
    std::string id;
    if (!checkListenerView(isolate(), view, &event, id))
        return false;
    // Uses find rather than indexing so that removing never creates an entry. Removing something
    // that was not registered still returns true; false is kept for the failed checks, which leave
    // a script error pending.
    const auto found = viewListeners().find(korr::String::fromUtf8(id));
    if (found != viewListeners().end())
        found->second->remove(event, callback);
    return true;
}

bool JScriptContext::removeViewListeners(AppView* view, const std::string& event)
{
    std::string id;
    if (!checkListenerView(isolate(), view, &event, id))
        return false;
    const auto found = viewListeners().find(korr::String::fromUtf8(id));
    if (found != viewListeners().end())
        found->second->removeEvent(event);
    return true;
}

bool JScriptContext::removeAllViewListeners(AppView* view)
{
    std::string id;
    if (!checkListenerView(isolate(), view, nullptr, id))
        return false;
    const auto found = viewListeners().find(korr::String::fromUtf8(id));
    // Empties the listener set but leaves its entry in the registry, ready for the next
    // registration under this id.
    if (found != viewListeners().end())
        found->second->clear();
    return true;
}

bool JScriptContext::callViewListeners(AppView* view, const std::string& event,
                                       const std::vector<korr::Variant>& values)
{
    // An empty list is fine: the count is 0 and the data pointer is then not to be read.
    return emitViewEvent(view, event, values.data(), int(values.size()));
}

v8::Local<v8::Value> JScriptContext::keptViewValue(const void* view, int slot)
{
    if (!keptViewValues_)
        return {};
    // The address alone is not enough to identify a view, because a new object may be allocated
    // where a dead one was. The validity check on the guarded reference keeps the old object's
    // value from being returned for it.
    for (const auto& e : keptViewValues_->entries)
        if (e.key == view && e.slot == slot && e.view.isValid())
            return e.value.Get(isolate());
    return {};
}

// Stores one script value per view and slot, replacing an earlier one. The key is the address of
// the GuardedObject part; keptViewValue compares raw addresses, so it must be given that same
// pointer, as another base of the same view can have a different address.
void JScriptContext::keepViewValue(const korr::GuardedObject* view, int slot,
                                   v8::Local<v8::Value> value)
{
    if (!keptViewValues_)
        keptViewValues_ = std::make_unique<KeptViewValues>();
    // Has to come before the search: the loop below matches on address and slot without checking
    // that the entry's view is still alive.
    keptViewValues_->prune();
    for (auto& e : keptViewValues_->entries)
        if (e.key == view && e.slot == slot) {
            e.value.Reset(isolate(), value);
            return;
        }
    KeptViewValues::Entry entry;
    entry.view = view;
    entry.key = view;
    entry.slot = slot;
    entry.value.Reset(isolate(), value);
    keptViewValues_->entries.push_back(std::move(entry));
}

txcore::IViewScriptTemplate* JScriptContext::kindTemplate(txcore::ViewScriptKind kind)
{
    // The general view template is held separately, so the vector's slot for this kind is not
    // filled here.
    if (kind == txcore::ViewScriptKind::View)
        return viewTemplate();
    const auto index = static_cast<std::size_t>(kind);
    // The enum value is the index. On an empty vector, a kind of value 5 grows it to 6 slots, and
    // the other 5 stay null until asked for. Growing moves only the owning pointers, so template
    // pointers returned earlier stay valid.
    if (kindTemplates_.size() <= index)
        kindTemplates_.resize(index + 1);
    if (!kindTemplates_[index]) {
        v8::HandleScope handles(isolate());
        kindTemplates_[index] =
            std::make_unique<JSViewTemplate>(isolate(), jsViewKindTemplate(*this, kind));
    }
    return kindTemplates_[index].get();
}

// ---------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------
namespace txcore {

namespace {

// Skips an empty value or a failed key. Check() ends the process if the assignment itself fails,
// so a context must be entered and usable before this is called.
void setGlobal(JScriptContext& context, const char* name, v8::Local<v8::Value> value)
{
    v8::Isolate* isolate = context.isolate();
    const v8::Local<v8::Context> local = context.localContext();
    v8::Local<v8::String> key;
    if (!value.IsEmpty() && v8::String::NewFromUtf8(isolate, name).ToLocal(&key))
        local->Global()->Set(local, key, value).Check();
}

} // namespace

// Runs from application code with no script on the stack, hence its own context and handle scopes.
// If the object cannot be created, the global is left unset and the caller is not told.
void installWindowGlobal(JScriptContext& context, const char* name, wxWindow* window)
{
    v8::Isolate* isolate = context.isolate();
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    // Works together with the catch below: the C++ catch stops the unwinding, and the TryCatch
    // discards the JavaScript exception that would otherwise stay pending on the isolate.
    v8::TryCatch tryCatch(isolate);
    try {
        v8::Local<v8::Object> object = jsNewInstance<JSWindowScriptType>(context);
        wrapWindow(object, window);
        setGlobal(context, name, object);
    } catch (const JSPendingException&) {
    }
}

void installViewGlobal(JScriptContext& context, const char* name, AppView* view)
{
    v8::Isolate* isolate = context.isolate();
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    v8::TryCatch tryCatch(isolate);
    try {
        // A null view still defines the global, with the value null, so scripts can test the name
        // without a reference error.
        setGlobal(context, name, jsWrapView(context, view));
    } catch (const JSPendingException&) {
    }
}

} // namespace txcore
