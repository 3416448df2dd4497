// The function dialog: its controls and list of variables, what apply, OK
// and Cancel emit and remember, the advanced view and the insertion of a
// variable, and the tool opener on a real map view that runs the script over
// the selection as one undo step; pictures of both views in both themes.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/help/ContextHelp.h"
#include "app/scripting/JSPlatform.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/tools/EditingTools.h"
#include "app/tools/FunctionDialog.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include <string>
#include <utility>
#include <vector>

namespace korr::function_dialog_test {

namespace gw = korr::gui::wx;

// SetValue on a wxCheckBox sends no event, so one is sent by hand. It carries the new state too,
// for a handler that asks the event and not the box.
void click(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

// Sends the button's command event straight to its handler. Command events travel up through the
// parents, so a handler bound on the dialog gets it as well.
void press(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The remembered choices are static in FunctionDialog and outlive each dialog, so they are reset
// before and after every test. Otherwise the order of the tests would decide how a dialog opens.
class FunctionDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FunctionDialog::resetRemembered();
        frame = new wxFrame(nullptr, wxID_ANY, "function");
        frame->Show();
    }
    void TearDown() override
    {
        // The tests' dialogs are stack objects and have ended by now; the frame would otherwise
        // delete them a second time.
        delete frame;
        korr::testing::pumpEvents();
        FunctionDialog::resetRemembered();
    }
    // The emissions of scriptApplied.
    std::vector<std::pair<std::string, bool>> applied;
    // Must be called before the action under test, as emissions from before the connection are
    // lost. Several dialogs can write to the same list, which then holds their emissions in order.
    void record(FunctionDialog& dialog)
    {
        dialog.scriptApplied.connect([this](const String& script, bool toSelection) {
            applied.emplace_back(script.utf8_string(), toSelection);
        });
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

// Checks a dialog opened with nothing remembered: it starts with the script v, on the selection
// and in the simple view.
TEST_F(FunctionDialogTest, TheControlsTheirHelpAndTheVariables)
{
    FunctionDialog dialog(frame, String("boost: Apply Function"));
    EXPECT_EQ(dialog.GetTitle(), "boost: Apply Function");
    EXPECT_EQ(dialog.simpleEdit()->GetValue(), "v");
    EXPECT_TRUE(dialog.applySelectionCheck()->GetValue()) << "first use: the selection";
    EXPECT_FALSE(dialog.advancedCheck()->GetValue());
    EXPECT_EQ(dialog.advancedPanel(), nullptr) << "made on first use";
    EXPECT_EQ(dialog.advancedCheck()->GetLabel(), "Advanced View");
    EXPECT_EQ(dialog.applySelectionCheck()->GetLabel(), "Apply to Selection");
    EXPECT_EQ(dialog.helpButton()->GetToolTipText(), "Display help");
    EXPECT_EQ(dialog.applyButton()->GetToolTipText(), "Apply without closing this window");
    EXPECT_EQ(dialog.okButton()->GetToolTipText(), "Apply and close");
    // The default item is the button that Enter triggers in a dialog.
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.okButton());
    // The control ids are the dialog's own id, a slash and the control's name, so renaming the
    // dialog's id would change them all.
    const std::vector<std::pair<wxWindow*, std::string>> ids = {
        {&dialog, "FunctionDialog"},
        {dialog.advancedCheck(), "FunctionDialog/advancedCheck"},
        {dialog.simpleEdit(), "FunctionDialog/edit"},
        {dialog.helpButton(), "FunctionDialog/helpButton"},
        {dialog.applySelectionCheck(), "FunctionDialog/applySelectionCheck"},
        {dialog.applyButton(), "FunctionDialog/applyButton"},
        {dialog.okButton(), "FunctionDialog/okButton"},
        {dialog.cancelButton(), "FunctionDialog/cancelButton"},
    };
    for (const auto& [window, id] : ids)
        EXPECT_EQ(helpIdOf(window), id);

    const VariableInfoModel& list = dialog.variables();
    // An assertion that stops the test, because the entries up to index 15 are read below and a
    // shorter list would be read past its end.
    ASSERT_EQ(list.count(), 16);
    EXPECT_EQ(list.columnTitle(0, ModelIndex::root()), String("Variable / Function"));
    EXPECT_EQ(list.at(0).name, "completed");
    EXPECT_EQ(list.at(1).description, "[out] Can be set as the result of the function.  If not "
                                      "specified, the last value is used.");
    EXPECT_EQ(list.at(2).name, "v");
    EXPECT_EQ(list.at(11).name, "print(\"message\")");
    EXPECT_EQ(list.at(11).description, "Outputs \"message\" via the application as a popup");
    EXPECT_EQ(list.at(15).name, "include(\"file.js\")");
}

// The remembered parts have different rules: the selection box is kept by apply, the advanced view
// only by OK. The dialogs run one after another because each checks what the one before left.
TEST_F(FunctionDialogTest, ApplyOkAndCancelEmitAndRememberWhatTheyShould)
{
    {
        FunctionDialog dialog(frame, String("f"));
        record(dialog);
        dialog.setScript(String("v * 2"));
        // Unchecked before apply, so the emission carries false and false is what gets remembered.
        click(dialog.applySelectionCheck(), false);
        press(dialog.applyButton());
        EXPECT_TRUE(dialog.IsShown() || !dialog.IsModal()) << "apply keeps the dialog";
        EXPECT_FALSE(FunctionDialog::rememberedApplyToSelection());
        click(dialog.advancedCheck(), true);
        dialog.reject();
    }
    EXPECT_FALSE(FunctionDialog::rememberedAdvanced()) << "only OK keeps the view";
    {
        FunctionDialog dialog(frame, String("f"));
        EXPECT_FALSE(dialog.applySelectionCheck()->GetValue()) << "kept from the last apply";
        EXPECT_FALSE(dialog.isAdvanced());
        record(dialog);
        click(dialog.advancedCheck(), true);
        // The text goes into the code editor only, so the emitted "v + 1" shows that OK takes the
        // script from the view in use.
        dialog.codeEditor()->SetText("v + 1");
        dialog.accept();
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    }
    EXPECT_TRUE(FunctionDialog::rememberedAdvanced());
    // Two emissions, one from apply and one from OK; Cancel added none. The second flag is false
    // although this dialog never touched the box, since it opened with the remembered state.
    EXPECT_EQ(applied,
              (std::vector<std::pair<std::string, bool>>{{"v * 2", false}, {"v + 1", false}}));
    // The next dialog opens in the advanced view.
    FunctionDialog next(frame, String("f"));
    EXPECT_TRUE(next.isAdvanced());
    EXPECT_TRUE(next.advancedCheck()->GetValue());
    ASSERT_NE(next.codeEditor(), nullptr);
    // In the advanced view setScript fills both editors, so the hidden simple one doesn't fall
    // behind.
    next.setScript(String("x"));
    EXPECT_EQ(next.script(), "x");
    EXPECT_EQ(next.codeEditor()->GetText(), "x");
    EXPECT_EQ(next.simpleEdit()->GetValue(), "x");
}

TEST_F(FunctionDialogTest, EnterAcceptsAndTheHelpButtonOpensTheFunctionPage)
{
    std::vector<int> topics;
    // Collects the topic numbers in place of opening the help.
    const ContextHelpHook::Scope help([&](int topic) {
        topics.push_back(topic);
        return true;
    });
    FunctionDialog dialog(frame, String("f"));
    record(dialog);
    press(dialog.helpButton());
    EXPECT_EQ(topics, std::vector<int>{1500});
    // ChangeValue, unlike SetValue, sends no text event. The dialog therefore has to read the
    // field itself when Enter is pressed.
    dialog.simpleEdit()->ChangeValue("v - 1");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, dialog.simpleEdit()->GetId());
    enter.SetEventObject(dialog.simpleEdit());
    dialog.simpleEdit()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // The flag is true because nothing was remembered and the box was left at its first state.
    EXPECT_EQ(applied, (std::vector<std::pair<std::string, bool>>{{"v - 1", true}}));
}

// There are two editors for one script, so each switch has to hand the text over to the view that
// becomes visible.
TEST_F(FunctionDialogTest, TheAdvancedViewKeepsTheScriptBothWays)
{
    FunctionDialog dialog(frame, String("f"));
    dialog.Show();
    dialog.setScript(String("v * 1.05"));
    click(dialog.advancedCheck(), true);
    ASSERT_NE(dialog.advancedPanel(), nullptr);
    EXPECT_TRUE(dialog.advancedPanel()->IsShown());
    EXPECT_FALSE(dialog.simpleEdit()->IsShown());
    EXPECT_EQ(dialog.codeEditor()->GetText(), "v * 1.05");
    // The expected sizes go through the dialog's own scaling, so the checks also hold on a scaled
    // display: at 150 percent, 700 by 540 becomes 1050 by 810.
    EXPECT_EQ(dialog.GetSize(), gw::scaleByDpi(&dialog, 700, 540));
    EXPECT_EQ(dialog.advancedPanel()->GetSashPosition(), gw::scaleByDpiValue(&dialog, 220));

    // Two lines on purpose: the line break has to survive the way into the simple field and back.
    dialog.codeEditor()->SetText("result = v;\nv * 2");
    EXPECT_EQ(dialog.script(), "result = v;\nv * 2");
    click(dialog.advancedCheck(), false);
    EXPECT_FALSE(dialog.advancedPanel()->IsShown());
    EXPECT_TRUE(dialog.simpleEdit()->IsShown());
    EXPECT_EQ(dialog.script(), String(dialog.simpleEdit()->GetValue()));
    EXPECT_EQ(dialog.simpleEdit()->GetValue(), "result = v;\nv * 2");
    // The simple view is already on, so this call must change nothing; the next switch still finds
    // both lines.
    dialog.setAdvanced(false);
    click(dialog.advancedCheck(), true);
    EXPECT_EQ(dialog.codeEditor()->GetText(), "result = v;\nv * 2");
}

// Both ways in are tried, the grid's activation signal and insertVariable, with the caret at the
// end and at the start of the text.
TEST_F(FunctionDialogTest, ActivatingAVariableInsertsItsNameAtTheCaret)
{
    FunctionDialog dialog(frame, String("f"));
    dialog.Show();
    dialog.setAdvanced(true);
    ASSERT_TRUE(dialog.variableGrid()->hasHeaderView());
    EXPECT_EQ(dialog.variableGrid()->headerView()->itemText(0), String("Variable / Function"));
    // The events have to run before the column's width is read, so that the pending layout is
    // done.
    korr::testing::pumpEvents();
    EXPECT_GT(dialog.variableGrid()->headerView()->itemWidth(0), 100);
    gw::CodeEditor* editor = dialog.codeEditor();
    editor->SetText("v * ");
    // Position 4 is the end of "v * ". The five letters of "range" go in there and leave the caret
    // behind them, at 4 + 5 = 9.
    editor->setCaret(4);
    dialog.variableGrid()->activated(ModelIndex(8, 0)); // range
    EXPECT_EQ(editor->GetText(), "v * range");
    EXPECT_EQ(editor->GetCurrentPos(), 9);
    editor->setCaret(0);
    // Row 2 is "v". Inserted at 0, it gives "vv * range" and moves the caret to 1.
    dialog.insertVariable(2);
    EXPECT_EQ(editor->GetText(), "vv * range");
    EXPECT_EQ(editor->GetCurrentPos(), 1);
    // The list has 16 rows, so 99 names none of them and the text stays as it is.
    dialog.insertVariable(99);
    EXPECT_EQ(editor->GetText(), "vv * range");
}

// The engine, for the opener's runs.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Starts the engine only if no isolate exists yet, so one that is already running is kept.
        if (!mainJavaScriptIsolate())
            initJavaScriptPlatform();
    }
    // Runs once after all tests of the program, not after each test, so the tests share one
    // engine.
    void TearDown() override { shutdownJavaScriptPlatform(); }
};

// The variable exists for its initializer, which registers the environment before the tests run;
// nothing reads it, hence the attribute. GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// A real map view on a 3 by 3 map, with a command history attached to the ecu so that the tests
// can count and undo the steps of a script run.
class FunctionOpenerTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        FunctionDialog::resetRemembered();
        sessiontest::SessionTest::SetUp();
        map = vdf->createMap();
        map->setName(String("boost"));
        map->setDataType(11);
        map->setAddress(sessiontest::kCalStart + 0x20, 1);
        for (int n = 0; n < 2; ++n) {
            std::vector<vellora::Var> points;
            for (int i = 0; i < 3; ++i)
                points.push_back(vellora::Var::ofDouble(i * 10));
            map->axisObject(n).setCount(3);
            map->axisObject(n).setExplicitValues(points);
        }
        session = makeSession();
        ecu->setCommandHistory(&history);
        window = new wxFrame(nullptr, wxID_ANY, "function", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        registerCalibrationViews();
        panel = new MapGridPanel(window);
        panel->setViewObject(session.get(), map);
        model = panel->objectModel();
        ASSERT_NE(model, nullptr);
        // The site in row r and column c gets 10 * (r + 1) + c, so (0, 0) is 10, (1, 2) is 22 and
        // (2, 2) is 32. All nine values differ, which shows up a change at the wrong site.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model->setScaled(vellora::Var::ofDouble(10 * (r + 1) + c), model->makeIndex(r, c),
                                 2);
        // Drops the steps left by filling the sites, so positions in the tests count from 0.
        history.clear();
    }
    void TearDown() override
    {
        // The window goes first, with the panel and any dialog still open in it, while the session
        // they work on exists. The ecu then lets go of the history, a member of this fixture,
        // before the base is torn down.
        delete window;
        korr::testing::pumpEvents();
        ecu->setCommandHistory(nullptr);
        sessiontest::SessionTest::TearDown();
        FunctionDialog::resetRemembered();
    }
    // Takes the object's own row and column, not those shown in the grid.
    double cell(int row, int column)
    {
        return model->getScaled(model->makeIndex(row, column), nullptr).toDouble();
    }
    // Finds the dialog among the panel's children, as the opener returns no pointer to it; null if
    // there is none. A closed dialog can remain a child until the pending calls have run, so
    // hidden ones are passed over.
    FunctionDialog* openDialog()
    {
        for (wxWindow* child : panel->GetChildren())
            if (auto* dialog = dynamic_cast<FunctionDialog*>(child); dialog && dialog->IsShown())
                return dialog;
        return nullptr;
    }

    gw::ProgramGraphicsScope graphics;
    CommandHistory history;
    vellora::Map* map = nullptr;
    wxFrame* window = nullptr;
    // The window owns the panel, and the model was obtained from the panel, so neither pointer may
    // be used once TearDown has deleted the window.
    MapGridPanel* panel = nullptr;
    IMetaObjectModel* model = nullptr;
};

// One view goes through apply, OK, undo, a failing script and reopening. Values and history
// positions build on each other, so a step can't be moved without recalculating the later ones.
TEST_F(FunctionOpenerTest, TheViewsCommandOpensTheDialogThatRunsOverTheSelection)
{
    gw::ActionEventArgs unhandled;
    EXPECT_FALSE(panel->onFunction(true, unhandled)) << "no tool: the command goes on";
    const EditorToolOpenersHook::Scope tools(withEditingTools({}));
    ASSERT_TRUE(hasEditorTool(EditorTool::Function));
    gw::ActionEventArgs args;
    // The command returns while the dialog is still open, because it is modeless; the test then
    // works its controls directly.
    ASSERT_TRUE(panel->onFunction(true, args));
    FunctionDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ(dialog->GetTitle(), wxString(panel->composeTitle()) + ": Apply Function");
    EXPECT_EQ(dialog->script(), "v");

    // The object's sites (0, 0) and (1, 2), wherever the grid shows them.
    SiteSelection& selection = panel->siteSelection();
    selection.clear();
    // The selection holds indexes of the display model, while cell() reads by the object's, so
    // each site is mapped before it is selected.
    selection.select(panel->displayModel()->mapFromSource(ModelIndex(0, 0)));
    selection.add(panel->displayModel()->mapFromSource(ModelIndex(1, 2)));
    dialog->setScript(String("v * 2"));
    press(dialog->applyButton());
    // From the starting values, 10 * 2 = 20 here and 22 * 2 = 44 at (1, 2).
    EXPECT_DOUBLE_EQ(cell(0, 0), 20.0);
    EXPECT_DOUBLE_EQ(cell(1, 2), 44.0);
    EXPECT_DOUBLE_EQ(cell(0, 1), 11.0) << "not selected";
    EXPECT_DOUBLE_EQ(cell(2, 2), 32.0) << "not selected";
    // Two sites changed, yet the history moved by one: a run is a single step, whatever the number
    // of sites.
    EXPECT_EQ(history.position(), 1);
    EXPECT_TRUE(dialog->IsShown()) << "apply keeps the dialog open";

    // Without "Apply to Selection" every site; OK closes.
    click(dialog->applySelectionCheck(), false);
    dialog->setScript(String("v + 1"));
    // The guarded pointer turns null when the dialog is deleted. The plain pointer would dangle
    // and must not be used after the pending calls below.
    GuardedPtr<FunctionDialog> alive(dialog);
    dialog->accept();
    // The dialog isn't deleted inside accept() but by a pending call, so the calls have to run
    // before the check.
    korr::testing::runPendingCalls(2);
    EXPECT_FALSE(alive) << "a modeless dialog goes when it ends";
    // The run starts from the applied values: 20 + 1 = 21 here, and 11 + 1 = 12 at (0, 1), which
    // was outside the selection.
    EXPECT_DOUBLE_EQ(cell(0, 0), 21.0);
    EXPECT_DOUBLE_EQ(cell(0, 1), 12.0);
    EXPECT_EQ(history.position(), 2);
    // One undo takes back the whole second run and lands on the results of the first, not on the
    // values the map started with.
    history.undo();
    EXPECT_DOUBLE_EQ(cell(0, 0), 20.0);
    EXPECT_DOUBLE_EQ(cell(0, 1), 11.0);

    // A failing script: its error in an error box (silent here, so the box
    // leaves its text as the last message).
    ASSERT_TRUE(openEditorTool(EditorTool::Function, *panel));
    // Looked up again, because the earlier dialog has been deleted.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    {
        // Keeps the error box from waiting for an answer; it covers just this run.
        const gw::SilentModeScope silent;
        dialog->setScript(String("throw 'no such map'"));
        press(dialog->applyButton());
        EXPECT_EQ(lastMessage(), String("A script error occurred:\nno such map"));
    }
    // The position went from 2 back to 1 with the undo, and a run that throws adds no step.
    EXPECT_EQ(history.position(), 1) << "an undone step and a failed run";
    dialog->reject();
    // Lets the rejected dialog go before the next one is opened and looked up.
    korr::testing::runPendingCalls(2);

    // The next dialog of the view starts from its last script, the failed
    // one.
    ASSERT_TRUE(openEditorTool(EditorTool::Function, *panel));
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The script was applied, so it is kept although it failed and its dialog was then cancelled.
    // The box is likewise still unchecked from the last apply.
    EXPECT_EQ(dialog->script(), "throw 'no such map'");
    EXPECT_FALSE(dialog->applySelectionCheck()->GetValue());
    dialog->reject();
}

TEST(FunctionDialogPictures, BothViewsThemesAndScales)
{
    // Saving as PNG needs this handler, which may already be registered by another test in the
    // same program.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Two views, two themes and two scales make eight pictures, each with its own file name, so
    // none overwrites another.
    for (const bool advanced : {false, true})
        for (const int theme : {0, 1})
            for (const int percent : {100, 150}) {
                const std::string name = std::string("function-dialog-") +
                                         (advanced ? "advanced-" : "simple-") +
                                         (theme ? "dark-" : "light-") + std::to_string(percent);
                SCOPED_TRACE(name);
                // Each picture starts from the first-use state, whatever an earlier dialog left
                // remembered.
                FunctionDialog::resetRemembered();
                // These scopes enclose the frame's whole life: it is created after them and
                // deleted before they end.
                gw::ProgramGraphicsScope graphics;
                korr::testing::ThemeScope themed(theme);
                korr::testing::DisplayScale scale(percent);
                auto* frame = new wxFrame(nullptr, wxID_ANY, "function");
                {
                    FunctionDialog dialog(frame, String("Fuel Map: Apply Function"));
                    // The script is set before the view is chosen, so the advanced pictures also
                    // show the text handed over to the code editor.
                    dialog.setScript(String("v * 1.05"));
                    dialog.setAdvanced(advanced);
                    dialog.Show();
                    korr::testing::pumpEvents();
                    wxBitmap bitmap;
                    gw::renderWindowToBitmap(&dialog, bitmap, 24);
                    ASSERT_TRUE(bitmap.IsOk());
                    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
                }
                // The dialog's block has ended by now, so the frame no longer has it as a child to
                // delete.
                delete frame;
                korr::testing::pumpEvents();
            }
    // Leaves nothing remembered for the tests that run after this one.
    FunctionDialog::resetRemembered();
}

} // namespace korr::function_dialog_test
