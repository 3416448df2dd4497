#pragma once
// Small utilities of the views: where a popup goes next to a rectangle, and
// the identifier made from a view's title. AppView's placeNear and
// makeIdentifier are these, applied to windows and displays.
//
// placeNearPosition: with the anchor's left, top, width and height (x, y, w,
// h), the work area (dx, dy, dw, dh) and the popup's size (pw, ph, each taken
// as at least 1), the popup goes above or below the anchor when the larger
// vertical space per popup height exceeds the larger horizontal space per
// popup width, otherwise left or right of it. Above or below, it starts at x
// or, when narrower than the popup, is centred on the anchor; it goes above
// (top y - ph) when there is less room below, else below (top y + h - 1).
// Left or right likewise: top y or centred when the anchor is lower than the
// popup, left x - pw when there is less room on the right, else x + w - 1.
// Then the position is clamped into the work area: left at most
// dx + dw - pw - 1, then at least dx (so the left edge stays visible when the
// popup is wider than the area); the same for the top.
//
// makeViewIdentifier: the first character stays when it is a letter, "_" or
// "$", each later one when it is a letter, a digit, "_", "$", "-" or ".";
// any other character becomes "_". Letters are those of Unicode (as the
// C.UTF-8 locale classifies and lowers them, whatever the program's own
// locale); every letter is lowered. The result is UTF-8. A text holding a
// surrogate code point raises korr::parsers::EncodingException "Can't UTF8 encode a
// UTF16 surrogate character" (one beyond U+10FFFF "Can't UTF8 encode
// codepoints larger than 0x10FFFF").
#include "core/foundation/base/String.h"

#include <string>
#include <wx/gdicmn.h>

namespace txcore {

wxPoint placeNearPosition(const wxRect& anchor, const wxRect& workArea, const wxSize& popupSize);

std::string makeViewIdentifier(const korr::String& text);

} // namespace txcore
