// The model grid over a small check list, driven by synthetic events on the
// viewport: selection modes and units, the pending press and the drag
// threshold, check boxes by key, click and double click, the keyboard on an
// empty selection, binding, row removals outside the view, the root
// selection through a sorting proxy, and the editors of the editor factory
// with a model that dies or a grid that goes while one is open.
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelEditorFactory.h"
#include "gui/grids/ModelGrid.h"

#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/graphics/testsupport/Settle.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Rows of a name, a check state and item flags, in two columns.
class CheckListModel : public Model
{
public:
    // A row's flags start at 0x7, a plain editable item. The tests clear 0x2 to forbid editing and
    // add 0x20 for a check box or 0x80 to lock it.
    struct Row
    {
        String name;
        int check = 0;
        unsigned flags = 0x7;
    };
    std::vector<Row> rows;
    // Counts accepted writes only, so a refused one shows as an unchanged number.
    int writes = 0;

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        // Rows exist only under the root. Answering 0 for a valid parent keeps the list flat.
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 2; }
    bool valid(const ModelIndex& index) const
    {
        // Only the row is checked. An index with column -1, which stands for a whole row, is
        // therefore valid too.
        return index.row() >= 0 && index.row() < rowCount();
    }
    String text(const ModelIndex& index, int role) const override
    {
        if (!valid(index))
            return {};
        // The second column adds "!" so that the two cells of a row can be told apart.
        if (role == DisplayRole)
            return rows[index.row()].name + (index.column() == 1 ? "!" : "");
        if (role == SecondTextRole)
            return "tip " + rows[index.row()].name;
        return {};
    }
    Variant data(const ModelIndex& index, int role) const override
    {
        if (role == CheckStateRole && valid(index))
            return Variant(static_cast<std::int32_t>(rows[index.row()].check));
        return Variant();
    }
    bool setData(const ModelIndex& index, const Variant& value, int role) override
    {
        if (role != CheckStateRole || !valid(index))
            return false;
        ++writes;
        // Stores 0 or 1 and nothing else. A test that needs the partly checked state 2 has to
        // write it into the row directly.
        rows[index.row()].check = value.toBool() ? 1 : 0;
        return true;
    }
    ModelFlags flags(const ModelIndex& index) const override
    {
        return valid(index) ? ModelFlags::fromBits(rows[index.row()].flags) : ModelFlags();
    }
    // Removes the selected rows, last first.
    bool removeRows(const ModelSelection& selection) override
    {
        // Each removal shifts the rows behind it. With 1 and 5 selected, 5 goes first; if 1 went
        // first, the old row 5 would sit at 4 and index 5 would miss it.
        const std::vector<int> doomed = selection.sortedRows();
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
            removeRange(*it, *it);
        return !doomed.empty();
    }
    // Both ends are included. The rows are erased before the signal goes out, so a listener that
    // asks for rowCount() gets the new number.
    void removeRange(int first, int last)
    {
        // erase() takes an end behind the last element, hence the + 1 on the inclusive index.
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        rowsRemoved.emit(ModelIndex::root(), first, last);
    }
};

// Names are the row numbers as text. Up to ten rows they sort as text in the same order as the
// numbers, which the sorting tests rely on with their six rows. The returned pointer holds the
// reference that keeps the model alive.
RCPtr<CheckListModel> makeModel(int count)
{
    RCPtr<CheckListModel> model(new CheckListModel);
    for (int i = 0; i < count; ++i)
        model->rows.push_back({String(std::to_string(i)), 0, 0x7});
    return model;
}

// The index is made by the model and then given column -1, the mark for all cells of the row.
ModelIndex wholeRow(const Model& model, int row)
{
    ModelIndex index = model.index(row, 0);
    index.setColumn(-1);
    return index;
}

// Rows come back in ascending order, so expected lists do not depend on the order of the clicks.
std::vector<int> selectedRows(AbstractModelGrid* grid)
{
    return grid->selection().sortedRows();
}

// An editor that counts the transfers of its value (one per Accept).
class CountingEditor : public wxTextCtrl
{
public:
    explicit CountingEditor(wxWindow* parent) : wxTextCtrl(parent, wxID_ANY) {}
    bool TransferDataFromWindow() override
    {
        // The counter belongs to the factory, so it can still be read after the editor is gone.
        // createEditor() sets the pointer before the grid gets the window; without it this line
        // would write through null.
        ++*transfers;
        return true;
    }
    int* transfers = nullptr;
};

// Records what the grid hands to either operation.
class RecordingFactory : public ModelEditorFactory
{
public:
    // Keeps addresses and copies of the index and the style, so that creation and destruction can
    // be compared. The model pointer is meant for comparing, since the model may be gone by then.
    struct Call
    {
        Model* model;
        ModelIndex index;
        ModelEditorStyle style;
        ModelEditorHost* host;
    };
    // Chooses which model the grid hands over: the root behind all proxies, or with false the
    // model that is shown.
    bool useRoot = true;
    std::vector<Call> created;
    std::vector<Call> destroyed;
    int transfers = 0;

    bool useRootModel() override { return useRoot; }
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const ModelEditorStyle& style, ModelEditorHost* host) override
    {
        created.push_back({&model, index, style, host});
        auto* editor = new CountingEditor(parent);
        editor->transfers = &transfers;
        return editor;
    }
    // Ending the window is the factory's task here, as its creation was. The call is recorded
    // first, so a closing that went round the factory leaves the list empty.
    void destroyEditor(wxWindow* editor, Model& model, const ModelIndex& index,
                       const ModelEditorStyle& style, ModelEditorHost* host) override
    {
        destroyed.push_back({&model, index, style, host});
        editor->Destroy();
    }
};

// Six rows of 20 pixels and two columns of 50 in a shown frame. Events are handed straight to the
// viewport and handled before send() or key() returns, so a test can check the result on the next
// line.
class ModelGridInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = makeModel(6);
        frame = new wxFrame(nullptr, wxID_ANY, "model grid", wxPoint(60, 60), wxSize(300, 260));
        grid = new ModelGrid(frame, 0);
        grid->setUniformRowHeight(20);
        grid->setColWidth(0, 50);
        grid->setColWidth(1, 50);
        grid->setModel(model.get());
        frame->Show();
        // Lets the pending size and layout events run. Cell rectangles and the visible rows are
        // needed by the first click.
        korr::testing::settle(1);
    }
    void TearDown() override
    {
        // The grid is a child of the frame and goes with it, also when a test has destroyed the
        // grid before. wxWidgets puts off deleting a frame, so the loop has to run once more.
        if (frame)
            frame->Destroy();
        korr::testing::settle(1);
    }

    wxPoint at(int row, int column) const
    {
        // (25, 10) is the middle of a cell of 50 by 20. Positions are relative to the viewport, so
        // they stay right after scrolling.
        return grid->cellRectInViewport(row, column).GetTopLeft() + wxPoint(25, 10);
    }
    // A press and a double click count the left button as down by themselves. A motion does not:
    // without leftDown it is a plain move and starts no drag.
    void send(wxEventType type, wxPoint p, int modifiers = 0, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(p);
        event.m_leftDown = leftDown || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.SetEventObject(grid->viewport());
        grid->viewport()->ProcessWindowEvent(event);
    }
    // The modifiers come before the column, so click(1, 0, 1) is a plain click on row 1, column 1.
    void click(int row, int modifiers = 0, int column = 0)
    {
        send(wxEVT_LEFT_DOWN, at(row, column), modifiers);
        send(wxEVT_LEFT_UP, at(row, column), modifiers);
    }
    // Defaults to the key going down. The release has to be sent separately, which matters for
    // Enter.
    void key(int code, int modifiers = 0, wxEventType type = wxEVT_KEY_DOWN)
    {
        wxKeyEvent event = korr::testing::keyEvent(type);
        event.m_keyCode = code;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.SetEventObject(grid->viewport());
        grid->viewport()->ProcessWindowEvent(event);
    }
    void drawNow()
    {
        wxMemoryDC dc;
        grid->draw(dc);
        // A bitmap may be selected into only one device context at a time, so whatever draw()
        // selected is let go before the back buffer is read.
        dc.SelectObject(wxNullBitmap);
    }

    RCPtr<CheckListModel> model;
    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
};

} // namespace

TEST_F(ModelGridInputTest, SelectionModesFollowTheirModifiers)
{
    constexpr int S = wxMOD_SHIFT;
    constexpr int C = wxMOD_CONTROL;
    struct Press
    {
        int row;
        int modifiers;
    };
    struct Case
    {
        const char* what;
        int mode;
        std::vector<Press> presses;
        std::vector<int> rows;
    };
    // Each case lists presses as row and modifiers. In mode 1 the modifiers are ignored, so the
    // last press wins. In "plain click moves the anchor" the click on 4 sets a new anchor and
    // Shift on 2 gives 2 to 4. In mode 5 Shift adds to what is there: 0 and 2 are on, and the
    // range from 2 to 4 joins them.
    const Case cases[] = {
        {"single", 1, {{1, 0}, {3, S}, {4, C}}, {4}},
        {"toggle", 2, {{1, 0}, {3, 0}, {1, 0}}, {3}},
        {"shift range", 3, {{1, 0}, {3, S}}, {1, 2, 3}},
        {"plain click moves the anchor", 3, {{1, 0}, {3, S}, {4, 0}, {2, S}}, {2, 3, 4}},
        {"ctrl adds", 4, {{1, 0}, {3, C}, {4, C}}, {1, 3, 4}},
        {"ctrl removes", 4, {{1, 0}, {3, C}, {1, C}}, {3}},
        {"shift range in 4", 4, {{1, 0}, {3, S}}, {1, 2, 3}},
        {"plain press in 4", 4, {{1, 0}, {3, C}, {0, 0}}, {0}},
        {"plain press toggles in 5", 5, {{1, 0}, {3, 0}}, {1, 3}},
        {"ctrl toggles in 5", 5, {{1, 0}, {3, 0}, {1, C}}, {3}},
        {"shift adds a range in 5", 5, {{0, 0}, {2, 0}, {4, S}}, {0, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setSelectionMode(c.mode);
        // Setting the mode empties the selection, so no case starts with the rows of the one
        // before.
        ASSERT_TRUE(grid->selection().isEmpty());
        for (const Press& p : c.presses)
            click(p.row, p.modifiers);
        EXPECT_EQ(selectedRows(grid), c.rows);
        // The grid's root selection is the same for a model that is its own root.
        EXPECT_EQ(grid->rootSelection(), grid->selection());
    }
    // A press below the last row clears the selection.
    send(wxEVT_LEFT_DOWN, at(5, 0) + wxPoint(0, 60));
    send(wxEVT_LEFT_UP, at(5, 0) + wxPoint(0, 60));
    EXPECT_TRUE(grid->selection().isEmpty());
}

TEST_F(ModelGridInputTest, APressOnTheSelectionWaitsForReleaseOrDrag)
{
    grid->setSelectionMode(4);
    std::vector<std::vector<int>> dragsSaw;
    // The selection is copied at the moment of the signal. Reading it after the release would not
    // show what the drag took along.
    grid->dragStarted.connect([&](GridCellEvent&) { dragsSaw.push_back(selectedRows(grid)); });
    const std::vector<int> range{1, 2, 3};
    click(1);
    click(3, wxMOD_SHIFT);
    ASSERT_EQ(selectedRows(grid), range);

    // Press and release without moving: only the pressed row stays.
    send(wxEVT_LEFT_DOWN, at(2, 0));
    // The press alone changes nothing, because it may still become a drag of all three rows.
    // Selecting row 2 at once would leave only that row to drag.
    EXPECT_EQ(selectedRows(grid), range);
    EXPECT_TRUE(grid->pendingPress());
    send(wxEVT_LEFT_UP, at(2, 0));
    EXPECT_EQ(selectedRows(grid), std::vector<int>{2});

    // Press, a move within the threshold, then past it: a drag of the whole selection.
    click(1);
    click(3, wxMOD_SHIFT);
    send(wxEVT_LEFT_DOWN, at(2, 0));
    // One pixel each way stays within the threshold, so a shaky click is not taken for a drag.
    send(wxEVT_MOTION, at(2, 0) + wxPoint(1, 1), 0, true);
    EXPECT_TRUE(dragsSaw.empty());
    // 60 pixels from the press is past the threshold. The whole range is dragged, although the
    // pointer started on row 2.
    send(wxEVT_MOTION, at(2, 0) + wxPoint(0, 60), 0, true);
    ASSERT_EQ(dragsSaw.size(), 1u);
    EXPECT_EQ(dragsSaw[0], range);
    send(wxEVT_LEFT_UP, at(5, 0));
    // The drag used up the pending press, so this release does not reduce the selection to one row
    // as the earlier one did.
    EXPECT_EQ(selectedRows(grid), range);
    EXPECT_EQ(dragsSaw.size(), 1u);
}

TEST_F(ModelGridInputTest, DraggingWithoutAPendingPressExtendsTheSelection)
{
    grid->setSelectionMode(3);
    // Nothing is selected yet, so the press takes row 1 at once and leaves nothing pending. The
    // move to row 3 then extends from that anchor.
    send(wxEVT_LEFT_DOWN, at(1, 0));
    send(wxEVT_MOTION, at(3, 0), 0, true);
    send(wxEVT_LEFT_UP, at(3, 0));
    EXPECT_EQ(selectedRows(grid), (std::vector<int>{1, 2, 3}));
}

TEST_F(ModelGridInputTest, CheckBoxesToggleByKeyClickAndDoubleClick)
{
    model->rows[1].flags = 0x27;        // checkable
    model->rows[2].flags = 0x27 | 0x80; // checkable, locked
    std::vector<std::pair<int, bool>> toggled;
    grid->checkToggled.connect([&](ModelIndex index, bool on) {
        toggled.push_back({index.row(), on});
    });

    // Keys act on the selection, so the row has to be selected first. Space and Enter both flip
    // the box, going from 0 to 1 and back.
    grid->selectRow(1);
    key(WXK_SPACE);
    EXPECT_EQ(model->rows[1].check, 1);
    key(WXK_RETURN);
    EXPECT_EQ(model->rows[1].check, 0);
    EXPECT_EQ(toggled, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
    EXPECT_NE(grid->cellState(1, 0) & AbstractModelGrid::kStateCheckBox, 0);

    // Locked and plain rows never change.
    toggled.clear();
    // Row 2 has a locked box and row 0 has none. Both the key and the direct call must be refused,
    // so the two writes made above remain the total.
    for (int row : {2, 0}) {
        grid->selectRow(row);
        key(WXK_SPACE);
        grid->toggleCheck(model->index(row, 0));
    }
    EXPECT_EQ(model->writes, 2);
    EXPECT_TRUE(toggled.empty());

    // A click inside the check box toggles it, a click beside it only selects.
    const wxRect cell = grid->cellRect(1, 0);
    // The renderer works in the coordinates of the whole grid. The view's start is taken off below
    // to get the viewport position that a mouse event carries.
    const wxRect box = toWxRect(
        grid->cellRenderer().checkBoxRect(toUiRect(cell), grid->alignmentForColumn(0), grid));
    const wxPoint inBox =
        box.GetPosition() + wxPoint(box.width / 2, box.height / 2) - grid->viewStart();
    send(wxEVT_LEFT_DOWN, inBox);
    send(wxEVT_LEFT_UP, inBox);
    EXPECT_EQ(model->rows[1].check, 1);
    // Same row, other column: the row is selected, but the box in column 0 is not hit.
    click(1, 0, 1);
    EXPECT_EQ(model->rows[1].check, 1);

    // The cell state shows checked and partly checked.
    model->rows[1].check = 2;
    EXPECT_NE(grid->cellState(1, 0) & AbstractModelGrid::kStateUndetermined, 0);
    model->rows[1].check = 1;
    EXPECT_NE(grid->cellState(1, 0) & AbstractModelGrid::kStateChecked, 0);
}

TEST_F(ModelGridInputTest, DoubleClickSignalsInOrderAndStopsWithTheGrid)
{
    model->rows[1].flags = 0x27;
    std::vector<std::string> seen;
    grid->doubleClicked.connect([&](ModelIndex) { seen.push_back("double"); });
    grid->activated.connect([&](ModelIndex) { seen.push_back("activated"); });
    grid->rootActivated.connect([&](ModelIndex) { seen.push_back("root"); });
    grid->checkToggled.connect([&](ModelIndex, bool) { seen.push_back("check"); });
    // The double click lands in column 1, away from the box, and still toggles the row's check
    // state, as the last of the four signals.
    send(wxEVT_LEFT_DCLICK, at(1, 1));
    send(wxEVT_LEFT_UP, at(1, 1));
    EXPECT_EQ(seen, (std::vector<std::string>{"double", "activated", "root", "check"}));

    // Enter released after going down in the grid activates the first selected row.
    seen.clear();
    grid->selectRow(3);
    // Row 3 has no check box, so Enter going down toggles nothing, and the release reports
    // activated without the double click or root signals.
    key(WXK_RETURN);
    key(WXK_RETURN, 0, wxEVT_KEY_UP);
    EXPECT_EQ(seen, std::vector<std::string>{"activated"});

    // A handler that destroys the grid ends the sequence.
    seen.clear();
    // (Straight to the grid: the viewport's own event would outlive its window.)
    grid->activated.connect([&](ModelIndex) { grid->Destroy(); });
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    event.SetPosition(at(1, 1));
    event.m_leftDown = true;
    event.SetEventObject(grid->viewport());
    grid->onMouse(event);
    EXPECT_EQ(seen, (std::vector<std::string>{"double", "activated"}));
    // Still 1 from the first double click. Had the sequence gone on, the second would have set it
    // back to 0.
    EXPECT_EQ(model->rows[1].check, 1);
}

TEST_F(ModelGridInputTest, ArrowsOnAnEmptySelectionStartAtEitherEnd)
{
    struct Case
    {
        int key;
        int row;
    };
    // With nothing selected, Down begins at the first row and Up at the last. Right counts as a
    // step here because the grid has two columns, and it also begins at the last row.
    const Case cases[] = {{WXK_DOWN, 0}, {WXK_UP, 5}, {WXK_RIGHT, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        grid->clearSelection();
        key(c.key);
        EXPECT_EQ(selectedRows(grid), std::vector<int>{c.row});
    }
    // Then the arrows step, Shift extends in range modes and stops at the end.
    grid->setSelectionMode(3);
    key(WXK_DOWN);
    key(WXK_UP);
    key(WXK_DOWN, wxMOD_SHIFT);
    key(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(selectedRows(grid), (std::vector<int>{0, 1, 2}));
    grid->selectRow(5);
    // Row 5 is the last, so the step has nowhere to go and the selection stays.
    key(WXK_DOWN);
    EXPECT_EQ(selectedRows(grid), std::vector<int>{5});
}

// With a single column there is no cell to the left or right, so both keys go to expandByKey() and
// the selection does not move. The key events are passed to onKeyDown() directly, as this second
// grid is not the one that key() serves.
TEST_F(ModelGridInputTest, OneColumnGridsExpandByLeftAndRight)
{
    struct ExpandingGrid : ModelGrid
    {
        using ModelGrid::ModelGrid;
        void expandByKey(const ModelIndex& index, bool forward) override
        {
            calls.push_back({index.row(), forward});
        }
        std::vector<std::pair<int, bool>> calls;
    };
    struct OneColumn : CheckListModel
    {
        int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 1; }
    };
    RCPtr<OneColumn> narrow(new OneColumn);
    narrow->rows = model->rows;
    auto* tree = new ExpandingGrid(frame, 0);
    tree->setModel(narrow.get());
    tree->selectRow(2);
    for (int code : {WXK_RIGHT, WXK_LEFT}) {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        tree->onKeyDown(event);
    }
    EXPECT_EQ(tree->calls, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}}));
    EXPECT_EQ(selectedRows(tree), std::vector<int>{2});
}

TEST_F(ModelGridInputTest, SelectionsAreNormalisedToTheUnit)
{
    struct Case
    {
        int unit;
        std::vector<std::pair<int, int>> in;
        std::vector<std::pair<int, int>> out;
    };
    // Unit 0 keeps cells but drops row 9, which does not exist. Unit 1 merges both cells of row 1
    // into (1, -1). Unit 2 turns cells into columns in the order they came. Unit 3 keeps one cell
    // as it is, but makes whole rows of cells in two rows.
    const Case cases[] = {
        {0, {{1, 1}, {2, 0}, {9, 0}}, {{1, 1}, {2, 0}}},
        {1, {{1, 1}, {1, 0}, {2, 0}}, {{1, -1}, {2, -1}}},
        {2, {{1, 1}, {2, 1}, {0, 0}}, {{-1, 1}, {-1, 0}}},
        {3, {{1, 1}}, {{1, 1}}},
        {3, {{1, 1}, {2, 0}}, {{1, -1}, {2, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        grid->setSelectionUnit(c.unit);
        ModelSelection in;
        for (auto [row, column] : c.in)
            in.add(ModelIndex(row, column));
        grid->setSelection(in);
        std::vector<std::pair<int, int>> out;
        for (const ModelIndex& index : grid->selection())
            out.push_back({index.row(), index.column()});
        EXPECT_EQ(out, c.out);
    }
    // Cells of whole-row and whole-column selections count as selected.
    EXPECT_TRUE(grid->isSelected(2, 1));
    grid->setSelectionUnit(2);
    // Under unit 2 the cell (3, 1) becomes the whole column (-1, 1), so row 0 is selected in
    // column 1 but not in column 0.
    grid->setSelection(ModelSelection(ModelIndex(3, 1)));
    EXPECT_TRUE(grid->isSelected(0, 1));
    EXPECT_FALSE(grid->isSelected(0, 0));
}

TEST_F(ModelGridInputTest, BindingTheSameModelAgainDoesNothing)
{
    int changes = 0;
    Model* last = nullptr;
    grid->modelChanged.connect([&](Model* m) {
        ++changes;
        last = m;
    });
    grid->selectRow(2);
    // Binding again must not count as a change, or the selection would be lost and listeners would
    // run for nothing.
    grid->setModel(model.get());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(selectedRows(grid), std::vector<int>{2});

    RCPtr<CheckListModel> other = makeModel(3);
    grid->setModel(other.get());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(last, other.get());
    // Indexes of the old model mean nothing in the new one, so the selection is dropped on a real
    // change.
    EXPECT_TRUE(grid->selection().isEmpty());
    EXPECT_EQ(grid->rowCount(), 3);

    // Detached: no rows, empty texts, the old model is not followed.
    grid->detachModel();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->cellText(0, 0), String());
    // The row is added before the signal, as the model's listeners expect. A grid still connected
    // would now show rows.
    other->rows.push_back({"late", 0, 7});
    other->rowsInserted.emit(ModelIndex::root(), 3, 3);
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(ModelGridInputTest, RowsChangedOutsideTheViewRepaintOnlyWhatIsVisible)
{
    RCPtr<CheckListModel> tall = makeModel(100);
    grid->setModel(tall.get());
    korr::testing::settle(1);
    // Puts row 50 near the top, which leaves rows both above and below the view to remove.
    grid->scrollToPixel(wxPoint(0, 50 * 20));
    korr::testing::settle(1);
    // Clears the repaint asked for by binding and scrolling, so that later dirty cells come from
    // the removals.
    drawNow();
    int first = 0;
    int last = 0;
    grid->visibleRows(first, last);
    ASSERT_GE(first, 40);
    ASSERT_FALSE(grid->fullRepaintPending());

    // Removed above: the visible rows moved, only they are drawn again.
    tall->removeRange(0, 4);
    EXPECT_EQ(grid->rowCount(), 95);
    EXPECT_FALSE(grid->fullRepaintPending());
    EXPECT_FALSE(grid->dirtyCells().isEmpty());
    for (const ModelIndex& index : grid->dirtyCells()) {
        EXPECT_GE(index.row(), first);
        EXPECT_LE(index.row(), last);
    }
    // Empties the dirty cells of the first removal before the second is judged.
    drawNow();

    // Removed below: nothing to draw.
    tall->removeRange(90, 94);
    EXPECT_EQ(grid->rowCount(), 90);
    EXPECT_TRUE(grid->dirtyCells().isEmpty());
    EXPECT_FALSE(grid->fullRepaintPending());
}

TEST_F(ModelGridInputTest, RootSelectionGoesThroughTheSortingProxy)
{
    RCPtr<ModelProxySort> sorted(new ModelProxySort);
    sorted->setSourceModel(model.get());
    // Descending order over the names 0 to 5 mirrors the rows: view row v shows root row 5 - v.
    // The expected numbers below follow from that, such as 0 for 5 and 1 for 4.
    sorted->setSort(0, ModelSortMode::Descending);
    grid->setModel(sorted.get());
    std::vector<int> rootRows;
    grid->rootSelectionChanged.connect(
        [&](const ModelSelection& root) { rootRows = root.sortedRows(); });
    grid->selectRow(0);
    EXPECT_EQ(rootRows, std::vector<int>{5});
    EXPECT_EQ(grid->rootIndexOf(1, 0), model->index(4, 0));

    ModelSelection root;
    root.add(wholeRow(*model, 1));
    // Root row 1 is shown at 5 - 1 = 4. The grid selects in the view's rows and maps back when
    // asked for the source.
    grid->setRootSelection(root);
    EXPECT_EQ(selectedRows(grid), std::vector<int>{4});
    EXPECT_EQ(grid->selectionIn(model.get()).sortedRows(), std::vector<int>{1});
    grid->setSelectionFrom(model.get(), ModelSelection(wholeRow(*model, 0)));
    EXPECT_EQ(selectedRows(grid), std::vector<int>{5});
}

TEST_F(ModelGridInputTest, EditorsComeFromTheFactoryWithTheRootModel)
{
    RCPtr<ModelProxySort> sorted(new ModelProxySort);
    sorted->setSourceModel(model.get());
    sorted->setSort(0, ModelSortMode::Descending);
    grid->setModel(sorted.get());
    // Alignment 2 for column 1. This and the style must arrive in the editor's style unchanged.
    grid->setColumnAlignment(2, 1);
    grid->setStyle(0x1234);

    // No factory, or an item that is not editable: no editor.
    EXPECT_EQ(grid->editorFor(0, 1, false), nullptr);
    RecordingFactory factory;
    grid->setEditorFactory(&factory);
    // View row 0 shows root row 5, so that is the row whose edit flag is cleared. The proxy has to
    // pass the flags on for the refusal to happen.
    model->rows[5].flags = 0x5;
    EXPECT_EQ(grid->editorFor(0, 1, false), nullptr);
    model->rows[5].flags = 0x7;

    grid->selectRow(0);
    ASSERT_NE(grid->editorFor(0, 1, false), nullptr);
    ASSERT_EQ(factory.created.size(), 1u);
    // A reference into the factory's list. It must not be used once another editor is created,
    // since the list may then move its elements.
    const RecordingFactory::Call& made = factory.created[0];
    EXPECT_EQ(made.model, model.get());
    // The factory gets the root's row 5 together with the root model, not view row 0. Mixing the
    // two would edit another item.
    EXPECT_EQ(made.index, model->index(5, 1));
    EXPECT_EQ(made.style.alignment, 2);
    EXPECT_EQ(made.style.textStyle, 0x1234);
    EXPECT_EQ(made.host, static_cast<ModelEditorHost*>(grid));

    // Another selection closes it with Accept, with the creation's arguments.
    grid->selectRow(2);
    EXPECT_EQ(grid->editor(), nullptr);
    // One transfer shows that Accept took the value exactly once before the window was destroyed.
    EXPECT_EQ(factory.transfers, 1);
    ASSERT_EQ(factory.destroyed.size(), 1u);
    EXPECT_EQ(factory.destroyed[0].model, made.model);
    EXPECT_EQ(factory.destroyed[0].index, made.index);
    EXPECT_EQ(factory.destroyed[0].style.alignment, 2);

    // A factory that keeps to the shown model gets the proxy's index.
    factory.useRoot = false;
    ASSERT_NE(grid->editorFor(2, 0, false), nullptr);
    EXPECT_EQ(factory.created[1].model, sorted.get());
    EXPECT_EQ(factory.created[1].index, sorted->index(2, 0));

    // With editing of multi-selections off, two selected rows open nothing.
    grid->endEdit();
    grid->editWithMultipleSelection = false;
    grid->setSelectionMode(4);
    click(1);
    click(3, wxMOD_CONTROL);
    EXPECT_EQ(grid->editorFor(3, 0, false), nullptr);
}

TEST_F(ModelGridInputTest, AModelThatDiesClosesItsEditorWithoutTheModel)
{
    RecordingFactory factory;
    grid->setEditorFactory(&factory);
    grid->selectRow(1);
    // A weak reference turns null when the window is destroyed, so it can be asked later without
    // touching freed memory.
    wxWeakRef<wxWindow> editor(grid->editorFor(1, 0, false));
    ASSERT_TRUE(editor);

    // The grid does not keep the model alive. Dropping this reference runs the model's destructor
    // while the editor is still open.
    model = nullptr; // the last reference: the model is destroyed
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(grid->model(), nullptr);
    // destroyEditor() takes the model by reference, and there is none left to pass. The grid
    // closes the editor itself and takes no value from it.
    EXPECT_TRUE(factory.destroyed.empty());
    EXPECT_EQ(factory.transfers, 0);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(grid->selection().isEmpty());
    // The grid has forgotten the editor already, but the window itself may be deleted only when
    // the event loop runs.
    korr::testing::settle(1);
    EXPECT_FALSE(editor);
    EXPECT_EQ(grid->cellText(0, 0), String());
}

TEST_F(ModelGridInputTest, AGridThatGoesCancelsItsEditorThroughTheFactory)
{
    RecordingFactory factory;
    grid->setEditorFactory(&factory);
    grid->selectRow(1);
    ASSERT_NE(grid->editorFor(1, 0, false), nullptr);
    // A child window is destroyed at once, so the factory's call can be checked on the next line.
    // The model is alive here and can be passed, and no transfer means the value was cancelled.
    grid->Destroy();
    ASSERT_EQ(factory.destroyed.size(), 1u);
    EXPECT_EQ(factory.destroyed[0].model, model.get());
    EXPECT_EQ(factory.transfers, 0);
}

TEST_F(ModelGridInputTest, DropIndicatorsDrawOverTheCells)
{
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // Reads the back buffer and not the screen, so the result does not depend on what covers the
    // frame. The view is not scrolled, so grid positions are also image positions.
    const auto pixel = [&](int x, int y) {
        const wxImage image = grid->backBufferImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The insertion mark is a line along the top edge of row 2. Ten pixels lower, inside the row,
    // the cell keeps its own colour.
    grid->setDropInsert(wholeRow(*model, 2), true);
    drawNow();
    const wxRect row2 = grid->rowRect(2);
    EXPECT_EQ(pixel(10, row2.GetTop()), highlight);
    EXPECT_NE(pixel(10, row2.GetTop() + 10), highlight);

    grid->clearDropIndicators();
    grid->setDropOnto(model->index(3, 1));
    drawNow();
    const wxRect cell = grid->cellRect(3, 1);
    EXPECT_EQ(pixel(cell.x + 10, cell.y), highlight);
    // The earlier line is gone as well, so clearing the indicators repaints the place where the
    // old one was.
    EXPECT_NE(pixel(10, row2.GetTop()), highlight);

    grid->clearDropIndicators();
    drawNow();
    EXPECT_NE(pixel(cell.x + 10, cell.y), highlight);
}

TEST_F(ModelGridInputTest, ModelColoursDimWithTheDisabledGrid)
{
    struct Coloured : CheckListModel
    {
        bool colour(const ModelIndex&, int role, RgbaColour& colour) const override
        {
            // False means the model has no colour for the role, which leaves the choice to the
            // grid. Only the background is given here.
            if (role != BackgroundColourRole)
                return false;
            colour = RgbaColour{200, 0, 0, 255};
            return true;
        }
    };
    RCPtr<Coloured> coloured(new Coloured);
    coloured->rows = model->rows;
    grid->setModel(coloured.get());
    wxMemoryDC dc;
    GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 50, 20), 1, 0, 0);
    wxColour background;
    wxColour text;
    grid->cellColours(info, background, text);
    EXPECT_EQ(background, wxColour(200, 0, 0));

    grid->Enable(false);
    grid->cellColours(info, background, text);
    const wxColour dimmed = grid->colour(AbstractGrid::kDimmedBackground).toWxColour();
    // The disabled grid takes the middle between the model's colour and its own dimmed background,
    // channel by channel. The model's green is 0, so half of the dimmed green remains.
    EXPECT_EQ(background.Red(), (200 + dimmed.Red()) / 2);
    EXPECT_EQ(background.Green(), dimmed.Green() / 2);
}

TEST_F(ModelGridInputTest, RightPressesAndTheContextMenu)
{
    grid->setSelectionMode(4);
    click(1);
    click(3, wxMOD_CONTROL);
    const std::vector<int> both{1, 3};
    // On a selected row the selection stays; elsewhere the row is selected.
    send(wxEVT_RIGHT_DOWN, at(3, 0));
    send(wxEVT_RIGHT_UP, at(3, 0));
    EXPECT_EQ(selectedRows(grid), both);
    send(wxEVT_RIGHT_DOWN, at(4, 0));
    send(wxEVT_RIGHT_UP, at(4, 0));
    EXPECT_EQ(selectedRows(grid), std::vector<int>{4});
    grid->rightClickSelects = false;
    // With the switch off, a right press on the unselected row 2 leaves row 4 selected.
    send(wxEVT_RIGHT_DOWN, at(2, 0));
    send(wxEVT_RIGHT_UP, at(2, 0));
    EXPECT_EQ(selectedRows(grid), std::vector<int>{4});

    std::vector<int> asked;
    wxPoint askedAt;
    grid->contextMenuRequested.connect([&](ModelIndex index) { asked.push_back(index.row()); });
    grid->contextMenuRequestedAt.connect([&](ModelIndex index, wxPoint p) {
        asked.push_back(index.row());
        askedAt = p;
    });
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, grid->GetId(), wxPoint(30, 40));
    menu.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(menu);
    // One event sends both signals, each with the selected row 4. The second also passes the
    // event's position on unchanged.
    EXPECT_EQ(asked, (std::vector<int>{4, 4}));
    EXPECT_EQ(askedAt, wxPoint(30, 40));
}

TEST_F(ModelGridInputTest, ClickedOnPressOrOnRelease)
{
    std::vector<std::string> seen;
    grid->clicked.connect(
        [&](ModelIndex index) { seen.push_back("clicked " + std::to_string(index.row())); });
    grid->rootClicked.connect(
        [&](ModelIndex index) { seen.push_back("root " + std::to_string(index.row())); });
    send(wxEVT_LEFT_DOWN, at(2, 0));
    // By default both signals come with the press, the view's index before the root's. The release
    // then adds nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"clicked 2", "root 2"}));
    send(wxEVT_LEFT_UP, at(2, 0));
    EXPECT_EQ(seen.size(), 2u);

    seen.clear();
    // Moves both signals to the release and keeps their order.
    grid->clickedOnRelease = true;
    send(wxEVT_LEFT_DOWN, at(4, 0));
    EXPECT_TRUE(seen.empty());
    send(wxEVT_LEFT_UP, at(4, 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"clicked 4", "root 4"}));
}

// An editor that stays open across a selection change moves to the new
// current row and keeps its place on the screen: the rows scroll under it.
TEST_F(ModelGridInputTest, AKeptEditorFollowsTheSelection)
{
    RCPtr<CheckListModel> tall = makeModel(100);
    grid->setModel(tall.get());
    RecordingFactory factory;
    grid->setEditorFactory(&factory);
    bool keepOpen = true;
    // The handler answers through the reference keep. It reads keepOpen at each closing, so the
    // test can later let the editor go without connecting again.
    const SignalConnectionTemporary keeping = grid->editorClosing.connect(
        [&](wxWindow*, CloseEditorAction, bool& keep, bool&) { keep = keepOpen; });
    korr::testing::settle(1);
    grid->selectRow(3);
    wxWindow* editor = grid->editorFor(3, 1, false);
    ASSERT_NE(editor, nullptr);
    const wxPoint before = editor->GetPosition();
    const int scrolled = grid->viewStart().y;

    grid->selectRow(5);
    EXPECT_EQ(grid->editor(), editor);
    EXPECT_EQ(grid->editedRow(), 5);
    EXPECT_EQ(grid->editedColumn(), 1);
    EXPECT_EQ(editor->GetPosition(), before);
    // The editor went from row 3 to row 5 without moving on the screen, so the rows scrolled by
    // two heights, 40 pixels.
    EXPECT_EQ(grid->viewStart().y, scrolled + 2 * 20);
    // Otherwise the handler would ask to keep the editor open at endEdit() too.
    keepOpen = false;
    grid->endEdit();
    EXPECT_EQ(grid->editor(), nullptr);
    keeping.disconnect();
}

// Rows that a sorting proxy moves keep their selection with
// restoreRootSelection; without it the selection stays on the view's row.
TEST_F(ModelGridInputTest, RestoringTheRootSelectionFollowsMovedRows)
{
    RCPtr<ModelProxySort> sorted(new ModelProxySort);
    sorted->setSourceModel(model.get());
    sorted->setSort(0, ModelSortMode::Ascending);
    grid->setModel(sorted.get());
    // The first pass renames root row 0 to "9". The second finds "1" on top, renames it to "8",
    // and root row 2 moves up into view row 0, so the kept view row now means another root row.
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        grid->restoreRootSelection = restore;
        grid->selectRow(0);
        const int source = grid->rootSelection().first().row();
        model->rows[static_cast<std::size_t>(source)].name = restore ? "9" : "8";
        // The name was written directly into the row, so the proxy learns of it and sorts again
        // only through this signal.
        model->emitChanged(ModelSelection(model->index(source, 0)));
        if (restore) {
            // "9" sorts last: the same root row, now shown at the bottom.
            EXPECT_EQ(selectedRows(grid), std::vector<int>{5});
            EXPECT_EQ(grid->rootSelection().first().row(), source);
        } else {
            EXPECT_EQ(selectedRows(grid), std::vector<int>{0});
            EXPECT_NE(grid->rootSelection().first().row(), source);
        }
    }
}

// Cell selections: a press selects the cell; Ctrl toggles cells, or whole
// rows while the selection holds whole rows.
TEST_F(ModelGridInputTest, CtrlTogglesCellsOrTheRowsOfARowSelection)
{
    grid->setSelectionUnit(0);
    grid->setSelectionMode(4);
    // Row 1, column 1. The plain click sets one cell and the Ctrl click adds (2, 0), a cell in
    // another column, so neither a range nor a whole row arises.
    click(1, 0, 1);
    click(2, wxMOD_CONTROL, 0);
    std::vector<std::pair<int, int>> cells;
    for (const ModelIndex& index : grid->selection())
        cells.push_back({index.row(), index.column()});
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}}));

    // From here the selection holds a whole row. Ctrl on cell (3, 1) therefore adds (3, -1), since
    // cells and rows are not mixed in one selection.
    grid->setSelection(ModelSelection(wholeRow(*model, 1)));
    click(3, wxMOD_CONTROL, 1);
    cells.clear();
    for (const ModelIndex& index : grid->selection())
        cells.push_back({index.row(), index.column()});
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, -1}, {3, -1}}));
}

// Delete removes the selected rows through the model; selected rows that
// are gone leave the selection.
TEST_F(ModelGridInputTest, DeleteRemovesTheSelectedRows)
{
    grid->setSelectionMode(4);
    click(1);
    click(5, wxMOD_CONTROL);
    key(WXK_DELETE);
    // Rows 1 and 5 of six are removed, which leaves "0", "2", "3" and "4".
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(model->rows[1].name, "2");
    // Row 1 now shows "2"; row 5 is gone and no longer selected.
    EXPECT_EQ(selectedRows(grid), std::vector<int>{1});
    // No stored root index may point past the four rows left, or later reads through the selection
    // would ask for a row that is gone.
    for (const ModelIndex& index : grid->rootSelection())
        EXPECT_LT(index.row(), 4);
}
