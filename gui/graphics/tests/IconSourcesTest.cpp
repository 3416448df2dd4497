// The icon sources: equality and largest scale of every kind, the scales
// they draw at, text and background icons, the theme-following source, the
// bitmap transforms and the content keys.
#include "gui/graphics/IconSources.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourHsv.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::alphaAt;
namespace kt = korr::testing;
using korr::testing::colourAt;
using korr::testing::TestImages;

namespace {

// An opaque bitmap without alpha or mask.
wxBitmap opaque(int w, int h, const wxColour& colour)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// Each call makes a new bitmap, so two sources of one colour are equal by their pixels and not by
// sharing an object.
std::shared_ptr<IconSource> fixedOf(const wxColour& colour)
{
    return std::make_shared<IconSourceFixed>(kt::solidBitmap(16, 16, colour));
}

// The document stays empty and nothing can be drawn from it. The identity text is what equality
// compares, so these sources serve the equality and largest-scale tables alone.
std::shared_ptr<IconSource> svgOf(const std::string& identity, int baseSize)
{
    return std::make_shared<IconSourceSvg>(std::make_unique<SvgDocument>(), baseSize, identity);
}

SmartColour fixedColour(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return SmartColour(ColourRgba{r, g, b, 255});
}

TEST(IconSourceKinds, EqualWhenOfOneKindWithTheSameContent)
{
    // The PNG sources are given a raw pointer to this registry. Declared first, it is destroyed
    // last and outlives every source in the table.
    TestImages images;
    images.add("a.png", 100, *wxRED);
    const ResourceRegistry* collection = &images.collection();
    const ResourceRegistry otherCollection;

    const auto red = fixedOf(*wxRED);
    const auto red2 = fixedOf(*wxRED); // another bitmap, the same pixels
    const auto blue = fixedOf(*wxBLUE);
    const wxBitmap bitmap = kt::solidBitmap(16, 16, *wxRED);
    const auto text = [](const char* t, int font) {
        return std::make_shared<IconSourceText>(wxSize(16, 16), font, String(t));
    };
    // Differs from text("A", 8) in nothing but the colour, which is changed through the reference
    // that textColour() returns.
    auto redText = std::make_shared<IconSourceText>(wxSize(16, 16), 8, String("A"));
    redText->textColour().setColour(ColourRgba{255, 0, 0, 255});
    // One colour serves as both fill and border, so the row with another fill changes the two
    // together.
    const auto background = [](std::shared_ptr<IconSource> inner, const SmartColour& fill,
                               int width) {
        return std::make_shared<IconSourceBackground>(std::move(inner), fill, fill, width);
    };
    // Changes the name on the object it is given and passes the same object on, so it must be
    // handed a source that no other row uses.
    const auto named = [](std::shared_ptr<IconSourceInvertLightness> s, const char* name) {
        s->setName(name);
        return s;
    };
    const auto colourised = [](std::shared_ptr<IconSource> inner, const wxColour& colour) {
        return std::make_shared<IconSourceColourized>(std::move(inner), colour);
    };
    const auto resource = [](std::shared_ptr<IconSource> inner, const char* name) {
        return std::make_shared<IconSourceResource>(std::move(inner), String(name));
    };
    const auto png = [](const ResourceRegistry* c) {
        return std::make_shared<IconSourcePngResource>("a.png", c);
    };
    const auto theme = [](std::shared_ptr<IconSource> inner) {
        return std::make_shared<IconSourceAutoTheme>(std::move(inner));
    };

    struct Case
    {
        const char* what;
        std::shared_ptr<IconSource> a;
        std::shared_ptr<IconSource> b;
        bool equal;
    };
    // Each row changes one property and leaves the rest equal. The 16 × 4 and 8 × 8 bitmaps both
    // hold 64 red pixels, so their dimensions have to be compared too. Font height 0 in a 16-pixel
    // box resolves to 8 and equals an explicit 8. The two SVG texts that differ by a space are
    // unequal because the text is compared, not the drawing. A decorator is not equal to the
    // source it wraps.
    const Case cases[] = {
        {"fixed: equal pixels in two bitmaps", red, red2, true},
        {"fixed: other pixels", red, blue, false},
        {"fixed: the same bytes in another shape",
         std::make_shared<IconSourceFixed>(kt::solidBitmap(16, 4, *wxRED)),
         std::make_shared<IconSourceFixed>(kt::solidBitmap(8, 8, *wxRED)), false},
        {"fixed and scaled over one bitmap", std::make_shared<IconSourceFixed>(bitmap),
         std::make_shared<IconSourceScaled>(bitmap, 100), false},
        {"scaled: equal pixels and scale", std::make_shared<IconSourceScaled>(bitmap, 100),
         std::make_shared<IconSourceScaled>(kt::solidBitmap(16, 16, *wxRED), 100), true},
        {"scaled: another native scale", std::make_shared<IconSourceScaled>(bitmap, 100),
         std::make_shared<IconSourceScaled>(bitmap, 200), false},
        {"text: font 0 is half the box", text("A", 0), text("A", 8), true},
        {"text: another text", text("A", 8), text("B", 8), false},
        {"text: another font height", text("A", 8), text("A", 9), false},
        {"text: another text colour", text("A", 8), redText, false},
        {"svg: same text and base size", svgOf("<svg/>", 16), svgOf("<svg/>", 16), true},
        {"svg: another base size", svgOf("<svg/>", 16), svgOf("<svg/>", -1), false},
        {"svg: another text", svgOf("<svg/>", 16), svgOf("<svg />", 16), false},
        {"background: equal inner and colours", background(red, fixedColour(1, 2, 3), 1),
         background(red2, fixedColour(1, 2, 3), 1), true},
        {"background: another border width", background(red, fixedColour(1, 2, 3), 1),
         background(red, fixedColour(1, 2, 3), 0), false},
        {"background: another fill", background(red, fixedColour(1, 2, 3), 1),
         background(red, fixedColour(1, 2, 4), 1), false},
        {"background: unequal inner", background(red, fixedColour(1, 2, 3), 1),
         background(blue, fixedColour(1, 2, 3), 1), false},
        {"invert: equal inner", makeIconSourceInvertLightness(red),
         makeIconSourceInvertLightness(red2), true},
        {"invert: another name", named(makeIconSourceInvertLightness(red), "x"),
         makeIconSourceInvertLightness(red), false},
        {"colourised: same colour", colourised(red, *wxGREEN), colourised(red2, *wxGREEN), true},
        {"colourised: another colour", colourised(red, *wxGREEN), colourised(red, *wxBLUE), false},
        {"colourised: another alpha", colourised(red, wxColour(0, 255, 0, 128)),
         colourised(red, *wxGREEN), false},
        {"png resource: same name and collection", png(collection), png(collection), true},
        {"png resource: another collection", png(collection), png(&otherCollection), false},
        {"png resource: another name", png(collection),
         std::make_shared<IconSourcePngResource>("b.png", collection), false},
        {"resource: same name, equal inner", resource(red, "n"), resource(red2, "n"), true},
        {"resource: another name", resource(red, "n"), resource(red, "m"), false},
        {"auto theme: equal inner", theme(red), theme(red2), true},
        {"auto theme and its inner", theme(red), red, false},
        {"resource and its inner", resource(red, ""), red, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked from both sides, since each kind has to reject the other: a wrapper compared with
        // its inner source must fail in either direction.
        EXPECT_EQ(c.a->equals(*c.b), c.equal);
        EXPECT_EQ(c.b->equals(*c.a), c.equal);
        EXPECT_EQ(sameIconSource(c.a, c.b), c.equal);
    }

    // Through shared pointers: the same object, or both present and equal.
    EXPECT_TRUE(sameIconSource(nullptr, nullptr));
    // A null on one side gives false in both orders, so callers can compare optional sources
    // without checking first.
    EXPECT_FALSE(sameIconSource(red, nullptr));
    EXPECT_FALSE(sameIconSource(nullptr, red));
    EXPECT_TRUE(sameIconSource(blue, blue));
}

TEST(IconSourceKinds, LargestNativeScale)
{
    TestImages images;
    images.add("two.png", 100, *wxRED);
    images.add("two.png", 200, *wxRED);
    images.add("half.png", 50, *wxRED);
    const ResourceRegistry* collection = &images.collection();
    // 32 pixels declared native at 200 %. The decorator rows share this source: a decorator that
    // answered with the plain 100 instead of asking its inner source would show.
    const auto at200 = std::make_shared<IconSourceScaled>(kt::solidBitmap(32, 32, *wxRED), 200);

    struct Case
    {
        const char* what;
        std::shared_ptr<IconSource> source;
        int maxScale;
    };
    // The answer is at least 100: a name with nothing but a 50 % entry, a missing name and a null
    // collection all give 100. A null collection is harmless to this query, whereas drawing from
    // it throws, as the PNG test checks.
    const Case cases[] = {
        {"fixed", fixedOf(*wxRED), 100},
        {"scaled: its native scale", at200, 200},
        {"text", std::make_shared<IconSourceText>(wxSize(16, 16), 0, String("A")), 100},
        {"svg", svgOf("<svg/>", 16), 100},
        {"png: the largest entry", std::make_shared<IconSourcePngResource>("two.png", collection),
         200},
        {"png: only a 50 % entry", std::make_shared<IconSourcePngResource>("half.png", collection),
         100},
        {"png: no such name", std::make_shared<IconSourcePngResource>("none.png", collection), 100},
        {"png: no collection", std::make_shared<IconSourcePngResource>("two.png", nullptr), 100},
        {"background: the inner's",
         std::make_shared<IconSourceBackground>(at200, SmartColour(), SmartColour(), 1), 200},
        {"invert: the inner's", makeIconSourceInvertLightness(at200), 200},
        {"colourised: the inner's", std::make_shared<IconSourceColourized>(at200, *wxRED), 200},
        {"resource: the inner's", std::make_shared<IconSourceResource>(at200, String("n")), 200},
        {"auto theme: the inner's", std::make_shared<IconSourceAutoTheme>(at200), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.source->maxScale(), c.maxScale);
    }
}

TEST(IconSourceKinds, DecoratorsDrawNothingScaledInside)
{
    const auto inner = fixedOf(*wxRED);
    struct Case
    {
        std::shared_ptr<IconSource> source;
        const char* message;
    };
    // Each decorator names its own class in the message, so an implementation inherited from
    // another decorator would fail on the text.
    const Case cases[] = {
        {std::make_shared<IconSourceBackground>(inner, SmartColour(), SmartColour(), 1),
         "IconSourceBackground::scaledInside not implemented"},
        {makeIconSourceInvertLightness(inner),
         "IconSourceInvertLightness::scaledInside not implemented"},
        {std::make_shared<IconSourceColourized>(inner, *wxBLUE),
         "IconSourceColourized::scaledInside not implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.source->scaledInside(wxSize(16, 16));
            // ADD_FAILURE records the failure and lets the loop go on to the remaining decorators,
            // where FAIL would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), String(c.message));
        }
    }
}

TEST(IconSourceScaled, ResamplesToTheScaleAskedFor)
{
    // Width and height differ, so swapped sides would show in the sizes below.
    const wxBitmap native = kt::solidBitmap(16, 8, *wxRED);
    IconSourceScaled source(native, 100);
    EXPECT_TRUE(source.bitmap(100).IsSameAs(native));

    struct Case
    {
        int scale;
        wxSize size;
    };
    // Each side is native side × scale / native scale: at 125 the 16 × 8 bitmap becomes 20 × 10.
    // The scale factor grows along with the pixels, so the logical size stays 16 × 8.
    const Case cases[] = {{150, {24, 12}}, {200, {32, 16}}, {50, {8, 4}}, {125, {20, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const wxBitmap b = source.bitmap(c.scale);
        EXPECT_EQ(b.GetSize(), c.size);
        EXPECT_DOUBLE_EQ(b.GetScaleFactor(), c.scale / 100.0);
        EXPECT_EQ(colourAt(b, c.size.x / 2, c.size.y / 2), *wxRED);
    }
    EXPECT_TRUE(source.bitmap(100).IsSameAs(native)); // the native bitmap, not the cache

    // A native scale of 200 halves the pixels at 100: 32 × 100 / 200 = 16.
    IconSourceScaled hiDpi(kt::solidBitmap(32, 32, *wxRED), 200);
    EXPECT_EQ(hiDpi.bitmap(100).GetSize(), wxSize(16, 16));
}

// The result takes the smaller of the two side ratios and is not padded to the box.
TEST(IconSourceScaled, ScaledInsideKeepsTheAspect)
{
    struct Case
    {
        wxSize bitmap;
        wxSize box;
        wxSize result;
    };
    // 16 × 8 in 64 × 64 has the ratios 4 and 8, so it grows by 4 to 64 × 32. In 10 × 100 the width
    // limits it: 10 / 16 = 0.625 gives 10 × 5. For 8 × 16 in 48 × 24 the height does: 24 / 16 =
    // 1.5 gives 12 × 24.
    const Case cases[] = {
        {{16, 8}, {64, 64}, {64, 32}},
        {{16, 8}, {10, 100}, {10, 5}},
        {{16, 16}, {16, 16}, {16, 16}},
        {{8, 16}, {48, 24}, {12, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.bitmap.x << "x" << c.bitmap.y << " in " << c.box.x << "x" << c.box.y);
        // The native scale of 200 must have no influence here: the size follows from the pixels
        // and the box, and the result carries the factor 1.0.
        IconSourceScaled source(kt::solidBitmap(c.bitmap.x, c.bitmap.y, *wxRED), 200);
        const wxBitmap b = source.scaledInside(c.box);
        EXPECT_EQ(b.GetSize(), c.result);
        EXPECT_DOUBLE_EQ(b.GetScaleFactor(), 1.0);
    }
}

TEST(IconSourcePngResource, DrawsFromTheNearestLargerEntry)
{
    TestImages images;
    // The colours mark the entries: blue for 100 %, red for 200 %.
    images.add("two.png", 100, *wxBLUE);
    images.add("two.png", 200, *wxRED);
    IconSourcePngResource source("two.png", &images.collection());
    EXPECT_EQ(source.name(), String("two.png"));

    struct Case
    {
        int scale;
        wxSize size;
        wxColour colour; // which entry was drawn
    };
    // An inexact scale takes the next entry above it, unlike IconSourceBitmaps, which resamples
    // its largest. At 150 both entries would give 24 pixels, so the colour decides. At 50 the next
    // one above is the blue entry, 16 × 50 / 100 = 8. At 250 no entry is larger, so the last one
    // is enlarged: 32 × 250 / 200 = 40.
    const Case cases[] = {
        {150, {24, 24}, *wxRED}, // the 200 % entry resampled
        {200, {32, 32}, *wxRED}, {100, {16, 16}, *wxBLUE},
        {250, {40, 40}, *wxRED}, // above every entry: the largest
        {50, {8, 8}, *wxBLUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const wxBitmap b = source.bitmap(c.scale);
        ASSERT_TRUE(b.IsOk());
        EXPECT_EQ(b.GetSize(), c.size);
        EXPECT_DOUBLE_EQ(b.GetScaleFactor(), c.scale / 100.0);
        EXPECT_EQ(colourAt(b, c.size.x / 2, c.size.y / 2), c.colour);
    }
    // A square image in a 64 × 48 box is limited by the height, hence 48 × 48 and not the size of
    // the box.
    const wxBitmap inside = source.scaledInside(wxSize(64, 48));
    EXPECT_EQ(inside.GetSize(), wxSize(48, 48));
    EXPECT_DOUBLE_EQ(inside.GetScaleFactor(), 1.0);

    // A name that is not in the collection and an entry that cannot be decoded both give an
    // invalid bitmap. A missing collection is treated differently and throws when the bitmap is
    // asked for.
    EXPECT_FALSE(IconSourcePngResource("none.png", &images.collection()).bitmap(100).IsOk());
    images.addBytes("broken.png", 100, "not a PNG");
    EXPECT_FALSE(IconSourcePngResource("broken.png", &images.collection()).bitmap(100).IsOk());
    try {
        IconSourcePngResource("two.png", nullptr).bitmap(100);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid resource collection");
    }
}

// The rows that hold any ink.
int inkHeight(const wxBitmap& bitmap)
{
    // GetAlpha needs an image with an alpha channel, which the bitmaps of the text source have.
    const wxImage image = bitmap.ConvertToImage();
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetAlpha(x, y) > 0) {
                // Rows are visited from the top down, so the first hit fixes the top and each
                // later hit can move the bottom further down. The value -1 stands for no ink so
                // far, since 0 is a valid row.
                if (top < 0)
                    top = y;
                bottom = y;
            }
    // Both rows belong to the ink, hence the + 1: ink from row 4 to row 9 is 6 rows high.
    return top < 0 ? 0 : bottom - top + 1;
}

TEST(IconSourceText, TextScalesWithTheBox)
{
    IconSourceText source(wxSize(16, 16), 0, String("H"));
    // Font height 0 asks for the default of half the box, 16 / 2 = 8. The accessor returns the
    // resolved value, not the 0.
    EXPECT_EQ(source.fontPixelHeight(), 8);

    const wxBitmap at100 = source.bitmap(100);
    const wxBitmap at150 = source.bitmap(150);
    EXPECT_EQ(at100.GetSize(), wxSize(16, 16));
    EXPECT_DOUBLE_EQ(at100.GetScaleFactor(), 1.0);
    EXPECT_EQ(at150.GetSize(), wxSize(24, 24));
    EXPECT_DOUBLE_EQ(at150.GetScaleFactor(), 1.5);
    // 8-pixel text at 100 %, 12-pixel text at 150 %.
    const int ink100 = inkHeight(at100);
    const int ink150 = inkHeight(at150);
    // The exact height of a letter depends on the installed font, so the checks give bounds: more
    // than a speck, no taller than the font height, and taller at 150 than at 100.
    EXPECT_GT(ink100, 2);
    EXPECT_LE(ink100, 8);
    EXPECT_GT(ink150, ink100);
    EXPECT_LE(ink150, 12);
}

TEST(IconSourceText, AlphaFollowsTheGlyphsCoverage)
{
    // A large letter, 28 pixels in a box of 32, has strokes wide enough to hold fully covered
    // pixels beside the partly covered ones at the edges. The test needs both kinds.
    IconSourceText source(wxSize(32, 32), 28, String("M"));
    source.textColour().setColour(ColourRgba{200, 0, 0, 255});
    const wxBitmap bitmap = source.bitmap(100);
    // Saves the picture for looking at. The return value is not checked, so a failed write does
    // not fail the test.
    bitmap.SaveFile(korr::testing::screenshotPath("text-icon-M.png").string(), wxBITMAP_TYPE_PNG);
    const wxImage image = bitmap.ConvertToImage();
    // The loop below reads alpha for every pixel, so the test stops here if the channel is
    // missing.
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(0, 0), 0); // the background shows through
    int covered = 0;
    int partly = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int a = image.GetAlpha(x, y);
            if (a == 255) {
                ++covered;
                EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)),
                          wxColour(200, 0, 0));
            } else if (a > 0) {
                ++partly;
                // Straight alpha: an edge pixel keeps the ink's hue.
                EXPECT_LE(image.GetGreen(x, y), 8);
            }
        }
    // Both kinds of pixel must have occurred, or the colour checks inside the loop would have
    // passed without examining anything.
    EXPECT_GT(covered, 0);
    EXPECT_GT(partly, 0);
}

// The colour of the pixels the glyph covers fully.
wxColour inkOf(const wxBitmap& bitmap)
{
    // Returns the first pixel in row order with alpha 255, skipping the edges, where rounding can
    // shift the colour. If there is none the colour is invalid and matches no expected value.
    const wxImage image = bitmap.ConvertToImage();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetAlpha(x, y) == 255)
                return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    return wxColour();
}

TEST(IconSourceText, FollowsTheButtonText)
{
    // Installs a lookup that answers for entry 18 alone and gives a default colour for the others.
    // The source below sets no text colour of its own, so what it draws must come from this entry.
    korr::testing::SystemColourScope colours([](int entry) {
        return entry == 18 ? RgbaColour{200, 0, 0, 255} : RgbaColour{};
    });
    // Sent after the lookup is in place, here and again after the second install. Sent earlier,
    // the notice would go out while the old colours were still being answered.
    notifySystemColourChange();
    IconSourceText source(wxSize(32, 32), 28, String("M"));
    EXPECT_EQ(inkOf(source.bitmap(100)), wxColour(200, 0, 0));
    // The theme changes the button text: the same source draws in the new one.
    colours.install([](int entry) {
        return entry == 18 ? RgbaColour{0, 0, 200, 255} : RgbaColour{};
    });
    notifySystemColourChange();
    // Same source and same scale as before the change, so a bitmap kept from the first request
    // must not be returned here.
    EXPECT_EQ(inkOf(source.bitmap(100)), wxColour(0, 0, 200));
}

TEST(IconSourceBackground, FillAndOutline)
{
    // A transparent icon: what shows is the background.
    const auto inner =
        std::make_shared<IconSourceScaled>(kt::solidBitmap(16, 16, *wxBLACK, 0), 100);
    const SmartColour fill = fixedColour(0, 255, 0);
    const SmartColour border = fixedColour(0, 0, 255);
    const wxColour green(0, 255, 0);
    const wxColour blue(0, 0, 255);
    // One probe. An invalid colour means that the pixel must be fully transparent, which is how a
    // row states that the outline was moved in from the edge.
    struct Pixel
    {
        int x;
        int y;
        wxColour colour; // alpha 0 when invalid
    };
    struct Case
    {
        const char* what;
        int borderWidth;
        int scale;
        std::vector<Pixel> pixels;
    };
    // The expected pixels follow from width × scale / 100 in integers, at least 1 for a nonzero
    // width, and an inset of half of that. Width 1 at 150 gives 1 and inset 0, so the outline
    // touches pixels 0 and 23 of 24. Width 1 at 50 gives 0 and is raised to 1. Width 2 at 200
    // gives 4 and inset 2, so the far edge of the 32-pixel bitmap is at 31 - 2 = 29.
    const Case cases[] = {
        {"width 1 at 150: no deflation, the outline on the outermost pixels",
         1,
         150,
         {{0, 0, blue}, {23, 23, blue}, {0, 12, blue}, {1, 1, green}, {22, 22, green}}},
        {"width 0: no outline, the whole bitmap filled",
         0,
         100,
         {{0, 0, green}, {15, 15, green}, {8, 8, green}}},
        {"width 1 at 50 is still one pixel", 1, 50, {{0, 0, blue}, {1, 1, green}}},
        {"width 2 at 200: four pixels, the rectangle moved in by two",
         2,
         200,
         {{0, 0, wxColour()},
          {1, 1, wxColour()},
          {2, 2, blue},
          {29, 29, blue},
          {3, 3, green},
          {30, 30, wxColour()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconSourceBackground source(inner, fill, border, c.borderWidth);
        const wxBitmap b = source.bitmap(c.scale);
        ASSERT_TRUE(b.IsOk());
        // The background takes its size from the inner bitmap at that scale and adds no margin: 24
        // pixels at 150, 8 at 50.
        EXPECT_EQ(b.GetSize(), inner->bitmap(c.scale).GetSize());
        for (const Pixel& p : c.pixels) {
            SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
            // For a transparent pixel the alpha alone is compared, because its stored colour has
            // no visible meaning.
            if (!p.colour.IsOk()) {
                EXPECT_EQ(alphaAt(b, p.x, p.y), 0);
                continue;
            }
            EXPECT_EQ(alphaAt(b, p.x, p.y), 255);
            EXPECT_EQ(colourAt(b, p.x, p.y), p.colour);
        }
    }
}

TEST(IconSourceAutoTheme, FollowsAThemeSwitchWithoutBeingMadeAgain)
{
    TestImages images;
    // The white icon is wrapped in a named resource because the theme source has no name of its
    // own and reports that of its inner source.
    const auto inner = std::make_shared<IconSourceResource>(fixedOf(*wxWHITE), String("w.png"));
    IconSourceAutoTheme source(inner);
    EXPECT_EQ(source.name(), String("w.png"));

    // The theme mode is global, so it is set before each request. Mode 0 draws the icon as it is,
    // and mode 1 inverts its lightness from white to black. Going back to 0 checks that the
    // inverted bitmap is not kept, and leaves mode 0 behind for tests that run later.
    setThemeMode(0);
    EXPECT_EQ(colourAt(source.bitmap(100), 8, 8), *wxWHITE);
    setThemeMode(1);
    EXPECT_EQ(colourAt(source.bitmap(100), 8, 8), *wxBLACK);
    setThemeMode(0);
    EXPECT_EQ(colourAt(source.bitmap(100), 8, 8), *wxWHITE);

    // A null inner source is allowed: the name is empty and the bitmap invalid, with no exception.
    IconSourceAutoTheme empty(nullptr);
    EXPECT_TRUE(empty.name().empty());
    EXPECT_FALSE(empty.bitmap(100).IsOk());
}

TEST(IconTransforms, Colourise)
{
    const wxColour colour(10, 20, 30);

    // Opaque, without mask: nothing to colour.
    const wxBitmap plain = opaque(4, 4, *wxRED);
    // Shape comes from alpha or a mask. With neither, colouring would give a plain block, so the
    // input is returned, sharing its data rather than copied.
    EXPECT_TRUE(colouriseBitmap(colour, plain).IsSameAs(plain));
    EXPECT_FALSE(colouriseBitmap(colour, wxBitmap()).IsOk());

    // Alpha 128 and factor 2.0 both differ from the defaults, so a conversion that dropped either
    // of them would show.
    wxBitmap translucent = kt::solidBitmap(4, 4, *wxRED, 128);
    translucent.SetScaleFactor(2.0);
    const wxBitmap c = colouriseBitmap(colour, translucent);
    EXPECT_EQ(colourAt(c, 1, 1), colour);
    EXPECT_EQ(alphaAt(c, 1, 1), 128);
    EXPECT_DOUBLE_EQ(c.GetScaleFactor(), 2.0);
    EXPECT_EQ(colourAt(translucent, 1, 1), *wxRED); // the input is left as it was

    // A mask keeps hiding the pixels it hid, though the colour changes all.
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 255, 255, 255);
    // One magenta pixel at the corner is the masked one and the other 15 are white. Setting the
    // mask colour makes wxWidgets build a mask when the image becomes a bitmap.
    image.SetRGB(0, 0, 255, 0, 255);
    image.SetMaskColour(255, 0, 255);
    const wxBitmap masked(image);
    // Without a mask the bitmap would take the path for plain opaque input and the checks below
    // would test something else, so the test stops here.
    ASSERT_TRUE(masked.GetMask());
    const wxBitmap cm = colouriseBitmap(colour, masked);
    ASSERT_TRUE(cm.GetMask());
    const wxImage back = cm.ConvertToImage();
    ASSERT_TRUE(back.HasMask());
    EXPECT_TRUE(back.IsTransparent(0, 0));
    EXPECT_FALSE(back.IsTransparent(1, 1));
    EXPECT_EQ(wxColour(back.GetRed(1, 1), back.GetGreen(1, 1), back.GetBlue(1, 1)), colour);
}

TEST(IconTransforms, InvertLightness)
{
    struct Case
    {
        wxColour in;
        wxColour out;
        int tolerance;
    };
    // Lightness L becomes 1 - L while hue and saturation stay. White goes from 1 to 0. Grey 128 is
    // about 0.502 and becomes 0.498, which is 127, with a tolerance of one for rounding. Pure red
    // has lightness 0.5 and maps to itself.
    const Case cases[] = {
        {*wxWHITE, *wxBLACK, 0},
        {*wxBLACK, *wxWHITE, 0},
        {wxColour(128, 128, 128), wxColour(127, 127, 127), 1}, // mid grey: about the same
        {*wxRED, *wxRED, 0},                                   // lightness one half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.GetAsString().ToStdString());
        // Alpha 77 and factor 1.5 are values that could not arise by default, so they show that
        // both are carried over to the result.
        wxBitmap in = kt::solidBitmap(2, 2, c.in, 77);
        in.SetScaleFactor(1.5);
        const wxBitmap out = invertBitmapLightness(in);
        const wxColour got = colourAt(out, 1, 1);
        EXPECT_NEAR(got.Red(), c.out.Red(), c.tolerance);
        EXPECT_NEAR(got.Green(), c.out.Green(), c.tolerance);
        EXPECT_NEAR(got.Blue(), c.out.Blue(), c.tolerance);
        EXPECT_EQ(alphaAt(out, 1, 1), 77);
        EXPECT_DOUBLE_EQ(out.GetScaleFactor(), 1.5);
    }
    EXPECT_FALSE(invertBitmapLightness(wxBitmap()).IsOk());
}

TEST(IconTransforms, RescaleAndPngDecoding)
{
    wxBitmap b = kt::solidBitmap(16, 8, *wxRED);
    // Works in place on the bitmap passed in, from the second argument's scale to the third's: 16
    // × 150 / 100 = 24 and 8 × 150 / 100 = 12. The new factor is the target scale over 100.
    rescaleBitmap(b, 100, 150);
    EXPECT_EQ(b.GetSize(), wxSize(24, 12));
    EXPECT_DOUBLE_EQ(b.GetScaleFactor(), 1.5);
    wxBitmap small = kt::solidBitmap(3, 3, *wxRED);
    rescaleBitmap(small, 200, 100);
    EXPECT_EQ(small.GetSize(), wxSize(1, 1)); // 3 · 100 / 200 in integers

    struct Case
    {
        const char* what;
        std::string bytes;
        bool loads;
    };
    // The two widths around kMaxIconSide show that the limit is inclusive. A height of 1 keeps
    // these images small in memory. Bytes that are empty or of another format give false instead
    // of an exception.
    const Case cases[] = {
        {"no bytes", "", false},
        {"not a PNG", "GIF89a and then some", false},
        {"a PNG", korr::testing::solidPng(5, 3, wxColour(1, 2, 3, 40)), true},
        {"as wide as allowed", korr::testing::solidPng(kMaxIconSide, 1, *wxRED), true},
        // Refused from the header, before the pixels are allocated.
        {"wider than allowed", korr::testing::solidPng(kMaxIconSide + 1, 1, *wxRED), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxBitmap out;
        EXPECT_EQ(loadPngBitmap(c.bytes.data(), c.bytes.size(), out), c.loads);
        if (c.loads) {
            // Loaded bitmaps have 32 bits per pixel, which leaves room for the alpha that the
            // later drawing steps work with.
            EXPECT_EQ(out.GetDepth(), 32);
        }
    }
    // Takes the 5 × 3 image by its index in the table, so a row inserted before it would change
    // what is loaded here. Pixel (4, 2) is the last one, and its alpha of 40 shows that
    // transparency survives decoding.
    wxBitmap out;
    ASSERT_TRUE(loadPngBitmap(cases[2].bytes.data(), cases[2].bytes.size(), out));
    EXPECT_EQ(out.GetSize(), wxSize(5, 3));
    EXPECT_EQ(alphaAt(out, 4, 2), 40);
}

TEST(IconContentKeys, EqualPixelsGiveEqualKeys)
{
    const String key = bitmapContentKey(kt::solidBitmap(8, 8, *wxRED));
    // A key has a fixed length of 40 characters and holds no lower-case letters, so equal keys can
    // be compared as plain text.
    EXPECT_EQ(key.length(), 40u);
    EXPECT_EQ(key, String(key.Upper()));
    EXPECT_EQ(bitmapContentKey(kt::solidBitmap(8, 8, *wxRED)), key);
    EXPECT_NE(bitmapContentKey(kt::solidBitmap(8, 8, *wxBLUE)), key);
    EXPECT_NE(bitmapContentKey(kt::solidBitmap(8, 8, *wxRED, 254)), key);
    // 16 × 4 and 8 × 8 red bitmaps hold the same 64 pixels, so their keys differ only if the
    // dimensions are part of the key.
    EXPECT_NE(bitmapContentKey(kt::solidBitmap(16, 4, *wxRED)), key);
    // One changed pixel.
    wxImage image = kt::solidBitmap(8, 8, *wxRED).ConvertToImage();
    // The last pixel changes by one step of red, 255 to 254, so the key must cover the pixel data
    // to its end and at full precision.
    image.SetRGB(7, 7, 254, 0, 0);
    EXPECT_NE(bitmapContentKey(wxBitmap(image, 32)), key);
}

TEST(IconSourceSvg, BoundsThatAreEmptyOrNotFiniteDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN needs a row of its own for size and for position, because every ordered comparison with
    // it is false and a test such as width <= 0 lets it through.
    const wxRect2DDouble boxes[] = {
        {0, 0, nan, 16}, {0, 0, 16, inf}, {nan, 0, 16, 16}, {0, 0, -16, 16}};
    for (const wxRect2DDouble& box : boxes) {
        SCOPED_TRACE(::testing::Message() << box.m_x << " " << box.m_width << " " << box.m_height);
        auto document = std::make_unique<SvgDocument>();
        document->setViewBox(box);
        IconSourceSvg source(std::move(document), -1);
        // The two calls report an undrawable box differently: bitmap() gives an invalid bitmap,
        // while scaledInside() gives a valid one whose centre is transparent.
        EXPECT_FALSE(source.bitmap(100).IsOk());
        EXPECT_EQ(alphaAt(source.scaledInside(wxSize(16, 16)), 8, 8), 0);
    }
    // Nothing drawn: no bounds at all.
    EXPECT_FALSE(IconSourceSvg(std::make_unique<SvgDocument>(), 16).bitmap(100).IsOk());

    // A drawing whose coordinates overflow once transformed.
    auto overflowing = std::make_unique<SvgDocument>();
    // The coordinates are finite as written, but 1e308 × 1e10 exceeds the largest double, about
    // 1.8e308, and becomes infinite. The bounds must therefore be checked after the transform and
    // not just when the numbers are read.
    overflowing->parse("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M 0 0 L 1e308 1e308 "
                       "L 0 1e308 z\" transform=\"scale(1e10)\"/></svg>");
    EXPECT_FALSE(IconSourceSvg(std::move(overflowing), -1).bitmap(100).IsOk());
}

// A red rectangle that fills the view box "x y w h".
std::unique_ptr<SvgDocument> svgDocument(const std::string& viewBox)
{
    // Splits the view box into its four numbers as text and puts the same tokens into the
    // rectangle. Nothing is converted to a number and back, so an extreme value such as 1e-299
    // reaches the parser exactly as written.
    std::istringstream parts(viewBox);
    std::string x, y, w, h;
    parts >> x >> y >> w >> h;
    auto document = std::make_unique<SvgDocument>();
    document->parse("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox +
                    "\"><rect x=\"" + x + "\" y=\"" + y + "\" width=\"" + w + "\" height=\"" + h +
                    "\" fill=\"#ff0000\"/></svg>");
    return document;
}

TEST(IconSourceSvg, SizedByItsBoundsOrBaseSize)
{
    struct Case
    {
        const char* what;
        const char* viewBox;
        int baseSize;
        int scale;
        wxSize size;
    };
    // The base size sets the width at 100 % and the height follows the aspect; with -1 the bounds
    // are used as they are. Base 16 at 150 gives 24, and bounds of 24 × 12 at 150 give 36 × 18.
    // The cap applies to the final pixels, after the scale: 3000 at 400 % would be 12000. It
    // shortens both sides by one factor, so 100000 × 50000 keeps its 2 : 1 shape.
    const Case cases[] = {
        {"no base size: the bounds", "0 0 32 32", -1, 100, {32, 32}},
        {"no base size, at 150", "0 0 24 12", -1, 150, {36, 18}},
        {"base 16 of 32", "0 0 32 32", 16, 100, {16, 16}},
        {"base 16 of 32, at 150", "0 0 32 32", 16, 150, {24, 24}},
        {"the base size is the width", "0 0 32 32", 32, 200, {64, 64}},
        // Bounds are outside input: the longer side is held to the cap.
        {"huge bounds", "0 0 100000 50000", -1, 100, {kMaxIconSide, kMaxIconSide / 2}},
        {"huge base size", "0 0 16 16", 1000000, 100, {kMaxIconSide, kMaxIconSide}},
        {"huge bounds at a high scale", "0 0 3000 3000", -1, 400, {kMaxIconSide, kMaxIconSide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconSourceSvg source(svgDocument(c.viewBox), c.baseSize);
        const wxBitmap b = source.bitmap(c.scale);
        ASSERT_TRUE(b.IsOk());
        EXPECT_EQ(b.GetSize(), c.size);
        // The factor reports the scale asked for, even in the rows where the cap made the bitmap
        // smaller than that scale implies.
        EXPECT_DOUBLE_EQ(b.GetScaleFactor(), c.scale / 100.0);
        EXPECT_EQ(colourAt(b, c.size.x / 2, c.size.y / 2), *wxRED);
        EXPECT_EQ(alphaAt(b, c.size.x / 2, c.size.y / 2), 255);
        // Whatever the bounds, base size or scale drawn, the largest native scale of an SVG source
        // is given as 100.
        EXPECT_EQ(source.maxScale(), 100);
    }

    // A stored base size over a vanishing width: the factor overflows, yet
    // the longer side is still held to the cap.
    IconSourceSvg thin(svgDocument("0 0 1e-299 1"), 2000000000);
    EXPECT_EQ(thin.bitmap(100).GetSize(), wxSize(1, kMaxIconSide));
    // Both sides so small that even the cap's factor overflows: nothing.
    auto tiny = std::make_unique<SvgDocument>();
    // Dividing even 1 by 1e-310 gives 1e310, which overflows. With no finite factor left to fall
    // back on, the bitmap is invalid.
    tiny->setViewBox(wxRect2DDouble(0, 0, 1e-310, 1e-310));
    EXPECT_FALSE(IconSourceSvg(std::move(tiny), 16).bitmap(100).IsOk());
}

TEST(IconSourceSvg, ScaledInsideCentresTheBounds)
{
    // The ratios are 48 / 24 = 2 and 32 / 24 = 1.33, so the smaller one makes the drawing 32 × 32.
    // Unlike IconSourceScaled, the result has the full size of the box, and the drawing sits in
    // its middle.
    IconSourceSvg source(svgDocument("0 0 24 24"), -1);
    const wxBitmap b = source.scaledInside(wxSize(48, 32));
    ASSERT_EQ(b.GetSize(), wxSize(48, 32));
    EXPECT_DOUBLE_EQ(b.GetScaleFactor(), 1.0);
    EXPECT_EQ(alphaAt(b, 24, 16), 255);
    EXPECT_EQ(colourAt(b, 24, 16), *wxRED);
    // 32 pixels wide in the middle of 48: eight transparent ones each side.
    EXPECT_EQ(alphaAt(b, 3, 16), 0);
    EXPECT_EQ(alphaAt(b, 44, 16), 0);
    EXPECT_EQ(alphaAt(b, 9, 16), 255);
}

TEST(IconSourceSvg, EqualWithTheSameTextAndBaseSize)
{
    // No identity text is passed here, so equality rests on the text each document was parsed
    // from. Two documents parsed separately from one text are equal, while a view box one unit
    // higher or another base size makes them differ.
    EXPECT_TRUE(IconSourceSvg(svgDocument("0 0 16 16"), 16)
                    .equals(IconSourceSvg(svgDocument("0 0 16 16"), 16)));
    EXPECT_FALSE(IconSourceSvg(svgDocument("0 0 16 16"), 16)
                     .equals(IconSourceSvg(svgDocument("0 0 16 17"), 16)));
    EXPECT_FALSE(IconSourceSvg(svgDocument("0 0 16 16"), 16)
                     .equals(IconSourceSvg(svgDocument("0 0 16 16"), -1)));
}

} // namespace
