#include "gui/graphics/DrawBitmapBlended.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

using namespace korr::gui::wx;

namespace {

wxImage filled(int width, int height, wxColour colour, int alpha = -1)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    if (alpha >= 0) {
        image.InitAlpha();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
    }
    return image;
}

// A 10x10 canvas of `below`; the 4x4 source drawn at (2, 3) in a rectangle of
// `area`; the canvas's pixels afterwards.
wxImage drawOnto(wxColour below, const wxBitmap& source, double opacity, wxSize area = {4, 4})
{
    wxBitmap canvas(10, 10, 24);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(wxBrush(below));
        dc.Clear();
        drawBitmapBlended(source, dc, opacity, wxRect(wxPoint(2, 3), area));
    }
    return canvas.ConvertToImage();
}

wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

TEST(DrawBitmapBlended, BlendsIntoTheRectangleOnly)
{
    const wxBitmap rgb(filled(4, 4, wxColour(200, 100, 0)), 24);
    const wxBitmap opaque(filled(4, 4, wxColour(200, 100, 0), 255), 32);
    const wxBitmap halfAlpha(filled(4, 4, wxColour(200, 100, 0), 128), 32);
    const wxBitmap white(filled(4, 4, *wxWHITE, 255), 32);
    ASSERT_GT(opaque.GetDepth(), 24);
    ASSERT_LE(rgb.GetDepth(), 24);
    struct Case
    {
        const char* name;
        const wxBitmap* source;
        wxColour below;
        double opacity;
        wxColour expected;
    } cases[] = {
        {"rgb, opacity 1 copies", &rgb, wxColour(10, 20, 30), 1.0, wxColour(200, 100, 0)},
        {"rgb, opacity 0 keeps", &rgb, wxColour(10, 20, 30), 0.0, wxColour(10, 20, 30)},
        // h = 127: (200 * 127 + 10 * 128) / 255 and so on.
        {"rgb, one half", &rgb, wxColour(10, 20, 30), 0.5, wxColour(104, 59, 15)},
        {"alpha, opacity 1 copies", &opaque, wxColour(10, 20, 30), 1.0, wxColour(200, 100, 0)},
        {"alpha, opacity 0 keeps", &opaque, wxColour(10, 20, 30), 0.0, wxColour(10, 20, 30)},
        {"white over white stays white", &white, *wxWHITE, 0.5, *wxWHITE},
        // a = 128, colour premultiplied to 100, 50, 0:
        // (10 * 127 + 127) / 255 + 100 = 105, (20 * 127 + 127) / 255 + 50 = 60 ...
        {"half alpha at opacity 1", &halfAlpha, wxColour(10, 20, 30), 1.0,
         wxColour(105, 60, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage result = drawOnto(c.below, *c.source, c.opacity);
        for (int y = 3; y < 7; ++y)
            for (int x = 2; x < 6; ++x)
                ASSERT_EQ(pixel(result, x, y), c.expected) << x << "," << y;
        // Around the rectangle nothing changes.
        for (wxPoint outside : {wxPoint(1, 3), wxPoint(6, 3), wxPoint(2, 2), wxPoint(2, 7)})
            EXPECT_EQ(pixel(result, outside.x, outside.y), c.below);
    }
}

TEST(DrawBitmapBlended, DrawsTheSmallerOfBitmapAndRectangle)
{
    const wxBitmap red(filled(4, 4, *wxRED), 24);
    // A rectangle narrower and lower than the bitmap.
    const wxImage small = drawOnto(*wxWHITE, red, 1.0, wxSize(2, 1));
    EXPECT_EQ(pixel(small, 3, 3), *wxRED);
    EXPECT_EQ(pixel(small, 4, 3), *wxWHITE);
    EXPECT_EQ(pixel(small, 2, 4), *wxWHITE);
    // A rectangle larger than the bitmap: only the bitmap's pixels change.
    const wxImage large = drawOnto(*wxWHITE, red, 1.0, wxSize(8, 7));
    EXPECT_EQ(pixel(large, 5, 6), *wxRED);
    EXPECT_EQ(pixel(large, 6, 6), *wxWHITE);
    EXPECT_EQ(pixel(large, 5, 7), *wxWHITE);
    // Nothing to draw: an invalid bitmap, an empty rectangle.
    EXPECT_EQ(pixel(drawOnto(*wxWHITE, wxNullBitmap, 1.0), 2, 3), *wxWHITE);
    EXPECT_EQ(pixel(drawOnto(*wxWHITE, red, 1.0, wxSize(0, 4)), 2, 3), *wxWHITE);
}
