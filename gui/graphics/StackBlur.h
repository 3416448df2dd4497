#pragma once
// Soft shadows: the graphics library's stack blur over 32-bit pixels with
// alpha, across (radiusX) and down (radiusY). Each radius is capped at 254; a
// radius of 0 or less leaves that direction alone. Pixels beyond the edges
// count as copies of the edge pixels.
//
// blurBitmap works on the raw pixels of a 32-bit bitmap with alpha and does
// nothing to any other bitmap. Any thread for pixel rows; the bitmap form on
// the main thread only.
#include "gui/graphics/PixelBuffers.h"

class wxBitmap;

namespace korr::gui::wx {

void stackBlur(const PixelRows& rows, int radiusX, int radiusY);
void blurBitmap(wxBitmap& image, int radiusX, int radiusY);

// Runs `paint` with the rows of a 32-bit bitmap's raw pixels (nothing for a
// bitmap without them).
template <class Paint>
void withBitmapPixels(wxBitmap& image, Paint&& paint);

} // namespace korr::gui::wx

#include <wx/rawbmp.h>

template <class Paint>
void korr::gui::wx::withBitmapPixels(wxBitmap& image, Paint&& paint)
{
    wxAlphaPixelData data(image);
    if (!data)
        return;
    wxAlphaPixelData::Iterator origin(data);
    paint(PixelRows{reinterpret_cast<std::uint8_t*>(origin.m_ptr), data.GetWidth(),
                    data.GetHeight(), data.GetRowStride()});
}
