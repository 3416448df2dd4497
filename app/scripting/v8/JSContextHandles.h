#pragma once
// The engine handles of a jscript::Context. Only the scripting host's own
// files include this (it brings in the engine's header).
#include "app/scripting/JSContext.h"

#include <v8.h>

namespace jscript {

struct ContextHandles
{
    v8::Global<v8::Context> context;
    v8::Global<v8::ObjectTemplate> globalTemplate;
};

// The context as a local handle (empty when it was never made).
inline v8::Local<v8::Context> localContext(const Context& context)
{
    return context.handles().context.Get(context.isolate());
}

// How many jscript::Contexts live in the isolate.
std::size_t liveContextCount(v8::Isolate* isolate);

// The jscript::Context of an engine context: the pointer in embedder-data
// slot 1, null for an engine context that holds none.
Context* contextOf(v8::Local<v8::Context> context);
// The jscript::Context in which an object was created; null when none.
Context* contextOfObject(v8::Local<v8::Object> object);

} // namespace jscript
