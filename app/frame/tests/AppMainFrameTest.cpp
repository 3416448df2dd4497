// The main frame built for real on the test display: its construction steps
// in order with the process-wide pointer set at the sixteenth, what it holds
// when built, the tool bar's groups, full-screen mode, and its close: a
// Cancel at the save prompt keeps it (from the close box and from File >
// Exit alike), an accepted close runs the close and tear-down once, and the
// destruction clears the pointer last.
#include "app/frame/AppMainFrame.h"
#include "app/file_operations/IspPages.h"
#include "app/file_operations/IspWizard.h"
#include "app/frame/EngineHistoryLogEcu.h"
#include "app/frame/FrameFirmware.h"
#include "app/frame/FramePackageInstallHost.h"

#include "app/conversion/ConvTemplate.h"
#include "app/conversion/ConversionTemplate.h"
#include "app/docking/DockingViews.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockingKinds.h"
#include "app/file_operations/ComparePanel.h"
#include "app/frame/AppActions.h"
#include "app/frame/CommandStateSnapshot.h"
#include "app/frame/FrameCompare.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StatusBar.h"
#include "app/installation/windows/EcuInfoPanel.h"
#include "app/layout_model/LayoutModel.h"
#include "app/layout_model/LayoutModelNode.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/script_tools/FormulaEditor.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "app/views/AppViewPanel.h"
#include "app/views/IObjectView.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "app/workspace/NavigationFrame.h"
#include "app/workspace/ViewPickers.h"
#include "app/workspace/panels/LayoutHierarchyPanel.h"
#include "core/foundation/base/Exception.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/TempFiles.h"
#include "core/runtime/system/RegistryKey.h"
#include "core/runtime/system/VdfEditor.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuStoreTransactions.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/AuiToolbarArt.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"
#include "platform/registry/Registry.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

namespace appmainframetest {

using txcore::AppMainFrame;
using txcore::FrameServices;
namespace gw = korr::gui::wx;
namespace cmd = txcore::cmd;

// Both ends are included: numbered("close", 1, 3) gives "close 1", "close 2", "close 3", and a
// first above last gives an empty list. The text must equal what the frame hands to its step
// observer character for character, because the tests compare whole vectors of these names.
std::vector<std::string> numbered(const std::string& kind, int first, int last)
{
    std::vector<std::string> steps;
    for (int n = first; n <= last; ++n)
        steps.push_back(kind + " " + std::to_string(n));
    return steps;
}

// The fixture holds what the frame's services refer to: install handler, command history, settings
// and the lambdas that capture this. The frame therefore has to be gone before the members are,
// which TearDown sees to. Members are destroyed in reverse order of declaration, so their order
// below matters.
class AppMainFrameTest : public ::testing::Test
{
protected:
    // Prepares the services but builds no frame. A test can still change a service, or replace
    // vdf, before it calls make().
    void SetUp() override
    {
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        services.installHandler = &store;
        services.commandHistory = &history;
        // The listener stays on the loopback address, and port 0 asks the system for a free port,
        // so test programs running side by side do not compete for a fixed one.
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        // Counts the calls in place of deleting a folder. The test of the accepted close expects
        // exactly one for a frame's whole life.
        services.deleteTempFolder = [this] { ++tempFolderDeletes; };
        // Two lists filled in step: instanceAt[i] tells whether the process-wide pointer was set
        // at the moment steps[i] was reported. Several tests clear steps alone, and after that the
        // two indexes no longer match.
        services.stepObserver = [this](const std::string& step) {
            steps.push_back(step);
            instanceAt.push_back(AppMainFrame::instance() != nullptr);
        };
        // Dialogs run through this hook in place of a modal loop that would wait for a user. The
        // title is noted and the member answer is read at each call, so a test can change the
        // reply between two actions.
        runner.emplace([this](wxDialog& dialog) {
            prompts.push_back(dialog.GetTitle().ToStdString());
            return answer;
        });
    }
    // The order keeps the hook and the services alive while the frame goes.
    void TearDown() override
    {
        // The weak reference is null when the test already had its frame destroyed, so Destroy is
        // not called a second time.
        if (frame)
            frame->Destroy();
        // Destroying a top-level window is deferred by wxWidgets, and the frame may have posted
        // calls. Both are worked off here, while the members they can reach still exist.
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        // Ended last, so that a dialog raised while the frame goes down still gets its answer and
        // does not block the run.
        runner.reset();
    }
    // May be called again in one test, but only once the earlier frame is really gone: a second
    // main frame beside a living one is refused with an exception. The caller gets a plain pointer
    // and does not own the window.
    AppMainFrame* make()
    {
        frame = new AppMainFrame(services);
        return frame.get();
    }
    // Gives the mediator a calibration with unsaved changes.
    void editCalibration()
    {
        // Needs make() first, and a vdf that is already the one wanted, since the calibration is
        // built on it. The helper returns void because the ASSERT macros of GoogleTest need that.
        EcuMediator* mediator = frame->mediator();
        ASSERT_TRUE(mediator->setCal(korr::String(), std::make_shared<vellora::Calibration>(vdf)));
        mediator->setModified(true);
    }
    // Counts over the steps recorded since the list was last cleared, so a test that wants one
    // phase alone clears steps first. A step that did not run gives 0.
    std::size_t count(const std::string& step) const
    {
        return static_cast<std::size_t>(std::count(steps.begin(), steps.end(), step));
    }
    bool ran(const std::string& step) const { return count(step) > 0; }

    // Declared first and so destroyed last: the graphics set-up outlasts the other members.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    // Its folder lies in dir, so dir has to stand above it: it is built earlier and removed later
    // than the handler.
    vellora::EcuInstallHandler store{korr::testing::pathText(dir / "store")};
    korr::CommandHistory history;
    korr::UserSettings user;
    // The same settings object fills both places, so user settings and application settings are
    // not kept apart in these tests.
    FrameServices services{user, user};
    // Tests that need objects at known addresses put their own definition here before they call
    // make() and editCalibration().
    std::shared_ptr<vellora::Vdf> vdf = std::make_shared<vellora::Vdf>();
    std::vector<std::string> steps;
    std::vector<bool> instanceAt;
    std::vector<std::string> prompts;
    // Cancel by default, which makes an unexpected save prompt stop the action under test and not
    // pass unseen.
    int answer = wxID_CANCEL;
    int tempFolderDeletes = 0;
    // Optional, so that a test can end this hook and put one with its own behaviour in its place.
    // TearDown resets whichever is there.
    std::optional<gw::ModalRunnerHook::Scope> runner;
    // Becomes null by itself when the window is destroyed. The tests use it both to reach the
    // frame and to wait for its end.
    wxWeakRef<AppMainFrame> frame;
};

TEST_F(AppMainFrameTest, BuildsInItsThirtyFiveStepsAndHoldsWhatItMade)
{
    make();
    // The whole list is compared, so a step left out, doubled or moved fails here, and a new
    // construction step needs the 35 and the size check below changed with it.
    EXPECT_EQ(steps, numbered("construct", 1, 35));
    // The process-wide pointer from step 16 on.
    ASSERT_EQ(instanceAt.size(), 35u);
    // The list counts from zero: index 14 belongs to "construct 15" and index 15 to "construct
    // 16". The pointer must thus be set before step 16 is reported, not after it.
    EXPECT_FALSE(instanceAt[14]);
    EXPECT_TRUE(instanceAt[15]);
    EXPECT_EQ(AppMainFrame::instance(), frame.get());
    EXPECT_FALSE(frame->IsShown()) << "the application shows it";
    EXPECT_EQ(frame->GetName(), "AppMainFrame");
    // The product and the three-part version while nothing is open.
    EXPECT_EQ(frame->GetTitle().BeforeFirst(' '), "TXv4");
    // The title is split at its first space. Two dots in the rest stand for three parts, as in
    // "1.2.3".
    EXPECT_EQ(frame->GetTitle().AfterFirst(' ').Freq('.'), 2) << frame->GetTitle();
    // Nothing stored: the first start's size, no smaller than the frame's
    // own, within the display.
    const wxRect client = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(client.Contains(frame->GetRect()));
    // The lower bound gives way to a small display: on one 640 wide, min(800, 640) asks for 640
    // only, as the frame has to fit inside the client area too.
    EXPECT_GE(frame->GetSize().x, std::min(800, client.width));
    EXPECT_GE(frame->GetSize().y, std::min(600, client.height));
    EXPECT_EQ(frame->GetMinSize(), wxSize(200, 200));
    EXPECT_EQ(frame->fullScreenOptions(), 0b1011u);

    // The session is the mediator's ECU's, and the status bar is the frame's.
    ASSERT_NE(frame->mediator(), nullptr);
    ASSERT_NE(frame->session(), nullptr);
    EXPECT_EQ(frame->session()->ecu(), frame->mediator()->ecu());
    EXPECT_EQ(frame->session()->mediator(), frame->mediator());
    ASSERT_NE(frame->statusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar(), frame->statusBar());
    EXPECT_EQ(frame->statusBar()->GetStatusText(0), "Ready");
    // The program's icon at every size it carries.
    EXPECT_EQ(frame->GetIcons().GetIconCount(), std::size(txcore::kProgramIconNames));
    // Without a fallback the bundle may not hand out a neighbouring size, so this holds only if a
    // 48 by 48 icon is really there.
    EXPECT_TRUE(frame->GetIcons().GetIcon(wxSize(48, 48), wxIconBundle::FALLBACK_NONE).IsOk());
    // Tool bar over the workspace, the document panel in the workspace;
    // every tool of the groups has its picture and is on the bar.
    ASSERT_NE(frame->toolBar(), nullptr);
    EXPECT_NE(dynamic_cast<gw::AuiToolbarArt*>(frame->toolBar()->GetArtProvider()), nullptr);
    // The tool is looked up by the numeric id of its action, which ties the bar and the action
    // table together. An id in a group without an action would make find() return nothing to ask
    // for its id.
    for (const auto& group : txcore::mainToolBarGroups())
        for (const txcore::CommandId& id : group)
            EXPECT_NE(frame->toolBar()->FindTool(frame->actions()->find(id)->id()), nullptr)
                << id.id();
    ASSERT_NE(frame->dockArea(), nullptr);
    wxSizer* sizer = frame->GetSizer();
    ASSERT_NE(sizer, nullptr);
    // Exactly two items: their order is the order from top to bottom, tool bar before workspace,
    // and a further window in this sizer would shift the layout.
    ASSERT_EQ(sizer->GetItemCount(), 2u);
    EXPECT_EQ(sizer->GetItem(size_t(0))->GetWindow(), frame->toolBar());
    EXPECT_EQ(sizer->GetItem(size_t(1))->GetWindow(), frame->dockArea());
    ASSERT_NE(frame->documentPanel(), nullptr);
    EXPECT_EQ(frame->documentPanel()->GetName(), "MainDocumentPanel");
    EXPECT_EQ(frame->documentPanel()->GetParent(), frame->dockArea());
    EXPECT_EQ(txcore::MainDocumentPanel::instance(), frame->documentPanel());
    EXPECT_EQ(frame->tabControl(), frame->documentPanel()->tabControl());
    EXPECT_NE(frame->dockArea()->findByWindow(frame->documentPanel()), nullptr);
    EXPECT_NE(frame->ethernetNotices(), nullptr);
    EXPECT_TRUE(frame->frameReady());
    EXPECT_NE(frame->measurementRateButton(), nullptr);
    // The hosts are handed in.
    EXPECT_NE(frame->viewServices().host, nullptr);
    EXPECT_EQ(frame->viewServices().tabDialogs, frame.get());
    EXPECT_EQ(frame->viewServices().host->session(), frame->session());
    // The views must get the frame's own action object, not an equal one, so that enabling and
    // checking it shows in both places. The lookup by help id below ends at the same object.
    EXPECT_EQ(frame->viewServices().host->command(cmd::exit), frame->actions()->find(cmd::exit));
    EXPECT_EQ(frame->viewServices().host->commandByHelpId("actions/exit"),
              frame->actions()->find(cmd::exit));
    EXPECT_EQ(frame->viewServices().host->commandByHelpId("actions/nothing"), nullptr);
    EXPECT_EQ(frame->productName(), "TXv4");
    // Undo, redo and the commands without a connection start disabled.
    for (const char* id : {"actions/undo", "actions/redo", "actions/saveCalibration",
                           "actions/openMatchingCalibration", "actions/disconnect",
                           "actions/ecuStoreChanges", "actions/autoStore"})
        EXPECT_FALSE(frame->actions()->find(id)->isEnabled()) << id;
    EXPECT_TRUE(frame->actions()->find("actions/connect")->isEnabled());

    // The File menu ends in Exit.
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->GetMenuCount(), 1u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    wxMenu* file = bar->GetMenu(0);
    // Asserted before the subtraction below, because the count is unsigned and zero minus one
    // would wrap to a huge position.
    ASSERT_GT(file->GetMenuItemCount(), 0u);
    wxMenuItem* last = file->FindItemByPosition(file->GetMenuItemCount() - 1);
    EXPECT_EQ(last->GetId(), frame->actions()->find("actions/exit")->id());
    EXPECT_EQ(last->GetItemLabelText(), "Exit");
}

// Every menu item's separators: none first, none last but an anchor's, never
// two in a row.
void expectTidySeparators(wxMenu& menu, const std::string& path)
{
    // Starting with true makes a separator at the very top count like a doubled one, so a single
    // flag covers both cases.
    bool previousSeparator = true;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            EXPECT_FALSE(previousSeparator) << path << " has a leading or doubled separator";
            previousSeparator = true;
            continue;
        }
        previousSeparator = false;
        // Descends into submenus and extends the path, for example "&View > Panels", so that a
        // failure names the menu it was found in.
        if (wxMenu* sub = item->GetSubMenu())
            expectTidySeparators(*sub, path + " > " + item->GetItemLabelText().ToStdString());
    }
}

TEST_F(AppMainFrameTest, TheMenuBarHoldsItsElevenMenusInTheirOrder)
{
    // The Help menu takes up this variable while the frame is built. It is cleared before make(),
    // otherwise a value from the environment would change which item stands last in that menu.
    unsetenv("TX_UPDATES_TESTING_URL");
    make();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        labels.push_back(bar->GetMenuLabel(i).ToStdString());
    EXPECT_EQ(labels,
              (std::vector<std::string>{"&File", "&Edit", "EC&U", "&Telemetry", "&Logging", "&View",
                                        "&Wizards", "&Tools", "La&yout", "&Configure", "&Help"}));
    // Index 6 is "&Wizards". With no wizard defined it ends in a separator with nothing behind it,
    // so it is left out of the general check and examined on its own further down.
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (i != 6)
            expectTidySeparators(*bar->GetMenu(i), labels[i]);
    // Takes the menu's place in the bar, counted from zero: 1 is Edit and 10 is Help.
    const auto lastId = [&](std::size_t menu) {
        wxMenu* m = bar->GetMenu(menu);
        return m->FindItemByPosition(m->GetMenuItemCount() - 1)->GetId();
    };
    txcore::AppActions& actions = *frame->actions();
    // No editor of definition files is registered here.
    EXPECT_FALSE(frame->hasVdfEditor());
    EXPECT_EQ(lastId(1), actions.find("actions/find")->id());
    EXPECT_FALSE(actions.find("actions/editVdf")->isEnabled());
    EXPECT_EQ(lastId(10), actions.find("actions/updateUseBetaChannel")->id());
    // The Maps menu: its four commands, then its anchor.
    const txcore::MainMenus& menus = frame->menus();
    ASSERT_NE(menus.maps, nullptr);
    ASSERT_EQ(menus.maps->GetMenuItemCount(), 5u);
    // Positions 0 to 3 hold the four commands, so the anchor is the item at 4. The object entries
    // of a definition are put behind it, which is why its place matters to the other menu tests.
    EXPECT_EQ(menus.maps->FindItemByPosition(4), menus.mapsAnchor);
    EXPECT_EQ(menus.maps->FindItemByPosition(3)->GetId(),
              actions.find("actions/addMapSiteTarget")->id());
    EXPECT_EQ(menus.tables->FindItemByPosition(2), menus.tablesAnchor);

    // The Wizards menu: the manager command and a separator; five changes
    // rebuild it once.
    ASSERT_EQ(menus.wizards->GetMenuItemCount(), 2u);
    EXPECT_EQ(menus.wizards->FindItemByPosition(0)->GetId(),
              actions.find("actions/wizardsManage")->id());
    EXPECT_TRUE(menus.wizards->FindItemByPosition(1)->IsSeparator());
    // Comparisons are made against the count so far, since building the frame may already have
    // rebuilt the menu.
    const int before = frame->wizardsMenuRebuilds();
    for (int i = 0; i < 5; ++i)
        frame->onWizardModelChanged();
    // Still unchanged right after the five calls: a change only asks for a rebuild, which is done
    // once when the events are worked off. Rebuilding at each call would make this fail.
    EXPECT_EQ(frame->wizardsMenuRebuilds(), before);
    korr::testing::pumpEvents();
    EXPECT_EQ(frame->wizardsMenuRebuilds(), before + 1);
    EXPECT_EQ(menus.wizards->GetMenuItemCount(), 2u);

    // Five changes of the wizard tree: one rebuild, the wizards after the
    // separator, a folder's as its submenu.
    txcore::UserWizardModel* model = txcore::UserWizardModel::instance();
    ASSERT_NE(model, nullptr);
    // The two strings differ on purpose: the title is what the menu shows, the id is what the
    // lookups below go by.
    const auto made = [](const char* title, const char* id) {
        auto wizard = std::make_shared<txcore::UserWizard>();
        wizard->title = korr::String(title);
        wizard->script_id = id;
        return wizard;
    };
    // Two folders and three wizards make the five changes. A folder without a parent argument
    // lands at the top level, and "Idle" goes below "Setup".
    txcore::UserWizardNode* setup = model->addFolder(korr::String("Setup"));
    model->addWizard(made("Idle", "idle"), setup);
    model->addFolder(korr::String("Empty"));
    model->addWizard(made("Boost", "boost"));
    model->addWizard(made("Lambda", "lambda"));
    korr::testing::pumpEvents();
    EXPECT_EQ(frame->wizardsMenuRebuilds(), before + 2);
    // Five items are the manager command, the separator, "Setup", "Boost" and "Lambda". The folder
    // "Empty" holds no wizard and gets no item.
    ASSERT_EQ(menus.wizards->GetMenuItemCount(), 5u);
    EXPECT_EQ(menus.wizards->FindItemByPosition(0)->GetId(),
              actions.find("actions/wizardsManage")->id());
    EXPECT_TRUE(menus.wizards->FindItemByPosition(1)->IsSeparator());
    wxMenuItem* folder = menus.wizards->FindItemByPosition(2);
    ASSERT_NE(folder->GetSubMenu(), nullptr);
    EXPECT_EQ(folder->GetItemLabelText().utf8_string(), "Setup");
    EXPECT_EQ(folder->GetSubMenu()->FindItemByPosition(0)->GetItemLabelText().utf8_string(),
              "Idle");
    EXPECT_EQ(menus.wizards->FindItemByPosition(3)->GetItemLabelText().utf8_string(), "Boost");
    EXPECT_EQ(menus.wizards->FindItemByPosition(4)->GetItemLabelText().utf8_string(), "Lambda");

    // What the work pages learn of the wizards from the tree.
    ASSERT_TRUE(frame->viewPickers() && frame->viewPickers()->wizardTree);
    const txcore::Views::WizardTree tree = frame->viewPickers()->wizardTree();
    EXPECT_EQ(tree.model, model);
    // An index of a wizard gives its script id; an index of a folder gives an empty one, by which
    // a picker can tell the two apart.
    EXPECT_EQ(tree.wizardId(model->indexOf(setup->child(0))), "idle");
    EXPECT_EQ(tree.wizardId(model->indexOf(setup)), "");
    txcore::IViewHost* host = frame->viewServices().host;
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->wizardName("boost"), korr::String("Boost"));
    EXPECT_EQ(host->wizardName("absent"), korr::String());
    // The ids come in alphabetical order and include the one inside a folder; the order in the
    // tree would have been idle, boost, lambda.
    EXPECT_EQ(host->wizardIds(), (std::vector<std::string>{"boost", "idle", "lambda"}));
    // The model is reached through a shared instance, so its tree is emptied here and the menu
    // rebuild this asks for is run while the frame still lives.
    model->clearTree();
    korr::testing::pumpEvents();
}

TEST_F(AppMainFrameTest, TheUpdateTestEndsTheHelpMenuOnlyWithItsVariableSet)
{
    // The variable needs to be set only while make() runs: it is removed directly afterwards and
    // the item is there all the same.
    setenv("TX_UPDATES_TESTING_URL", "http://127.0.0.1:1/updates", 1);
    make();
    unsetenv("TX_UPDATES_TESTING_URL");
    wxMenu* help = frame->GetMenuBar()->GetMenu(10);
    wxMenuItem* last = help->FindItemByPosition(help->GetMenuItemCount() - 1);
    EXPECT_EQ(last->GetId(), frame->actions()->find("actions/developer/checkForUpdateTest")->id());
    frame->Destroy();
    korr::testing::runPendingCalls();
    // The first frame must be fully gone before the next make(), which would otherwise be refused.
    // Idle processing is called by hand because wxWidgets deletes windows marked for destruction
    // at idle time; the pointer is checked too, as it is cleared at the end of the destruction.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame && AppMainFrame::instance() == nullptr;
    }));
    setenv("TX_UPDATES_TESTING_URL", "", 1);
    make();
    unsetenv("TX_UPDATES_TESTING_URL");
    // The menu has to be fetched anew, since the earlier pointer belonged to the first frame.
    help = frame->GetMenuBar()->GetMenu(10);
    last = help->FindItemByPosition(help->GetMenuItemCount() - 1);
    EXPECT_EQ(last->GetId(), frame->actions()->find("actions/updateUseBetaChannel")->id());
}

TEST_F(AppMainFrameTest, TheObjectMenusFollowTheDefinition)
{
    make();
    const txcore::MainMenus& menus = frame->menus();
    // Makes names with a changing letter and a running number: i = 0 gives "Table A0", i = 27
    // gives "Table B27". The number keeps them distinct once the letters repeat after 26.
    const auto definition = [](int tables) {
        auto v = std::make_shared<vellora::Vdf>();
        for (int i = 0; i < tables; ++i)
            v->createTable()->setName(korr::String::Format(L"Table %c%d", L'A' + i % 26, i));
        return v;
    };
    // Counts the items behind the anchor, found by its address and not by its label. With the
    // anchor at position 2 of 6 items this is 6 - 2 - 1 = 3. The loop relies on the anchor being
    // in the menu.
    const auto afterAnchor = [&] {
        const std::size_t count = menus.tables->GetMenuItemCount();
        std::size_t anchor = 0;
        while (menus.tables->FindItemByPosition(anchor) != menus.tablesAnchor)
            ++anchor;
        return count - anchor - 1;
    };
    auto forty = definition(40);
    // The ECU object is given a plain pointer, so the definition must stay alive in this test
    // until another one or null is set. The menus do not change until rebuildVdfMenus() is called.
    frame->ecu()->setDefinition(forty.get());
    frame->rebuildVdfMenus();
    // No exact number here: forty tables may be gathered in groups, while the three tables below
    // stand one by one and can be counted.
    EXPECT_GT(afterAnchor(), 0u);
    auto three = definition(3);
    frame->ecu()->setDefinition(three.get());
    frame->rebuildVdfMenus();
    EXPECT_EQ(afterAnchor(), 3u);
    // A rebuild replaces what is behind the anchor and must leave the two commands before it and
    // the anchor itself in place.
    EXPECT_EQ(menus.tables->FindItemByPosition(2), menus.tablesAnchor);
    // Each table offers a grid and a graph, enabled when their view class
    // is registered.
    wxMenu* first = menus.tables->FindItemByPosition(3)->GetSubMenu();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetMenuItemCount(), 2u);
    EXPECT_EQ(first->FindItemByPosition(0)->GetItemLabelText(), "Grid");
    EXPECT_EQ(first->FindItemByPosition(1)->GetItemLabelText(), "Graph");
    // The expected value is asked from the registry and not fixed, because the registry is shared
    // in the process and other tests here register a class under this very name.
    EXPECT_EQ(first->FindItemByPosition(0)->IsEnabled(),
              korr::ViewRegistry::instance().isRegistered(korr::String("TableGridPanel")));
    // Takes the definition away before the local pointer lets go of it, and shows that without a
    // definition nothing remains behind the anchor.
    frame->ecu()->setDefinition(nullptr);
    frame->rebuildVdfMenus();
    EXPECT_EQ(afterAnchor(), 0u);
}

// The Maps menu of a 200-map definition, checked as an item tree: behind
// the anchor every shown map stands once, in a group of its prefix or on
// its own, with its four view items; hidden maps stand nowhere.
// A view of a table for the object menus' item: it records what it got.
class TableGridView : public txcore::AppViewPanel, public txcore::IObjectView
{
public:
    explicit TableGridView(wxWindow* parent) : AppViewPanel(parent, "tablegridview") {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    // Keeps both pointers as they come, without owning them, so that the test can compare them
    // with the table and the frame's session.
    void setViewObject(txcore::IViewSession* s, vellora::MetaObject* o) override
    {
        session = s;
        object = o;
    }
    vellora::MetaObject* viewObject() const override { return object; }

    // Null until setViewObject is called, so a view that was made but not given its object is
    // noticed.
    txcore::IViewSession* session = nullptr;
    vellora::MetaObject* object = nullptr;
};

TEST_F(AppMainFrameTest, AnObjectItemOpensItsViewOnTheCurrentPage)
{
    // The name is the one the menu's Grid item asks for, whatever the C++ class is called. It is
    // registered before the menus are built, as an item is enabled by whether its class is
    // registered.
    korr::ViewRegistry::instance().registerView<TableGridView>(korr::String("TableGridPanel"));
    make();
    auto tables = std::make_shared<vellora::Vdf>();
    vellora::Table* fuel = tables->createTable();
    fuel->setName(korr::String("Fuel Trim"));
    frame->ecu()->setDefinition(tables.get());
    frame->rebuildVdfMenus();
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    txcore::IWorkPage* page = panel->addWorkPage(korr::String("Tables"));
    ASSERT_NE(page, nullptr);
    // The new view goes to the current page, so the test first makes sure that adding a page also
    // made it current.
    ASSERT_EQ(panel->currentWorkPage(), page);

    const txcore::MainMenus& menus = frame->menus();
    // The anchor stands at position 2, so the first object is at 3.
    wxMenuItem* object = menus.tables->FindItemByPosition(3);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetItemLabelText(), "Fuel Trim");
    wxMenu* items = object->GetSubMenu();
    wxMenuItem* grid = items->FindItemByPosition(0);
    wxMenuItem* graph = items->FindItemByPosition(1);
    ASSERT_TRUE(grid->IsEnabled());
    EXPECT_FALSE(graph->IsEnabled()) << "no table graph class is registered here";
    // Runs the item's handler by its id without popping up a menu. The search starts at the Tables
    // menu although the item lies in a submenu of it.
    EXPECT_TRUE(gw::runMenuItemHandler(*menus.tables, grid->GetId()));
    std::vector<TableGridView*> views;
    // The page hands out plain windows, so the cast picks out the views of the class registered
    // above. Collecting them in a list lets the test see that one click made exactly one view.
    page->forEachView([&](wxWindow* window) {
        if (auto* view = dynamic_cast<TableGridView*>(window))
            views.push_back(view);
    });
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->object, fuel);
    EXPECT_EQ(views[0]->session, frame->session());

    // A class that is not registered makes no view, only a message.
    EXPECT_FALSE(frame->openObjectView(korr::String("TableGraphView"), fuel));
    // The table belongs to a local definition, so the ECU object and the menus are freed from it
    // before it goes.
    frame->ecu()->setDefinition(nullptr);
    frame->rebuildVdfMenus();
}

// A tab's "Enable If..." opens the frame's formula editor for the session;
// its Object tool picks from the session's objects, and OK stores the
// committed text as the tab's condition.
TEST_F(AppMainFrameTest, EnableIfEditsTheTabsConditionInTheFormulaEditor)
{
    make();
    auto definition = std::make_shared<vellora::Vdf>();
    vellora::Option* launch = definition->createOption();
    launch->setName(korr::String("Launch"));
    definition->addSystemConstant({korr::String("CYLINDERS"), korr::String("4")});
    // The definition is set first and the calibration attached after it, since the calibration is
    // built on that definition. The clean-up at the end goes the other way round.
    frame->ecu()->setDefinition(definition.get());
    frame->ecu()->attachCalibration(std::make_shared<vellora::Calibration>(*definition));
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(korr::String("Main")), nullptr);
    const auto tab = panel->currentPage();

    std::vector<std::string> shown;
    std::vector<std::string> rows;
    // The fixture's hook answers Cancel to everything. It is ended before the new one is
    // installed, so that there is one hook at a time and not a nested pair.
    runner.reset();
    // Called again while it is still running: triggering the Object action inside the editor opens
    // the picker, which comes through the same hook. That is why the titles come out as the editor
    // first and the picker second.
    runner.emplace([&](wxDialog& dialog) -> int {
        shown.push_back(dialog.GetTitle().ToStdString());
        if (auto* picker = dynamic_cast<korr::VdfObjectSelectDialog*>(&dialog)) {
            picker->selectObject(launch);
            return wxID_OK;
        }
        auto* formula = dynamic_cast<txcore::FormulaEditorDialog*>(&dialog);
        // A dialog that is neither of the two is cancelled; its title is in the list already, so
        // the comparison below shows it.
        if (!formula)
            return wxID_CANCEL;
        txcore::FormulaEditor& editor = formula->editor();
        EXPECT_EQ(editor.context(), frame->session());
        gw::ActionEventArgs args;
        args.action = editor.actions().front().get(); // Object
        // Opens the picker, where the branch above selects the option "Launch". On return the
        // editor's text holds the reference to it.
        args.action->trigger(args);
        // The typed part is put behind the picked reference, and together they must read
        // option('Launch') > sysc(CYLINDERS). The constant was defined above, so the status has no
        // error to show.
        editor.setText(editor.text() + korr::String("> sysc(CYLINDERS)"));
        for (const auto& row : editor.statusRows())
            rows.push_back(row.text.toUtf8());
        // The hook runs no dialog loop, so nobody presses OK. The button's event is sent by hand
        // to run the handler that commits the text; returning wxID_OK alone would skip it.
        wxCommandEvent ok(wxEVT_BUTTON, formula->okButton()->GetId());
        ok.SetEventObject(formula->okButton());
        formula->okButton()->GetEventHandler()->ProcessEvent(ok);
        return wxID_OK;
    });
    panel->selectTabEnableIf(tab);
    EXPECT_EQ(shown, (std::vector<std::string>{"Enable If...", "Select Object"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"No Errors"}));
    EXPECT_EQ(panel->enableIfText(tab), korr::String("option('Launch') > sysc(CYLINDERS)"));
    frame->ecu()->attachCalibration(nullptr);
    frame->ecu()->setDefinition(nullptr);
}

TEST_F(AppMainFrameTest, TheMapsMenuOfTwoHundredMapsIsATreeOfEveryShownMap)
{
    make();
    auto maps = std::make_shared<vellora::Vdf>();
    const char* stems[] = {"Fuel", "Ign", "Boost", "Lambda", "Cam", "Idle", "Launch"};
    // A multiset, so that a map listed twice is seen as a difference; a plain set would swallow
    // the second entry.
    std::multiset<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        vellora::Map* map = maps->createMap();
        // For i = 8 the stem is number 8 % 7 = 1, "Ign", and the even number picks " Base ", which
        // gives "Ign Base 8". The number at the end makes the names unique.
        const std::string name =
            std::string(stems[i % 7]) + (i % 2 ? " Trim " : " Base ") + std::to_string(i);
        map->setName(korr::String::fromUtf8(name));
        // True for 7, 57, 107 and 157. These four maps are hidden and not expected, which leaves
        // 196 of the 200.
        if (i % 50 == 7)
            map->setFlags(std::uint16_t(map->flags() | vellora::EcuObject::kHidden));
        else
            expected.insert(name);
    }
    // Shares its first word with no other map, so it has to stand directly behind the anchor and
    // not in a group of one. It brings the expected names to 197.
    maps->createMap()->setName(korr::String("Solo"));
    expected.insert("Solo");
    frame->ecu()->setDefinition(maps.get());
    frame->rebuildVdfMenus();

    const txcore::MainMenus& menus = frame->menus();
    std::multiset<std::string> found;
    std::vector<std::string> groups;
    // These four labels in this order are how the walk recognises a map's submenu. A submenu with
    // other content is taken for a group, so a new view item has to be added here too.
    const std::vector<std::string> viewItems{"Grid", "Graph", "Slice", "Site Target"};
    // An object's submenu holds the view items; a group's, objects.
    std::function<void(wxMenu&, const std::string&)> walk = [&](wxMenu& menu,
                                                                const std::string& group) {
        // The lambda is held in a std::function captured by reference, because it calls itself for
        // the members of a group.
        for (wxMenuItem* item : menu.GetMenuItems()) {
            ASSERT_FALSE(item->IsSeparator()) << "inside " << group;
            wxMenu* sub = item->GetSubMenu();
            ASSERT_NE(sub, nullptr) << item->GetItemLabelText();
            std::vector<std::string> labels;
            for (wxMenuItem* child : sub->GetMenuItems())
                labels.push_back(child->GetItemLabelText().ToStdString());
            const std::string label = item->GetItemLabelText().ToStdString();
            if (labels == viewItems) {
                found.insert(label);
                // A map inside a group must carry the group's label as its prefix, as "Ign Base 8"
                // does in "Ign". A map outside any group has no such condition.
                if (!group.empty())
                    EXPECT_EQ(txcore::objectGroupPrefix(korr::String::fromUtf8(label)),
                              korr::String::fromUtf8(group));
            } else {
                // Groups go one level deep. A group met while walking another one ends the walk
                // with a failure.
                ASSERT_TRUE(group.empty()) << "a group inside " << group;
                groups.push_back(label);
                walk(*sub, label);
            }
        }
    };
    std::size_t anchor = 0;
    while (menus.maps->FindItemByPosition(anchor) != menus.mapsAnchor)
        ++anchor;
    // The part behind the anchor, walked in place.
    for (std::size_t i = anchor + 1; i < menus.maps->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menus.maps->FindItemByPosition(i);
        ASSERT_NE(item->GetSubMenu(), nullptr);
        std::vector<std::string> labels;
        for (wxMenuItem* child : item->GetSubMenu()->GetMenuItems())
            labels.push_back(child->GetItemLabelText().ToStdString());
        const std::string label = item->GetItemLabelText().ToStdString();
        if (labels == viewItems) {
            found.insert(label);
        } else {
            groups.push_back(label);
            walk(*item->GetSubMenu(), label);
        }
    }
    EXPECT_EQ(found, expected);
    // The test is about which groups exist, not about their order in the menu, so both sides are
    // compared sorted.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{"Boost", "Cam", "Fuel", "Idle", "Ign", "Lambda",
                                                "Launch"}));
    frame->ecu()->setDefinition(nullptr);
}

TEST_F(AppMainFrameTest, CommandStatesFollowTheCalibrationAndAnIdlePassSetsNothing)
{
    make();
    txcore::AppActions& actions = *frame->actions();
    gw::Action* close = actions.find("actions/closeCalibration");
    gw::Action* save = actions.find("actions/saveCalibration");
    // The states are refreshed by an explicit call throughout, so the test does not depend on when
    // idle time comes.
    frame->refreshCommandStates();
    EXPECT_FALSE(close->isEnabled());
    frame->ecu()->setDefinition(vdf.get());
    // Leaves the calibration open and modified, and the save command is expected to be enabled in
    // just that state.
    editCalibration();
    frame->refreshCommandStates();
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(actions.find("actions/ecuInfo")->isEnabled());
    // Commands with a handler follow the group.
    EXPECT_TRUE(actions.find("actions/openAspect")->isEnabled());
    EXPECT_TRUE(actions.find("actions/compareCalibration")->isEnabled());
    EXPECT_FALSE(actions.find("actions/disconnect")->isEnabled());

    // Nothing changed: no condition is worked out again and no bit is set.
    gw::ActionHandler::updateAll();
    const int recomputes = frame->commandState().definitionRecomputes();
    frame->refreshCommandStates();
    frame->refreshCommandStates();
    EXPECT_EQ(frame->commandState().definitionRecomputes(), recomputes);
    EXPECT_FALSE(gw::ActionHandler::instance().updatePending());

    // Closing the calibration disables its group.
    frame->mediator()->setModified(false);
    ASSERT_TRUE(frame->closeCalibration(false));
    frame->refreshCommandStates();
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    // The pinout view is added like the other views: while a work page is shown.
    EXPECT_EQ(actions.find("actions/addPinoutView")->isEnabled(),
              actions.find("actions/addMapGraph")->isEnabled());
}

// A failed verification's tab outlives the read-back image it was shown
// with: it compares a copy of its own, on a definition of its own.
TEST_F(AppMainFrameTest, AVerificationTabComparesACopyOfTheReadBackImage)
{
    make();
    // The start-up's last steps (the workspace) first.
    korr::testing::runPendingCalls();
    frame->ecu()->setDefinition(vdf.get());
    editCalibration();
    vellora::ICalibration* own = frame->ecu()->calibration();
    ASSERT_NE(own, nullptr);
    // Owned by the test alone and passed on as a plain pointer, so that the test decides when the
    // image goes.
    auto readBack = std::make_unique<vellora::Calibration>(*vdf);
    txcore::ComparePanel* panel =
        txcore::openVerificationTab(*frame, "Verification", own, readBack.get());
    ASSERT_NE(panel, nullptr);
    // Deleted before the posted calls have run: the comparison done there must work from the tab's
    // own copy, or it would read a destroyed object.
    readBack.reset();
    korr::testing::runPendingCalls();
    vellora::ICalibration* source = panel->source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(panel->destination(), own);
    // One comparison only: the posted calls must not repeat one that was done already.
    EXPECT_EQ(panel->comparisons(), 1);
    // The copy needs a definition of its own, since a definition refers to one calibration: the
    // next line expects the copy's definition to point back at the copy, leaving the open
    // calibration's definition alone.
    EXPECT_NE(source->vdf(), own->vdf());
    EXPECT_EQ(source->vdf()->calibration(), source);
}

// The shown frame under the program's update-UI mode: its command states
// follow a change that tells nobody (the ECU object's freeze flag) from the
// idle time alone, with no refresh called.
TEST_F(AppMainFrameTest, CommandStatesFollowFromTheIdleTimeUnderTheProgramsMode)
{
    // Set before the frame is built and kept to the end of the test, so that the frame runs under
    // this mode for its whole use here.
    const gw::UiUpdateModeScope programMode;
    make();
    frame->Show();
    gw::Action* freeze = frame->actions()->find("actions/toggleFreeze");
    // Goes on, off and on again, so a check mark that merely happens to stand right cannot pass
    // all three rounds.
    for (const bool frozen : {true, false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "not frozen");
        frame->ecu()->setFrozen(frozen);
        // Waits for the state and does not read it at once, because the update comes from idle
        // handling. If the check mark does not follow within the waiting time, the round fails.
        EXPECT_TRUE(korr::testing::settleUntil([&] { return freeze->isChecked() == frozen; },
                                               korr::testing::kEventWait,
                                               korr::testing::Round::YieldPendingIdle));
    }
}

// A step of the history whose undo and redo throw.
class FailingStep : public korr::Command
{
public:
    void redo() override { throw korr::Exception(korr::String("redo failed")); }
    void undo() override { throw korr::Exception(korr::String("undo failed")); }
    korr::String description() const override { return korr::String("failing"); }
};

TEST_F(AppMainFrameTest, UndoAndRedoEndTheFreezeAlsoWhenTheStepThrows)
{
    make();
    // Adding records the step as already done and must not run it: redo() throws as well.
    history.add(std::make_unique<FailingStep>());
    frame->refreshCommandStates();
    EXPECT_TRUE(frame->actions()->find("actions/undo")->isEnabled());
    // Called directly, the method lets the exception through to its caller, so the frame has to be
    // thawed on the way out.
    EXPECT_THROW(frame->onUndo(), korr::Exception);
    // IsFrozen() is the window state of wxWidgets, in which the frame is not repainted. The
    // frame's own isFrozen(), with a small letter, is about the ECU's live values and has nothing
    // to do with this test.
    EXPECT_FALSE(frame->IsFrozen());
    // From the command the failure is reported, not passed on.
    history.clear();
    // A fresh step, so the second half does not depend on what the failed undo left in the
    // history.
    history.add(std::make_unique<FailingStep>());
    // In silent mode the report is kept as the last message, where the test can read it, and no
    // message box has to be answered.
    gw::SilentModeScope silent;
    gw::ActionEventArgs args;
    frame->actions()->find("actions/undo")->trigger(args);
    EXPECT_FALSE(frame->IsFrozen());
    EXPECT_NE(korr::lastMessage().Find(L"failed"), wxNOT_FOUND);
}

TEST_F(AppMainFrameTest, TheClockResetWritesThePresentClockObjectsOnly)
{
    auto host = simtest::makeHostDefinition();
    // The four parameters get neighbouring addresses from kCalStart + 1 to kCalStart + 4, one byte
    // each, so a write that is too wide would spill into the next one and show.
    vellora::Parameter* years =
        simtest::addParameter(*host, "RTC Years", simtest::kCalStart + 1, 1);
    vellora::Parameter* seconds =
        simtest::addParameter(*host, "RTC Seconds", simtest::kCalStart + 2, 1);
    vellora::Parameter* thousandths =
        simtest::addParameter(*host, "RTC Thousandths", simtest::kCalStart + 3, 1);
    vellora::Parameter* other = simtest::addParameter(*host, "RTC Day", simtest::kCalStart + 4, 1);
    // Must come before editCalibration(), which builds the calibration on vdf.
    vdf = host;
    make();
    frame->ecu()->setDefinition(vdf.get());
    editCalibration();
    vellora::ICalibration* image = frame->ecu()->calibration();
    ASSERT_NE(image, nullptr);
    // Both start from values other than zero: the 7 must turn to 0, which an untouched byte would
    // not, and the 5 must survive.
    ASSERT_TRUE(thousandths->writeRaw(vellora::Var::ofDouble(7), {}, 0, frame->ecu()));
    ASSERT_TRUE(other->writeRaw(vellora::Var::ofDouble(5), {}, 0, frame->ecu()));
    // Read just before the reset with the same kind of local time. The year is compared exactly;
    // the seconds may move on meanwhile, so they are only held to their range.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    frame->onResetRTC();
    // tm_year counts from 1900 and the parameter holds the years since 2000 in one byte: for 2025
    // this is 125 + 1900 - 2000 = 25.
    EXPECT_EQ(years->readRaw({}, image).toDouble(), double((local.tm_year + 1900 - 2000) & 0xff));
    EXPECT_LE(seconds->readRaw({}, image).toDouble(), 59.0);
    EXPECT_EQ(thousandths->readRaw({}, image).toDouble(), 0.0);
    // Names compare exactly: "RTC Day" is not "RTC Days".
    EXPECT_EQ(other->readRaw({}, image).toDouble(), 5.0);
    std::uint8_t state = 0;
    (void)years->readRaw({}, image, &state);
    // The state comes back through the last argument of readRaw. The mask drops the top bit and
    // compares the low seven, which read 2 after a written value.
    EXPECT_EQ(state & 0x7f, 2);
}

TEST_F(AppMainFrameTest, TheResetOfStatesAsksUnlessSilent)
{
    auto host = simtest::makeHostDefinition();
    vellora::Parameter* p = simtest::addParameter(*host, "trim", simtest::kCalStart + 1, 1);
    vdf = host;
    make();
    frame->ecu()->setDefinition(vdf.get());
    editCalibration();
    vellora::ICalibration* image = frame->ecu()->calibration();
    // The third argument is the state stored with the value, here 2, so there is something for the
    // reset to take back.
    ASSERT_TRUE(p->writeRaw(vellora::Var::ofDouble(3), {}, 2, frame->ecu()));
    // Reads the state from the image again at each call, so it can be compared before and after an
    // action.
    const auto stateOf = [&] {
        std::uint8_t state = 0;
        (void)p->readRaw({}, image, &state);
        return state & 0x7f;
    };
    ASSERT_EQ(stateOf(), 2);
    // No: nothing changes.
    answer = wxID_NO;
    // Setting up the definition and the calibration may have asked something already; only
    // questions of the reset are to count.
    prompts.clear();
    frame->onResetCalStates();
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(stateOf(), 2);
    // Silent: reset without a question.
    prompts.clear();
    {
        // Held in a block of its own, so that silent mode ends with the call it is meant for.
        gw::SilentModeScope silent;
        frame->onResetCalStates();
    }
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(stateOf(), 0);
}

TEST_F(AppMainFrameTest, TheCalibrationDropDownsListTheRecentFiles)
{
    make();
    int firsts = 0;
    std::vector<std::string> opened;
    std::vector<korr::String> recent;
    // Captures the list of recent files by reference: the first call sees it empty, and the second
    // one sees the two paths assigned in between.
    const auto build = [&] {
        return frame->calibrationDropDownMenu(
            korr::String("Open Calibration..."), [&] { ++firsts; },
            [&](const korr::String& path) { opened.push_back(path.toUtf8()); }, recent);
    };
    auto empty = build();
    // With no recent file the command and its separator remain, so the menu has the same start in
    // both cases.
    ASSERT_EQ(empty->GetMenuItemCount(), 2u);
    EXPECT_EQ(empty->FindItemByPosition(0)->GetItemLabelText(), "Open Calibration...");
    EXPECT_TRUE(empty->FindItemByPosition(1)->IsSeparator());

    const std::string older = (dir / "older.cal").string();
    const std::string base = (dir / "cals" / "base.cal").string();
    recent = {korr::String::fromUtf8(base), korr::String::fromUtf8(older)};
    auto menu = build();
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    wxMenuItem* first = menu->FindItemByPosition(2);
    // Numbering starts at 1, the ampersand makes the digit the shortcut, and only the file name is
    // shown. The full path sits in the help text, where two files of the same name can still be
    // told apart.
    EXPECT_EQ(first->GetItemLabel(), "&1: base.cal");
    EXPECT_EQ(first->GetHelp(), base);
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabel(), "&2: older.cal");
    // The recent entry and the first entry are run through their handlers. The results show that
    // they stay apart: the path goes to the one callback, while the other callback is counted
    // once.
    EXPECT_TRUE(gw::runMenuItemHandler(*menu, first->GetId()));
    EXPECT_TRUE(gw::runMenuItemHandler(*menu, menu->FindItemByPosition(0)->GetId()));
    EXPECT_EQ(opened, std::vector<std::string>{base});
    EXPECT_EQ(firsts, 1);
    // Without the tool's event the drop-down command does nothing.
    gw::ActionEventArgs args;
    frame->onOpenCalibrationDropDown(false, args);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(AppMainFrameTest, TheAutoStoreCheckIsSetWithoutCallingTheMediator)
{
    make();
    gw::Action* autoStore = frame->actions()->find("actions/autoStore");
    const bool before = frame->mediator()->autoStoreState();
    // Brings the check mark in line with a state decided elsewhere. If this ran the command's own
    // handler, the mediator's state would change or a question would come up, and both are looked
    // at below.
    frame->syncAutoStoreCheck(true);
    EXPECT_TRUE(autoStore->isChecked());
    EXPECT_EQ(frame->mediator()->autoStoreState(), before);
    EXPECT_TRUE(prompts.empty());
    frame->syncAutoStoreCheck(false);
    EXPECT_FALSE(autoStore->isChecked());
}

TEST(AppMainFrameWriteTest, TheIterationAnswerFallsBackTo32AndAnEmptyOneRunsNone)
{
    // A plain test without the fixture: the parsing is a static function and needs no frame. Text
    // that is no number gives the default of 32.
    EXPECT_EQ(AppMainFrame::writeTestIterations(korr::String("abc")), 32);
    EXPECT_EQ(AppMainFrame::writeTestIterations(korr::String("5")), 5);
    EXPECT_EQ(AppMainFrame::writeTestIterations(korr::String("")), std::nullopt);
    // A negative count would never end.
    EXPECT_EQ(AppMainFrame::writeTestIterations(korr::String("-3")), 32);
}

// Tools > Stress Test Calibration Write asks for the rounds; Cancel and an
// emptied answer run nothing, an answer runs the mediator's stress test.
TEST_F(AppMainFrameTest, TheWriteStressTestAsksForItsIterations)
{
    make();
    gw::Action* command = frame->actions()->find("actions/writeTest");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(frame->actions()->isBound(command));
    // One row is one run of the command: the button pressed, the text typed and the number of
    // progress dialogs that must follow.
    struct Case
    {
        int button;
        const char* typed; // null: the offered text stays
        std::size_t runs;
    };
    const Case cases[] = {{wxID_CANCEL, nullptr, 0}, {wxID_OK, "", 0}, {wxID_OK, nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(offered)");
        std::string prompt;
        std::string offered;
        // Stands in front of the fixture's hook for one round. It is needed because the answer
        // alone is not enough here: the entry's text has to be read and changed before the button
        // is returned.
        gw::ModalRunnerHook::Scope typing([&](wxDialog& dialog) {
            auto* entry = dynamic_cast<wxTextEntryDialog*>(&dialog);
            // Other dialogs, such as those of the started run, are cancelled and not noted, so
            // prompts holds the entry dialog alone.
            if (!entry)
                return int(wxID_CANCEL);
            prompts.push_back(dialog.GetTitle().ToStdString());
            offered = entry->GetValue().ToStdString();
            if (c.typed)
                entry->SetValue(c.typed);
            return c.button;
        });
        // The number is taken before the trigger and compared as a difference, so earlier rounds
        // do not count.
        const std::size_t before = frame->mediator()->progressDialogCount();
        prompts.clear();
        gw::ActionEventArgs args;
        command->trigger(args);
        EXPECT_EQ(prompts, std::vector<std::string>{"Write Stress Test"});
        EXPECT_EQ(offered, "32");
        EXPECT_EQ(frame->mediator()->progressDialogCount() - before, c.runs);
        // The round that was accepted starts real transactions. They are ended here, so that
        // nothing is still running when the frame is taken down.
        frame->mediator()->abortActiveTransactions();
    }
}

// Tools > Toggle Coarse/Fine Edit Mode (F4): the flag the value editors
// read, announced at each change.
TEST_F(AppMainFrameTest, TheCoarseEditCommandTogglesTheEditorsMode)
{
    make();
    gw::Action* command = frame->actions()->find("actions/toggleCoarseEdit");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(frame->actions()->isBound(command));
    EXPECT_TRUE(command->isEnabled());
    int changes = 0;
    frame->coarseEditChanged.connect([&] { ++changes; });
    // The free function is what the value editors ask, without knowing the frame. It is checked
    // next to the frame's own getter because both have to tell the same.
    EXPECT_FALSE(korr::isCoarseEditMode());
    gw::ActionEventArgs args;
    command->trigger(args);
    EXPECT_TRUE(frame->coarseEdit());
    EXPECT_TRUE(korr::isCoarseEditMode());
    command->trigger(args);
    EXPECT_FALSE(korr::isCoarseEditMode());
    // Two triggers give two signals: switching back is announced like switching on.
    EXPECT_EQ(changes, 2);
}

TEST_F(AppMainFrameTest, ASecondMainFrameWhileOneLivesIsRefused)
{
    make();
    // Complete services of its own, so that the construction fails because of the living frame and
    // not for want of a service.
    FrameServices other(user, user);
    other.installHandler = &store;
    other.commandHistory = &history;
    other.ethernetListener.port = 0;
    other.deleteTempFolder = [] {};
    // Written out in place of EXPECT_THROW because the message is compared as well.
    try {
        // No pointer is kept: when a constructor throws, the new expression frees the memory
        // itself, and the frame does not come into being.
        new AppMainFrame(other);
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "NotificationController: main window already set");
    }
    // The first stays the program's main frame.
    EXPECT_EQ(AppMainFrame::instance(), frame.get());
}

TEST(AppMainFrameToolGroups, ASeparatorFollowsOnlyAGroupThatAddedATool)
{
    const std::vector<std::vector<std::string>> groups = {{"a", "b"}, {"c"}, {"d", "e"}, {"f"}};
    // With "c" declined its group adds nothing and no separator, hence "ab|de|f". With "f"
    // declined the result is "ab|c|de|": the separator follows the group that added tools and does
    // not wait for the next one. The last group gets none behind it.
    const struct
    {
        std::vector<std::string> declined;
        std::string bar;
    } cases[] = {
        {{}, "ab|c|de|f"},   {{"c"}, "ab|de|f"},         {{"a", "b"}, "c|de|f"},
        {{"f"}, "ab|c|de|"}, {{"d", "e", "f"}, "ab|c|"}, {{"a", "b", "c", "d", "e", "f"}, ""},
    };
    for (const auto& c : cases) {
        std::string bar;
        const int tools = txcore::addToolGroups(
            groups,
            [&](const std::string& id) {
                // Returning false tells the builder that this tool was not added. It then counts
                // neither as a tool nor as a reason for a separator.
                if (std::find(c.declined.begin(), c.declined.end(), id) != c.declined.end())
                    return false;
                bar += id;
                return true;
            },
            [&] { bar += "|"; });
        EXPECT_EQ(bar, c.bar);
        // The six ids less the declined ones: {"d", "e", "f"} declined leaves 3.
        EXPECT_EQ(tools, int(6 - c.declined.size()));
    }
}

TEST_F(AppMainFrameTest, FullScreenByDefaultHidesOnlyTheToolBar)
{
    make();
    frame->Show();
    wxSizer* sizer = frame->GetSizer();
    frame->showFullScreen(true);
    // Asked from the sizer, because it is the sizer's item that has to give up its space; the
    // second check after leaving full screen shows that it gets it back.
    EXPECT_FALSE(sizer->IsShown(frame->toolBar()));
    EXPECT_TRUE(frame->dockArea()->IsShown());
    EXPECT_NE(frame->GetMenuBar(), nullptr);
    EXPECT_TRUE(frame->statusBar()->IsShown());
    frame->showFullScreen(false);
    EXPECT_TRUE(sizer->IsShown(frame->toolBar()));
}

TEST_F(AppMainFrameTest, CancelAtTheSavePromptKeepsTheFrameFromTheCloseBoxAndFromExit)
{
    make();
    frame->Show();
    editCalibration();
    // Remembers how many steps the construction took, so that those of the two close attempts can
    // be cut out at the end.
    const std::size_t built = steps.size();
    // The definition came without a working layout: the layout browser
    // offered one then; only the save prompts count here.
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    prompts.clear();

    // The close box: the window manager's close request, which may be vetoed.
    EXPECT_FALSE(frame->Close(false));
    korr::testing::pumpEvents();
    // Checked after the events were worked off, since a frame that had been marked for destruction
    // might still be there right after the call.
    ASSERT_TRUE(frame);
    EXPECT_EQ(prompts.size(), 1u);
    // File > Exit asks for the same close; it used to force it, and a Cancel
    // lost the edits.
    gw::ActionEventArgs args;
    // Goes through the action as the menu does. The count of prompts rises from one to two, so
    // Exit asked again and did not rely on the earlier answer.
    frame->actions()->find("actions/exit")->trigger(args);
    korr::testing::pumpEvents();
    ASSERT_TRUE(frame);
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_FALSE(frame->isTornDown());
    EXPECT_NE(frame->mediator(), nullptr);
    EXPECT_TRUE(frame->mediator()->isModified());
    EXPECT_NE(frame->session(), nullptr);
    EXPECT_NE(frame->documentPanel(), nullptr);
    // Each of the two attempts must stop after its first step: no "close 2" and no "shutdown" may
    // appear, as those would already have taken something from a frame that stays.
    const std::vector<std::string> vetoed(steps.begin() + long(built), steps.end());
    EXPECT_EQ(vetoed, (std::vector<std::string>{"close 1", "close 1"}));
}

TEST_F(AppMainFrameTest, AnAcceptedCloseTearsDownOnceAndTheDestructorClearsThePointerLast)
{
    make();
    frame->Show();
    // Leaves out the construction, so that the list below begins with the close.
    steps.clear();
    ASSERT_TRUE(frame->Close(false));
    // The close and the tear-down ran at once; the window goes at idle time.
    std::vector<std::string> expected = numbered("close", 1, 3);
    expected.push_back("close 4");
    expected.push_back("close 5");
    expected.push_back("close 6");
    {
        const auto teardown = numbered("shutdown", 1, 13);
        expected.insert(expected.end(), teardown.begin(), teardown.end());
    }
    expected.push_back("close 7");
    // Compared before any event is worked off, so all of this has to happen inside Close().
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(prompts.empty()) << "nothing to save";
    // Idle processing is called by hand because the window is deleted there. The weak reference
    // turning null ends the wait.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    });
    EXPECT_FALSE(frame);
    // The destructor skipped the tear-down and cleared the pointer last.
    expected.clear();
    // Still one after the destruction. The destructor tears down by itself if no close did so
    // before, and must notice here that it is done.
    EXPECT_EQ(count("shutdown 1"), 1u);
    const auto destroyed = numbered("destroy", 1, 11);
    // Makes sure that there are eleven entries to step back over; otherwise the iterator below
    // would point before the start of the list.
    ASSERT_GE(steps.size(), destroyed.size());
    // Only the tail is compared: the eleven destroy steps must be the last thing reported, in this
    // order.
    EXPECT_EQ(std::vector<std::string>(steps.end() - long(destroyed.size()), steps.end()),
              destroyed);
    EXPECT_EQ(AppMainFrame::instance(), nullptr);
    EXPECT_EQ(tempFolderDeletes, 1);
}

TEST_F(AppMainFrameTest, AnAcceptedCloseTakesTheMenuBarAndItsMenusWithIt)
{
    make();
    frame->Show();
    ASSERT_NE(frame->GetMenuBar(), nullptr);
    ASSERT_GT(frame->GetMenuBar()->GetMenuCount(), 0u);
    // The shut-down detaches the bar, which the frame then no longer
    // deletes: it and every menu stayed alive after the frame.
    wxWeakRef<wxMenuBar> bar(frame->GetMenuBar());
    wxWeakRef<wxMenu> menu(frame->GetMenuBar()->GetMenu(0));
    ASSERT_TRUE(frame->Close(false));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    });
    // The frame has to be gone first; only then does a bar that is still alive mean that nobody
    // deleted it.
    ASSERT_FALSE(frame);
    EXPECT_FALSE(bar);
    EXPECT_FALSE(menu);
}

TEST_F(AppMainFrameTest, DestroyedWithoutACloseTheDestructorTearsDown)
{
    make();
    steps.clear();
    // Goes past the close handling altogether, as when the program ends without asking. The
    // tear-down still has to run in full, from step 1 to step 13, and once.
    frame->Destroy();
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame;
    });
    ASSERT_FALSE(frame);
    EXPECT_EQ(count("shutdown 1"), 1u);
    EXPECT_EQ(count("shutdown 13"), 1u);
    // The close steps, with their question about unsaved changes, belong to Close() alone.
    EXPECT_FALSE(ran("close 1"));
    EXPECT_EQ(AppMainFrame::instance(), nullptr);
}

// The ECU information dialog opened before a session change shows the new
// session's mediator afterwards, without being opened again; the command
// brings the one dialog back, and closing it destroys it.
TEST_F(AppMainFrameTest, TheEcuInformationDialogFollowsTheSession)
{
    make();
    frame->Show();
    gw::ActionEventArgs args;
    frame->actions()->find("actions/ecuInfo")->trigger(args);
    txcore::EcuInfoDialog* dialog = frame->ecuInfoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->panel()->mediator(), frame->mediator());

    // A new session: the panel follows it; a null session leaves it none.
    frame->newSession();
    EXPECT_EQ(dialog->panel()->mediator(), frame->session()->mediator());
    // The signal is sent by hand with null, without the frame losing its session, to see that the
    // panel accepts having none.
    frame->sessionChanged.emit(nullptr);
    EXPECT_EQ(dialog->panel()->mediator(), nullptr);

    // Asked for again while it is open, the frame must bring back the same dialog, so the pointer
    // is compared.
    frame->showEcuInfo();
    EXPECT_EQ(frame->ecuInfoDialog(), dialog) << "one dialog";
    dialog->Close();
    // Closing destroys the dialog at idle time, and the frame's getter must then give null and not
    // a pointer to a deleted window. The next showEcuInfo() makes a new one.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !frame->ecuInfoDialog();
    });
    EXPECT_EQ(frame->ecuInfoDialog(), nullptr);
    frame->showEcuInfo();
    EXPECT_NE(frame->ecuInfoDialog(), nullptr);
}

// ECU > ECU Information opens its dialog centred on the frame, each time
// (no geometry kept yet).
TEST_F(AppMainFrameTest, TheEcuInformationDialogOpensCentredOnTheFrame)
{
    make();
    // A size and place of its own for the frame, so that the centre of the frame is not simply the
    // centre of the display.
    frame->SetSize(300, 200, 900, 650);
    frame->Show();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return frame->IsShownOnScreen(); }));
    // Two rounds, because the second one opens a new dialog after the first was closed, which must
    // be centred too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Removes a geometry kept from an earlier close; with one stored the dialog would have a
        // place to go back to and would not be centred.
        services.appSettings.remove(korr::String(txcore::EcuInfoDialogBase::kGeometryKey));
        frame->showEcuInfo();
        txcore::EcuInfoDialog* dialog = frame->ecuInfoDialog();
        ASSERT_NE(dialog, nullptr);
        // Keeps the dialog's size and moves its rectangle to the middle. A dialog of 500 by 400
        // over a frame of 900 by 650 at (300, 200) comes to x = 300 + 400 / 2 = 500 and y = 200 +
        // 250 / 2 = 325.
        const wxRect expected = dialog->GetRect().CentreIn(frame->GetScreenRect());
        // The window manager places windows in its own time, so the test waits until the dialog is
        // on the screen at the expected place.
        EXPECT_TRUE(korr::testing::settleUntil(
            [&] { return dialog->IsShownOnScreen() && dialog->GetScreenRect() == expected; },
            korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle))
            << dialog->GetScreenRect().x << "," << dialog->GetScreenRect().y;
        // The dialog must be gone before the next round, or showEcuInfo() would bring back the old
        // one.
        dialog->Close();
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !frame->ecuInfoDialog();
        });
    }
}

// A view that counts its edit operations.
class EditView : public txcore::AppViewPanel
{
public:
    explicit EditView(wxWindow* parent) : AppViewPanel(parent, "EditView") {}
    // Each operation adds its name and a space, so one string shows which ran, how often and in
    // what order.
    void cut() override { ran += "cut "; }
    void copy() override { ran += "copy "; }
    void paste() override { ran += "paste "; }
    void serialize(korr::Archive& archive) override { txcore::AppView::serialize(archive); }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    std::string ran;
};

// Cut, copy and paste reach the current view the frame's finder gives;
// without one nothing runs and the command is not handled.
TEST_F(AppMainFrameTest, TheEditCommandsReachTheCurrentView)
{
    EditView* current = nullptr;
    // Holds the local pointer by reference, so the view assigned later is found without touching
    // the services again. It is set before make(), as the frame is built from these services.
    services.currentView = [&]() -> txcore::AppView* { return current; };
    make();
    gw::ActionEventArgs args;
    frame->actions()->find("actions/editCopy")->trigger(args);
    EXPECT_FALSE(args.handled);
    // The frame is the parent window and deletes the view with itself.
    current = new EditView(frame.get());
    for (const char* id : {"actions/editCut", "actions/editCopy", "actions/editPaste"}) {
        gw::Action* command = frame->actions()->find(id);
        EXPECT_TRUE(command->isEnabled()) << id;
        // New arguments for each command: the handled mark of an earlier one would otherwise make
        // the next look handled as well.
        gw::ActionEventArgs each;
        command->trigger(each);
        EXPECT_TRUE(each.handled) << id;
    }
    EXPECT_EQ(current->ran, "cut copy paste ");
}

// openVdf asks the services' definition selection on the main thread: at
// once there, carried there from a worker (which waits, and gets the main
// thread's exception back), and a worker whose call the main thread does not
// take in time gets SendDelegateFailure.
TEST_F(AppMainFrameTest, OpenVdfRunsTheSelectionOnTheMainThread)
{
    std::vector<std::thread::id> ranOn;
    bool fail = false;
    services.selectDefinition =
        [&](const vellora::EcuIdentity&,
            const std::shared_ptr<vellora::Vdf>& current) -> std::shared_ptr<vellora::Vdf> {
        // Filled without a lock, which is right only because the selection runs on the main
        // thread; the thread ids noted here are what proves that.
        ranOn.push_back(std::this_thread::get_id());
        EXPECT_EQ(current, nullptr) << "no definition yet";
        if (fail)
            throw korr::Exception(korr::String("no definition chosen"));
        return vdf;
    };
    // Served calls get all the time a loaded machine may need; only the
    // unserved one below waits for its time-out.
    services.openVdfTimeout = std::chrono::seconds(60);
    make();
    const vellora::EcuIdentity identity;
    const std::thread::id mainThread = std::this_thread::get_id();

    // The main thread: at once, without the delegate server.
    EXPECT_EQ(frame->openVdf(identity), vdf);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], mainThread);

    // A worker waits for the main thread, which serves it.
    const auto fromWorker = [&](std::string* error) {
        std::atomic<bool> done = false;
        std::shared_ptr<vellora::Vdf> result;
        std::thread worker([&] {
            try {
                result = frame->openVdf(identity);
            } catch (const korr::SendDelegateFailure&) {
                *error = "SendDelegateFailure";
            } catch (const korr::Exception& e) {
                *error = e.message().toUtf8();
            }
            // Set last, after the result or the error text was written. Through the atomic the
            // main thread sees those writes once it reads true.
            done = true;
        });
        // The main thread has to keep working off events here, as the worker is blocked until its
        // call was served. Joining straight away would leave both waiting for each other until the
        // time-out.
        korr::testing::pumpUntil([&] { return done.load(); });
        worker.join();
        return result;
    };
    std::string error;
    EXPECT_EQ(fromWorker(&error), vdf);
    EXPECT_EQ(error, "");
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_EQ(ranOn[1], mainThread);
    // The lambda holds this flag by reference, so the next selection throws on the main thread.
    // The worker must receive the same message.
    fail = true;
    EXPECT_EQ(fromWorker(&error), nullptr);
    EXPECT_EQ(error, "no definition chosen");
    EXPECT_EQ(ranOn.size(), 3u);

    // The main thread does not serve: the worker's wait ends in the failure
    // (a frame that waits less, so the test does not wait long).
    frame->Destroy();
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    // The earlier frame is gone by now, so its successor can be built with the short wait.
    services.openVdfTimeout = std::chrono::milliseconds(200);
    make();
    error.clear();
    std::thread worker([&] {
        try {
            (void)frame->openVdf(identity);
        } catch (const korr::SendDelegateFailure&) {
            error = "SendDelegateFailure";
        }
    });
    // Blocks the main thread without working off events, which is just the case wanted: the
    // worker's call is not taken, and after 200 milliseconds its wait ends.
    worker.join();
    EXPECT_EQ(error, "SendDelegateFailure");
    // Still three selections, so the call that timed out did not run the selection.
    EXPECT_EQ(ranOn.size(), 3u);
    // Works off what the abandoned call may have left in the queue while the frame and the locals
    // it could touch are still there.
    korr::testing::runPendingCalls();
}

// A template of the previous generation becomes a tab named after the file
// (it has no title), with a view for each record whose object the
// definition has.
TEST_F(AppMainFrameTest, ALegacyTemplateBecomesATabWithItsViews)
{
    korr::ViewRegistry::instance().registerView<TableGridView>(korr::String("TableGridPanel"));
    make();
    EXPECT_TRUE(frame->actions()->isBound(frame->actions()->find("actions/importV3Templates")));
    auto tables = std::make_shared<vellora::Vdf>();
    vellora::Table* fuel = tables->createTable();
    fuel->setName(korr::String("Fuel Trim"));
    frame->ecu()->setDefinition(tables.get());

    // Builds a small template file in memory. This local name hides the fixture's install handler
    // for the rest of the test.
    Zephrin5::Session store;
    const Zephrin5::Item root(ZP5_getRoot(store.handle()));
    // Two records of the same shape, of which only the first names a table of the definition set
    // above.
    for (const char* name : {"Fuel Trim", "Missing Table"}) {
        const Zephrin5::Item view = root.appendChild(139);
        const char kind = 'T';
        view.setBytes(1156, &kind, 1);
        const double edges[] = {0, 0.5, 0, 1};
        // The four values go under four consecutive numbers, 1158 to 1161, each as the raw bytes
        // of a double.
        for (int i = 0; i < 4; ++i)
            view.setBytes(std::uint16_t(1158 + i), &edges[i], sizeof(double));
        // The length takes in the terminating zero, so the name is stored as a complete C string.
        view.setBytes(1002, name, std::strlen(name) + 1);
    }
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(store.saveToMemory(image));
    korr::testing::TempDir dir;
    // The tab is later looked for as "Fuel", so the title is the file name up to its first dot and
    // not merely without its extension.
    const std::filesystem::path file = dir / "Fuel.ECU1.2.qtp";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the import reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    std::ofstream(dir / "Broken.qtp") << "not a store";

    txcore::MainDocumentPanel* panel = frame->documentPanel();
    const int before = panel->pageCount();
    // The unreadable file is given first on purpose: its failure must not keep the second one from
    // being imported.
    frame->importLegacyTemplates(
        {korr::testing::pathText(dir / "Broken.qtp"), korr::testing::pathText(file)});
    ASSERT_EQ(panel->pageCount(), before + 1) << "the broken file adds no tab";
    gw::TabPage tab = panel->findPage(korr::Variant(korr::String("Fuel")));
    ASSERT_FALSE(tab.isNull());
    txcore::IWorkPage* page = panel->currentWorkPage();
    ASSERT_NE(page, nullptr);
    std::vector<TableGridView*> views;
    page->forEachView([&](wxWindow* window) {
        if (auto* view = dynamic_cast<TableGridView*>(window))
            views.push_back(view);
    });
    // One view for the two records: "Missing Table" has no object in the definition and is left
    // out, without spoiling the tab.
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->object, fuel);
    frame->ecu()->setDefinition(nullptr);
}

// Toggle Freeze freezes the ECU object's live values; the check follows the
// ECU object at the next refresh.
// Layout > Tab Group Popup (Ctrl-Shift-Tab): the tab bar's group menu, as
// its group button shows it.
TEST_F(AppMainFrameTest, TheTabGroupCommandShowsTheGroupMenu)
{
    make();
    gw::TabBar* bar = frame->tabControl()->tabBar();
    std::vector<std::string> labels;
    // Takes the place of popping up the menu, which would wait for a user. The menu arrives
    // complete and its labels are noted.
    bar->setMenuShower([&](wxMenu& menu, const wxPoint&) {
        for (wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->GetItemLabelText().ToStdString());
    });
    (void)frame->tabControl()->addGroup(korr::String("Fuel"));
    gw::Action* command = frame->actions()->find("actions/tabGroupPopup");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(frame->actions()->isBound(command));
    gw::ActionEventArgs args;
    command->trigger(args);
    // Looked for among all labels and not at a fixed place, since the menu may hold other entries.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Fuel"), labels.end()) << labels.size();
}

// Layout > View Next opens the window navigator over the tabs; choosing a
// tab's title makes that tab current.
TEST_F(AppMainFrameTest, TheNavigatorSwitchesToTheChosenTab)
{
    make();
    auto definition = std::make_shared<vellora::Vdf>();
    frame->ecu()->setDefinition(definition.get());
    txcore::MainDocumentPanel* panel = frame->documentPanel();
    ASSERT_NE(panel->addWorkPage(korr::String("First")), nullptr);
    ASSERT_NE(panel->addWorkPage(korr::String("Second")), nullptr);
    // The page's index is searched for by title, because the workspace may hold tabs besides the
    // two added here. It is used below as the column number too.
    int second = -1;
    for (int i = 0; i < panel->pageCount(); ++i)
        if (panel->pageTitle(panel->pageAt(i)) == "Second")
            second = i;
    ASSERT_GE(second, 0);
    // Starts on another tab, so that "Second" being current at the end is the navigator's doing.
    panel->selectPage(panel->pageAt(0));
    gw::Action* command = frame->actions()->find("actions/viewNext");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(frame->actions()->isBound(command));
    gw::ActionEventArgs args;
    command->trigger(args);
    txcore::NavigationFrame* navigator = nullptr;
    // The command returns with the navigator still open, and it is found among the top-level
    // windows.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<txcore::NavigationFrame*>(window))
            navigator = found;
    ASSERT_NE(navigator, nullptr);
    // One column per tab in the order of the tabs, with the tab's title as the column's first row.
    ASSERT_EQ(int(navigator->columnLists().size()), panel->pageCount());
    EXPECT_EQ(navigator->columnLists()[std::size_t(second)]->text(0), "Second");
    // The navigator has a list of tools besides the tabs; if it starts there, it is switched over,
    // so that the arrow keys move between the tabs.
    if (navigator->inToolList())
        navigator->switchLists();
    // One key press moves one column to the right. An unhandled key ends the test and not just the
    // loop.
    while (navigator->column() < second)
        ASSERT_TRUE(navigator->handleKey(WXK_RIGHT, 0, false));
    // Row 0 is the title. Return on it chooses the tab itself and not something listed below it.
    ASSERT_EQ(navigator->row(), 0);
    EXPECT_TRUE(navigator->handleKey(WXK_RETURN, 0, false));
    EXPECT_EQ(panel->pageTitle(panel->currentPage()), "Second");
    korr::testing::runPendingCalls();
}

TEST_F(AppMainFrameTest, TheFreezeCommandFollowsTheEcuObject)
{
    make();
    gw::Action* freeze = frame->actions()->find("actions/toggleFreeze");
    ASSERT_NE(freeze, nullptr);
    EXPECT_TRUE(frame->actions()->isBound(freeze));
    int changes = 0;
    frame->freezeChanged.connect([&] { ++changes; });
    gw::ActionEventArgs args;
    freeze->trigger(args);
    EXPECT_TRUE(frame->isFrozen());
    EXPECT_TRUE(frame->ecu()->isFrozen());
    EXPECT_TRUE(freeze->isChecked());
    EXPECT_EQ(changes, 1);
    // The live values are frozen already, so setting the same state again must not announce
    // anything.
    frame->setFrozen(true);
    EXPECT_EQ(changes, 1) << "no change, no signal";
    // Changed at the ECU object and not through the frame. After the refresh the check mark and
    // the count of signals have both followed.
    frame->ecu()->setFrozen(false);
    frame->refreshCommandStates();
    EXPECT_FALSE(freeze->isChecked());
    EXPECT_EQ(changes, 2);
    frame->toggleFrozen();
    EXPECT_TRUE(frame->ecu()->isFrozen());
}

// Program Firmware... opens the firmware wizard, online or not, and a
// dropped image opens it on that file. Open Matching Calibration... runs the
// scanner once a calibration is open.
TEST_F(AppMainFrameTest, TheFirmwareWizardAndTheScannerOpenFromTheirCommands)
{
    make();
    frame->Show();
    // The same commands are looked at twice, first with nothing open and then with a calibration,
    // so the difference lies in the calibration alone.
    for (bool withCalibration : {false, true}) {
        if (withCalibration) {
            frame->mediator()->setVdf(vdf);
            ASSERT_TRUE(frame->mediator()->setCal(korr::String(),
                                                  std::make_shared<vellora::Calibration>(vdf)));
        }
        frame->refreshCommandStates();
        korr::testing::pumpEvents();
        wxTheApp->ProcessIdle();
        gw::Action* firmware = frame->actions()->find("actions/programFirmware");
        ASSERT_NE(firmware, nullptr);
        EXPECT_TRUE(frame->actions()->isBound(firmware));
        EXPECT_TRUE(firmware->isEnabled());
        gw::Action* matching = frame->actions()->find("actions/openMatchingCalibration");
        ASSERT_NE(matching, nullptr);
        EXPECT_TRUE(frame->actions()->isBound(matching));
        // Enabled in the second round only, whereas the firmware command above is enabled in both.
        EXPECT_EQ(matching->isEnabled(), withCalibration);
    }
    // The calibration has no file: the command opens the scanner.
    prompts.clear();
    gw::ActionEventArgs args;
    frame->actions()->find("actions/openMatchingCalibration")->trigger(args);
    EXPECT_EQ(prompts, std::vector<std::string>{"Find Matching Calibration"});
    korr::testing::pumpEvents();

    frame->actions()->find("actions/programFirmware")->trigger(args);
    // The wizard does not block the command, so it is there to be asked for as soon as the trigger
    // returns.
    txcore::IspWizard* wizard = txcore::IspWizard::currentFirmwareWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->IsShown());
    // The mediator has to know the same window as the wizard names as its own, or the two would
    // disagree about which wizard is open.
    EXPECT_EQ(frame->mediator()->firmwareWizard(), wizard->windowView());
    // A dropped image goes to the wizard standing on its first page.
    korr::testing::TempDir images;
    // The title checked below takes its "UNIT" from the name inside this file and not from the
    // file name, which is written in small letters.
    korr::testing::writeFile(images / "unit.fin", R"(..{"Name":"UNIT","Version":"1.00"}..)");
    const korr::String image = korr::testing::pathText(images / "unit.fin");
    frame->openFiles({image});
    // The same object as before: the drop must go to the open wizard and not start a second one.
    EXPECT_EQ(txcore::IspWizard::currentFirmwareWizard(), wizard);
    EXPECT_EQ(wizard->firmwarePath(), image);
    EXPECT_EQ(korr::String(wizard->GetTitle()), korr::String("Program Firmware - UNIT"));
    // Deleted by the test, before TearDown takes down the frame it was opened over.
    delete wizard;
    korr::testing::pumpEvents();
}

// The firmware wizard's calibration conversion over the frame takes the
// installed template from the old calibration's definition to the new one;
// for a target no template leads to it has none (and converts by name).
TEST_F(AppMainFrameTest, TheFirmwareWizardConvertsByAnInstalledTemplate)
{
    // The two units differ in nothing but their version. The region covers 0x4000 to 0x40FF and
    // the option "Idle" takes its first two bytes; finishLoading() comes after all objects are set
    // up.
    const auto makeUnit = [](const char* version) {
        auto unit = std::make_shared<vellora::Vdf>();
        unit->setName("TPLU");
        unit->setIdentity(vellora::EcuIdentity::legacy("TPLU", version));
        vellora::Region* region = unit->createRegion();
        region->setName("CAL");
        region->setKind(0);
        region->setPresent(true);
        region->setRange(0x4000, 0x100);
        vellora::Option* idle = unit->createOption();
        idle->setName("Idle");
        idle->setAddress(0x4000, 2);
        idle->setDataType(7);
        unit->finishLoading();
        return unit;
    };
    const std::shared_ptr<vellora::Vdf> oldUnit = makeUnit("1.00");
    const std::shared_ptr<vellora::Vdf> newUnit = makeUnit("2.00");
    // Each definition is written to a file and installed, because the template finds its two
    // definitions through the store's lookup and not through the pointers held here.
    for (const auto& [unit, name] :
         {std::pair{oldUnit, "old.vdf"}, std::pair{newUnit, "new.vdf"}}) {
        const korr::String file = korr::testing::pathText(dir / name);
        vellora::saveVdfFile(*unit, file, 35);
        vellora::InstalledEcu(file).install(store);
    }
    // Sends the user's data folder into the test's own folder. It has to stay in force to the end,
    // since the conversion looks for templates there long after this line.
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "roaming"));
    const korr::DocumentsOverrideScope documents(korr::testing::pathText(dir / "docs"));
    const korr::String folder =
        korr::combinePath(korr::userDataFolder(), korr::String("conversion templates"));
    korr::createDirectories(folder);
    {
        // The template doubles "Idle": a conversion by name would copy it.
        txcore::ConvTemplate document(store.definitionLookup());
        document.create(oldUnit, newUnit);
        document.assignFunction(txcore::cvt::kOptionRecord, 0, 0, korr::String("x*2"));
        ASSERT_TRUE(document.saveAs(korr::combinePath(folder, korr::String("TPLU 1 to 2.cvt"))));
    }
    auto old = std::make_shared<vellora::Calibration>(oldUnit);
    // The value 21 makes the two ways distinguishable: the template's x*2 gives 42, a plain copy
    // by name would give 21.
    oldUnit->optionAt(0)->setRaw(vellora::Var::ofUInt32(21), 0, old.get());

    make();
    frame->Show();
    gw::ActionEventArgs args;
    frame->actions()->find("actions/programFirmware")->trigger(args);
    txcore::IspWizard* wizard = txcore::IspWizard::currentFirmwareWizard();
    ASSERT_NE(wizard, nullptr);
    prompts.clear();
    const std::shared_ptr<vellora::Calibration> converted =
        wizard->host().convertByTemplate(wizard, *old, newUnit->identity());
    ASSERT_NE(converted, nullptr);
    ASSERT_NE(converted->definition(), nullptr);
    EXPECT_TRUE(
        vellora::EcuIdentity::matches(converted->definition()->identity(), newUnit->identity()));
    EXPECT_EQ(converted->definition()->optionAt(0)->getRaw(0, nullptr, converted.get()).toDouble(),
              42.0);
    EXPECT_NE(converted->notes().utf8_string().find("automatically converted using template"),
              std::string::npos)
        << converted->notes().utf8_string();
    EXPECT_TRUE(prompts.empty()) << "one template fits: nobody is asked";

    // No template leads to version 3.00, and null is the answer by which the caller knows that it
    // has to convert in another way.
    EXPECT_EQ(wizard->host().convertByTemplate(wizard, *old,
                                               vellora::EcuIdentity::legacy("TPLU", "3.00")),
              nullptr);
    delete wizard;
    korr::testing::pumpEvents();
}

// A package's firmware starts an automatic run of the firmware wizard: a
// co-processor image is programmed, the main-processor image comes along.
TEST_F(AppMainFrameTest, APackagesFirmwareStartsAnAutomaticRun)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* programmed;
        const char* mainProcessor;
    };
    // With one file, that one is programmed. With two, the second is programmed and the first goes
    // along as the main processor's image, so the roles swap as soon as a second path is given.
    const Case cases[] = {
        {"/p/app.fin", "", "/p/app.fin", ""},
        {"/p/app.fin", "/p/copro.bin", "/p/copro.bin", "/p/app.fin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        txcore::FirmwareUpdateRequest request;
        request.firstFirmware = korr::String(c.first);
        request.secondFirmware = korr::String(c.second);
        request.passwords = {"secret"};
        request.convert = true;
        // The translation of the request is a free function and needs neither a frame nor files,
        // so these paths do not have to exist.
        const vellora::IspRequest made = txcore::ispRequestOf(request);
        EXPECT_EQ(made.firmwarePath, korr::String(c.programmed));
        EXPECT_EQ(made.mainProcessorFirmwarePath, korr::String(c.mainProcessor));
        EXPECT_EQ(made.passwords, std::vector<korr::String>{korr::String("secret")});
        EXPECT_TRUE(made.convertCalibration);
    }
    make();
    txcore::FramePackageInstallHost host(*frame);
    EXPECT_TRUE(host.firmwareUpdateAvailable());
    // Nothing is running until startFirmwareUpdate() is called, although a frame able to do it is
    // there.
    EXPECT_FALSE(host.firmwareUpdateRunning());
    korr::testing::TempDir images;
    korr::testing::writeFile(images / "unit.fin", R"(..{"Name":"UNIT","Version":"1.00"}..)");
    txcore::FirmwareUpdateRequest request;
    request.firstFirmware = korr::testing::pathText(images / "unit.fin");
    host.startFirmwareUpdate(request);
    txcore::IspWizard* wizard = txcore::IspWizard::currentFirmwareWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->automatic());
    // Cast to the page base class, so that both sides of the comparison have the same pointer
    // type.
    EXPECT_EQ(wizard->currentPage(), static_cast<gw::WizardPage*>(wizard->pageAuto()));
    EXPECT_EQ(wizard->firmwarePath(), request.firstFirmware);
    delete wizard;
    korr::testing::pumpEvents();
}

// Program Firmware... is enabled exactly while no
// firmware programming transaction of the mediator is alive.
TEST_F(AppMainFrameTest, ProgramFirmwareWaitsForTheRunningProgramming)
{
    make();
    gw::Action* program = frame->actions()->find("actions/programFirmware");
    ASSERT_NE(program, nullptr);
    ASSERT_NE(frame->mediator(), nullptr);
    frame->refreshCommandStates();
    EXPECT_TRUE(program->isEnabled());
    // This pointer holds the only reference of the test. Any transaction will do, as the question
    // is merely whether it is still alive.
    vellora::EcuTransactionPtr running(new vellora::EcuEraseLog());
    frame->mediator()->firmwareProgrammingStarted(running);
    EXPECT_FALSE(frame->mediator()->isFirmwareProgrammingIdle());
    frame->refreshCommandStates();
    EXPECT_FALSE(program->isEnabled());
    // Letting go of the last reference ends the transaction without telling the mediator. It must
    // therefore not keep a counted reference itself, or the command would stay disabled for good.
    running = nullptr;
    EXPECT_TRUE(frame->mediator()->isFirmwareProgrammingIdle());
    frame->refreshCommandStates();
    EXPECT_TRUE(program->isEnabled());
}

namespace {

// The engine history log window as its delegate sees it: the log it shows.
struct HistoryLogWindow : txcore::IEngineHistoryLogWindow
{
    // The number of logs shown, which must stay 0 when the reading fails.
    int loads = 0;
    void loadFile(const korr::String&) override { ++loads; }
    void setFilePath(const korr::String&) override {}
};

// The temporary copies of engine history logs in the run's folder.
std::size_t historyLogCopies()
{
    namespace fs = std::filesystem;
    std::size_t count = 0;
    const fs::path folder(korr::tempFolder().toUtf8());
    // With an error code the iteration does not throw: a folder that is not there simply gives a
    // count of 0.
    std::error_code error;
    // rfind with position 0 looks at the start of the name only, so this counts the names that
    // begin with "ehl".
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("ehl", 0) == 0)
            ++count;
    return count;
}

} // namespace

TEST_F(AppMainFrameTest, TheEngineHistoryLogDelegateWorksThroughTheFramesMediator)
{
    make();
    const korr::RCPtr<txcore::EngineHistoryLogDelegate> delegate =
        txcore::makeEngineHistoryLogDelegate(*frame);
    HistoryLogWindow window;
    delegate->setWindow(&window);
    EXPECT_FALSE(delegate->calibrationVdf()) << "no calibration yet";

    // Not connected: the transaction fails under its progress dialog, the
    // window keeps its log and no copy is left.
    const std::size_t copiesBefore = historyLogCopies();
    // The user closes the progress dialog once its run is over.
    std::vector<std::string> titles;
    wxTimer closer;
    // Runs inside the progress dialog's own event loop, which readLog() waits in. It closes the
    // dialog only when it is both modal and finished, so a run still under way is not cut short.
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* progress = dynamic_cast<txcore::EcuProgressDialog*>(top);
            if (progress && progress->IsModal() && progress->isFinished()) {
                titles.push_back(progress->GetTitle().ToStdString());
                progress->EndModal(wxID_CANCEL);
            }
        }
    });
    closer.Start(20);
    // Returns only after the dialog was ended, so the timer has to be started before it.
    delegate->readLog();
    closer.Stop();
    // At most one, not exactly one: the reading may also end without a finished dialog for the
    // timer to find.
    EXPECT_LE(titles.size(), 1u);
    EXPECT_EQ(window.loads, 0);
    EXPECT_EQ(historyLogCopies(), copiesBefore);

    editCalibration();
    EXPECT_EQ(delegate->calibrationVdf().get(), vdf.get());
}

// A registered editor of definition files: the Edit menu's command starts it
// with the current definition's file as one argument, whatever its name
// holds.
TEST_F(AppMainFrameTest, EditDefinitionStartsTheRegisteredEditorWithTheDefinitionFile)
{
    // Sends registry access to a folder of this test, so the entry made below does not reach the
    // user's own settings.
    const korr::platform::RegistryFolderScope registry((dir / "registry").string());
    {
        // In a block of its own, so the key is closed before anything reads the command back.
        korr::RegistryKey key(korr::registry::HKEY_CLASSES_ROOT);
        key.create(korr::String("Vdf File/shell/edit/command"));
        // The editor is the touch program, which creates the file it is given. The appearance of
        // the file thus shows both that it was started and which argument it got.
        key.setValue(korr::String(),
                     korr::RegistryValue(korr::String("\"/usr/bin/touch\" \"%1\"")));
    }
    // Drops a command remembered from earlier, so that the entry just written is read.
    korr::resetVdfEditCommand();
    // The next test reads the command of its own registry again.
    const std::shared_ptr<void> forget(nullptr, [](void*) { korr::resetVdfEditCommand(); });
    make();
    ASSERT_TRUE(frame->hasVdfEditor());
    gw::Action* edit = frame->actions()->find("actions/editVdf");
    ASSERT_NE(edit, nullptr);
    // Blanks, a semicolon and a bracketed word would mean something to a shell. The name has to
    // arrive as one piece, so that exactly this file appears and no file called "injected".
    const std::filesystem::path file = dir / "defs; touch injected" / "unit $(id).vdf";
    // Creates the folder alone. The file itself must be missing, as its coming into being is the
    // proof.
    std::filesystem::create_directories(file.parent_path());
    vdf->setFilePath(korr::String::fromUtf8(file.string()));
    frame->ecu()->setDefinition(vdf.get());
    frame->refreshCommandStates();
    EXPECT_TRUE(edit->isEnabled());
    gw::ActionEventArgs args;
    edit->trigger(args);
    // The editor is a separate process and takes its time to start, hence the wait of up to ten
    // seconds.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return std::filesystem::exists(file); },
                                         std::chrono::seconds(10)));
    EXPECT_FALSE(std::filesystem::exists(dir / "injected"));
    frame->ecu()->setDefinition(nullptr);
}

// The wizard editor's "Tab Windows": the tree of its page's windows, which
// follows the page and whose selection selects the windows there.
TEST_F(AppMainFrameTest, TheWizardEditorsTreeShowsThePagesWindowsAndSelectsThem)
{
    make();
    txcore::UserWizardModel* model = txcore::UserWizardModel::instance();
    ASSERT_NE(model, nullptr);
    auto wizard = std::make_shared<txcore::UserWizard>();
    wizard->title = korr::String("Boost");
    wizard->script_id = "boost";
    // Two steps, each with a page of its own. The tree is tied to the page that is shown, which
    // the check of its root confirms.
    for (const char* id : {"one", "two"}) {
        txcore::UserWizardStep step;
        step.title = korr::String(id);
        step.script_id = id;
        wizard->steps.append(step);
    }
    model->addWizard(wizard);
    txcore::UserWizardDialog* editor = wizard->showWindow(txcore::UserWizardMode::EditInDialog);
    ASSERT_NE(editor, nullptr);
    korr::testing::runPendingCalls();
    txcore::UserWizardUI& ui = editor->ui();
    ASSERT_NE(ui.hierarchy(), nullptr);
    auto* tree = dynamic_cast<txcore::LayoutHierarchyPanel*>(ui.hierarchy()->window());
    ASSERT_NE(tree, nullptr);
    // The root is the current step's page, not the main workspace, although it is the same kind of
    // panel that serves as "Tab Windows" there.
    EXPECT_EQ(tree->rootRef(), txcore::LayoutObjectRef::workPage(ui.panel()));
    // The minimum is given in device-independent pixels and converted, so the check holds on a
    // display with another scaling too.
    EXPECT_GE(tree->GetMinSize().x, tree->FromDIP(250));
    EXPECT_LT(tree->GetPosition().x, ui.canvas()->GetParent()->GetPosition().x)
        << "left of the canvas";

    // Views placed on the step's page become rows of the tree.
    std::vector<txcore::DockedWindow*> placed;
    // Counted references held beside the plain pointers, so that those stay valid when the page
    // lets go of a deleted window.
    std::vector<txcore::DockComponentPtr> keep;
    for (const char* title : {"Boost Gauge", "Fuel Gauge"}) {
        auto* docked =
            new txcore::DockedWindow(new EditView(ui.panel()), korr::String(title), gw::Icon());
        keep.emplace_back(docked);
        ASSERT_TRUE(ui.panel()->addWindow(docked, 120, 60));
        placed.push_back(docked);
    }
    // The tree learns of changes on the page through posted calls, so they are worked off before
    // the tree is read. The same holds after each change below.
    korr::testing::runPendingCalls();
    txcore::LayoutModel* layout = tree->model();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->rootNode()->childCount(), 2);
    EXPECT_EQ(layout->rootNode()->childNode(0)->name(), korr::String("Boost Gauge"));
    // Works out the row at the time of the call, since the rows change when windows come and go.
    const auto row = [&](int i) { return layout->indexOf(layout->rootNode()->childNode(i)); };

    // A selection made on the page selects its row...
    ui.panel()->area()->selectComponents({placed[0]});
    korr::testing::runPendingCalls();
    EXPECT_EQ(tree->modelSelection(), korr::ModelSelection(row(0)));
    // ...and the row selected in the tree selects its window alone.
    tree->treeGrid()->setRootSelection(korr::ModelSelection(row(1)));
    korr::testing::runPendingCalls();
    // The first window was selected before. It must lose that state when the second row is chosen,
    // so the tree's choice replaces the page's and does not add to it.
    EXPECT_FALSE(placed[0]->isSelected());
    EXPECT_TRUE(placed[1]->isSelected());

    // A window deleted on the page leaves the tree.
    ui.deleteSelected();
    // The selected window is the second one, "Fuel Gauge", so the first one is what remains.
    korr::testing::runPendingCalls();
    ASSERT_EQ(layout->rootNode()->childCount(), 1);
    EXPECT_EQ(layout->rootNode()->childNode(0)->name(), korr::String("Boost Gauge"));
    editor->Close(true);
    korr::testing::runPendingCalls();
}

// The main "Tab Windows" lists a running wizard of one step with the windows
// of its page below it; a wizard of more steps lists its steps.
TEST_F(AppMainFrameTest, TheTabWindowsListAOneStepWizardsWindowsBelowIt)
{
    make();
    txcore::UserWizardModel* model = txcore::UserWizardModel::instance();
    ASSERT_NE(model, nullptr);
    for (const int steps : {1, 2}) {
        SCOPED_TRACE(steps);
        auto wizard = std::make_shared<txcore::UserWizard>();
        wizard->title = korr::String("Boost Check");
        // The number of steps is part of the id, so the two rounds have different wizards and the
        // name searched for below fits one of them.
        wizard->script_id = "boost_check_" + std::to_string(steps);
        for (int i = 0; i < steps; ++i) {
            txcore::UserWizardStep step;
            step.title = korr::String(i == 0 ? "Pressure" : "Leaks");
            step.script_id = i == 0 ? "pressure" : "leaks";
            wizard->steps.append(step);
        }
        model->addWizard(wizard);
        txcore::UserWizardDialog* running = wizard->showWindow(txcore::UserWizardMode::RunInDialog);
        ASSERT_NE(running, nullptr);
        korr::testing::runPendingCalls();
        txcore::UserWizardUI& ui = running->ui();
        auto* docked = new txcore::DockedWindow(new EditView(ui.panel()),
                                                korr::String("Boost Gauge"), gw::Icon());
        // Holds a reference to the window for this round, so it outlives the page that is closed
        // at the end.
        const txcore::DockComponentPtr keep(docked);
        ASSERT_TRUE(ui.panel()->addWindow(docked, 120, 60));
        korr::testing::runPendingCalls();

        // A model of its own on the frame's host, rebuilt by hand, so the test does not need the
        // panel to be open.
        txcore::LayoutModel tabWindows(&frame->layoutModelHost());
        tabWindows.rebuild();
        txcore::LayoutModelNode* shown = nullptr;
        // The wizard is found by its full name, for one step "Wizard: Boost Check
        // (boost_check_1)"; the list may hold other entries.
        for (int i = 0; i < tabWindows.rootNode()->childCount(); ++i)
            if (tabWindows.rootNode()->childNode(i)->name() ==
                korr::String("Wizard: Boost Check (") + korr::String(wizard->script_id) +
                    korr::String(")"))
                shown = tabWindows.rootNode()->childNode(i);
        ASSERT_NE(shown, nullptr);
        // With two steps the count is 2 for "Pressure" and "Leaks"; the placed window is not
        // counted beside them. With one step the level is left out and the window stands directly
        // below the wizard.
        ASSERT_EQ(shown->childCount(), steps == 1 ? 1 : 2) << "the window, or the steps";
        if (steps == 1) {
            EXPECT_EQ(shown->childNode(0)->name(), korr::String("Boost Gauge"));
        }
        // Closed for certain and taken out of the model before the next round, so that no entry of
        // this wizard is left in the list.
        running->Close(true);
        korr::testing::runPendingCalls();
        model->clear();
    }
}

// A page button whose command is "wizard/" and an id is captioned with the
// wizard's title, which the views ask the frame for.
TEST_F(AppMainFrameTest, TheViewsLearnAWizardsTitleByItsId)
{
    make();
    txcore::UserWizardModel* model = txcore::UserWizardModel::instance();
    ASSERT_NE(model, nullptr);
    auto wizard = std::make_shared<txcore::UserWizard>();
    wizard->title = korr::String("Boost Check");
    wizard->script_id = "boost_check";
    txcore::UserWizardNode* folder = model->addFolder(korr::String("Checks"));
    // Put into a folder, so that the lookup has to go through the whole tree and not just its top
    // level.
    model->addWizard(wizard, folder);
    txcore::IViewHost* host = frame->viewServices().host;
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->wizardName("boost_check"), "Boost Check");
    // An id nobody has gives an empty title and no error, which leaves the choice of a caption to
    // the caller.
    EXPECT_TRUE(host->wizardName("missing").empty());
    EXPECT_TRUE(host->wizardName("").empty());
}

} // namespace appmainframetest
