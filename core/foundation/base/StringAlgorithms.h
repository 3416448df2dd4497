#pragma once
// Small editing operations on wide text used by the XML escaping code, and
// the one trimming rule for names read from files.
#include "core/foundation/base/String.h"

#include <string_view>

namespace korr {

// Replaces every occurrence of `from`, left to right without overlap,
// continuing after each inserted replacement. Returns the number of
// replacements, or -1 (text unchanged) when `from` does not occur or is empty.
int replaceAll(String& text, const String& from, const String& to);

// Removes every space that directly follows a space; other white space stays.
void collapseSpaces(String& text);

// The view without leading white space (iswspace, and U+200B zero width
// space), cut at its first NUL, then without trailing white space. Blank or
// empty text gives an empty view.
std::wstring_view trimmed(std::wstring_view text);
std::u16string_view trimmed(std::u16string_view text);

} // namespace korr
