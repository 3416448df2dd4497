// The grid's mouse and keyboard handling and its in-place editor, driven by
// synthetic events on the viewport (and, for type-to-edit, real keys through
// the display): the editing triggers of the behaviour flags, the keys, Tab
// between controls and cells, resize grips, hover, drag selection, the
// editor's lifecycle and a slot that destroys the grid mid-event.
#include "gui/grids/AbstractGrid.h"

#include "core/models/model/ModelEditorHost.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxis.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

using Cell = std::pair<int, int>; // (row, column)

// An editor that counts the transfers of its value and, on Return, closes
// itself through its host from inside its own key handler.
class TestEditor : public wxTextCtrl
{
public:
    TestEditor(wxWindow* parent, ModelEditorHost* host) : wxTextCtrl(parent, wxID_ANY), host_(host)
    {
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_RETURN && host_) {
                host_->closeEditor(CloseEditorAction::Accept);
                return;
            }
            event.Skip();
        });
    }
    bool TransferDataFromWindow() override
    {
        ++transfers;
        return true;
    }
    int transfers = 0;

private:
    ModelEditorHost* host_;
};

// Five rows of three 50-pixel columns, 20 pixels high. The selection is a
// set of cells; every hook the input code calls is recorded.
class InputGrid : public AbstractGrid
{
public:
    explicit InputGrid(wxWindow* parent) : AbstractGrid(parent)
    {
        setDefaultColumnWidth(50);
        setColumnCount(3);
        setUniformRowHeight(20);
        setRowCount(5);
        for (int c = 0; c < 3; ++c)
            columnAxis().setResizable(c, true);
    }

    String cellText(int row, int column) override
    {
        return String(std::to_string(row) + ":" + std::to_string(column));
    }
    String cellTextFor(int row, int column) override
    {
        if (row >= rowCount() || column >= columnCount())
            ++outOfRangeTexts;
        return AbstractGrid::cellTextFor(row, column);
    }
    bool isSelected(int row, int column) override { return selected.count({row, column}) > 0; }
    void setSelection(const ModelSelection& selection) override
    {
        selected.clear();
        for (const ModelIndex& index : selection)
            selected.insert({index.row(), index.column()});
        if (!selection.isEmpty())
            current = {selection.first().row(), selection.first().column()};
        selection_ = selection;
    }
    bool moveSelection(int dx, int dy) override
    {
        moves.push_back({dx, dy});
        return false;
    }
    void editCurrent(bool focus) override
    {
        ++editCurrentCalls;
        editorFor(current.first, current.second, focus);
    }
    bool canToggleCurrent() override { return toggles; }
    bool deleteSelection() override
    {
        ++deletes;
        return deleteAnswer;
    }
    void onDrag(GridCellEvent& event) override { drags.push_back({event.row, event.column}); }
    void drawCell(GridCellRenderInfo& info) override
    {
        drawn.push_back({info.row, info.column});
        AbstractGrid::drawCell(info);
    }

    // Opens the editor on a cell as a derived grid would.
    using AbstractGrid::onAutoScroll;
    using AbstractGrid::onFocusChanged;

    std::set<Cell> selected;
    Cell current{0, 0};
    std::vector<std::pair<int, int>> moves;
    std::vector<Cell> drags;
    std::vector<Cell> drawn;
    int editCurrentCalls = 0;
    int deletes = 0;
    bool deleteAnswer = false;
    bool toggles = false;
    int created = 0;
    int outOfRangeTexts = 0;
    TestEditor* lastEditor = nullptr;

protected:
    wxWindow* createEditorWindow(int, int) override
    {
        ++created;
        lastEditor = new TestEditor(viewport(), this);
        return lastEditor;
    }
};

class GridInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid input", wxPoint(40, 40), wxSize(400, 300));
        panel = new wxPanel(frame);
        before = new wxTextCtrl(panel, wxID_ANY, "before");
        grid = new InputGrid(panel);
        after = new wxTextCtrl(panel, wxID_ANY, "after");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(before);
        sizer->Add(grid, 1, wxEXPAND);
        sizer->Add(after);
        panel->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        panel->Layout();
        wxTheApp->SetTopWindow(frame);
        korr::testing::settle(1);
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::settle(1);
    }

    // A mouse event at viewport position (x, y); the left button is down
    // for presses, double clicks and `leftDown` motions.
    static wxMouseEvent mouse(wxEventType type, int x, int y, long time = 0, bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetTimestamp(time);
        event.m_leftDown = leftDown || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        return event;
    }
    void send(wxEventType type, int x, int y, long time = 0, bool leftDown = false)
    {
        wxMouseEvent event = mouse(type, x, y, time, leftDown);
        event.SetEventObject(grid->viewport());
        grid->viewport()->ProcessWindowEvent(event);
    }
    // The viewport position of the middle of a cell.
    static wxPoint at(int row, int column) { return {column * 50 + 25, row * 20 + 10}; }
    void press(int row, int column, long time = 0)
    {
        send(wxEVT_LEFT_DOWN, at(row, column).x, at(row, column).y, time);
    }
    void release(int row, int column, long time = 0)
    {
        send(wxEVT_LEFT_UP, at(row, column).x, at(row, column).y, time);
    }
    void doubleClick(int row, int column, long time)
    {
        const wxPoint p = at(row, column);
        send(wxEVT_LEFT_DOWN, p.x, p.y, time);
        send(wxEVT_LEFT_UP, p.x, p.y, time + 1);
        send(wxEVT_LEFT_DCLICK, p.x, p.y, time + 2);
        send(wxEVT_LEFT_UP, p.x, p.y, time + 3);
    }
    // True when the key was consumed (not skipped).
    bool key(int code, int modifiers = wxMOD_NONE, wxEventType type = wxEVT_KEY_DOWN)
    {
        wxKeyEvent event = korr::testing::keyEvent(type);
        event.m_keyCode = code;
        if (code >= 32 && code < 127)
            event.m_uniChar = code;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.SetEventObject(grid->viewport());
        return grid->viewport()->ProcessWindowEvent(event);
    }
    // Runs the GUI library's loop until the window has the focus.
    static bool focusIs(wxWindow* window)
    {
        return korr::testing::pumpUntil([&] {
            wxYield();
            return wxWindow::FindFocus() == window;
        });
    }
    // Paints what is pending and forgets what was drawn before.
    void paint()
    {
        grid->drawn.clear();
        paintKeeping();
    }
    // Paints what is pending, adding to what was drawn (paints may also have
    // run while events were pumped).
    void paintKeeping()
    {
        grid->viewport()->Refresh(false);
        grid->viewport()->Update();
    }
    bool drew(int row, int column) const
    {
        for (const Cell& cell : grid->drawn)
            if (cell == Cell{row, column})
                return true;
        return false;
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxTextCtrl* before = nullptr;
    wxTextCtrl* after = nullptr;
    InputGrid* grid = nullptr;
};

} // namespace

// Which gestures open an editor under which flags; a press that opens none
// closes the open editor, taking its value.
TEST_F(GridInputTest, EditingTriggersFollowTheFlags)
{
    const long dclickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) > 0
                              ? wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)
                              : 500;
    enum Gesture
    {
        Press,
        Click,
        DoubleClick,
        PressSoonAfterDoubleClick,
        PressLateAfter,
        Right
    };
    struct Case
    {
        const char* name;
        int flags;
        bool selected;
        Gesture gesture;
        bool opens;
    };
    const Case cases[] = {
        {"default: press on an unselected cell", 0x16, false, Press, false},
        {"default: press on a selected cell", 0x16, true, Press, true},
        {"default: double click", 0x16, false, DoubleClick, true},
        {"default: right press on a selected cell", 0x16, true, Right, false},
        {"0x01: any press", 0x01, false, Press, true},
        {"0x08: selected, soon after a double click", 0x08, true, PressSoonAfterDoubleClick, true},
        {"0x08: selected, too late", 0x08, true, PressLateAfter, false},
        {"0x08: unselected, soon after", 0x08, false, PressSoonAfterDoubleClick, false},
        {"0x08: the double click itself", 0x08, true, DoubleClick, false},
        {"0x20: click on an unselected cell", 0x20, false, Click, true},
        {"0x40: click on an unselected cell", 0x40, false, Click, false},
        {"0x40: click on a selected cell", 0x40, true, Click, true},
        {"0x10 alone: no mouse gesture", 0x10, true, DoubleClick, false},
    };
    long time = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->closeEditor(CloseEditorAction::Cancel);
        grid->setFlags(c.flags);
        grid->selected.clear();
        if (c.selected)
            grid->selected.insert({1, 1});
        time += 10 * dclickMs;
        switch (c.gesture) {
        case Press:
            press(1, 1, time);
            release(1, 1, time + 1);
            break;
        case Click:
            press(1, 1, time);
            release(1, 1, time + 1);
            break;
        case DoubleClick:
            doubleClick(1, 1, time);
            break;
        case PressSoonAfterDoubleClick:
        case PressLateAfter: {
            // The double click on another cell of the same grid, then a
            // press back near it (within the distance) on the cell.
            doubleClick(1, 1, time);
            grid->closeEditor(CloseEditorAction::Cancel);
            const long later =
                time + 2 + (c.gesture == PressLateAfter ? dclickMs + 1 : dclickMs / 2);
            send(wxEVT_LEFT_DOWN, at(1, 1).x + 1, at(1, 1).y, later);
            send(wxEVT_LEFT_UP, at(1, 1).x + 1, at(1, 1).y, later + 1);
            break;
        }
        case Right:
            send(wxEVT_RIGHT_DOWN, at(1, 1).x, at(1, 1).y, time);
            send(wxEVT_RIGHT_UP, at(1, 1).x, at(1, 1).y, time + 1);
            break;
        }
        EXPECT_EQ(grid->editor() != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(grid->editedRow(), 1);
            EXPECT_EQ(grid->editedColumn(), 1);
            EXPECT_TRUE(grid->editor()->IsShown());
        }
    }

    // A press elsewhere that opens nothing closes the editor with Accept.
    grid->setFlags(0x16);
    grid->selected = {{1, 1}};
    press(1, 1, time += 10 * dclickMs);
    release(1, 1, time + 1);
    ASSERT_NE(grid->editor(), nullptr);
    TestEditor* editor = grid->lastEditor;
    press(3, 0, time + 2 * dclickMs);
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(editor->transfers, 1);
    EXPECT_FALSE(editor->IsShown());

    // A click with two cells selected opens nothing under 0x20.
    grid->setFlags(0x20);
    ModelSelection two;
    two.add(ModelIndex(1, 1));
    two.add(ModelIndex(2, 1));
    grid->setSelection(two);
    press(1, 1, time + 4 * dclickMs);
    release(1, 1, time + 4 * dclickMs + 1);
    EXPECT_EQ(grid->editor(), nullptr);

    // A grid without rows has no cell to open an editor on.
    grid->setFlags(0x25);
    grid->setRowCount(0);
    const int created = grid->created;
    press(0, 0, time + 6 * dclickMs);
    release(0, 0, time + 6 * dclickMs + 1);
    doubleClick(0, 0, time + 8 * dclickMs);
    EXPECT_EQ(grid->created, created);
    EXPECT_EQ(grid->editor(), nullptr);
}

// The key table: what is consumed, what goes on, what it calls.
TEST_F(GridInputTest, KeysAreConsumedOrGoOnAsTheTableSays)
{
    struct Case
    {
        const char* name;
        int flags;
        int code;
        bool deleteAnswer;
        bool consumed;
        int editCurrentCalls;
        int moves;
        int deletes;
    };
    const Case cases[] = {
        {"Right although moveSelection answers false", 0x16, WXK_RIGHT, false, true, 0, 1, 0},
        {"keypad Up", 0x16, WXK_NUMPAD_UP, false, true, 0, 1, 0},
        {"Return with 0x10", 0x10, WXK_RETURN, false, true, 1, 0, 0},
        {"F2 with 0x10", 0x10, WXK_F2, false, true, 1, 0, 0},
        {"Return without 0x10", 0x06, WXK_RETURN, false, false, 0, 0, 0},
        {"Delete that deletes", 0x16, WXK_DELETE, true, true, 0, 0, 1},
        {"Back that deletes nothing", 0x16, WXK_BACK, false, false, 0, 0, 1},
        {"a letter without type-to-edit", 0x16, 'A', false, false, 0, 0, 0},
        {"a letter with type-to-edit", 0x80, 'A', false, false, 1, 0, 0},
        {"Ctrl alone with type-to-edit", 0x80, WXK_CONTROL, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->closeEditor(CloseEditorAction::Cancel);
        grid->setFlags(c.flags);
        grid->deleteAnswer = c.deleteAnswer;
        grid->editCurrentCalls = 0;
        grid->moves.clear();
        grid->deletes = 0;
        EXPECT_EQ(key(c.code), c.consumed);
        EXPECT_EQ(grid->editCurrentCalls, c.editCurrentCalls);
        EXPECT_EQ(static_cast<int>(grid->moves.size()), c.moves);
        EXPECT_EQ(grid->deletes, c.deletes);
    }
    grid->moves.clear();
    key(WXK_LEFT);
    key(WXK_DOWN);
    EXPECT_EQ(grid->moves, (std::vector<std::pair<int, int>>{{-1, 0}, {0, 1}}));

    // Back/Delete off: Delete is any other key.
    grid->setBackDeleteDeletes(false);
    grid->deletes = 0;
    EXPECT_FALSE(key(WXK_DELETE));
    EXPECT_EQ(grid->deletes, 0);
}

// Escape in the editor drops its value; with type-to-edit it does not open
// the editor again.
TEST_F(GridInputTest, EscapeCancelsTheEditor)
{
    std::vector<CloseEditorAction> actions;
    grid->editorClosing.connect(
        [&](wxWindow*, CloseEditorAction action, bool&, bool&) { actions.push_back(action); });
    for (int flags : {0x16, 0x96}) {
        SCOPED_TRACE(flags);
        grid->setFlags(flags);
        actions.clear();
        ASSERT_NE(grid->editorFor(2, 1, true), nullptr);
        TestEditor* editor = grid->lastEditor;
        editor->ChangeValue("typed");
        // The editor's char hook goes up to the viewport.
        wxKeyEvent hook = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
        hook.m_keyCode = WXK_ESCAPE;
        hook.SetEventObject(editor);
        hook.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        editor->ProcessWindowEvent(hook);
        EXPECT_EQ(grid->editor(), nullptr);
        EXPECT_EQ(editor->transfers, 0);
        EXPECT_EQ(actions, std::vector<CloseEditorAction>{CloseEditorAction::Cancel});

        // Escape on the grid itself closes an open editor the same way.
        ASSERT_NE(grid->editorFor(2, 1, true), nullptr);
        const int calls = grid->editCurrentCalls;
        key(WXK_ESCAPE);
        EXPECT_EQ(grid->editor(), nullptr);
        EXPECT_EQ(grid->editCurrentCalls, calls);
    }

    // The grid's window closing cancels the editor; the close goes on.
    ASSERT_NE(grid->editorFor(1, 1, true), nullptr);
    TestEditor* editor = grid->lastEditor;
    editor->ChangeValue("typed");
    actions.clear();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, grid->GetId());
    close.SetEventObject(grid);
    EXPECT_FALSE(grid->GetEventHandler()->ProcessEvent(close));
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(editor->transfers, 0);
    EXPECT_EQ(actions, std::vector<CloseEditorAction>{CloseEditorAction::Cancel});
}

// Tab and Shift+Tab move the focus between controls when the grid does not
// toggle its current cell; with an editor and toggling they move the editor,
// and the last cell keeps it.
TEST_F(GridInputTest, TabMovesTheFocusOrTheEditor)
{
    grid->viewport()->SetFocus();
    ASSERT_TRUE(focusIs(grid->viewport()));
    EXPECT_TRUE(key(WXK_TAB));
    EXPECT_TRUE(focusIs(after));
    grid->viewport()->SetFocus();
    ASSERT_TRUE(focusIs(grid->viewport()));
    EXPECT_TRUE(key(WXK_TAB, wxMOD_SHIFT));
    EXPECT_TRUE(focusIs(before));

    grid->toggles = true;
    struct Case
    {
        Cell from;
        int modifiers;
        Cell to;
    };
    const Case cases[] = {
        {{0, 0}, wxMOD_NONE, {0, 1}},  {{0, 2}, wxMOD_NONE, {1, 0}}, {{1, 0}, wxMOD_SHIFT, {0, 2}},
        {{0, 0}, wxMOD_SHIFT, {0, 0}}, {{4, 2}, wxMOD_NONE, {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.first << "," << c.from.second);
        grid->closeEditor(CloseEditorAction::Cancel);
        wxWindow* editor = grid->editorFor(c.from.first, c.from.second, true);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(key(WXK_TAB, c.modifiers));
        EXPECT_EQ(Cell(grid->editedRow(), grid->editedColumn()), c.to);
        ASSERT_NE(grid->editor(), nullptr);
        if (c.to == c.from) {
            EXPECT_EQ(grid->editor(), editor);
        } else {
            EXPECT_NE(grid->editor(), editor);
            EXPECT_EQ(grid->selected, std::set<Cell>{c.to});
        }
    }

    // The navigation event of a Tab inside the editor moves it too.
    grid->closeEditor(CloseEditorAction::Cancel);
    ASSERT_NE(grid->editorFor(1, 1, true), nullptr);
    wxNavigationKeyEvent navigation;
    navigation.SetDirection(true);
    navigation.SetEventObject(grid->editor());
    grid->viewport()->ProcessWindowEvent(navigation);
    EXPECT_EQ(Cell(grid->editedRow(), grid->editedColumn()), Cell(1, 2));

    // Key-up of Tab is the grid's.
    EXPECT_TRUE(key(WXK_TAB, wxMOD_NONE, wxEVT_KEY_UP));
    EXPECT_FALSE(key('A', wxMOD_NONE, wxEVT_KEY_UP));
}

// Resize grips: the cursors, a 30-pixel drag with a signal on every step,
// the floor of 1 pixel and the minimum, and the guard at the axis start.
TEST_F(GridInputTest, ResizeGripsDragBordersWithTheirCursors)
{
    std::vector<std::pair<int, int>> resized;
    grid->columnResized.connect([&](int column, int width) { resized.push_back({column, width}); });

    send(wxEVT_MOTION, 48, 30);
    EXPECT_TRUE(grid->overColumnBorder());
    EXPECT_EQ(grid->viewportCursor(), wxCURSOR_SIZEWE);
    send(wxEVT_LEFT_DOWN, 48, 30);
    for (int x : {58, 68, 78})
        send(wxEVT_MOTION, x, 30, 0, true);
    send(wxEVT_LEFT_UP, 78, 30);
    EXPECT_EQ(grid->columnAxis().cellSize(0), 80.f);
    EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{0, 60}, {0, 70}, {0, 80}}));
    // The neighbour moved along, the press on the border was no cell press.
    EXPECT_EQ(grid->columnAxis().cellPosition(1), 80);

    // Far left: never below the minimum, or 1 without one.
    struct Floor
    {
        float minimum;
        float width;
    };
    for (const Floor& f : {Floor{10.f, 10.f}, Floor{0.f, 1.f}}) {
        SCOPED_TRACE(f.minimum);
        grid->setMinColumnWidth(f.minimum);
        send(wxEVT_MOTION, 78, 30);
        ASSERT_TRUE(grid->overColumnBorder());
        send(wxEVT_LEFT_DOWN, 78, 30);
        send(wxEVT_MOTION, -200, 30, 0, true);
        send(wxEVT_LEFT_UP, -200, 30);
        EXPECT_EQ(grid->columnAxis().cellSize(0), f.width);
        grid->setColWidth(0, 80);
    }

    // Away from the border the cursor is the viewport's own again.
    send(wxEVT_MOTION, 100, 30);
    EXPECT_FALSE(grid->overColumnBorder());
    EXPECT_EQ(grid->viewportCursor(), wxCURSOR_NONE);

    // A border closer than spacing + 3 to the start cannot be grabbed.
    grid->setMinColumnWidth(1);
    grid->setColWidth(0, 3);
    send(wxEVT_MOTION, 2, 30);
    EXPECT_FALSE(grid->overColumnBorder());
    grid->setColWidth(0, 50);

    // Rows: a resizable row axis gives the north-south cursor.
    grid->rowAxis().setResizable(0, true);
    std::vector<std::pair<int, int>> rows;
    grid->rowResized.connect([&](int row, int height) { rows.push_back({row, height}); });
    send(wxEVT_MOTION, 75, 38);
    EXPECT_TRUE(grid->overRowBorder());
    EXPECT_EQ(grid->viewportCursor(), wxCURSOR_SIZENS);
    send(wxEVT_LEFT_DOWN, 75, 38);
    send(wxEVT_MOTION, 75, 48, 0, true);
    send(wxEVT_LEFT_UP, 75, 48);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (std::pair<int, int>{1, 30}));
}

// The editor covers its cell's content rectangle and follows layout changes.
TEST_F(GridInputTest, TheEditorSitsOnItsCell)
{
    ASSERT_NE(grid->editorFor(2, 1, false), nullptr);
    EXPECT_EQ(grid->editor()->GetRect(), grid->cellRectInViewport(2, 1));
    grid->setColWidth(0, 80);
    EXPECT_EQ(grid->editor()->GetRect(), grid->cellRectInViewport(2, 1));
    EXPECT_EQ(grid->editor()->GetRect().x, 80);
}

// A slot of editorClosing that keeps the editor: it stays, and asking for
// another cell's editor answers the kept one.
TEST_F(GridInputTest, AKeptEditorStaysAndBlocksOthers)
{
    bool keep = true;
    grid->editorClosing.connect([&](wxWindow*, CloseEditorAction, bool& k, bool&) { k = keep; });
    wxWindow* editor = grid->editorFor(0, 0, true);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(grid->editorFor(3, 2, true), editor);
    EXPECT_EQ(Cell(grid->editedRow(), grid->editedColumn()), Cell(0, 0));
    grid->closeEditor(CloseEditorAction::Cancel);
    EXPECT_EQ(grid->editor(), editor);
    EXPECT_EQ(grid->created, 1);

    keep = false;
    wxWindow* other = grid->editorFor(3, 2, true);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, editor);
    EXPECT_EQ(Cell(grid->editedRow(), grid->editedColumn()), Cell(3, 2));
    // The same cell gives the same editor.
    EXPECT_EQ(grid->editorFor(3, 2, false), other);
}

// The editor closes itself: through its host from inside its key handler,
// or by its own close event. Either way the cell is repainted and the grid
// has the focus again; the window goes after the handling.
TEST_F(GridInputTest, AnEditorClosingItselfRepaintsItsCellAndReturnsTheFocus)
{
    for (bool byCloseEvent : {false, true}) {
        SCOPED_TRACE(byCloseEvent ? "close event" : "host from the key handler");
        ASSERT_NE(grid->editorFor(2, 1, true), nullptr);
        wxWeakRef<wxWindow> editor(grid->editor());
        ASSERT_TRUE(focusIs(editor));
        paint();
        grid->drawn.clear();
        const int transfersBefore = grid->lastEditor->transfers;
        if (byCloseEvent) {
            editor->Close();
        } else {
            wxKeyEvent enter = korr::testing::keyEvent(wxEVT_KEY_DOWN);
            enter.m_keyCode = WXK_RETURN;
            enter.SetEventObject(editor);
            editor->ProcessWindowEvent(enter);
            EXPECT_EQ(grid->lastEditor->transfers, transfersBefore + 1);
        }
        EXPECT_EQ(grid->editor(), nullptr);
        EXPECT_TRUE(focusIs(grid->viewport()));
        paintKeeping();
        EXPECT_TRUE(drew(2, 1));
        if (!byCloseEvent) {
            EXPECT_TRUE(korr::testing::pumpUntil([&] { return !editor; }));
        } else {
            editor->Destroy();
        }
    }

    // An editor destroyed by others is forgotten.
    ASSERT_NE(grid->editorFor(0, 0, true), nullptr);
    delete grid->editor();
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_NE(grid->editorFor(1, 0, true), nullptr);
}

// The viewport's tooltip follows the cell under the pointer; Page Down and
// Page Up scroll by a page and go on as any other key.
TEST_F(GridInputTest, TooltipFollowsTheCellAndPageKeysScroll)
{
    send(wxEVT_MOTION, at(3, 2).x, at(3, 2).y);
    EXPECT_EQ(grid->viewport()->GetToolTipText(), "3:2");
    send(wxEVT_MOTION, at(1, 0).x, at(1, 0).y);
    EXPECT_EQ(grid->viewport()->GetToolTipText(), "1:0");
    // Below the last row and right of the last column there is no cell.
    send(wxEVT_MOTION, at(1, 0).x, at(5, 0).y);
    send(wxEVT_MOTION, at(1, 3).x, at(1, 3).y);
    EXPECT_EQ(grid->outOfRangeTexts, 0);
    EXPECT_EQ(grid->viewport()->GetToolTipText(), "1:0");

    grid->setRowCount(200);
    const int page = grid->viewport()->GetClientSize().y;
    ASSERT_GT(page, 20);
    EXPECT_FALSE(key(WXK_PAGEDOWN));
    const int down = grid->viewStart().y;
    EXPECT_GE(down, page - 16);
    EXPECT_LE(down, page);
    EXPECT_FALSE(key(WXK_PAGEDOWN));
    EXPECT_GT(grid->viewStart().y, down);
    key(WXK_PAGEUP);
    key(WXK_PAGEUP);
    EXPECT_EQ(grid->viewStart().y, 0);
}

// Hover: entering and leaving repaint the cell, with selection unit 1 the
// whole row; cellState marks the hover row.
TEST_F(GridInputTest, HoverRepaintsTheCellOrTheWholeRow)
{
    grid->setHoverHighlighting(true);
    paint();
    send(wxEVT_MOTION, at(1, 1).x, at(1, 1).y);
    EXPECT_EQ(Cell(grid->hoverRow(), grid->hoverColumn()), Cell(1, 1));
    paint();
    EXPECT_EQ(grid->drawn, std::vector<Cell>{Cell(1, 1)});
    send(wxEVT_MOTION, at(2, 1).x, at(2, 1).y);
    paint();
    EXPECT_TRUE(drew(1, 1));
    EXPECT_TRUE(drew(2, 1));
    EXPECT_FALSE(drew(2, 0));

    grid->setSelectionUnit(1);
    send(wxEVT_MOTION, at(3, 0).x, at(3, 0).y);
    EXPECT_EQ(grid->cellState(3, 2) & AbstractGrid::kStateHover, AbstractGrid::kStateHover);
    paint();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(drew(3, c));
    }
    // Leaving the window repaints the row without the hover.
    send(wxEVT_LEAVE_WINDOW, at(3, 0).x, at(3, 0).y);
    EXPECT_EQ(Cell(grid->hoverRow(), grid->hoverColumn()), Cell(-1, -1));
    paint();
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(drew(3, c));
    EXPECT_EQ(grid->cellState(3, 2) & AbstractGrid::kStateHover, 0);
}

// Drag selection: plain, then with auto-scroll past the viewport's bottom.
TEST_F(GridInputTest, DragSelectionFollowsThePointerAndAutoScrolls)
{
    press(0, 0);
    send(wxEVT_MOTION, at(2, 1).x, at(2, 1).y, 0, true);
    send(wxEVT_MOTION, at(3, 2).x, at(3, 2).y, 0, true);
    release(3, 2);
    EXPECT_EQ(grid->drags, (std::vector<Cell>{{2, 1}, {3, 2}}));
    EXPECT_FALSE(grid->dragging());

    grid->setRowCount(100);
    grid->setDragWithAutoScroll(true);
    grid->drags.clear();
    press(1, 0);
    send(wxEVT_MOTION, at(2, 0).x, at(2, 0).y, 0, true);
    EXPECT_TRUE(grid->dragging());
    EXPECT_EQ(Cell(grid->dragRow(), grid->dragColumn()), Cell(2, 0));
    // Below the viewport: the auto-scroller steps the drag row on.
    const int below = grid->viewport()->GetClientSize().y + 40;
    send(wxEVT_MOTION, at(2, 1).x, below, 0, true);
    const int row = grid->dragRow();
    EXPECT_GT(row, 2);
    EXPECT_EQ(grid->dragColumn(), 1);
    grid->onAutoScroll(wxVERTICAL, 5);
    EXPECT_EQ(grid->dragRow(), row + 1);
    EXPECT_EQ(grid->drags.back(), Cell(row + 1, 1));
    EXPECT_TRUE(grid->isCellVisible(row + 1, 1));
    // Clamped at the cells.
    grid->onAutoScroll(wxHORIZONTAL, 1);
    grid->onAutoScroll(wxHORIZONTAL, 1);
    EXPECT_EQ(grid->dragColumn(), 2);

    // Left of the viewport the drag row follows the pointer; beyond a corner
    // only the auto-scroller moves the drag cell.
    const wxPoint start = grid->viewStart();
    int pointerRow = -1;
    grid->cellAt(start.x, start.y + 50, &pointerRow, nullptr);
    send(wxEVT_MOTION, -30, 50, 0, true);
    EXPECT_EQ(grid->dragRow(), pointerRow);
    EXPECT_EQ(grid->drags.back().first, pointerRow);
    const std::size_t dragsBefore = grid->drags.size();
    const int columnBefore = grid->dragColumn();
    send(wxEVT_MOTION, grid->viewport()->GetClientSize().x + 300, -300, 0, true);
    // At most the scroller's own first step on each axis.
    EXPECT_LE(grid->drags.size(), dragsBefore + 2);
    EXPECT_LE(std::abs(grid->dragColumn() - columnBefore), 1);

    wxMouseCaptureLostEvent lost;
    grid->viewport()->ProcessWindowEvent(lost);
    EXPECT_FALSE(grid->dragging());
    const int rowAfter = grid->dragRow();
    grid->onAutoScroll(wxVERTICAL, 1);
    EXPECT_EQ(grid->dragRow(), rowAfter);
}

// The focus leaving the grid closes the editor when the grid says so.
TEST_F(GridInputTest, FocusLossClosesTheEditorWhenAsked)
{
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        grid->setCloseEditorOnFocusLoss(close);
        ASSERT_NE(grid->editorFor(1, 1, true), nullptr);
        grid->onFocusChanged(nullptr, grid->editor());
        EXPECT_TRUE(grid->focusWithin());
        EXPECT_NE(grid->editor(), nullptr);
        grid->onFocusChanged(grid->editor(), after);
        EXPECT_FALSE(grid->focusWithin());
        EXPECT_EQ(grid->editor() == nullptr, close);
        EXPECT_EQ(grid->lastEditor->transfers, 0);
        grid->closeEditor(CloseEditorAction::Cancel);
    }
}

// A slot that destroys the grid stops the processing of the event at once.
TEST_F(GridInputTest, ProcessingStopsWhenASlotDestroyedTheGrid)
{
    enum Gesture
    {
        Press,
        Release,
        DoubleClick,
        EditorClosing
    };
    for (Gesture gesture : {Press, Release, DoubleClick, EditorClosing}) {
        SCOPED_TRACE(static_cast<int>(gesture));
        grid = new InputGrid(panel);
        grid->SetSize(300, 200);
        grid->setFlags(0x3f);
        grid->selected = {{1, 1}};
        GuardedPtr<AbstractGrid> alive(grid);
        const auto destroy = [&] { delete alive.get(); };
        grid->cellPressed.connect([&](GridCellEvent&) {
            if (gesture == Press)
                destroy();
        });
        grid->cellClicked.connect([&](GridCellEvent&) {
            if (gesture == Release)
                destroy();
        });
        grid->cellDoubleClicked.connect([&](GridCellEvent&) {
            if (gesture == DoubleClick)
                destroy();
        });
        grid->editorClosing.connect([&](wxWindow*, CloseEditorAction, bool&, bool&) {
            if (gesture == EditorClosing)
                destroy();
        });
        // Straight to the grid's handler: the viewport dies with the grid.
        const auto deliver = [&](wxEventType type, long time) {
            wxMouseEvent event = mouse(type, at(1, 1).x, at(1, 1).y, time);
            if (AbstractGrid* g = alive.get())
                g->onMouse(event);
        };
        if (gesture == EditorClosing) {
            ASSERT_NE(grid->editorFor(0, 0, false), nullptr);
        }
        deliver(wxEVT_LEFT_DOWN, 1);
        deliver(wxEVT_LEFT_UP, 2);
        deliver(wxEVT_LEFT_DCLICK, 3);
        deliver(wxEVT_LEFT_UP, 4);
        EXPECT_FALSE(alive.isValid());
        if (alive)
            delete alive.get();
    }
    grid = nullptr;
}

// Type-to-edit: a typed key opens the current cell's editor and reaches it
// through the display. Without a window manager the display gives keys to
// the window under the pointer.
TEST_F(GridInputTest, TypeToEditReplaysTheKeyIntoTheEditor)
{
    grid->setFlags(0x80);
    grid->current = {2, 1};
    // Away from where other tests leave their windows, on top.
    frame->Move(700, 560);
    frame->Raise();
    korr::testing::settle(1);
    {
        wxUIActionSimulator simulator;
        const wxRect rect = grid->viewport()->GetScreenRect();
        simulator.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    }
    grid->viewport()->SetFocus();
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return wxWindow::FindFocus() == grid->viewport();
    }));
    wxUIActionSimulator simulator;
    simulator.Char('x');
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return grid->lastEditor && grid->lastEditor->GetValue() == "x";
    }));
    EXPECT_EQ(grid->editor(), grid->lastEditor);
    EXPECT_EQ(Cell(grid->editedRow(), grid->editedColumn()), Cell(2, 1));
    EXPECT_EQ(grid->editCurrentCalls, 1);
    // The pointer goes where no test puts its windows, so that none gets
    // real pointer events from it.
    const wxSize screen = wxGetDisplaySize();
    simulator.MouseMove(screen.x - 1, screen.y - 1);
    korr::testing::settle(1);
}
