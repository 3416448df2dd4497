// The model grid's cell renderer drawing cells into a bitmap from a fake
// grid (the look's colours, the corner mark, the lock frames), and the
// in-place editor panel over a cell.
#include "app/grids/MetaGridCellRenderer.h"

#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
namespace cp = korr::cell_painting;

namespace meta_grid_cell_renderer_test {

class FakeGrid : public IMetaGridCellSource
{
public:
    cp::ModelGridCell cellInput(int row, int column, bool selected) const override
    {
        cp::ModelGridCell cell = input;
        cell.selected = selected;
        asked = {row, column};
        return cell;
    }
    wxColour lockFrameColour() const override { return wxColour(0, 200, 0); }
    bool cellsHidden() const override { return hidden; }

    cp::ModelGridCell input;
    bool hidden = false;
    mutable std::pair<int, int> asked{-1, -1};
};

struct Painted
{
    wxImage image;
    wxColour at(int x, int y) const
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
};

// One 40 x 20 cell at (0, 0) of a 40 x 20 bitmap.
Painted paint(MetaGridCellRenderer& renderer, int row, int column)
{
    wxBitmap bitmap(40, 20);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        gui::wx::GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 40, 20), row, column, 0);
        renderer.drawContent(info, ui::kCellPartBackground);
    }
    return Painted{bitmap.ConvertToImage()};
}

TEST(MetaGridCellRenderer, PaintsTheLookOfTheCellAndItsFrames)
{
    FakeGrid grid;
    grid.input.background = {255, 255, 255, 255};
    grid.input.valueColour = {255, 255, 0, 255};
    grid.input.stateTextColour = {0, 0, 255, 255};
    MetaGridCellRenderer renderer(&grid);

    Painted plain = paint(renderer, 2, 3);
    EXPECT_EQ(grid.asked, (std::pair<int, int>{2, 3}));
    EXPECT_EQ(plain.at(20, 10), wxColour(255, 255, 0));
    EXPECT_EQ(renderer.policy().textColour, wxColour(0, 0, 0));

    // Mode 5: the corner mark in the state's colour at the bottom right.
    grid.input.colourMode = 5;
    Painted marked = paint(renderer, 0, 0);
    EXPECT_EQ(marked.at(38, 18), wxColour(0, 0, 255));
    EXPECT_EQ(marked.at(2, 2), wxColour(255, 255, 0));

    // A locked cell: the frame colour outside, black one pixel inside.
    grid.input.colourMode = 0;
    grid.input.state = 0x80;
    Painted locked = paint(renderer, 0, 0);
    EXPECT_EQ(locked.at(0, 10), wxColour(0, 200, 0));
    EXPECT_EQ(locked.at(1, 10), wxColour(0, 0, 0));
    EXPECT_EQ(locked.at(20, 10), wxColour(255, 255, 0));
}

TEST(MetaGridCellRenderer, CellEditSitsOverTheCellWithTheTextAndTakesTheFont)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cell edit", wxPoint(0, 0), wxSize(300, 200));
    auto* edit = new CellEdit(frame, String("12.5"), 0, wxRect(30, 40, 80, 30));
    EXPECT_EQ(edit->GetName(), wxString("CellEdit"));
    EXPECT_EQ(edit->GetRect(), wxRect(30, 40, 80, 30));
    ASSERT_NE(edit->edit(), nullptr);
    EXPECT_EQ(String(edit->edit()->GetValue()), String("12.5"));
    wxFont font = edit->GetFont();
    font.SetPointSize(font.GetPointSize() + 4);
    edit->SetFont(font);
    EXPECT_EQ(edit->edit()->GetFont().GetPointSize(), font.GetPointSize());
    delete frame;
}

} // namespace meta_grid_cell_renderer_test
