#pragma once
// The close glyph of toasts and notifications: an "X" of two strokes in a
// 16-unit box, drawn on a transparent bitmap of `size` pixels.
#include <wx/bitmap.h>
#include <wx/colour.h>

namespace korr::gui::wx {

wxBitmap closeGlyph(int size, const wxColour& colour);

} // namespace korr::gui::wx
