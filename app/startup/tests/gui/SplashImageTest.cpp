// The splash: which display it shows on, the picture's size at each system
// scaling, the fonts when the system lacks the wanted faces, and what the
// picture holds (panel colour, logo, title), with pictures for the reviewer.
#include "app/startup/SplashImage.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <wx/image.h>

namespace splash_image_test {

using txcore::buildSplashImage;

// A stored index counts from 0 to count - 1, and anything else gives 0. With three displays, 2
// stays 2, while 3 and -1 both become 0; with no display at all the answer is still 0.
TEST(SplashDisplay, TheStoredDisplayWhileItExistsElseTheFirst)
{
    struct Case
    {
        int count;
        int stored;
        int expected;
    } cases[] = {
        {1, 0, 0}, {1, 2, 0}, {0, 1, 0}, {3, 2, 2}, {3, 1, 1}, {3, 3, 0}, {3, -1, 0}, {2, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " displays, stored " << c.stored);
        EXPECT_EQ(txcore::splashDisplayIndex(c.count, c.stored), c.expected);
    }
}

// The cases fit a width that is the largest of 320 scaled by the percentage, the title's width and
// the logo's need, and a height of that width times the square root of two, truncated. At 150
// percent 320 becomes 480, and 480 * 1.4142 = 678.8 gives 678.
TEST(SplashPicture, TheWidthIsTheWidestNeedAndTheHeightFollows)
{
    struct Case
    {
        int title;
        int logo;
        int percent;
        wxSize expected;
    } cases[] = {
        {150, 0, 100, wxSize(320, 452)},
        {150, 0, 150, wxSize(480, 678)},
        {150, 0, 125, wxSize(400, 565)},
        {400, 0, 100, wxSize(400, 565)},
        // The logo with a tenth to spare, truncated.
        {100, 300, 100, wxSize(330, 466)},
        {100, 295, 100, wxSize(324, 458)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.title << " " << c.logo << " " << c.percent);
        EXPECT_EQ(txcore::splashPictureSize(c.title, c.logo, c.percent), c.expected);
    }
}

TEST(SplashPicture, AFaceTheSystemLacksFallsBackToTheSwissFamily)
{
    // The face lookup is passed in, so both outcomes can be forced whatever fonts the machine has
    // installed.
    const auto none = [](const wxString&) { return false; };
    const wxFont title = txcore::splashFont(20.0, "Segoe UI Light", 300, none);
    EXPECT_TRUE(title.IsOk());
    EXPECT_EQ(title.GetFamily(), wxFONTFAMILY_SWISS);
    // Falling back changes the face alone: the weight and size asked for must survive it.
    EXPECT_EQ(title.GetNumericWeight(), 300);
    EXPECT_EQ(title.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_FALSE(title.GetUnderlined());
    EXPECT_DOUBLE_EQ(title.GetFractionalPointSize(), 20.0);
    const wxFont small = txcore::splashFont(9.0, "Segoe UI SemiLight", 400, none);
    EXPECT_EQ(small.GetNumericWeight(), 400);
    EXPECT_DOUBLE_EQ(small.GetFractionalPointSize(), 9.0);

    const auto all = [](const wxString&) { return true; };
    EXPECT_EQ(txcore::splashFont(20.0, "Segoe UI Light", 300, all).GetFaceName(), "Segoe UI Light");
    // fontconfig answers for any name; the check must not take its word.
    EXPECT_FALSE(txcore::systemKnowsFace("No Such Face Anywhere"));
}

class SplashPictureTest : public ::testing::Test
{
protected:
    static wxColour pixel(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    // Whether a row band holds a white pixel (a glyph's core).
    static bool whiteIn(const wxImage& image, int top, int bottom)
    {
        // The bottom row is excluded and both ends are clamped to the picture, so neighbouring
        // bands share no row. The limit of 240 on all three channels passes over the dark panel
        // and the dimmer blended edges of glyphs.
        for (int y = std::max(top, 0); y < std::min(bottom, image.GetHeight()); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) > 240 && image.GetGreen(x, y) > 240 &&
                    image.GetBlue(x, y) > 240)
                    return true;
        return false;
    }

    // As a fixture member it exists before a test body builds a picture and outlives the body's
    // bitmaps and images.
    korr::gui::wx::ProgramGraphicsScope graphics;
};

TEST_F(SplashPictureTest, WithoutALogoThePanelHoldsTheTitleAndTheVersion)
{
    const auto none = [](const wxString&) { return false; };
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        // Made before the picture and destroyed at the end of each pass, so the two scales do not
        // overlap.
        korr::testing::DisplayScale scale(percent);
        const wxBitmap picture = buildSplashImage(1.0, percent, korr::gui::wx::Icon(), none);
        ASSERT_TRUE(picture.IsOk());
        // Zero widths ask for the smallest picture, so this also requires that the title does not
        // widen it: 320x452 at 100 percent, 480x678 at 150.
        EXPECT_EQ(picture.GetSize(), txcore::splashPictureSize(0, 0, percent));
        EXPECT_EQ(picture.GetDepth(), 32);
        const wxImage image = picture.ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetAlpha(0, 0), 255);
        EXPECT_EQ(pixel(image, 2, 2), wxColour(22, 29, 31));
        const int height = image.GetHeight();
        // Nothing in the top quarter without a logo; the title from H / 4;
        // the version in the last lines.
        EXPECT_FALSE(whiteIn(image, 0, height / 4));
        // At 100 percent the height is 452, so the title is sought in rows 113 to 157 and the
        // version in rows 407 to 451.
        EXPECT_TRUE(whiteIn(image, height / 4, height / 4 + height / 10));
        EXPECT_TRUE(whiteIn(image, height - height / 10, height));
    }
}

TEST_F(SplashPictureTest, TheLogoSitsInTheTopQuarterAndTheScaleSetsTheLogicalSize)
{
    const korr::gui::wx::Icon logo(
        std::make_shared<korr::testing::SolidIconSource>(wxColour(200, 0, 0)));
    const wxBitmap picture = buildSplashImage(2.0, 100, logo);
    // The scale factor leaves the pixels alone and divides the logical size: 320x452 pixels at 2.0
    // are 160x226 logical units.
    EXPECT_EQ(picture.GetScaleFactor(), 2.0);
    EXPECT_EQ(picture.GetSize(), wxSize(320, 452));
    EXPECT_EQ(picture.GetLogicalSize(), wxSize(160, 226));
    const wxImage image = picture.ConvertToImage();
    // Column 160 is the middle of the picture and 452 / 8 = 56 the middle row of its top quarter,
    // so a logo centred there covers this pixel.
    EXPECT_EQ(pixel(image, 160, 452 / 8), wxColour(200, 0, 0));
    EXPECT_EQ(pixel(image, 2, 2), wxColour(22, 29, 31));
}

// Pictures of the splash as the program builds it, for the reviewer.
TEST_F(SplashPictureTest, Screenshots)
{
    // wxWidgets keeps image handlers in one global list and owns those added, so this one is added
    // only when absent and is not deleted here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int percent;
    } shots[] = {
        {"splash_light_100.png", 0, 100},
        {"splash_dark_100.png", 1, 100},
        {"splash_light_150.png", 0, 150},
        {"splash_dark_150.png", 1, 150},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.percent);
        const wxBitmap picture =
            buildSplashImage(1.0, shot.percent, korr::gui::wx::FindPng("korr_logo_150.png"));
        EXPECT_TRUE(picture.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(shot.name).string(), wxBITMAP_TYPE_PNG));
    }
}

} // namespace splash_image_test
