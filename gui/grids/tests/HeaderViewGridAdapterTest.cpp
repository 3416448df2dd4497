// The header view as a model grid's column header: the panel with its line,
// widths and alignments passed from the grid, following the grid's models,
// and click sorting through a sort proxy; screenshots of a grid with its
// header in the native look and the dark theme at 100 % and 150 %.
#include "gui/grids/HeaderViewGridAdapter.h"

#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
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
        const DpiSourceHook::Scope fixedDpi(&dpi);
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

namespace {

// Channels with long titles over numbers.
class ChannelsModel : public Model
{
public:
    int rowCount(const ModelIndex& = ModelIndex::root()) const override { return 5; }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 3; }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        const char* const titles[] = {"Channel", "Engine speed", "Ignition advance"};
        return String(titles[column]);
    }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole)
            return {};
        if (index.column() == 0)
            return String(wxString::Format("Channel %d", index.row()));
        return String(
            wxString::Format("%d.%d", 800 + 350 * index.row() * index.column(), index.row()));
    }
};

} // namespace

// A grid with its header as the user sees it: a left column, a right-aligned
// one and a right-aligned sorted one whose title does not fit. In every
// header item what the screen shows stays in the caption's and the mark's
// rectangles of the item's layout (a pixel of a glyph's edge aside), so
// right-aligned captions keep their padding from the divider and the mark;
// the right-aligned cells keep theirs too.
TEST(HeaderViewGridScreenshots, RightAlignedCaptionsAndCellsKeepTheirPadding)
{
    wxInitAllImageHandlers();
    ProgramGraphicsScope graphics;
    for (const bool darkTheme : {false, true})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(darkTheme ? "dark-" : "native-") + std::to_string(scale);
            SCOPED_TRACE(look);
            std::optional<korr::testing::ThemeScope> dark;
            if (darkTheme)
                dark.emplace(1);
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);

            RCPtr<ChannelsModel> model(new ChannelsModel);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "grid with header", wxPoint(40, 40),
                                      wxSize(300, 170) * scale / 100);
            auto* grid = new ModelGrid(frame, 0xD0000000);
            grid->SetFont(frame->GetFont().Scaled(scale / 100.0f));
            grid->enableAutoRowHeight();
            grid->setModel(model.get());
            HeaderViewGridAdapter* adapter = attachHeaderView(grid);
            HeaderView* view = adapter->headerView();
            view->SetFont(grid->GetFont());
            const int widths[] = {90, 90, 80};
            for (int column = 0; column < 3; ++column)
                grid->setColWidth(column, widths[column] * scale / 100);
            grid->setColumnAlignment(2, 1);
            grid->setColumnAlignment(2, 2);
            view->setSortOrder(2, 2);
            frame->Show();
            frame->Raise();

            // What the screen shows of the frame once the header is drawn
            // there (the window snapshot does not always compose the header,
            // a sibling of the cells' window).
            wxWindow* strip = view->nativeHeader();
            const wxRect client(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
            const wxPoint offset = strip->GetScreenPosition() - client.GetPosition();
            wxImage image;
            const auto pixel = [&image](int x, int y) {
                return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            };
            const auto headerShown = [&] {
                wxYield();
                image = captureScreen(client);
                wxRect first = view->itemLayout(0).label;
                first.Offset(offset);
                const wxColour ground = pixel(offset.x + 1, first.y + first.height / 2);
                return korr::testing::contrastRatio(
                           korr::testing::strongestAgainst(image, first, ground), ground) > 3.0;
            };
            ASSERT_TRUE(korr::testing::pumpUntil(headerShown));
            ASSERT_TRUE(image.IsOk());
            image.SaveFile(
                korr::testing::screenshotPath("grid-with-header-" + look + ".png").string(),
                wxBITMAP_TYPE_PNG);
            const auto differs = [&](int x, int y, const wxColour& ground) {
                return !korr::testing::nearColour(pixel(x, y), ground, 8);
            };

            for (int column = 0; column < 3; ++column) {
                SCOPED_TRACE(::testing::Message() << "header item " << column);
                wxRect rect = view->itemRect(column);
                HeaderItemLayout layout = view->itemLayout(column);
                for (wxRect* r : {&rect, &layout.label, &layout.sortMark})
                    r->Offset(offset);
                EXPECT_EQ(layout.sortMark.width > 0, column == 2);
                // The item's own colour, in its left padding.
                const wxColour ground = pixel(rect.x + 1, rect.y + rect.height / 2);
                bool caption = false;
                for (int y = rect.y + 2; y <= rect.GetBottom() - 2; ++y)
                    for (int x = rect.x + 1; x < rect.GetRight(); ++x) {
                        if (!differs(x, y, ground))
                            continue;
                        // A glyph's edge may stand a pixel out of its
                        // line's box.
                        const bool inCaption =
                            x >= layout.label.x - 1 && x <= layout.label.GetRight() + 1;
                        const bool inMark = layout.sortMark.width > 0 &&
                                            x >= layout.sortMark.x - 1 &&
                                            x <= layout.sortMark.GetRight() + 1;
                        caption |= inCaption;
                        ASSERT_TRUE(inCaption || inMark) << "ink at " << x - rect.x << ", " << y;
                    }
                EXPECT_TRUE(caption);
            }

            // In a theme the header right of its last item is the items'
            // colour too.
            if (darkTheme) {
                wxRect last = view->itemRect(2);
                last.Offset(offset);
                EXPECT_TRUE(
                    korr::testing::nearColour(pixel(last.GetRight() + 8, last.y + last.height / 2),
                                              systemColour(wxSYS_COLOUR_WINDOW)));
            }

            // The right-aligned cells end at least two pixels before their
            // cell's right edge.
            const wxPoint cells = grid->viewport()->GetScreenPosition() - client.GetPosition();
            for (int row = 0; row < 5; ++row)
                for (const int column : {1, 2}) {
                    SCOPED_TRACE(::testing::Message() << "cell " << row << ", " << column);
                    wxRect cell = grid->cellRectInViewport(row, column);
                    cell.Offset(cells);
                    const wxColour ground = pixel(cell.x + 1, cell.y + cell.height / 2);
                    for (int y = cell.y + 1; y < cell.GetBottom(); ++y)
                        for (int x = cell.GetRight() - 2; x < cell.GetRight(); ++x)
                            ASSERT_FALSE(differs(x, y, ground)) << x - cell.x << ", " << y;
                }
            frame->Destroy();
            wxTheApp->Yield(true);
        }
}
