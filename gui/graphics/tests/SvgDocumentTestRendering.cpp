/*
 * Draws small documents into wxBitmaps through SvgDocument::render() and compares single pixels
 * with the expected colours. A typical test reads markup built by svg(), or bare path data, takes
 * its target from clearBitmap() so that untouched pixels have a known value, renders, and reads
 * back through pixel(), alphaAt() or expectPixels(). Probes sit well inside or outside a shape, or
 * beside an edge that falls on a pixel border, which keeps antialiasing out of the exact
 * comparisons. The later tests cover limits: the vertex and pixel budgets that end a render early,
 * and boxes or coordinates that give no usable scale.
 */
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/svg/SvgPathRenderer.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include <string>

using korr::gui::wx::SvgDocument;

namespace svg_document_render_tests {

// A bitmap of fully transparent black pixels (with alpha), or of one opaque
// colour (without).
wxBitmap clearBitmap(int width, int height, bool alpha, wxColour colour = *wxBLACK)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    if (alpha) {
        // A new wxImage has no alpha channel and GetAlpha() returns null until InitAlpha() has
        // made one. InitAlpha() makes the pixels opaque, so the fill with 0 has to come after it.
        image.InitAlpha();
        std::fill_n(image.GetAlpha(), width * height, 0);
    }
    return wxBitmap(image, alpha ? 32 : 24);
}

// "#rrggbbaa" of a pixel (alpha ff for a bitmap without alpha).
std::string pixel(wxBitmap& bitmap, int x, int y)
{
    char text[16];
    // Raw access needs the pixel data type that matches the bitmap's layout, so bitmaps with and
    // without an alpha channel take separate branches. Both write nine characters and the closing
    // zero, which fit in the buffer.
    if (bitmap.HasAlpha()) {
        wxAlphaPixelData data(bitmap);
        wxAlphaPixelData::Iterator it(data);
        it.MoveTo(data, x, y);
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", it.Red(), it.Green(), it.Blue(),
                      it.Alpha());
    } else {
        wxNativePixelData data(bitmap);
        wxNativePixelData::Iterator it(data);
        it.MoveTo(data, x, y);
        std::snprintf(text, sizeof text, "#%02x%02x%02xff", it.Red(), it.Green(), it.Blue());
    }
    return text;
}

int alphaAt(wxBitmap& bitmap, int x, int y)
{
    // The alpha digits follow "#rrggbb" and so start at index 7: "#ff000080" gives "80", which is
    // 128.
    return std::stoi(pixel(bitmap, x, y).substr(7, 2), nullptr, 16);
}

std::string svg(const std::string& viewBox, const std::string& body)
{
    // The xlink prefix has to be declared for bodies that use xlink:href. The root carries a view
    // box but no width or height, so the scale comes from the view box and the rectangle given to
    // render().
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "viewBox='" +
           viewBox + "'>" + body + "</svg>";
}

struct Probe
{
    int x, y;
    const char* colour;
};

void expectPixels(wxBitmap& bitmap, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        // Puts the pixel's position into the failure message. EXPECT_EQ lets the remaining probes
        // run after a mismatch, so one run shows the whole pattern.
        SCOPED_TRACE(::testing::Message() << "pixel " << p.x << "," << p.y);
        EXPECT_EQ(pixel(bitmap, p.x, p.y), p.colour);
    }
}

TEST(SvgRendering, PathDataGlyphIsADownwardTriangleInTheCallersColour)
{
    SvgDocument doc;
    doc.setViewBox(wxRect2DDouble(0, 0, 16, 16));
    // The colour is set between push and pop, and the render after the pop still has to be red: a
    // path keeps the attributes that were current when its data was parsed.
    doc.pushAttributes();
    doc.setFillColour(wxColour(255, 0, 0));
    // The lower-case commands are relative, so the corners are (5,7), (8,10) and (11,7). At y = 8
    // the slanted sides stand at x = 6 and x = 10, which is why pixels 5 and 10 of row 8 are
    // empty.
    doc.parsePathData("m 5,7 3,3 3,-3 z");
    doc.popAttributes();
    wxBitmap bitmap = clearBitmap(16, 16, true);
    doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 16, 16));
    expectPixels(bitmap, {
                             {8, 7, "#ff0000ff"}, // wide top row
                             {6, 7, "#ff0000ff"},
                             {8, 8, "#ff0000ff"}, // narrowing towards the tip
                             {5, 8, "#00000000"},
                             {10, 8, "#00000000"},
                             {8, 6, "#00000000"},  // above the base
                             {8, 10, "#00000000"}, // below the tip
                             {2, 2, "#00000000"},
                         });
}

TEST(SvgRendering, SameGlyphAt24BitsAndAtTwiceTheSize)
{
    SvgDocument doc;
    doc.setViewBox(wxRect2DDouble(0, 0, 16, 16));
    doc.setPathData("m 5,7 3,3 3,-3 z", wxColour(0, 0, 255));
    wxBitmap plain = clearBitmap(32, 32, false, *wxWHITE);
    doc.render(1.0, plain, wxRect2DDouble(0, 0, 32, 32));
    // At double scale the base lies at y = 14 and the tip at (16,20). Row 15 is therefore inside,
    // while rows 12 and 21 keep the white background.
    expectPixels(plain, {{16, 15, "#0000ffff"}, {16, 12, "#ffffffff"}, {16, 21, "#ffffffff"}});
}

TEST(SvgRendering, FillRuleDefaultsToEvenOdd)
{
    // A five-pointed star drawn as one self-crossing path: even-odd leaves
    // the centre open, non-zero fills it.
    const std::string star = "M 8,1 L 12,15 L 1,6 L 15,6 L 4,15 Z";
    struct Case
    {
        const char* rule;
        const char* centre;
    };
    // The empty rule is the case that matters most: the SVG standard's initial value is nonzero,
    // but this renderer has to behave as with evenodd. Without a fill attribute the star is black.
    const Case cases[] = {
        {"", "#00000000"},
        {"fill-rule='evenodd'", "#00000000"},
        {"fill-rule='nonzero'", "#000000ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SvgDocument doc;
        doc.parse(svg("0 0 16 16", "<path " + std::string(c.rule) + " d='" + star + "'/>"));
        wxBitmap bitmap = clearBitmap(64, 64, true);
        doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 64, 64));
        // The scale is 64 / 16 = 4, so pixel (32,36) is the point (8,9) in the middle of the star,
        // and (32,16) is (8,4) inside the upper arm, which both rules fill.
        EXPECT_EQ(pixel(bitmap, 32, 36), c.centre);
        EXPECT_EQ(pixel(bitmap, 32, 16), "#000000ff"); // the top point
    }
}

TEST(SvgRendering, FitsUniformlyAndCentres)
{
    // 24 x 24 into 48 x 32: scale 32 / 24, 32 pixels wide, centred at 8..40.
    SvgDocument doc;
    doc.parse(svg("0 0 24 24", "<rect width='24' height='24' fill='lime'/>"));
    wxBitmap bitmap = clearBitmap(48, 32, true);
    doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 48, 32));
    expectPixels(bitmap, {{7, 16, "#00000000"},
                          {8, 16, "#00ff00ff"},
                          {39, 16, "#00ff00ff"},
                          {40, 16, "#00000000"},
                          {20, 0, "#00ff00ff"},
                          {20, 31, "#00ff00ff"}});

    // A box off the origin is moved into the target rectangle.
    SvgDocument shifted;
    // Without a viewBox the bounds of the drawing serve as the box. The 4 x 4 square is scaled by
    // 8 / 4 = 2 and moved to (4,4), so it covers pixels 4 to 11 in both directions.
    shifted.parse("<svg><rect x='100' y='50' width='4' height='4' fill='red'/></svg>");
    wxBitmap small = clearBitmap(16, 16, true);
    shifted.render(small, 1.0, wxRect2DDouble(4, 4, 8, 8));
    expectPixels(
        small,
        {{3, 8, "#00000000"}, {4, 4, "#ff0000ff"}, {11, 11, "#ff0000ff"}, {12, 8, "#00000000"}});
}

TEST(SvgRendering, OpacityScalesSolidAlphaButNotGradients)
{
    const std::string body =
        "<linearGradient id='g' x1='0' y1='0' x2='16' y2='0'>"
        "<stop offset='0' stop-color='blue'/><stop offset='1' stop-color='blue'/>"
        "</linearGradient>"
        "<rect width='8' height='16' fill='red'/>"
        "<rect x='8' width='8' height='16' fill='url(#g)'/>"
        "<line x1='0' y1='1' x2='8' y2='1' stroke='lime' stroke-width='2'/>";
    SvgDocument doc;
    doc.parse(svg("0 0 16 16", body));
    wxBitmap bitmap = clearBitmap(16, 16, true);
    doc.render(bitmap, 0.5, wxRect2DDouble(0, 0, 16, 16));
    // Opacity 0.5 gives 0.5 * 255 = 127.5; the tolerance of 1 admits either rounding.
    EXPECT_NEAR(alphaAt(bitmap, 3, 8), 128, 1);
    EXPECT_EQ(pixel(bitmap, 3, 8).substr(0, 7), "#ff0000");
    // Half-transparent lime over half-transparent red.
    EXPECT_NEAR(alphaAt(bitmap, 3, 1), 191, 2);
    // Two half-transparent layers cover 0.5 + 0.5 * 0.5 = 0.75, which is alpha 191. Lime holds 0.5
    // / 0.75 of that colour, so green is about 170.
    EXPECT_GT(std::stoi(pixel(bitmap, 3, 1).substr(3, 2), nullptr, 16), 150);
    EXPECT_EQ(pixel(bitmap, 12, 8), "#0000ffff");
    // The pixels are stored as the bitmap keeps them: not premultiplied.
    const wxImage image = bitmap.ConvertToImage();
    // A premultiplied pixel would show red 128 here instead of 255.
    EXPECT_EQ(image.GetRed(3, 8), 255);
    EXPECT_NEAR(image.GetAlpha(3, 8), 128, 1);
}

TEST(SvgRendering, StrokesAndStrokeGradients)
{
    SvgDocument doc;
    doc.parse(svg("0 0 16 16",
                  "<linearGradient id='g' x1='0' y1='0' x2='0' y2='16'>"
                  "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
                  "</linearGradient>"
                  "<line x1='0' y1='2' x2='16' y2='2' stroke='lime' stroke-width='2'/>"
                  "<path d='M 8 0 V 16' fill='none' stroke='url(#g)' stroke-width='2'/>"));
    wxBitmap bitmap = clearBitmap(16, 16, true);
    doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 16, 16));
    // The line at y = 2 is 2 wide and covers y from 1 to 3, so exactly rows 1 and 2 are solid and
    // no row is partly covered.
    EXPECT_EQ(pixel(bitmap, 3, 1), "#00ff00ff");
    EXPECT_EQ(pixel(bitmap, 3, 2), "#00ff00ff");
    EXPECT_EQ(pixel(bitmap, 3, 4), "#00000000");
    // The vertical stroke runs from red at the top to blue at the bottom.
    const std::string top = pixel(bitmap, 7, 14 - 13), bottom = pixel(bitmap, 7, 15);
    EXPECT_GT(std::stoi(top.substr(1, 2), nullptr, 16), 200);
    EXPECT_GT(std::stoi(bottom.substr(5, 2), nullptr, 16), 200);
    EXPECT_EQ(pixel(bitmap, 3, 10), "#00000000");
}

TEST(SvgRendering, ReferencedStopsOverTheReferringGeometry)
{
    // "b" has no stops: it takes red -> blue from "a", but runs vertically.
    SvgDocument doc;
    doc.parse(svg("0 0 16 16",
                  "<linearGradient id='a' x1='0' y1='0' x2='16' y2='0'>"
                  "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
                  "</linearGradient>"
                  "<linearGradient id='b' xlink:href='#a' x1='0' y1='0' x2='0' y2='16'/>"
                  "<rect width='16' height='16' fill='url(#b)'/>"));
    wxBitmap bitmap = clearBitmap(16, 16, true);
    doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 16, 16));
    const std::string topLeft = pixel(bitmap, 0, 0), topRight = pixel(bitmap, 15, 0);
    // Equal corners prove the vertical axis: along the horizontal axis of "a" the left corner
    // would be red and the right one blue.
    EXPECT_EQ(topLeft, topRight);
    EXPECT_GT(std::stoi(topLeft.substr(1, 2), nullptr, 16), 200);
    EXPECT_GT(std::stoi(pixel(bitmap, 8, 15).substr(5, 2), nullptr, 16), 200);
}

TEST(SvgRendering, ClipPathContentAndUnknownGradientsDrawNothing)
{
    SvgDocument doc;
    doc.parse(svg("0 0 16 16",
                  "<clipPath id='c'><rect width='16' height='16' fill='red'/></clipPath>"
                  "<rect width='16' height='16' fill='url(#missing)'/>"
                  "<rect width='1' height='1' fill='none'/>"));
    wxBitmap bitmap = clearBitmap(16, 16, true);
    doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 16, 16));
    // Pixel (0,0) lies in all three rectangles, the others in the clip path's and the one with the
    // missing gradient. One drawn by mistake would show up here.
    expectPixels(bitmap, {{0, 0, "#00000000"}, {8, 8, "#00000000"}, {15, 15, "#00000000"}});
}

TEST(SvgRendering, ARenderStopsAtItsVertexBudget)
{
    // The round joins of a stroke 100000 pixels wide flatten into hundreds
    // of vertices each: this zigzag, far off to the right, gives well over
    // the budget, and the square after it is left out.
    std::string zigzag = "M 200000 8";
    // Every round adds two segments, out to (200001,9) and back, so the path gets 20000 of them.
    // Half the stroke width is 50000, which still leaves its left edge near x = 150000, far from
    // the bitmap.
    for (int i = 0; i < 10000; ++i)
        zigzag += " l 1 1 -1 -1";
    SvgDocument doc;
    doc.parse(svg("0 0 16 16", "<rect width='4' height='4' fill='blue'/>"
                               "<path fill='none' stroke='red' stroke-width='100000' "
                               "stroke-linejoin='round' d='" +
                                   zigzag +
                                   "'/>"
                                   "<rect x='8' y='8' width='8' height='8' fill='lime'/>"));
    wxBitmap bitmap = clearBitmap(16, 16, true);
    doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 16, 16));
    // The blue square shows that the render did start and that what was drawn before the limit
    // stays in the bitmap.
    expectPixels(bitmap, {{2, 2, "#0000ffff"}, {12, 12, "#00000000"}});
}

TEST(SvgRendering, ARenderStopsAtItsPixelBudget)
{
    // Each of these invisible squares covers the whole buffer: together they
    // paint more than the budget allows, and the square after them is left
    // out.
    std::string layers;
    // The limit counts coverings of the whole buffer, and the 10 extra layers take the drawing
    // past it. With fill-opacity 0 they leave the blue square visible, so it can still be probed.
    for (unsigned i = 0; i < agg::svg::path_renderer::max_render_overdraw + 10; ++i)
        layers += "<rect width='16' height='16' fill-opacity='0'/>";
    SvgDocument doc;
    doc.parse(svg("0 0 16 16", "<rect width='4' height='4' fill='blue'/>" + layers +
                                   "<rect x='8' y='8' width='8' height='8' fill='lime'/>"));
    wxBitmap bitmap = clearBitmap(16, 16, true);
    doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 16, 16));
    expectPixels(bitmap, {{2, 2, "#0000ffff"}, {12, 12, "#00000000"}});
}

TEST(SvgRendering, DrawsNothingForUnusableBoxes)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The box of zero height offers nothing to divide by when scaling. In the next case 1e308
    // times 10 exceeds the largest double, about 1.8e308, and the bounds become infinite.
    const Case cases[] = {
        {"no paths", "<svg/>"},
        {"a box of zero height", "<svg><path d='M0 0 L10 0'/></svg>"},
        {"bounds that are not finite",
         "<svg><path transform='scale(10)' d='M0 0 L1e308 1e308 L0 1e308'/></svg>"},
        {"vertices far outside the view box",
         svg("0 0 16 16", "<path d='M 0 0 C 1e300 1e300 -1e300 1e300 16 16 Z'/>")},
        {"a stroke of absurd width",
         svg("0 0 16 16", "<path d='M -4 -4 L 20 20' stroke='red' stroke-width='1e300' "
                          "stroke-linejoin='round' stroke-linecap='round' fill='none'/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SvgDocument doc;
        doc.parse(c.text);
        wxBitmap bitmap = clearBitmap(8, 8, true);
        doc.render(bitmap, 1.0, wxRect2DDouble(0, 0, 8, 8));
        // Compares as std::string because what is a plain pointer. The line runs along the
        // diagonal of the view box, so its stroke passes over the centre pixel.
        if (std::string(c.what) == "a stroke of absurd width") {
            // Drawn, as a stroke as wide as anything it could cover.
            EXPECT_EQ(pixel(bitmap, 4, 4), "#ff0000ff");
        } else {
            EXPECT_EQ(pixel(bitmap, 4, 4), "#00000000");
        }
    }
}

} // namespace svg_document_render_tests
