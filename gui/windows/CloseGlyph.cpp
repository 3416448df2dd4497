/*
 * Clears the image's alpha before stroking two diagonals, so that only the strokes cover what lies
 * behind.
 */
#include "gui/windows/CloseGlyph.h"

#include <algorithm>
#include <memory>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace korr::gui::wx {

wxBitmap closeGlyph(int size, const wxColour& colour)
{
    size = std::max(size, 1);
    wxImage image(size, size);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size * size, 0);
    wxBitmap bitmap(image, 32);
    wxMemoryDC dc(bitmap);
    if (std::unique_ptr<wxGraphicsContext> gc{wxGraphicsContext::Create(dc)}) {
        const double unit = size / 16.0;
        // Size 16 gives int(2.0) = 2 pixels and size 32 int(3.5) = 3; very small sizes stay at 1.
        gc->SetPen(wxPen(colour, std::max(1, int(1.5 * unit + 0.5))));
        gc->StrokeLine(4 * unit, 4 * unit, 12 * unit, 12 * unit);
        gc->StrokeLine(12 * unit, 4 * unit, 4 * unit, 12 * unit);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace korr::gui::wx
