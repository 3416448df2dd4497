#pragma once
// The bold variant of a font from one small process-wide cache, so that
// drawing many bold grid cells does not make a font each time. The cache
// keeps the eight most recently used fonts with their bold copies; two fonts
// are the same entry when they share the same font data (a copy of a font
// is the same entry, an equal font made separately is not). Main thread
// only (painting).
class wxFont;

namespace korr::gui::wx {

// The bold (weight 700) copy of `font`, the same font data for as long as
// the font stays in the cache. An invalid font is answered as it is.
wxFont boldFont(const wxFont& font);

} // namespace korr::gui::wx
