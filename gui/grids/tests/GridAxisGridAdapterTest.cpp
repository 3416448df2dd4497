#include "gui/grids/GridAxisGridAdapter.h"
#include "gui/grids/GenericGridAxisGridAdapter.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"

#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxyHeader.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A table of rows x columns with texts "rRcC" and header titles.
class Table : public Model
{
public:
    Table(int rows, int columns) : rows(rows), columns(columns) {}
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        return parent.isRoot() ? rows : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return columns; }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole)
            return String();
        return String(wxString::Format("r%dc%d", index.row(), index.column()));
    }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return String(wxString::Format("col %d", column));
    }
    String rowTitle(int row, const ModelIndex& = ModelIndex::root()) const override
    {
        return String(wxString::Format("row %d", row));
    }
    int rows;
    int columns;
};

// A grid that reports its programmatic scrolls on its scroll signal too, as
// a header grid scrolled by keyboard or by its editor would, and that scrolls
// in steps of 7 pixels: a scroll echoed back would move the main grid (steps
// of 16 or a row) to another place.
class EchoGrid : public ModelGrid
{
public:
    explicit EchoGrid(wxWindow* parent) : ModelGrid(parent, 0) {}

protected:
    void DoScroll(int x, int y) override
    {
        ModelGrid::DoScroll(x, y);
        const wxPoint start = viewStart();
        scrolled.emit(start.x, start.y);
    }
};

// A main grid of 50 rows and 30 columns 60 pixels wide, with a second
// model grid over a header proxy as its column or row header.
class AdapterFixture : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "adapter", wxDefaultPosition, wxSize(400, 300));
        main = new ModelGrid(frame, 0);
        main->setDefaultColumnWidth(60);
        header = new EchoGrid(frame);
        header->setDefaultColumnWidth(60);
        proxy = new ModelProxyHeader;
        proxy->setOrientation(side());
        header->setModel(proxy.get());
        adapter = new GridAxisGridAdapter(main, header, side());
        adapter->setProxy(proxy.get());
        if (columnHeader())
            main->setColumnHeader(adapter);
        else
            main->setRowHeader(adapter);
        main->setModel(model.get());
        header->SetScrollRate(7, 7);
        frame->Show();
        korr::testing::settle(3, korr::testing::Round::Yield);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        korr::testing::pumpEvents();
    }

    int side() const { return GetParam(); }
    bool columnHeader() const { return side() == wxHORIZONTAL; }
    // The view start of a grid along the adapter's side, in pixels.
    int along(AbstractGrid* grid) const
    {
        return columnHeader() ? grid->viewStart().x : grid->viewStart().y;
    }
    int across(AbstractGrid* grid) const
    {
        return columnHeader() ? grid->viewStart().y : grid->viewStart().x;
    }
    // Cell sizes along the side.
    gui::GridAxis& axisOf(AbstractGrid* grid) const
    {
        return columnHeader() ? grid->columnAxis() : grid->rowAxis();
    }
    void resize(AbstractGrid* grid, int index, float size) const
    {
        if (columnHeader())
            grid->setColWidth(index, size);
        else
            grid->setRowHeight(index, size);
    }

    RCPtr<Table> model{new Table(50, 30)};
    RCPtr<ModelProxyHeader> proxy;
    wxFrame* frame = nullptr;
    ModelGrid* main = nullptr;
    EchoGrid* header = nullptr;
    GridAxisGridAdapter* adapter = nullptr;
};

} // namespace

TEST_P(AdapterFixture, HeaderGridSitsInAPanelAsLargeAsItsCells)
{
    wxPanel* panel = adapter->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), main);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(header->GetParent(), panel);
    EXPECT_EQ(header->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(adapter->window(), panel);
    EXPECT_EQ(adapter->side(), side());
    EXPECT_EQ(adapter->bestSize(), panel->GetSize());
    // The proxy follows the main grid's model: one header cell per column
    // (row) of the main grid.
    EXPECT_EQ(adapter->count(), columnHeader() ? 30 : 50);

    const wxSize size = panel->GetSize();
    const wxSize grid = header->GetSize();
    if (columnHeader()) {
        EXPECT_EQ(size.y, header->rowAxis().extent());
        EXPECT_EQ(grid.x, size.x);
        EXPECT_EQ(grid.y, size.y + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, header));
        EXPECT_EQ(main->viewport()->GetPosition().y, size.y);
    } else {
        EXPECT_EQ(size.x, header->columnAxis().extent());
        EXPECT_EQ(grid.y, size.y);
        EXPECT_EQ(grid.x, size.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, header));
        EXPECT_EQ(main->viewport()->GetPosition().x, size.x);
    }

    // A header cell growing across the side grows the panel and moves the
    // main grid's cells.
    if (columnHeader())
        header->setRowHeight(0, 40);
    else
        header->setColWidth(0, 90);
    korr::testing::settle(3, korr::testing::Round::Yield);
    if (columnHeader()) {
        EXPECT_EQ(panel->GetSize().y, header->rowAxis().extent());
        EXPECT_EQ(main->viewport()->GetPosition().y, panel->GetSize().y);
    } else {
        EXPECT_EQ(panel->GetSize().x, 90 + header->columnAxis().spacing());
        EXPECT_EQ(main->viewport()->GetPosition().x, panel->GetSize().x);
    }
}

TEST_P(AdapterFixture, ScrollingEitherGridMovesTheOtherWithoutFeedback)
{
    // The main grid scrolls across the side too: that position must stay.
    if (columnHeader())
        main->Scroll(0, 4);
    else
        main->Scroll(3, 0);
    const int kept = across(main);
    ASSERT_GT(kept, 0);

    // The header grid follows, as near as its steps allow, and its echo of
    // that scroll does not move the main grid.
    if (columnHeader())
        main->Scroll(5, -1);
    else
        main->Scroll(-1, 7);
    korr::testing::settle(3, korr::testing::Round::Yield);
    const int moved = along(main);
    EXPECT_EQ(moved, columnHeader() ? 5 * 16 : 7 * int(main->rowAxis().size()));
    EXPECT_EQ(along(header), moved / 7 * 7);
    EXPECT_EQ(across(header), 0);
    EXPECT_EQ(along(main), moved);
    EXPECT_EQ(across(main), kept);
    EXPECT_FALSE(adapter->syncing());

    // The header grid's own scrolling moves the main grid, which keeps its
    // position across the side.
    if (columnHeader())
        header->Scroll(20, 0);
    else
        header->Scroll(0, 30);
    const int scrolledTo = (columnHeader() ? 20 : 30) * 7;
    const int unit = columnHeader() ? 16 : int(main->rowAxis().size());
    EXPECT_EQ(along(main), scrolledTo / unit * unit);
    // The main grid's scroll puts the header grid in step with it again.
    EXPECT_EQ(along(header), along(main) / 7 * 7);
    EXPECT_NE(along(main), moved);
    EXPECT_EQ(across(main), kept);
}

TEST_P(AdapterFixture, CellSizesAreCopiedBothWays)
{
    // The main grid's resize reaches the header grid...
    resize(main, 3, 95);
    EXPECT_FLOAT_EQ(axisOf(header).cellSize(3), 95);
    // ...and a header cell resized in the header grid reaches the main grid.
    resize(header, 4, 47);
    EXPECT_FLOAT_EQ(axisOf(main).cellSize(4), 47);
    EXPECT_FLOAT_EQ(axisOf(header).cellSize(4), 47);

    // One size for every cell.
    adapter->setSize(33);
    for (int i : {0, 3, 4})
        EXPECT_FLOAT_EQ(axisOf(header).cellSize(i), 33) << i;
    adapter->setCellSize(6, 71);
    EXPECT_FLOAT_EQ(axisOf(header).cellSize(6), 71);
}

TEST_P(AdapterFixture, ADroppedAdapterTakesItsPanelAlong)
{
    // A main grid that lets go of its header deletes the adapter, whose
    // panel and header grid leave the main grid's layout.
    wxWeakRef<wxPanel> panel(adapter->panel());
    wxWeakRef<wxWindow> headerGrid(header);
    GuardedPtr<GridAxisGridAdapter> watched(adapter);
    if (columnHeader())
        main->setColumnHeader(nullptr);
    else
        main->setRowHeader(nullptr);
    adapter = nullptr;
    header = nullptr;
    korr::testing::pumpEvents();
    EXPECT_FALSE(watched);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(headerGrid);
    korr::testing::settle(3, korr::testing::Round::Yield);
    EXPECT_EQ(main->viewport()->GetPosition(), wxPoint(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Sides, AdapterFixture, ::testing::Values(wxHORIZONTAL, wxVERTICAL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == wxHORIZONTAL ? "ColumnHeader" : "RowHeader";
                         });

TEST(GridAxisGridAdapter, ModelReachesTheProxyOnlyThroughTheAdapterThatHasOne)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "adapter", wxDefaultPosition, wxSize(300, 200));
    RCPtr<Table> table(new Table(3, 4));
    auto* main = new ModelGrid(frame, 0);
    auto* header = new ModelGrid(frame, 0);
    auto* adapter = new GridAxisGridAdapter(main, header, wxHORIZONTAL);
    main->setColumnHeader(adapter);
    // Without a proxy the model only makes the adapter lay out again.
    main->setModel(table.get());
    EXPECT_EQ(adapter->proxy(), nullptr);
    EXPECT_EQ(header->model(), nullptr);

    RCPtr<ModelProxyHeader> proxy(new ModelProxyHeader);
    adapter->setProxy(proxy.get());
    header->setModel(proxy.get());
    adapter->setModel(table.get());
    EXPECT_EQ(proxy->sourceModel(), table.get());
    EXPECT_EQ(header->columnCount(), 4);
    EXPECT_EQ(header->rowCount(), 1);

    // The generic adapter leaves a header grid with data of its own alone.
    auto* other = new ModelGrid(frame, 0);
    RCPtr<ModelProxyHeader> own(new ModelProxyHeader);
    other->setModel(own.get());
    auto* generic = new GenericGridAxisGridAdapter(main, other, wxVERTICAL);
    main->setRowHeader(generic);
    generic->setModel(table.get());
    EXPECT_EQ(own->sourceModel(), nullptr);
    EXPECT_EQ(other->model(), own.get());

    // The main grid's end deletes the adapters; the proxy lives while it is
    // held elsewhere.
    GuardedPtr<GridAxisGridAdapter> watched(adapter);
    GuardedPtr<GenericGridAxisGridAdapter> watchedGeneric(generic);
    proxy = nullptr;
    GuardedPtr<Model> watchedProxy(adapter->proxy());
    main->Destroy();
    korr::testing::pumpEvents();
    EXPECT_FALSE(watched);
    EXPECT_FALSE(watchedGeneric);
    EXPECT_FALSE(watchedProxy);
    frame->Destroy();
    korr::testing::pumpEvents();
}

// A reviewer's picture of a grid with a column header grid and a row header
// grid, scrolled to the right and down (screenshots/grid-header-grids.png);
// the header cells must stand over and beside the cells they name.
TEST(GridAxisGridAdapter, HeaderGridsStayInLineWithTheScrolledCells)
{
    wxInitAllImageHandlers();
    wxFrame* frame =
        new wxFrame(nullptr, wxID_ANY, "header grids", wxPoint(20, 20), wxSize(460, 260));
    auto* panel = new wxPanel(frame);
    RCPtr<Table> table(new Table(40, 12));
    auto* main = new ModelGrid(panel, 0);
    main->SetSize(0, 0, 440, 240);
    main->setDefaultColumnWidth(70);
    const SmartColour face(static_cast<int>(wxSYS_COLOUR_BTNFACE));

    RCPtr<ModelProxyHeader> columnsProxy(new ModelProxyHeader);
    auto* columns = new ModelGrid(panel, 0);
    columns->setDefaultColumnWidth(70);
    columns->setBackgroundColour(face);
    columns->setModel(columnsProxy.get());
    auto* columnAdapter = new GridAxisGridAdapter(main, columns, wxHORIZONTAL);
    columnAdapter->setProxy(columnsProxy.get());
    main->setColumnHeader(columnAdapter);

    RCPtr<ModelProxyHeader> rowsProxy(new ModelProxyHeader);
    rowsProxy->setOrientation(ModelProxyHeader::kRowHeader);
    auto* rows = new ModelGrid(panel, 0);
    rows->setDefaultColumnWidth(56);
    rows->setBackgroundColour(face);
    rows->setModel(rowsProxy.get());
    auto* rowAdapter = new GridAxisGridAdapter(main, rows, wxVERTICAL);
    rowAdapter->setProxy(rowsProxy.get());
    main->setRowHeader(rowAdapter);
    main->setCornerWindow(new wxPanel(main));

    main->setModel(table.get());
    main->setColWidth(1, 110);
    frame->Show();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    main->Scroll(3, 4);
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);

    EXPECT_EQ(columns->columnCount(), 12);
    EXPECT_EQ(rows->rowCount(), 40);
    EXPECT_EQ(columns->cellText(0, 1), "col 1");
    EXPECT_EQ(rows->cellText(5, 0), "row 5");
    EXPECT_FLOAT_EQ(columns->columnAxis().cellSize(1), 110);
    for (int column = 0; column < 12; ++column) {
        SCOPED_TRACE(column);
        const int headerX =
            columns->viewport()
                ->ClientToScreen(columns->cellRectInViewport(0, column).GetPosition())
                .x;
        const int cellX =
            main->viewport()->ClientToScreen(main->cellRectInViewport(0, column).GetPosition()).x;
        EXPECT_EQ(headerX, cellX);
    }
    for (int row = 0; row < 40; ++row) {
        SCOPED_TRACE(row);
        const int headerY =
            rows->viewport()->ClientToScreen(rows->cellRectInViewport(row, 0).GetPosition()).y;
        const int cellY =
            main->viewport()->ClientToScreen(main->cellRectInViewport(row, 0).GetPosition()).y;
        EXPECT_EQ(headerY, cellY);
    }

    wxBitmap shot;
    renderWindowToBitmap(main, shot, 24);
    const wxImage image = shot.ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    image.SaveFile(korr::testing::screenshotPath("grid-header-grids.png").string(),
                   wxBITMAP_TYPE_PNG);
    frame->Destroy();
    korr::testing::pumpEvents();
}
