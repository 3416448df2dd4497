// The header view as a model grid's column header: the panel with its line,
// widths and alignments passed from the grid, following the grid's models,
// and click sorting through a sort proxy.
#include "gui/grids/HeaderViewGridAdapter.h"

#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGrid.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// `columns` columns titled "A", "B", ...; four rows.
class TitledColumnsModel : public Model
{
public:
    explicit TitledColumnsModel(int columns) : columns(columns) {}
    int columns;

    int rowCount(const ModelIndex& = ModelIndex::root()) const override { return 4; }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return columns; }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return String(wxString(wxUniChar('A' + column)));
    }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole)
            return {};
        return String(wxString::Format("%d", (index.row() * 7 + index.column()) % 4));
    }
};

class HeaderAdapterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new TitledColumnsModel(3);
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
        grid = new ModelGrid(frame, 0xD0000000);
        grid->setModel(model.get());
        adapter = attachHeaderView(grid);
        ASSERT_NE(adapter, nullptr);
        view = adapter->headerView();
    }
    void TearDown() override { frame->Destroy(); }

    RCPtr<TitledColumnsModel> model;
    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
    HeaderViewGridAdapter* adapter = nullptr;
    HeaderView* view = nullptr;
};

} // namespace

TEST_F(HeaderAdapterFixture, TheHeaderSitsInItsPanelAndFollowsTheGridsModels)
{
    EXPECT_EQ(grid->columnHeader(), adapter);
    EXPECT_EQ(grid->headerView(), view);
    EXPECT_EQ(adapter->window(), adapter->panel());
    EXPECT_EQ(view->GetParent(), adapter->panel());
    EXPECT_EQ(adapter->panel()->GetParent(), grid);
    EXPECT_EQ(adapter->side(), wxHORIZONTAL);
    EXPECT_EQ(adapter->bestSize(), adapter->panel()->GetSize());
    EXPECT_EQ(adapter->count(), 3);
    EXPECT_EQ(view->itemText(2), "C");

    // Another model bound to the grid changes the columns; none clears them.
    RCPtr<TitledColumnsModel> wider(new TitledColumnsModel(5));
    grid->setModel(wider.get());
    EXPECT_EQ(view->model(), wider.get());
    EXPECT_EQ(adapter->count(), 5);
    EXPECT_EQ(view->itemText(4), "E");
    grid->detachModel();
    EXPECT_EQ(adapter->count(), 0);

    // The view's own detach forgets the model and every item.
    grid->setModel(model.get());
    ASSERT_EQ(adapter->count(), 3);
    view->detachModel();
    EXPECT_EQ(view->model(), nullptr);
    EXPECT_EQ(adapter->count(), 0);
}

TEST_F(HeaderAdapterFixture, AnotherColumnHeaderTakesThePanelAway)
{
    GuardedPtr<HeaderViewGridAdapterPanel> panel(adapter->panel());
    GuardedPtr<HeaderView> shown(view);
    grid->setColumnHeader(nullptr);
    EXPECT_FALSE(grid->hasHeaderView());
    EXPECT_EQ(panel.get(), nullptr);
    EXPECT_EQ(shown.get(), nullptr);
    // A new one is made on demand.
    HeaderView* again = grid->headerView();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->itemCount(), 3);
}

TEST_F(HeaderAdapterFixture, WidthsAreTruncatedAndDraggingResizesTheGrid)
{
    adapter->setSize(80.5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->itemWidth(i), 80);
    adapter->setCellSize(1, 33.9f);
    EXPECT_EQ(view->itemWidth(1), 33);
    EXPECT_EQ(view->itemWidth(0), 80);

    // The header's resize signal reaches the grid column.
    view->columnResized.emit(2, 61);
    EXPECT_EQ(grid->columnWidth(2), 61);
}

TEST_F(HeaderAdapterFixture, AlignmentsMapFromTheGridsNumbersAndKeepTheArrow)
{
    struct Case
    {
        int grid;
        int header;
    };
    view->setSortOrder(0, 2);
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{0, 0}, Case{3, 2}}) {
        SCOPED_TRACE(c.grid);
        EXPECT_EQ(HeaderViewGridAdapter::headerAlignment(c.grid), c.header);
        adapter->setAlignment(0, c.grid);
        KorrWxHeaderItem read;
        read.mask = KorrWxHeaderItem::kText | KorrWxHeaderItem::kAlignment;
        ASSERT_TRUE(view->getItem(0, read));
        EXPECT_EQ(read.alignment, c.header);
        EXPECT_EQ(read.text, "A");
        EXPECT_EQ(view->sortOrder(0), 2);
    }
    // A column that does not exist changes nothing.
    adapter->setAlignment(9, 1);
    EXPECT_EQ(view->itemCount(), 3);
}

TEST(HeaderViewGridAdapterTest, TheLineUnderTheHeaderScalesWithTheResolution)
{
    struct Case
    {
        int dpi;
        int line;
    };
    for (const Case c : {Case{96, 2}, Case{144, 3}, Case{192, 4}}) {
        SCOPED_TRACE(c.dpi);
        korr::testing::FixedDpi dpi(c.dpi);
        DpiSource* previous = setDpiSource(&dpi);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "grid");
        auto* grid = new ModelGrid(frame, 0xD0000000);
        HeaderViewGridAdapter* adapter = attachHeaderView(grid);
        wxSizer* sizer = adapter->panel()->GetSizer();
        ASSERT_NE(sizer, nullptr);
        ASSERT_EQ(sizer->GetItemCount(), 2u);
        EXPECT_TRUE(sizer->GetItem(std::size_t(1))->IsSpacer());
        EXPECT_EQ(sizer->GetItem(std::size_t(1))->GetMinSize().y, c.line);
        EXPECT_EQ(adapter->panel()->GetBackgroundColour(), systemColour(wxSYS_COLOUR_BTNSHADOW));
        frame->Destroy();
        setDpiSource(previous);
    }
}

TEST_F(HeaderAdapterFixture, BoundSortSortsTheProxyAndShowsItsState)
{
    RCPtr<ModelProxySort> proxy(new ModelProxySort);
    proxy->setSourceModel(model.get());
    proxy->setSort(2, ModelSortMode::Descending);
    grid->setModel(proxy.get());
    adapter->bindSort(proxy.get());
    EXPECT_TRUE(view->sortable());
    EXPECT_EQ(view->sortOrder(2), 2);

    KorrWxHeaderEvent click(KORR_EVT_HEADER_CLICK, view->GetId());
    click.setItem(1);
    view->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(proxy->sortColumn(), 1);
    EXPECT_EQ(proxy->sortMode(), ModelSortMode::Ascending);
    EXPECT_EQ(view->sortOrder(2), 0);
    view->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(proxy->sortMode(), ModelSortMode::Descending);
}
