// The value changes of an option list over a real session: the step keys
// change each selected object once by its own increments, the percentage,
// absolute and function changes write the selected objects as one undo step
// whose writes the calibration announces together, the absolute amount is
// offered again in another list, and typing opens the Value cell's editor
// or, over several cells, the "Set value(s)" pop-up.
#include "app/item_lists/OptionGridPanels.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemListViews.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/value_editors/KnobDialog.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textentry.h>

#include <string>
#include <vector>

using namespace korr;

namespace item_grid_commands_test {

using txcore::OptionSelectGridPanel;

// Searches depth first and starts with the window itself, so a window that already bears the name
// is returned before its children are looked at. A null start gives null, and so does a name that
// is nowhere in the tree; the tests can therefore pass an editor straight in and assert on the
// result alone.
wxWindow* findNamed(wxWindow* under, const char* name)
{
    if (!under)
        return nullptr;
    if (under->GetName() == name)
        return under;
    for (wxWindow* child : under->GetChildren())
        if (wxWindow* found = findNamed(child, name))
            return found;
    return nullptr;
}

// Holds one option list with IdleMode in row 0 and FanMode in row 1, an undo history attached to
// the ECU, and a counter of the calibration's change signals. Tests compare history.rowCount()
// before and after a command to count undo steps, and announced to count how often the writes were
// reported.
class ItemGridCommands : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The two options exist before the base SetUp runs, so they are part of the definition by
        // the time the session is made from it. ecu is touched only after that call.
        idle = addOption("IdleMode", 0x20);
        fan = addOption("FanMode", 0x21);
        sessiontest::SessionTest::SetUp();
        ecu->setCommandHistory(&history);
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "item lists", wxPoint(0, 0), wxSize(480, 300));
        frame->Show();
        // The registrations come before the panel is made. They run again for every test in the
        // process, so repeating them has to be harmless.
        registerGridPanels();
        registerItemLists();
        panel = make();
        // Counts signals, not changed values: two options written together and announced once
        // raise the counter by 1.
        announcements = ecu->calibration()->calChanged.connect(
            [this](const std::vector<vellora::ChangeDetail>&) { ++announced; });
    }
    void TearDown() override
    {
        // The slot captures this, so it is cut before anything is torn down. The frame goes next
        // and takes its child panels with it, while the session they point to still exists; the
        // event pump then lets pending window work finish.
        announcements.disconnect();
        delete frame;
        korr::testing::pumpEvents();
        // history is a member of this class and is destroyed before the base fixture's members, so
        // the ECU must let go of it here.
        ecu->setCommandHistory(nullptr);
        sessiontest::SessionTest::TearDown();
    }
    // The offset counts from the start of the calibration. Each option gets an offset of its own,
    // so a write to one cannot show up in the other's value.
    vellora::Option* addOption(const char* name, std::uint32_t offset)
    {
        vellora::Option* option = vdf->createOption();
        option->setName(String(name));
        option->setAddress(sessiontest::kCalStart + offset, 1);
        return option;
    }
    // Can be called more than once in a test: AbsoluteChange makes a second list over the same
    // session and options. The frame is the parent and deletes the panels, so callers must not.
    OptionSelectGridPanel* make()
    {
        auto* list = new OptionSelectGridPanel(frame);
        list->setSession(session.get());
        list->SetSize(frame->GetClientSize());
        list->setOptions({idle, fan});
        return list;
    }
    // A starting value, kept out of the undo history.
    void set(vellora::Option* option, double value)
    {
        // Detaching the history keeps this write out of rowCount(), but the calibration's signal
        // stays connected. Tests that check announced therefore set it to 0 after their last call
        // to set().
        ecu->setCommandHistory(nullptr);
        EXPECT_TRUE(option->writeRaw(vellora::Var::ofDouble(value), vellora::SiteIndex{}, 1));
        ecu->setCommandHistory(&history);
    }
    // Reads the option itself rather than the text in the grid, so a check proves that the value
    // was really written.
    double value(vellora::Option* option)
    {
        return option->readScaled(vellora::SiteIndex{}).toDouble();
    }
    // The cells given as (row, column) pairs become the selection.
    void select(txcore::VdfItemGridPanel& list, std::vector<std::pair<int, int>> cells)
    {
        // Replaces the whole selection instead of adding to it. Two cells of one row are two
        // entries for the same object, which is what the step key test relies on.
        ModelSelection selection;
        for (const auto& [row, column] : cells)
            selection.select(ModelIndex(row, column));
        list.grid()->setSelection(selection);
    }
    void press(int key, bool shift = false, bool control = false)
    {
        // Hands the event straight to the grid's key handler, so the result does not depend on
        // which window has the focus or on the system delivering a key.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        event.m_controlDown = control;
        panel->grid()->onKeyDown(event);
    }

    // Declared in the fixture so that it outlasts the frame and panels, which TearDown deletes by
    // hand.
    CommandHistory history;
    wxFrame* frame = nullptr;
    OptionSelectGridPanel* panel = nullptr;
    vellora::Option* idle = nullptr;
    vellora::Option* fan = nullptr;
    int announced = 0;
    SignalConnectionTemporary announcements;
};

TEST_F(ItemGridCommands, StepKeysStepEachSelectedObjectOnceByItsIncrements)
{
    // An empty increment text stands for an attribute without a value, where the built-in step
    // applies. Every case starts from 10, so expected minus 10 is the step taken: "0x20" is read
    // as hexadecimal and gives 10 + 32 = 42.
    struct Case
    {
        const char* smallInc;
        const char* largeInc;
        bool shift;
        bool control;
        int key;
        double expected;
    };
    const Case cases[] = {
        {"", "", false, false, '+', 11},     // the small step of 1
        {"", "", true, false, '+', 26},      // the large step of 16
        {"5", "", false, false, '+', 15},    // "small_inc"
        {"5", "", true, false, '+', 26},     // "small_inc" leaves the large step
        {"5", "0x20", true, false, '+', 42}, // "large_inc"
        {"5", "", false, true, '+', 11},     // Ctrl: one count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.smallInc) + "/" + c.largeInc + " key " + char(c.key));
        // Both attributes are written in every round, even when empty, since the option is shared
        // by the cases and would otherwise keep the increment of the case before.
        idle->setAttribute(String("small_inc"), String(c.smallInc));
        idle->setAttribute(String("large_inc"), String(c.largeInc));
        set(idle, 10);
        set(fan, 10);
        // The Name and the Value cell of the first row.
        select(*panel, {{0, 0}, {0, 1}});
        // Taken after the starting values and the selection, so the difference below belongs to
        // the key press alone.
        const int steps = history.rowCount();
        press(c.key, c.shift, c.control);
        // Two cells of the same object are selected. Stepping per cell instead of per object would
        // give 12 in the first case, not 11.
        EXPECT_EQ(value(idle), c.expected) << "stepped once";
        EXPECT_EQ(value(fan), 10) << "not selected";
        EXPECT_EQ(history.rowCount(), steps + 1);
    }

    // Both rows step in one undo step.
    idle->setAttribute(String("small_inc"), String());
    set(idle, 3);
    set(fan, 7);
    // Two different objects this time: 3 and 7 become 2 and 6 with the history growing by one, so
    // a single undo has to bring both back.
    select(*panel, {{0, 1}, {1, 1}});
    const int steps = history.rowCount();
    press('-');
    EXPECT_EQ(value(idle), 2);
    EXPECT_EQ(value(fan), 6);
    EXPECT_EQ(history.rowCount(), steps + 1);
    history.undo();
    EXPECT_EQ(value(idle), 3);
    EXPECT_EQ(value(fan), 7);
}

TEST_F(ItemGridCommands, PercentChangeAbsoluteAndAdditive)
{
    // ok is what the replaced question answers; percent and absolute are what it fills in. The
    // expected values start from idle 200 and fan 100, so the additive case gives 200 + 200 * 10 /
    // 100 = 220 and 100 + 10 = 110.
    struct Case
    {
        bool ok;
        bool absolute;
        double percent;
        double idleAfter;
        double fanAfter;
    };
    const Case cases[] = {
        {true, false, 10, 220, 110}, // additive: y = x + x * 10 / 100
        {true, true, 10, 20, 10},    // absolute: y = x * 10 / 100
        {false, false, 10, 200, 100} // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + (c.absolute ? " absolute" : " additive"));
        set(idle, 200);
        set(fan, 100);
        ItemListTools tools;
        // Takes the place of the percentage dialog. It fills in the percentage and mode even when
        // it answers false, so the cancelled case shows that the answer decides and not the values
        // left behind.
        tools.askPercentChange = [&](wxWindow& parent, double& percent, bool& absolute) {
            EXPECT_EQ(&parent, static_cast<wxWindow*>(panel));
            percent = c.percent;
            absolute = c.absolute;
            return c.ok;
        };
        EditorToolOpeners openers;
        openers.itemLists = tools;
        // The replacement lasts until the end of this round of the loop. The lambda refers to c,
        // which lives just as long.
        const EditorToolOpenersHook::Scope scope(openers);
        // The cells lie in different columns, Name in row 0 and Value in row 1. The command works
        // on the objects behind them, so the column makes no difference.
        select(*panel, {{0, 0}, {1, 1}});
        const int steps = history.rowCount();
        // Drops whatever the starting writes announced.
        announced = 0;
        gui::wx::ActionEventArgs args;
        // The command counts as handled even when the question is cancelled; only the values, the
        // history and the signal tell the cases apart.
        EXPECT_TRUE(panel->onPercentChange(false, args));
        EXPECT_EQ(value(idle), c.idleAfter);
        EXPECT_EQ(value(fan), c.fanAfter);
        EXPECT_EQ(history.rowCount(), steps + (c.ok ? 1 : 0)) << "one undo step";
        EXPECT_EQ(announced, c.ok ? 1 : 0) << "the writes announced together";
    }
}

TEST_F(ItemGridCommands, AbsoluteChangeOffersTheLastAmountAlsoInAnotherList)
{
    std::vector<double> limits;
    // Starts at a value that no check expects, so a dialog that never opens fails the first
    // comparison instead of passing as 0.
    double offered = -1;
    double typed = 7;
    int answer = wxID_OK;
    // Answers each modal dialog in place of the user. It notes the range and the offered amount
    // before it types its own, since setValue would overwrite what the dialog came up with. typed
    // and answer are captured by reference, so the test steers later dialogs by changing them.
    const gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* knob = dynamic_cast<KnobDialog*>(&dialog);
        // The cast to int is needed: the lambda's return type is deduced, and both return
        // statements have to agree with answer, which is an int.
        if (!knob)
            return int(wxID_CANCEL);
        EXPECT_EQ(String(knob->GetTitle()), String("Absolute Change"));
        EXPECT_EQ(knob->prompt(), String("Enter a value to change the selected value(s) by:"));
        limits = {knob->minimum(), knob->maximum()};
        offered = knob->value();
        knob->setValue(typed);
        return answer;
    });
    // The remembered amount lives outside the panels and so outlasts a test. Without this reset
    // the first offer would depend on which tests ran earlier.
    setRememberedAbsoluteChange(0);
    set(idle, 20);
    set(fan, 30);
    select(*panel, {{0, 1}, {1, 1}});
    const int steps = history.rowCount();
    announced = 0;
    gui::wx::ActionEventArgs args;
    EXPECT_TRUE(panel->onAbsoluteChange(false, args));
    EXPECT_EQ(offered, 0.0);
    // A change can at most carry a value from one end of its range to the other, so the dialog
    // allows the full span in both directions.
    const double span = idle->maximum().toDouble() - idle->minimum().toDouble();
    EXPECT_EQ(limits, (std::vector<double>{-span, span}));
    EXPECT_EQ(value(idle), 27);
    EXPECT_EQ(value(fan), 37);
    EXPECT_EQ(history.rowCount(), steps + 1);
    EXPECT_EQ(announced, 1);

    // Another list offers the amount confirmed in the first.
    OptionSelectGridPanel* other = make();
    // Only fan is selected in the second list: the first change took it from 30 to 37, and 2 more
    // make 39, while idle stays at 27.
    select(*other, {{1, 1}});
    typed = 2;
    other->absoluteChange();
    EXPECT_EQ(offered, 7.0);
    EXPECT_EQ(value(fan), 39);
    // With nothing selected the range starts at 0 and nothing changes.
    other->grid()->clearSelection();
    other->absoluteChange();
    EXPECT_EQ(limits.front(), 0.0);
    EXPECT_EQ(value(idle), 27);
    EXPECT_EQ(value(fan), 39);

    // Cancelled: the amount stays and nothing changes.
    answer = wxID_CANCEL;
    select(*other, {{0, 1}});
    // Read here rather than written as a number, so the check holds whatever amount the run
    // without a selection left behind.
    const double kept = rememberedAbsoluteChange();
    typed = 50;
    other->absoluteChange();
    EXPECT_EQ(rememberedAbsoluteChange(), kept);
    EXPECT_EQ(value(idle), 27);
}

TEST_F(ItemGridCommands, FunctionOpensWithVThenTheLastExpression)
{
    std::vector<String> titles;
    std::vector<String> offered;
    std::function<void(const String&)> apply;
    std::vector<std::size_t> modelCounts;
    ItemListTools tools;
    // Records what the window would show and keeps the callback, so the test decides when the
    // expression is applied. It returns null because no window is opened.
    tools.openFunction = [&](wxWindow&, const String& title, const String& expression,
                             std::function<void(const String&)> applied) -> wxWindow* {
        titles.push_back(title);
        offered.push_back(expression);
        apply = applied;
        return nullptr;
    };
    // Stands in for the script: every model's object plus one, stopping at
    // nothing.
    tools.runFunction = [&](const std::vector<IMetaObjectModel*>& models, const String&) {
        modelCounts.push_back(models.size());
        for (IMetaObjectModel* model : models) {
            vellora::MetaObject* object = model->getObject();
            const double x = object->readScaled(vellora::SiteIndex{}).toDouble();
            object->writeScaled(vellora::Var::ofDouble(x + 1), vellora::SiteIndex{}, 2);
        }
        return true;
    };
    EditorToolOpeners openers;
    openers.itemLists = tools;
    // Declared after the tools and everything their lambdas refer to, so it is taken down first
    // and the hook never outlives the captured variables.
    const EditorToolOpenersHook::Scope scope(openers);
    panel->setTitle(String("Options"));
    set(idle, 1);
    set(fan, 2);
    select(*panel, {{0, 1}, {1, 0}});
    gui::wx::ActionEventArgs args;
    EXPECT_TRUE(panel->onFunction(false, args));
    ASSERT_TRUE(apply);
    EXPECT_EQ(titles.back(), String("Options: Apply Function"));
    EXPECT_EQ(offered.back(), String("v"));
    const int steps = history.rowCount();
    announced = 0;
    apply(String("v + 1"));
    // One call with two models: the selection is handed over as a whole, which lets both writes
    // share one undo step and one announcement.
    EXPECT_EQ(modelCounts, (std::vector<std::size_t>{2}));
    EXPECT_EQ(value(idle), 2);
    EXPECT_EQ(value(fan), 3);
    EXPECT_EQ(history.rowCount(), steps + 1);
    EXPECT_EQ(announced, 1);
    // Applying, not opening, is what makes an expression the next offer: the first opening offered
    // "v", and after apply the same command offers "v + 1".
    EXPECT_TRUE(panel->onFunction(false, args));
    EXPECT_EQ(offered.back(), String("v + 1"));
}

TEST_F(ItemGridCommands, TypingOpensTheValueEditorOrTheSetValuePopup)
{
    set(idle, 4);
    set(fan, 5);
    // One Value cell: its editor starts with the digit.
    panel->grid()->selectRow(0);
    // Moves from the Name column to the Value column. The column is asserted next, because typing
    // in column 0 opens nothing and the failure would otherwise surface far from its cause.
    panel->grid()->moveCursor(1, 0);
    ASSERT_EQ(panel->grid()->currentColumn(), 1);
    press('7');
    wxWindow* editor = panel->grid()->editor();
    ASSERT_NE(editor, nullptr) << "the digit opened the cell's editor";
    auto* field = dynamic_cast<wxTextEntry*>(findNamed(editor, "AbstractKnobEdit::edit_"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(String(field->GetValue()), String("7"));
    // Passing true cancels: the typed 7 is dropped and the option keeps its 4.
    panel->grid()->editorFinished(true);
    korr::testing::pumpEvents();
    EXPECT_EQ(value(idle), 4) << "cancelled";
    // Enter in the field writes the typed value and closes the editor.
    ASSERT_TRUE(panel->grid()->beginTyping(String("8"), &editor));
    ASSERT_EQ(editor, panel->grid()->editor());
    wxWindow* typed = findNamed(editor, "AbstractKnobEdit::edit_");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(String(dynamic_cast<wxTextEntry*>(typed)->GetValue()), String("8"));
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    // A hand-made event has no source, so the field is named as its origin before the event goes
    // through the field's own handlers.
    enter.SetEventObject(typed);
    typed->GetEventHandler()->ProcessEvent(enter);
    korr::testing::pumpEvents();
    EXPECT_EQ(value(idle), 8) << "accepted";
    EXPECT_EQ(panel->grid()->editor(), nullptr);

    // A Name cell opens no value editor.
    panel->grid()->selectRow(1);
    panel->grid()->moveCursor(-1, 0);
    ASSERT_EQ(panel->grid()->currentColumn(), 0);
    // Starts as null so that the check below also shows that a refused beginTyping leaves the
    // pointer alone.
    wxWindow* opened = nullptr;
    EXPECT_FALSE(panel->grid()->beginTyping(String("3"), &opened));
    EXPECT_EQ(opened, nullptr);

    // Several cells: the pop-up sets one value on every selected object, as
    // one undo step.
    select(*panel, {{0, 1}, {1, 1}});
    ASSERT_TRUE(panel->grid()->beginTyping(String("9"), &opened));
    auto* popup = dynamic_cast<SetValuePopupWindow*>(opened);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(String(popup->GetTitle()), String("Set value(s)"));
    EXPECT_EQ(popup->description(), String("IdleMode\nFanMode"));
    EXPECT_EQ(String(popup->edit()->GetValue()), String("9"));
    // Taken with the pop-up open, so the one added step can only come from apply().
    const int steps = history.rowCount();
    popup->apply();
    korr::testing::pumpEvents();
    EXPECT_EQ(value(idle), 9);
    EXPECT_EQ(value(fan), 9);
    EXPECT_EQ(history.rowCount(), steps + 1);
}

} // namespace item_grid_commands_test
