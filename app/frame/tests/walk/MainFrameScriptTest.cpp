// Scripts on a real main frame connected through its tool bar to the
// in-process simulator, with what start-up installs for them: the engine,
// the script session over the frame's session, the "Script Error" window as
// the errors' sink and the work pages' script runners. A test control's
// value script follows a live channel of the unit; a work page's script sees
// the unit's definition, invokes the frame's commands, traces into its
// status text and runs the frame's user wizards; an endless page script is cancelled from its
// "Running script..." dialog; and a page script's error row in the "Script
// Error" window leads to its line in the script's editor.
#include "app/docking/model/DockedWindow.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/grids/GridPanels.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/script_tools/CodeEditor.h"
#include "app/script_tools/JSErrorDialog.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/AsyncScript.h"
#include "app/scripting/AsyncScriptCancelDialog.h"
#include "app/scripting/IScriptable.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ValueScript.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/WorkPage.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "app/workspace/script/WorkPageScript.h"
#include "gui/controls/CodeEditor.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <optional>
#include <string>

namespace mainframescripttest {

using korr::String;
using txcore::AsyncScript;
using walkframe::kRpm;

// The engine for the whole program, as start-up starts it once.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// The test control: a number view whose value its value script gives; it
// shows the last value onGetValue returned.
class TestControl : public txcore::IValueScript
{
public:
    korr::Variant scriptValue(JScriptContext&) override { return korr::Variant(value); }
    void setScriptValue(JScriptContext&, const korr::Variant& v) override
    {
        value = v.toDouble();
        ++shown;
    }
    String script() const override { return text; }
    void setScript(const String& t) override
    {
        text = t;
        valueScript.setScriptText(t);
    }
    String scriptTitle() const override { return String("Test Control"); }
    JScriptContext* scriptContext() const override { return valueScript.context(); }

    String text;
    double value = 0;
    int shown = 0;
    txcore::ValueScript valueScript{this};
};

// The rows of the "Script Error" window, for a failure's message.
inline std::string errorRows()
{
    std::string rows;
    if (txcore::JSErrorDialog* dialog = txcore::JSErrorDialog::existing())
        for (int i = 0; i < dialog->errors().count(); ++i)
            rows += dialog->errors().at(i).message().toStdString() + "\n";
    return rows;
}

// The open top-level window of that class, or null.
template <class Window>
Window* topLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<Window*>(window); found && found->IsShown())
            return found;
    return nullptr;
}

inline void click(wxWindow& button)
{
    wxCommandEvent pressed(wxEVT_BUTTON, button.GetId());
    pressed.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(pressed);
}

class MainFrameScriptTest : public walkframe::SimulatedFrameTest
{
protected:
    // The frame's work pages run their scripts, as start-up's frame does
    // once the engine runs.
    void SetUp() override
    {
        services.workPageScripts = [](txcore::IScriptHost& host) {
            return txcore::workPageScripts(&host);
        };
        SimulatedFrameTest::SetUp();
    }
    void TearDown() override
    {
        // The frame keeps its tabs for the next frame of the program: a page
        // script left there would run in the next test.
        if (frame)
            if (txcore::WorkPage* page = currentPage())
                page->setScript(String());
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<txcore::ScriptEditorFrame*>(window) ||
                dynamic_cast<txcore::JSErrorDialog*>(window))
                window->Destroy();
        SimulatedFrameTest::TearDown();
    }

    // The frame's current tab, a work page.
    txcore::WorkPage* currentPage()
    {
        return dynamic_cast<txcore::WorkPage*>(frame->documentPanel()->currentWorkPage());
    }
    // The run of the page's script under way, or null.
    static AsyncScript* pageRun(txcore::WorkPage& page)
    {
        auto* runner = dynamic_cast<txcore::WorkPageScript*>(page.scriptRunner());
        return runner ? runner->current() : nullptr;
    }
    // The script's text set on the page, as the editor's save and a layout's
    // restore do, and the run's outcome.
    std::optional<AsyncScript::ErrorCode> runPageScript(txcore::WorkPage& page, const char* text)
    {
        std::optional<AsyncScript::ErrorCode> outcome;
        // The run is deferred to the main loop: connected before it starts.
        page.setScript(String(text));
        AsyncScript* run = pageRun(page);
        if (!run)
            return outcome;
        auto connection = run->finished.connect(
            [&](AsyncScript::ErrorCode code, const korr::Variant&) { outcome = code; });
        korr::testing::pumpUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30));
        connection.disconnect();
        return outcome;
    }

    // The text the page script's function `report` returns.
    std::string report(txcore::WorkPage& page)
    {
        AsyncScript* run = pageRun(page);
        if (!run)
            return "<no run>";
        korr::Variant result;
        if (run->callFunction("report", result) != AsyncScript::ErrorCode::Ok)
            return "<failed: " + errorRows() + ">";
        return result.toString().toStdString();
    }
    bool connected()
    {
        return frame->session() && frame->session()->isConnected() && frame->ecu() &&
               frame->ecu()->synchronised();
    }

    // What start-up installs for scripts, made before the frame.
    txcore::ScriptErrorDialogInstaller scriptErrorDialog;
};

// The control's value script reads the unit's live channel "RPM": the read
// asks the unit for the channel's live data, and each new sample runs
// onGetValue again (one pass for a burst of samples), which reads the
// sample's value.
TEST_F(MainFrameScriptTest, ATestControlsValueScriptFollowsALiveChannel)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    TestControl control;
    control.setScript(String("function onGetValue() { return vdf.channels.find('RPM').raw; }\n"));
    control.valueScript.setHolder(frame->ecu(), frame->session()->vdf());
    EXPECT_TRUE(control.valueScript.compileError().empty())
        << control.valueScript.compileError().toStdString();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return control.shown > 0; }));
    // One live-data request, for the channel's two bytes.
    ASSERT_EQ(control.valueScript.dataListeners().size(), 1u);
    EXPECT_EQ(control.valueScript.dataListeners()[0].address, kRpm);
    EXPECT_EQ(control.valueScript.dataListeners()[0].size, 2u);
    EXPECT_TRUE(control.valueScript.calibrationRanges().empty());
    // The unit's RPM moves; the control shows each new value.
    for (const std::uint16_t rpm : {20000, 3500}) {
        simtest::pokeMemory(*front->running.load(), kRpm,
                            {std::uint8_t(rpm & 0xFF), std::uint8_t(rpm >> 8)});
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return control.value == rpm; },
                                             std::chrono::seconds(30)))
            << rpm << " shown " << control.value;
    }
    EXPECT_EQ(control.valueScript.dataListeners().size(), 1u) << "one request per range";
    EXPECT_EQ(errorRows(), "");
}

TEST_F(MainFrameScriptTest, APageScriptSeesTheUnitsDefinitionAndItsErrorRowLeadsToItsLine)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::WorkPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    // The script reports what it sees as its error, on its third line.
    const auto code = runPageScript(*page, "var seen = [typeof window, typeof vdf, vdf === def,\n"
                                           "            vdf.channels.find('RPM').name];\n"
                                           "throw new Error('sees ' + seen.join(' '));\n");
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, AsyncScript::ErrorCode::Ok);
    ASSERT_TRUE(
        korr::testing::pumpUntil([] { return topLevel<txcore::JSErrorDialog>() != nullptr; }));
    txcore::JSErrorDialog* errors = topLevel<txcore::JSErrorDialog>();
    ASSERT_EQ(errors->errors().count(), 1);
    const std::string message = errors->errors().at(0).message().toStdString();
    EXPECT_NE(message.find("sees object object true RPM"), std::string::npos) << message;

    // The row, then "Goto Error": the page's script in its editor, at the
    // throwing line.
    errors->grid()->selectRow(0);
    ASSERT_TRUE(errors->gotoButton()->IsEnabled());
    click(*errors->gotoButton());
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return txcore::ScriptEditorFrame::find(page->scriptable()) != nullptr; }));
    txcore::ScriptEditorFrame* editor = txcore::ScriptEditorFrame::find(page->scriptable());
    EXPECT_TRUE(editor->IsShown());
    korr::gui::wx::CodeEditor* text = editor->editor()->control();
    EXPECT_EQ(text->GetText().utf8_string(), page->script().toStdString());
    EXPECT_EQ(text->GetCurrentLine(), 2);
}

// A page script reaches a grid docked on its page through "window": it finds
// the grid by its title, names it, finds it again by that id (unknown before
// it was named), changes its title through the view's object and listens to
// an event the grid raises after the script returned.
TEST_F(MainFrameScriptTest, APageScriptFindsAViewByTitleChangesItAndHearsItsEvent)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::WorkPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    vellora::MetaObject* map = frame->session()->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    auto* grid = new korr::MapGridPanel(page);
    grid->setModel(frame->session()->metaObjectModel(map));
    auto* docked = new txcore::DockedWindow(grid, String("Fuel Grid"), korr::gui::wx::Icon());
    const txcore::DockComponentPtr keep(docked);
    ASSERT_TRUE(page->addWindow(docked, 300, 200));
    ASSERT_EQ(page->findViewByTitle(String("Fuel Grid")), grid);

    const auto code = runPageScript(
        *page, "var grid = window.findViewByTitle('Fuel Grid');\n"
               "var before = window.findViewByID('fuelGrid');\n"
               "window.fuelGrid = grid;\n"
               "var byId = window.findViewByID('fuelGrid');\n"
               "byId.title = 'Fuel (' + byId.canShowCorrectionsDialog + ', ' + before + ')';\n"
               "byId.on('ping', function (n) { grid.title = 'heard ' + n; });\n");
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, AsyncScript::ErrorCode::Ok) << errorRows();
    EXPECT_EQ(grid->scriptId(), "fuelGrid");
    EXPECT_EQ(grid->title(), String("Fuel (false, null)"));
    const korr::Variant seven(7);
    grid->fireScriptEvent("ping", &seven, 1);
    EXPECT_EQ(grid->title(), String("heard 7"));
    EXPECT_EQ(errorRows(), "");
    grid->closeWindow();
    korr::testing::pumpEvents();
}

// The frame is the script host of its pages' scripts: InvokeAction runs a
// command of its action table (after the script returned, or at once with
// "deferred" false), trace puts its line into the frame's status text, and
// the "app" the script sees is the frame's.
TEST_F(MainFrameScriptTest, APageScriptInvokesAFrameCommandAndTracesALine)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::WorkPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(frame->isFrozen());
    // Traces are status messages: the ECU Status pane lists them.
    const auto statusText = [&] {
        const StatusMessage* last = frame->mediator()->statusMessages().lastMessage();
        return last ? last->text.toUtf8() : std::string();
    };

    // Deferred: the command runs once the script returned.
    auto code = runPageScript(*page, "var frozenInside = app.isFreezeChannels;\n"
                                     "InvokeAction('actions/toggleFreeze');\n"
                                     "InvokeAction('actions/noSuchCommand');\n"
                                     "trace('Channels frozen by the page');\n"
                                     "function report() { return '' + frozenInside; }\n");
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, AsyncScript::ErrorCode::Ok) << errorRows();
    EXPECT_EQ(report(*page), "false") << "the deferred command ran inside the script";
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return frame->isFrozen(); }));
    EXPECT_EQ(statusText(), "Channels frozen by the page");

    // At once: the script sees the command's effect on its next line; the
    // error trace is a status message too.
    code = runPageScript(*page, "InvokeAction('actions/toggleFreeze', {deferred: false});\n"
                                "var frozenAfter = app.isFreezeChannels;\n"
                                "traceError('Thawed: ' + !frozenAfter, false);\n"
                                "function report() { return '' + frozenAfter; }\n");
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, AsyncScript::ErrorCode::Ok) << errorRows();
    EXPECT_EQ(report(*page), "false");
    EXPECT_FALSE(frame->isFrozen());
    EXPECT_EQ(statusText(), "Thawed: true");

    // RunWizard: the frame's wizard of that id in a window of its own, after
    // the script returned; an unknown id shows nothing.
    auto wizard = std::make_shared<txcore::UserWizard>();
    wizard->title = String("Boost Setup");
    wizard->script_id = "boostSetup";
    ASSERT_NE(txcore::UserWizardModel::instance(), nullptr);
    txcore::UserWizardModel::instance()->addWizard(wizard);
    code = runPageScript(*page, "RunWizard('noSuchWizard');\nRunWizard('boostSetup');\n");
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, AsyncScript::ErrorCode::Ok) << errorRows();
    ASSERT_TRUE(
        korr::testing::pumpUntil([] { return topLevel<txcore::UserWizardDialog>() != nullptr; }));
    korr::testing::pumpEvents();
    int shown = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* run = dynamic_cast<txcore::UserWizardDialog*>(window)) {
            ++shown;
            EXPECT_EQ(run->GetTitle().utf8_string(), "Boost Setup");
            EXPECT_EQ(run->ui().mode(), txcore::UserWizardMode::RunInDialog);
            EXPECT_TRUE(run->IsShown());
            run->Close();
        }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(
        korr::testing::pumpUntil([] { return topLevel<txcore::UserWizardDialog>() == nullptr; }));
    EXPECT_EQ(errorRows(), "");
}

TEST_F(MainFrameScriptTest, AnEndlessPageScriptIsCancelledFromItsDialog)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::WorkPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    // The user's click on the dialog's Cancel, once it shows: served by the
    // script's yields, since the script holds the main loop.
    bool dialogSeen = false;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (auto* dialog = topLevel<txcore::AsyncScriptCancelDialog>()) {
            dialogSeen = true;
            click(*dialog->cancelButton());
        }
    });
    user.Start(20);
    const auto code = runPageScript(*page, "while (true) {}\n");
    user.Stop();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, AsyncScript::ErrorCode::Cancelled);
    EXPECT_TRUE(dialogSeen);
    korr::testing::pumpEvents();
    EXPECT_EQ(topLevel<txcore::AsyncScriptCancelDialog>(), nullptr);
    // A cancel is no error: the "Script Error" window got no row.
    EXPECT_EQ(errorRows(), "");
    // The frame is usable again: a new script runs to its end.
    EXPECT_EQ(runPageScript(*page, "var done = 1;\n"), AsyncScript::ErrorCode::Ok);
}

// app.connectEcu only asks: the script goes on with the old state and the
// connection starts once it has returned; the script's ECU listeners hear
// the connection come, the unit's live values move and, at the tool bar's
// disconnect, the connection go.
TEST_F(MainFrameScriptTest, APageScriptConnectsAfterItReturnsAndHearsTheConnection)
{
    // The frame's work page comes with the first connection; the script
    // starts disconnected.
    ASSERT_TRUE(connectByToolBar());
    txcore::WorkPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    frame->onDisconnect();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !frame->ecu()->commsApi().isOpen(); },
                                         std::chrono::seconds(30)));
    const auto code = runPageScript(
        *page, "var seen = [];\n"
               "ecu.on('commsStatusChanged', function (s) {\n"
               "    var text = s.identified ? 'identified' : s.active ? 'active' : 'down';\n"
               "    if (seen[seen.length - 1] !== text) seen.push(text);\n"
               "});\n"
               "ecu.on('calReset', function () { if (seen.indexOf('calReset') < 0) "
               "seen.push('calReset'); });\n"
               "ecu.on('changed_volatile_details', function (d) {\n"
               "    if (seen.indexOf('values') < 0 && d.length > 0) seen.push('values');\n"
               "});\n"
               "app.connectEcu();\n"
               "seen.push('asked ' + app.isConnected + ' ' + ecu.isConnected);\n"
               "function report() { return seen.join(','); }\n");
    ASSERT_EQ(code, AsyncScript::ErrorCode::Ok) << errorRows();
    EXPECT_EQ(report(*page).rfind("asked false false", 0), 0u) << report(*page);
    // The status comes from the simulated unit's comms thread, through the
    // main thread's queue.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return connected() && report(*page).find("identified") != std::string::npos; },
        std::chrono::seconds(60)))
        << report(*page);
    const std::string heard = report(*page);
    EXPECT_NE(heard.find("identified"), std::string::npos) << heard;
    EXPECT_NE(heard.find("calReset"), std::string::npos) << heard;
    // So do the unit's live values, once something asks for a channel and
    // the unit's value moves.
    TestControl control;
    control.setScript(String("function onGetValue() { return vdf.channels.find('RPM').raw; }\n"));
    control.valueScript.setHolder(frame->ecu(), frame->session()->vdf());
    ASSERT_NE(front->running.load(), nullptr);
    simtest::pokeMemory(*front->running.load(), kRpm, {0x34, 0x12});
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return report(*page).find("values") != std::string::npos; },
                                 std::chrono::seconds(30)))
        << report(*page);

    // The tool bar's disconnect: the listener hears the status go.
    frame->onDisconnect();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return report(*page).find("down") != std::string::npos; }, std::chrono::seconds(30)))
        << report(*page);
    EXPECT_EQ(errorRows(), "");
}

// A map written by a page script reaches the unit before waitForWritesDone
// answers; the store and its wait answer true; the script's notification
// shows under its id.
TEST_F(MainFrameScriptTest, APageScriptWritesAMapWaitsStoresAndNotifies)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::WorkPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    const auto code = runPageScript(
        *page, "var fuel = ecu.map('FUEL');\n"
               "var results = [fuel === ecu.def.maps.find('fuel'), fuel.setRaw(9, [1, 1])];\n"
               "results.push(ecu.waitForWritesDone(10000));\n"
               "results.push(ecu.isAnyWritePending());\n"
               "ecu.storeChanges();\n"
               "results.push(ecu.waitForEEDone(10000));\n"
               "results.push(app.informationNotification('Stored: ' + fuel.name, "
               "{id: 'walk-store', timeout: 5000}));\n"
               "var units = [app.getDisplayUnits('angle:degrees'), "
               "app.getDisplayUnits('nothing:such'), app.convertUnits(2, 'angle:degrees', "
               "'angle:degrees'), typeof app.convertUnits(2, 'angle:degrees', 'mass:kg')];\n"
               "function unitsSeen() { return units.join(','); }\n"
               "function report() { return results.join(','); }\n");
    ASSERT_EQ(code, AsyncScript::ErrorCode::Ok) << errorRows();
    EXPECT_EQ(report(*page), "true,true,true,false,true,walk-store");
    {
        korr::Variant units;
        ASSERT_EQ(pageRun(*page)->callFunction("unitsSeen", units), AsyncScript::ErrorCode::Ok);
        EXPECT_EQ(units.toString().toStdString(), "\u00b0,such,2,undefined");
    }
    const simtest::Bytes bytes = unitBytes(walkframe::kMap, 6);
    EXPECT_NE(std::find(bytes.begin(), bytes.end(), 9), bytes.end())
        << "the write reached the unit";
    auto& notifications = korr::gui::wx::NotificationController::instance();
    korr::gui::wx::NotificationPtr shown = notifications.find("walk-store");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, String("Stored: fuel"));
    // The toast as the user sees it (screenshots/walk-script-notification.png).
    korr::gui::wx::NotificationPanel* panel = shown->panel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->autoCloseMs(), 5000);
    wxImage shot;
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->Yield(true);
            wxFrame* popup = panel->popupFrame();
            if (!popup || !popup->IsShown() || panel->fading())
                return false;
            shot = korr::gui::wx::captureScreen(popup->GetScreenRect());
            return shot.IsOk();
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(shot.IsOk());
    wxInitAllImageHandlers();
    shot.SaveFile(korr::testing::screenshotPath("walk-script-notification.png").string(),
                  wxBITMAP_TYPE_PNG);
    notifications.remove(shown);
    EXPECT_EQ(errorRows(), "");
}

// app.startPCLogging before PC logging is set up asks whether to set it up:
// No does nothing, Yes opens the PC logging window (logging does not start).
TEST_F(MainFrameScriptTest, StartingPcLoggingBeforeItIsSetUpAsksFirst)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::WorkPage* page = currentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(txcore::PCLoggingPanel::instance(), nullptr);
    int answer = wxID_NO;
    std::string asked;
    const korr::gui::wx::ModalRunnerHook::Scope user([&](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            asked = box->GetMessage().utf8_string();
        return answer;
    });
    EXPECT_EQ(runPageScript(*page, "app.startPCLogging();\n"), AsyncScript::ErrorCode::Ok);
    EXPECT_EQ(asked, "PC Logging has not been configured.\nSet up logging now?");
    EXPECT_EQ(txcore::PCLoggingPanel::instance(), nullptr);
    answer = wxID_YES;
    asked.clear();
    EXPECT_EQ(runPageScript(*page, "app.startPCLogging(); app.stopPCLogging();\n"),
              AsyncScript::ErrorCode::Ok);
    EXPECT_FALSE(asked.empty());
    EXPECT_NE(txcore::PCLoggingPanel::instance(), nullptr);
    EXPECT_EQ(errorRows(), "");
}

} // namespace mainframescripttest
