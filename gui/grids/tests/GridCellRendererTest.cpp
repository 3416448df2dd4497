#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridCheckBox.h"

#include "gui/graphics/DcDpi.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/renderer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Pixels per inch fixed for every window and context.
class FixedDpi : public DpiSource
{
public:
    explicit FixedDpi(int dpi) : dpi_(dpi), previous_(setDpiSource(this)) {}
    ~FixedDpi() override { setDpiSource(previous_); }
    int screenDpi() override { return dpi_; }
    int windowDpi(const wxWindow&) override { return dpi_; }
    wxSize dcDpi(const wxDC&) override { return wxSize(dpi_, dpi_); }

private:
    int dpi_;
    DpiSource* previous_;
};

} // namespace

// A 30 × 10 text in the content rect (10, 20) of 100 × 40.
TEST(CellTextPlacement, AlignmentsPlaceTheLabelBox)
{
    struct Case
    {
        const char* name;
        int horizontal;
        int vertical;
        bool ellipsize;
        wxSize text;
        wxRect box;
        int flags;
    };
    const wxRect content(10, 20, 100, 40);
    const Case cases[] = {
        {"left top", 0, 0, false, {30, 10}, content, 0},
        // 10 + 100 - 1 = 109 is where the text ends: one pixel inside.
        {"right", 2, 0, false, {30, 10}, {79, 20, 30, 40}, wxALIGN_RIGHT},
        {"centre", 1, 0, false, {30, 10}, {45, 20, 30, 40}, wxALIGN_CENTER_HORIZONTAL},
        {"centre vertically", 0, 1, false, {30, 10}, {10, 35, 100, 10}, wxALIGN_CENTER_VERTICAL},
        {"bottom", 0, 2, false, {30, 10}, {10, 49, 100, 10}, wxALIGN_BOTTOM},
        // A centred text wider than the content keeps the content rect when
        // it is to be shortened, and takes the centred box otherwise.
        {"wide centred, shortened", 1, 1, true, {140, 50}, content,
         wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL},
        {"wide centred", 1, 0, false, {140, 10}, {-10, 20, 140, 40}, wxALIGN_CENTER_HORIZONTAL},
        {"centred that fits, shortened", 1, 0, true, {30, 10}, {45, 20, 30, 40},
         wxALIGN_CENTER_HORIZONTAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellTextPlacement placed =
            placeCellText(content, c.horizontal, c.vertical, c.ellipsize, c.text);
        EXPECT_EQ(placed.box, c.box);
        EXPECT_EQ(placed.flags, c.flags);
    }
}

TEST(GridCheckBox, StateFlagsChooseTheNativeLook)
{
    struct Case
    {
        int state;
        int flags;
    };
    const Case cases[] = {
        {ui::kCellCheckBox, 0},
        {ui::kCellCheckBox | ui::kCellChecked, wxCONTROL_CHECKED},
        {ui::kCellCheckBox | ui::kCellUndetermined, wxCONTROL_UNDETERMINED},
        // Checked wins over undetermined.
        {ui::kCellChecked | ui::kCellUndetermined, wxCONTROL_CHECKED},
        {ui::kCellCurrent, wxCONTROL_CURRENT},
        {ui::kCellGrayed | ui::kCellChecked, wxCONTROL_DISABLED | wxCONTROL_CHECKED},
        {ui::kCellSelected | ui::kCellHover, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(gridCheckBoxFlags(c.state), c.flags);
    }
}

class BasicRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "renderer");
        bitmap.Create(120, 30, 24);
        dc.SelectObject(bitmap);
        dc.SetFont(frame->GetFont());
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    void TearDown() override
    {
        dc.SelectObject(wxNullBitmap);
        frame->Destroy();
    }

    RCPtr<IGridCellRenderer> renderer{new DefaultGridCellRenderer};
    wxFrame* frame = nullptr;
    wxBitmap bitmap;
    wxMemoryDC dc;
};

TEST_F(BasicRendererTest, SizesAddTheMarginsAndTheCheckBoxMargin)
{
    struct Case
    {
        int dpi;
        int m;
    };
    for (const Case c : {Case{96, 5}, Case{144, 7}}) {
        SCOPED_TRACE(c.dpi);
        FixedDpi dpi(c.dpi);
        GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 120, 30), 0, 0, 0);
        // An empty text: only the margins, 2 × (2 + m).
        EXPECT_EQ(renderer->bestWidth(info), 2 * (2 + c.m));
        info.text = "Wide";
        const wxSize text = dc.GetTextExtent("Wide");
        EXPECT_EQ(renderer->bestWidth(info), text.x + 2 * (2 + c.m));
        EXPECT_EQ(renderer->measure(info), (ui::Size{text.x + 4, text.y + 4}));
    }
    EXPECT_EQ(renderer->bestHeight(frame), frame->GetCharHeight() + 4);
}

TEST_F(BasicRendererTest, DrawFillsTheCellAndShrinksTheContentByTheMargins)
{
    GridCellRenderInfo info(nullptr, &dc, wxRect(10, 5, 100, 20), 0, 0, 0);
    info.text = "x";
    info.background = wxColour(200, 0, 0);
    info.textColour = *wxBLACK;
    renderer->draw(info);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    const auto at = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The whole cell, not only the content rect, is filled; nothing outside.
    EXPECT_EQ(at(10, 5), wxColour(200, 0, 0));
    EXPECT_EQ(at(109, 24), wxColour(200, 0, 0));
    EXPECT_EQ(at(9, 5), *wxWHITE);
    EXPECT_EQ(at(110, 25), *wxWHITE);
    // The left-aligned text box starts at the margins.
    EXPECT_EQ(info.contentRect.GetTopLeft(), wxPoint(12, 7));
    EXPECT_EQ(toWxRect(renderer->cellRect(info)), info.contentRect);
}

TEST_F(BasicRendererTest, BoldRecordsDrawInABoldCopyAndRestoreTheFont)
{
    const wxFont font = dc.GetFont();
    // The dark pixels of the text drawn plain and bold.
    const auto ink = [&](bool bold) {
        dc.Clear();
        GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 120, 30), 0, 0, 0);
        info.text = "Bold text";
        info.background = *wxWHITE;
        info.textColour = *wxBLACK;
        info.bold = bold;
        renderer->draw(info);
        EXPECT_EQ(dc.GetFont().GetWeight(), font.GetWeight());
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        dc.SelectObject(bitmap);
        int dark = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                dark += image.GetRed(x, y) < 128;
        return dark;
    };
    const int plain = ink(false);
    EXPECT_GT(plain, 0);
    EXPECT_GT(ink(true), plain);
}
