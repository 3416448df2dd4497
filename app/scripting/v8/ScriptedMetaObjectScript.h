#pragma once
// The script object of a ScriptedMetaObject, as the calibration tools'
// function scripts see it (usually as the global `object`):
//   getReal(x, y)         the real value of the site at column x, row y
//                         (undefined for a site outside the object);
//   setReal(value, x, y)  writes the real value there, recorded as changed by
//                         the user; true when the object accepted it.
// The indices are converted as integers, the value as an ECU value (a
// number, or a text with an optional type prefix). Fewer arguments raise
// "Invalid number of arguments. got %0, expected at least %1"; a handle that
// is gone "JSPrivateCast<%0> failed: Null internal field." and another
// object as receiver "JSPrivateCast<%0> failed: Invalid object type."
// (%0 the handle's class name).
//
// The object comes from a template of its own made for it (two internal
// fields), so no template slot is taken: a function script makes one per
// run. Main thread only, with the context entered; the scripting host's own
// files include this.
#include "app/scripting/JSContext.h"

#include <v8.h>

namespace txcore {

class ScriptedMetaObject;

// A new script object over the handle. When the engine makes none (its stack
// is exhausted, the run is being terminated) its exception is pending and
// JSPendingException unwinds.
v8::Local<v8::Object> newScriptedMetaObject(jscript::Context& context, ScriptedMetaObject& object);

// The same installed on the context's global object under the name (an own
// data property, whatever the script did to the global's prototypes). False
// when the global keeps a property of that name the script made
// unchangeable (a global `var`), or with the engine's exception pending when
// the engine made no object.
bool installScriptedMetaObject(jscript::Context& context, ScriptedMetaObject& object,
                               const char* name = "object");

} // namespace txcore
