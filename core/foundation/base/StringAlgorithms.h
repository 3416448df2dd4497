#pragma once
// Small editing operations on wide text used by the XML escaping code.
#include "core/foundation/base/String.h"

namespace korr {

// Replaces every occurrence of `from`, left to right without overlap,
// continuing after each inserted replacement. Returns the number of
// replacements, or -1 (text unchanged) when `from` does not occur or is empty.
int replaceAll(String& text, const String& from, const String& to);

// Removes every space that directly follows a space; other white space stays.
void collapseSpaces(String& text);

} // namespace korr
