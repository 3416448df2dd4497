#pragma once
// Drawing a bitmap with an opacity over what a device context already shows:
// the destination rectangle is copied out of the context into a 24-bit
// bitmap, the source is blended into the copy by the pixel rules of
// OpacityBlend.h (premultiplied for a source deeper than 24 bits, plain RGB
// otherwise) and the copy is drawn back at the same place. The area drawn is
// the smaller of the bitmap and the rectangle; an invalid bitmap or an empty
// area draws nothing.
//
// The context must be one whose pixels can be read back (a memory context, a
// buffered paint context); on GTK 3 a window's own context cannot be read.
// Main thread only.

class wxBitmap;
class wxDC;
class wxRect;

namespace korr::gui::wx {

void drawBitmapBlended(const wxBitmap& bitmap, wxDC& dc, double opacity, const wxRect& rect);

// The same drawing, under the name the gauge views use.
inline void drawBitmapWithOpacity(const wxBitmap& bitmap, wxDC& dc, double opacity,
                                  const wxRect& rect)
{
    drawBitmapBlended(bitmap, dc, opacity, rect);
}

} // namespace korr::gui::wx
