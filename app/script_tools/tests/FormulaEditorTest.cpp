// The formula editor over a real session of the mediator's ECU: the check
// of the text (the status rows, error marks and help over tokens), the
// delayed check while typing, the insert tools at the caret with their
// menus and the object picker, the system constants of the calibration, and
// the dialog's OK, Cancel and "&Apply" through the host's run of it.
#include "app/script_tools/FormulaEditor.h"

#include "analysis/logs/MathInfo.h"
#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/script_tools/FormulaTables.h"
#include "app/session/testsupport/SessionFixture.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace formulaeditortest {

using korr::String;
using txcore::FormulaEditor;
using txcore::FormulaEditorDialog;
namespace gw = korr::gui::wx;

using Rows = std::vector<std::pair<std::string, std::string>>;

// Texts and icons as plain pairs, so that a test compares the whole status list, order included,
// in one expectation.
Rows rowsOf(const FormulaEditor& editor)
{
    Rows rows;
    for (const FormulaEditor::StatusRow& row : editor.statusRows())
        rows.emplace_back(row.text.toUtf8(), row.icon.toUtf8());
    return rows;
}

// The labels of a menu's entries, in order.
std::vector<std::string> labelsOf(gw::MenuPopup& menu)
{
    std::vector<std::string> labels;
    // GetItemLabelText gives the label without mnemonic marks and shortcut text, so the tests can
    // compare the plain words.
    for (wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->GetItemLabelText().ToStdString());
    return labels;
}

// Runs the handler of the first entry with this label directly, as if it had been picked, with no
// menu on the screen. A failed ASSERT or FAIL ends only this function; the calling test goes on.
void choose(gw::MenuPopup& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->GetItemLabelText().ToStdString() == label) {
            auto* own = dynamic_cast<gw::MenuItem*>(item);
            ASSERT_NE(own, nullptr);
            own->handler();
            return;
        }
    FAIL() << "no entry " << label;
}

// A session without a calibration.
class NoCalibration : public txcore::IViewSession
{
public:
    // A context that exists but has no calibration differs from having no context at all: the
    // editor still gets its function table, but the check cannot run.
    vellora::ICalibration* calibration() override { return nullptr; }
    String definitionName() override { return String(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
};

// Each test gets a definition with one option, one table, one map and two system constants, a
// session over it, and an editor in a shown frame. The editor has no context until start() gives
// it one, so tests can look at the state before that.
class FormulaEditorTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The objects and constants are put into the definition before the base class's SetUp and
        // before the session is made.
        launch = vdf->createOption();
        launch->setName(String("Launch"));
        fuel = vdf->createTable();
        fuel->setName(String("Fuel"));
        ignition = vdf->createMap();
        ignition->setName(String("Ignition"));
        vdf->addSystemConstant({String("CYLINDERS"), String("4")});
        // An expression and not a number, so that a test can tell whether the constant's text is
        // kept as written.
        vdf->addSystemConstant({String("LIMIT"), String("2 * 3")});
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(640, 420));
        // A child of the frame, which deletes it; the fixture keeps only a plain pointer.
        editor = new FormulaEditor(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // The editor's queued notifications (caret moves) are served first.
        korr::testing::runPendingCalls();
        editor->codePanel().hideCallTip();
        frame->Destroy();
        // Destroy can put off the deletion of a top-level window, so the queue is served once more
        // before the base class takes its own parts down.
        korr::testing::runPendingCalls();
        sessiontest::SessionTest::TearDown();
    }
    gw::CodeEditor& code() const { return editor->codePanel().editor(); }
    String text() const { return editor->text(); }
    int caret() const { return code().GetCurrentPos(); }
    // The context has to come first: setText checks at once, and without a context the check does
    // not run.
    void start(const char* formula)
    {
        editor->setContext(session.get());
        editor->setText(String(formula));
    }
    // Triggers the action itself instead of sending mouse events. Index 0 is the object tool, 1
    // the function tool, 2 the constant tool, and the operators follow from 3.
    void clickTool(int index)
    {
        gw::ActionEventArgs args;
        args.action = editor->actions()[std::size_t(index)].get();
        args.action->trigger(args);
    }

    // A member, so it is set up with the fixture object, before SetUp makes the first window.
    gw::ProgramGraphicsScope graphics;
    vellora::Option* launch = nullptr;
    vellora::Table* fuel = nullptr;
    vellora::Map* ignition = nullptr;
    wxFrame* frame = nullptr;
    FormulaEditor* editor = nullptr;
};

TEST_F(FormulaEditorTest, ANewEditorIsDisabledAndAnEmptyFormulaGivesOnlyNoErrors)
{
    EXPECT_FALSE(editor->codePanel().IsEnabled());
    EXPECT_FALSE(editor->toolBar().IsEnabled());
    EXPECT_FALSE(editor->mathInfo());
    // Without a context check() answers false although there is no error to report; false
    // therefore does not by itself mean a bad formula.
    EXPECT_FALSE(editor->check()) << "no context";

    int infoChanges = 0;
    editor->mathInfoChanged.connect([&] { ++infoChanges; });
    start("");
    EXPECT_TRUE(editor->codePanel().IsEnabled());
    EXPECT_TRUE(editor->toolBar().IsEnabled());
    // At least one announcement is asked for; the exact number is left open.
    EXPECT_GE(infoChanges, 1);
    EXPECT_EQ(rowsOf(*editor), (Rows{{"No Errors", "tick.png"}}));
    EXPECT_FALSE(editor->hasErrors());
    EXPECT_EQ(editor->statusList().rowCount(), 1);
}

// Follows three texts through the check: one that compiles and gets help marks, one with broken
// syntax, and one with sound syntax that names an unknown object.
TEST_F(FormulaEditorTest, TheCheckListsMessagesMarksErrorsAndGivesHelpOverTokens)
{
    start("abs(option('Launch')) + sysc(CYLINDERS)");
    EXPECT_FALSE(editor->hasErrors());
    EXPECT_EQ(rowsOf(*editor), (Rows{{"No Errors", "tick.png"}}));
    EXPECT_TRUE(editor->codePanel().model().errors().empty());
    const auto& notes = editor->codePanel().model().annotations();
    std::vector<std::string> tips;
    for (const lumo::ScriptMark& note : notes)
        tips.push_back(note.text.toUtf8());
    // The tip is the signature, a blank line and the help text. The marks are searched, not
    // indexed, because their order is not what is tested.
    EXPECT_NE(
        std::find(tips.begin(), tips.end(), "abs(x)\n\nReturns the absolute value of 'x', |x|.\n"),
        tips.end());
    EXPECT_NE(std::find(tips.begin(), tips.end(), "System Constant:\n\nCYLINDERS"), tips.end());
    // The function's tip lies over "abs".
    for (const lumo::ScriptMark& note : notes)
        if (note.text.StartsWith("abs(")) {
            // The mark covers the three letters at offsets 0 to 2, without the bracket.
            EXPECT_EQ(note.start, 0);
            EXPECT_EQ(note.length, 3);
        }

    // A text that does not compile: its errors as rows and marks, no "No Errors".
    editor->setText(String("1 + (2"));
    EXPECT_TRUE(editor->hasErrors());
    const Rows rows = rowsOf(*editor);
    // An ASSERT, because rows[0] is read below and must exist.
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        EXPECT_NE(row.first, "No Errors");
        EXPECT_EQ(row.second, "cross.png") << row.first;
    }
    ASSERT_FALSE(editor->codePanel().model().errors().empty());
    // The first row and the first mark in the text carry the same message, so the list and the
    // editor show the same error.
    EXPECT_EQ(editor->codePanel().model().errors().front().text, String::fromUtf8(rows[0].first));
    EXPECT_FALSE(editor->check());

    // An object the definition does not have.
    editor->setText(String("option('Nothing') > 1"));
    EXPECT_TRUE(editor->hasErrors());
}

TEST_F(FormulaEditorTest, WithoutACalibrationTheCheckDoesNotRunAndTheListStays)
{
    start("1");
    // Holds the "No Errors" row of the text "1". It has to survive the broken text below, which
    // shows that a check that cannot run leaves the list alone.
    const Rows before = rowsOf(*editor);
    NoCalibration none;
    editor->setContext(&none);
    EXPECT_TRUE(editor->mathInfo()) << "a context gives the function table";
    editor->setText(String("1 + (2"));
    EXPECT_FALSE(editor->check());
    EXPECT_EQ(rowsOf(*editor), before);
    // Besides testing the loss of the context, this takes the local session away from the editor,
    // which lives on until TearDown.
    editor->setContext(nullptr);
    EXPECT_FALSE(editor->mathInfo());
    EXPECT_EQ(editor->codePanel().model().mathInfoProvider(), nullptr);
}

TEST_F(FormulaEditorTest, TypingStartsOneDelayedCheckThatRunsOnItsOwn)
{
    start("1");
    EXPECT_FALSE(editor->isCheckPending()) << "setText checked at once";
    // Changes the text in the control itself, as typing does, and so takes the delayed way; the
    // editor's own setText checks at once. The text grows from "1" to "1+ (" and then to "1+ (2".
    code().AppendText("+ (");
    EXPECT_TRUE(editor->isCheckPending());
    code().AppendText("2");
    EXPECT_TRUE(editor->isCheckPending()) << "a change while it runs keeps the one timer";
    EXPECT_FALSE(editor->hasErrors()) << "not checked yet";
    // Waits for the timer to run out by itself; the test does not start the check here.
    ASSERT_TRUE(korr::testing::settleUntil([&] { return !editor->isCheckPending(); }));
    EXPECT_TRUE(editor->hasErrors()) << "the last change was checked: " << text().toUtf8();
    code().AppendText(")");
    // Runs the waiting check now instead of waiting for the timer; the text is "1+ (2)" by then
    // and compiles.
    editor->runPendingCheck();
    EXPECT_FALSE(editor->hasErrors());
    EXPECT_EQ(rowsOf(*editor), (Rows{{"No Errors", "tick.png"}}));
}

TEST_F(FormulaEditorTest, ToolsInsertAtTheCaretAndPlaceIt)
{
    // Returns a reference into the process-wide table, which stays valid after the call. A missing
    // name throws, since there is no function to refer to.
    const auto functionNamed = [](const char* name) -> const lumo::MathFunction& {
        for (const lumo::MathFunctionRef& f : txcore::formulaFunctionTable().items())
            if (f->name == String(name))
                return *f;
        throw std::runtime_error(name);
    };
    vellora::Parameter* sensor = vdf->findParameter(String("trim"));
    ASSERT_NE(sensor, nullptr);
    struct Case
    {
        std::function<void()> insert;
        const char* text;
        int caret;
    };
    // The caret is counted from 0 in an empty text. "atan2(" has 6 characters, so caret 6 lies
    // between the bracket and the comma, ready for the first argument; "abs(" gives 4. Operators,
    // constants and objects leave the caret behind the whole insertion: "channel('trim') " has 16
    // characters. interp gets no comma for its optional parameters.
    const Case cases[] = {
        {[&] { editor->insertFunction(functionNamed("atan2")); }, "atan2(, ) ", 6},
        {[&] { editor->insertFunction(functionNamed("abs")); }, "abs() ", 4},
        {[&] { editor->insertFunction(functionNamed("interp")); }, "interp() ", 7},
        {[&] { editor->insertOperator(txcore::formulaOperators()[6]); }, "<= ", 3},
        {[&] { editor->insertConstant(String("CYLINDERS")); }, "sysc(CYLINDERS)", 15},
        {[&] { editor->insertObject(*sensor); }, "channel('trim') ", 16},
        {[&] { editor->insertObject(*launch); }, "option('Launch') ", 17},
        {[&] { editor->insertObject(*fuel); }, "table('Fuel') ", 14},
        {[&] { editor->insertObject(*ignition); }, "map('Ignition') ", 16},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty text, so neither text nor caret carries over from the one
        // before.
        start("");
        c.insert();
        EXPECT_EQ(text().toUtf8(), c.text);
        EXPECT_EQ(caret(), c.caret) << c.text;
    }
    // In the middle of a text.
    start("1 + 2");
    // Offset 4 lies just before the "2". "pow(, ) " goes in there, and the caret moves to 4 + 4 =
    // 8, behind "pow(".
    code().SetEmptySelection(4);
    editor->insertFunction(functionNamed("pow"));
    EXPECT_EQ(text().toUtf8(), "1 + pow(, ) 2");
    EXPECT_EQ(caret(), 8);
    // An object of another kind inserts nothing.
    vellora::MetaObject* pressure = vdf->findUserScalar(String("Pressure"));
    ASSERT_NE(pressure, nullptr);
    // A user scalar is none of the four kinds that can be inserted; the answer is false and the
    // text stays as it was.
    EXPECT_FALSE(editor->insertObject(*pressure));
    EXPECT_EQ(text().toUtf8(), "1 + pow(, ) 2");
}

TEST_F(FormulaEditorTest, TheToolBarHoldsObjectFunctionConstantAndTheOperators)
{
    const auto& actions = editor->actions();
    // Three menu tools and 20 operators. An ASSERT, since the lines below index the list.
    ASSERT_EQ(actions.size(), 23u);
    EXPECT_EQ(actions[0]->label(), String("Object"));
    EXPECT_EQ(actions[0]->tooltip(), String("Insert Object"));
    EXPECT_EQ(actions[1]->label(), String("Function"));
    EXPECT_EQ(actions[1]->tooltip(), String("Insert Function"));
    EXPECT_EQ(actions[2]->label(), String("Constant"));
    EXPECT_EQ(actions[2]->tooltip(), String("Insert Constant"));
    // Operator i sits at action 3 + i, so this also holds the tool bar to the order of
    // formulaOperators().
    for (std::size_t i = 0; i < txcore::formulaOperators().size(); ++i) {
        const String caption(txcore::formulaOperators()[i].caption);
        EXPECT_EQ(actions[3 + i]->label(), caption);
        EXPECT_EQ(actions[3 + i]->tooltip(), String("Insert Operator: ") + caption);
        EXPECT_NE(editor->toolBar().FindTool(actions[3 + i]->id()), nullptr);
    }
    start("");
    // Operator 17, counted from 0, behind the three menu tools.
    clickTool(3 + 17); // Logical AND
    EXPECT_EQ(text().toUtf8(), "&& ");
}

TEST_F(FormulaEditorTest, TheMenusListTheFunctionsAndConstantsAndInsertTheChoice)
{
    std::vector<std::string> shown;
    std::string chosen;
    wxPoint at;
    // Stands in for the popup: it records the place and the labels, then picks an entry if chosen
    // is set, so no menu waits for a user.
    editor->setMenuShower([&](wxWindow& window, gw::MenuPopup& menu, const wxPoint& point) {
        EXPECT_EQ(&window, editor);
        at = point;
        shown = labelsOf(menu);
        if (!chosen.empty())
            choose(menu, chosen);
    });
    // Without a context both menus are empty.
    clickTool(1);
    EXPECT_TRUE(shown.empty());
    clickTool(2);
    EXPECT_TRUE(shown.empty());

    start("");
    // The entry is labelled with the signature, parameter names included, while the text inserted
    // has only the brackets and the comma.
    chosen = "atan2(y, x)";
    clickTool(1);
    ASSERT_EQ(shown.size(), 31u);
    EXPECT_EQ(shown[0], "abs(x)");
    EXPECT_EQ(shown[25], "interp(x, a [,b [,c [,d [,e]]]] )");
    EXPECT_EQ(text().toUtf8(), "atan2(, ) ");
    EXPECT_EQ(caret(), 6);
    // Below the tool, inside the editor's top.
    const wxRect tool = editor->toolBar().GetToolRect(editor->actions()[1]->id());
    EXPECT_EQ(at, editor->ScreenToClient(
                      editor->toolBar().ClientToScreen(wxPoint(tool.GetLeft(), tool.GetBottom()))));

    start("");
    chosen = "LIMIT";
    clickTool(2);
    EXPECT_EQ(shown, (std::vector<std::string>{"CYLINDERS", "LIMIT"}));
    EXPECT_EQ(text().toUtf8(), "sysc(LIMIT)");
}

TEST_F(FormulaEditorTest, TheConstantMenuIsEmptyForACalibrationWithoutConstants)
{
    // A session of a definition without system constants.
    session.reset();
    auto plain = sessiontest::makeDefinition("PLAIN");
    ecu->setDefinition(plain.get());
    ecu->attachCalibration(std::make_shared<vellora::Calibration>(*plain));
    session = makeSession();
    // Starts with an entry, so that an empty list at the end shows that the menu was really
    // offered and had nothing in it.
    std::vector<std::string> shown{"unset"};
    editor->setMenuShower(
        [&](wxWindow&, gw::MenuPopup& menu, const wxPoint&) { shown = labelsOf(menu); });
    start("");
    clickTool(2);
    EXPECT_TRUE(shown.empty());
    session.reset();
    // The plain definition ends with this test, so the ECU is given the fixture's again before
    // TearDown.
    ecu->setDefinition(vdf.get());
}

TEST_F(FormulaEditorTest, TheObjectToolOpensThePickerForTheSession)
{
    int asked = 0;
    // The picker reads this variable by reference at each call, so setting it to null later plays
    // a cancelled picker.
    vellora::MetaObject* answer = vdf->findParameter(String("trim"));
    editor->setObjectPicker([&](wxWindow* parent, txcore::IViewSession* viewSession) {
        ++asked;
        EXPECT_EQ(parent, editor);
        EXPECT_EQ(viewSession, session.get());
        return answer;
    });
    clickTool(0);
    // Without a context the tool does not even ask the picker.
    EXPECT_EQ(asked, 0) << "no context";
    start("");
    clickTool(0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(text().toUtf8(), "channel('trim') ");
    answer = nullptr; // the picker was cancelled
    clickTool(0);
    EXPECT_EQ(text().toUtf8(), "channel('trim') ");
}

TEST_F(FormulaEditorTest, TheMathInformationHoldsTheCalibrationsConstantsAndTheSharedTable)
{
    start("");
    const lumo::MathInfoPtr info = editor->mathInfo();
    ASSERT_TRUE(info);
    // Compares addresses: the information must share the one process-wide table and not hold a
    // copy.
    EXPECT_EQ(&info->functionModel(), &txcore::formulaFunctionTable());
    ASSERT_EQ(info->symbols().size(), 2u);
    EXPECT_EQ(info->symbols()[0].name, String("CYLINDERS"));
    EXPECT_EQ(info->symbols()[0].text, String("4"));
    // The constant's text is kept as written, "2 * 3" and not 6.
    EXPECT_EQ(info->symbols()[1].text, String("2 * 3"));
    EXPECT_EQ(editor->codePanel().model().mathInfoProvider(), editor);
    // The code panel's keywords name the functions and the constants.
    EXPECT_TRUE(editor->codePanel().model().keywords(0).Contains("atan2 "));
    EXPECT_TRUE(editor->codePanel().model().keywords(1).Contains("CYLINDERS "));
}

// The host's run of the dialog: Apply commits and stays, Cancel commits
// nothing more, OK commits and closes.
TEST_F(FormulaEditorTest, TheDialogCommitsOnApplyAndOkButNotOnCancel)
{
    // Sends the button event a real click would cause, with the button as its source, through the
    // button's own handler chain.
    const auto click = [](wxWindow* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    };
    std::vector<std::string> applied;
    std::vector<std::string> titles;
    bool shownAfterApply = false;
    int answer = wxID_CANCEL;
    // Takes the place of the modal loop: the lambda works the dialog and its result becomes the
    // dialog's answer. The hook holds until the end of the test and serves both runs.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) -> int {
        titles.push_back(shown.GetTitle().ToStdString());
        auto* dialog = dynamic_cast<FormulaEditorDialog*>(&shown);
        EXPECT_NE(dialog, nullptr);
        // EXPECT_NE does not leave the lambda, and ASSERT cannot be used where a value is
        // returned, so null is handled by hand.
        if (!dialog)
            return wxID_CANCEL;
        EXPECT_EQ(dialog->applyButton()->GetId(), wxID_APPLY);
        EXPECT_EQ(dialog->applyButton()->GetLabel(), "&Apply");
        EXPECT_EQ(dialog->editor().context(), session.get());
        // Adds to the text the dialog was opened with: "1" becomes "1 + 1", which shows that the
        // starting formula arrived.
        dialog->editor().setText(dialog->editor().text() + String(" + 1"));
        click(dialog->applyButton());
        shownAfterApply = !dialog->ending();
        // Entered after Apply, so "2" reaches the applied list only if the closing button commits
        // too.
        dialog->editor().setText(String("2"));
        if (answer == wxID_OK) {
            int accepted = 0;
            dialog->accepted.connect([&] { ++accepted; });
            click(dialog->okButton());
            EXPECT_EQ(accepted, 1);
        } else {
            click(dialog->cancelButton());
        }
        return answer;
    });
    const auto apply = [&](const String& text) { applied.push_back(text.toUtf8()); };

    // True is expected although Cancel ends this run; an Apply came before it.
    EXPECT_TRUE(
        txcore::runFormulaEditor(frame, String("Enable If..."), session.get(), String("1"), apply));
    EXPECT_EQ(titles, (std::vector<std::string>{"Enable If..."}));
    EXPECT_TRUE(shownAfterApply);
    EXPECT_EQ(applied, (std::vector<std::string>{"1 + 1"})) << "Cancel commits nothing";

    answer = wxID_OK;
    applied.clear();
    txcore::runFormulaEditor(frame, String("Enable If..."), session.get(), String("3"), apply);
    // Two commits in order: "3 + 1" from Apply, then "2" from OK.
    EXPECT_EQ(applied, (std::vector<std::string>{"3 + 1", "2"}));
}

TEST_F(FormulaEditorTest, TheDialogIsThirtyByTwentyCharacterHeights)
{
    FormulaEditorDialog dialog(frame, String("Enable If..."));
    // Measured on the dialog itself, so the expected size follows its font: a height of 16 gives
    // 480 x 320.
    const int height = dialog.GetCharHeight();
    EXPECT_EQ(dialog.GetSize(), wxSize(30 * height, 20 * height));
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
}

// Pictures of the dialog with an error mark in both themes, at 100 and 150 %.
TEST_F(FormulaEditorTest, PicturesOfTheDialogWithAnErrorMark)
{
    // Saving as PNG needs its handler, which is added only if none is there yet; wxImage then owns
    // it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int mode : {0, 1})
        for (const int percent : {100, 150}) {
            // Theme and scale are in force before the dialog is made, and both scopes end with
            // each pass.
            const korr::testing::ThemeScope theme(mode);
            const korr::testing::DisplayScale scale(percent);
            auto* dialog = new FormulaEditorDialog(frame, String("Enable If..."));
            dialog->setSession(session.get());
            // SetUp adds no option named Boost; that reference is there for the error mark in the
            // picture.
            dialog->setText(
                String("abs(option('Launch')) > sysc(CYLINDERS) && option('Boost') > 1"));
            dialog->Show();
            dialog->Layout();
            // Scintilla may put off styling, so the whole text, from 0 to the end (-1), is
            // coloured before the picture is taken.
            dialog->editor().codePanel().editor().Colourise(0, -1);
            korr::testing::settle(10);
            // Mode 1 at 150 gives "formula-editor-dark-150.png", so the four pictures do not
            // overwrite each other.
            const std::string name = std::string("formula-editor") + (mode ? "-dark-" : "-light-") +
                                     std::to_string(percent) + ".png";
            // Copies the dialog's area of the screen, so the dialog has to be shown and settled by
            // now. The picture is saved, not compared.
            gw::captureScreen(dialog->GetScreenRect())
                .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
            dialog->Destroy();
            // Serves what Destroy left waiting before the next pass changes theme and scale.
            korr::testing::runPendingCalls();
        }
}

} // namespace formulaeditortest
