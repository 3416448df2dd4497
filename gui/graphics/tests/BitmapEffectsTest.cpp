#include "gui/graphics/BitmapEffects.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

using namespace korr::gui::wx;

namespace {

TEST(BitmapEffects, DisabledPixelRule)
{
    struct Case
    {
        const char* what;
        PremultipliedPixel in;
        PremultipliedPixel out;
    };
    const Case cases[] = {
        {"transparent stays transparent", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"opaque white: grey of about half opacity", {255, 255, 255, 255}, {126, 126, 126, 126}},
        {"opaque black", {0, 0, 0, 255}, {0, 0, 0, 126}},
        // Red 255 at alpha 128: luminance 76.2, premultiplied 38, faded 18.
        {"half-transparent red", {0, 0, 128, 128}, {18, 18, 18, 63}},
        // Green: 0.587 × 255 = 149.7 → 150, faded (150 × 127 + 1) >> 8 = 74.
        {"opaque green", {0, 255, 0, 255}, {74, 74, 74, 126}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(disabledPixel(c.in), c.out);
    }
}

TEST(BitmapEffects, CheckedBoxIsAFramedFaintBlue)
{
    const PremultipliedImage box = checkedBox(16, 16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box.word(i, 0), kCheckedFrame);
        EXPECT_EQ(box.word(i, 15), kCheckedFrame);
        EXPECT_EQ(box.word(0, i), kCheckedFrame);
        EXPECT_EQ(box.word(15, i), kCheckedFrame);
    }
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            ASSERT_EQ(box.word(x, y), kCheckedFill) << x << "," << y;
    EXPECT_EQ(box.pixel(0, 0), (PremultipliedPixel{115, 65, 35, 175}));
    EXPECT_EQ(box.pixel(5, 5), (PremultipliedPixel{20, 11, 6, 31}));
}

TEST(BitmapEffects, RawDrawingIsClippedToTheImage)
{
    PremultipliedImage image(3, 2);
    image.fillRaw(-5, -5, 100, 100, 0x11223344u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.word(x, y), 0x11223344u);
    PremultipliedImage one(1, 1);
    one.frameRaw(0, 0, 0, 0, 0xff000000u);
    EXPECT_EQ(one.word(0, 0), 0xff000000u);
    PremultipliedImage empty(0, 0);
    empty.frameRaw(0, 0, -1, -1, 1u);
    empty.drawOver(image, -1, -1);
}

TEST(BitmapEffects, OverOperator)
{
    PremultipliedImage target = checkedBox(4, 4);
    PremultipliedImage source(2, 1);
    source.setPixel(0, 0, {0, 0, 255, 255}); // opaque red replaces
    source.setPixel(1, 0, {0, 0, 0, 0});     // transparent keeps
    target.drawOver(source, 1, 1);
    EXPECT_EQ(target.pixel(1, 1), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(target.word(2, 1), kCheckedFill);
    // Drawn partly outside: clipped.
    target.drawOver(source, 3, 3);
    EXPECT_EQ(target.pixel(3, 3), (PremultipliedPixel{0, 0, 255, 255}));
}

wxBitmap solidBitmap(int w, int h, const wxColour& colour, unsigned char alpha)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetAlpha(x, y, alpha);
    return wxBitmap(image, 32);
}

TEST(BitmapEffects, DisabledBitmap)
{
    EXPECT_FALSE(disabledBitmap(wxBitmap()).IsOk());

    const wxImage white = disabledBitmap(solidBitmap(4, 4, *wxWHITE, 255)).ConvertToImage();
    ASSERT_TRUE(white.HasAlpha());
    EXPECT_EQ(white.GetAlpha(1, 1), 126);
    EXPECT_EQ(white.GetRed(1, 1), 255); // 126 premultiplied at alpha 126
    EXPECT_EQ(white.GetGreen(1, 1), 255);

    const wxImage clear = disabledBitmap(solidBitmap(4, 4, *wxRED, 0)).ConvertToImage();
    EXPECT_EQ(clear.GetAlpha(2, 2), 0);

    // The pixels a mask hides become fully transparent.
    wxBitmap masked(4, 4, 24);
    {
        wxImage image(4, 4);
        image.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
        masked = wxBitmap(image, 24);
        wxBitmap maskBits(4, 4, 1);
        wxImage maskImage(4, 4);
        maskImage.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
        maskImage.SetRGB(wxRect(0, 0, 2, 4), 0, 0, 0); // left half hidden
        masked.SetMask(new wxMask(wxBitmap(maskImage, 1)));
    }
    const wxImage half = disabledBitmap(masked).ConvertToImage();
    ASSERT_TRUE(half.HasAlpha());
    EXPECT_EQ(half.GetAlpha(0, 1), 0);
    EXPECT_EQ(half.GetAlpha(3, 1), 126);
}

TEST(BitmapEffects, CheckedBitmapPutsTheImageOnTheBox)
{
    wxImage image(16, 16);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.SetAlpha(x, y, 0);
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x) {
            image.SetRGB(x, y, 255, 0, 0);
            image.SetAlpha(x, y, 255);
        }
    const wxBitmap checked = checkedBitmap(wxBitmap(image, 32));
    ASSERT_TRUE(checked.IsOk());
    EXPECT_EQ(checked.GetSize(), wxSize(16, 16));
    checked.SaveFile(korr::testing::screenshotPath("checked-bitmap.png").string(),
                     wxBITMAP_TYPE_PNG);
    const wxImage out = checked.ConvertToImage();
    ASSERT_TRUE(out.HasAlpha());
    EXPECT_EQ(out.GetAlpha(0, 0), 175);
    EXPECT_EQ(out.GetAlpha(15, 7), 175);
    EXPECT_EQ(out.GetAlpha(3, 3), 31);
    // The blue of the fill, unpremultiplied: 20 × 255 / 31.
    EXPECT_NEAR(out.GetBlue(3, 3), 165, 1);
    EXPECT_EQ(out.GetAlpha(8, 8), 255);
    EXPECT_EQ(out.GetRed(8, 8), 255);
    EXPECT_EQ(out.GetBlue(8, 8), 0);
}

} // namespace
