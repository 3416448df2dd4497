#include "gui/graphics/DrawBitmapBlended.h"

#include "gui/graphics/OpacityBlend.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace korr::gui::wx {

void drawBitmapBlended(const wxBitmap& bitmap, wxDC& dc, double opacity, const wxRect& rect)
{
    if (!bitmap.IsOk())
        return;
    const int width = std::min(bitmap.GetWidth(), rect.width);
    const int height = std::min(bitmap.GetHeight(), rect.height);
    if (width <= 0 || height <= 0)
        return;

    // The pixels under the rectangle, as 3 bytes a pixel.
    wxBitmap below(width, height, 24);
    {
        wxMemoryDC memory(below);
        memory.Blit(0, 0, width, height, &dc, rect.x, rect.y);
    }
    wxImage target = below.ConvertToImage();
    PixelArea destination{target.GetData(), std::ptrdiff_t(target.GetWidth()) * 3,
                          target.GetWidth(), target.GetHeight()};

    const wxImage source = bitmap.ConvertToImage();
    const unsigned char* rgb = source.GetData();
    const std::ptrdiff_t sourceWidth = source.GetWidth();
    if (bitmap.GetDepth() > 24) {
        // The image keeps the alpha apart and unmultiplied: put the pixels
        // into the premultiplied four-byte form the rule reads. The rule
        // treats the three colour bytes alike, so their order is the
        // destination's.
        const unsigned char* alpha = source.HasAlpha() ? source.GetAlpha() : nullptr;
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::ptrdiff_t at = y * sourceWidth + x;
                const unsigned a = alpha ? alpha[at] : 255;
                std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
                for (int i = 0; i < 3; ++i)
                    p[i] = static_cast<std::uint8_t>(rgb[at * 3 + i] * a / 255);
                p[3] = static_cast<std::uint8_t>(a);
            }
        }
        blendPremultiplied(destination, {pixels.data(), std::ptrdiff_t(width) * 4, width, height},
                           opacity);
    } else {
        blendRgb(destination, {rgb, sourceWidth * 3, source.GetWidth(), source.GetHeight()},
                 opacity);
    }
    dc.DrawBitmap(wxBitmap(target, 24), rect.x, rect.y, false);
}

} // namespace korr::gui::wx
