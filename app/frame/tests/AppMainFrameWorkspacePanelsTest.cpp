// The workspace's panels in the real main frame: the status pane takes the
// status messages and comes out for errors, the calibration notes go into
// the saved file, the layout hierarchy starts at the focused window, a
// reset of the workspace docks the default tool windows, and the log
// transport docks above the document.
#include "app/docking/DockAutoHideStrip.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/DockingViews.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/settings/UserSettings.h"
#include "app/workspace/panels/LayoutHierarchyPanel.h"
#include "app/workspace/panels/NotesView.h"
#include "app/workspace/panels/StatusPane.h"
#include "app/workspace/panels/ValidateCalPane.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "app/layout_model/LayoutModel.h"
#include "app/layout_model/LayoutModelNode.h"
#include "gui/windows/TabControl.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <deque>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace gw = korr::gui::wx;
using korr::String;
using txcore::AppMainFrame;
namespace cmd = txcore::cmd;

class AppMainFrameWorkspacePanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        txcore::registerWorkspacePanels();
        services.installHandler = &store;
        services.commandHistory = &history;
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        services.deleteTempFolder = [] {};
        runner.emplace([this](wxDialog& dialog) {
            prompts.push_back(dialog.GetTitle().ToStdString());
            if (answers.empty())
                return int(wxID_CANCEL);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // The status pane comes when a test asks for it (a first start
        // would dock it).
        user.setShowStatusInDefaultWorkspace(false);
        frame = new AppMainFrame(services);
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        prompts.clear();
        answers.clear();
        frame->SetSize(900, 700);
        frame->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        runner.reset();
    }
    void trigger(const char* id)
    {
        gw::ActionEventArgs args;
        frame->actions()->find(id)->trigger(args);
    }
    txcore::DockComponent* dockedOf(wxWindow* window)
    {
        return window ? frame->dockArea()->findByWindow(window) : nullptr;
    }
    bool inStrip(wxWindow* window)
    {
        for (int side = 1; side <= 4; ++side)
            if (txcore::DockAutoHideStrip* strip = frame->dockArea()->strip(side);
                strip && strip->findByWindow(window))
                return true;
        return false;
    }
    StatusMessageModel& messages() { return frame->mediator()->statusMessages(); }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    vellora::EcuInstallHandler store{korr::testing::pathText(dir / "store")};
    korr::CommandHistory history;
    korr::UserSettings user;
    txcore::FrameServices services{user, user};
    std::vector<std::string> prompts;
    std::deque<int> answers;
    std::optional<gw::ModalRunnerHook::Scope> runner;
    wxWeakRef<AppMainFrame> frame;
};

TEST_F(AppMainFrameWorkspacePanelsTest, StatusMessagesGoToTheStatusPaneWhichAnErrorReveals)
{
    EXPECT_TRUE(frame->actions()->find("actions/ecuStatus")->isEnabled());
    frame->addStatusMessage(String("quiet"), 1, false);
    EXPECT_EQ(frame->toolPanel(cmd::ecuStatus.id()), nullptr) << "not asked to show";
    frame->addStatusMessage(String("loud"), 2, true);
    auto* pane = dynamic_cast<txcore::StatusPane*>(frame->toolPanel(cmd::ecuStatus.id()));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->messageModel(), &messages());
    EXPECT_EQ(messages().messages().size(), 2u);
    txcore::DockComponent* docked = dockedOf(pane);
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(docked->title(), String("Status"));

    // Hidden in its strip: information leaves it there, an error brings it
    // out.
    ASSERT_TRUE(frame->dockArea()->setAutoHidden(docked, true, txcore::DockState::Docked));
    frame->dockArea()->hideFlyout(false);
    korr::testing::pumpEvents();
    ASSERT_TRUE(inStrip(pane));
    messages().add(String("information"), vellora::CommsMsgInfo);
    EXPECT_EQ(frame->dockArea()->flyout(), nullptr);
    messages().add(String("broken"), vellora::CommsMsgError);
    ASSERT_NE(frame->dockArea()->flyout(), nullptr);
    EXPECT_TRUE(pane->IsShownOnScreen());
}

TEST_F(AppMainFrameWorkspacePanelsTest, PopUpStatusFollowsTheUsersSetting)
{
    struct Case
    {
        bool suppress;
        bool shown;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.suppress);
        user.setSuppressStatusPopup(c.suppress);
        static_cast<txcore::ISessionFrame*>(frame.get())->popUpStatus();
        frame->onArchiveWarning(String("layout warning"));
        EXPECT_EQ(frame->toolPanel(cmd::ecuStatus.id()) != nullptr, c.shown);
        EXPECT_EQ(messages().lastMessage()->text, String("layout warning"));
        EXPECT_EQ(messages().lastMessage()->level, 0);
    }
}

TEST_F(AppMainFrameWorkspacePanelsTest, CalibrationNotesAreStoredBeforeTheCalibrationIsSaved)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    auto calibration = std::make_shared<vellora::Calibration>(vdf);
    ASSERT_TRUE(frame->mediator()->setCal(String(), calibration));
    trigger("actions/calibrationNotes");
    auto* notes =
        dynamic_cast<txcore::CalibrationNotesPanel*>(frame->toolPanel(cmd::calibrationNotes.id()));
    ASSERT_NE(notes, nullptr);
    notes->editor()->WriteText("typed notes");
    EXPECT_EQ(calibration->notes(), String("typed notes"));
    EXPECT_TRUE(frame->mediator()->isModified());

    // A text the panel holds but has not stored goes in with the save.
    {
        const korr::SignalBlocker quiet(notes->editor()->textChanged);
        notes->editor()->WriteText(" and more");
    }
    const String path = korr::testing::pathText(dir / "notes.cal");
    EXPECT_EQ(calibration->notes(), String("typed notes"));
    ASSERT_TRUE(frame->mediator()->saveCalibration(path));
    EXPECT_EQ(calibration->notes(), String("typed notes and more"));

    // A new session of the frame reaches the panel before the old one goes.
    frame->newSession();
    EXPECT_EQ(notes->session(), static_cast<txcore::IViewSession*>(frame->session()));
    auto other = std::make_shared<vellora::Calibration>(vdf);
    other->setNotes(String("the other's"));
    ASSERT_TRUE(frame->mediator()->setCal(String(), other));
    EXPECT_EQ(notes->text(), String("the other's"));
}

TEST_F(AppMainFrameWorkspacePanelsTest, TheLayoutHierarchyStartsAtTheFocusedWindowAndRebuildsOnce)
{
    frame->documentPanel()->SetFocus();
    trigger("actions/layoutHierarchy");
    auto* tree =
        dynamic_cast<txcore::LayoutHierarchyPanel*>(frame->toolPanel(cmd::layoutHierarchy.id()));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->model(), nullptr);
    EXPECT_GT(tree->model()->rowCount(), 0) << "the main frame's tree";

    const int before = tree->rebuildCount();
    // Two layout changes before the loop turns.
    gw::TabControl* tabs = frame->documentPanel()->tabControl();
    tabs->addGroup(String("Second"));
    tabs->addGroup(String("Third"));
    EXPECT_TRUE(tree->model()->isOutOfDate());
    tree->rebuildModelLater();
    tree->rebuildModelLater();
    EXPECT_TRUE(tree->rebuildPending());
    korr::testing::runPendingCalls();
    EXPECT_FALSE(tree->rebuildPending());
    EXPECT_EQ(tree->rebuildCount(), before + 1);
}

TEST_F(AppMainFrameWorkspacePanelsTest, AResetDocksTheDefaultToolWindows)
{
    user.setShowStatusInDefaultWorkspace(true);
    answers = {wxID_YES};
    trigger("actions/viewReset");
    korr::testing::runPendingCalls();
    for (const char* command : {"actions/calibrationChecker", "actions/ecuStatus"}) {
        SCOPED_TRACE(command);
        wxWindow* panel = frame->toolPanel(command);
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(dockedOf(panel), nullptr);
    }
    EXPECT_NE(dynamic_cast<txcore::ValidateCalPane*>(frame->toolPanel("actions/calibrationChecker")),
              nullptr);
}

// A first start (no workspace file, none for the machine either) docks the
// same windows as a reset.
TEST_F(AppMainFrameWorkspacePanelsTest, AFirstStartDocksTheDefaultToolWindows)
{
    user.setShowStatusInDefaultWorkspace(true);
    std::error_code error;
    std::filesystem::remove(AppMainFrame::workspaceFilePath().toUtf8(), error);
    frame->loadWorkspace();
    korr::testing::pumpEvents();
    for (txcore::CommandId id : {cmd::viewSelector, cmd::viewProperties, cmd::calibrationChecker,
                                 cmd::descriptions, cmd::ecuStatus}) {
        SCOPED_TRACE(std::string(id.id()));
        wxWindow* panel = frame->toolPanel(id.id());
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(dockedOf(panel), nullptr);
    }
    EXPECT_TRUE(prompts.empty()) << prompts.front();
}

// The log transport, asked for on a first start's workspace: docked above
// the document across its whole width, 300 pixels high less its caption, and
// at that size when the command returns (the export that opens a log in it
// lays the log's lanes out at once). Asked again, it stays where it is, and
// comes out of its strip when hidden there.
class AppMainFrameDockedPanelsTest : public AppMainFrameWorkspacePanelsTest
{
protected:
    // The docked windows' chrome, as start-up installs it: their panels
    // size the views they hold.
    AppMainFrameDockedPanelsTest() { txcore::installDockedWindowChrome(services.dockHooks); }
};

TEST_F(AppMainFrameDockedPanelsTest, TheLogTransportDocksAboveTheDocumentAtItsSizeAtOnce)
{
    std::error_code error;
    std::filesystem::remove(AppMainFrame::workspaceFilePath().toUtf8(), error);
    // The first start's size.
    frame->SetSize(frame->FromDIP(wxSize(1280, 800)));
    frame->loadWorkspace();
    korr::testing::pumpEvents();
    txcore::WorkspaceDockArea* area = frame->dockArea();
    wxWindow* document = frame->documentPanel();
    // Where a window lies in the area, as the toolkit has just been told.
    const auto inArea = [area](wxWindow* window) {
        wxRect rect(window->GetPosition(), window->GetSize());
        for (wxWindow* up = window->GetParent(); up && up != area; up = up->GetParent())
            rect.Offset(up->GetPosition() + up->GetClientAreaOrigin());
        return rect;
    };
    const wxRect workBefore = inArea(document);
    ASSERT_EQ(txcore::LogTransportPanel::instance(), nullptr);

    trigger("actions/playbackLog");
    txcore::LogTransportPanel* transport = txcore::LogTransportPanel::instance();
    ASSERT_NE(transport, nullptr);
    txcore::DockComponent* docked = dockedOf(transport);
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(docked->title(), String("Log Transport"));
    EXPECT_NE(dockedOf(document), docked) << "a tab beside the document";
    {
        SCOPED_TRACE("at once");
        const wxRect placed = inArea(transport);
        const wxRect work = inArea(document);
        const int slack = frame->FromDIP(8);
        EXPECT_LE(std::abs(placed.GetLeft() - workBefore.GetLeft()), slack);
        EXPECT_LE(std::abs(placed.GetRight() - workBefore.GetRight()), slack);
        EXPECT_LE(placed.GetBottom(), work.GetTop());
        EXPECT_LE(std::abs(placed.GetTop() - workBefore.GetTop()), frame->FromDIP(40))
            << "its caption above it";
        EXPECT_GE(placed.height, frame->FromDIP(240));
        EXPECT_LE(placed.height, frame->FromDIP(300));
        EXPECT_LE(std::abs(work.GetBottom() - workBefore.GetBottom()), slack)
            << "the document keeps the rest";
        EXPECT_TRUE(transport->IsShown());
    }
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    const wxRect settled = inArea(transport);
    EXPECT_GE(settled.height, frame->FromDIP(240));

    // Asked again: the same panel in the same place.
    trigger("actions/playbackLog");
    EXPECT_EQ(txcore::LogTransportPanel::instance(), transport);
    EXPECT_EQ(dockedOf(transport), docked);
    EXPECT_EQ(inArea(transport), settled);

    // Hidden in its strip, the command brings it out.
    ASSERT_TRUE(frame->dockArea()->setAutoHidden(docked, true, txcore::DockState::Docked));
    frame->dockArea()->hideFlyout(false);
    korr::testing::pumpEvents();
    ASSERT_TRUE(inStrip(transport));
    trigger("actions/playbackLog");
    EXPECT_NE(frame->dockArea()->flyout(), nullptr);
    EXPECT_TRUE(transport->IsShownOnScreen());
    EXPECT_EQ(txcore::LogTransportPanel::instance(), transport);

    // After a reset of the workspace the command docks it again.
    answers = {wxID_YES};
    trigger("actions/viewReset");
    korr::testing::runPendingCalls();
    korr::testing::pumpEvents();
    trigger("actions/playbackLog");
    ASSERT_NE(txcore::LogTransportPanel::instance(), nullptr);
    EXPECT_NE(dockedOf(txcore::LogTransportPanel::instance()), nullptr);
    EXPECT_TRUE(txcore::LogTransportPanel::instance()->IsShownOnScreen());
}

} // namespace
