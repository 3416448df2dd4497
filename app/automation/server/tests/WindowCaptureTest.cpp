// The screenshot pieces that need no screen: the shadow recovered from a
// white and a black capture, the cursor laid over a capture, the image type
// a file name asks for, and the saving that leaves an earlier file alone
// when it fails; and the text of a view's properties as one JSON object.
#include "app/automation/server/WindowCapture.h"
#include "app/automation/server/ViewPropertiesJson.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace korr::automation {
namespace {

// Equal channels at full alpha, as a pixel of an opaque capture.
MattePixel grey(std::uint8_t level)
{
    return {level, level, level, 255};
}

TEST(WindowCapture, TheMatteRecoversTranslucentPixels)
{
    struct Case
    {
        const char* what;
        MattePixel white;
        MattePixel black;
        // False means that no pixel comes back at all; out is then not read.
        bool recovered;
        MattePixel out;
    };
    // Alpha is 255 less the difference of the two captures, and the colour is taken from the black
    // one. For the coloured shadow, each channel differs by 100, so alpha is 155 and the colour
    // stays 100, 50, 0. A difference of 255 leaves no coverage and so no pixel.
    const Case cases[] = {
        // m = 1 - 128/255: the colour is black, half covered.
        {"half-covered black", grey(128), grey(0), true, {0, 0, 0, 127}},
        {"unchanged", grey(77), grey(77), true, {77, 77, 77, 255}},
        {"fully transparent", grey(255), grey(0), false, {}},
        {"a coloured shadow", {200, 150, 100, 255}, {100, 50, 0, 255}, true, {100, 50, 0, 155}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MattePixel> got = recoverMattePixel(c.white, c.black);
        // This must stop the test on a mismatch, since the lines below read the pixel.
        ASSERT_EQ(got.has_value(), c.recovered);
        if (!got)
            continue;
        // The casts make a failure print numbers; a std::uint8_t would be shown as a character.
        EXPECT_EQ(int(got->red), int(c.out.red));
        EXPECT_EQ(int(got->green), int(c.out.green));
        EXPECT_EQ(int(got->blue), int(c.out.blue));
        EXPECT_EQ(int(got->alpha), int(c.out.alpha));
    }
}

TEST(WindowCapture, OnlyPixelsOutsideTheWindowThatDifferAreRecovered)
{
    // 4 x 1: the window is pixels 1 and 2.
    wxImage white(4, 1);
    wxImage black(4, 1);
    for (int x = 0; x < 4; ++x) {
        white.SetRGB(x, 0, 128, 128, 128);
        black.SetRGB(x, 0, 0, 0, 0);
    }
    black.SetRGB(3, 0, 128, 128, 128); // the same in both
    // The result goes into the first image, which also gains the alpha channel; the black capture
    // is only read.
    recoverMatte(white, black, wxRect(1, 0, 2, 1));
    ASSERT_TRUE(white.HasAlpha());
    EXPECT_EQ(int(white.GetRed(0, 0)), 0);
    EXPECT_EQ(int(white.GetAlpha(0, 0)), 127);
    // Pixels 1 and 2 differ but lie in the window, pixel 3 lies outside but is the same in both.
    // Each keeps its colour and is opaque.
    for (int x : {1, 2, 3}) {
        EXPECT_EQ(int(white.GetRed(x, 0)), 128) << x;
        EXPECT_EQ(int(white.GetAlpha(x, 0)), 255) << x;
    }
    // Captures of different sizes: opaque, untouched.
    wxImage other(4, 1);
    other.SetRGB(0, 0, 9, 9, 9);
    // The sizes do not match, so nothing is recovered, yet the image still gets an alpha channel,
    // which the last check reads.
    recoverMatte(other, wxImage(2, 2), wxRect());
    EXPECT_EQ(int(other.GetRed(0, 0)), 9);
    EXPECT_EQ(int(other.GetAlpha(0, 0)), 255);
}

TEST(WindowCapture, TheCursorIsLaidOverTheCaptureClippedAtItsEdges)
{
    // 2 x 2: opaque red, half-covering white (premultiplied), nothing, opaque blue.
    const std::vector<std::uint32_t> cursor = {0xffff0000u, 0x80808080u, 0x00000000u, 0xff0000ffu};
    struct Pixel
    {
        int x;
        int y;
        int red;
        int green;
        int blue;
        int alpha; // checked on an image with alpha
    };
    struct Case
    {
        const char* what;
        // Where the cursor's upper left pixel goes; it may lie outside the image. At {-1, 0} the
        // left column falls off, the half white pixel lands on (0,0) and the blue one on (0,1).
        wxPoint at;
        bool withAlpha;
        std::vector<Pixel> changed; // every other pixel keeps grey 100, alpha 0
        std::size_t pixels = 4;     // the picture's pixel count as handed in
    };
    // Half white over grey 100: 128 + 100 * 127 / 255 rounded = 178.
    const Case cases[] = {
        {"inside",
         {1, 1},
         false,
         {{1, 1, 255, 0, 0, 0}, {2, 1, 178, 178, 178, 0}, {2, 2, 0, 0, 255, 0}}},
        {"over the top left corner: only its last pixel", {-1, -1}, false, {{0, 0, 0, 0, 255, 0}}},
        {"over the bottom right corner: only its first", {3, 2}, false, {{3, 2, 255, 0, 0, 0}}},
        {"over the left edge", {-1, 0}, false, {{0, 0, 178, 178, 178, 0}, {0, 1, 0, 0, 255, 0}}},
        {"wholly outside", {4, 0}, false, {}},
        {"far outside", {-100000, 100000}, false, {}},
        {"the capture's alpha gains the coverage",
         {0, 0},
         true,
         {{0, 0, 255, 0, 0, 255}, {1, 0, 178, 178, 178, 128}, {1, 1, 0, 0, 255, 255}}},
        {"a picture that does not fill its size", {0, 0}, false, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxImage image(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                image.SetRGB(x, y, 100, 100, 100);
        // InitAlpha makes the image opaque, so alpha is set to 0 by hand; otherwise the gained
        // coverage, such as 128 for the half white pixel, could not be seen.
        if (c.withAlpha) {
            image.InitAlpha();
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    image.SetAlpha(x, y, 0);
        }
        // With 3 pixels for a 2 x 2 cursor the whole picture is refused: even the red first pixel,
        // which is there, is not drawn.
        const std::vector<std::uint32_t> picture(cursor.begin(),
                                                 cursor.begin() + std::ptrdiff_t(c.pixels));
        drawCursor(image, picture, 2, 2, c.at);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Starts as the untouched background and is replaced only by a listed pixel, so a
                // stray write elsewhere fails as well.
                Pixel want{x, y, 100, 100, 100, 0};
                for (const Pixel& p : c.changed)
                    if (p.x == x && p.y == y)
                        want = p;
                EXPECT_EQ(int(image.GetRed(x, y)), want.red) << x << "," << y;
                EXPECT_EQ(int(image.GetGreen(x, y)), want.green) << x << "," << y;
                EXPECT_EQ(int(image.GetBlue(x, y)), want.blue) << x << "," << y;
                if (c.withAlpha)
                    EXPECT_EQ(int(image.GetAlpha(x, y)), want.alpha) << x << "," << y;
            }
        // Drawing must not add an alpha channel to an image that came without one.
        EXPECT_EQ(image.HasAlpha(), c.withAlpha);
    }
}

TEST(WindowCapture, TheFileTypeFollowsTheLowerCasedEnding)
{
    // The last name has its dot in a folder, not in the file name, so it asks for no type.
    const std::pair<const char*, wxBitmapType> cases[] = {
        {"/tmp/shot.PNG", wxBITMAP_TYPE_PNG},     {"/tmp/shot.Bmp", wxBITMAP_TYPE_BMP},
        {"/tmp/shot.jpg", wxBITMAP_TYPE_JPEG},    {"/tmp/shot.JPEG", wxBITMAP_TYPE_JPEG},
        {"/tmp/shot.xyz", wxBITMAP_TYPE_INVALID}, {"/tmp/a.png/shot", wxBITMAP_TYPE_INVALID},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(imageTypeForFileName(String(name)), type) << name;
}

TEST(WindowCapture, SavingWritesTheFormatOrLeavesTheFileAlone)
{
    korr::testing::TempDir dir;
    wxImage image(3, 2);
    image.SetRGB(0, 0, 10, 20, 30);
    const String png = korr::testing::pathText(dir / "shot.PNG");
    ASSERT_TRUE(saveImageFile(image, png));
    // The eight bytes of the PNG signature show the format from the content, not from the name.
    // The length is given so that exactly these eight are compared.
    EXPECT_EQ(korr::testing::readFile(dir / "shot.PNG").substr(0, 8),
              std::string("\x89PNG\r\n\x1a\n", 8));
    wxImage back;
    ASSERT_TRUE(back.LoadFile(png, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(back.GetSize(), wxSize(3, 2));
    // PNG is lossless, so the blue value comes back exactly.
    EXPECT_EQ(int(back.GetBlue(0, 0)), 30);

    // No format for the name: false, the earlier file kept.
    korr::testing::writeFile(dir / "kept.xyz", "earlier");
    EXPECT_FALSE(saveImageFile(image, korr::testing::pathText(dir / "kept.xyz")));
    EXPECT_EQ(korr::testing::readFile(dir / "kept.xyz"), "earlier");
    // The ending is a known one here; the save fails because the folder does not exist.
    EXPECT_FALSE(saveImageFile(image, korr::testing::pathText(dir / "missing" / "shot.png")));
    // An image without data is refused even under a name that was saved to before.
    EXPECT_FALSE(saveImageFile(wxImage(), png));
}

TEST(ViewPropertiesJson, ValuesAreNumbersOrTexts)
{
    // A whole number keeps its ".0", so it still reads as a floating value, and 1e20 is written
    // out in digits without an exponent. 0.1 must come out short, without the digits of its binary
    // rounding.
    const std::pair<double, const char*> numbers[] = {
        {2.5, "2.5"},
        {3.0, "3.0"},
        {0.1, "0.1"},
        {-1.25, "-1.25"},
        {0.0, "0.0"},
        {1e20, "100000000000000000000.0"},
        // JSON has neither: null keeps the object readable.
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const auto& [value, shown] : numbers)
        EXPECT_EQ(propertyNumberText(value), shown) << value;

    // A truth value is written as a number, not as the JSON word true.
    EXPECT_EQ(propertyValueJson(korr::Variant(true)), "1");
    EXPECT_EQ(propertyValueJson(korr::Variant(std::int32_t(-7))), "-7");
    // The largest 64-bit value shows that the number goes through neither a signed type, which
    // would give -1, nor a double, which would round it up to end in 616.
    EXPECT_EQ(propertyValueJson(korr::Variant(std::uint64_t(18446744073709551615ull))),
              "18446744073709551615");
    EXPECT_EQ(propertyValueJson(korr::Variant(2.5f)), "2.5");
    // The quotes inside the text are escaped, so they do not end the JSON string early.
    EXPECT_EQ(propertyValueJson(korr::Variant(String("say \"hi\""))), "\"say \\\"hi\\\"\"");
}

} // namespace
} // namespace korr::automation
