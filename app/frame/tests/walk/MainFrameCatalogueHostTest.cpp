// The view catalogue's host over the real main frame: the frame's own edit
// command texts and shortcuts, the user objects' dialogs only as far as the
// frame has them, and the explorer's configuration dialog following both.
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameCatalogueHost.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/session/Session.h"
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"
#include "gui/widgets/Button.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <string>

namespace mainframecataloguehosttest {

using korr::String;

class MainFrameCatalogueHostTest : public walkframe::SimulatedFrameTest
{};

TEST_F(MainFrameCatalogueHostTest, TheHostGivesTheFramesOwnEditCommands)
{
    txcore::ViewCatalogueHost host =
        txcore::makeFrameCatalogueHost([this]() -> txcore::AppMainFrame* { return frame; });
    struct Case
    {
        txcore::CatalogueEditCommand command;
        const char* label;
        const char* keys;
    };
    const Case cases[] = {
        {txcore::CatalogueEditCommand::Cut, "Cu&t", "Ctrl+X"},
        {txcore::CatalogueEditCommand::Copy, "Cop&y", "Ctrl+C"},
        {txcore::CatalogueEditCommand::Paste, "&Paste", "Ctrl+V"},
        {txcore::CatalogueEditCommand::Delete, "&Delete", "Delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const txcore::CatalogueCommandText text = host.commandText(c.command);
        EXPECT_EQ(text.label.toUtf8(), std::string(c.label));
        EXPECT_EQ(text.keys.toUtf8(), std::string(c.keys));
        // The keys read back as the shortcut the panels compare with.
        wxAcceleratorEntry entry;
        EXPECT_TRUE(entry.FromString(text.keys));
    }
    // Without a frame the host still gives the same texts.
    txcore::ViewCatalogueHost alone =
        txcore::makeFrameCatalogueHost([]() -> txcore::AppMainFrame* { return nullptr; });
    for (const Case& c : cases)
        EXPECT_EQ(alone.commandText(c.command).label.toUtf8(), std::string(c.label));
}

TEST_F(MainFrameCatalogueHostTest, DialogsTheFrameLacksStayDisabled)
{
    txcore::ViewCatalogueHost host =
        txcore::makeFrameCatalogueHost([this]() -> txcore::AppMainFrame* { return frame; });
    const txcore::ViewCatalogueHostHook::Scope installed(&host);
    for (const txcore::CatalogueDialog dialog :
         {txcore::CatalogueDialog::CreateFunctionObject, txcore::CatalogueDialog::CreateUserLogMap,
          txcore::CatalogueDialog::ManageUserObjects}) {
        const txcore::CommandId command = txcore::catalogueDialogCommand(dialog);
        const bool has = dialog == txcore::CatalogueDialog::ManageUserObjects
                             ? txcore::AppMainFrame::hasWindow(command)
                             : txcore::AppMainFrame::hasDialog(command);
        EXPECT_EQ(host.hasDialog(dialog), has) << command.id();
        // Opening a missing one does nothing.
        host.openDialog(dialog);
    }
    ASSERT_TRUE(connectByToolBar());
    wxMenuItem* item = walkframe::itemLabelled(*frame->menus().view, "Configure View Explorer...");
    ASSERT_NE(item, nullptr);
    item->GetMenu()->SendEvent(item->GetId());
    korr::testing::pumpEvents();
    txcore::ViewsPanelConfigDialog* dialog = frame->viewExplorerConfig();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->userObjectsButton(), nullptr);
    EXPECT_EQ(dialog->userObjectsButton()->IsEnabled(),
              host.hasDialog(txcore::CatalogueDialog::ManageUserObjects));
}

} // namespace mainframecataloguehosttest
