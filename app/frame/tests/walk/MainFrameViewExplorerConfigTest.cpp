// The view explorer's configuration dialog on the real main frame connected
// to the in-process simulator: opened from the View menu, a folder made in
// its user folder editor goes into the session's catalogue, is written with
// the tab layout and comes back when the layout is read again. Pictures of
// the dialog in both themes at 100 % and 150 %.
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/session/Session.h"
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/UserFolderConfigModel.h"
#include "app/view_catalogue/windows/UserFolderConfigPanel.h"
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>

#include <string>

namespace mainframeviewexplorerconfigtest {

using korr::String;
namespace gw = korr::gui::wx;

class MainFrameViewExplorerConfigTest : public walkframe::SimulatedFrameTest
{
protected:
    // View > "Configure View Explorer...", as the user chooses it.
    txcore::ViewsPanelConfigDialog* openDialog()
    {
        wxMenuItem* item =
            walkframe::itemLabelled(*frame->menus().view, "Configure View Explorer...");
        if (!item)
            return nullptr;
        item->GetMenu()->SendEvent(item->GetId());
        korr::testing::pumpEvents();
        return frame->viewExplorerConfig();
    }
    txcore::ViewItemModel* catalogue() const
    {
        return frame->session() ? frame->session()->viewItemModel() : nullptr;
    }
    static const txcore::AbstractViewItem* childNamed(const txcore::AbstractViewItem* folder,
                                                      const char* name)
    {
        for (const txcore::ViewItemPtr& child : folder->children())
            if (child->name() == String(name))
                return child.get();
        return nullptr;
    }
};

TEST_F(MainFrameViewExplorerConfigTest, AUserFolderMadeInTheDialogSurvivesATabLayoutRoundTrip)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(catalogue(), nullptr);
    txcore::AbstractViewItem* user = catalogue()->userFolder();
    ASSERT_NE(user, nullptr);

    txcore::ViewsPanelConfigDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    txcore::UserFolderConfigPanel* panel = dialog->folderPanel();
    EXPECT_EQ(panel->catalogue(), catalogue());
    {
        // The folder dialog answered as the user does: a name, then OK.
        const gw::ModalRunnerHook::Scope answer([](wxDialog& prompt) {
            if (gw::TextEdit* edit = walkframe::textEdit(prompt))
                edit->SetValue(String("Walk Folder"));
            return int(wxID_OK);
        });
        panel->newFolder();
    }
    const txcore::AbstractViewItem* made = childNamed(user, "Walk Folder");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->flags(), 14u);
    // The dialog's tree shows it under the user folder.
    EXPECT_EQ(panel->folderModel()->rowCount(panel->folderModel()->index(0, 0)),
              int(user->children().size()));

    const String path = korr::testing::pathText(dir / "walk-layout.qxt");
    ASSERT_TRUE(frame->saveLayoutFile(path));
    catalogue()->removeItem(const_cast<txcore::AbstractViewItem*>(made));
    ASSERT_EQ(childNamed(catalogue()->userFolder(), "Walk Folder"), nullptr);
    ASSERT_TRUE(frame->loadLayoutFiles({path}, false));
    korr::testing::pumpEvents();
    const txcore::AbstractViewItem* back = childNamed(catalogue()->userFolder(), "Walk Folder");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags(), 14u);
    EXPECT_TRUE(back->isUserFolder());

    // Shown again, the same dialog comes back.
    dialog->Hide();
    EXPECT_EQ(openDialog(), dialog);
    EXPECT_TRUE(dialog->IsShown());
}

TEST_F(MainFrameViewExplorerConfigTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(catalogue(), nullptr);
    txcore::AbstractViewItem* user = catalogue()->userFolder();
    ASSERT_NE(user, nullptr);
    txcore::AbstractViewItem* folder = catalogue()->addFolder(String("Fuelling"), user);
    folder->addFlagsRecursively(txcore::kUserFolderFlags);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // Made anew inside the scopes, so that it takes their look.
            if (txcore::ViewsPanelConfigDialog* old = frame->viewExplorerConfig())
                old->Destroy();
            ASSERT_TRUE(korr::testing::pumpUntil([&] {
                wxTheApp->ProcessIdle();
                return !frame->viewExplorerConfig();
            }));
            txcore::ViewsPanelConfigDialog* dialog = openDialog();
            ASSERT_NE(dialog, nullptr);
            dialog->SetSize(gw::scaleByDpi(dialog, 560, 520));
            dialog->Move(0, 0);
            // The channels beside the tree, the new folder selected.
            dialog->folderPanel()->typeSelect()->setSelection(1);
            dialog->folderPanel()->selectEntry(folder);
            korr::testing::settle(5, korr::testing::Round::Yield);
            const wxImage shot = gw::captureScreen(dialog->GetScreenRect());
            ASSERT_TRUE(shot.IsOk());
            shot.SaveFile(
                korr::testing::screenshotPath("views-panel-config-" + look + ".png").string(),
                wxBITMAP_TYPE_PNG);
            korr::testing::expectLabelsRead(shot, dialog);
        }
}

} // namespace mainframeviewexplorerconfigtest
