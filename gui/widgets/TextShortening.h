#pragma once
// Fitting texts into a width in pixels by cutting characters and marking the
// cut with the ellipsis "…" (U+2026). One family cuts at the end of any text;
// shortenPath keeps a path's first component and its file name and cuts the
// directories between them from their start. They measure with the device
// context's current font (the caller sets it), or with any measure given as
// a function, which is what the overloads on a device context use.
// Main thread only (device contexts).
#include "core/foundation/base/String.h"

#include <functional>

#include <wx/gdicmn.h>

class wxDC;

namespace korr::gui::wx {

// The width in pixels of a text.
using TextWidth = std::function<int(const String&)>;

// The ellipsis character.
const String& ellipsisText();

// `text` followed by "…".
String appendEllipsis(const String& text);

// Shortens `text` in place to fit `maxWidth` pixels: a negative width empties
// it; otherwise characters are cut from the end behind "…" until the text
// fits, keeping at least one character in front of the ellipsis.
void ellipsizeEnd(String& text, int maxWidth, wxDC& dc);
void ellipsizeEnd(String& text, int maxWidth, const TextWidth& width);

// A shortened copy of `text`, whose measured size is `textSize`: the text
// itself when it fits or has at most one character, empty for a negative
// width.
String ellipsizedEnd(const String& text, wxSize textSize, int maxWidth, wxDC& dc);
String ellipsizedEnd(const String& text, wxSize textSize, int maxWidth, const TextWidth& width);

// The path shortened to `maxWidth`: its first component (up to and including
// the first separator) and its file name (from the last separator) are kept
// when they fit with the ellipsis; the characters between lose from their
// start. Empty for a negative width.
String shortenPath(const String& path, int maxWidth, wxDC& dc);
String shortenPath(const String& path, int maxWidth, const TextWidth& width);

// The position of the first character of `text` at or after `from` that is
// one of `characters`; -1 when there is none.
int findFirstOf(const String& text, const String& characters, int from = 0);
// The position of the last character of `text` at or before `from` (-1: the
// end) that is one of `characters`; -1 when there is none, for an empty text
// or an empty set.
int findLastOf(const String& text, const String& characters, int from = -1);

// The path separators: backslash and slash.
const String& pathSeparators();

} // namespace korr::gui::wx
