#pragma once
// Private to the scripting host's sources (it includes the engine): the
// script types of windows, views and the view kinds, the scope, the wizard
// page and the sequencer, and the wrapping of a view with its kind's type.
//
// A view's script object is a new instance of the template its view answers
// (AppView::scriptTemplate), wrapped around the view as a guarded object:
// every lookup makes a new object, and an object kept past its view reads as
// dead. Main thread only, inside a script call.
#include "app/scripting/JScriptContext.h"
#include "app/scripting/v8/JSBinding.h"
#include "app/views/ViewScripting.h"
#include "core/foundation/base/GuardedObject.h"

#include <v8.h>

#include <algorithm>
#include <vector>

namespace txcore {
class AppView;
class IComboBoxScriptView;
} // namespace txcore

// The template handed to views.
class JSViewTemplate : public txcore::IViewScriptTemplate
{
public:
    JSViewTemplate(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t) : handle(isolate, t) {}
    v8::Global<v8::ObjectTemplate> handle;
};

// `View`: enabled, the view's properties, its script listeners, and its
// properties by id as named properties of the object.
struct JSViewScriptType
{
    static constexpr int kTemplateSlot = JSTemplateSlot::View;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t);
};

// `Window`: a work page's views by title and script id, and the refresh
// callback on the animation tick.
struct JSWindowScriptType
{
    static constexpr int kTemplateSlot = JSTemplateSlot::Window;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t);
};

// The template of a view kind (the view kinds' own members after View's).
v8::Local<v8::ObjectTemplate> jsViewKindTemplate(JScriptContext& context,
                                                 txcore::ViewScriptKind kind);

// The element a combo box view's row was made from, as the context keeps
// it since the last write of `items`; undefined for a row without one.
v8::Local<v8::Value> jsComboItemObject(JScriptContext& context, txcore::IComboBoxScriptView& view,
                                       int row);

// A new script object of the view's kind wrapping it; null for no view.
// "Could not cast AppView to GuardedObject" for a view that is no guarded
// object.
v8::Local<v8::Value> jsWrapView(JScriptContext& context, txcore::AppView* view);

// The receiver's JScriptContext; "Invalid context" unwinds without one.
JScriptContext& jsScriptContext(const JSCall& call);

// The script values a context keeps for views (JScriptContext::keepViewValue).
struct JScriptContext::KeptViewValues
{
    struct Entry
    {
        korr::GuardedPtr<const korr::GuardedObject> view;
        const void* key = nullptr;
        int slot = 0;
        v8::Global<v8::Value> value;
    };
    std::vector<Entry> entries;

    void prune()
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return !e.view.isValid(); }),
                      entries.end());
    }
};
