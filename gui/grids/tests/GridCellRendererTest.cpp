/*
 * Checks the layout and painting of grid cells by drawing into an off-screen bitmap and comparing
 * rectangles, texts and pixels. The first tests call the placement and check box functions
 * directly. Tests on BasicRendererTest hand the renderer a record without a grid, while those on
 * GridRendererTest draw through a real grid that supplies texts, colours and alignments. Drawing
 * writes its results back into the GridCellRenderInfo record, which is where the tests read the
 * shortened text and the narrowed content rect. The bitmap must leave the memory context before
 * its pixels are read, and be selected again before more drawing.
 */
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridCellPainter.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridCheckBox.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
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
    // Members are initialised in the order of their declaration, so dpi_ already holds its value
    // when installed_ receives this object. On destruction installed_ goes first, while dpi_ can
    // still be read.
    explicit FixedDpi(int dpi) : dpi_(dpi), installed_(this) {}
    int screenDpi() override { return dpi_; }
    int windowDpi(const wxWindow&) override { return dpi_; }
    wxSize dcDpi(const wxDC&) override { return wxSize(dpi_, dpi_); }

private:
    int dpi_;
    DpiSourceHook::Scope installed_;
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
        // Changes the outcome only for a centred text wider than the content; the centred text
        // that fits gets the same box with it as without.
        bool ellipsize;
        wxSize text;
        wxRect box;
        // Zero stands for left and top, as wxALIGN_LEFT and wxALIGN_TOP are both 0.
        int flags;
    };
    const wxRect content(10, 20, 100, 40);
    // An axis that is aligned shrinks to the text's size, the other keeps the content's full
    // extent. Centred: x = 10 + (100 - 30) / 2 = 45 and y = 20 + (40 - 10) / 2 = 35. Bottom: y =
    // 20 + 40 - 1 - 10 = 49, again one pixel inside. The wide text gives x = 10 + (100 - 140) / 2
    // = -10, left of the content.
    const Case cases[] = {
        {"left top", 0, 0, false, {30, 10}, content, 0},
        // 10 + 100 - 1 = 109 is where the text ends: one pixel inside.
        {"right", 2, 0, false, {30, 10}, {79, 20, 30, 40}, wxALIGN_RIGHT},
        {"centre", 1, 0, false, {30, 10}, {45, 20, 30, 40}, wxALIGN_CENTER_HORIZONTAL},
        {"centre vertically", 0, 1, false, {30, 10}, {10, 35, 100, 10}, wxALIGN_CENTER_VERTICAL},
        {"bottom", 0, 2, false, {30, 10}, {10, 49, 100, 10}, wxALIGN_BOTTOM},
        // A centred text wider than the content keeps the content rect when
        // it is to be shortened, and takes the centred box otherwise.
        {"wide centred, shortened",
         1,
         1,
         true,
         {140, 50},
         content,
         wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL},
        {"wide centred", 1, 0, false, {140, 10}, {-10, 20, 140, 40}, wxALIGN_CENTER_HORIZONTAL},
        {"centred that fits, shortened",
         1,
         0,
         true,
         {30, 10},
         {45, 20, 30, 40},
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
    // The flags add up independently apart from checked and undetermined, which exclude each
    // other. Selection and hovering leave no trace in the native flags, and kCellCheckBox itself
    // adds none either.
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

// Fixture for a renderer working without a grid: the records get a null grid, so each test sets
// text and colours in the record itself. The white 120 × 30 bitmap shows whatever the renderer
// paints.
class BasicRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame lends its font and serves as the window for bestHeight. It is released through
        // Destroy in TearDown, the way wxWidgets expects for top-level windows, not by delete.
        frame = new wxFrame(nullptr, wxID_ANY, "renderer");
        bitmap.Create(120, 30, 24);
        dc.SelectObject(bitmap);
        dc.SetFont(frame->GetFont());
        // Clear paints with the background brush, so the brush has to be set first for the bitmap
        // to start out white.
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

// Both best sizes and measured sizes include the cell margin of 2 on each side, which stays 2 at
// either resolution. Only bestWidth also adds the check box margin m on both sides: an empty text
// needs 2 × (2 + 5) = 14 at 96 dpi and 2 × (2 + 7) = 18 at 144.
TEST_F(BasicRendererTest, SizesAddTheMarginsAndTheCheckBoxMargin)
{
    struct Case
    {
        int dpi;
        int m;
    };
    for (const Case c : {Case{96, 5}, Case{144, 7}}) {
        SCOPED_TRACE(c.dpi);
        // Lives for one round of the loop, so the fixed resolution is gone before the next round
        // makes its own and before bestHeight is checked below.
        FixedDpi dpi(c.dpi);
        GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 120, 30), 0, 0, 0);
        // An empty text: only the margins, 2 × (2 + m).
        EXPECT_EQ(renderer->bestWidth(info), 2 * (2 + c.m));
        info.text = "Wide";
        // Measured in the context the renderer uses, so the expected width follows whatever font
        // the system provides.
        const wxSize text = dc.GetTextExtent("Wide");
        EXPECT_EQ(renderer->bestWidth(info), text.x + 2 * (2 + c.m));
        EXPECT_EQ(renderer->measure(info), (ui::Size{text.x + 4, text.y + 4}));
    }
    EXPECT_EQ(renderer->bestHeight(frame), frame->GetCharHeight() + 4);
}

TEST_F(BasicRendererTest, DrawFillsTheCellAndShrinksTheContentByTheMargins)
{
    // The rect covers x from 10 to 109 and y from 5 to 24, the right and bottom pixels being 10 +
    // 100 - 1 and 5 + 20 - 1. The colour checks below sit on these corners and just beyond them.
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
    // After drawing, cellRect reports the same rect that the draw left in the record.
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
        // Checked after the plain and the bold drawing alike: a bold font left in the context
        // would leak into the cells drawn next.
        EXPECT_EQ(dc.GetFont().GetWeight(), font.GetWeight());
        // Taken out only while the pixels are read. Without selecting it again the second call
        // would have no bitmap to draw on.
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
    // Bold strokes are thicker, so the same text must leave more dark pixels. An equal count would
    // mean that the flag had no effect on the font.
    EXPECT_GT(ink(true), plain);
}

namespace {

// A grid of one row whose cells show the texts given.
class TextGrid : public AbstractGrid
{
public:
    explicit TextGrid(wxWindow* parent) : AbstractGrid(parent) {}
    // The row is ignored. Columns beyond the given texts are blank, so a test may fill fewer texts
    // than the grid's three columns.
    String cellText(int, int column) override
    {
        return column < static_cast<int>(texts.size()) ? texts[column] : String();
    }
    std::vector<String> texts;
};

// Fixture for drawing through a grid of one row and three columns. Alignment, ellipsizing and
// texts are state of the grid and persist between drawings, so loops over several cases set them
// anew for each one.
class GridRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(300, 200));
        // The frame is the grid's parent and destroys it along with itself, which is why TearDown
        // releases only the frame.
        grid = new TextGrid(frame);
        grid->setColumnCount(3);
        grid->setRowCount(1);
        // Large enough for every cell drawn here. The random test reaches furthest, to 5 + 190 =
        // 195 across and 4 + 34 = 38 down; a larger cell would be cut off at the bitmap's edge and
        // escape the pixel comparison.
        bitmap.Create(200, 40, 24);
        dc.SelectObject(bitmap);
        dc.SetFont(grid->GetFont());
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    void TearDown() override
    {
        dc.SelectObject(wxNullBitmap);
        frame->Destroy();
    }

    // Draws column `column` of the row in `cell` with the grid's renderer.
    GridCellRenderInfo drawn(int column, const wxRect& cell, int state = 0)
    {
        GridCellRenderInfo info(grid, &dc, cell, 0, column, state);
        grid->cellRenderer().draw(info);
        return info;
    }
    // Leaves the bitmap selected again, so drawing can go on straight afterwards.
    wxImage image()
    {
        dc.SelectObject(wxNullBitmap);
        wxImage result = bitmap.ConvertToImage();
        dc.SelectObject(bitmap);
        return result;
    }

    wxFrame* frame = nullptr;
    TextGrid* grid = nullptr;
    wxBitmap bitmap;
    wxMemoryDC dc;
};

} // namespace

// Column 1 must yield the second text, which shows that the record's own position decides what is
// fetched. Besides filling the record, prepare sets the context's text colour.
TEST_F(GridRendererTest, PrepareTakesTextAndColoursFromTheGrid)
{
    grid->texts = {"first", "second"};
    GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 100, 20), 0, 1, ui::kCellSelected);
    grid->cellRenderer().prepare(info);
    EXPECT_EQ(info.text, String("second"));
    wxColour background, text;
    grid->cellColours(info, background, text);
    EXPECT_EQ(info.background, background);
    EXPECT_EQ(info.textColour, text);
    EXPECT_EQ(dc.GetTextForeground(), text);
    EXPECT_EQ(info.index(), ModelIndex(0, 1));
}

TEST_F(GridRendererTest, StepsWithoutPrepareTakeTheGridsColours)
{
    GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 100, 20), 0, 0, ui::kCellSelected);
    info.text = "x";
    // Called without prepare, so the record has no colours yet and the step must fetch them
    // itself. The text was put in by hand above.
    grid->cellRenderer().drawContent(info, ui::kCellPartBackground | ui::kCellPartText);
    wxColour background, text;
    grid->cellColours(info, background, text);
    EXPECT_EQ(info.background, background);
    EXPECT_EQ(info.textColour, text);
    dc.SelectObject(wxNullBitmap);
    const wxImage drawnImage = bitmap.ConvertToImage();
    dc.SelectObject(bitmap);
    // The last pixel of the 100 × 20 cell, far from the short text at its left, so it shows the
    // pure background.
    EXPECT_EQ(wxColour(drawnImage.GetRed(99, 19), drawnImage.GetGreen(99, 19),
                       drawnImage.GetBlue(99, 19)),
              background);
}

TEST_F(GridRendererTest, RightAlignedTextEndsOnePixelInsideTheContentRect)
{
    grid->texts = {"right"};
    grid->setColumnAlignment(ui::kAlignEnd, 0);
    const wxRect cell(0, 0, 150, 30);
    const GridCellRenderInfo info = drawn(0, cell);
    // Content rect: the cell less margins 2, right edge at 148.
    const int contentEnd = cell.GetRight() + 1 - 2;
    // The text box ends at 147, one short of the content's 148, and is exactly as wide as the
    // measured text.
    EXPECT_EQ(info.contentRect.x + info.contentRect.width, contentEnd - 1);
    EXPECT_EQ(info.contentRect.width, dc.GetTextExtent("right").x);
    const wxImage drawnImage = image();
    wxColour background, text;
    grid->cellColours(info, background, text);
    // Columns 147 to 149 must hold nothing but background over the full height: the pixel kept
    // free plus the margin of 2. The assertion stops at the first stray pixel and names its
    // position.
    for (int y = 0; y < cell.height; ++y)
        for (int x = contentEnd - 1; x < cell.width; ++x)
            ASSERT_EQ(wxColour(drawnImage.GetRed(x, y), drawnImage.GetGreen(x, y),
                               drawnImage.GetBlue(x, y)),
                      background)
                << x << "," << y;
}

TEST_F(GridRendererTest, EllipsizingKeepsAtLeastOneCharacter)
{
    const int wide = dc.GetTextExtent("W").x;
    struct Case
    {
        const char* text;
        int alignment;
        int contentWidth;
    };
    const Case cases[] = {
        {"WWWWWW", ui::kAlignStart, 3 * wide},
        {"WWWWWW", ui::kAlignEnd, 3 * wide},
        {"WWWWWW", ui::kAlignCentre, 3 * wide},
        // Too narrow for "W…": one character and the ellipsis remain.
        {"WWWWWW", ui::kAlignStart, wide},
    };
    grid->setEllipsize(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " " << c.alignment << " " << c.contentWidth);
        grid->texts = {String(c.text)};
        grid->setColumnAlignment(c.alignment, 0);
        // The margins take 2 on each side, so 4 more pixels give exactly the intended content
        // width.
        const GridCellRenderInfo info = drawn(0, wxRect(0, 0, c.contentWidth + 4, 30));
        const std::wstring text = info.text.toStdWString();
        // At least one letter and the ellipsis, at most four letters and the ellipsis: the result
        // has to be shorter than the original six characters.
        ASSERT_GE(text.size(), 2u);
        EXPECT_LT(text.size(), 6u);
        EXPECT_EQ(text.back(), L'\u2026');
        EXPECT_EQ(text.substr(0, text.size() - 1), std::wstring(text.size() - 1, L'W'));
        // Two characters are the minimum and stay even if they are too wide, so the width can be
        // checked only for longer results.
        if (text.size() > 2) {
            EXPECT_LE(dc.GetTextExtent(info.text).x, c.contentWidth);
        }
    }
    // One character is never shortened; a text that fits neither.
    grid->texts = {"W"};
    grid->setColumnAlignment(ui::kAlignStart, 0);
    EXPECT_EQ(drawn(0, wxRect(0, 0, 5, 30)).text, String("W"));
    grid->texts = {"fits"};
    EXPECT_EQ(drawn(0, wxRect(0, 0, 150, 30)).text, String("fits"));
    // A width below the character count first cuts to that many characters.
    grid->texts = {"WWWWWW"};
    // A cell of 5 leaves a content width of 1, below the six characters, so the text is cut to one
    // character. That one is then never shortened, hence a plain W with no ellipsis.
    EXPECT_EQ(drawn(0, wxRect(0, 0, 4 + 1, 30)).text, String("W"));
    // Without ellipsizing nothing is cut.
    grid->setEllipsize(false);
    grid->texts = {"WWWWWW"};
    EXPECT_EQ(drawn(0, wxRect(0, 0, 10, 30)).text, String("WWWWWW"));
}

TEST_F(GridRendererTest, CheckBoxOfACentredColumnIsCentredInTheWholeCellAndItsTextBesideIt)
{
    grid->texts = {"label", "label"};
    grid->setColumnAlignment(ui::kAlignCentre, 0);
    const wxSize box = gridCheckBoxSize(grid);
    const int m = gridCheckBoxMargin(grid);
    const wxRect cell(0, 0, 150, 30);
    struct Case
    {
        int column;
        wxRect box;
    };
    // Column 0 centres the box in the whole cell. Column 1 keeps the default alignment: the strip
    // starting at m is as wide as the box itself, so centring in it moves the box only vertically.
    const Case cases[] = {
        {0, wxRect(box).CentreIn(cell)},
        {1, wxRect(box).CentreIn(wxRect(cell.x + m, cell.y, box.x, cell.height))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        GridCellRenderInfo info(grid, &dc, cell, 0, c.column, ui::kCellCheckBox | ui::kCellChecked);
        IGridCellRenderer& renderer = grid->cellRenderer();
        renderer.prepare(info);
        // Only the geometry and the background are wanted here; neither the box nor the text is
        // asked for.
        renderer.drawContent(info, ui::kCellPartShrink | ui::kCellPartBackground);
        // The record's cell rect becomes the check box rectangle.
        EXPECT_EQ(info.cellRect, c.box);
        EXPECT_EQ(toWxRect(renderer.checkBoxRect(toUiRect(cell), grid->alignmentForColumn(c.column),
                                                 grid)),
                  c.box);
        // The text goes into what remains right of the box and a gap of m:
        // b + 2m right of the cell's left in a left column.
        const int shift = c.box.GetRight() + 1 + m - cell.x;
        if (c.column == 1) {
            EXPECT_EQ(shift, box.x + 2 * m);
        }
        // Without a box the content would be 150 - 4 = 146 wide and 30 - 4 = 26 high. The shift
        // moves the left edge and takes the same amount off the width, so the right edge remains
        // at 2 + 146 = 148.
        EXPECT_EQ(info.contentRect, wxRect(2 + shift, 2, 146 - shift, 26));
        EXPECT_FALSE(info.contentRect.Intersects(c.box));
    }
}

TEST_F(GridRendererTest, CheckBoxIsDrawnNatively)
{
    grid->texts = {""};
    const wxRect cell(0, 0, 60, 30);
    // The two drawings differ only in the state passed, so any pixel that changes within the box
    // rect comes from the check box.
    drawn(0, cell, ui::kCellCheckBox | ui::kCellChecked);
    const wxImage checked = image();
    dc.Clear();
    drawn(0, cell, 0);
    const wxImage plain = image();
    const wxRect box = gridCheckBoxRect(cell, ui::kAlignStart, grid);
    int differing = 0;
    for (int y = box.y; y < box.GetBottom(); ++y)
        for (int x = box.x; x < box.GetRight(); ++x)
            differing += checked.GetRed(x, y) != plain.GetRed(x, y);
    EXPECT_GT(differing, 0);
}

TEST_F(GridRendererTest, ANullRendererBecomesTheDefaultOne)
{
    grid->setCellRenderer(static_cast<IGridCellRenderer*>(nullptr));
    EXPECT_NE(dynamic_cast<DefaultGridCellRenderer*>(&grid->cellRenderer()), nullptr);
    RCPtr<IGridCellRenderer> shared(new DefaultGridCellRenderer);
    grid->setCellRenderer(shared);
    EXPECT_EQ(&grid->cellRenderer(), shared.get());
    grid->setCellRenderer(RCPtr<IGridCellRenderer>());
    // The local pointer still holds the shared renderer, so its address can't have been reused and
    // differing addresses prove that a different object is in place.
    EXPECT_NE(&grid->cellRenderer(), shared.get());
    EXPECT_NE(dynamic_cast<DefaultGridCellRenderer*>(&grid->cellRenderer()), nullptr);
}

// Core renderers draw bold cells by the font hook, which sets the record's
// bold flag; the painter's text then uses the bold copy of the font.
TEST_F(BasicRendererTest, TheFontHookReadsAndSetsTheRecordsBoldFlag)
{
    // Has to come before the hook is fetched, which is expected to be non-null from here on.
    installGridCellPainter();
    ui::CellFontHook* hook = ui::cellFontHook();
    ASSERT_NE(hook, nullptr);
    GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 120, 30), 0, 0, 0);
    // With the bold flag unset the weight is that of the context's font; once it is set, the hook
    // reports bold instead.
    EXPECT_EQ(hook->fontWeight(info), dc.GetFont().GetNumericWeight());
    hook->setFontWeight(info, ui::kFontWeightBold);
    EXPECT_TRUE(info.bold);
    EXPECT_EQ(hook->fontWeight(info), ui::kFontWeightBold);
    hook->setFontWeight(info, ui::kFontWeightNormal);
    EXPECT_FALSE(info.bold);
}

TEST_F(GridRendererTest, ShapingATextOnceDrawsTheSamePixelsAsTheOrdinaryWay)
{
    struct Case
    {
        const char* text;
        int alignment;
        bool ellipsize;
        int cellWidth;
        int state;
        // Whether the single-shaping way draws it in a cell of that width
        // (a line that would be clipped takes the ordinary way).
        bool shapedOnce;
    };
    const Case cases[] = {
        {"Setting 12.34", ui::kAlignStart, false, 150, 0, true},
        {"Setting 12.34", ui::kAlignCentre, true, 150, 0, true},
        {"Setting 12.34", ui::kAlignEnd, true, 150, ui::kCellSelected, true},
        {"Gr\u00fc\u00dfe \u2026 \u6e29\u5ea6", ui::kAlignStart, false, 190, 0, true},
        // Shortened: every text tried is shaped into the one line.
        {"A rather long text for the cell", ui::kAlignStart, true, 60, 0, true},
        {"A rather long text for the cell", ui::kAlignCentre, true, 60, 0, true},
        {"A rather long text for the cell", ui::kAlignEnd, true, 60, 0, true},
        {"R500000 C3", ui::kAlignStart, true, 66, ui::kCellSelected, true},
        // One character and the ellipsis do not fit: clipped.
        {"Wide", ui::kAlignStart, true, 9, 0, false},
        {"Wide", ui::kAlignEnd, true, 9, 0, false},
        // Without shortening a text wider than the cell is cut off at its
        // margins: the ordinary way, which clips.
        {"A rather long text for the cell", ui::kAlignCentre, false, 60, 0, false},
        {"two\nlines", ui::kAlignStart, false, 150, 0, false},
    };
    // Every case top-aligned, then centred vertically; at 100 % and at
    // 150 %, where the shaped line was drawn at Pango's own 96 dots per
    // inch, two thirds of the ordinary text's size.
    for (int pass = 0; pass < 4; ++pass) {
        // Passes 0 and 1 are top-aligned at 100 and 150 percent. Pass 2 switches the grid to
        // vertical centring, and pass 3 keeps it because nothing switches it back.
        const int percent = pass % 2 == 0 ? 100 : 150;
        korr::testing::DisplayScale scale(percent);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.text << " " << c.alignment << " pass " << pass);
            if (pass == 2)
                grid->setDefaultVerticalAlignmentCentred();
            // The texts contain characters outside ASCII, so they are decoded explicitly as UTF-8
            // and not by the current locale.
            grid->texts = {String(wxString::FromUTF8(c.text))};
            grid->setColumnAlignment(c.alignment, 0);
            grid->setEllipsize(c.ellipsize);
            const wxRect cell(3, 2, c.cellWidth, 34);
            std::vector<wxImage> images;
            std::vector<GridCellRenderInfo> infos;
            for (const bool once : {true, false}) {
                // The first round leaves single shaping enabled and the second forces the ordinary
                // way, so index 0 below is the new result and index 1 the reference. The scope
                // ends with each round.
                const BasicGridCellRenderPolicy::OrdinaryShapingScope ordinary(!once);
                dc.Clear();
                infos.push_back(drawn(0, cell, c.state));
                images.push_back(image());
            }
            EXPECT_EQ(infos[0].text, infos[1].text);
            EXPECT_EQ(infos[0].contentRect, infos[1].contentRect);
            ASSERT_EQ(images[0].GetSize(), images[1].GetSize());
            // An image holds three bytes per pixel. Equal sizes are asserted beforehand, as the
            // comparison takes its length from the first image alone.
            EXPECT_EQ(0, memcmp(images[0].GetData(), images[1].GetData(),
                                std::size_t(images[0].GetWidth()) * images[0].GetHeight() * 3));

            // Which way it went.
            GridCellRenderInfo probe(grid, &dc, cell, 0, 0, c.state);
            probe.text = grid->texts[0];
            EXPECT_EQ(BasicGridCellRenderPolicy::drawShapedOnce(probe, c.alignment, 0, c.ellipsize),
                      c.shapedOnce);
        }
    }
}

// Random texts, widths and alignments, shortened or not: the shortening's
// every try shaped into one line gives what the ordinary measuring gives.
TEST_F(GridRendererTest, RandomTextsShapedOnceDrawTheSamePixelsAsTheOrdinaryWay)
{
    // One element per code point, so a random index never splits a character. The Arabic letters
    // join and run from right to left, which makes a text's width more than the sum of its single
    // characters.
    const std::u32string alphabet = U"abcdefghijklmnopqrstuvwxyzAVWTo0123456789 "
                                    U".,:-_/()%\u00df\u00e9\u2026\u6e29\u5ea6\u0627\u0644";
    // A fixed seed repeats the same rounds on every run with the same build, so a failure can be
    // reproduced.
    std::mt19937 random(20270101);
    const auto pick = [&](int from, int to) {
        // Both ends are included, hence the - 1 where an index into the alphabet is picked.
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    int shortened = 0;
    for (int round = 0; round < 150; ++round) {
        wxString text;
        for (int n = pick(1, 24); n > 0; --n)
            text += wxUniChar(alphabet[std::size_t(pick(0, int(alphabet.size()) - 1))]);
        const int alignment = pick(0, 2);
        // Three rounds out of four shorten, as only a 0 among 0 to 3 turns it off.
        const bool ellipsize = pick(0, 3) != 0;
        const wxRect cell(pick(0, 5), pick(0, 4), pick(6, 190), pick(14, 34));
        const int state = pick(0, 1) ? ui::kCellSelected : 0;
        SCOPED_TRACE(::testing::Message()
                     << text.utf8_str().data() << " width " << cell.width << " alignment "
                     << alignment << " ellipsize " << ellipsize);
        grid->texts = {String(text)};
        grid->setColumnAlignment(alignment, 0);
        grid->setEllipsize(ellipsize);
        std::vector<wxImage> images;
        std::vector<GridCellRenderInfo> infos;
        for (const bool once : {true, false}) {
            const BasicGridCellRenderPolicy::OrdinaryShapingScope ordinary(!once);
            dc.Clear();
            infos.push_back(drawn(0, cell, state));
            images.push_back(image());
        }
        // Counts the rounds whose text came back changed, taken from the ordinary way. Without the
        // check on this count the test could pass without ever having shortened a text.
        shortened += infos[1].text != grid->texts[0];
        EXPECT_EQ(infos[0].text, infos[1].text);
        EXPECT_EQ(infos[0].contentRect, infos[1].contentRect);
        ASSERT_EQ(images[0].GetSize(), images[1].GetSize());
        EXPECT_EQ(0, memcmp(images[0].GetData(), images[1].GetData(),
                            std::size_t(images[0].GetWidth()) * images[0].GetHeight() * 3));
    }
    // The rounds reach the shortening.
    EXPECT_GT(shortened, 20);
}

TEST_F(GridRendererTest, ANonCairoOrSolidBackgroundTextTakesTheOrdinaryWay)
{
    GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 150, 30), 0, 0, 0);
    info.text = "x";
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    EXPECT_FALSE(BasicGridCellRenderPolicy::drawShapedOnce(info, ui::kAlignStart, 0, false));
    // Each obstacle is removed before the next is tried, so every refusal has a single cause.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxFont underlined = dc.GetFont();
    underlined.SetUnderlined(true);
    dc.SetFont(underlined);
    EXPECT_FALSE(BasicGridCellRenderPolicy::drawShapedOnce(info, ui::kAlignStart, 0, false));
    dc.SetFont(grid->GetFont());
    // The same record is accepted once mode and font are plain again, which ties the refusals
    // above to those two settings.
    EXPECT_TRUE(BasicGridCellRenderPolicy::drawShapedOnce(info, ui::kAlignStart, 0, false));
    info.text.clear();
    EXPECT_FALSE(BasicGridCellRenderPolicy::drawShapedOnce(info, ui::kAlignStart, 0, false));
}
