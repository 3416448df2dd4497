// The tab bar's colour schemes, the colours its painters pick, their geometry
// and the shadow band as values; then the painters drawing into a bitmap,
// with colours read back at chosen points.
#include "gui/graphics/TabPainting.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/TabPainters.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

RgbaColour rgb(int r, int g, int b)
{
    // The casts are needed because brace initialisation refuses to narrow an int; values must
    // already lie in 0..255.
    return RgbaColour{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255};
}

RgbaColour grey(int v)
{
    return rgb(v, v, v);
}

const RgbaColour kBlack = grey(0);
const RgbaColour kWhite = grey(255);

// Odd channels, so a mix by 50 % shows that it truncates.
const wxColour kBackground(241, 241, 241);
const wxColour kHighlight(48, 140, 198);
const wxColour kHighlightText(255, 255, 200);
const wxColour kGreyText(109, 109, 109);

TabColourScheme testTabScheme()
{
    return tabColourScheme(kBackground, kHighlight, kHighlightText, kGreyText);
}

// Keeps the case tables below to one line a state. Hover runs from 0 (not hovered) to 1 (fully
// hovered).
TabPaintState state(bool active, bool darker, float hover, bool enabled = true)
{
    TabPaintState s;
    s.active = active;
    s.darkerShade = darker;
    s.hover = hover;
    s.enabled = enabled;
    return s;
}

} // namespace

TEST(TabColourSchemes, ButtonAndTabEntries)
{
    const ButtonColourScheme button = buttonColourScheme(kGreyText);
    // The second five are the first five at 80 %, truncated: 221 gives 176.8, so 176, and 238
    // gives 190.4, so 190.
    const RgbaColour b[] = {grey(204), grey(221), grey(221), grey(238), grey(255),
                            grey(163), grey(176), grey(176), grey(190), grey(204)};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(toRgba(button.b[std::size_t(i)]), b[i]);
    }
    EXPECT_EQ(toRgba(button.disabledText), toRgba(kGreyText));

    const TabColourScheme tab = testTabScheme();
    // Entry 1 lies halfway between background and highlight: 241 and 48 give 144.5, so 144.
    // Entries 4 to 6 are entries 0 to 2 at 80 %, truncated: 48 gives 38.4, so 38. Entry 3 is the
    // highlight text unchanged.
    const RgbaColour t[] = {grey(241), rgb(144, 190, 219), rgb(48, 140, 198), rgb(255, 255, 200),
                            grey(192), rgb(115, 152, 175), rgb(38, 112, 158)};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(toRgba(tab.t[std::size_t(i)]), t[i]);
    }
}

TEST(TabColourSchemes, TakenFromTheWindowAndTheSystemColours)
{
    korr::testing::SystemColourScope colours([](int entry) {
        switch (entry) {
        case wxSYS_COLOUR_HIGHLIGHT:
            return toRgba(kHighlight);
        case wxSYS_COLOUR_HIGHLIGHTTEXT:
            return toRgba(kHighlightText);
        case wxSYS_COLOUR_GRAYTEXT:
            return toRgba(kGreyText);
        // An odd colour for the remaining entries, so a scheme that reads the wrong one does not
        // match by chance.
        default:
            return rgb(1, 2, 3);
        }
    });
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tabs");
    frame->SetBackgroundColour(kBackground);
    const TabColourScheme tab = tabColourScheme(*frame);
    // The scheme holds its colours by value, so the frame can go before they are compared. A
    // top-level window is ended with Destroy, not delete, so that wxWidgets can finish its pending
    // events.
    frame->Destroy();
    const TabColourScheme expected = testTabScheme();
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(toRgba(tab.t[i]), toRgba(expected.t[i])) << i;
    EXPECT_EQ(toRgba(tab.disabledText), toRgba(kGreyText));
    EXPECT_EQ(toRgba(buttonColourScheme().disabledText), toRgba(kGreyText));
}

TEST(TabColourSchemes, ContrastFollowsTheLuma)
{
    // Black is chosen when 255 - luma is below 128. Green weighs most: pure green has a luma of
    // about 150 and gets black, pure red about 76 and gets white.
    const struct
    {
        RgbaColour colour;
        RgbaColour contrast;
    } cases[] = {
        {grey(255), kBlack},          {grey(0), kWhite},
        {rgb(127, 127, 128), kBlack}, // luma 127.1: 255 - luma is below 128
        {rgb(126, 127, 127), kWhite}, // luma 126.7
        {rgb(255, 0, 0), kWhite},     {rgb(0, 255, 0), kBlack},
        {rgb(0, 0, 255), kWhite},     {rgb(255, 255, 0), kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(colourHexText(c.colour).ToStdString());
        EXPECT_EQ(toRgba(contrastColour(toColour(c.colour))), c.contrast);
    }
}

TEST(TabPainterColours, GradientStyle)
{
    // Hover moves both ends of the gradient toward the next shade, truncated: half way from 204 to
    // 221 is 212.5, so 212. With the darker shade, a quarter of the way from 176 to 190 is 179.5,
    // so 179. An active tab ignores hover and has one colour at both ends. Disabling changes the
    // text alone.
    const ButtonColourScheme scheme = buttonColourScheme(kGreyText);
    const struct
    {
        const char* what;
        TabPaintState state;
        RgbaColour lower, upper, text;
    } cases[] = {
        {"plain", state(false, false, 0.0f), grey(204), grey(221), kBlack},
        {"half hovered", state(false, false, 0.5f), grey(212), grey(229), kBlack},
        {"hovered", state(false, false, 1.0f), grey(221), grey(238), kBlack},
        {"darker", state(false, true, 0.0f), grey(163), grey(176), kBlack},
        {"darker, a quarter hovered", state(false, true, 0.25f), grey(166), grey(179), kBlack},
        {"darker, hovered", state(false, true, 1.0f), grey(176), grey(190), kBlack},
        {"active", state(true, false, 0.7f), grey(255), grey(255), kBlack},
        {"active, darker", state(true, true, 0.7f), grey(204), grey(204), kBlack},
        {"disabled", state(false, false, 0.5f, false), grey(212), grey(229), toRgba(kGreyText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GradientTabColours colours = gradientTabColours(scheme, c.state);
        EXPECT_EQ(toRgba(colours.lower), c.lower);
        EXPECT_EQ(toRgba(colours.upper), c.upper);
        EXPECT_EQ(toRgba(colours.text), c.text);
    }
}

TEST(TabPainterColours, FlatStyle)
{
    // Hover mixes from the background toward entry 1 of the scheme: 241 and 144 at one half give
    // 192.5, so 192. A disabled tab goes only half as far: fully hovered it looks like a half
    // hovered one, and active it gets entry 1 rather than the highlight. The active fill is the
    // highlight at 85 %, truncated: 48 gives 40.8, so 40.
    const TabColourScheme scheme = testTabScheme();
    const struct
    {
        const char* what;
        TabPaintState state;
        RgbaColour fill, text;
    } cases[] = {
        {"plain", state(false, false, 0.0f), grey(241), kBlack},
        {"half hovered", state(false, false, 0.5f), rgb(192, 215, 230), kBlack},
        {"darker", state(false, true, 0.0f), grey(192), kBlack},
        {"darker, hovered", state(false, true, 1.0f), rgb(115, 152, 175), kBlack},
        // The highlight text only without the darker shade, on the highlight
        // made darker until it reads (48, 140, 198 gives 3.6 : 1).
        {"active", state(true, false, 0.0f), rgb(40, 119, 168), rgb(255, 255, 200)},
        {"active, darker", state(true, true, 0.0f), rgb(38, 112, 158), kWhite},
        {"disabled, hovered", state(false, false, 1.0f, false), rgb(192, 215, 230),
         toRgba(kGreyText)},
        {"disabled, active", state(true, false, 0.0f, false), rgb(144, 190, 219),
         toRgba(kGreyText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FlatTabColours colours = flatTabColours(scheme, c.state);
        EXPECT_EQ(toRgba(colours.fill), c.fill);
        EXPECT_EQ(toRgba(colours.text), c.text);
    }
}

TEST(TabPainterGeometry, ContentIconAndShadows)
{
    const wxRect item(10, 0, 100, 24);
    const struct
    {
        int dpi;
        wxRect content;
    } contents[] = {
        {100, wxRect(14, 2, 92, 20)},
        {125, wxRect(15, 2, 90, 20)},
        {150, wxRect(16, 3, 88, 18)},
        {175, wxRect(17, 3, 86, 18)},
    };
    for (const auto& c : contents) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(tabContentRect(item, c.dpi), c.content);
    }

    const wxRect content(14, 2, 92, 20);
    // The icon stands 2 pixels inside the item's left edge, at 10 + 2 = 12; a height of 15 leaves
    // 9 rows, and half of that is cut to 4. The content gives up the icon's 16 pixels and 4 more,
    // so it starts at 34 instead of 14.
    const TabIconPlace left = placeTabIcon(item, content, wxSize(16, 15), false);
    EXPECT_EQ(left.position, wxPoint(12, 4));
    EXPECT_EQ(left.content, wxRect(34, 2, 72, 20));
    const TabIconPlace right = placeTabIcon(item, content, wxSize(16, 16), true);
    EXPECT_EQ(right.position, wxPoint(88, 4)); // right edge 109 - 16 - 5
    // On the right the content keeps its left edge and only loses the same 20 pixels of width.
    EXPECT_EQ(right.content, wxRect(14, 2, 72, 20));

    EXPECT_EQ(leftShadowX(item), 5);
    // A slice 6 wide covers columns 108 to 113, so it overlaps the item's last two columns and
    // ends 4 beyond its right edge at 109.
    EXPECT_EQ(rightShadowX(item, 6), 108);
}

namespace {

// Paints into a bitmap at 96 DPI, over a background no painter uses.
class TabPainterDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixed before anything is painted, because margins and icon places depend on the DPI. The
        // scope is given a pointer to dpi_, which therefore must outlive it.
        fixedDpi_.emplace(&dpi_);
        // The bitmap has to be selected before the clear, or there is no surface to fill.
        dc_.SelectObject(bitmap_);
        dc_.SetBackground(wxBrush(kCanvas));
        dc_.Clear();
        dc_.SetFont(*wxNORMAL_FONT);
    }
    void TearDown() override { fixedDpi_.reset(); }

    // Reads from the same DC the painters draw into, so it shows the state after the latest call.
    RgbaColour at(int x, int y)
    {
        wxColour c;
        dc_.GetPixel(x, y, &c);
        return toRgba(c);
    }
    // The rows of the rectangle that hold a pixel of the colour.
    std::pair<int, int> rowsOf(const wxRect& r, const wxColour& colour)
    {
        // Both stay -1 when no pixel matches, which callers use to check that an area is free of a
        // colour. The tolerance of 40 also accepts text pixels slightly blended with their
        // background.
        int first = -1, last = -1;
        for (int y = r.y; y <= r.GetBottom(); ++y)
            for (int x = r.x; x <= r.GetRight(); ++x)
                if (korr::testing::nearColour(wxColour(toColour(at(x, y))), colour, 40)) {
                    first = first < 0 ? y : first;
                    last = y;
                    // One match is enough for a row, so the scan goes on with the next one.
                    break;
                }
        return {first, last};
    }

    // Declared ahead of its users: members are built in this order and destroyed in reverse, so
    // the DC goes before the bitmap selected into it, and the DPI scope before dpi_.
    const wxColour kCanvas{255, 0, 255};
    korr::testing::FixedDpi dpi_{96};
    std::optional<DpiSourceHook::Scope> fixedDpi_;
    wxBitmap bitmap_{220, 80, 24};
    wxMemoryDC dc_;
};

} // namespace

TEST_F(TabPainterDrawing, GradientFillsBelowTheCornersAndKeepsTheCaptionInItsContent)
{
    const ButtonColourScheme scheme = buttonColourScheme(kGreyText);
    TabPaintItem item;
    // Far wider than the 72 pixels of content, so the caption has to be cut off for the check of
    // the last columns to hold.
    item.caption = "WWWWWWWWWWWWWWWWWWWWWWWW";
    // Covers columns 20 to 99 and rows 10 to 69; the points below are its edges and their
    // neighbours just outside.
    const wxRect rect(20, 10, 80, 60);
    paintGradientTab(dc_, nullptr, item, rect, scheme);

    // The top corners stay unpainted; the edge columns start a pixel lower.
    EXPECT_EQ(at(20, 10), toRgba(kCanvas));
    EXPECT_EQ(at(99, 10), toRgba(kCanvas));
    EXPECT_NE(at(20, 11), toRgba(kCanvas));
    EXPECT_NE(at(99, 11), toRgba(kCanvas));
    // Nothing outside the item; the lower colour at the bottom, the upper at the top.
    EXPECT_EQ(at(19, 40), toRgba(kCanvas));
    EXPECT_EQ(at(100, 40), toRgba(kCanvas));
    EXPECT_EQ(at(20, 70), toRgba(kCanvas));
    // The gradient's outermost rows need not reach the end colours exactly, hence the tolerance of
    // 2.
    EXPECT_TRUE(korr::testing::nearColour(toColour(at(50, 69)), scheme.b[0], 2));
    EXPECT_TRUE(korr::testing::nearColour(toColour(at(50, 10)), scheme.b[1], 2));
    // The caption (black) from the content's top; the content's last
    // columns (4 at 96 DPI) stay clear of it.
    const auto rows = rowsOf(wxRect(24, 12, 72, 56), *wxBLACK);
    ASSERT_GE(rows.first, 12);
    // Row 40 is the middle of the item, so the whole caption must sit in the upper half.
    EXPECT_LT(rows.second, 40);
    EXPECT_EQ(rowsOf(wxRect(96, 12, 4, 56), *wxBLACK).first, -1);
}

TEST_F(TabPainterDrawing, FlatFillsTheWholeItemAndPutsTheCaptionOnTheBottom)
{
    const TabColourScheme scheme = testTabScheme();
    TabPaintItem item;
    // The descender of the "y" makes the lowest painted row a real test of the bottom limit.
    item.caption = "Wy";
    item.state.active = true;
    const wxRect rect(20, 10, 80, 60);
    paintFlatTab(dc_, nullptr, item, rect, scheme);

    // The highlight made to carry the highlight text.
    const RgbaColour fill = toRgba(flatTabColours(scheme, item.state).fill);
    EXPECT_EQ(fill, rgb(40, 119, 168));
    EXPECT_EQ(at(20, 10), fill);
    EXPECT_EQ(at(99, 69), fill);
    EXPECT_EQ(at(100, 69), toRgba(kCanvas));
    const auto rows = rowsOf(wxRect(24, 12, 72, 56), kHighlightText);
    // Asserted so that a caption that was not painted, with rows of -1, stops here instead of
    // passing the upper limit below.
    ASSERT_GE(rows.first, 40);
    EXPECT_LE(rows.second, 66); // content bottom 67, less a pixel
}

TEST_F(TabPainterDrawing, IconsGoLeftOrRightAndADisabledFlatItemShowsTheirDisabledLook)
{
    TabPaintItem item;
    item.icon = Icon(std::make_shared<korr::testing::SolidIconSource>(wxColour(255, 0, 0)));
    const RgbaColour red = rgb(255, 0, 0);
    const wxRect rect(20, 10, 80, 30);

    paintGradientTab(dc_, nullptr, item, rect, buttonColourScheme(kGreyText));
    EXPECT_EQ(at(22, 17), red); // left + 2, centred: (30 - 16) / 2 below the top
    // The opposite corner of a 16 pixel icon: 22 + 15 and 17 + 15. The next two points lie one
    // column outside it on either side.
    EXPECT_EQ(at(37, 32), red);
    EXPECT_NE(at(21, 25), red);
    EXPECT_NE(at(38, 25), red);

    item.iconOnRight = true;
    // Painted over the previous tab without clearing. The flat style fills the whole item, so the
    // old icon on the left must be gone as well.
    paintFlatTab(dc_, nullptr, item, rect, testTabScheme());
    EXPECT_EQ(at(78, 17), red); // right edge 99 - 16 - 5
    EXPECT_NE(at(22, 17), red);

    item.state.enabled = false;
    paintFlatTab(dc_, nullptr, item, rect, testTabScheme());
    // Neither the plain red nor the bare fill: the icon is still drawn, but changed.
    EXPECT_NE(at(78, 17), red);
    EXPECT_NE(at(78, 17), toRgba(flatTabColours(testTabScheme(), item.state).fill));

    // Without the show-icon flag nothing is drawn.
    item.state.enabled = true;
    item.showIcon = false;
    paintFlatTab(dc_, nullptr, item, rect, testTabScheme());
    EXPECT_EQ(at(78, 17), toRgba(flatTabColours(testTabScheme(), item.state).fill));
}

TEST_F(TabPainterDrawing, TheShadowBandIsABlurAcrossAndDownOfItsMiddleThird)
{
    const int height = 40, top = 10;
    const wxImage band = renderShadowBand(height, top).ConvertToImage();
    // Checked first, because reading alpha from an image that has none is an error in wxImage.
    ASSERT_TRUE(band.IsOk() && band.HasAlpha());
    ASSERT_EQ(band.GetSize(), wxSize(kShadowBandWidth, height));
    const auto alpha = [&](int x, int y) { return int(band.GetAlpha(x, y)); };
    const int last = kShadowBandWidth - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kShadowBandWidth; ++x) {
            ASSERT_EQ(alpha(x, y), alpha(last - x, y)) << x << "," << y; // mirrored
            // The bitwise or is 0 only if all three channels are 0, so the band is pure black and
            // its alpha alone carries the shape.
            ASSERT_EQ(band.GetRed(x, y) | band.GetGreen(x, y) | band.GetBlue(x, y), 0);
        }
    // Across: the left slice darkens toward the band; the blur reaches its
    // first column and leaves the band itself short of opaque.
    const int deep = height - 1;
    EXPECT_GT(alpha(0, deep), 0);
    for (int x = 1; x < kShadowSliceWidth; ++x)
        EXPECT_GT(alpha(x, deep), alpha(x - 1, deep)) << x;
    EXPECT_LT(alpha(kShadowSliceWidth + 2, deep), 255);
    EXPECT_GT(alpha(kShadowSliceWidth + 2, deep), alpha(kShadowSliceWidth - 1, deep));
    // Down: nothing beyond the radius above the band's top, a fade in over
    // the top rows, the same below them.
    for (int x = 0; x < kShadowBandWidth; ++x)
        EXPECT_EQ(alpha(x, top - kShadowBlurRadius - 1), 0) << x;
    const int x = kShadowSliceWidth;
    EXPECT_GT(alpha(x, top - 1), 0);
    EXPECT_LT(alpha(x, top - 1), alpha(x, top + 2));
    EXPECT_LT(alpha(x, top + 2), alpha(x, top + kShadowBlurRadius));
    // From one radius below the top the alpha stays constant down to the last row: the band does
    // not fade out at its lower end.
    EXPECT_EQ(alpha(x, top + kShadowBlurRadius), alpha(x, deep));

    // A height of 0 gives an invalid bitmap, which callers have to check for.
    EXPECT_FALSE(renderShadowBand(0, 0).IsOk());
}

TEST_F(TabPainterDrawing, ShadowsSitOutsideBothEdgesFromTheItemsTopDown)
{
    // White replaces the fixture's canvas because black shadows are measured here: on white the
    // red channel reads 255 where nothing was painted and drops as the shadow gets stronger.
    dc_.SetBackground(*wxWHITE_BRUSH);
    dc_.Clear();
    TabShadowCache cache;
    const wxRect rect(20, 12, 80, 30);
    paintTabShadows(dc_, cache, rect);
    const auto shade = [&](int x, int y) { return int(at(x, y).red); };
    // The bottom row, well clear of the fade at the top.
    const int y = rect.GetBottom();
    // Left: from the item's left - 5 to its left, darkening; the right one
    // mirrors it, ending at the item's right + 4.
    EXPECT_EQ(shade(leftShadowX(rect) - 1, y), 255);
    for (int i = 0; i < kShadowSliceWidth; ++i) {
        SCOPED_TRACE(i);
        const int left = leftShadowX(rect) + i;
        // Walks inward from the right shadow's outer column while left walks inward from its own:
        // the first pair is columns 15 and 103, mirrored about the item.
        const int right = rect.GetRight() + 4 - i;
        // The first column has no shadow column before it to compare with.
        if (i > 0) {
            EXPECT_LT(shade(left, y), shade(left - 1, y));
        }
        // Blending and reading back may round the two sides differently by one level.
        EXPECT_NEAR(shade(left, y), shade(right, y), 1);
    }
    EXPECT_EQ(shade(rect.GetRight() + 5, y), 255);
    // The left shadow ends on the item's first column, so the one after it must be untouched, as
    // must the middle.
    EXPECT_EQ(shade(rect.x + 1, y), 255);
    EXPECT_EQ(shade(50, y), 255);
    // Nothing above the item beyond the blur, nothing below it.
    EXPECT_EQ(shade(rect.x, rect.y - kShadowBlurRadius - 1), 255);
    EXPECT_LT(shade(rect.x, rect.y + kShadowBlurRadius), shade(rect.x, rect.y - 2));
    EXPECT_EQ(shade(rect.x, rect.GetBottom() + 1), 255);

    // One set per height and top offset.
    EXPECT_EQ(cache.shadows(42, 12).height, 42);
    // Copying a wxBitmap shares its data, so IsSameAs tells whether the cache returned the stored
    // picture or drew a new one. The same height with another top offset must give a different
    // picture.
    const wxBitmap left = cache.shadows(42, 12).left;
    EXPECT_TRUE(cache.shadows(42, 12).left.IsSameAs(left));
    EXPECT_FALSE(cache.shadows(42, 0).left.IsSameAs(left));
    EXPECT_EQ(cache.shadows(30).left.GetHeight(), 30);
    EXPECT_EQ(cache.shadows(44).right.GetHeight(), 44);
    EXPECT_FALSE(cache.shadows(0).isValid());
    // A top offset equal to the height leaves no rows to shade, so the result is as invalid as for
    // height 0.
    EXPECT_FALSE(cache.shadows(10, 10).isValid());
}
