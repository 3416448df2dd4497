// The main frame's help, update and theme commands, its status messages from
// other threads and the command registry's bookkeeping around its pop-up
// menus, on the real frame.
#include "app/docking/DockAutoHideStrip.h"
#include "app/docking/DockingViews.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/calibration_tools/FindDialog.h"
#include "app/calmodel/FindModel.h"
#include "app/frame/FrameConversion.h"
#include "app/frame/FrameFind.h"
#include "app/calibration_tools/ConvTemplateBuilder.h"
#include "app/calibration_tools/ConvTemplateGridDialog.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/SiteSelection.h"
#include "app/conversion/ConvTemplate.h"
#include "app/conversion/TemplateItems.h"
#include "app/grids/CommonGridPanel.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StatusBar.h"
#include "app/logging/Job.h"
#include "app/logging/PCLoggingExportJob.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/PropertiesPanel.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/TextEdit.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

namespace appmainframetoolstest {

using korr::String;
using txcore::AppMainFrame;
using txcore::FrameServices;
namespace gw = korr::gui::wx;

class AppMainFrameToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        services.installHandler = &store;
        services.commandHistory = &history;
        // On the loopback address with port 0 a bind gets whatever free port the system offers, so
        // test runs side by side do not compete for a fixed one.
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        // An empty function, so a frame made here deletes no folder through this service.
        services.deleteTempFolder = [] {};
        // A dialog is recorded before it is answered. With no answer left it gets Cancel, so an
        // unexpected question neither blocks the test nor agrees to anything, yet still shows in
        // the count of prompts.
        runner.emplace([this](wxDialog& dialog) {
            prompts.push_back(dialog.GetTitle().ToStdString());
            if (answers.empty())
                return int(wxID_CANCEL);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        // The weak reference is null when the test has already destroyed the frame itself.
        if (frame)
            frame->Destroy();
        // Destroying a top-level window is deferred by wx, so its remaining work is run here,
        // before the members the frame was built from go.
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        // Removed last, so a dialog that comes up while the frame closes is still answered by the
        // runner and does not wait for a user.
        runner.reset();
    }
    // The frame with its start-up completed (and what that asked answered).
    AppMainFrame* make(bool completeStartup = true)
    {
        // The window is given back through Destroy(), not by a smart pointer; the weak reference
        // just notices when it has gone.
        frame = new AppMainFrame(services);
        if (completeStartup) {
            korr::testing::runPendingCalls();
            korr::testing::pumpEvents();
            // Questions asked during start-up and answers left over from it are dropped, so a test
            // counts from zero. Answers meant for a command must therefore be queued after make().
            prompts.clear();
            answers.clear();
        }
        // With completeStartup false the frame is returned while its deferred start-up work is
        // still waiting in the queue.
        return frame.get();
    }
    // Needs a frame made before, and an id the frame's registry knows: callers use the result
    // without testing it for null.
    gw::Action* command(const char* id) { return frame->actions()->find(id); }
    void trigger(const char* id)
    {
        gw::ActionEventArgs args;
        command(id)->trigger(args);
    }

    // Members are destroyed in reverse order, so being declared first keeps the graphics set up
    // until the other members are gone.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    vellora::EcuInstallHandler store{korr::testing::pathText(dir / "store")};
    korr::CommandHistory history;
    korr::UserSettings user;
    // Must stay below user, because members are built in the order of declaration and this one is
    // built from it. The same settings object fills both parameters, so a test that changes user
    // changes both.
    FrameServices services{user, user};
    std::vector<std::string> prompts;
    // Taken from the front, one for each dialog, so the order of the entries must be the order of
    // the questions.
    std::deque<int> answers;
    // Optional so that the hook can be set in SetUp and taken away at a chosen point of TearDown,
    // not just when the fixture dies.
    std::optional<gw::ModalRunnerHook::Scope> runner;
    // Becomes null when the window is really deleted, which is later than the call to Destroy();
    // the tests wait on that.
    wxWeakRef<AppMainFrame> frame;
};

// ---- Help ----

TEST(AppMainFrameHelpIndex, BesideTheProgramFirstThenTheInstallationPrefix)
{
    // The lookup is a static function of two strings and the disk, so this test needs neither the
    // fixture nor a frame.
    korr::testing::TempDir dir;
    const auto bin = dir / "prefix" / "bin";
    const auto beside = bin / "help" / "index.html";
    // The program's folder is prefix/bin, so the shared place is found one level up: prefix, then
    // share, the program's name and help/index.html.
    const auto shared = dir / "prefix" / "share" / "workbench" / "help" / "index.html";
    const String program = korr::testing::pathText(bin);
    const String name("workbench");

    // Nothing installed: no index.
    std::filesystem::create_directories(bin);
    EXPECT_TRUE(AppMainFrame::findHelpIndex(program, name).empty());
    // An empty program folder gives no index either, rather than a path relative to the current
    // folder.
    EXPECT_TRUE(AppMainFrame::findHelpIndex(String(), name).empty());
    // The prefix's shared folder of the program's name.
    korr::testing::writeFile(shared, "<html/>");
    EXPECT_EQ(AppMainFrame::findHelpIndex(program, name), korr::testing::pathText(shared));
    // The shared folder carries the program's name, so the index installed for "workbench" is not
    // found for "other".
    EXPECT_TRUE(AppMainFrame::findHelpIndex(program, String("other")).empty());
    // A folder beside the program wins.
    korr::testing::writeFile(beside, "<html/>");
    // Both files exist by now, so this result shows the order of preference and not merely that
    // the file is found.
    EXPECT_EQ(AppMainFrame::findHelpIndex(program, name), korr::testing::pathText(beside));
}

TEST_F(AppMainFrameToolsTest, HelpAndItsTopicsOpenThePagesOfTheHelpFolder)
{
    std::vector<String> opened;
    bool shellTakes = true;
    String index;
    // The service reads index when it is called, so the test can start without a help folder and
    // name one later on the same frame. An empty path stands for no help.
    services.helpIndexPath = [&] { return index; };
    services.openInShell = [&](const String& path) {
        opened.push_back(path);
        // The return value plays the desktop's reply: false means that nothing took the file.
        return shellTakes;
    };
    make();
    // Kept open to the end of the test: the texts are read back with lastMessage() and not from a
    // dialog.
    const gw::SilentModeScope silent;

    // No help folder: the Help command says so and opens nothing.
    korr::clearLastMessage();
    trigger("actions/help");
    EXPECT_EQ(korr::lastMessage(), String("Help file not found."));
    // Both failures give the same text, so the first is cleared, or it could pass for the second.
    korr::clearLastMessage();
    EXPECT_FALSE(frame->openHelpTopic(1760));
    EXPECT_EQ(korr::lastMessage(), String("Help file not found."));
    EXPECT_TRUE(opened.empty());

    const auto help = dir / "help";
    korr::testing::writeFile(help / "index.html", "<html/>");
    korr::testing::writeFile(help / "workspace" / "units.html", "<html/>");
    index = korr::testing::pathText(help / "index.html");
    const struct
    {
        int topic;
        std::filesystem::path page;
    } cases[] = {{1760, help / "workspace" / "units.html"}, {7, help / "index.html"}};
    // Topic 1760 has a page of its own and opens workspace/units.html. Topic 7 has none and falls
    // back to the index. That differs from topic 1500 further down, which fails because its page
    // is not on the disk.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        opened.clear();
        korr::clearLastMessage();
        EXPECT_TRUE(frame->openHelpTopic(c.topic));
        ASSERT_EQ(opened.size(), 1u);
        // Both paths go through wxFileName, so a difference in how the separators are written does
        // not count as a different page.
        EXPECT_EQ(wxFileName(wxString(opened[0])).GetFullPath(),
                  wxFileName(wxString(korr::testing::pathText(c.page))).GetFullPath());
        EXPECT_TRUE(korr::lastMessage().empty());
    }
    opened.clear();
    trigger("actions/help");
    // The command passes on the path exactly as the service gave it, so here the strings are
    // compared directly.
    EXPECT_EQ(opened, std::vector<String>{index});

    // A topic whose page is missing, and a desktop that takes nothing.
    korr::clearLastMessage();
    EXPECT_FALSE(frame->openHelpTopic(1500));
    EXPECT_EQ(korr::lastMessage(), String("Help file not found."));
    // The page of topic 1760 still exists, so the failure now comes from the shell's refusal and
    // has its own message.
    shellTakes = false;
    korr::clearLastMessage();
    EXPECT_FALSE(frame->openHelpTopic(1760));
    EXPECT_EQ(korr::lastMessage(), String("Could not open help file."));
}

// ---- Updates ----

TEST_F(AppMainFrameToolsTest, TheUpdateCommandsRunTheirChecks)
{
    // One list for both checks shows their order and also that neither command sets off the
    // other's check.
    std::vector<std::string> checks;
    services.checkForUpdates = [&] { checks.push_back("release"); };
    services.checkForUpdatesTest = [&] { checks.push_back("test"); };
    make();
    trigger("actions/checkForUpdate");
    trigger("actions/developer/checkForUpdateTest");
    EXPECT_EQ(checks, (std::vector<std::string>{"release", "test"}));
}

TEST_F(AppMainFrameToolsTest, TheBetaChannelAsksOnlyWhenSwitchedOnAfterTheLayoutIsReady)
{
    const String key("update_use_beta_channel");
    // Reads the stored setting anew at each call, with false when nothing is stored, so it can be
    // compared with the toggle's tick.
    const auto beta = [&] { return user.value(key, korr::Variant(false)).toBool(); };
    // The stored choice is checked when the frame is made.
    user.setValue(key, korr::Variant(true));
    // Start-up is left unfinished on purpose: this is the phase in which the stored choice is
    // applied to the toggle without a question.
    make(false);
    EXPECT_TRUE(command("actions/updateUseBetaChannel")->isChecked());
    EXPECT_TRUE(prompts.empty());
    frame->Destroy();
    // The first frame must be gone before a second is made, as AppMainFrame::instance() holds a
    // single one. wx deletes top-level windows while idle, so pumping events is not enough and
    // idle processing is called as well.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame && AppMainFrame::instance() == nullptr;
    }));
    // Written between the two frames, so the second starts unticked and ticking it below is a real
    // change.
    user.setValue(key, korr::Variant(false));
    // During start-up: stored without a question.
    make(false);
    gw::Action* toggle = command("actions/updateUseBetaChannel");
    toggle->setChecked(true);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(beta());
    // Completes the start-up that make(false) left waiting. From here on, switching the toggle on
    // asks a question.
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    prompts.clear();

    const struct
    {
        bool on;
        int answer;
        std::size_t questions;
        bool stored;
    } cases[] = {
        {false, wxID_YES, 0, false}, // off asks nothing
        {true, wxID_NO, 1, false},   // No keeps the release channel, unticked
        {true, wxID_YES, 1, true},   // Yes stores it
    };
    // The order matters because each row starts from the state the last one left. The toggle comes
    // in ticked, so the first row is a real change to off. The second asks, gets No and goes back
    // to unticked, which makes the third a real change to on again.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.answer);
        prompts.clear();
        // Refilled for each row, since the first row asks nothing and leaves its Yes in the queue,
        // where it would otherwise answer the next question.
        answers = {c.answer};
        // A click on the toggle runs the command with its new state.
        toggle->setChecked(c.on);
        EXPECT_EQ(prompts.size(), c.questions);
        EXPECT_EQ(beta(), c.stored);
        // After a No the stored value is false while the click had set the tick, so the command
        // itself has to take the tick away again.
        EXPECT_EQ(toggle->isChecked(), c.stored);
    }
}

// ---- Theme ----

TEST_F(AppMainFrameToolsTest, TheThemeSwitchStoresTheThemeAndACancelledCloseKeepsRunning)
{
    make();
    frame->Show();
    const bool dark = gw::isDarkTheme();
    // The stored theme is first made equal to the running one, so that dark and !dark below tell
    // an unchanged setting from a switched one.
    korr::ThemeSettings().setDark(dark);

    // No: nothing changes.
    answers = {wxID_NO};
    trigger("actions/darkMode");
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(korr::ThemeSettings().dark(), dark);

    // Yes, then Cancel at the save question of the unsaved calibration.
    ASSERT_TRUE(frame->mediator()->setCal(
        String(), std::make_shared<vellora::Calibration>(std::make_shared<vellora::Vdf>())));
    // A modified calibration makes the frame ask about saving when it closes, which gives the test
    // a point at which to cancel the restart.
    frame->mediator()->setModified(true);
    // (The layout browser the new calibration offers has come and gone.)
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    // Cleared once the questions of the new calibration are through, so that the two counted below
    // are the theme question and the save question.
    prompts.clear();
    // Yes goes to the theme question, Cancel to the save question that the close then brings.
    answers = {wxID_YES, wxID_CANCEL};
    trigger("actions/darkMode");
    // Lets a close that was put off come to its save question before the results are read.
    korr::testing::pumpEvents();
    EXPECT_EQ(prompts.size(), 2u) << testing::PrintToString(prompts);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isTornDown());
    EXPECT_FALSE(gw::restartRequested());
    // The choice stays stored although the close was cancelled. The running program keeps its
    // colours, so setting and display differ until the next start.
    EXPECT_EQ(korr::ThemeSettings().dark(), !dark);
    EXPECT_EQ(gw::isDarkTheme(), dark) << "the running program keeps its theme";
}

// ---- Find ----

TEST_F(AppMainFrameToolsTest, FindOpensOneWindowOverTheUnitsDefinition)
{
    // Entered before the frame is made, as a command with no window registered for it is disabled.
    txcore::registerFindWindow();
    make();
    frame->Show();
    auto vdf = std::make_shared<vellora::Vdf>();
    vellora::Option* option = vdf->createOption();
    option->setName("Fuel Map");
    option->setDataType(11);
    option->setAddress(0x100, 1);
    // The definition is completed before a calibration is built on it and handed to the frame.
    vdf->finishLoading();
    ASSERT_TRUE(frame->mediator()->setCal(String(), std::make_shared<vellora::Calibration>(vdf)));
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();

    ASSERT_TRUE(command("actions/find")->isEnabled());
    trigger("actions/find");
    // The frame keeps the window under its command id, so the test reaches the dialog without
    // searching the window tree.
    auto* find = dynamic_cast<txcore::FindDialog*>(frame->commandWindow(txcore::cmd::find));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->GetParent(), frame.get());
    EXPECT_EQ(find->calibration(), frame->mediator()->ecu());
    EXPECT_TRUE(find->IsShown());
    // Lower case and just one word of "Fuel Map": the single row found shows that the search
    // ignores case and accepts part of a name.
    find->nameEdit()->SetValue("fuel");
    find->onFind();
    EXPECT_EQ(find->model().rowCount(), 1);

    // A second call shows the same window.
    find->Hide();
    trigger("actions/find");
    EXPECT_EQ(frame->commandWindow(txcore::cmd::find), find);
    EXPECT_TRUE(find->IsShown());
    // The registration is static and outlives the frame, so it is emptied again for the tests that
    // follow.
    AppMainFrame::registerWindow(txcore::cmd::find, AppMainFrame::SecondCall::Single, nullptr);
}

// A dropped conversion template goes into the user's template folder; a
// name already there is asked about.
TEST_F(AppMainFrameToolsTest, ADroppedTemplateIsInstalledAndATakenNameAsked)
{
    make();
    // Gathers the labels of a dialog and of its children at any depth. A wxMessageDialog may show
    // its text without child windows, so its message is read from the object itself.
    const auto textOf = [](wxWindow& window) {
        std::string out;
        std::function<void(wxWindow&)> walk = [&](wxWindow& w) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&w))
                out += box->GetMessage().utf8_string() + "\n";
            out += w.GetLabel().utf8_string() + "\n";
            for (wxWindow* child : w.GetChildren())
                walk(*child);
        };
        walk(window);
        return out;
    };
    std::vector<std::string> shown;
    std::deque<int> replies;
    // While it lives this runner gets the dialogs in place of the fixture's. It records whole
    // texts, not titles, and its answer to an unplanned box is OK, which lets the closing report
    // pass without a queued reply.
    gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        shown.push_back(textOf(dialog));
        const int reply = replies.empty() ? int(wxID_OK) : replies.front();
        if (!replies.empty())
            replies.pop_front();
        return reply;
    });
    const std::filesystem::path source = dir / "drop" / "Engine V2.cvt";
    const std::filesystem::path folder =
        std::filesystem::path(korr::userDataFolder().utf8_string()) / "conversion templates";
    // This folder lies in the user data and not in the test's temporary folder, so earlier content
    // is removed; otherwise the first drop could meet a taken name.
    std::filesystem::remove_all(folder);
    korr::testing::writeFile(source, "first");
    frame->openFiles({korr::testing::pathText(source)});
    EXPECT_EQ(korr::testing::readFile(folder / "Engine V2.cvt"), "first");
    // A free name is not asked about: the one box is the report of the installation.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Installed conversion template"), std::string::npos) << shown[0];

    struct Case
    {
        const char* what;
        int reply;
        const char* installed;
        const char* kept;
        std::size_t boxes;
    };
    // One box is the question alone, two are the question and then the report. A null in kept
    // means that no numbered copy may exist beside the original.
    const Case cases[] = {
        {"closed: nothing copied, nothing said", wxID_CANCEL, "first", nullptr, 1},
        {"don't copy", wxID_IGNORE, "first", nullptr, 1},
        {"replace", wxID_REPLACE, "second", nullptr, 2},
        {"keep both", wxID_NEW, "second", "second", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::writeFile(source, "second");
        // The first two rows start from "first" and must leave it there. The replace row finds
        // that same "first" and turns it into "second". The last row starts from this "second",
        // keeps it and adds "Engine V2 (1).cvt".
        if (std::string(c.installed) == "first")
            korr::testing::writeFile(folder / "Engine V2.cvt", "first");
        // Removed before each drop, so a copy found afterwards comes from this row.
        std::filesystem::remove(folder / "Engine V2 (1).cvt");
        shown.clear();
        replies = {c.reply};
        frame->openFiles({korr::testing::pathText(source)});
        ASSERT_EQ(shown.size(), c.boxes);
        EXPECT_NE(shown[0].find("Engine V2.cvt"), std::string::npos) << shown[0];
        EXPECT_EQ(korr::testing::readFile(folder / "Engine V2.cvt"), c.installed);
        EXPECT_EQ(std::filesystem::exists(folder / "Engine V2 (1).cvt"), c.kept != nullptr);
    }
}

// The builder answers its save question during automation as the frame's
// mediator does.
TEST_F(AppMainFrameToolsTest, TheTemplateBuilderTakesTheAutomationAnswersAndKeysOfTheFrame)
{
    make();
    txcore::ConvTemplateBuilderFrame* builder = txcore::openConversionTemplateBuilder(*frame);
    ASSERT_NE(builder, nullptr);
    const txcore::ConvTemplateBuilderContext& context = builder->panel()->context();
    // Both are function objects that may be empty, and calling an empty one throws, so they are
    // tested before use.
    ASSERT_TRUE(context.boxesSuppressed && context.answerFlags);
    EXPECT_FALSE(context.boxesSuppressed());
    {
        const gw::SilentModeScope silent;
        // The answer changes with the scope although the context was made earlier: it is worked
        // out at each call and not fixed when the builder opens.
        EXPECT_TRUE(context.boxesSuppressed());
    }
    EXPECT_EQ(context.answerFlags(), gw::fileOptionsWord());
    // The grid editor's keys are the frame's commands.
    ASSERT_TRUE(context.frameCommand);
    for (txcore::CommandId id :
         {txcore::cmd::undo, txcore::cmd::context::interpolate, txcore::cmd::context::lockGrid}) {
        // Tested for null first, as two lookups that both failed would also compare as equal.
        EXPECT_NE(context.frameCommand(id), nullptr) << id.id();
        // The very same action object, not a copy, so its enabled and checked state is shared
        // between the builder and the frame.
        EXPECT_EQ(context.frameCommand(id), frame->actions()->find(id)) << id.id();
    }
    builder->Destroy();
    korr::testing::pumpEvents();
}

// A grid key in the template grid editor runs the frame's own command, which
// finds the editor's grid as the view it works on.
TEST_F(AppMainFrameToolsTest, TheTemplateGridEditorRunsTheFramesGridCommandsOnItsGrid)
{
    const korr::ModelCreatorHook::Scope models{korr::makeMetaObjectModel};
    txcore::AppView* focused = nullptr;
    // The test names the focused view through this variable, so it does not depend on which window
    // the system gives the keyboard focus.
    services.currentView = [&focused] { return focused; };
    make();
    // Makes definitions that differ in their version alone, so the template has two versions of
    // one table to work with. The table starts at 0x4000, inside the region of 0x100 bytes from
    // the same address, and its x axis gives it 4 sites.
    const auto definition = [](const char* version) {
        auto vdf = std::make_shared<vellora::Vdf>();
        vdf->setName("DEMO");
        vdf->setIdentity(vellora::EcuIdentity::legacy("DEMO", version));
        vellora::Region* region = vdf->createRegion();
        region->setName("CAL");
        region->setKind(0);
        region->setPresent(true);
        region->setRange(0x4000, 0x100);
        vellora::Table* table = vdf->createTable();
        table->setName("Ignition");
        table->setAddress(0x4000, 1);
        table->setDataType(11);
        table->xAxis().setCount(4);
        vdf->finishLoading();
        return vdf;
    };
    txcore::ConvTemplate document{vellora::DefinitionLookup()};
    document.create(definition("1.00"), definition("2.00"));
    txcore::ConvTemplateBuilderFrame* builder = txcore::openConversionTemplateBuilder(*frame);
    ASSERT_NE(builder, nullptr);
    {
        // The dialog gets the builder's command lookup, which is its way to the actions of the
        // frame.
        txcore::ConvTemplateGridDialog dialog(builder, document, txcore::cvt::kTableRecord, 0,
                                              nullptr, builder->panel()->context().frameCommand);
        focused = txcore::AppView::fromWindow(dialog.grid());
        ASSERT_NE(focused, nullptr);
        const korr::SiteSelection& selection = dialog.grid()->siteSelection();
        // A site counts as selected when its weight is above zero, so partly weighted sites count
        // too.
        const auto selected = [&selection] {
            return std::count_if(selection.weights().begin(), selection.weights().end(),
                                 [](float w) { return w > 0; });
        };
        ASSERT_EQ(selected(), 0);
        // The event a menu or accelerator key would send, with the id of the frame's action. It
        // goes to the dialog, which has to pass it on to the frame's command.
        wxCommandEvent key(wxEVT_MENU, command("actions/selectAll")->id());
        dialog.GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(selected(), 4) << "every site of the editor's table";
        // The dialog and its grid die at the end of this block, so the service must stop naming
        // the grid's view before that.
        focused = nullptr;
    }
    builder->Destroy();
    korr::testing::pumpEvents();
}

// ---- Status messages ----

TEST_F(AppMainFrameToolsTest, AWorkersStatusMessageIsShownByTheMainThread)
{
    make();
    // Joins text and level into one string, such as "from a worker/2", so that a single comparison
    // checks both. With no message yet the string is empty.
    const auto newest = [this] {
        const StatusMessage* last = frame->mediator()->statusMessages().lastMessage();
        return last ? last->text.toStdString() + "/" + std::to_string(last->level) : std::string();
    };
    frame->addStatusMessage(String("on the main thread"), 1, false);
    EXPECT_EQ(newest(), "on the main thread/1");

    std::thread worker(
        [this] { frame->statusMessageRequested.emit(String("from a worker"), 2, false); });
    // The main thread is blocked here, so emitting must not wait for it to show the message, or
    // the two would lock each other.
    worker.join();
    // The worker has ended and its message is still not shown: it waits in the queue until the
    // main thread runs its pending calls.
    EXPECT_EQ(newest(), "on the main thread/1");
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        korr::testing::runPendingCalls(1);
        return newest() == "from a worker/2";
    }));
}

// ---- Pop-up menus ----

TEST_F(AppMainFrameToolsTest, APopUpMenuIsForgottenAndReportsTheHandledChoiceOnly)
{
    std::function<void(wxMenu&)> choose;
    std::vector<int> seenBefore;
    // Takes the place of the menu's own modal loop: what choose does happens while the menu counts
    // as open. The last dispatched id is noted first, as it stands when the menu is about to show.
    services.showPopUpMenu = [&](wxWindow&, wxMenu& menu, const wxPoint&) {
        seenBefore.push_back(gw::ActionHandler::instance().lastDispatchedId());
        if (choose)
            choose(menu);
    };
    make();
    gw::ActionHandler& registry = gw::ActionHandler::instance();
    gw::Action* coarse = command("actions/toggleCoarseEdit");
    // The registry holds weak references, so a menu that has been deleted reads as null and
    // matches no live pointer.
    const auto isListed = [&](wxMenu* menu) {
        const auto& menus = registry.menus();
        return std::any_of(menus.begin(), menus.end(),
                           [menu](const wxWeakRef<wxMenu>& m) { return m.get() == menu; });
    };
    const auto clickIn = [&](wxMenu&) {
        // Sent through the frame's normal event handling, so the registry dispatches it as it
        // would a real choice and the command really runs.
        wxCommandEvent click(wxEVT_MENU, coarse->id());
        frame->ProcessWindowEvent(click);
    };

    // A chosen command: run, the menu and its sub-menu forgotten.
    {
        gw::MenuPopup menu;
        // Made with new because a wxMenu owns the sub-menus appended to it, while the outer menu
        // lives on the stack.
        auto* sub = new gw::MenuPopup;
        coarse->addToMenu(*sub);
        menu.AppendSubMenu(sub, "More");
        coarse->addToMenu(menu);
        ASSERT_TRUE(isListed(&menu));
        choose = clickIn;
        const bool before = frame->coarseEdit();
        // Returns the id of the command that was handled, not merely of one that was offered.
        EXPECT_EQ(frame->popUpMenu(menu), coarse->id());
        EXPECT_NE(frame->coarseEdit(), before);
        // The menu object is still alive here, so its absence from the list is the work of
        // popUpMenu() and not of its destructor.
        EXPECT_FALSE(isListed(&menu));
        EXPECT_FALSE(isListed(sub));
    }
    // Closed without a choice: the last choice was reset before it showed.
    {
        gw::MenuPopup menu;
        coarse->addToMenu(menu);
        choose = nullptr;
        // The block before dispatched the coarse edit command. Without a reset that id would still
        // stand and be returned as if it had been chosen again.
        EXPECT_EQ(frame->popUpMenu(menu), -1);
        EXPECT_FALSE(isListed(&menu));
    }
    EXPECT_EQ(seenBefore, (std::vector<int>{-1, -1}));
}

// ---- Docked tool windows ----

// Stand-ins for the tool panels of later libraries, each its own class in
// the view registry; they count what was built.
template <int N>
class FakeToolPanel : public wxPanel
{
public:
    // Each value of N is a class of its own with its own static counter, so a panel built twice is
    // noticed even if the first has gone.
    explicit FakeToolPanel(wxWindow* parent) : wxPanel(parent) { ++built; }
    inline static int built = 0;
};

class AppMainFrameToolPanelsTest : public AppMainFrameToolsTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because it fills the services and sets the runner that make()
        // below relies on.
        AppMainFrameToolsTest::SetUp();
        auto& views = korr::ViewRegistry::instance();
        views.registerView<FakeToolPanel<1>>(String("ViewsPanel"));
        views.registerView<FakeToolPanel<2>>(String("ValidateCalPane"));
        views.registerView<FakeToolPanel<3>>(String("LayoutHierarchyPanel"));
        // The counters are static and keep their values from one test to the next.
        FakeToolPanel<1>::built = 0;
        FakeToolPanel<2>::built = 0;
        // Two steps: the outer call fixes the title, the function it returns makes a window of
        // that title under the given frame and counts it.
        const auto maker = [this](const char* title) {
            return [this, title](AppMainFrame& parent) -> wxTopLevelWindow* {
                ++windowsMade;
                return new wxFrame(&parent, wxID_ANY, title);
            };
        };
        // Single shows the existing window again at a second call; Recreate puts a new one in its
        // place.
        AppMainFrame::registerWindow(txcore::cmd::find, AppMainFrame::SecondCall::Single,
                                     maker("Find"));
        AppMainFrame::registerWindow(txcore::cmd::canRxSetup, AppMainFrame::SecondCall::Recreate,
                                     maker("CAN Receive"));
        AppMainFrame::registerDialog(txcore::cmd::holdMode, [this](AppMainFrame& parent) {
            ++windowsMade;
            return new wxDialog(&parent, wxID_ANY, "Hold Mode");
        });
        // A pair of functions: the first makes the window with its starting page, the second turns
        // a window that already exists to another page.
        AppMainFrame::registerPreferences(
            {[this](AppMainFrame& parent, const String& title, int page) -> wxTopLevelWindow* {
                 ++windowsMade;
                 auto* window = new PagedWindow(&parent, title);
                 window->page = page;
                 return window;
             },
             [](wxTopLevelWindow& window, int page) {
                 static_cast<PagedWindow&>(window).page = page;
             }});
        // Made after the registrations, so the commands find their panels and windows when the
        // frame works out which of them are enabled.
        make();
        // A fixed size and a shown window give the docking area real rectangles to share out,
        // which the position checks need.
        frame->SetSize(900, 700);
        frame->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        // The panel is a single instance reached from everywhere, so it is taken away before the
        // frame and cannot be met by the next test.
        if (txcore::PropertiesPanel* properties = txcore::PropertiesPanel::instance())
            properties->Destroy();
        AppMainFrameToolsTest::TearDown();
        // Emptied after the frame is gone. The makers hold the this pointer of a fixture that is
        // about to be destroyed and must not be called later.
        AppMainFrame::registerWindow(txcore::cmd::find, AppMainFrame::SecondCall::Single, nullptr);
        AppMainFrame::registerWindow(txcore::cmd::canRxSetup, AppMainFrame::SecondCall::Recreate,
                                     nullptr);
        AppMainFrame::registerPreferences({});
        AppMainFrame::registerDialog(txcore::cmd::holdMode, nullptr);
    }
    // A preferences window that only knows its page.
    struct PagedWindow : wxFrame
    {
        PagedWindow(wxWindow* parent, const String& title) : wxFrame(parent, wxID_ANY, title) {}
        // Holds -1 until the maker sets it, so a page that was never handed over is not mistaken
        // for page 0.
        int page = -1;
    };
    // One count for all the makers together, dialogs included, so the expected totals add up over
    // the different commands of a test.
    int windowsMade = 0;
    txcore::WorkspaceDockArea& area() { return *frame->dockArea(); }
    // Accepts null, so a panel that was not made and one that is not docked both give null.
    txcore::DockComponent* dockedOf(wxWindow* window)
    {
        return window ? area().findByWindow(window) : nullptr;
    }
    bool inStrip(wxWindow* window)
    {
        // The sides run from 1 to 4, of which the tests use 2 for the left and 4 for below. A side
        // may have no strip at all, hence the test for null.
        for (int side = 1; side <= 4; ++side)
            if (txcore::DockAutoHideStrip* strip = area().strip(side))
                if (strip->findByWindow(window))
                    return true;
        return false;
    }
};

TEST_F(AppMainFrameToolPanelsTest, OnlyCommandsWhosePanelIsThereAreEnabled)
{
    EXPECT_TRUE(AppMainFrame::toolPanelAvailable("actions/viewSelector"));
    EXPECT_TRUE(AppMainFrame::toolPanelAvailable("actions/viewProperties"));
    EXPECT_TRUE(AppMainFrame::toolPanelAvailable("actions/undoHistory"));
    // Cutting is a command but has no panel behind it, so it is neither available here nor does
    // showing it make anything.
    EXPECT_FALSE(AppMainFrame::toolPanelAvailable("actions/editCut"));
    EXPECT_EQ(frame->showToolPanel("actions/editCut"), nullptr);
    EXPECT_TRUE(command("actions/undoHistory")->isEnabled());
    EXPECT_TRUE(command("actions/viewSelector")->isEnabled());
}

TEST_F(AppMainFrameToolPanelsTest, TheViewExplorerIsBuiltOnceAndRevealedFromItsStrip)
{
    trigger("actions/viewSelector");
    wxWindow* explorer = frame->toolPanel("actions/viewSelector");
    ASSERT_NE(explorer, nullptr);
    txcore::DockComponent* docked = dockedOf(explorer);
    ASSERT_NE(docked, nullptr);
    // No Properties panel: placed at the left, with no target.
    EXPECT_EQ(docked->dockSide(), 2);

    ASSERT_TRUE(area().setAutoHidden(docked, true, txcore::DockState::Docked));
    ASSERT_TRUE(inStrip(explorer));
    // The flyout is closed first, so the one found after the second trigger was opened by the
    // command.
    area().hideFlyout(false);
    korr::testing::pumpEvents();
    ASSERT_FALSE(area().hasFlyout());
    trigger("actions/viewSelector");
    EXPECT_EQ(FakeToolPanel<1>::built, 1);
    EXPECT_EQ(frame->toolPanel("actions/viewSelector"), explorer);
    EXPECT_TRUE(area().hasFlyout()) << "revealed from the strip";
    EXPECT_TRUE(inStrip(explorer)) << "still auto-hidden, not docked again";
}

TEST_F(AppMainFrameToolPanelsTest, TheCalibrationCheckerIsDockedAgainBelowTheWorkArea)
{
    trigger("actions/calibrationChecker");
    wxWindow* checker = frame->toolPanel("actions/calibrationChecker");
    ASSERT_NE(checker, nullptr);
    ASSERT_NE(dockedOf(checker), nullptr);
    EXPECT_EQ(dockedOf(checker)->dockSide(), 4);

    // Moved by the user to the left; the command puts the same panel back.
    txcore::DockComponentPtr moved(dockedOf(checker));
    // The local pointer holds the component while it belongs to no area, between being detached
    // and being added again.
    moved->detach();
    ASSERT_TRUE(area().add(moved.get(), int(txcore::DockPosition::Left)));
    // Confirms the move before the command is run; otherwise side 4 below could simply be the old
    // place.
    ASSERT_EQ(dockedOf(checker)->dockSide(), 2);
    trigger("actions/calibrationChecker");
    // The same panel is moved back and no second one is built, so what it contains is kept.
    EXPECT_EQ(FakeToolPanel<2>::built, 1);
    EXPECT_EQ(frame->toolPanel("actions/calibrationChecker"), checker);
    ASSERT_NE(dockedOf(checker), nullptr);
    EXPECT_EQ(dockedOf(checker)->dockSide(), 4);
}

TEST_F(AppMainFrameToolPanelsTest, PropertiesGoBelowADockedExplorerElseToTheLeft)
{
    // Without the explorer: at the left, no target.
    txcore::PropertiesPanel* properties = frame->showProperties(true);
    ASSERT_NE(properties, nullptr);
    // The panel exists by now, so this call finds it and gives back the same one.
    EXPECT_EQ(frame->showProperties(false), properties);
    ASSERT_NE(dockedOf(properties), nullptr);
    EXPECT_EQ(dockedOf(properties)->dockSide(), 2);
    // The focus may lie on the panel itself or on a control inside it, and either counts.
    EXPECT_EQ(wxWindow::FindFocus() == properties ||
                  properties->IsDescendant(wxWindow::FindFocus()),
              true);
    // Removed so that the next command has to place the panel anew, this time with the explorer
    // already docked.
    properties->Destroy();
    korr::testing::pumpEvents();
    ASSERT_EQ(txcore::PropertiesPanel::instance(), nullptr);

    // With the explorer docked: in the explorer's place, below it.
    trigger("actions/viewSelector");
    wxWindow* explorer = frame->toolPanel("actions/viewSelector");
    ASSERT_NE(explorer, nullptr);
    trigger("actions/viewProperties");
    properties = txcore::PropertiesPanel::instance();
    ASSERT_NE(properties, nullptr);
    txcore::DockComponent* below = dockedOf(properties);
    txcore::DockComponent* above = dockedOf(explorer);
    ASSERT_NE(below, nullptr);
    ASSERT_NE(above, nullptr);
    // A common parent means that the two share the explorer's place, one above the other, and are
    // not docked separately on the same side.
    EXPECT_EQ(below->parent(), above->parent());
    EXPECT_EQ(below->dockSide(), 2);
    // The rectangles are valid after a layout, so it is run before they are compared; y grows
    // downwards.
    area().layout();
    EXPECT_GT(below->rect().y, above->rect().y);
}

TEST_F(AppMainFrameToolPanelsTest, ARecreatedWindowReplacesTheFirstASingleOneIsRaised)
{
    EXPECT_FALSE(command("actions/potBox")->isEnabled()) << "no window entered";
    ASSERT_TRUE(command("actions/find")->isEnabled());

    trigger("actions/canRxSetup");
    // A weak reference, so the test can watch the first window go without touching a deleted
    // object.
    const wxWeakRef<wxTopLevelWindow> first = frame->commandWindow(txcore::cmd::canRxSetup);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsShown());
    trigger("actions/canRxSetup");
    // The replaced window is deleted later, in idle time, so both windows may exist for a moment
    // after the command.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !first;
    })) << "the first went";
    wxTopLevelWindow* second = frame->commandWindow(txcore::cmd::canRxSetup);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(windowsMade, 2);

    trigger("actions/find");
    wxTopLevelWindow* find = frame->commandWindow(txcore::cmd::find);
    ASSERT_NE(find, nullptr);
    find->Hide();
    trigger("actions/find");
    EXPECT_EQ(frame->commandWindow(txcore::cmd::find), find);
    EXPECT_TRUE(find->IsShown());
    // Two windows for the recreated command and one for find: the second find made nothing.
    EXPECT_EQ(windowsMade, 3);

    // A closed window is made again.
    find->Destroy();
    korr::testing::pumpEvents();
    // The frame forgets a window once it is deleted and does not keep its stale pointer.
    EXPECT_EQ(frame->commandWindow(txcore::cmd::find), nullptr);
    trigger("actions/find");
    EXPECT_NE(frame->commandWindow(txcore::cmd::find), nullptr);
    EXPECT_EQ(windowsMade, 4);
}

TEST_F(AppMainFrameToolPanelsTest, TheLayoutHierarchyOfTheDocumentPanelFloatsWithTheFocus)
{
    // The document panel asks for it as the command does.
    static_cast<txcore::IDocumentPanelHost*>(frame.get())->showLayoutHierarchy();
    wxWindow* hierarchy = frame->toolPanel("actions/layoutHierarchy");
    ASSERT_NE(hierarchy, nullptr);
    ASSERT_NE(dockedOf(hierarchy), nullptr);
    // Unlike the explorer and the checker, which dock at a side, this panel opens in a floating
    // window of its own.
    EXPECT_EQ(dockedOf(hierarchy)->state(), txcore::DockState::Floating);
    EXPECT_FALSE(frame->IsFrozen()) << "the frame is thawed when the command ends";
}

TEST_F(AppMainFrameToolPanelsTest, PreferencesKeepTheirPageTheConnectionSetUpTurnsToPort)
{
    trigger("actions/preferences");
    auto* window = dynamic_cast<PagedWindow*>(frame->preferences());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Preferences");
    // A plain opening asks for no particular page, and the maker receives this marker in place of
    // an index.
    EXPECT_EQ(window->page, AppMainFrame::kKeepPage);
    window->page = 2; // the user turned to "Folders"
    trigger("actions/preferences");
    EXPECT_EQ(frame->preferences(), window);
    // The page function registered above stores whatever it is given, so a page still at 2 shows
    // that it was not called with the keep marker.
    EXPECT_EQ(window->page, 2);
    trigger("actions/setupConnection");
    EXPECT_EQ(frame->preferences(), window);
    // The connection command turns the window that is already open to page 0, the port page,
    // whatever page the user had chosen.
    EXPECT_EQ(window->page, 0);
    EXPECT_EQ(windowsMade, 1);
}

TEST_F(AppMainFrameToolPanelsTest, AModalDialogIsShownModallyAndDestroyedAfter)
{
    EXPECT_FALSE(command("actions/createUserLogMap")->isEnabled()) << "no dialog entered";
    // One answer for the direct call. The trigger below finds the queue empty and gets Cancel,
    // which is enough to show that it ran the dialog.
    answers = {wxID_OK};
    EXPECT_EQ(frame->runCommandDialog(txcore::cmd::holdMode), wxID_OK);
    EXPECT_EQ(prompts, std::vector<std::string>{"Hold Mode"});
    trigger("actions/holdMode");
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(windowsMade, 2);
    // Destroyed windows wait in wxPendingDelete until idle time, so the search by label has to
    // come after that list is empty.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return wxPendingDelete.empty();
    });
    EXPECT_EQ(wxWindow::FindWindowByLabel("Hold Mode"), nullptr) << "destroyed after";
}

// ---- PC log exports of automation ----

// A job that ends when the test says so, and counts its deaths.
class HeldJob : public txcore::Job
{
public:
    // Keeps a reference to the counter, which must outlive the job, as the destructor writes to
    // it.
    explicit HeldJob(int& deaths) : deaths_(deaths) {}
    ~HeldJob() override { ++deaths_; }
    double progress() override { return 0.0; }
    bool cancel() override { return false; }
    bool isCompleted() override { return done; }
    bool isFailed() override { return false; }
    void errorText(String&) override {}
    bool wait() override { return true; }
    bool cancelAndWait() override { return true; }
    const std::vector<String>& messages() override { return none_; }
    void finish()
    {
        // Set before the signal, because a listener asks isCompleted() while the signal runs. The
        // listener may also release the last reference, so nothing may touch the job after
        // completed() returns.
        done = true;
        completed();
    }

    // Public, so a test can end a job without its signal.
    bool done = false;

private:
    int& deaths_;
    std::vector<String> none_;
};

TEST_F(AppMainFrameToolsTest, AnExportIsHeldUntilItFinishesAndLetGoWithTheFrame)
{
    make();
    int deaths = 0;
    const auto held = [&] {
        std::vector<txcore::Job*> jobs;
        for (const auto& entry : frame->pcLoggingExports())
            jobs.push_back(entry.get());
        return jobs;
    };
    // The frame's reference alone keeps each job.
    auto* a = new HeldJob(deaths);
    auto* b = new HeldJob(deaths);
    auto* c = new HeldJob(deaths);
    auto* d = new HeldJob(deaths);
    // A null job is ignored and leaves no empty entry, as the list of four below shows.
    frame->addPcLoggingExport(nullptr);
    for (HeldJob* job : {a, b, c, d})
        frame->addPcLoggingExport(job);
    EXPECT_EQ(held(), (std::vector<txcore::Job*>{a, b, c, d}));
    // A new job starts with no reference, so the one counted here is the frame's and the test
    // holds nothing that would keep the job alive.
    EXPECT_EQ(b->refCount(), 1);

    // b ends: it goes, the others keep their order.
    b->finish();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(held(), (std::vector<txcore::Job*>{a, c, d}));
    // A job that died meanwhile and one that finished unannounced leave with
    // the next one that ends; only the living get their release.
    delete d;
    // Ended without the signal, so the frame does not learn of it until another job ends and the
    // list is gone through.
    a->done = true;
    c->finish();
    // b was the first death and the deleted d the second; the end of c then lets go of both a and
    // c, which makes 4. The entry of d was null by then and got no release.
    EXPECT_EQ(deaths, 4);
    EXPECT_TRUE(held().empty());

    // One that someone else holds too outlives the frame, which gives back
    // its reference; its end then reaches no frame.
    auto* kept = new HeldJob(deaths);
    kept->addRef();
    frame->addPcLoggingExport(kept);
    // One reference from the test and one from the frame.
    EXPECT_EQ(kept->refCount(), 2);
    frame->Destroy();
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    });
    ASSERT_FALSE(frame);
    // The frame gave back its own reference and left the test's, so the count falls from 2 to 1
    // and the job lives on.
    EXPECT_EQ(kept->refCount(), 1);
    // The frame's connection to the signal has gone with it. The count of deaths stays at 4, so
    // nothing released the job a second time.
    kept->finish();
    EXPECT_EQ(deaths, 4);
    kept->release();
    EXPECT_EQ(deaths, 5);
}

TEST_F(AppMainFrameToolsTest, AStartedExportGoesFromTheListWhenItsConversionEnds)
{
    make();
    // A source that cannot be read: the conversion fails at once, and ends.
    txcore::PCLoggingExportSettings settings;
    settings.sourcePath = korr::testing::pathText(dir / "missing.qlo");
    settings.outputPath = korr::testing::pathText(dir / "out.stf");
    auto* job = new txcore::PCLoggingExportJob;
    // Turns null when the job is destroyed, which lets the test see the end of an object it does
    // not own.
    const korr::GuardedPtr<txcore::Job> watched(job);
    // Starting succeeds even though the source is missing; the failure comes in the conversion
    // itself.
    ASSERT_TRUE(txcore::startPCLoggingExport(*job, settings, 0, {}));
    frame->addPcLoggingExport(job);
    // The job is still listed, as its end is not dealt with until the main thread runs its pending
    // calls below.
    EXPECT_EQ(frame->pcLoggingExports().size(), 1u);
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        korr::testing::runPendingCalls();
        // The test took no reference, so the job dies when the frame gives back its own. A failed
        // conversion is thus let go like a successful one.
        return !watched;
    }));
    EXPECT_TRUE(frame->pcLoggingExports().empty());
}

} // namespace appmainframetoolstest
