// The view explorer on the real main frame connected to the in-process
// simulator: View > "View Explorer" docks it over the session's catalogue,
// the frame's "Configure View Explorer..." dialog switches its split view,
// and pictures of the explorer (split, the fuel map's views below) in both
// themes at 100 % and 150 %.
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/session/Session.h"
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/views/CommandIds.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/panels/ViewsPanel.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Splitter.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <string>

namespace mainframeviewspaneltest {

using korr::String;
namespace gw = korr::gui::wx;

class MainFrameViewsPanelTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        txcore::registerWorkspacePanels();
        walkframe::SimulatedFrameTest::SetUp();
    }
    // The View menu's item, chosen as the user chooses it.
    bool chooseView(const char* label)
    {
        wxMenuItem* item = walkframe::itemLabelled(*frame->menus().view, label);
        if (!item || !item->IsEnabled())
            return false;
        item->GetMenu()->SendEvent(item->GetId());
        korr::testing::pumpEvents();
        return true;
    }
    txcore::ViewsPanel* explorer() const
    {
        return dynamic_cast<txcore::ViewsPanel*>(frame->toolPanel(txcore::cmd::viewSelector.id()));
    }
    txcore::ViewItemModel* catalogue() const
    {
        return frame->session() ? frame->session()->viewItemModel() : nullptr;
    }
    static txcore::AbstractViewItem* childNamed(txcore::AbstractViewItem* folder, const char* name)
    {
        for (int row = 0; folder && row < folder->childCount(); ++row)
            if (txcore::ViewItemPtr child = folder->childAt(row); child->name() == String(name))
                return child.get();
        return nullptr;
    }
};

TEST_F(MainFrameViewsPanelTest, TheViewMenuDocksTheExplorerOverTheSessionsCatalogue)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(catalogue(), nullptr);
    ASSERT_TRUE(chooseView("View Explorer"));
    txcore::ViewsPanel* panel = explorer();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShownOnScreen());
    EXPECT_EQ(panel->catalogue(), catalogue());
    EXPECT_GT(panel->mainGrid()->rowCount(), 1);
    // Chosen again, the same panel.
    ASSERT_TRUE(chooseView("View Explorer"));
    EXPECT_EQ(explorer(), panel);
    // It follows the frame's sessions.
    frame->sessionChanged.emit(nullptr);
    EXPECT_EQ(panel->catalogue(), nullptr);
    EXPECT_EQ(panel->mainGrid()->rowCount(), 0);
    frame->sessionChanged.emit(frame->session());
    EXPECT_EQ(panel->catalogue(), catalogue());

    // The frame's configuration dialog works on the panel's split view.
    ASSERT_TRUE(chooseView("Configure View Explorer..."));
    txcore::ViewsPanelConfigDialog* dialog = frame->viewExplorerConfig();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->splitViewCheck()->GetValue());
    dialog->splitViewCheck()->SetValue(true);
    dialog->splitViewCheck()->toggled.emit(true);
    EXPECT_TRUE(panel->isSplit());
    panel->setSplit(false);
    dialog->updateChecks();
    EXPECT_FALSE(dialog->splitViewCheck()->GetValue());
    dialog->Destroy();
}

// The explorer of a workspace read back (as at a start) follows the
// sessions too, though the frame's tool windows did not make it.
TEST_F(MainFrameViewsPanelTest, TheExplorerOfAWorkspaceReadBackFollowsTheSessions)
{
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    ASSERT_TRUE(chooseView("View Explorer"));
    wxWeakRef<wxWindow> first(explorer());
    ASSERT_TRUE(first);
    frame->saveWorkspace();
    // Closed, then read from the workspace: a panel the tool windows did
    // not make.
    auto* docked = dynamic_cast<txcore::DockedWindow*>(frame->dockArea()->findByWindow(first.get()));
    ASSERT_NE(docked, nullptr);
    ASSERT_TRUE(docked->closeTabOfView(first.get()));
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !first;
    }));
    frame->loadWorkspace();
    korr::testing::pumpEvents();
    auto* panel = dynamic_cast<txcore::ViewsPanel*>(wxWindow::FindWindowByName("ViewsPanel"));
    ASSERT_NE(panel, nullptr);
    frame->sessionChanged.emit(nullptr);
    EXPECT_EQ(panel->catalogue(), nullptr);
    frame->sessionChanged.emit(frame->session());
    EXPECT_EQ(panel->catalogue(), catalogue());
}

TEST_F(MainFrameViewsPanelTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::ViewItemModel* shown = catalogue();
    ASSERT_NE(shown, nullptr);
    txcore::AbstractViewItem* maps = childNamed(shown->allFolder(), "Maps");
    txcore::AbstractViewItem* fuel = childNamed(maps, "fuel");
    ASSERT_NE(fuel, nullptr);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // A window of its own, made inside the scopes so that it takes
            // their look, over the frame's session.
            auto* window = new wxFrame(nullptr, wxID_ANY, "View Explorer");
            auto* panel = new txcore::ViewsPanel(window);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(panel, 1, wxEXPAND);
            window->SetSizer(sizer);
            window->SetSize(gw::scaleByDpi(window, 300, 480));
            window->Move(0, 0);
            window->Show();
            panel->setSession(frame->session());
            panel->setSplit(true);
            panel->mainGrid()->selectItem(fuel);
            korr::testing::settle(5, korr::testing::Round::Yield);
            const wxImage shot = gw::captureScreen(window->GetScreenRect());
            ASSERT_TRUE(shot.IsOk());
            shot.SaveFile(korr::testing::screenshotPath("views-panel-" + look + ".png").string(),
                          wxBITMAP_TYPE_PNG);
            const wxWeakRef<wxFrame> closing(window);
            window->Destroy();
            ASSERT_TRUE(korr::testing::pumpUntil([&] {
                wxTheApp->ProcessIdle();
                return !closing;
            }));
        }
}

} // namespace mainframeviewspaneltest
