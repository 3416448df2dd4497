#pragma once
// The label view's text pipeline without windows.
//
// The label's text is stored as typed, with real line feeds and tabs. Its
// property shows the escaped form: a tab as "\t", a line feed as "\n", a
// backslash as "\\"; reading that form back turns "\n", "\t" and "\\" into
// their characters, drops a backslash and the character after it for any
// other pair, and drops a single trailing backslash.
//
// The shown text is the stored one with its placeholders expanded
// (LabelPlaceholderParser.h): "$$" becomes "$", a placeholder "$[name]" the
// units text the lookup gives for the name (nothing for an empty name or one
// the lookup does not know), the rest is copied unchanged, and so is
// everything from the character of code 128 or above that ended the scan on.
//
// Texts are bounded: every text the label takes (typed, loaded, set by a
// script) is cut to kMaxLabelTextLength characters before it is stored, so
// that the scan's cost stays small. Reentrant.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <functional>

namespace txcore {

// The most characters a label's text holds.
inline constexpr std::size_t kMaxLabelTextLength = 4096;

// The text cut to kMaxLabelTextLength characters.
korr::String boundLabelText(const korr::String& text);

korr::String escapeLabelText(const korr::String& text);
korr::String unescapeLabelText(const korr::String& text);

// The units text of a placeholder's name; empty: nothing is shown.
using LabelUnitsLookup = std::function<korr::String(const korr::String& name)>;

// The shown text. Without a lookup placeholders expand to nothing.
korr::String expandLabelText(const korr::String& text, const LabelUnitsLookup& lookup);

// Two names are the same when they have the same length and each pair of
// characters is equal after upper-casing (the wide-character classification
// of the current locale).
bool sameLabelName(const korr::String& a, const korr::String& b);

} // namespace txcore
