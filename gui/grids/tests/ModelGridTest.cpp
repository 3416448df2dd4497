#include "gui/grids/AbstractBitmapGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGridCellRenderer.h"
#include "gui/grids/ModelGridTable.h"

#include "core/models/model/Model.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Two columns ("Name", "Value"); row 1 answers a red background.
class GridTestModel : public Model
{
public:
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
        if (role != DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return {};
        return index.column() == 0 ? names[index.row()] : String("v") + names[index.row()];
    }
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override
    {
        if (index.row() != 1 || role != BackgroundColourRole)
            return false;
        colour = RgbaColour{255, 0, 0, 255};
        return true;
    }
};

// The grid's own view of a cell's attribute (its default attribute joined).
class AttrGrid : public wxGrid
{
public:
    using wxGrid::GetCellAttrPtr;
    using wxGrid::wxGrid;
};

// Records what the default drawing reports and draws through it.
class RecordingRenderer : public AbstractBitmapGridCellRenderer
{
public:
    void draw(ui::GridCellRenderInfo& info) override
    {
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
        grid = new AttrGrid(frame, wxID_ANY);
        table = new ModelGridTable(model.get());
        grid->SetTable(table, true);
    }
    void TearDown() override { frame->Destroy(); }

    RCPtr<GridTestModel> model;
    wxFrame* frame = nullptr;
    AttrGrid* grid = nullptr;
    ModelGridTable* table = nullptr;
};

} // namespace

TEST_F(ModelGridTest, ShowsTheModelAndFollowsItsResets)
{
    EXPECT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetNumberCols(), 2);
    EXPECT_EQ(grid->GetCellValue(2, 1), "vc");
    EXPECT_EQ(grid->GetColLabelValue(0), "Name");

    model->names = {"x"};
    model->emitReset();
    EXPECT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(grid->GetCellValue(0, 0), "x");

    model->names = {"p", "q", "r", "s"};
    model->emitReset();
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(grid->GetCellValue(3, 0), "s");

    // A model that dies leaves an empty table.
    table->setModel(nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(table->GetValue(0, 0), "");
}

TEST_F(ModelGridTest, ModelColoursBecomeCellAttributes)
{
    wxGridCellAttrPtr coloured = grid->GetCellAttrPtr(1, 0);
    EXPECT_EQ(coloured->GetBackgroundColour(), wxColour(255, 0, 0));
    wxGridCellAttrPtr plain = grid->GetCellAttrPtr(0, 0);
    EXPECT_NE(plain->GetBackgroundColour(), wxColour(255, 0, 0));
}

TEST_F(ModelGridTest, CoreRendererDrawsThroughTheToolkitPainter)
{
    RCPtr<RecordingRenderer> core(new RecordingRenderer);
    ModelGridCellRenderer renderer{RCPtr<ui::IGridCellRenderer>(core.get())};
    std::unique_ptr<wxGridCellRenderer> clone(renderer.Clone());
    EXPECT_EQ(static_cast<ModelGridCellRenderer*>(clone.get())->renderer(), core.get());

    wxBitmap bitmap(60, 20, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxGridCellAttrPtr attr = grid->GetCellAttrPtr(1, 1);
    renderer.Draw(*grid, *attr, dc, wxRect(0, 0, 60, 20), 1, 1, false);
    EXPECT_EQ(core->model, model.get());
    EXPECT_EQ(core->index.row(), 1);
    EXPECT_EQ(core->index.column(), 1);
    dc.SelectObject(wxNullBitmap);
    // The model's background fills the cell where no text is.
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(wxColour(image.GetRed(58, 1), image.GetGreen(58, 1), image.GetBlue(58, 1)),
              wxColour(255, 0, 0));

    wxMemoryDC measure(bitmap);
    const wxSize best = renderer.GetBestSize(*grid, *attr, measure, 1, 1);
    EXPECT_GT(best.x, 2 * 2);
    EXPECT_GT(best.y, 0);
}
