/*
 * Links a two-field object to a window inside the entered context, then publishes it as a global
 * under the caller's name.
 */
#include "app/scripting/WindowScript.h"

#include "app/scripting/JScriptContext.h"
#include "app/scripting/v8/JSBinding.h"

#include <v8.h>

namespace txcore {

void installWindowGlobal(JScriptContext& context, const char* name, wxWindow* window)
{
    v8::Isolate* isolate = context.isolate();
    JScriptContextScope scope(context);
    v8::HandleScope handles(isolate);
    const v8::Local<v8::Context> local = context.localContext();
    const v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate);
    shape->SetInternalFieldCount(2);
    v8::Local<v8::Object> object;
    v8::Local<v8::String> key;
    // If the object or the key can't be made, this returns before the window is linked or the
    // global set.
    if (!shape->NewInstance(local).ToLocal(&object) ||
        !v8::String::NewFromUtf8(isolate, name).ToLocal(&key))
        return;
    wrapWindow(object, window);
    local->Global()->Set(local, key, object).Check();
}

} // namespace txcore
