#pragma once
// Conversions between script values and the application's values: texts,
// korr::Variant, vellora::Var and the automation VARIANT record.
//
// Script values to Variants are bounded: nesting deeper than
// kJSConvertMaxDepth, an object or array that contains itself, or more than
// kJSConvertMaxElements array elements and properties in all throw a script
// exception (the texts below). The functions that can fail return false with
// the exception pending. Variants to script values are bounded in depth
// alike: a deeper Variant gives undefined with the exception pending. Only
// the scripting host's own files include this.
#include "app/scripting/AutomationVariant.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "ecu/values/Var.h"

#include <v8.h>

#include <cstdint>
#include <string>

constexpr int kJSConvertMaxDepth = 64;
constexpr std::size_t kJSConvertMaxElements = 1048576;
inline constexpr const wchar_t* kJSConvertDepthMessage =
    L"Value nested too deeply to convert (more than 64 levels)";
inline constexpr const wchar_t* kJSConvertCycleMessage =
    L"Value contains itself and cannot be converted";

// Texts. Script strings are UTF-16; korr::String holds code points.
v8::Local<v8::String> toScriptString(v8::Isolate* isolate, const korr::String& text);
korr::String fromScriptString(v8::Isolate* isolate, v8::Local<v8::String> text);

// The engine's string conversion of any value in the context, copied as
// UTF-16 (korr::String) or encoded as UTF-8; false when it threw.
bool scriptToString(v8::Isolate* isolate, v8::Local<v8::Context> context,
                    v8::Local<v8::Value> value, korr::String& out);
bool scriptToUtf8(v8::Isolate* isolate, v8::Local<v8::Context> context,
                  v8::Local<v8::Value> value, std::string& out);

// Numbers as the engine converts them; false when the conversion threw.
bool scriptToInt(v8::Local<v8::Context> context, v8::Local<v8::Value> value, std::int32_t& out);
bool scriptToUInt(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                  std::uint32_t& out);

// number: double Var; string: Var::fromString; undefined: the undefined Var;
// null: 32-bit unsigned zero; anything else: its number conversion.
bool scriptToVar(v8::Isolate* isolate, v8::Local<v8::Context> context,
                 v8::Local<v8::Value> value, vellora::Var& out);

// array: list; other object (functions too): map of its own enumerable
// string-keyed properties (integer-like keys and symbols skipped); number:
// double; string: String; boolean: bool; else empty.
bool scriptToVariant(v8::Isolate* isolate, v8::Local<v8::Context> context,
                     v8::Local<v8::Value> value, korr::Variant& out);

// null: VT_NULL; undefined: VT_EMPTY; unsigned 32-bit integer: VT_UI4;
// other 32-bit integer: VT_I4; other number: VT_R8; boolean: VT_BOOL;
// string: VT_BSTR; else VT_EMPTY.
bool scriptToAutomationVariant(v8::Isolate* isolate, v8::Local<v8::Context> context,
                               v8::Local<v8::Value> value, korr::automation::Variant& out);

// Application values to script values.
v8::Local<v8::Value> toScript(v8::Isolate* isolate, const korr::String& text);
// Empty: null; null: undefined; lists and maps: new arrays and objects of
// own data properties (undefined past the depth bound, see above).
v8::Local<v8::Value> toScript(v8::Isolate* isolate, const korr::Variant& value);
v8::Local<v8::Value> toScript(v8::Isolate* isolate, const vellora::Var& value);
v8::Local<v8::Value> toScript(v8::Isolate* isolate, const korr::automation::Variant& value);
v8::Local<v8::Value> toScript(v8::Isolate* isolate, bool value);
v8::Local<v8::Value> toScript(v8::Isolate* isolate, std::int32_t value);
v8::Local<v8::Value> toScript(v8::Isolate* isolate, std::uint32_t value);
v8::Local<v8::Value> toScript(v8::Isolate* isolate, double value);
v8::Local<v8::Value> toScript(v8::Isolate* isolate, const std::string& utf8);
