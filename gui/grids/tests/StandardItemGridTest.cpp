/*
 * Tests a grid whose item model is shown through a sorting proxy. The fixture builds a new grid in
 * a frame for each test and records the row ranges that the item model reports as inserted or
 * removed. Tests add rows through the grid and then compare those ranges, the row count and the
 * items the grid returns.
 */
#include "gui/grids/StandardItemGrid.h"
#include "gui/grids/axes/GridAxis.h"

#include "core/models/model/StandardItemModel.h"
#include "core/models/proxies/ModelProxySort.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class StandardItemGridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "items", wxDefaultPosition, wxSize(400, 300));
        grid = new StandardItemGrid(frame);
        StandardItemModel& items = grid->itemModel();
        items.rowsInserted.connect([this](const ModelIndex&, int first, int last) {
            inserted.push_back({first, last});
        });
        items.rowsRemoved.connect([this](const ModelIndex&, int first, int last) {
            removed.push_back({first, last});
        });
    }
    // The grid is a child window of the frame and goes with it, so nothing else is deleted here.
    void TearDown() override { frame->Destroy(); }

    RCPtr<StandardModelItem> add(const char* text)
    {
        RCPtr<StandardModelItem> item = makeRC<StandardModelItem>(String(text), 0);
        grid->addItem(item);
        return item;
    }

    wxFrame* frame = nullptr;
    StandardItemGrid* grid = nullptr;
    std::vector<std::pair<int, int>> inserted, removed;
};

using Range = std::pair<int, int>;

} // namespace

TEST_F(StandardItemGridFixture, RowsComeInOrderAndEmptyingKeepsTheGridBound)
{
    EXPECT_EQ(grid->rowCount(), 0);
    grid->detachModel();
    // Emptying a grid that has no rows must not announce a removed range.
    EXPECT_TRUE(removed.empty());

    add("charlie");
    add("alpha");
    const RCPtr<StandardModelItem> third = add("bravo");
    EXPECT_EQ(inserted, (std::vector<Range>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->itemAt(2).get(), third.get());
    EXPECT_EQ(grid->itemAt(3).get(), nullptr);

    grid->selectRow(1);
    grid->detachModel();
    // Ranges are inclusive at both ends, so three rows leave as the single range 0 to 2.
    EXPECT_EQ(removed, (std::vector<Range>{{0, 2}}));
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(grid->selection().isEmpty());
    // The sorting proxy stays the grid's model after emptying, which is why the row added next
    // shows up without binding again.
    EXPECT_EQ(grid->model(), &grid->sortProxy());
    EXPECT_EQ(third->text(), "bravo"); // the caller's reference outlives the row

    add("delta");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->itemAt(0)->text(), "delta");
}

TEST_F(StandardItemGridFixture, ItemAtFollowsASortedView)
{
    grid->itemModel().setColumnTitles({"Name"});
    add("charlie");
    add("alpha");
    add("bravo");
    grid->sortProxy().setSort(0, ModelSortMode::Ascending);
    grid->sortProxy().emitReset();
    ASSERT_EQ(grid->rowCount(), 3);
    // The items sit at source rows 0, 1 and 2 as charlie, alpha, bravo, so itemAt has to map view
    // rows 0, 1, 2 back to source rows 1, 2, 0.
    EXPECT_EQ(grid->itemAt(0)->text(), "alpha");
    EXPECT_EQ(grid->itemAt(1)->text(), "bravo");
    EXPECT_EQ(grid->itemAt(2)->text(), "charlie");
}

TEST_F(StandardItemGridFixture, ColumnsShareTheWidthEqually)
{
    grid->itemModel().setColumnTitles({"Name", "Size"});
    grid->SetSize(300, 200);
    frame->SendSizeEvent();
    ASSERT_EQ(grid->columnCount(), 2);
    const korr::gui::GridAxis& axis = grid->columnAxis();
    EXPECT_FALSE(axis.isFixed());
    EXPECT_GT(axis.cellSize(0), 0.0f);
    EXPECT_FLOAT_EQ(axis.cellSize(0), axis.cellSize(1));
    EXPECT_FLOAT_EQ(axis.cellValue(0), 1.0f);
    EXPECT_FLOAT_EQ(axis.cellValue(1), 1.0f);
}
