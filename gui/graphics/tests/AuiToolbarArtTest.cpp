// The tool-bar art: item colours by state, buttons and drop-down buttons
// drawn into a bitmap with colours read back at chosen points, and the arrow
// glyphs kept at one DPI and made again at another.
#include "gui/graphics/AuiToolbarArt.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <memory>
#include <optional>

using namespace korr;
using namespace korr::gui::wx;

namespace toolbar_art_test {

// No mix of these lands on a whole number, so truncation shows.
const wxColour kFace(202, 101, 51);
const wxColour kButtonText(13, 23, 247);
const wxColour kHighlight(3, 203, 107);
const wxColour kGreyText(120, 121, 122);
// mix(face, button text, 0.2), mix(face, highlight, 0.6) and
// mix(mix(hover, checked, 0.7), face, 0.2).
const wxColour kHover(164, 85, 90);
const wxColour kChecked(82, 162, 84);
const wxColour kHoverChecked(125, 130, 78);
const wxColour kWhite(255, 255, 255);
const wxColour kBitmapColour(1, 2, 3);

RgbaColour testColour(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_BTNFACE:
        return toRgba(kFace);
    case wxSYS_COLOUR_BTNTEXT:
        return toRgba(kButtonText);
    case wxSYS_COLOUR_HIGHLIGHT:
        return toRgba(kHighlight);
    case wxSYS_COLOUR_GRAYTEXT:
        return toRgba(kGreyText);
    default:
        return RgbaColour{9, 9, 9, 255};
    }
}

wxAuiToolBarItem makeItem(int state, bool sticky = false, bool withBitmap = false)
{
    wxAuiToolBarItem item;
    item.SetState(state);
    item.SetSticky(sticky);
    if (withBitmap) {
        wxImage image(8, 8);
        image.SetRGB(wxRect(0, 0, 8, 8), kBitmapColour.Red(), kBitmapColour.Green(),
                     kBitmapColour.Blue());
        item.SetBitmap(wxBitmapBundle(wxBitmap(image)));
    }
    return item;
}

// A white canvas the art draws on.
class Canvas
{
public:
    explicit Canvas(wxSize size = wxSize(48, 32)) : bitmap_(size, 24)
    {
        dc_.SelectObject(bitmap_);
        dc_.SetBackground(*wxWHITE_BRUSH);
        dc_.Clear();
    }
    wxDC& dc() { return dc_; }
    wxColour at(int x, int y)
    {
        if (!image_.IsOk()) {
            dc_.SelectObject(wxNullBitmap);
            image_ = bitmap_.ConvertToImage();
        }
        return wxColour(image_.GetRed(x, y), image_.GetGreen(x, y), image_.GetBlue(x, y));
    }

private:
    wxBitmap bitmap_;
    wxMemoryDC dc_;
    wxImage image_;
};

class AuiToolbarArtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        colours.install(&testColour);
        fixedDpi.emplace(&dpi);
        frame = new wxFrame(nullptr, wxID_ANY, "toolbar art");
    }
    void TearDown() override
    {
        frame->Destroy();
        fixedDpi.reset();
    }

    korr::testing::SystemColourScope colours;
    korr::testing::FixedDpi dpi{96};
    std::optional<DpiSourceHook::Scope> fixedDpi;
    wxFrame* frame = nullptr;
};

TEST_F(AuiToolbarArtTest, ItemColourFollowsTheState)
{
    const AuiToolbarArt art;
    EXPECT_EQ(toRgba(art.hoverColour()), toRgba(kHover));
    EXPECT_EQ(toRgba(art.checkedColour()), toRgba(kChecked));
    const struct
    {
        const char* name;
        int state;
        bool sticky;
        wxColour colour;
    } cases[] = {
        {"normal", 0, false, kHover},
        {"hovered", wxAUI_BUTTON_STATE_HOVER, false, kHover},
        {"sticky", 0, true, kHover},
        {"checked", wxAUI_BUTTON_STATE_CHECKED, false, kChecked},
        {"hovered and checked", wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_CHECKED, false,
         kHoverChecked},
        {"sticky and checked", wxAUI_BUTTON_STATE_CHECKED, true, kHoverChecked},
        {"pressed and checked", wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_CHECKED, false,
         kHover},
        {"pressed, hovered and checked",
         wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_CHECKED, false,
         kHover},
        {"disabled and checked", wxAUI_BUTTON_STATE_DISABLED | wxAUI_BUTTON_STATE_CHECKED, true,
         kHover},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toRgba(art.itemColour(makeItem(c.state, c.sticky))), toRgba(c.colour));
    }
}

// The fill is the item colour inside a frame of the button face; a
// disabled button gets none, and the hover colour is back after drawing.
TEST_F(AuiToolbarArtTest, ButtonFillAndFrame)
{
    const struct
    {
        const char* name;
        int state;
        bool sticky;
        wxColour fill;
    } cases[] = {
        {"normal", 0, false, kWhite},
        {"hovered", wxAUI_BUTTON_STATE_HOVER, false, kHover},
        {"sticky", 0, true, kHover},
        {"checked", wxAUI_BUTTON_STATE_CHECKED, false, kChecked},
        {"hovered and checked", wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_CHECKED, false,
         kHoverChecked},
        {"pressed and checked", wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_CHECKED, false,
         kHover},
        {"disabled and checked", wxAUI_BUTTON_STATE_DISABLED | wxAUI_BUTTON_STATE_CHECKED, false,
         kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuiToolbarArt art;
        Canvas canvas;
        art.DrawButton(canvas.dc(), frame, makeItem(c.state, c.sticky), wxRect(5, 5, 30, 20));
        EXPECT_EQ(toRgba(art.hoverColour()), toRgba(kHover));
        EXPECT_EQ(toRgba(canvas.at(20, 15)), toRgba(c.fill));
        EXPECT_EQ(toRgba(canvas.at(5, 15)), toRgba(c.fill == kWhite ? kWhite : kFace));
        EXPECT_EQ(toRgba(canvas.at(20, 5)), toRgba(c.fill == kWhite ? kWhite : kFace));
        EXPECT_EQ(toRgba(canvas.at(34, 15)), toRgba(c.fill == kWhite ? kWhite : kFace));
        EXPECT_EQ(toRgba(canvas.at(20, 24)), toRgba(c.fill == kWhite ? kWhite : kFace));
        EXPECT_EQ(toRgba(canvas.at(4, 4)), toRgba(kWhite));
        EXPECT_EQ(toRgba(canvas.at(35, 25)), toRgba(kWhite));
    }
}

// The bitmap sits centred above the label, or left with the label to its
// right; without labels the text height is 0. A drop-down button centres
// it in its button part.
TEST_F(AuiToolbarArtTest, ButtonBitmapPosition)
{
    const struct
    {
        bool dropDown;
        int orientation;
        wxPoint topLeft;
    } cases[] = {
        // (x + w/2 - 4, y + h/2 - 4) and (x + 3, y + h/2 - 4).
        {false, wxAUI_TBTOOL_TEXT_BOTTOM, wxPoint(16, 11)},
        {false, wxAUI_TBTOOL_TEXT_RIGHT, wxPoint(8, 11)},
        // (x + (w - 10)/2 - 4, y + h/2 - 4) and (x + 3, y + h/2 - 4).
        {true, wxAUI_TBTOOL_TEXT_BOTTOM, wxPoint(11, 11)},
        {true, wxAUI_TBTOOL_TEXT_RIGHT, wxPoint(8, 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dropDown << " " << c.orientation);
        AuiToolbarArt art;
        ASSERT_EQ(art.GetElementSize(wxAUI_TBART_DROPDOWN_SIZE), 10);
        art.SetTextOrientation(c.orientation);
        Canvas canvas;
        const wxAuiToolBarItem item = makeItem(wxAUI_BUTTON_STATE_HOVER, false, true);
        if (c.dropDown)
            art.DrawDropDownButton(canvas.dc(), frame, item, wxRect(5, 5, 30, 20));
        else
            art.DrawButton(canvas.dc(), frame, item, wxRect(5, 5, 30, 20));
        EXPECT_EQ(toRgba(canvas.at(c.topLeft.x, c.topLeft.y)), toRgba(kBitmapColour));
        EXPECT_EQ(toRgba(canvas.at(c.topLeft.x + 7, c.topLeft.y + 7)), toRgba(kBitmapColour));
        EXPECT_EQ(toRgba(canvas.at(c.topLeft.x - 1, c.topLeft.y)), toRgba(kHover));
        EXPECT_EQ(toRgba(canvas.at(c.topLeft.x + 8, c.topLeft.y + 8)), toRgba(kHover));
    }
}

// Labels go centred below the bitmap, in the theme's button text, or its
// grey text for a disabled item.
TEST_F(AuiToolbarArtTest, LabelBelowInTheThemesTextColour)
{
    const struct
    {
        const char* name;
        int state;
        wxColour text;
    } cases[] = {
        {"enabled", 0, kButtonText},
        {"disabled", wxAUI_BUTTON_STATE_DISABLED, kGreyText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuiToolbarArt art;
        art.SetFlags(wxAUI_TB_TEXT);
        art.SetFont(wxFont(wxFontInfo(20).Bold()));
        wxAuiToolBarItem item = makeItem(c.state);
        item.SetLabel("IIII");
        const wxSize size(120, 80);
        Canvas canvas(size);
        art.DrawButton(canvas.dc(), frame, item, wxRect(wxPoint(0, 0), size));

        wxMemoryDC measure;
        measure.SetFont(art.GetFont());
        const wxSize label = measure.GetTextExtent("IIII");
        const int textHeight = measure.GetTextExtent("ABCDHgj").y;
        const wxRect box(size.x / 2 - label.x / 2 + 1, size.y - textHeight - 1, label.x,
                         textHeight);
        wxColour darkest = kWhite;
        int outside = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const wxColour p = canvas.at(x, y);
                if (p == kWhite)
                    continue;
                outside += !box.Contains(x, y);
                if (p.Red() + p.Green() + p.Blue() <
                    darkest.Red() + darkest.Green() + darkest.Blue())
                    darkest = p;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_TRUE(korr::testing::nearColour(darkest, c.text, 3))
            << darkest.GetAsString(wxC2S_HTML_SYNTAX);
    }
}

// A drop-down button is two framed rectangles, the drop part overlapping
// the button part by the one-pixel frame; a disabled and checked one still
// gets both, and its arrow is the grey-text glyph.
TEST_F(AuiToolbarArtTest, DropDownButtonParts)
{
    const int dropWidth = AuiToolbarArt().GetElementSize(wxAUI_TBART_DROPDOWN_SIZE);
    const wxRect rect(0, 0, 40, 20);
    const int dropX = rect.width - dropWidth - 1;
    const struct
    {
        const char* name;
        int state;
        wxColour fill;
        wxColour arrow;
    } cases[] = {
        {"hovered", wxAUI_BUTTON_STATE_HOVER, kHover, kButtonText},
        {"checked", wxAUI_BUTTON_STATE_CHECKED, kChecked, kButtonText},
        {"disabled and checked", wxAUI_BUTTON_STATE_DISABLED | wxAUI_BUTTON_STATE_CHECKED, kHover,
         kGreyText},
        {"normal", 0, kWhite, kButtonText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuiToolbarArt art;
        Canvas canvas;
        art.DrawDropDownButton(canvas.dc(), frame, makeItem(c.state, false, true), rect);
        const bool framed = c.fill != kWhite;
        EXPECT_EQ(toRgba(canvas.at(3, 3)), toRgba(c.fill));
        EXPECT_EQ(toRgba(canvas.at(dropX + 2, 1)), toRgba(c.fill));
        // The button part's right edge lies inside the drop part's left one.
        EXPECT_EQ(toRgba(canvas.at(dropX, 1)), toRgba(framed ? kFace : kWhite));
        EXPECT_EQ(toRgba(canvas.at(rect.width - dropWidth - 1, 18)),
                  toRgba(framed ? kFace : kWhite));
        EXPECT_EQ(toRgba(canvas.at(rect.width - 1, 1)), toRgba(framed ? kFace : kWhite));
        // The 16-pixel arrow is centred in the drop part; its triangle covers
        // (8, 8) of its box.
        const wxPoint arrow(dropX + (dropWidth + 1) / 2 - 8 + 8, rect.height / 2 - 8 + 8);
        EXPECT_TRUE(korr::testing::nearColour(canvas.at(arrow.x, arrow.y), c.arrow, 8))
            << canvas.at(arrow.x, arrow.y).GetAsString(wxC2S_HTML_SYNTAX);
    }
}

TEST_F(AuiToolbarArtTest, GlyphsAreMadeAgainOnlyAtAnotherDpi)
{
    AuiToolbarArt art;
    EXPECT_EQ(art.glyphPercent(), 0);
    const wxAuiToolBarItem item = makeItem(0, false, true);
    auto draw = [&] {
        Canvas canvas;
        art.DrawDropDownButton(canvas.dc(), frame, item, wxRect(0, 0, 40, 20));
    };
    draw();
    ASSERT_TRUE(art.dropDownBitmap().IsOk());
    const wxBitmap first = art.dropDownBitmap();
    EXPECT_EQ(art.glyphPercent(), 100);
    EXPECT_EQ(first.GetSize(), wxSize(16, 16));
    draw();
    EXPECT_TRUE(art.dropDownBitmap().IsSameAs(first));

    dpi.dpi = 144;
    draw();
    EXPECT_EQ(art.glyphPercent(), 150);
    EXPECT_FALSE(art.dropDownBitmap().IsSameAs(first));
    EXPECT_EQ(art.dropDownBitmap().GetSize(), wxSize(24, 24));
    EXPECT_EQ(art.disabledDropDownBitmap().GetSize(), wxSize(24, 24));
    const wxBitmap second = art.dropDownBitmap();
    draw();
    EXPECT_TRUE(art.dropDownBitmap().IsSameAs(second));

    // A copy keeps the colours and the glyphs it was made with.
    std::unique_ptr<wxAuiToolBarArt> clone(art.Clone());
    auto* copy = dynamic_cast<AuiToolbarArt*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->glyphPercent(), 150);
    EXPECT_TRUE(copy->dropDownBitmap().IsSameAs(second));
    EXPECT_EQ(toRgba(copy->checkedColour()), toRgba(kChecked));
    EXPECT_EQ(toRgba(copy->hoverColour()), toRgba(kHover));
}

// The plain background is the button face one pixel beyond the rectangle
// on every side, framed with the context's pen.
TEST_F(AuiToolbarArtTest, PlainBackground)
{
    AuiToolbarArt art;
    Canvas canvas;
    canvas.dc().SetPen(wxPen(wxColour(255, 0, 0)));
    art.DrawPlainBackground(canvas.dc(), frame, wxRect(5, 5, 10, 10));
    EXPECT_EQ(toRgba(canvas.at(4, 10)), toRgba(wxColour(255, 0, 0)));
    EXPECT_EQ(toRgba(canvas.at(10, 15)), toRgba(wxColour(255, 0, 0)));
    EXPECT_EQ(toRgba(canvas.at(5, 5)), toRgba(kFace));
    EXPECT_EQ(toRgba(canvas.at(14, 14)), toRgba(kFace));
    EXPECT_EQ(toRgba(canvas.at(3, 3)), toRgba(kWhite));
    EXPECT_EQ(toRgba(canvas.at(16, 16)), toRgba(kWhite));
}

// A system colour change reported to the art mixes its colours again (the
// generic art would put its own highlight in place of the hover colour).
TEST_F(AuiToolbarArtTest, SystemColourChangeMixesAgain)
{
    AuiToolbarArt art;
    colours.install([](int entry) {
        return entry == wxSYS_COLOUR_BTNFACE ? RgbaColour{100, 100, 100, 255} : testColour(entry);
    });
    art.UpdateColoursFromSystem();
    // 100 + (13 - 100) x 0.2, 100 + (23 - 100) x 0.2, 100 + (247 - 100) x 0.2.
    EXPECT_EQ(toRgba(art.hoverColour()), (RgbaColour{82, 84, 129, 255}));
    EXPECT_EQ(art.glyphPercent(), 0);
}

} // namespace toolbar_art_test
