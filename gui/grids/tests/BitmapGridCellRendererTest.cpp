/*
 * Checks how a bitmap in a grid cell changes the cell's measured size, its drawing and its editor
 * rectangle, with the basic policy and the default renderer as yardsticks so that expected sizes
 * don't depend on the font. The fixture attaches a grid to a small in-memory model and draws into
 * an off-screen canvas through a memory DC. Tests fill a render record, pass it to a renderer or
 * policy, then inspect the returned size, the rectangle or text left in the record, or the pixels.
 * Bitmaps come either from a callback or from the model's image roles. The canvas must leave the
 * DC before its pixels are read and return before the next drawing.
 */
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/graphics/Icon.h"
#include "gui/grids/BitmapGridCellRenderPolicy.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridCheckBox.h"
#include "gui/grids/ModelGrid.h"

#include "core/foundation/values/Variant.h"
#include "core/models/model/Model.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Builds the bitmap through a wxImage, which needs positive dimensions, so callers with a zero
// width use an empty wxBitmap instead.
wxBitmap solidBitmap(int width, int height, const wxColour& colour = *wxRED)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// Rows whose images are given per (row, role); rows in `expanded` are
// expanded nodes.
class ImageModel : public Model
{
public:
    // Keyed by (row, role); the column plays no part because the model has just one.
    std::map<std::pair<int, int>, Variant> images;
    std::vector<int> expanded;

    int rowCount(const ModelIndex& = ModelIndex::root()) const override { return 5; }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 1; }
    String text(const ModelIndex& index, int role) const override
    {
        return role == DisplayRole ? String(wxString::Format("row %d", index.row())) : String();
    }
    Variant data(const ModelIndex& index, int role) const override
    {
        // A missing key yields an empty Variant, which is how a row says it has no image for that
        // role.
        const auto found = images.find({index.row(), role});
        return found == images.end() ? Variant() : found->second;
    }
    bool isExpanded(const ModelIndex& index) const override
    {
        return std::find(expanded.begin(), expanded.end(), index.row()) != expanded.end();
    }
};

class BitmapRendererFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new ImageModel;
        frame = new wxFrame(nullptr, wxID_ANY, "bitmaps", wxDefaultPosition, wxSize(400, 300));
        // The grid is a child of the frame, so destroying the frame in TearDown destroys it too.
        grid = new ModelGrid(frame, 0xD0000000);
        grid->setModel(model.get());
        canvas = wxBitmap(200, 60, 24);
        dc.SelectObject(canvas);
        // Text is measured and drawn in the grid's own font, so widths taken through this DC fit
        // the grid.
        dc.SetFont(grid->GetFont());
    }
    void TearDown() override
    {
        // A bitmap must not be destroyed while it is still selected into a DC.
        dc.SelectObject(wxNullBitmap);
        frame->Destroy();
    }

    // Makes a record for row 0, column 0. The preset text "cell" serves the measuring tests;
    // drawing replaces it with the model's text.
    GridCellRenderInfo record(const wxRect& cell = wxRect(0, 0, 200, 24), int state = 0)
    {
        GridCellRenderInfo info(grid, &dc, cell, 0, 0, state);
        info.text = "cell";
        return info;
    }
    // Width of the same record without any bitmap, using margins of 2, so a test can express its
    // expectation as this plus an extra.
    int basicWidth()
    {
        GridCellRenderInfo info = record();
        return BasicGridCellRenderPolicy(2, 2).bestWidth(info);
    }
    // The left-most column of the canvas holding a pure red pixel; -1 for none.
    int firstRedColumn()
    {
        // The pixels can be converted only while the canvas is out of the DC; it is selected again
        // before the scan, so both return paths leave the DC ready to draw.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = canvas.ConvertToImage();
        dc.SelectObject(canvas);
        // Columns form the outer loop, so the first hit is the left-most one whatever its row. The
        // exact match on 255, 0, 0 finds the default colour of solidBitmap.
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = 0; y < image.GetHeight(); ++y)
                if (image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 &&
                    image.GetBlue(x, y) == 0)
                    return x;
        return -1;
    }

    // This reference keeps the model alive, and lets tests change its images and expanded rows
    // after the grid has been given it.
    RCPtr<ImageModel> model;
    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
    wxBitmap canvas;
    wxMemoryDC dc;
};

} // namespace

TEST_F(BitmapRendererFixture, BestWidthReservesTheLargerOfSizeAndBitmap)
{
    struct Case
    {
        int size;
        int bitmapWidth; // 0: no bitmap
        int extra;       // beyond the basic width
    };
    // The extra is max(size, bitmap width), with no added margin: size 20 with a 24 wide bitmap
    // gives 24, and size 20 without a bitmap still reserves 20.
    const Case cases[] = {
        {20, 16, 20}, {20, 24, 24}, {0, 16, 16}, {0, 0, 0}, {20, 0, 20},
    };
    const int basic = basicWidth();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " " << c.bitmapWidth);
        const wxBitmap bitmap = c.bitmapWidth ? solidBitmap(c.bitmapWidth, 16) : wxBitmap();
        RCPtr<BitmapGridCellRenderer> renderer = new BitmapGridCellRenderer(
            [bitmap](GridCellRenderInfo&, wxBitmap& out) { out = bitmap; }, c.size);
        GridCellRenderInfo info = record();
        EXPECT_EQ(renderer->bestWidth(info), basic + c.extra);
    }
}

TEST_F(BitmapRendererFixture, WithoutBitmapsItDrawsAsTheBasicRenderer)
{
    // The model has texts and no images.
    RCPtr<BitmapGridCellRenderer> bitmapRenderer = new BitmapGridCellRenderer(0);
    RCPtr<DefaultGridCellRenderer> basicRenderer = new DefaultGridCellRenderer;
    for (int state : {0, ui::kCellCheckBox | ui::kCellChecked}) {
        SCOPED_TRACE(state);
        wxImage drawn[2];
        ui::IGridCellRenderer* renderers[2] = {bitmapRenderer.get(), basicRenderer.get()};
        for (int i = 0; i < 2; ++i) {
            // Clearing before each pass keeps the first renderer's pixels from showing up in the
            // second one's image.
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            GridCellRenderInfo info = record(wxRect(0, 0, 200, 24), state);
            renderers[i]->draw(info);
            // The record started with "cell", so this shows that draw fetched the text from the
            // model.
            EXPECT_EQ(info.text, "row 0");
            dc.SelectObject(wxNullBitmap);
            drawn[i] = canvas.ConvertToImage();
            dc.SelectObject(canvas);
        }
        // Must stop the test on a mismatch, since memcmp below reads 3 bytes per pixel from both
        // images using the first one's size.
        ASSERT_EQ(drawn[0].GetSize(), drawn[1].GetSize());
        EXPECT_EQ(0, memcmp(drawn[0].GetData(), drawn[1].GetData(),
                            3 * drawn[0].GetWidth() * drawn[0].GetHeight()));
    }
}

TEST_F(BitmapRendererFixture, RowHeightIsAtLeastTheSize)
{
    const int basic = BasicGridCellRenderPolicy(2, 2).bestHeight(grid);
    RCPtr<BitmapGridCellRenderer> none = new BitmapGridCellRenderer(0);
    // Nine more than the basic height is larger under any font. The result is the greater of the
    // two heights, not their sum.
    RCPtr<BitmapGridCellRenderer> tall = new BitmapGridCellRenderer(basic + 9);
    EXPECT_EQ(none->bestHeight(grid), basic);
    EXPECT_EQ(tall->bestHeight(grid), basic + 9);
}

TEST_F(BitmapRendererFixture, CheckBoxThenBitmapThenText)
{
    const wxBitmap bitmap = solidBitmap(16, 16);
    RCPtr<BitmapGridCellRenderer> renderer = new BitmapGridCellRenderer(
        [bitmap](GridCellRenderInfo&, wxBitmap& out) { out = bitmap; }, 16);
    // A check box takes its own width plus a margin on either side, which shifts the bitmap right
    // by that amount.
    const int box = gridCheckBoxSize(grid).x + 2 * gridCheckBoxMargin(grid);

    struct Case
    {
        int state;
        int bitmapX; // after the margin of 2 (and the check box)
    };
    for (const Case& c : {Case{0, 2}, Case{ui::kCellCheckBox, 2 + box}}) {
        SCOPED_TRACE(c.state);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        GridCellRenderInfo info = record(wxRect(0, 0, 200, 24), c.state);
        renderer->draw(info);
        EXPECT_EQ(firstRedColumn(), c.bitmapX);
        // The text starts one margin after the bitmap.
        EXPECT_EQ(info.contentRect.x, c.bitmapX + 16 + 2);
        // The bitmap set last counts in measure.
        GridCellRenderInfo measured = record();
        const wxSize plain = BasicGridCellRenderPolicy(2, 2).measure(measured);
        // Relies on the draw above having set the renderer's bitmap. The record has no check box
        // state, so just the 16 pixels and one margin of 2 are added, in both cases.
        EXPECT_EQ(renderer->measure(measured).width, plain.x + 2 + 16);
    }
}

TEST(BitmapGridCellRenderPolicyTest, BitmapPlacement)
{
    struct Case
    {
        int width, height;
        bool onRight;
        wxPoint at;
        wxRect content; // afterwards
    };
    // Content rect (10, 10, 100, 20); margin 2.
    const Case cases[] = {
        {16, 16, false, {10, 12}, {28, 10, 82, 20}},
        {16, 16, true, {91, 12}, {10, 10, 82, 20}},
        {16, 40, false, {10, 0}, {28, 10, 82, 20}}, // taller: still centred
        {0, 0, false, {10, 10}, {10, 10, 100, 20}}, // no bitmap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << c.onRight);
        BitmapGridCellRenderPolicy policy(2, 2);
        if (c.width)
            policy.bitmap = solidBitmap(c.width, c.height);
        policy.bitmapOnRight = c.onRight;
        wxRect content(10, 10, 100, 20);
        // placeBitmap returns the position and shrinks the rectangle passed to it, so it has to
        // run before the content is compared.
        EXPECT_EQ(policy.placeBitmap(content), c.at);
        EXPECT_EQ(content, c.content);
    }
}

TEST_F(BitmapRendererFixture, ExpandedNodesShowTheirOpenIcon)
{
    const wxBitmap closed = solidBitmap(10, 10), open = solidBitmap(12, 12),
                   other = solidBitmap(14, 14);
    // Each bitmap has its own width, so the width alone tells which one was chosen. Row 3 holds an
    // Icon rather than a wxBitmap, and row 4 has no entry.
    model->images = {{{0, ImageRole}, closed},
                     {{0, SelectedImageRole}, open},
                     {{1, ImageRole}, closed}, // expanded, no open icon
                     {{2, ImageRole}, closed},
                     {{2, SelectedImageRole}, other}, // not expanded
                     {{3, ImageRole}, Variant(Icon::fromBitmap(solidBitmap(9, 9)))}};
    model->expanded = {0, 1};
    struct Case
    {
        int row;
        int width; // of the bitmap chosen; 0: none
    };
    for (const Case& c : {Case{0, 12}, Case{1, 10}, Case{2, 10}, Case{3, 9}, Case{4, 0}}) {
        SCOPED_TRACE(c.row);
        GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 100, 20), c.row, 0, 0);
        // Starts with a valid 3 pixel bitmap so that row 4 proves modelBitmap clears its output
        // when there is no image, instead of leaving the old one.
        wxBitmap bitmap = solidBitmap(3, 3);
        BitmapGridCellRenderer::modelBitmap(info, bitmap);
        EXPECT_EQ(bitmap.IsOk() ? bitmap.GetWidth() : 0, c.width);
    }

    // Without a model the output must be cleared as well, although the record still names row 0.
    grid->setModel(nullptr);
    GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 100, 20), 0, 0, 0);
    wxBitmap bitmap = solidBitmap(3, 3);
    BitmapGridCellRenderer::modelBitmap(info, bitmap);
    EXPECT_FALSE(bitmap.IsOk());
}

TEST_F(BitmapRendererFixture, EditorRectangleStartsAfterTheBitmapColumn)
{
    RCPtr<BitmapGridCellRenderer> renderer = new BitmapGridCellRenderer(16);
    GridCellRenderInfo info = record(wxRect(10, 30, 120, 22));
    // The column of 16 is taken off the left even though the model has no image yet: x is 10 + 16
    // = 26 and the width 120 - 16 = 104.
    EXPECT_EQ(toWxRect(renderer->cellRect(info)), wxRect(26, 30, 104, 22));
    EXPECT_EQ(info.contentRect, wxRect(26, 30, 104, 22));

    // Margins are left, top, right, bottom and apply after the bitmap column: x 26 + 1, y 30 + 2,
    // width 104 - 1 - 3 = 100, height 22 - 2 - 4 = 16.
    renderer->setMargins(1, 2, 3, 4);
    GridCellRenderInfo inset = record(wxRect(10, 30, 120, 22));
    EXPECT_EQ(toWxRect(renderer->cellRect(inset)), wxRect(27, 32, 100, 16));

    // Through the grid: the editor's rectangle of a cell.
    model->images = {{{0, ImageRole}, solidBitmap(16, 16)}};
    grid->setCellRenderer(RCPtr<ui::IGridCellRenderer>(new BitmapGridCellRenderer(16)));
    const wxRect cell = grid->cellRect(0, 0);
    // The record carries no DC, so the content rectangle has to be worked out without one.
    GridCellRenderInfo gridRecord(grid, nullptr, cell, 0, 0, 0);
    EXPECT_EQ(grid->contentRect(gridRecord).x, cell.x + 16);
}
