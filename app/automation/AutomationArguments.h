#pragma once
// The arguments of automation methods: the options argument and its
// readers, the file-options word taken from it or from an ITXv4FileOptions,
// the conversions between automation VARIANTs and korr::Variant, and the
// "deferred" path that moves work out of the call.
//
// An options argument designates an options object when it is VT_DISPATCH
// or VT_DISPATCH|VT_BYREF with a non-null object; anything else (VT_EMPTY,
// an omitted argument, a null object) designates none and every option
// takes its default. An option is read by name (GetIDsOfNames and a
// property get, locale LOCALE_SYSTEM_DEFAULT); a failing lookup or read, a
// VT_UNKNOWN value or a failed conversion leave the option absent. Reading
// never fails the calling method.
//
// The file-options word of an options argument starts from 6 and reads
// "allowFileOverwrite", "silentFileOverwrite", "discardModifiedFiles",
// "promptSaveModified" and "updateRecentFiles" in bit order, each defaulting
// to its bit's current state.
//
// korr::Variant numbers Empty 0 and Null 1; the conversions go by meaning
// (VT_NULL is Null, VT_EMPTY and the types without a counterpart are
// Empty), and an absent value option reads as Null.
//
// Main thread.
#include "app/automation/ComInterfaces.h"
#include "app/scripting/AutomationVariant.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"

#include <functional>
#include <optional>

namespace korr::automation {

// The options object of an argument (no reference added), or null.
ComDispatch* optionsObject(const Variant& options);

// True exactly when the property converts to VARIANT_TRUE (-1).
bool readBoolOption(const Variant& options, const wchar_t* name, bool defaultValue);
// The property as text; empty when absent.
String readTextOption(const Variant& options, const wchar_t* name);
// The property as a korr::Variant; Null when absent.
korr::Variant readValueOption(const Variant& options, const wchar_t* name);
// The same, telling whether it was present (a property holding VT_NULL is).
bool readValueOption(const Variant& options, const wchar_t* name, korr::Variant& value);
// The file-options word of an options argument (6 without an object).
unsigned readFileOptionsWord(const Variant& options);
// Bits 1, 2, 4 and 8 from the object's properties (each set when not 0); 6
// for null.
unsigned fileOptionsWordOf(ITXv4FileOptions* options);

// A text argument: its characters; a null BSTR is the empty text.
String textArgument(const Variant& value);

korr::Variant toKorrVariant(const Variant& value);
Variant toAutomationVariant(const korr::Variant& value);

// The "deferred" path. Without `deferred` the work runs now; with it, it is
// posted to the main thread's message-delegate server and the call answers
// S_OK at once. The work posted opens its own automation scope and, when a
// word is given, installs it; it is skipped when `targetAlive` (if given)
// says its target went meanwhile. Everything the work needs must be copied
// into it: it runs after the call returned.
HRESULT runOrDefer(bool deferred, std::function<HRESULT()> work,
                   std::optional<unsigned> fileOptions = std::nullopt,
                   std::function<bool()> targetAlive = {});

} // namespace korr::automation
