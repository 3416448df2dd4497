// The main frame's layouts on the test display: where the working layout of
// a definition lives, when the save modes write it, the question of the
// "ask" mode, layout files written and read again, the autosave commands,
// files opened by their kind and the start-up's crash recovery and last
// file.
#include "app/docking/DockingViews.h"
#include "app/docking/ITabDialogHost.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_operations/IspWizard.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/DefinitionDrop.h"
#include "app/frame/FileDropTarget.h"
#include "app/frame/IconDialog.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StartPage.h"
#include "app/frame/TabButtonSet.h"
#include "app/frame/UiDescription.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "core/foundation/json/JsonValue.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "gui/windows/TaskDialog.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace appmainframelayoutstest {

using korr::String;
using txcore::AppMainFrame;
using txcore::FrameServices;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// Every static text of the dialog, joined by line ends.
std::string textsOf(wxWindow& window)
{
    // Walks the window tree depth first. Labels of all child windows are taken, so button and
    // check box captions end up in the text too, and callers therefore search it for a part
    // instead of comparing the whole.
    std::string out;
    // A message dialog may be drawn by the platform without child windows, so its message is read
    // through the dialog's own getter; otherwise the text would come out empty.
    if (auto* box = dynamic_cast<wxMessageDialog*>(&window))
        out += box->GetMessage().utf8_string() + "\n";
    for (wxWindow* child : window.GetChildren()) {
        out += child->GetLabel().utf8_string() + "\n";
        out += textsOf(*child);
    }
    return out;
}

std::string fileText(const fs::path& path)
{
    // Binary mode keeps the bytes as they were written, so two files can be compared exactly. A
    // file that can't be opened gives an empty string, not an error, which is why the tests check
    // that a file exists before they search its text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixture that builds a real frame over a temporary folder and answers its modal dialogs in code.
// A test sets up user, services and answer first, then calls make(), because the start-up already
// reads the settings and may ask questions. Each dialog's text is collected in texts, and answer
// decides its result. The order of the members matters: later ones refer to earlier ones and are
// destroyed first.
class AppMainFrameLayoutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The docking kinds and views are registered before a frame exists, since building the
        // frame and reading layouts happen later in make() and in the tests.
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        // The recent-file list starts empty (every use reads its file).
        std::ofstream(fs::path(korr::RecentFileList().path().toUtf8())) << "<recent_files/>";
        // The layouts shared by all versions of a definition go into the temporary folder. The
        // layout per version does not follow this setting, so it needs the separate clean-up below
        // and in TearDown.
        fs::create_directories(dir / "working");
        user.setWorkingLayoutsFolder(korr::testing::pathText(dir / "working"));
        // The working layout per version lives in the user's data folder,
        // which every test of the program shares: each starts without one.
        fs::remove(perVersionLayout());
        // The services are filled in before make(), which hands them to the frame's constructor.
        // Port 0 lets the system choose a free port on the loopback address, so runs side by side
        // don't compete for one, and the empty deleteTempFolder makes that step do nothing.
        services.installHandler = &store;
        services.commandHistory = &history;
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        services.deleteTempFolder = [] {};
        // Takes the place of the modal loop, so no dialog waits for a user. The text is recorded
        // before answer runs, and it stays recorded whatever answer does with the dialog. While
        // answer is empty a dialog is cancelled, which is what tests without an answer of their
        // own rely on.
        runner.emplace([this](wxDialog& dialog) {
            texts.push_back(textsOf(dialog));
            return answer ? answer(dialog) : int(wxID_CANCEL);
        });
        // The spaces around the name are deliberate test data: the file name per version keeps
        // them, while the name for all versions, the tab button file and the window title show the
        // trimmed ECU1.
        vdf->setName(String(" ECU1 "));
        vdf->setVersion(String("V1r05"));
    }
    void TearDown() override
    {
        // The weak reference is null when the test has destroyed its frame already or never made
        // one, so the frame is not destroyed twice.
        if (frame)
            frame->Destroy();
        // Destroy() on a top-level window only marks it for deletion; the pending calls and events
        // must run for the frame to really go while the members it uses still exist.
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        // The dialog hook is dropped only after the frame has gone, so a question raised during
        // closing is still answered in code. The layout file is removed last for the same reason:
        // closing may still write it.
        runner.reset();
        fs::remove(perVersionLayout());
    }
    // Spelled out by hand instead of being asked from the frame, so that the tests compare the
    // frame's path with an independent one. The name keeps the definition's spaces: "default. ECU1
    // .V1r05.qxt".
    static fs::path perVersionLayout()
    {
        return fs::path(korr::userDataFolder().toUtf8()) / "templates" / "default. ECU1 .V1r05.qxt";
    }
    // A frame with the definition and a calibration of it; the start-up
    // completion has run.
    AppMainFrame* make(bool withDefinition = true)
    {
        // The constructor leaves part of the start-up to posted calls; running them here means
        // that recovery, last file and menus are settled when make() returns. Questions asked on
        // the way are already in texts.
        frame = new AppMainFrame(services);
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        if (withDefinition) {
            // The definition is set before the calibration that is built on it. An empty file name
            // makes the calibration an untitled one.
            frame->mediator()->setVdf(vdf);
            EXPECT_TRUE(
                frame->mediator()->setCal(String(), std::make_shared<vellora::Calibration>(vdf)));
            // Setting the calibration may leave it marked as modified; clearing that gives each
            // test the same start, for instance a title without the "[Modified]" prefix.
            frame->mediator()->setModified(false);
            // Second round of pending work: loading the definition's working layout, or offering
            // the layout browser when there is none, has happened once these two calls return.
            korr::testing::runPendingCalls();
            korr::testing::pumpEvents();
        }
        return frame.get();
    }
    fs::path path(const String& text) const { return fs::path(text.toUtf8()); }
    // Looks through the dialogs collected since the last texts.clear(), or since SetUp when the
    // test never clears. With no dialog at all the answer is false.
    bool anyTextHas(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Declared first, so the graphics are up before the other members are made and last until
    // these have been destroyed.
    gw::ProgramGraphicsScope graphics;
    // Declared before store and user, whose files lie inside it; it is therefore destroyed after
    // them.
    korr::testing::TempDir dir;
    vellora::EcuInstallHandler store{korr::testing::pathText(dir / "store")};
    korr::CommandHistory history;
    korr::UserSettings user{korr::testing::pathText(dir / "user_settings.xml")};
    // The same settings object fills both places. Tests change user after the frame is made and
    // expect the frame to follow at once.
    FrameServices services{user, user};
    std::shared_ptr<vellora::Vdf> vdf = std::make_shared<vellora::Vdf>();
    std::vector<std::string> texts;
    // Called for each modal dialog; its return value is the dialog's result. Lambdas that capture
    // a test's locals by reference outlive that test's body, since TearDown still pumps events
    // with the hook in place; a dialog raised there would reach them.
    std::function<int(wxDialog&)> answer;
    // Optional, because the hook should start in SetUp and end at a chosen point in TearDown, not
    // with the destruction of the members.
    std::optional<gw::ModalRunnerHook::Scope> runner;
    // Clears itself when the window is deleted. This lets a test destroy its frame, pump the
    // events and call make() again.
    wxWeakRef<AppMainFrame> frame;
};

// The two paths differ in folder and in name. Per version: the user's data folder and the name
// with its spaces and version. For all versions: the folder from the settings and the trimmed name
// alone. One setting picks which of them workingLayoutPath() returns, and a change takes effect at
// the next call.
TEST_F(AppMainFrameLayoutsTest, TheWorkingLayoutLivesPerVersionOrPerType)
{
    make();
    EXPECT_EQ(path(frame->workingLayoutPathPerVersion()), perVersionLayout());
    EXPECT_EQ(path(frame->workingLayoutPathAllVersions()), dir / "working" / "default.ECU1.qxt");
    user.setWorkingLayoutPerVersion(false);
    EXPECT_EQ(frame->workingLayoutPath(), frame->workingLayoutPathAllVersions());
    user.setWorkingLayoutPerVersion(true);
    EXPECT_EQ(frame->workingLayoutPath(), frame->workingLayoutPathPerVersion());

    // Without a definition there is none.
    frame->mediator()->setVdf(nullptr);
    // Without a definition there is nothing to name the file after: the path is empty, and saving
    // reports false instead of writing a nameless file.
    EXPECT_TRUE(frame->workingLayoutPath().empty());
    EXPECT_FALSE(frame->saveWorkingLayout());
}

// Runs one row per situation: set the mode, mark the layout as changed or not, answer the
// question, then compare the result, the file, the number of dialogs and the stored mode.
TEST_F(AppMainFrameLayoutsTest, TheSaveModesWriteTheWorkingLayoutOrNot)
{
    make();
    const fs::path working = path(frame->workingLayoutPath());
    struct Case
    {
        korr::TabsSaveMode mode;
        // False means only that this row does not set the mark; a mark left from an earlier row
        // would still count.
        bool changed;
        // The question's choice and button; none: not asked.
        int radio;
        int button;
        // Checked twice for each row: as the return value of storeWorkingLayout() and as the
        // presence of the file.
        bool written;
        // The mode found in the settings afterwards. It differs from mode only where a radio
        // button other than the first was chosen and the question was answered with Yes or No.
        korr::TabsSaveMode after;
    };
    using M = korr::TabsSaveMode;
    // The button decides about this one save, the radio button about the next ones. Radio 2 with
    // Yes writes the file now and still stores alwaysDiscard; radio 1 with No writes nothing and
    // stores alwaysSave. The order of the rows matters: the third expects no question, so the mark
    // set by the first must have been cleared by then.
    const Case cases[] = {
        {M::alwaysDiscard, true, -1, 0, false, M::alwaysDiscard},
        {M::alwaysSave, false, -1, 0, true, M::alwaysSave},
        {M::alwaysAsk, false, -1, 0, false, M::alwaysAsk},
        {M::alwaysAsk, true, 0, wxID_YES, true, M::alwaysAsk},
        {M::alwaysAsk, true, 0, wxID_NO, false, M::alwaysAsk},
        {M::alwaysAsk, true, 2, wxID_YES, true, M::alwaysDiscard},
        {M::alwaysAsk, true, 1, wxID_NO, false, M::alwaysSave},
        // Closed some other way: nothing changes.
        {M::alwaysAsk, true, 2, wxID_CANCEL, false, M::alwaysAsk},
    };
    for (const Case& c : cases) {
        // Packs the row into one number for the failure message: mode value 2, radio -1 and button
        // 0 give 200 - 10 + 0 = 190.
        SCOPED_TRACE(int(c.mode) * 100 + c.radio * 10 + c.button);
        // Removed before each row, so a file found afterwards was written by this row.
        fs::remove(working);
        user.setTabsSaveMode(c.mode);
        if (c.changed)
            frame->setLayoutChanged();
        texts.clear();
        // The radio buttons are collected in the order in which the dialog created them, and the
        // row's radio is an index into that list. Only direct children are looked at, so the
        // buttons have to sit on the dialog itself.
        answer = [&](wxDialog& dialog) {
            std::vector<wxRadioButton*> radios;
            for (wxWindow* child : dialog.GetChildren())
                if (auto* radio = dynamic_cast<wxRadioButton*>(child))
                    radios.push_back(radio);
            EXPECT_EQ(radios.size(), 3u);
            // EXPECT_EQ lets the test run on after a wrong count, so the index is checked again
            // before it is used.
            if (c.radio >= 0 && std::size_t(c.radio) < radios.size())
                radios[std::size_t(c.radio)]->SetValue(true);
            return c.button;
        };
        EXPECT_EQ(frame->storeWorkingLayout(), c.written);
        EXPECT_EQ(fs::exists(working), c.written);
        // Rows with a radio choice ask exactly once, the others not at all.
        EXPECT_EQ(texts.size(), c.radio >= 0 ? 1u : 0u);
        if (c.radio >= 0 && !texts.empty())
            EXPECT_NE(texts[0].find("The tabs layout has changed.\n\nStore current layout as the "
                                    "default?"),
                      std::string::npos);
        EXPECT_EQ(user.tabsSaveMode(), c.after);
    }
    // "Always Discard" never writes by itself; the command still does.
    user.setTabsSaveMode(M::alwaysDiscard);
    // The file may still be there from the rows above, so it goes first; only then does its
    // presence show that the command wrote it.
    fs::remove(working);
    gw::ActionEventArgs args;
    frame->actions()->find("actions/saveWorkingLayout")->trigger(args);
    EXPECT_TRUE(fs::exists(working));
}

// Saves a layout, wipes the frame, loads it and saves it again; equal files show that nothing was
// lost on the way in or out.
TEST_F(AppMainFrameLayoutsTest, ALayoutFileReadsBackToTheSameFile)
{
    make();
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(String("Fuel")), nullptr);
    frame->setLayoutNotes(String("idle work"));
    const fs::path first = dir / "first.qxt";
    const fs::path second = dir / "second.qxt";
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(first)));
    // Notes and pages are emptied first, so what the checks below find can only have come from the
    // file.
    frame->setLayoutNotes(String());
    panel->clearPages();
    // The list starts with a file that does not exist. The load still succeeds with the second
    // file, so a missing entry is passed over and does not end the load.
    ASSERT_TRUE(frame->loadLayoutFiles(
        {korr::testing::pathText(dir / "missing.qxt"), korr::testing::pathText(first)}, false));
    EXPECT_EQ(frame->layoutNotes(), "idle work");
    // The first path of the list counts as the one loaded, although that file was missing and the
    // content came from the second.
    EXPECT_EQ(frame->lastLoadedLayout(), korr::testing::pathText(dir / "missing.qxt"));
    // A layout of the user's own folders names the current layout.
    EXPECT_EQ(frame->layoutFileName(), korr::testing::pathText(dir / "missing.qxt"));
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(second)));
    // Two saves differ in their time stamp and in the file name they carry. Both attributes are
    // cut out before the comparison, since otherwise equal layouts would never match.
    const std::regex stamp("timestamp=\"[0-9]+\"");
    const std::regex name("filename=\"[^\"]*\"");
    const auto plain = [&](const fs::path& p) {
        return std::regex_replace(std::regex_replace(fileText(p), stamp, ""), name, "");
    };
    EXPECT_EQ(plain(second), plain(first));
    // Makes the comparison above meaningful: two files that both lacked the tab would be equal
    // too.
    EXPECT_NE(fileText(first).find("<tab name=\"Fuel\""), std::string::npos);
    // The load wrote the working layout too.
    EXPECT_TRUE(fs::exists(path(frame->workingLayoutPath())));

    // A file without notes clears them; the working layout itself, loaded,
    // is not written again.
    std::ofstream(dir / "bare.qxt") << "<template><tabs/></template>";
    ASSERT_TRUE(frame->loadLayoutFiles({korr::testing::pathText(dir / "bare.qxt")}, true));
    EXPECT_TRUE(frame->layoutNotes().empty());
    // Taken after the previous load, which may have written the working layout itself. An
    // unchanged time then shows that loading the working layout does not write it back to its own
    // file.
    const auto before = fs::last_write_time(path(frame->workingLayoutPath()));
    ASSERT_TRUE(frame->loadLayoutFiles({frame->workingLayoutPath()}, true));
    EXPECT_EQ(fs::last_write_time(path(frame->workingLayoutPath())), before);
}

TEST_F(AppMainFrameLayoutsTest, ALayoutsWarningsGoToTheStatusMessages)
{
    make();
    // More tab groups than a layout holds (these without ids make none):
    // the rest are left out, with a warning that reaches the status
    // messages while the load goes on.
    std::string groups;
    // Counting from 0 to 256 inclusive gives 257 groups, one more than the 256 named in the
    // warning.
    for (int i = 0; i <= 256; ++i)
        groups += "<group name=\"g\"/>";
    std::ofstream(dir / "groups.qxt")
        << "<template><tabs><groups>" + groups + "</groups></tabs></template>";
    ASSERT_TRUE(frame->loadLayoutFiles({korr::testing::pathText(dir / "groups.qxt")}, true))
        << ::testing::PrintToString(texts);
    const auto& shown = frame->mediator()->statusMessages().messages();
    // Any message may carry the warning, because loading can add others before or after it.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& m) {
        return m.text.toStdString().find("at most 256 tab groups") != std::string::npos;
    })) << "no warning among " << shown.size() << " messages";
}

TEST_F(AppMainFrameLayoutsTest, TheAutosaveCommandsFollowTheModeAndAnUnchangedOneSendsNothing)
{
    make();
    txcore::AppActions* a = frame->actions();
    // The order follows the numeric values of the save mode: index 0 asks, 1 saves, 2 discards.
    // The loops below use the mode both as an index and as a value, so a new mode has to be added
    // in the same place here.
    const char* ids[] = {"actions/autoSaveLayoutAlwaysAsk", "actions/autoSaveLayoutAlwaysSave",
                         "actions/autoSaveLayoutAlwaysDiscard"};
    const fs::path file = dir / "user_settings.xml";
    // The list ends with 1 twice, so at least the last pass triggers the mode that is already set.
    for (int mode : {2, 0, 1, 1}) {
        // With the settings file gone, its presence after the command tells whether the settings
        // were written.
        fs::remove(file);
        // Read before the trigger; afterwards the stored mode would equal the wanted one in every
        // pass.
        const bool same = int(user.tabsSaveMode()) == mode;
        gw::ActionEventArgs args;
        a->find(ids[mode])->trigger(args);
        EXPECT_EQ(int(user.tabsSaveMode()), mode);
        // A changed mode is written; an unchanged one sends nothing.
        EXPECT_EQ(fs::exists(file), !same) << mode;
        // All three are checked in each pass, so a tick left on the previous mode is noticed as
        // well.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a->find(ids[i])->isChecked(), i == mode) << mode << " " << i;
        // The menu shows the mode's tick.
        gw::ActionHandler::refreshAll();
        for (int i = 0; i < 3; ++i) {
            // Menu items are found by the id of their action, which ties the tick on screen to the
            // command and not to a caption.
            wxMenuItem* item = frame->GetMenuBar()->FindItem(a->find(ids[i])->id());
            ASSERT_NE(item, nullptr) << ids[i];
            EXPECT_TRUE(item->IsCheckable()) << ids[i];
            EXPECT_EQ(item->IsChecked(), i == mode) << mode << " " << i;
        }
    }
}

// A frame made with the stored mode ticks it in the Working Layout menu.
TEST_F(AppMainFrameLayoutsTest, TheWorkingLayoutMenuTicksTheStoredAutosaveMode)
{
    const char* ids[] = {"actions/autoSaveLayoutAlwaysAsk", "actions/autoSaveLayoutAlwaysSave",
                         "actions/autoSaveLayoutAlwaysDiscard"};
    for (int mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        // Stored before the frame is made, so the tick must come from the settings alone; no
        // command is triggered here.
        user.setTabsSaveMode(korr::TabsSaveMode(mode));
        make(false);
        frame->Show();
        korr::testing::pumpEvents();
        wxTheApp->ProcessIdle();
        gw::ActionHandler::refreshAll();
        for (int i = 0; i < 3; ++i) {
            wxMenuItem* item = frame->GetMenuBar()->FindItem(frame->actions()->find(ids[i])->id());
            ASSERT_NE(item, nullptr) << ids[i];
            EXPECT_EQ(item->IsChecked(), i == mode) << ids[i];
        }
        // Each pass gets a frame of its own. Once the events are pumped the weak reference is
        // null, so the next make() starts clean and TearDown finds nothing left to destroy after
        // the last pass.
        frame->Destroy();
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
    }
}

// Starts without a definition, then opens one, because the same file is treated differently in the
// two states. The kinds are told by the file name: one and the same content is a log without an
// extension and a firmware image as ".BIN".
TEST_F(AppMainFrameLayoutsTest, FilesOpenByTheirKind)
{
    make(false);
    // Clears the old texts and returns a copy of those this one drop caused, so a later drop
    // doesn't change a result already held.
    const auto drop = [&](const fs::path& p) {
        texts.clear();
        frame->openFiles({korr::testing::pathText(p)});
        return texts;
    };
    // A layout without a calibration.
    std::ofstream(dir / "tabs.QXT") << "<template/>";
    // The upper-case ".QXT" is still taken for a layout, so the case of the extension doesn't
    // count.
    std::vector<std::string> shown = drop(dir / "tabs.QXT");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Could not load layout - you do not have an open calibration."),
              std::string::npos);
    // A broken link keeps its own kind.
    fs::create_symlink(dir / "gone.cal", dir / "broken.lnk");
    // The link's target ends in ".cal" but does not exist. The message names ".lnk", so a link
    // that can't be followed is judged by its own extension.
    shown = drop(dir / "broken.lnk");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("You cannot drop files of type '.lnk' onto TXv4"), std::string::npos);
    // No extension: nothing.
    std::ofstream(dir / "plain") << "x";
    EXPECT_TRUE(drop(dir / "plain").empty());

    // With a calibration open, a layout asks to replace, add or cancel; a
    // link leads to it; only the first dropped file counts.
    frame->mediator()->setVdf(vdf);
    ASSERT_TRUE(frame->mediator()->setCal(String(), std::make_shared<vellora::Calibration>(vdf)));
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    // A layout with a calibration: Replace, Add or Cancel.
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(String("Mine")), nullptr);
    const fs::path layout = dir / "Theirs.qxt";
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(layout)));
    // Counted after the save, so it is also the number of tabs held by the layout file. The checks
    // below are relative to it.
    const int tabs = panel->pageCount();
    fs::create_symlink(layout, dir / "theirs.lnk");
    // 5101 is wxID_CANCEL: the question is asked, and the tabs stay as they are.
    answer = [&](wxDialog&) { return 5101; };
    texts.clear();
    frame->openFiles(
        {korr::testing::pathText(dir / "theirs.lnk"), korr::testing::pathText(dir / "plain")});
    ASSERT_EQ(texts.size(), 1u);
    // The question names the link's target and not "theirs.lnk", so the link was followed before
    // the kind was decided.
    EXPECT_NE(texts[0].find("Replace existing layout with 'Theirs.qxt'?"), std::string::npos);
    // The order of the answers matters. With 2 tabs open, cancelling leaves 2, 5118 adds the
    // file's tabs to make 4, and 5039 replaces all of them and comes back to 2. Replacing last
    // also leaves the layout's name set for the check after the loop.
    for (int button : {5101, 5118, 5039}) {
        answer = [&](wxDialog&) { return button; };
        shown = drop(layout);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("Replace existing layout with 'Theirs.qxt'?"), std::string::npos);
        EXPECT_EQ(panel->pageCount(), button == 5101   ? tabs
                                      : button == 5118 ? 2 * tabs
                                                       : tabs)
            << button;
    }
    EXPECT_EQ(path(frame->layoutFileName()), layout);
    // A log plays in the log transport (a tab needs the definition), with or
    // without an extension; a firmware image is never taken for one.
    std::string rows = "time,rpm\n";
    // Rows of two numbers under a header, which is enough for the file to be recognised as a log
    // by its content when the name has no extension.
    for (int i = 0; i < 200; ++i)
        rows += std::to_string(i) + "," + std::to_string(1000 + i) + "\n";
    std::ofstream(dir / "run") << rows;
    std::ofstream(dir / "image.BIN") << rows;
    answer = [](wxDialog&) { return int(wxID_OK); };
    EXPECT_TRUE(drop(dir / "run").empty());
    txcore::LogTransportPanel* transport = frame->showLogTransport(false);
    ASSERT_NE(transport, nullptr);
    // Checked again after the image is dropped: the log file name must still be the one of "run".
    EXPECT_EQ(transport->logFileName(), korr::testing::pathText(dir / "run"));
    // The image goes to the firmware wizard instead (this one names no ECU:
    // nothing to report until its page is left).
    shown = drop(dir / "image.BIN");
    EXPECT_TRUE(shown.empty());
    txcore::IspWizard* wizard = txcore::IspWizard::currentFirmwareWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->firmwarePath(), korr::testing::pathText(dir / "image.BIN"));
    // The image's content is only the log rows from above, so no name can be found in it.
    EXPECT_FALSE(wizard->firmware().nameFound);
    EXPECT_EQ(transport->logFileName(), korr::testing::pathText(dir / "run"));
    delete wizard;
}

// A dropped extension file asks before it goes into the current
// calibration; a dropped aspect needs a calibration.
TEST_F(AppMainFrameLayoutsTest, DroppedExtensionFilesAskAndAspectsNeedACalibration)
{
    make(false);
    std::ofstream(dir / "walk.aspectx") << "<aspect/>";
    texts.clear();
    frame->openFiles({korr::testing::pathText(dir / "walk.aspectx")});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("You do not have an open calibration."), std::string::npos);

    frame->mediator()->setVdf(vdf);
    ASSERT_TRUE(frame->mediator()->setCal(String(), std::make_shared<vellora::Calibration>(vdf)));
    korr::testing::runPendingCalls();
    const fs::path file = dir / "Turbo.KORREDX";
    std::ofstream(file) << "{\"system_constants\": {\"id\": \"KIT\", \"value\": \"2\"}}";
    // The calibration is reached through the mediator after setCal(), so the checks look at the
    // very object the import changes.
    vellora::Calibration* image =
        vellora::asCalibration(*frame->mediator()->ecu()->calibration());
    ASSERT_NE(image, nullptr);
    // Cancel comes before the answer that imports, so one counter serves both: 0 sources after
    // 5101, then 1 after 5118.
    for (int button : {5101, 5118}) {
        SCOPED_TRACE(button);
        answer = [&](wxDialog&) { return button; };
        texts.clear();
        frame->openFiles({korr::testing::pathText(file)});
        // Checks for at least one dialog and not exactly one; the question must come first, but
        // further dialogs after an import are allowed.
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts[0].find("Import into current calibration file?"), std::string::npos);
        EXPECT_NE(texts[0].find("File: 'Turbo.KORREDX'?"), std::string::npos);
        EXPECT_EQ(image->extensionSources().size(), button == 5118 ? 1u : 0u);
    }
    // Shows that the file's content arrived and not just its name in the list of sources.
    EXPECT_EQ(image->systemConstant(String("KIT")), String("2"));
}

TEST_F(AppMainFrameLayoutsTest, CrashRecoveryMovesTheBackupsAsideWhateverTheAnswer)
{
    const fs::path data = path(korr::userDataFolder());
    // Both backups are written before make(), because the start-up looks for them. Their content
    // doesn't matter, since the question is answered with No and nothing is loaded.
    std::ofstream(data / "backup.cal") << "not a calibration";
    std::ofstream(data / "backup.qxt") << "<template/>";
    answer = [](wxDialog&) { return int(wxID_NO); };
    make(false);
    EXPECT_TRUE(anyTextHas("It looks like TXv4 crashed when you were last using it."));
    // The backups are gone under their old names although the answer was No. If they stayed, the
    // next start would ask the same question again.
    EXPECT_FALSE(fs::exists(data / "backup.cal"));
    EXPECT_FALSE(fs::exists(data / "backup.qxt"));
    EXPECT_TRUE(fs::exists(data / "backup_copy.cal"));
    EXPECT_TRUE(fs::exists(data / "backup_copy.qxt"));
    // The data folder is shared by the tests of the program, so the copies have to be removed by
    // hand.
    fs::remove(data / "backup_copy.cal");
    fs::remove(data / "backup_copy.qxt");
}

TEST_F(AppMainFrameLayoutsTest, StartedByComNeitherRecoversNorOpensTheLastFile)
{
    const fs::path data = path(korr::userDataFolder());
    std::ofstream(data / "backup.cal") << "not a calibration";
    user.setOpenLastFileAtStartup(true);
    user.recentFiles().add(korr::testing::pathText(dir / "gone.cal"));
    // Set before make(), because the start-up reads it. A backup and a last file are both waiting,
    // so a start that ignored the flag would act on one of them.
    services.comStarted = true;
    make(false);
    EXPECT_FALSE(anyTextHas("crashed"));
    EXPECT_TRUE(fs::exists(data / "backup.cal"));
    // The last file is still in the list: this start did not use it up, and a normal one can still
    // open it.
    EXPECT_EQ(user.recentFiles().lastFile(), korr::testing::pathText(dir / "gone.cal"));
    // Without this the next test to make a frame would find the backup and run into the recovery
    // question.
    fs::remove(data / "backup.cal");
}

TEST_F(AppMainFrameLayoutsTest, ALastFileThatFailsToOpenStaysCleared)
{
    user.setOpenLastFileAtStartup(true);
    // The file is only named and never created, so opening it must fail.
    user.recentFiles().add(korr::testing::pathText(dir / "gone.cal"));
    ASSERT_FALSE(user.recentFiles().lastFile().empty());
    make(false);
    // An entry that stayed after the failure would make every later start try the same file again.
    EXPECT_TRUE(user.recentFiles().lastFile().empty());
    EXPECT_TRUE(frame->mediator()->fileName().empty());
}

TEST_F(AppMainFrameLayoutsTest, TheRecentCalibrationsMenuListsTheFiles)
{
    user.recentFiles().add(korr::testing::pathText(dir / "a.cal"));
    user.recentFiles().add(korr::testing::pathText(dir / "b.cal"));
    make(false);
    korr::gui::wx::MenuPopup* recent = frame->menus().recentFiles;
    ASSERT_NE(recent, nullptr);
    std::vector<std::string> labels;
    for (wxMenuItem* item : recent->GetMenuItems())
        labels.push_back(item->GetItemLabel().utf8_string());
    // The file added last comes first, and the number after the ampersand is its position in the
    // menu.
    EXPECT_EQ(labels, (std::vector<std::string>{"&1 " + (dir / "b.cal").string(),
                                                "&2 " + (dir / "a.cal").string()}));
    user.recentFiles().add(korr::testing::pathText(dir / "c.cal"));
    // The menu follows the list only after events have run; counting before this would still find
    // two entries.
    korr::testing::pumpEvents();
    EXPECT_EQ(recent->GetMenuItemCount(), 3u);
}

TEST_F(AppMainFrameLayoutsTest, AFirstStartListsTheDemoCalibrations)
{
    // The demo files are empty, since listing them needs just their names. The upper-case "DEMO"
    // shows that the case of the prefix doesn't matter.
    fs::create_directories(dir / "cal" / "demo");
    for (const char* name : {"DEMO.a.cal", "demo.b.cal", "demo.c.cal"})
        std::ofstream(dir / "cal" / "demo" / name) << "";
    // Must be set before the frame is made: the list of demo files is filled during the start-up,
    // while the recent list is still empty.
    user.folders().baseCal = korr::testing::pathText(dir / "cal");
    make(false);
    korr::gui::wx::MenuPopup* recent = frame->menus().recentFiles;
    ASSERT_NE(recent, nullptr);
    std::vector<std::string> labels;
    for (wxMenuItem* item : recent->GetMenuItems())
        labels.push_back(item->GetItemLabel().utf8_string());
    const fs::path demo = dir / "cal" / "demo";
    // The order a, c, b is part of the expectation and is not alphabetical.
    EXPECT_EQ(labels, (std::vector<std::string>{"&1 " + (demo / "DEMO.a.cal").string(),
                                                "&2 " + (demo / "demo.c.cal").string(),
                                                "&3 " + (demo / "demo.b.cal").string()}));
    // Nothing was opened: no file opens at the next start.
    EXPECT_TRUE(user.recentFiles().lastFile().empty());
}

TEST_F(AppMainFrameLayoutsTest, TheRecentFilesMenuFollowsTheListItReadsAgain)
{
    for (int i = 0; i < 5; ++i)
        user.recentFiles().add(korr::testing::pathText(dir / ("f" + std::to_string(i) + ".cal")));
    make(false);
    korr::gui::wx::MenuPopup* recent = frame->menus().recentFiles;
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetMenuItemCount(), 5u);
    {
        // Another instance wrote a shorter list.
        korr::RecentFileList other;
        // This second list writes the same file as the one in user, which still holds its five
        // entries in memory.
        for (int i = 0; i < 3; ++i)
            other.add(korr::testing::pathText(dir / ("g" + std::to_string(i) + ".cal")));
    }
    // The rebuild has to read the file again to arrive at three entries; from the list in memory
    // it would show five.
    frame->rebuildRecentFilesMenu();
    ASSERT_EQ(recent->GetMenuItemCount(), 3u);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabel().utf8_string(),
              "&1 " + (dir / "g2.cal").string());
    // The actions of the slots that are no longer used must lose their labels too; otherwise an
    // old file could still be shown or opened through them.
    EXPECT_TRUE(frame->actions()->recentFiles()[3].label().empty());
    EXPECT_TRUE(frame->actions()->recentFiles()[4].label().empty());

    // A file the mediator opened or saved goes to the top at once.
    frame->addRecentFile(korr::testing::pathText(dir / "g0.cal"));
    // The file was in the list already, so it moves to the top and the count stays at three.
    EXPECT_EQ(recent->GetMenuItemCount(), 3u);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabel().utf8_string(),
              "&1 " + (dir / "g0.cal").string());
}

TEST_F(AppMainFrameLayoutsTest, ACalibrationSavedTopsTheRecentFiles)
{
    user.recentFiles().add(korr::testing::pathText(dir / "old.cal"));
    make();
    korr::gui::wx::MenuPopup* recent = frame->menus().recentFiles;
    ASSERT_NE(recent, nullptr);
    const auto first = [&] { return recent->FindItemByPosition(0)->GetItemLabel().utf8_string(); };
    const fs::path saved = dir / "saved.cal";
    // The save alone has to update the menu: no event is pumped between it and the checks.
    ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(saved)));
    EXPECT_EQ(recent->GetMenuItemCount(), 2u);
    EXPECT_EQ(first(), "&1 " + saved.string());
    // Saved again: it stays at the top, once.
    user.recentFiles().add(korr::testing::pathText(dir / "other.cal"));
    korr::testing::pumpEvents();
    EXPECT_EQ(first(), "&1 " + (dir / "other.cal").string());
    ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(saved)));
    // Three files: saved, other and old. A second entry for the file saved twice would make it
    // four.
    EXPECT_EQ(recent->GetMenuItemCount(), 3u);
    EXPECT_EQ(first(), "&1 " + saved.string());
}

TEST_F(AppMainFrameLayoutsTest, TheUiDescriptionsCoverTheFramesMenusHelpAndWindows)
{
    user.recentFiles().add(korr::testing::pathText(dir / "a.cal"));
    make();
    const std::string help = txcore::generateHelpInfo(*frame);
    // Guards the next line, where a shorter text would make size() - 2 wrap around.
    ASSERT_GE(help.size(), 2u);
    EXPECT_EQ(help.substr(help.size() - 2), "}\n");
    korr::JsonValue root;
    ASSERT_EQ(root.parse(help).code, korr::parsers::ErrorCode::None);
    ASSERT_EQ(root.members().size(), 2u);
    EXPECT_EQ(root.members()[0].key, "menu");
    EXPECT_EQ(root.members()[1].key, "helpIds");
    const auto& menus = root.members()[0].value.elements();
    wxMenuBar* bar = frame->GetMenuBar();
    // One element more than the menu bar has menus: the last one, "Context", is not part of the
    // bar.
    ASSERT_EQ(menus.size(), bar->GetMenuCount() + 1);
    const auto text = [](const korr::JsonValue& object, std::string_view key) {
        const auto found = object.find(key);
        return found == object.members().end() ? std::string("<none>") : found->value.string();
    };
    EXPECT_EQ(text(menus[0], "labelText"), "File");
    EXPECT_EQ(text(menus.back(), "label"), "Context");
    EXPECT_EQ(root.members()[1].value.elements().size(), korr::helpIdTable().size());

    // The File menu: every item an object; the recent files' submenu lists
    // none; the open command names its help topic.
    const auto& fileItems = menus[0].find("items")->value.elements();
    ASSERT_EQ(fileItems.size(), bar->GetMenu(0)->GetMenuItemCount());
    bool sawRecent = false;
    bool sawOpen = false;
    const gw::Action* open = frame->actions()->find("actions/openCalibration");
    ASSERT_NE(open, nullptr);
    for (const korr::JsonValue& item : fileItems) {
        if (text(item, "labelText") == "Recent Calibrations") {
            sawRecent = true;
            EXPECT_EQ(text(item, "kind"), "menu");
            // The key itself is absent and not an empty array, even though a recent file was added
            // at the start.
            EXPECT_EQ(item.find("items"), item.members().end());
        }
        if (text(item, "helpId") == open->helpTopic().toUtf8())
            sawOpen = true;
    }
    EXPECT_TRUE(sawRecent);
    EXPECT_TRUE(sawOpen);

    const std::string windows = txcore::enumerateWindows(*frame);
    // The same value is parsed anew here. The references menus and fileItems point into its former
    // content, so they must not be used from this line on.
    ASSERT_EQ(root.parse(windows).code, korr::parsers::ErrorCode::None);
    const auto& top = root.find("windows")->value.elements();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(text(top[0], "type"), "txcore::AppMainFrame");
    // The frame's entry lists one element per child window, whatever its kind.
    EXPECT_EQ(top[0].find("windows")->value.elements().size(), frame->GetChildren().size());

    // The file forms write the same text.
    txcore::generateHelpInfoFile(*frame, korr::testing::pathText(dir / "help.json"));
    EXPECT_EQ(fileText(dir / "help.json"), help);
    txcore::enumerateWindowsFile(*frame, korr::testing::pathText(dir / "windows.json"));
    EXPECT_EQ(fileText(dir / "windows.json"), txcore::enumerateWindows(*frame));
    // The folder "none" does not exist. The failure to write comes out as an exception, so a
    // caller has to be ready for one.
    EXPECT_ANY_THROW(
        txcore::generateHelpInfoFile(*frame, korr::testing::pathText(dir / "none" / "help.json")));
}

TEST_F(AppMainFrameLayoutsTest, TabButtonsAreNamedAfterTheirLayoutAndTheSetStartsEmpty)
{
    // The label is the file name up to its first dot, without the folder and without surrounding
    // spaces: "/x/Fuel.ECU.1.2.qxt" gives "Fuel". These calls need no frame, since they only work
    // on the text.
    EXPECT_EQ(txcore::TabButtonSet::buttonLabel(String("/x/Fuel.ECU.1.2.qxt")), "Fuel");
    EXPECT_EQ(txcore::TabButtonSet::buttonLabel(String("/x/ Idle .qxt")), "Idle");
    EXPECT_EQ(path(txcore::TabButtonSet::filePath(*vdf)),
              path(korr::userDataFolder()) / "tab_buttons" / "tab_buttons.ECU1.V1r05.qtb");
    make();
    // The working layout's load read the definition's set: no buttons yet.
    EXPECT_TRUE(frame->tabButtonCommands().empty());
}

// The tab dialogs' icon chooser is the picker: the entry chosen is the icon
// answered.
TEST_F(AppMainFrameLayoutsTest, TheTabIconChooserIsTheIconPicker)
{
    make();
    std::vector<std::string> picked;
    // Dialogs other than the icon picker are cancelled and not recorded, so the check on picked
    // also shows that exactly one picker was opened.
    answer = [&](wxDialog& dialog) {
        auto* picker = dynamic_cast<txcore::IconDialog*>(&dialog);
        if (!picker)
            return int(wxID_CANCEL);
        picked.push_back(dialog.GetTitle().utf8_string());
        picker->selectItem(txcore::IconDialogItem(txcore::IconDialogItem::Standard, String("tick"),
                                                  txcore::IconDialog::Small));
        return int(wxID_OK);
    };
    const gw::Icon current = gw::loadIcon("tab.png");
    // An empty starting icon would make the comparison at the end prove little, so the test stops
    // here if it can't be loaded.
    ASSERT_FALSE(current.isEmpty());
    const gw::Icon chosen = txcore::pickTabIcon(frame.get(), current, frame.get());
    EXPECT_EQ(picked, (std::vector<std::string>{"Select Tab Icon"}));
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_TRUE(chosen == gw::loadIcon("tick.png"));
}

// Uses one custom and one standard icon, because the saved set has to bring back both the kind of
// each choice and a picture for it.
TEST_F(AppMainFrameLayoutsTest, TabButtonsAreSavedAndBackWhenTheDefinitionIsLoadedAgain)
{
    make();
    txcore::TabButtonSet* set = frame->tabButtons();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->ecuName, "ECU1");
    // Handlers are kept for the whole process, so one is added only if another test has not done
    // so already. Without it the PNG file could not be written.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(16, 16);
    ASSERT_TRUE(picture.SaveFile(korr::testing::pathText(dir / "mine.png"), wxBITMAP_TYPE_PNG));
    String installed;
    ASSERT_TRUE(txcore::installCustomIconFile(korr::testing::pathText(dir / "mine.png"), installed,
                                              txcore::IconDialog::Small, true));
    set->buttons().append(txcore::TabButtonItem(
        korr::testing::pathText(dir / "Fuel.qxt"),
        txcore::IconDialogItem(txcore::IconDialogItem::Custom, String("mine.png.autotheme"),
                               txcore::IconDialog::Small)));
    set->buttons().append(txcore::TabButtonItem(
        korr::testing::pathText(dir / "Idle.qxt"),
        txcore::IconDialogItem(txcore::IconDialogItem::Standard, String("add-lane"),
                               txcore::IconDialog::Small)));
    ASSERT_TRUE(frame->saveTabButtons());
    // Loading replaces the set object. From here on the old pointer serves for the comparison of
    // addresses and must not be followed.
    frame->loadTabButtons();
    ASSERT_NE(frame->tabButtons(), set);
    ASSERT_EQ(frame->tabButtonCommands().size(), 2u);
    EXPECT_EQ(frame->tabButtonCommands()[0]->label(), "Fuel");
    // The icon is not empty, so the custom file was found again by its name and not only its
    // choice read back.
    EXPECT_FALSE(frame->tabButtons()->buttons().at(0).icon.isEmpty());
    EXPECT_EQ(frame->tabButtons()->buttons().at(1).iconChoice.kind(),
              txcore::IconDialogItem::Standard);
    // The file lies in the shared data folder; left behind, it would give buttons to later tests
    // that expect none. The error code keeps a missing file from throwing.
    std::error_code error;
    std::filesystem::remove(path(txcore::TabButtonSet::filePath(*vdf)), error);
}

// A picture of the store-layout question as the user sees it.
TEST_F(AppMainFrameLayoutsTest, PictureOfTheStoreLayoutQuestion)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    make();
    user.setTabsSaveMode(korr::TabsSaveMode::alwaysAsk);
    for (const bool dark : {false, true}) {
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        // Set in each pass, since without a changed layout alwaysAsk would not ask and no picture
        // would be taken.
        frame->setLayoutChanged();
        answer = [&](wxDialog& dialog) {
            // The hook stands in for the modal loop, so the dialog has not been shown yet. It is
            // shown, laid out and given a chance to paint before it is drawn into the bitmap.
            dialog.Show();
            dialog.Layout();
            wxTheApp->Yield(true);
            wxBitmap shot;
            gw::renderWindowToBitmap(&dialog, shot, 24);
            EXPECT_GT(shot.GetWidth(), 200);
            shot.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(dark ? "store_layout_question_dark.png"
                                                   : "store_layout_question_light.png")
                    .string(),
                wxBITMAP_TYPE_PNG);
            dialog.Hide();
            return int(wxID_NO);
        };
        // Checked for both themes: No means that nothing is stored.
        EXPECT_FALSE(frame->storeWorkingLayout());
    }
}

// A plain TEST, because the function under test is static and needs neither frame nor settings.
TEST(AppMainFrameLayouts, TheBackupNameTrimsTheFirstThreeParts)
{
    struct Case
    {
        const char* name;
        const char* backup;
    };
    // Spaces before a dot and at the start of the name go, while a space after a dot stays: "Fuel
    // .ECU1 . V1r05 " ends up as "Fuel.ECU1. V1r05". A name without dots comes back unchanged.
    const Case cases[] = {
        {" Fuel .ECU1 . V1r05 .qxt", "Fuel.ECU1. V1r05.qxt"},
        {"default. ECU1 .qxt", "default. ECU1.qxt"},
        {" default .qxt", "default.qxt"},
        {"a.b.c.d.e .qxt", "a.b.c.d.e.qxt"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppMainFrame::layoutBackupName(String(c.name)).toUtf8(), c.backup) << c.name;
}

// Another definition's layout was saved last: its own layout is loaded and
// the quiet notice offers the switch, whose button backs the own one up.
TEST_F(AppMainFrameLayoutsTest, TheLastSavedLayoutOfAnotherVersionIsOfferedQuietly)
{
    make();
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(String("Own")), nullptr);
    ASSERT_TRUE(frame->saveWorkingLayout());
    // The pages are then replaced and saved under the name of another version, and the session is
    // told that this file was the last one. The two layouts differ in one tab title, "Own" or
    // "Older", which shows which of them is open.
    const String own = frame->workingLayoutPath();
    const fs::path other = dir / "default.ECU1.V1r04.qxt";
    panel->clearPages();
    ASSERT_NE(panel->addWorkPage(String("Older")), nullptr);
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(other)));
    frame->session()->setLastWorkingLayout(korr::testing::pathText(other));

    texts.clear();
    EXPECT_TRUE(frame->loadWorkingLayout());
    EXPECT_TRUE(texts.empty()) << "no dialog while the switch is quiet";
    std::vector<std::string> tabs;
    for (int i = 0; i < panel->pageCount(); ++i)
        tabs.push_back(panel->pageTitle(panel->pageAt(i)).toUtf8());
    // The own layout is open although the session named the other one; the switch is only offered.
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Own"), tabs.end());
    // The notice is found by its fixed id, so it doesn't matter which other notices are showing.
    gw::NotificationPtr notice =
        gw::NotificationController::instance().find("switch_working_layout");
    ASSERT_NE(notice, nullptr);
    // Name and version in the message match the parts of the file name "default.ECU1.V1r04.qxt".
    EXPECT_NE(notice->message.toUtf8().find("Last saved layout: ECU1 V1r04"), std::string::npos)
        << notice->message.toUtf8();
    ASSERT_EQ(notice->buttons.size(), 2u);
    EXPECT_EQ(notice->buttons[0].label, "Switch");
    // Runs what a click on the button would run. The backup has to be taken in this step, before
    // the other layout replaces the pages.
    notice->buttons[0].action();
    EXPECT_TRUE(fs::exists(path(frame->lastLayoutBackup())));
    EXPECT_EQ(path(frame->lastLayoutBackup()).parent_path(),
              path(korr::documentsFolder()) / "Backup");
    tabs.clear();
    for (int i = 0; i < panel->pageCount(); ++i)
        tabs.push_back(panel->pageTitle(panel->pageAt(i)).toUtf8());
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Older"), tabs.end());
    // The notices go with the test (the backup's among them).
    const std::vector<gw::NotificationPtr> shown =
        gw::NotificationController::instance().notifications();
    // Goes through a copy, because remove() changes the controller's own list. The controller is
    // shared by the whole program, so notices left here would show up in later tests.
    for (const gw::NotificationPtr& n : shown)
        gw::NotificationController::instance().remove(n);
    (void)own;
}

// Definition files are offered for installation after the drop; Cancel
// installs nothing; a calibration is no definition.
TEST_F(AppMainFrameLayoutsTest, ADroppedDefinitionIsOfferedForInstallation)
{
    make(false);
    // The check goes by the extension in any case; these paths do not exist, and the call still
    // answers.
    EXPECT_TRUE(txcore::isDroppedEcuDefinition(String("/x/M1.VDF"), nullptr));
    EXPECT_TRUE(txcore::isDroppedEcuDefinition(String("/x/M1.A2l"), nullptr));
    EXPECT_FALSE(txcore::isDroppedEcuDefinition(String("/x/M1.cal"), nullptr));
    std::ofstream(dir / "M1.VDF") << "not a definition";
    std::size_t buttons = 0;
    answer = [&](wxDialog& dialog) {
        if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog))
            buttons = task->madeButtons.size();
        return 5101;
    };
    texts.clear();
    frame->openFiles({korr::testing::pathText(dir / "M1.VDF")});
    // The question is posted and comes once the pending calls run, so the drop has returned to its
    // source before a dialog opens.
    EXPECT_TRUE(texts.empty()) << "asked after the drop, not inside it";
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Install ECU definition file?"), std::string::npos) << texts[0];
    EXPECT_EQ(buttons, 2u) << "Install and Cancel";
    // The dialog was answered with 5101, which is wxID_CANCEL, so nothing may have reached the
    // store.
    EXPECT_TRUE(store.installations().empty());
}

// The title names the calibration, then the product and its version; the
// full-screen options change only their bit outside full screen; Clear
// Layout keeps the layout's name and drops its notes.
TEST_F(AppMainFrameLayoutsTest, TheTitleTheFullScreenOptionsAndClearLayout)
{
    make();
    const std::string title = frame->GetTitle().utf8_string();
    EXPECT_TRUE(
        std::regex_match(title, std::regex("Untitled +ECU1 +- TXv4 [0-9]+\\.[0-9]+\\.[0-9]+")))
        << title;
    frame->mediator()->setModified(true);
    frame->updateTitle();
    // rfind with position 0 finds the text only at the very start, so this checks for a prefix.
    EXPECT_EQ(frame->GetTitle().utf8_string().rfind("[Modified] Untitled", 0), 0u);
    frame->mediator()->setModified(false);

    gw::ActionEventArgs args;
    // Each command flips one bit and leaves the others alone. From 1011 the tool bar command sets
    // the third bit from the right to give 1111, then the status bar command clears the rightmost
    // one to give 1110.
    ASSERT_EQ(frame->fullScreenOptions(), 0b1011u);
    frame->actions()->find("actions/fullscreenToolBar")->trigger(args);
    EXPECT_EQ(frame->fullScreenOptions(), 0b1111u);
    EXPECT_FALSE(frame->IsFullScreen());
    frame->actions()->find("actions/fullscreenStatusBar")->trigger(args);
    EXPECT_EQ(frame->fullScreenOptions(), 0b1110u);

    const fs::path layout = dir / "Named.qxt";
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(layout)));
    // Loading is what gives the frame a layout name that Clear Layout can be expected to keep.
    ASSERT_TRUE(frame->loadLayoutFiles({korr::testing::pathText(layout)}, false));
    frame->setLayoutNotes(String("notes"));
    frame->actions()->find("actions/layoutClear")->trigger(args);
    EXPECT_EQ(path(frame->layoutFileName()), layout);
    EXPECT_TRUE(frame->layoutNotes().empty());
    // Clearing does not leave the panel without pages: one remains.
    EXPECT_EQ(frame->documentPanel()->pageCount(), 1);
}

// With the quiet switch turned off the dialog stands in for the load: its
// first button backs the own layout up and loads the last saved one, its
// check box writes the setting.
TEST_F(AppMainFrameLayoutsTest, TheSwitchDialogLoadsTheLastSavedLayoutAfterABackup)
{
    make();
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(String("Own")), nullptr);
    ASSERT_TRUE(frame->saveWorkingLayout());
    panel->clearPages();
    ASSERT_NE(panel->addWorkPage(String("Older")), nullptr);
    const fs::path other = dir / "default.ECU1.V1r04.qxt";
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(other)));
    frame->session()->setLastWorkingLayout(korr::testing::pathText(other));
    // With the notice turned off the choice has to be made before a layout is loaded, so
    // loadWorkingLayout() waits for the dialog.
    user.setSwitchLayoutNotification(false);
    std::size_t links = 0;
    answer = [&](wxDialog& dialog) {
        if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog))
            links = task->madeButtons.size();
        // A picture of the dialog as the user sees it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // As the hook replaces the modal loop, the dialog has to be shown and painted here before
        // a picture can be taken.
        dialog.Show();
        wxTheApp->Yield(true);
        wxBitmap shot;
        gw::renderWindowToBitmap(&dialog, shot, 24);
        shot.ConvertToImage().SaveFile(
            korr::testing::screenshotPath("switch_layout_dialog.png").string(), wxBITMAP_TYPE_PNG);
        dialog.Hide();
        return 5201;
    };
    texts.clear();
    EXPECT_TRUE(frame->loadWorkingLayout());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Switch to last saved working layout?"), std::string::npos) << texts[0];
    EXPECT_EQ(links, 4u) << "three choices and Cancel";
    EXPECT_TRUE(fs::exists(path(frame->lastLayoutBackup())));
    bool older = false;
    // Looks at the page titles for the tab that exists only in the other version's layout.
    for (int i = 0; i < panel->pageCount(); ++i)
        older = older || panel->pageTitle(panel->pageAt(i)) == "Older";
    EXPECT_TRUE(older);
    // The loop runs over a copy, since removing a notice changes the controller's list.
    for (const gw::NotificationPtr& n :
         std::vector<gw::NotificationPtr>(gw::NotificationController::instance().notifications()))
        gw::NotificationController::instance().remove(n);
}

// Delete Working Layout, answered Yes: the calibration closes and the
// working layout goes; the package, template and import commands wait for
// their readers and stay disabled.
TEST_F(AppMainFrameLayoutsTest, DeleteWorkingLayoutClosesTheCalibrationAndRemovesTheFile)
{
    make();
    ASSERT_TRUE(frame->saveWorkingLayout());
    const fs::path working = path(frame->workingLayoutPath());
    ASSERT_TRUE(fs::exists(working));
    // No is tried first, while the file and the calibration are still there to be kept.
    answer = [](wxDialog&) { return int(wxID_NO); };
    frame->onDeleteWorkingLayout();
    EXPECT_TRUE(fs::exists(working)) << "No keeps it";
    answer = [](wxDialog&) { return int(wxID_YES); };
    frame->onDeleteWorkingLayout();
    EXPECT_FALSE(fs::exists(working));
    // The calibration is closed together with the file, so it can't go on under a layout that has
    // just been deleted.
    EXPECT_EQ(frame->ecu()->calibration(), nullptr);

    korr::testing::pumpEvents();
    // Commands take their enabled state during idle processing, so it is run before the states are
    // checked.
    wxTheApp->ProcessIdle();
    for (const char* id : {"actions/createPackage", "actions/createBackupPackage",
                           "actions/installPackage"}) {
        gw::Action* command = frame->actions()->find(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_FALSE(frame->actions()->isBound(command)) << id;
        EXPECT_FALSE(command->isEnabled()) << id;
    }
    // The template builder is there without a calibration.
    for (const char* id : {"actions/editConversionTemplate"}) {
        gw::Action* command = frame->actions()->find(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_TRUE(frame->actions()->isBound(command)) << id;
        EXPECT_TRUE(command->isEnabled()) << id;
    }
}

// The stored window: a display index beyond the displays keeps the stored
// position and size; a first start (no size stored) opens inside the
// display, large enough for the Quick Start it shows.
TEST_F(AppMainFrameLayoutsTest, TheStoredWindowStateComesBack)
{
    user.setMaximized(false);
    // No display 7 is expected, so the index must not make the frame discard the stored position
    // and size.
    user.setDisplayIndex(7);
    user.setFramePosition(30, 40);
    user.setFrameSize(640, 480);
    make(false);
    EXPECT_EQ(frame->GetSize(), wxSize(640, 480));
    EXPECT_FALSE(frame->IsMaximized());
    // The frame is destroyed and the events pumped before the settings change, so closing it can't
    // overwrite the values set for the next one.
    frame->Destroy();
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    user.setDisplayIndex(0);
    // A size of -1 by -1 stands for nothing stored and leads to the placement of a first start.
    user.setFrameSize(-1, -1);
    make(false);
    const wxRect client = wxDisplay(0u).GetClientArea();
    const wxRect placed = frame->GetRect();
    EXPECT_TRUE(client.Contains(placed)) << placed.x << "," << placed.y << " " << placed.width
                                         << "x" << placed.height;
    frame->Show();
    txcore::StartPageFrame* page = frame->showStartPage();
    ASSERT_NE(page, nullptr);
    korr::testing::pumpEvents();
    const wxRect quickStart = page->GetRect();
    EXPECT_TRUE(placed.Contains(quickStart))
        << quickStart.x << "," << quickStart.y << " " << quickStart.width << "x"
        << quickStart.height;
    // The page goes before its frame, and the events run in between, so its deletion is complete
    // when the frame is destroyed.
    page->Destroy();
    korr::testing::pumpEvents();
    frame->Destroy();
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    user.setMaximized(true);
    make(false);
    // The frame is shown and the events handled before the check, as the window system may apply
    // the maximised state only then.
    frame->Show();
    korr::testing::pumpEvents();
    EXPECT_TRUE(frame->IsMaximized());
}

// A window manager that takes its title bar out of the Quick Start's fitted
// size once the page shows (as one that reports its decorations late does)
// does not cut off the page's bottom: the page fits its client again.
TEST_F(AppMainFrameLayoutsTest, TheQuickStartKeepsItsWholePage)
{
    make(false);
    frame->Show();
    txcore::StartPageFrame* page = frame->showStartPage();
    ASSERT_NE(page, nullptr);
    korr::testing::pumpEvents();
    // Taken once after the page has settled; every later check measures against this size.
    const wxSize fitted = page->fittedClientSize();
    EXPECT_EQ(page->GetClientSize(), fitted);
    EXPECT_GE(fitted.y, page->panel()->GetBestSize().y);
    // The decorations taken out of the fitted size.
    page->SetMinSize(wxDefaultSize);
    // The page normally pins its smallest and largest size to its current one, as the checks below
    // show. Both limits are lifted first, since they would otherwise refuse the smaller size.
    page->SetMaxSize(wxDefaultSize);
    // Takes 2 pixels of width and 21 of height away, as if a border and a title bar had been
    // counted into the client size.
    page->SetClientSize(fitted - wxSize(2, 21));
    korr::testing::pumpEvents();
    // The page has grown back to the fitted size by handling events; nothing asked it to.
    EXPECT_EQ(page->GetClientSize(), fitted);
    EXPECT_EQ(page->GetMinSize(), page->GetSize());
    EXPECT_EQ(page->GetMaxSize(), page->GetSize());
    page->Destroy();
    korr::testing::pumpEvents();
}

// The first start's place: the wanted size where the display holds it, the
// display's client area where it does not, centred on that display.
TEST(AppMainFrameLayouts, TheFirstStartTakesTheWantedSizeWithinTheDisplay)
{
    // Each side is the smaller of wanted and available, then centred. For 1366 by 728 the height
    // shrinks to 728 and x becomes (1366 - 1280) / 2 = 43. In the last row the display's own
    // origin is added: 1920 + (2560 - 1920) / 2 = 2240 and 30 + (1410 - 1200) / 2 = 135.
    const struct
    {
        wxRect client;
        wxSize wanted;
        wxRect expected;
    } cases[] = {
        {{0, 0, 1600, 1000}, {1280, 800}, {160, 100, 1280, 800}},
        {{0, 0, 1024, 740}, {1280, 800}, {0, 0, 1024, 740}},
        {{0, 0, 1366, 728}, {1280, 800}, {43, 0, 1280, 728}},
        // A second display right of the first, below a panel.
        {{1920, 30, 1920, 1050}, {1920, 1200}, {1920, 30, 1920, 1050}},
        {{1920, 30, 2560, 1410}, {1920, 1200}, {2240, 135, 1920, 1200}},
    };
    for (const auto& c : cases) {
        const wxRect r = AppMainFrame::firstStartFrameRect(c.client, c.wanted);
        SCOPED_TRACE(std::to_string(c.client.width) + "x" + std::to_string(c.client.height));
        EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

// A layout text holds the current tab alone and reads back to it; the
// current-tab file holds it with the session's part.
TEST_F(AppMainFrameLayoutsTest, ALayoutTextCarriesTheCurrentTab)
{
    make();
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(String("Aspect tab")), nullptr);
    const String text = frame->currentTabLayoutText();
    ASSERT_FALSE(text.empty());
    const std::string utf8 = text.toUtf8();
    EXPECT_NE(utf8.find("<template txversion="), std::string::npos);
    EXPECT_NE(utf8.find("<tab name=\"Aspect tab\""), std::string::npos);
    EXPECT_EQ(utf8.find("<tabs"), std::string::npos) << "one tab, no tabs element";
    EXPECT_EQ(utf8.find("<notes"), std::string::npos);
    // The panel is emptied, so the single page found afterwards can only come from the text.
    panel->clearPages();
    ASSERT_TRUE(frame->addLayoutText(text));
    ASSERT_EQ(panel->pageCount(), 1);
    EXPECT_EQ(panel->pageTitle(panel->pageAt(0)), "Aspect tab");
    // The time stamp is the one part that may differ between two texts of the same tab, so it is
    // cut from both.
    const std::regex stamp("timestamp=\"[0-9]+\"");
    EXPECT_EQ(std::regex_replace(frame->currentTabLayoutText().toUtf8(), stamp, ""),
              std::regex_replace(utf8, stamp, ""));

    const fs::path file = dir / "current.qxt";
    ASSERT_TRUE(frame->saveCurrentTabFile(korr::testing::pathText(file)));
    const std::string saved = fileText(file);
    EXPECT_NE(saved.find("<models_ex>"), std::string::npos);
    EXPECT_NE(saved.find("<controllers"), std::string::npos);
    EXPECT_NE(saved.find("<tab name=\"Aspect tab\""), std::string::npos);
}

// The layout browser from the frame: a definition without a working layout
// offers it ("Use Empty Layout" starts empty), the open and save commands go
// through it, and the folder used becomes the last layout folder.
TEST_F(AppMainFrameLayoutsTest, TheLayoutBrowserOpensAndSavesLayoutsForTheFrame)
{
    std::vector<std::string> titles;
    std::vector<std::string> cancels;
    // Set before make(), because the browser is already offered while the frame loads the
    // definition. Cancelling it stands for the empty layout.
    answer = [&](wxDialog& dialog) {
        if (auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog)) {
            titles.push_back(browser->GetTitle().utf8_string());
            cancels.push_back(browser->cancelButton()->GetLabel().utf8_string());
        }
        return int(wxID_CANCEL);
    };
    make();
    ASSERT_EQ(titles.size(), 1u) << "no working layout yet: the browser is offered";
    EXPECT_EQ(titles[0], "Open Layout for ECU1");
    EXPECT_EQ(cancels[0], "Use Empty Layout");
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel, nullptr);

    // File > Save Layout: the name typed on the Browse page.
    const fs::path folder = dir / "mine";
    fs::create_directories(folder);
    // This is the folder in which the browser starts, and the saved file is expected there.
    user.setLastTabs(korr::testing::pathText(folder));
    ASSERT_NE(panel->addWorkPage(String("Boost")), nullptr);
    frame->setLayoutNotes(String("before"));
    // Plays the user inside the browser: fill in notes and name, accept, then pass on the return
    // code that accept() has set. Another dialog, such as a question about replacing or storing,
    // gets No.
    answer = [&](wxDialog& dialog) {
        auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog);
        if (!browser)
            return int(wxID_NO);
        EXPECT_TRUE(browser->saveMode());
        EXPECT_EQ(browser->notes(), "before");
        browser->setNotes(String("boost work"));
        // The name has a dot but no layout extension; the file is still expected as
        // "Boost.ECU1.qxt", so ".ECU1" is not mistaken for one.
        browser->fileBrowser()->setFileName(String("Boost.ECU1"));
        browser->accept();
        return browser->GetReturnCode();
    };
    gw::ActionEventArgs args;
    frame->actions()->find("actions/saveLayout")->trigger(args);
    const fs::path saved = folder / "Boost.ECU1.qxt";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_NE(fileText(saved).find("boost work"), std::string::npos);
    EXPECT_EQ(path(frame->layoutFileName()), saved);
    EXPECT_EQ(path(user.lastTabs()), folder);

    // File > Open Layout: the Browse page shows, the file chosen there; the
    // existing tabs closed.
    panel->clearPages();
    // This tab exists in no file, so its absence after the load shows that the open pages were
    // closed.
    ASSERT_NE(panel->addWorkPage(String("Other")), nullptr);
    answer = [&](wxDialog& dialog) {
        auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog);
        if (!browser)
            return int(wxID_NO);
        EXPECT_FALSE(browser->isInstalledPageSelected());
        // The folder used by the save before is where the next browser starts.
        EXPECT_EQ(path(browser->browsedFolder()), folder);
        browser->fileBrowser()->setFileName(String("Boost.ECU1.qxt"));
        browser->accept();
        return browser->GetReturnCode();
    };
    frame->actions()->find("actions/openLayout")->trigger(args);
    std::vector<std::string> now;
    for (int i = 0; i < panel->pageCount(); ++i)
        now.push_back(panel->pageTitle(panel->pageAt(i)).utf8_string());
    EXPECT_EQ(std::count(now.begin(), now.end(), "Boost"), 1) << now.size();
    EXPECT_EQ(std::count(now.begin(), now.end(), "Other"), 0);
    EXPECT_EQ(frame->layoutNotes(), "boost work");

    // Cancel opens nothing.
    answer = [](wxDialog&) { return int(wxID_CANCEL); };
    const int before = panel->pageCount();
    frame->actions()->find("actions/openLayout")->trigger(args);
    EXPECT_EQ(panel->pageCount(), before);
}

// The frame's yes/no questions act on Yes: the box answers with the
// button's id.
TEST_F(AppMainFrameLayoutsTest, RevertingToTheWorkingLayoutActsOnYes)
{
    make();
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    // Leaves a single page in the saved layout, so the page at index 0 tells which layout is open.
    panel->clearPages();
    ASSERT_NE(panel->addWorkPage(String("Kept")), nullptr);
    ASSERT_TRUE(frame->saveWorkingLayout());
    panel->clearPages();
    // A page that was never saved; it has to give way when the working layout comes back.
    ASSERT_NE(panel->addWorkPage(String("Scratch")), nullptr);
    answer = [](wxDialog&) { return int(wxID_YES); };
    gw::ActionEventArgs args;
    frame->actions()->find("actions/revertToLastWorkingLayout")->trigger(args);
    ASSERT_GE(panel->pageCount(), 1);
    EXPECT_EQ(panel->pageTitle(panel->pageAt(0)), "Kept");
}

// Files dropped on the frame reach its file opening through its drop
// target: the first file only, by its kind.
TEST_F(AppMainFrameLayoutsTest, TheFramesDropTargetOpensTheFirstDroppedFile)
{
    make();
    auto* target = dynamic_cast<txcore::AppMainFrameFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    // Whatever effect the source suggests, the target answers with a link: the file is opened
    // where it lies and neither copied nor moved.
    EXPECT_EQ(target->OnDragOver(0, 0, wxDragCopy), wxDragLink);
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    panel->clearPages();
    ASSERT_NE(panel->addWorkPage(String("Dropped")), nullptr);
    const fs::path layout = dir / "Dropped.qxt";
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(layout)));
    panel->clearPages();
    std::ofstream(dir / "notes.xyz") << "x";
    texts.clear();
    answer = [](wxDialog&) { return 5039; }; // Replace
    wxArrayString files;
    files.Add(korr::testing::pathText(layout));
    // This file is of a refused kind. Had it been looked at, it would have caused a second dialog.
    files.Add(korr::testing::pathText(dir / "notes.xyz"));
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    ASSERT_EQ(texts.size(), 1u) << "the second file is not looked at";
    EXPECT_NE(texts[0].find("Replace existing layout with 'Dropped.qxt'?"), std::string::npos);
    ASSERT_GE(panel->pageCount(), 1);
    EXPECT_EQ(panel->pageTitle(panel->pageAt(0)), "Dropped");
    texts.clear();
    wxArrayString other;
    other.Add(korr::testing::pathText(dir / "notes.xyz"));
    // The drop counts as taken even for a kind the frame refuses; the user learns about it from
    // the message.
    EXPECT_TRUE(target->OnDropFiles(10, 10, other));
    EXPECT_TRUE(anyTextHas("You cannot drop files of type '.xyz' onto TXv4"));
}

// The workspace file holds the dock area with the document panel in it, and
// reads back.
TEST_F(AppMainFrameLayoutsTest, TheWorkspaceIsWrittenWithTheDocumentPanel)
{
    // The program reads and writes windows through the view registry.
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    // The tool windows a first start docks are written by their names.
    txcore::registerWorkspacePanels();
    // Registered before make(), since the panels have to be known by name when the workspace is
    // written and read.
    txcore::registerPropertiesPanel();
    make();
    const fs::path file = path(AppMainFrame::workspaceFilePath());
    fs::remove(file);
    // Emptied, so that the text printed by the check below belongs to this save and not to an
    // earlier failure.
    korr::setLastMessage(String());
    frame->saveWorkspace();
    ASSERT_TRUE(fs::exists(file)) << korr::lastMessage();
    const std::string text = fileText(file);
    EXPECT_NE(text.find("MainDocumentPanel"), std::string::npos) << text;
    EXPECT_NE(text.find("fullscreenopt"), std::string::npos);
    frame->loadWorkspace();
    // Asked from the frame again after the load, because reading a workspace may build a new panel
    // and leave older pointers behind.
    ASSERT_NE(frame->documentPanel(), nullptr);
    EXPECT_TRUE(frame->documentPanel()->IsShown());
    frame->saveWorkspace();
    EXPECT_EQ(fileText(file), text) << "written, read and written again: the same";
}

// The live-trim window with the virtual pot box is recorded in the workspace
// and opened again when the workspace is read.
TEST_F(AppMainFrameLayoutsTest, TheWorkspaceReopensTheVirtualPotBox)
{
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    txcore::registerWorkspacePanels();
    txcore::registerPropertiesPanel();
    int made = 0;
    // Registers a plain frame in place of the real window and counts how often it is made. The
    // registration is kept per class, not per frame, so it must be in place before the window is
    // asked for and be taken back at the end.
    AppMainFrame::registerWindow(txcore::cmd::liveTrimContol,
                                 AppMainFrame::SecondCall::Recreate,
                                 [&made](AppMainFrame& parent) -> wxTopLevelWindow* {
                                     ++made;
                                     auto* window = new wxFrame(&parent, wxID_ANY, "Live Trim");
                                     window->Show();
                                     return window;
                                 });
    make();
    const fs::path file = path(AppMainFrame::workspaceFilePath());
    frame->saveWorkspace();
    EXPECT_NE(fileText(file).find("virtual_potbox=\"0\""), std::string::npos) << fileText(file);
    ASSERT_NE(frame->showCommandWindow(txcore::cmd::liveTrimContol), nullptr);
    frame->saveWorkspace();
    EXPECT_NE(fileText(file).find("virtual_potbox=\"1\""), std::string::npos) << fileText(file);
    // The window is closed and its deletion carried out before the load; otherwise an already open
    // window could pass for a reopened one.
    frame->commandWindow(txcore::cmd::liveTrimContol)->Destroy();
    korr::testing::pumpEvents();
    ASSERT_EQ(frame->commandWindow(txcore::cmd::liveTrimContol), nullptr);
    frame->loadWorkspace();
    korr::testing::pumpEvents();
    // One window from showCommandWindow() and one from loadWorkspace().
    EXPECT_EQ(made, 2);
    EXPECT_NE(frame->commandWindow(txcore::cmd::liveTrimContol), nullptr);
    // The registered function holds a reference to the local counter, so it must be removed before
    // the test returns; a later call would write to a variable that no longer exists.
    AppMainFrame::registerWindow(txcore::cmd::liveTrimContol,
                                 AppMainFrame::SecondCall::Recreate, nullptr);
}

} // namespace appmainframelayoutstest
