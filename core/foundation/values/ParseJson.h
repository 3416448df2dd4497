#pragma once
// Relaxed JSON text (see JsonReader: comments, keys without quotes, a comma
// before "}", hexadecimal integers) to a Variant tree: an object becomes a
// Map, an array a List, a string a String, a number a double (read in the C
// locale whatever the process's locale; "0x1F" is 31), true and false Bools
// and null an Empty Variant. A repeated key keeps its last value.
//
// The text holds one object or array. Any other text throws
// korr::JsonParserException with the line (from 1) and the column (from 0)
// of the byte refused, or of the place just after the last byte when the
// text ends too early.
#include "core/foundation/json/JsonReader.h"
#include "core/foundation/values/Variant.h"

#include <string_view>

namespace korr {

// Fills `root`; on failure it holds what was read before the refusal.
void parseJson(std::string_view text, Variant& root);
Variant parseJson(std::string_view text);

namespace detail {
// The two readings behind parseJson, for the tests and the fuzz target that
// check they agree. The direct one reads the common case straight from the
// text and declines (false, the root untouched) whatever else it meets; the
// other reads through JsonReader's events and throws as parseJson does.
bool parseJsonDirect(std::string_view text, Variant& root);
void parseJsonByEvents(std::string_view text, Variant& root);
} // namespace detail

} // namespace korr
