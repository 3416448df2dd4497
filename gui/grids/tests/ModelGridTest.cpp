/*
 * Puts a small in-memory model behind a grid in a frame and checks what the grid reports, which
 * colours it picks and which cells it paints. A test edits the model's names directly and then
 * emits a reset or change signal, which is how the grid learns of it. Painting is checked in two
 * ways: one cell is drawn into a bitmap whose pixels are read back, or a renderer that records its
 * calls is installed and the whole grid is drawn. Teardown destroys the frame, and the grid goes
 * with it as its child.
 */
#include "gui/grids/AbstractBitmapGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/tests/TestGrid.h"

#include "core/models/model/Model.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/app.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Two columns ("Name", "Value"); row 1 answers a red background.
class GridTestModel : public Model
{
public:
    // One entry per row. Assigning to it signals nothing, so a test has to call emitReset() before
    // the grid can be expected to agree.
    std::vector<String> names;

    int rowCount(const ModelIndex& = ModelIndex::root()) const override
    {
        return static_cast<int>(names.size());
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 2; }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return column == 0 ? "Name" : column == 1 ? "Value" : "";
    }
    String text(const ModelIndex& index, int role) const override
    {
        // The row check also protects the subscript below: with four names, row 4 answers an empty
        // text instead of reading past the end.
        if (role != DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return {};
        // Column 1 is derived from the name, so the two columns never show the same text: row 2
        // gives "c" and "vc".
        return index.column() == 0 ? names[index.row()] : String("v") + names[index.row()];
    }
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override
    {
        // When the answer is false, the output colour is left untouched, so a caller must look at
        // the result before using it.
        if (index.row() != 1 || role != BackgroundColourRole)
            return false;
        colour = RgbaColour{255, 0, 0, 255};
        return true;
    }
};

// Records what the default drawing reports and draws through it.
class RecordingRenderer : public AbstractBitmapGridCellRenderer
{
public:
    void draw(ui::GridCellRenderInfo& info) override
    {
        // Both are noted before the base class draws, so they show what the renderer was given for
        // this very cell.
        model = gridModel(info);
        index = cellIndex(info);
        AbstractBitmapGridCellRenderer::draw(info);
    }
    const Model* model = nullptr;
    ModelIndex index;
};

class ModelGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new GridTestModel;
        model->names = {"a", "b", "c"};
        frame = new wxFrame(nullptr, wxID_ANY, "grid");
        grid = new ModelGrid(frame, 0);
        grid->setModel(model.get());
    }
    void TearDown() override { frame->Destroy(); }

    // Draws cell (row, column) into a 60 x 20 bitmap through the grid's
    // renderer and answers the image.
    wxImage drawn(int row, int column, int state = 0)
    {
        wxBitmap bitmap(60, 20, 24);
        {
            // The inner scope ends the DC before the conversion below, because a bitmap should not
            // be read while it is still selected into a DC.
            wxMemoryDC dc(bitmap);
            dc.SetFont(grid->GetFont());
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 60, 20), row, column, state);
            grid->cellRenderer().draw(info);
        }
        return bitmap.ConvertToImage();
    }
    static wxColour at(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    RCPtr<GridTestModel> model;
    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
};

} // namespace

TEST_F(ModelGridTest, ShowsTheModelAndFollowsItsResets)
{
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->cellText(2, 1), "vc");
    EXPECT_EQ(grid->makeCellIndex(2, 1), model->index(2, 1));

    model->names = {"x"};
    model->emitReset();
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->cellText(0, 0), "x");

    model->names = {"p", "q", "r", "s"};
    model->emitReset();
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->cellText(3, 0), "s");
    EXPECT_EQ(grid->cellText(4, 0), "");

    // A model that dies leaves an empty grid.
    model = nullptr;
    grid->setModel(nullptr);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->cellText(0, 0), "");
}

TEST_F(ModelGridTest, ModelColoursColourUnselectedCells)
{
    GridCellRenderInfo plain(grid, nullptr, wxRect(), 0, 0, 0);
    GridCellRenderInfo red(grid, nullptr, wxRect(), 1, 0, 0);
    // The same cell as red, differing in the state flag alone, so a different background can come
    // only from the selection.
    GridCellRenderInfo selected(grid, nullptr, wxRect(), 1, 0, ui::kCellSelected);
    wxColour background, text;
    grid->cellColours(red, background, text);
    EXPECT_EQ(background, wxColour(255, 0, 0));
    // The background variable still holds red from the call before, so this check also fails if
    // cellColours leaves it unset for a cell without a model colour.
    grid->cellColours(plain, background, text);
    EXPECT_NE(background, wxColour(255, 0, 0));
    grid->cellColours(selected, background, text);
    EXPECT_NE(background, wxColour(255, 0, 0));
}

TEST_F(ModelGridTest, TheDefaultRendererDrawsTheModelText)
{
    const wxImage image = drawn(0, 0);
    bool dark = false;
    // Where the glyph lands depends on the font, so the whole image is searched. The cleared
    // background has a red value of 255; one pixel below 128 is enough and ends both loops.
    for (int x = 0; x < image.GetWidth() && !dark; ++x)
        for (int y = 0; y < image.GetHeight() && !dark; ++y)
            dark = at(image, x, y).Red() < 128;
    EXPECT_TRUE(dark);
}

TEST_F(ModelGridTest, CoreRendererDrawsThroughTheToolkitPainter)
{
    RCPtr<RecordingRenderer> core(new RecordingRenderer);
    grid->setCellRenderer(core.get());
    EXPECT_TRUE(grid->rendererFlag());
    EXPECT_EQ(&grid->cellRenderer(), core.get());

    const wxImage image = drawn(1, 1);
    EXPECT_EQ(core->model, model.get());
    EXPECT_EQ(core->index.row(), 1);
    EXPECT_EQ(core->index.column(), 1);
    // The model's background fills the cell where no text is.
    EXPECT_EQ(at(image, 58, 1), wxColour(255, 0, 0));

    wxBitmap bitmap(60, 20, 24);
    // Text can be measured only with a bitmap and a font selected, although nothing is drawn here.
    wxMemoryDC measure(bitmap);
    measure.SetFont(grid->GetFont());
    GridCellRenderInfo info(grid, &measure, wxRect(0, 0, 60, 20), 1, 1, 0);
    EXPECT_GT(core->bestWidth(info), 2 * 2);
    EXPECT_GT(core->bestHeight(grid), 0);
}

TEST_F(ModelGridTest, AChangedCellIsTheOnlyOneDrawnAgain)
{
    RCPtr<korr::testing::CountingRenderer> counting(new korr::testing::CountingRenderer);
    grid->setCellRenderer(counting.get());
    // Large enough for the three rows and two columns, as the counts below expect the six cells to
    // be in view.
    frame->SetClientSize(300, 200);
    frame->Show();
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    const auto drawNow = [&] {
        wxMemoryDC dc;
        grid->draw(dc);
        dc.SelectObject(wxNullBitmap);
    };
    drawNow();
    // Nothing was reset since the renderer was installed, so cells painted while events were
    // pumped belong to the six as well.
    EXPECT_EQ(counting->count(), 3 * 2);

    counting->reset();
    model->emitChanged(ModelSelection(model->index(2, 1)));
    drawNow();
    // Comparing the list itself, not its length, also rules out a repaint of the neighbour (2, 0)
    // or a second one of (2, 1).
    EXPECT_EQ(counting->drawn, (std::vector<korr::testing::Cell>{{2, 1}}));

    // A reset draws everything again.
    counting->reset();
    model->emitReset();
    drawNow();
    EXPECT_EQ(counting->count(), 3 * 2);
}
