// Untrusted bytes as an SVG document (first byte even) or as bare path data
// (odd), each drawn into 32 x 32 pixels, with and without alpha: reading
// must refuse bad text with a korr::Exception, and neither reading nor
// drawing may crash, hang or grow without bound.
#include "core/foundation/base/Exception.h"
#include "gui/graphics/SvgDocument.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void render(korr::gui::wx::SvgDocument& doc, bool alpha)
{
    wxImage image(32, 32);
    if (alpha)
        image.InitAlpha();
    wxBitmap bitmap(image, alpha ? 32 : 24);
    doc.render(bitmap, 0.75, wxRect2DDouble(0, 0, 32, 32));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    korr::gui::wx::SvgDocument doc;
    try {
        if (data[0] & 1) {
            doc.setViewBox(wxRect2DDouble(0, 0, 16, 16));
            doc.setPathData(text, wxColour(10, 20, 30, 200));
        } else {
            doc.parse(text);
        }
    } catch (const korr::Exception&) {
        return 0;
    }
    render(doc, (data[0] & 2) == 0);
    return 0;
}
