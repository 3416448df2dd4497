/*
 * Drives a grid over a four-row model through real window events and checks selection, type-ahead
 * find, stored column widths, the header and automatic column sizing. The fixture connects to the
 * grid's selection signal and keeps the last reported row, so tests can compare what the grid
 * holds with what it announced. Widths are saved and restored in two forms, by position and by a
 * tag the model gives each column, and malformed input must leave the current widths alone. Tests
 * whose result depends on layout show the frame first, and some pump events until the viewport has
 * its size.
 */
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/TaggedGridColumnWidths.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/Model.h"
#include "core/models/properties/GridLayoutSetting.h"
#include "core/models/properties/SettingsProperty.h"
#include "testing/TestSupport.h"
#include "testing/KeyEvents.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Rows of names in two columns; each column answers a tag (ColumnIdRole).
class TaggedModel : public Model
{
public:
    std::vector<String> names;
    // Column 0 has tag 7 and column 1 has tag 3, so order by tag differs from order by position.
    // It must keep two entries, since columnHeaderData subscripts it for both columns.
    std::vector<int> tags{7, 3};

    int rowCount(const ModelIndex& = ModelIndex::root()) const override
    {
        return static_cast<int>(names.size());
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 2; }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return column == 0 ? "Name" : "Length";
    }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return {};
        const String& name = names[index.row()];
        return index.column() == 0 ? name : String(wxString::Format("%zu", name.length()));
    }
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        if (role == ColumnIdRole && index.column() >= 0 && index.column() < 2)
            return Variant(static_cast<std::int32_t>(tags[index.column()]));
        // Column 0 has no second text of its own and falls through to the base class, which lets
        // the header test see a tool tip vanish.
        if (role == SecondTextRole && index.column() == 1)
            return Variant(String("How long the name is"));
        return Model::columnHeaderData(index, role);
    }
};

class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new TaggedModel;
        model->names = {"apple", "banana", "avocado", "cherry"};
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
        grid = new ModelGrid(frame, 0xD0000000);
        grid->setModel(model.get());
        // An empty selection is stored as -1, which differs from the initial -2, so a test can
        // tell "reported as empty" from "nothing reported yet".
        grid->selectionChanged.connect([this](const ModelSelection& selection) {
            reported = selection.current().isValid() ? selection.current().row() : -1;
        });
    }
    void TearDown() override { frame->Destroy(); }

    // Reads the row from the selection and not from the cursor, so it answers -1 once the
    // selection is cleared.
    int currentRow() const
    {
        const ModelSelection selection = grid->selection();
        return selection.isEmpty() ? -1 : selection.first().row();
    }

    RCPtr<TaggedModel> model;
    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
    int reported = -2;
};

// Sends one character with a chosen time stamp, so pauses between keys can be tested without
// waiting. The event passes through the viewport's handler chain and is fully processed on return.
void typeChar(AbstractModelGrid* grid, int code, long time)
{
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_CHAR);
    event.m_keyCode = code;
    event.m_uniChar = code;
    event.SetTimestamp(time);
    event.SetEventObject(grid->viewport());
    grid->viewport()->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST_F(GridFixture, SelectionFollowsTheCursorAndMovesStayInside)
{
    grid->selectRow(2);
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(grid->selection().count(), 1);

    // The first argument steps columns and the second steps rows. Both stop at the edges: from row
    // 3, a step of -9 ends at row 0, and three columns to the right ends at column 1.
    grid->moveCursor(0, 1);
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(reported, 3);
    grid->moveCursor(0, 5);
    EXPECT_EQ(currentRow(), 3);
    grid->moveCursor(3, -9);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 1);

    // The model shrinking under the cursor leaves a selection inside it.
    model->names = {"one"};
    model->emitReset();
    EXPECT_EQ(grid->rowCount(), 1);
    // Either no selection or row 0 is accepted here; what must not remain is an index past the
    // single row that is left.
    for (const ModelIndex& index : grid->selection())
        EXPECT_LT(index.row(), 1);
}

TEST_F(GridFixture, TypeAheadFindStepsWrapsAndStartsOver)
{
    GridKbdFindController finder;
    finder.setGrid(grid);
    grid->selectRow(3);

    struct Step
    {
        int code;
        long time;
        int row;     // current row afterwards
        String text; // search text afterwards
    };
    // The steps build on each other, starting from cherry in row 3. The second "a" makes the text
    // "aa", which begins no name, yet it moves on from apple to avocado. The "b" comes 2900 after
    // the last match at 1100 and so starts a new text, as does the "A", 2000 after the "b".
    const Step steps[] = {
        {'a', 1000, 0, "a"},   // nothing below cherry: wraps to apple
        {'a', 1100, 2, "aa"},  // a repeated letter steps to the next "a" row
        {'x', 1200, 2, "aax"}, // no match: kept, nothing moves
        {'b', 4000, 1, "b"},   // after the pause the text starts over
        {'A', 6000, 2, "A"},   // case is ignored
        {'C', 6100, 2, "AC"},  // "ac" matches nothing
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<char>(step.code));
        typeChar(grid, step.code, step.time);
        EXPECT_EQ(currentRow(), step.row);
        EXPECT_EQ(finder.text(), step.text);
    }
    // Special keys pass by without touching the text.
    typeChar(grid, WXK_LEFT, 6200);
    EXPECT_EQ(finder.text(), "AC");

    // Detached, typing searches nothing.
    finder.setGrid(nullptr);
    // At 9000 the pause since the last match is 3000, so a finder still attached would have begun
    // a new text with "c"; the unchanged "AC" shows that the key did not reach it.
    typeChar(grid, 'c', 9000);
    EXPECT_EQ(finder.text(), "AC");
    EXPECT_FALSE(finder.search("c"));
}

TEST_F(GridFixture, TypeAheadPausesCountFromTheLastSuccessAndSurviveAClockWrap)
{
    GridKbdFindController finder;
    finder.setGrid(grid);
    typeChar(grid, 'b', 5000);
    EXPECT_EQ(currentRow(), 1);
    // A failed character does not restart the pause.
    typeChar(grid, 'q', 6000);
    EXPECT_EQ(finder.text(), "bq");
    // 1600 after the match at 5000 but only 600 after the failed "q". Since "c" starts over, the
    // pause is measured from the match. The "q", 1000 after it, was still appended.
    typeChar(grid, 'c', 6600);
    EXPECT_EQ(finder.text(), "c");
    EXPECT_EQ(currentRow(), 3);
    // Time stamps that wrapped around count as no pause.
    typeChar(grid, 'h', 100);
    // The step from 6600 back to 100 is negative and must not count as a long pause. The longer
    // text "ch" still fits cherry, so the search stays on the current row instead of moving past
    // it.
    EXPECT_EQ(finder.text(), "ch");
    EXPECT_EQ(currentRow(), 3);
}

TEST_F(GridFixture, ColumnWidthsRoundTripAndBadStoredWidthsAreIgnored)
{
    grid->setColWidth(0, 40);
    grid->setColWidth(1, 90);
    const String saved = grid->columnLayoutText();
    ASSERT_FALSE(saved.empty());
    const auto setting = gridLayoutSetting(*grid, "list/gridcols");

    // Moves both columns away from the saved 40 and 90, so that only applying the setting can
    // bring those numbers back.
    grid->setColWidth(0, 70);
    grid->setColWidth(1, 70);
    setting->apply(Variant(saved));
    EXPECT_EQ(grid->columnWidth(0), 40);
    EXPECT_EQ(grid->columnWidth(1), 90);

    struct Case
    {
        const char* text;
        int width0, width1;
    };
    // The cases share one grid and run in order, so a rejected text expects the widths the case
    // before it left. "55" has no second entry and keeps 60 from the line above; "-1;61" skips the
    // first column, which stays at 55, and sets the second to 61.
    const Case cases[] = {
        {"not a layout", 40, 90},
        {"<cols widths=\"-5;1e12\"/>", 40, 90},
        {"<cols widths=\"abc;\"/>", 40, 90},
        {"<cols widths=\"nan;inf\"/>", 40, 90},
        {"<cols widths=\"50;60;70;80;90\"/>", 50, 60}, // entries beyond the columns
        {"<cols widths=\"55\"/>", 55, 60},
        {"<cols widths_dp=\"-1;61\"/>", 55, 61},
        {"<other widths=\"10;10\"/>", 55, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setting->apply(Variant(String::fromUtf8(c.text)));
        EXPECT_EQ(grid->columnWidth(0), c.width0);
        EXPECT_EQ(grid->columnWidth(1), c.width1);
    }
}

TEST(GridColumnWidthsTest, WidthListsAreBounded)
{
    String many;
    for (int i = 0; i < 5000; ++i)
        many += "1;";
    EXPECT_EQ(parseWidthList(many).size(), static_cast<std::size_t>(kMaxStoredColumns));
    EXPECT_TRUE(parseWidthList("").empty());
    // An entry that does not read keeps its place as NaN. Dropping it would shift the 3 onto the
    // wrong column. NaN equals nothing, itself included, hence the isnan check.
    const std::vector<double> mixed = parseWidthList("12.5;x;3");
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[0], 12.5);
    EXPECT_TRUE(std::isnan(mixed[1]));
    EXPECT_EQ(mixed[2], 3);

    GridColumnWidthRecord record;
    record.widthsDp = {100, 50, -1};
    // Scaling by 150 percent turns 100 into 150 and 50 into 75, while the negative entry passes
    // through unscaled and so still marks a column without a width.
    EXPECT_EQ(pixelWidths(record, 150), (std::vector<int>{150, 75, -1}));
}

TEST(TaggedGridColumnWidthsTest, StoredPairsThatDoNotReadAreIgnored)
{
    struct Case
    {
        const char* text;
        std::map<int, float> expected;
    };
    // Each text is a list of tag:width pairs. The third spoils its pairs in different ways, such
    // as a missing tag, a missing width, a negative tag or a huge width, and nothing of it may
    // remain. In the fourth, tag 5 ends up with the 25 of the later pair.
    const Case cases[] = {
        {"7:40,3:90", {{3, 90.f}, {7, 40.f}}},
        {"", {}},
        {"x:5,3:,:4,9:1e9,-1:5,4:abc,8", {}},
        {"5:20:30,5:25", {{5, 25.f}}},
        {"2:12.5", {{2, 12.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TaggedGridColumnWidths::parse(String::fromUtf8(c.text)), c.expected);
    }
    TaggedGridColumnWidths widths;
    widths.setWidths({{7, 40.f}, {3, 90.5f}});
    // Pairs are written in ascending order of tag, whatever order they were set in, and a whole
    // number gets no decimals.
    EXPECT_EQ(widths.text(), "3:90.5,7:40");
    EXPECT_EQ(TaggedGridColumnWidths::parse(widths.text()), widths.widths());
}

TEST_F(GridFixture, TaggedWidthsFollowTheirColumns)
{
    grid->setColWidth(0, 40);
    grid->setColWidth(1, 90);
    TaggedGridColumnWidths widths;
    ArchiveXml writer(ArchiveWrite);
    {
        // The element has to be closed before the text is taken from the writer, which is why it
        // lives in a scope of its own.
        ArchiveElement root(L"ge", writer);
        widths.serialize(*grid, writer, L"tagged_gridcols");
    }
    String text;
    writer.writeToString(text, false);
    EXPECT_EQ(widths.widths(), (std::map<int, float>{{3, 90.f}, {7, 40.f}}));

    // The model swaps its columns: each width goes with its tag.
    model->tags = {3, 7};
    // A fresh object, so the widths it applies can have come only from the text that is read.
    TaggedGridColumnWidths loaded;
    ArchiveXml reader(ArchiveRead);
    reader.readFromString(text);
    {
        ArchiveElement root(L"ge", reader);
        // Reading also applies the widths to the grid, with no separate apply() call. Tag 3 now
        // belongs to column 0, which gets 90, and tag 7 to column 1, which gets 40.
        loaded.serialize(*grid, reader, L"tagged_gridcols");
    }
    EXPECT_EQ(grid->columnWidth(0), 90);
    EXPECT_EQ(grid->columnWidth(1), 40);

    // An untagged column keeps its width.
    model->tags = {-1, 7};
    // 33 is neither of the stored widths, so it shows whether apply() touched the column. The
    // stored width of tag 3 finds no column now and is passed over.
    grid->setColWidth(0, 33);
    loaded.apply(*grid);
    EXPECT_EQ(grid->columnWidth(0), 33);
    EXPECT_EQ(grid->columnWidth(1), 40);
}

TEST_F(GridFixture, HeaderViewFollowsTheGridColumns)
{
    HeaderView* header = grid->headerView();
    EXPECT_EQ(grid->headerView(), header);
    ASSERT_EQ(header->itemCount(), 2);
    EXPECT_EQ(header->itemText(1), "Length");

    // Widths travel both ways: one set on the grid shows up in the header, and one set through the
    // header reaches the grid.
    grid->setColWidth(1, 77);
    EXPECT_EQ(header->itemWidth(1), 77);
    header->setColumnWidth(0, 66);
    EXPECT_EQ(grid->columnWidth(0), 66);

    // The tool tip follows the column under the pointer.
    const auto moveTo = [&](int x) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(x, 5));
        header->GetEventHandler()->ProcessEvent(motion);
    };
    // Column 0 was just made 66 wide, so x = 70 lies in column 1 and x = 10 in column 0, where the
    // earlier tip has to be cleared.
    moveTo(70);
    EXPECT_EQ(header->GetToolTipText(), "How long the name is");
    moveTo(10);
    EXPECT_EQ(header->GetToolTipText(), "");

    // Scrolling the cells to the right moves the items with them.
    frame->Show();
    // Two columns of 900 cannot fit into a frame 400 wide, so showing column 1 forces a horizontal
    // scroll.
    grid->setColWidth(0, 900);
    grid->setColWidth(1, 900);
    grid->ensureCellVisible(0, 1);
    int x = 0, y = 0;
    // Turns the viewport's origin into content coordinates, so x is the distance scrolled in
    // pixels. The header holds the same distance with a negative sign.
    grid->CalcUnscrolledPosition(0, 0, &x, &y);
    EXPECT_GT(x, 0);
    EXPECT_EQ(header->scrollOffset(), -x);
    grid->Scroll(0, 0);
    EXPECT_EQ(header->scrollOffset(), 0);
}

TEST_F(GridFixture, StretchColumnTakesTheRestOfTheWidth)
{
    frame->Show();
    grid->setColWidth(0, 60);
    grid->setStretchColumn(-2);
    // The viewport gets its final size while events are processed. The lower bound of 100 keeps a
    // size from before the layout from satisfying the condition.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        const int available = grid->viewport()->GetClientSize().x;
        return available > 100 && grid->columnWidth(1) == available - 60;
    }));
    grid->setColWidth(0, 100);
    // No events are pumped in between, so the stretched column has to follow within setColWidth
    // itself. With 380 available it would go from 320 to 280.
    EXPECT_EQ(grid->columnWidth(1), grid->viewport()->GetClientSize().x - 100);
}

TEST(ModelGridAutoTest, ColumnsShareTheWidthInTheProportionOfTheirContent)
{
    RCPtr<TaggedModel> model(new TaggedModel);
    model->names = {"a"};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "auto", wxDefaultPosition, wxSize(400, 200));
    auto* grid = new ModelGridAuto(frame, 0xD0000000, model.get());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    const auto available = [grid] { return grid->viewport()->GetClientSize().x; };
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return available() > 100;
    }));
    // Short names: the titles ("Name", "Length") weigh most.
    const int nameShare = grid->columnWidth(0);
    // The tolerance of one pixel allows for rounding when the width is divided.
    EXPECT_NEAR(grid->columnWidth(0) + grid->columnWidth(1), available(), 1);
    EXPECT_LT(nameShare, available() / 2);

    // The new name is 33 characters long, but column 1 shows just "33" for it, so its title
    // remains its widest content and the balance tips towards column 0.
    model->names = {"a", "a much longer name than the title"};
    model->emitReset();
    EXPECT_GT(grid->columnWidth(0), nameShare);
    EXPECT_GT(grid->columnWidth(0), grid->columnWidth(1));
    EXPECT_NEAR(grid->columnWidth(0) + grid->columnWidth(1), available(), 1);

    // A width set afterwards moves the boundary and holds until the next reset.
    grid->setColWidth(0, 90);
    EXPECT_NEAR(grid->columnWidth(0), 90, 1);
    EXPECT_NEAR(grid->columnWidth(1), available() - 90, 1);
    // The reset shares the width out by content again, so the 90 set by hand is lost.
    model->emitReset();
    EXPECT_GT(grid->columnWidth(0), grid->columnWidth(1));
    frame->Destroy();
}

TEST_F(GridFixture, APressSelectsItsRowAndKeysMoveTheCurrentCell)
{
    frame->Show();
    grid->setColWidth(0, 60);
    grid->setColWidth(1, 60);
    const auto press = [&](int row, int column) {
        const wxRect cell = grid->cellRectInViewport(row, column);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        // Two pixels in from the corner, so that the press lands inside the cell and not on its
        // edge.
        down.SetPosition(cell.GetTopLeft() + wxPoint(2, 2));
        down.SetEventObject(grid->viewport());
        grid->viewport()->GetEventHandler()->ProcessEvent(down);
    };
    press(2, 1);
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(grid->currentColumn(), 1);
    // Rows are selected whole; the cursor keeps the pressed column.
    ModelIndex row2 = model->index(2, 0);
    // A row selected as a whole is reported as an index with column -1, so the expected index has
    // to be changed to match.
    row2.setColumn(-1);
    EXPECT_EQ(grid->selection().current(), row2);
    EXPECT_NE(grid->cellState(2, 0) & ui::kCellSelected, 0);
    EXPECT_EQ(grid->cellState(1, 0) & ui::kCellSelected, 0);

    struct Step
    {
        int key;
        int row;
        int column;
    };
    // Starts from cell (2, 1). The second Left and the Down after End run into an edge and leave
    // the cell where it is; End and Home change the row and keep the column.
    const Step steps[] = {
        {WXK_UP, 1, 1},  {WXK_LEFT, 1, 0}, {WXK_LEFT, 1, 0},
        {WXK_END, 3, 0}, {WXK_DOWN, 3, 0}, {WXK_HOME, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        wxKeyEvent key = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        key.m_keyCode = step.key;
        key.SetEventObject(grid->viewport());
        grid->viewport()->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(currentRow(), step.row);
        EXPECT_EQ(grid->currentColumn(), step.column);
        EXPECT_EQ(reported, step.row);
    }

    // Clearing the selection reports an empty one.
    grid->clearSelection();
    EXPECT_EQ(reported, -1);
    EXPECT_TRUE(grid->selection().isEmpty());

    // A press whose selection change destroys the grid ends there.
    GuardedPtr<AbstractGrid> alive(grid);
    // Deletes the grid while its own signal is still being delivered, so the code that handles the
    // press must not touch the grid once the signal returns. The selection was cleared above,
    // which makes the press a real change that fires it.
    grid->selectionChanged.connect([&](const ModelSelection&) { delete alive.get(); });
    press(1, 0);
    EXPECT_FALSE(alive.isValid());
    // The grid is gone, so the fixture's pointer is cleared. The frame is still there for TearDown
    // to destroy, as a deleted child window removes itself from its parent.
    grid = nullptr;
}
