// The caption's arithmetic and the buttons' own behaviour, without windows.
#include "app/docking/DockCaptionLayout.h"
#include "app/docking/DockButton.h"
#include "app/docking/tests/ColourPrinting.h"
#include "gui/graphics/SystemColours.h"

#include <gtest/gtest.h>
#include <wx/image.h>

using namespace txcore;
using korr::String;

namespace {

// Two minimums compete and the larger wins: 16 pixels scaled by the DPI percentage, and the text
// height plus 4. At 150% with 21-pixel text that is max(24, 25) = 25; at 100% with 12-pixel text
// both give 16, the tie. A text height of 0 leaves just the scaled part, 16 * 125 / 100 = 20.
TEST(DockCaptionLayout, HeightIsSixteenScaledOrTheTextHeightPlusFour)
{
    struct Case
    {
        int percent;
        int textHeight;
        int height;
    };
    const Case cases[] = {
        {100, 13, 17}, {100, 10, 16}, {100, 12, 16}, {150, 10, 24}, {150, 21, 25}, {125, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << "% text " << c.textHeight);
        EXPECT_EQ(captionHeight(c.percent, c.textHeight), c.height);
    }
    // The sample runs through the printable ASCII characters without the space: '!' is 33 and '~'
    // is 126, so 126 - 33 + 1 = 94. Checking both ends and the length catches a character dropped
    // from the string.
    EXPECT_EQ(captionHeightSample().length(), 94u);
    EXPECT_EQ(captionHeightSample()[0], L'!');
    EXPECT_EQ(captionHeightSample()[93], L'~');
}

// Positions count from wxRect's inclusive right edge, x + width - 1. For the 200-wide client that
// is 199; less a gap of 2 and a side of 16 the first button starts at 181, and the second at 181 -
// 2 - 16 = 163. Index 0 is therefore the rightmost button.
TEST(DockCaptionLayout, ButtonsGoFromTheRightWithAScaledGap)
{
    struct Case
    {
        const char* what;
        wxRect client;
        int count;
        int percent;
        std::vector<wxRect> rects;
        // The left edge of the last button placed, or the client's inclusive right edge when there
        // are none.
        int titleRight;
    };
    // Each button is centred vertically: (30 - 24) / 2 = 3 at 144 DPI. In the last case the button
    // is taller than the client, so its top is (20 - 32) / 2 = -6 and is not clamped. That client
    // also starts at x = 10, which puts its right edge at 109 and the button at 109 - 4 - 32 = 73.
    const Case cases[] = {
        {"none", wxRect(0, 0, 200, 17), 0, 100, {}, 199},
        {"two at 96 DPI",
         wxRect(0, 0, 200, 17),
         2,
         100,
         {wxRect(181, 0, 16, 16), wxRect(163, 0, 16, 16)},
         163},
        {"one at 144 DPI", wxRect(0, 0, 300, 30), 1, 150, {wxRect(272, 3, 24, 24)}, 272},
        {"client off the origin", wxRect(10, 0, 100, 20), 1, 200, {wxRect(73, -6, 32, 32)}, 73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int side = 16 * c.percent / 100;
        const CaptionButtonLayout layout = layoutCaptionButtons(
            c.client, c.count, wxSize(side, side), captionButtonGap(c.percent));
        EXPECT_EQ(layout.rects, c.rects);
        EXPECT_EQ(layout.titleRight, c.titleRight);
    }
    // A negative argument gives the bare margin of 2; 16 gives 16 + 4 = 20.
    EXPECT_EQ(captionTitleStart(-1), 2);
    EXPECT_EQ(captionTitleStart(16), 20);
}

TEST(DockCaptionLayout, TitleEndsWithAnEllipsisAndVanishesBelowOnePixel)
{
    // Five pixels a character, the ellipsis too.
    const auto width = [](const String& text) { return int(text.length()) * 5; };
    struct Case
    {
        const wchar_t* title;
        int available;
        const wchar_t* shown;
    };
    // At 50 the ten characters fit exactly. At 49 the ellipsis counts towards the width, so eight
    // characters and the ellipsis take 45, and a ninth would need 50. At 2 not even "E" with its
    // ellipsis fits, yet the first character is kept; a one-character title is likewise shown
    // uncut. From 0 downwards nothing is drawn.
    const Case cases[] = {
        {L"Engine map", 50, L"Engine map"},
        {L"Engine map", 49, L"Engine m\u2026"},
        {L"Engine map", 30, L"Engin\u2026"},
        {L"Engine map", 2, L"E\u2026"},
        {L"Engine map", 0, L""},
        {L"Engine map", -4, L""},
        {L"A", 1, L"A"},
        {L"", 20, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.available);
        EXPECT_EQ(captionTitleText(String(c.title), c.available, width), String(c.shown));
    }
}

TEST(DockCaptionLayout, ContrastAsReadersOfTextMeasureIt)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so black and white
    // give 1.05 / 0.05 = 21 in either argument order, and equal colours give 1.
    EXPECT_DOUBLE_EQ(captionContrast(*wxBLACK, *wxWHITE), 21.0);
    EXPECT_DOUBLE_EQ(captionContrast(*wxWHITE, *wxBLACK), 21.0);
    EXPECT_DOUBLE_EQ(captionContrast(wxColour(90, 90, 90), wxColour(90, 90, 90)), 1.0);
    // Green weighs most, blue least.
    EXPECT_GT(captionContrast(wxColour(0, 255, 0), *wxBLACK),
              captionContrast(wxColour(255, 0, 0), *wxBLACK));
    EXPECT_GT(captionContrast(wxColour(255, 0, 0), *wxBLACK),
              captionContrast(wxColour(0, 0, 255), *wxBLACK));
}

// Each state is one text and background pair whose title reads: a pair that
// reads is kept, one that does not (the system's caption colours on GTK, a
// scheme's) has its text moved towards black or white until it does; the
// disabled title is dimmer, but reads too.
TEST(DockCaptionLayout, EachStateIsAPairWhoseTitleReads)
{
    struct Case
    {
        const char* what;
        wxColour text;
        wxColour background;
        // The text as drawn while enabled: the pair's own, or what it becomes.
        wxColour enabled;
        // The disabled title when halfway already reads, else invalid.
        wxColour halfway;
    };
    const Case cases[] = {
        {"black on golden yellow", *wxBLACK, wxColour(0xFD, 0xB8, 0x13), *wxBLACK, wxColour()},
        {"light button text on the dark face", wxColour(0xF1, 0xF1, 0xF1),
         wxColour(0x2D, 0x2D, 0x30), wxColour(0xF1, 0xF1, 0xF1), wxColour()},
        {"GTK's light button text and face", wxColour(0x2E, 0x34, 0x36), wxColour(0xF1, 0xF0, 0xEE),
         wxColour(0x2E, 0x34, 0x36), wxColour()},
        {"white on a dark blue", *wxWHITE, wxColour(0, 0, 96), *wxWHITE, wxColour(127, 127, 175)},
        {"white on GTK's white bar", *wxWHITE, wxColour(0xDD, 0xDA, 0xD6), wxColour(96, 96, 96),
         wxColour()},
        {"black on black", *wxBLACK, wxColour(0x28, 0x28, 0x28), wxColour(142, 142, 142),
         wxColour()},
        {"grey on grey", wxColour(0x92, 0x95, 0x95), wxColour(0xF6, 0xF5, 0xF4),
         wxColour(111, 113, 113), wxColour()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readableCaptionText(c.text, c.background), c.enabled);
        for (const bool active : {true, false}) {
            SCOPED_TRACE(active ? "active" : "inactive");
            CaptionPalette palette;
            // The state not under test is red on red, so a mix-up of the active and inactive pairs
            // shows up as a wrong colour.
            palette.activeText = active ? c.text : *wxRED;
            palette.activeBackground = active ? c.background : *wxRED;
            palette.inactiveText = active ? *wxRED : c.text;
            palette.inactiveBackground = active ? *wxRED : c.background;
            palette.greyText = wxColour(128, 128, 128);

            const CaptionColours shown = captionColours(palette, active, true);
            EXPECT_EQ(shown.background, c.background);
            EXPECT_EQ(shown.text, c.enabled);
            EXPECT_EQ(shown.icon, c.enabled);

            const CaptionColours disabled = captionColours(palette, active, false);
            EXPECT_EQ(disabled.background, c.background);
            // The disabled icon takes the palette's grey as it is, unlike the title, which is held
            // to the contrast limit.
            EXPECT_EQ(disabled.icon, palette.greyText);
            const double contrast = captionContrast(disabled.text, c.background);
            EXPECT_GE(contrast, kCaptionTitleContrast);
            // The bound allows equality, since an enabled text that barely reads leaves little or
            // no room for dimming.
            EXPECT_LE(contrast, captionContrast(c.enabled, c.background));
            if (c.halfway.IsOk())
                EXPECT_EQ(disabled.text, c.halfway);
        }
    }
}

TEST(DockButton, FillFollowsPressAndHover)
{
    const wxColour background(0, 0, 0);
    const wxColour icon(250, 100, 50);
    const wxColour hover(50, 20, 10);
    struct Case
    {
        bool pressed;
        bool hover;
        std::optional<wxColour> fill;
    };
    // Pressed with the pointer over the button gives a fixed colour that depends on neither
    // argument. Either state alone gives the background moved a fifth of the way to the icon
    // colour: 250, 100, 50 over black becomes 50, 20, 10. With neither there is no fill at all,
    // which nullopt keeps apart from a fill in the background colour.
    const Case cases[] = {
        {true, true, wxColour(102, 153, 204, 255)},
        {true, false, hover},
        {false, true, hover},
        {false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pressed " << c.pressed << " hover " << c.hover);
        EXPECT_EQ(dockButtonFill(c.pressed, c.hover, background, icon), c.fill);
    }
}

TEST(DockButton, ReleaseClicksOnlyAfterAPressInside)
{
    struct Case
    {
        const char* what;
        bool toggle;
        bool pressed;
        wxPoint at;
        int clicks;
        std::vector<bool> toggles;
    };
    // The buttons get no size here and have empty icons, yet they react as 16 by 16 squares: (0,
    // 15) is inside, while x = 16 and x = -1 are outside.
    const Case cases[] = {
        {"push inside", false, true, wxPoint(5, 5), 1, {}},
        {"push outside", false, true, wxPoint(16, 5), 0, {}},
        {"push not pressed", false, false, wxPoint(5, 5), 0, {}},
        {"toggle inside", true, true, wxPoint(0, 15), 0, {true}},
        {"toggle outside", true, true, wxPoint(-1, 5), 0, {}},
        {"toggle not pressed", true, false, wxPoint(5, 5), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are captured by reference in the button's callbacks, so they are declared before it
        // and outlive it.
        int clicks = 0;
        std::vector<bool> toggles;
        korr::RCPtr<DockButton> button =
            c.toggle ? korr::makeRC<DockButton>(korr::gui::wx::Icon(), korr::gui::wx::Icon(),
                                                [&](bool on) { toggles.push_back(on); })
                     : korr::makeRC<DockButton>(korr::gui::wx::Icon(), [&] { ++clicks; });
        if (c.pressed)
            button->press();
        button->release(c.at);
        // A release outside ends the press too, though it clicks nothing.
        EXPECT_FALSE(button->isPressed());
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(toggles, c.toggles);
        // The button starts off, so one click turns it on and reports true; without a click it
        // stays off.
        EXPECT_EQ(button->isToggled(), !c.toggles.empty());
        // The same release again is no click: the press has ended.
        button->release(c.at);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(toggles.size(), c.toggles.size());
    }
}

TEST(DockButton, ChangesAreSignalledAndIconsFollowTheColourAndToggle)
{
    // Handlers are global to the process, so they are added just when none for PNG is registered
    // yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // The first path fills the whole 16 by 16 square, the second its top left 4 by 4 corner. Pixel
    // (8, 8) therefore tells the two icons apart by alpha.
    const korr::gui::wx::Icon full = korr::gui::wx::svgIcon(String("M 0,0 H 16 V 16 H 0 Z"));
    const korr::gui::wx::Icon corner = korr::gui::wx::svgIcon(String("M 0,0 H 4 V 4 H 0 Z"));
    korr::RCPtr<DockButton> button = korr::makeRC<DockButton>(corner, full, [](bool) {});
    int changes = 0;
    button->changed.connect([&] { ++changes; });
    button->setVisible(false);
    button->setToggled(true);
    // One signal for each of the two setters that changed a state.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(button->isVisible());

    // The toggled icon covers the middle, the plain one does not; both come
    // in the button's colour, and a new colour makes new bitmaps.
    const auto middle = [&] {
        const wxImage image = button->currentBitmap(nullptr).ConvertToImage();
        // An image without an alpha channel is opaque, and GetAlpha may not be called on it, hence
        // the fallback to 255.
        return std::make_pair(
            image.HasAlpha() ? image.GetAlpha(8, 8) : 255,
            wxColour(image.GetRed(8, 8), image.GetGreen(8, 8), image.GetBlue(8, 8)));
    };
    button->setIconColour(wxColour(10, 200, 30));
    EXPECT_EQ(middle().first, 255);
    EXPECT_EQ(middle().second, wxColour(10, 200, 30));
    button->setIconColour(wxColour(200, 10, 30));
    EXPECT_EQ(middle().second, wxColour(200, 10, 30));
    button->setToggled(false);
    EXPECT_EQ(middle().first, 0);
    // A toggle button without a toggled icon keeps its icon while on.
    korr::RCPtr<DockButton> plain =
        korr::makeRC<DockButton>(corner, korr::gui::wx::Icon(), [](bool) {});
    plain->setToggled(true);
    EXPECT_TRUE(plain->currentBitmap(nullptr).IsOk());
}

TEST(DockButton, TheButtonsOfATabsRecordsAreFoundAmongOtherRecords)
{
    struct Other : korr::RCObject
    {};
    korr::RCPtr<DockButton> a = korr::makeRC<DockButton>(korr::gui::wx::Icon(), [] {});
    korr::RCPtr<DockButton> b = korr::makeRC<DockButton>(korr::gui::wx::Icon(), [] {});
    // A foreign record and a null entry are skipped, and the buttons come back in the order of the
    // records.
    const std::vector<korr::RCPtr<korr::RCObject>> records = {
        korr::RCPtr<korr::RCObject>(a.get()), korr::makeRC<Other>(),
        korr::RCPtr<korr::RCObject>(b.get()), nullptr};
    EXPECT_EQ(dockButtonsOf(records), (std::vector<korr::RCPtr<DockButton>>{a, b}));
}

} // namespace
