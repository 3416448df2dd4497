#include "gui/graphics/StackBlur.h"

// g++ 12 takes the stack blur's buffer resizing for a use after free (its
// inlined pod_vector); the headers are AGG's own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
// agg_blur.h uses the renderer without including it.
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_rendering_buffer.h>

#include <agg2/agg_blur.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <wx/bitmap.h>

namespace korr::gui::wx {

// The GUI library's 32-bit pixels keep alpha in the fourth byte on every
// platform it runs on here, as the pixel rows do; the blur treats the four
// channels alike, so the colour order does not matter.
static_assert(wxAlphaPixelFormat::ALPHA == 3 && wxAlphaPixelFormat::SizePixel == 4);

void stackBlur(const PixelRows& rows, int radiusX, int radiusY)
{
    const unsigned rx = unsigned(std::clamp(radiusX, 0, 254));
    const unsigned ry = unsigned(std::clamp(radiusY, 0, 254));
    if ((rx == 0 && ry == 0) || !rows.data || rows.width <= 0 || rows.height <= 0)
        return;
    agg::rendering_buffer buffer(rows.data, unsigned(rows.width), unsigned(rows.height),
                                 int(rows.stride));
    agg::pixfmt_rgba32 pixels(buffer);
    agg::stack_blur_rgba32(pixels, rx, ry);
}

void blurBitmap(wxBitmap& image, int radiusX, int radiusY)
{
    if (!image.IsOk() || image.GetDepth() != 32)
        return;
    withBitmapPixels(image, [&](const PixelRows& rows) { stackBlur(rows, radiusX, radiusY); });
}

} // namespace korr::gui::wx
