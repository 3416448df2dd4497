/*
 * Checks the shadow painter step by step: opacity turned into alpha, the square drawn before the
 * blur, the blurred image it caches, the nine pieces cut from that image, and the shadow as it
 * lands on a white bitmap. The painter renders lazily, so its cache is filled by render() or the
 * first paint and dropped by setSize(). Pixel checks go through alphaAt and colourAt, which read a
 * bitmap back as a wxImage. A last test covers the shared blank cursor.
 */
#include "gui/widgets/ShadowPainter.h"

#include "gui/widgets/BlankCursor.h"

#include <gtest/gtest.h>
#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

using namespace korr::gui::wx;

namespace {

// A bitmap without an alpha channel counts as fully opaque, so a lost channel shows up as 255
// where 0 is expected.
int alphaAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}

TEST(ShadowPainter, TheSquareTakesTheOpacityBeforeTheBlur)
{
    struct Case
    {
        double opacity;
        int alpha;
    };
    // The product with 255 is cut off, not rounded: 0.5 gives 127.5 and so 127, 0.999 gives 254.7
    // and so 254. Opacities outside 0 to 1 are clamped.
    const Case cases[] = {{0.5, 127}, {1.0, 255}, {2.0, 255}, {0.0, 0}, {-1.0, 0}, {0.999, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        EXPECT_EQ(ShadowPainter::squareAlpha(c.opacity), c.alpha);
    }

    const int r = 8;
    wxBitmap image(4 * r, 4 * r, 32);
    image.UseAlpha();
    ShadowPainter::drawSquare(image, r, 0.5);
    // [r, 3r) in both directions, transparent around it.
    EXPECT_EQ(alphaAt(image, r, r), 127);
    // With r = 8 the square covers 8 to 23, so 23 is its last pixel and 24 is already clear.
    EXPECT_EQ(alphaAt(image, 3 * r - 1, 3 * r - 1), 127);
    EXPECT_EQ(alphaAt(image, r - 1, 2 * r), 0);
    EXPECT_EQ(alphaAt(image, 3 * r, 2 * r), 0);
    EXPECT_EQ(alphaAt(image, 2 * r, 3 * r), 0);
    const wxImage pixels = image.ConvertToImage();
    EXPECT_EQ(pixels.GetRed(2 * r, 2 * r), 0);
}

TEST(ShadowPainter, RendersABlurredImageOfFourTimesItsSize)
{
    ShadowPainter painter(8, 0.5);
    painter.render();
    ASSERT_TRUE(painter.cache().IsOk());
    EXPECT_EQ(painter.cache().GetSize(), wxSize(32, 32));
    // The blur spreads the square's edge out and keeps its middle.
    const int outside = alphaAt(painter.cache(), 6, 16);
    const int edge = alphaAt(painter.cache(), 8, 16);
    const int middle = alphaAt(painter.cache(), 16, 16);
    EXPECT_GT(outside, 0);
    EXPECT_LT(outside, edge);
    EXPECT_LT(edge, middle);
    EXPECT_LE(middle, 127);
    // The blur may take a little from the centre, hence a range below 127 and not one exact value.
    EXPECT_GT(middle, 110);
    EXPECT_EQ(alphaAt(painter.cache(), 0, 0), 0);

    // A new size drops the image; the next paint renders one of that size.
    painter.setSize(4);
    EXPECT_FALSE(painter.cache().IsOk());
    wxBitmap target(100, 100, 24);
    wxMemoryDC dc(target);
    painter.paint(dc, wxRect(20, 20, 40, 40));
    ASSERT_TRUE(painter.cache().IsOk());
    EXPECT_EQ(painter.cache().GetSize(), wxSize(16, 16));
    // Rendered once: later paints reuse the image.
    const wxBitmap rendered = painter.cache();
    painter.paint(dc, wxRect(10, 10, 70, 20));
    // IsSameAs compares the shared bitmap data, not the pixels, so an identical image rendered
    // again would fail here.
    EXPECT_TRUE(painter.cache().IsSameAs(rendered));

    // Nothing to render: nothing drawn.
    ShadowPainter none(0, 0.5);
    none.paint(dc, wxRect(20, 20, 40, 40));
    EXPECT_FALSE(none.cache().IsOk());
}

TEST(ShadowPainter, NinePiecesAroundTheRectangle)
{
    const int r = 8;
    // Each piece is a source rectangle followed by a target rectangle, stored row by row. The
    // target starts 8 pixels out at 92, 42; its middle column is 200 - 15 = 185 wide, so the right
    // corner starts at 107 + 185 = 292. The tenth entry stays empty.
    const auto pieces = ShadowPainter::pieces(wxRect(100, 50, 200, 80), r, 4 * r);
    // Corners: 15 x 15 unscaled; the middle band is 2 pixels in the source.
    const ShadowPiece topLeft{0, 0, 15, 15, 92, 42, 15, 15};
    const ShadowPiece top{15, 0, 2, 15, 107, 42, 185, 15};
    const ShadowPiece topRight{17, 0, 15, 15, 292, 42, 15, 15};
    const ShadowPiece middle{15, 15, 2, 2, 107, 57, 185, 65};
    const ShadowPiece bottomRight{17, 17, 15, 15, 292, 122, 15, 15};
    EXPECT_EQ(pieces[0], topLeft);
    EXPECT_EQ(pieces[1], top);
    EXPECT_EQ(pieces[2], topRight);
    EXPECT_EQ(pieces[4], middle);
    EXPECT_EQ(pieces[8], bottomRight);
    EXPECT_EQ(pieces[9], ShadowPiece{});

    // Narrower than 2r - 1: the middle column has no width.
    const auto narrow = ShadowPainter::pieces(wxRect(100, 50, 10, 80), r, 4 * r);
    for (int row = 0; row < 3; ++row)
        EXPECT_LE(narrow[std::size_t(row * 3 + 1)].destWidth, 0);
}

wxColour colourAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(ShadowPainter, DrawsASoftShadowAroundTheRectangleOnly)
{
    // 60 leaves room for a middle column; 10 is below 2r - 1 = 15 and does not.
    for (const int width : {60, 10}) {
        SCOPED_TRACE(width);
        wxBitmap target(120, 120, 24);
        {
            // The inner block ends the DC, and with it the selection of the bitmap, before the
            // pixels are read.
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            ShadowPainter painter(8, 1.0);
            painter.paint(dc, wxRect(30, 30, width, 40));
        }
        // Dark under the rectangle's edge, fading outwards, white beyond.
        const int under = colourAt(target, 30, 50).Red();
        const int outside = colourAt(target, 25, 50).Red();
        EXPECT_LT(under, outside);
        EXPECT_LT(outside, 255);
        // The shadow reaches about 8 pixels out, so 10 pixels out must be untouched.
        EXPECT_EQ(colourAt(target, 30 - 10, 50), *wxWHITE);
        EXPECT_EQ(colourAt(target, 30 + width + 10, 50), *wxWHITE);
        EXPECT_EQ(colourAt(target, 50, 30 + 40 + 10), *wxWHITE);
    }
}

TEST(BlankCursor, OneSharedCursor)
{
    const wxCursor& cursor = blankCursor();
    EXPECT_TRUE(cursor.IsOk());
    EXPECT_EQ(&blankCursor(), &cursor);
}

} // namespace
