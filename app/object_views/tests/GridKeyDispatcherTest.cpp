// The key scheme of the calibration grids: which delegate operation each key
// and modifier combination reaches, the step kinds in Fine and Coarse mode,
// and which keys are passed on.
#include "app/object_views/GridKeyDispatcher.h"

#include "app/object_views/IKbdDelegate.h"
#include "app/value_editors/EditMode.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/event.h>

using namespace korr;

namespace grid_key_dispatcher_test {

// Records the last call as text; answers `answer`.
struct RecordingDelegate : IKbdDelegate
{
    // Holds just the latest call, so a test that expects no call must clear it first.
    std::string last;
    bool answer = true;
    // False stands for no open editor, which lets Escape go on to clearSelection().
    bool cancelAnswer = false;
    int navigations = 0;
    bool forward = false;

    bool record(const std::string& call)
    {
        last = call;
        return answer;
    }
    // Builds the text the tables compare with, such as "copyFill(0,-1)" for one row up.
    static std::string xy(const char* name, int dx, int dy)
    {
        return std::string(name) + "(" + std::to_string(dx) + "," + std::to_string(dy) + ")";
    }
    bool extendSelection(int dx, int dy) override { return record(xy("extendSelection", dx, dy)); }
    bool moveSelection(int dx, int dy) override { return record(xy("moveSelection", dx, dy)); }
    bool moveCursor(int dx, int dy) override { return record(xy("moveCursor", dx, dy)); }
    bool copyFill(int dx, int dy) override { return record(xy("copyFill", dx, dy)); }
    bool extendSelectionToEdge(int dx, int dy) override
    {
        return record(xy("extendSelectionToEdge", dx, dy));
    }
    bool moveCursorToEdge(int dx, int dy) override
    {
        return record(xy("moveCursorToEdge", dx, dy));
    }
    bool stepValue(int direction, int kind, bool scaled) override
    {
        return record("stepValue(" + std::to_string(direction) + "," + std::to_string(kind) + "," +
                      (scaled ? "scaled" : "raw") + ")");
    }
    bool clearSelection() override { return record("clearSelection"); }
    bool startEdit(const String& text, wxWindow**) override
    {
        return record("startEdit(\"" + text.toUtf8() + "\")");
    }
    bool cancelEdit() override
    {
        // Recorded only when it succeeds. A declined cancel leaves the previous text in place, so
        // the tests can tell it from a real one.
        if (cancelAnswer)
            last = "cancelEdit";
        return cancelAnswer;
    }
    void navigate(wxNavigationKeyEvent& event) override
    {
        // Counted apart from `last`, because navigate() returns nothing and the event's direction
        // is what matters.
        ++navigations;
        forward = event.GetDirection();
    }
    wxWindow* currentCellPosition(wxRect&) override { return nullptr; }
};

// Short names keep the tables below readable; the values are combined with | and tested with &.
constexpr int A = GridKeyDispatcher::kAlt;
constexpr int C = GridKeyDispatcher::kCtrl;
constexpr int S = GridKeyDispatcher::kShift;

TEST(GridKeyDispatcher, KeysReachTheirOperations)
{
    struct Case
    {
        int key;
        int modifiers;
        wchar_t character;
        const char* expected;
    };
    // For the arrows one modifier alone chooses the operation: Shift extends, Ctrl moves the
    // selection, Alt copies. The two combinations listed, Ctrl + Shift and Alt + Shift, act like
    // no modifier and move the cursor. Home and End work along the row, or along the column with
    // Ctrl. Typed keys start an edit with their character, taken from the key code where the
    // character is 0. The step keys with Ctrl ask for raw steps although the dispatcher is set to
    // scaled.
    const Case cases[] = {
        {WXK_RIGHT, S, 0, "extendSelection(1,0)"},
        {WXK_RIGHT, C | S, 0, "moveCursor(1,0)"},
        {WXK_LEFT, C, 0, "moveSelection(-1,0)"},
        {WXK_UP, A, 0, "copyFill(0,-1)"},
        {WXK_DOWN, 0, 0, "moveCursor(0,1)"},
        {WXK_DOWN, A | S, 0, "moveCursor(0,1)"},
        {WXK_END, C, 0, "moveCursorToEdge(0,1)"},
        {WXK_HOME, C | S, 0, "extendSelectionToEdge(0,-1)"},
        {WXK_HOME, S, 0, "extendSelectionToEdge(-1,0)"},
        {WXK_END, 0, 0, "moveCursorToEdge(1,0)"},
        {WXK_HOME, A, 0, "moveCursorToEdge(-1,0)"},
        {WXK_NUMPAD7, 0, 0, "startEdit(\"7\")"},
        {'A', 0, L'a', "startEdit(\"a\")"},
        {'5', 0, 0, "startEdit(\"5\")"},
        {WXK_RETURN, 0, 0, "startEdit(\"\")"},
        {WXK_NUMPAD_ENTER, 0, 0, "startEdit(\"\")"},
        {WXK_F2, 0, 0, "startEdit(\"\")"},
        {'+', C, 0, "stepValue(1,2,raw)"},
        {'+', 0, 0, "stepValue(1,0,scaled)"},
        {'=', S, 0, "stepValue(1,1,scaled)"},
        {'}', A, 0, "stepValue(1,0,scaled)"},
        {WXK_NUMPAD_SUBTRACT, 0, 0, "stepValue(-1,0,scaled)"},
        {'_', 0, 0, "stepValue(-1,0,scaled)"},
        {'{', C, 0, "stepValue(-1,2,raw)"},
        {WXK_ESCAPE, 0, 0, "clearSelection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new pair for each case, so no text recorded by an earlier key can satisfy the
        // comparison.
        RecordingDelegate delegate;
        GridKeyDispatcher dispatcher(&delegate);
        dispatcher.setScaled(true);
        EXPECT_TRUE(dispatcher.dispatch(c.key, c.modifiers, c.character, false));
        EXPECT_EQ(delegate.last, c.expected);
    }
}

TEST(GridKeyDispatcher, CoarseModeShiftsTheStepKinds)
{
    struct Case
    {
        int modifiers;
        bool coarse;
        int kind;
    };
    // Coarse mode turns the plain key from kind 0 to 1, Ctrl from 2 to 0 and Ctrl + Shift from 0
    // to 1; Shift alone stays at 1 in both modes.
    const Case cases[] = {
        {C, false, 2}, {C, true, 0}, {0, false, 0},     {0, true, 1},
        {S, false, 1}, {S, true, 1}, {C | S, false, 0}, {C | S, true, 1},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace prints the modifier bits and the mode of the one
        // that failed.
        SCOPED_TRACE(::testing::Message() << c.modifiers << " coarse " << c.coarse);
        EXPECT_EQ(GridKeyDispatcher::stepKind(c.modifiers, c.coarse), c.kind);
    }
}

TEST(GridKeyDispatcher, UnhandledKeysArePassedOn)
{
    RecordingDelegate delegate;
    GridKeyDispatcher dispatcher(&delegate);
    // The casts give the list a single element type; a braced list mixing key-code enumerators and
    // characters would not deduce one.
    for (int key : {int(WXK_MULTIPLY), int(WXK_NUMPAD_MULTIPLY), int(WXK_SEPARATOR),
                    int(WXK_NUMPAD_SEPARATOR), int(WXK_F5), int('*'), int(WXK_TAB)}) {
        SCOPED_TRACE(key);
        delegate.last.clear();
        EXPECT_FALSE(dispatcher.dispatch(key, 0, 0, false));
        // An empty text shows that no recorded operation was tried, which a false result alone
        // does not: a refusing delegate gives false too.
        EXPECT_EQ(delegate.last, "");
    }
    // The delegate declines: the key is not handled either.
    delegate.answer = false;
    EXPECT_FALSE(dispatcher.dispatch(WXK_RIGHT, 0, 0, false));
    // The call did reach the delegate; its refusal is what dispatch() returns.
    EXPECT_EQ(delegate.last, "moveCursor(1,0)");
    // Without a delegate nothing is handled.
    GridKeyDispatcher none;
    EXPECT_FALSE(none.dispatch(WXK_RIGHT, 0, 0, false));
}

TEST(GridKeyDispatcher, EscapeClosesTheEditorFirstAndPassesTheKeyOn)
{
    RecordingDelegate delegate;
    GridKeyDispatcher dispatcher(&delegate);
    delegate.cancelAnswer = true;
    // The result is false although the editor was closed, so the same key press still travels on.
    // The selection is not touched by this press.
    EXPECT_FALSE(dispatcher.dispatch(WXK_ESCAPE, 0, 0, false));
    EXPECT_EQ(delegate.last, "cancelEdit");
    delegate.cancelAnswer = false;
    // With nothing to cancel, the next Escape clears the selection and counts as handled.
    EXPECT_TRUE(dispatcher.dispatch(WXK_ESCAPE, 0, 0, false));
    EXPECT_EQ(delegate.last, "clearSelection");
}

// Builds a key-down event by hand. It carries a key code and modifiers but no character, so the
// dispatcher has to work out the text of a letter from these alone.
wxKeyEvent keyDown(int code, int modifiers)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    // wxWidgets offers the key code as a public member, so it is assigned directly.
    event.m_keyCode = code;
    event.SetShiftDown(modifiers & S);
    event.SetControlDown(modifiers & C);
    event.SetAltDown(modifiers & A);
    return event;
}

// Runs whole events through the handlers, where a skipped event is one passed on. The delegate is
// shared by all steps, so `last` and `navigations` carry over and the order of the steps matters.
TEST(GridKeyDispatcher, KeyEventsAreSkippedUnlessHandledAndFollowTheEditMode)
{
    RecordingDelegate delegate;
    GridKeyDispatcher dispatcher(&delegate);

    // Letter key codes are upper case, so the case of the text follows Shift: 'A' without it
    // starts an edit with "a", with it "A".
    wxKeyEvent letter = keyDown('A', 0);
    dispatcher.onKey(letter);
    EXPECT_EQ(delegate.last, "startEdit(\"a\")");
    EXPECT_FALSE(letter.GetSkipped());

    wxKeyEvent shifted = keyDown('A', S);
    dispatcher.onKeyDown(shifted);
    EXPECT_EQ(delegate.last, "startEdit(\"A\")");

    wxKeyEvent star = keyDown(WXK_NUMPAD_MULTIPLY, 0);
    dispatcher.onKey(star);
    EXPECT_TRUE(star.GetSkipped());

    // A refusal by the delegate must show up as a skipped event, just like a key without an
    // operation.
    delegate.answer = false;
    wxKeyEvent refused = keyDown(WXK_LEFT, 0);
    dispatcher.onKey(refused);
    EXPECT_TRUE(refused.GetSkipped());
    delegate.answer = true;

    // Tab and Shift + Tab become navigation events, and are still passed on.
    wxKeyEvent tab = keyDown(WXK_TAB, 0);
    dispatcher.onKey(tab);
    EXPECT_EQ(delegate.navigations, 1);
    EXPECT_TRUE(delegate.forward);
    EXPECT_TRUE(tab.GetSkipped());
    wxKeyEvent backTab = keyDown(WXK_TAB, S);
    dispatcher.onKey(backTab);
    EXPECT_EQ(delegate.navigations, 2);
    EXPECT_FALSE(delegate.forward);
    // With Ctrl held, Tab is no navigation key here: the count stays at 2.
    wxKeyEvent ctrlTab = keyDown(WXK_TAB, C);
    dispatcher.onKey(ctrlTab);
    EXPECT_EQ(delegate.navigations, 2);

    wxKeyEvent fine = keyDown('+', C);
    dispatcher.onKey(fine);
    EXPECT_EQ(delegate.last, "stepValue(1,2,raw)");
    {
        // The hook answers "coarse" until the end of this block. The same Ctrl + plus now gives
        // kind 0 instead of 2, which shows that the mode is read for each key and not kept from
        // construction.
        ScopedHook<EditModeQueryHook> coarse([] { return true; });
        EXPECT_TRUE(isCoarseEditMode());
        wxKeyEvent again = keyDown('+', C);
        dispatcher.onKey(again);
        EXPECT_EQ(delegate.last, "stepValue(1,0,raw)");
    }
    // Leaving the block took the hook away again, so later tests do not inherit coarse mode.
    EXPECT_FALSE(isCoarseEditMode());
}

} // namespace grid_key_dispatcher_test
