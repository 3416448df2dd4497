// Configure > Import TXv3 Settings... on a real main frame: the command
// shows "Import TXv3 Settings" modally over the frame with its status text
// in the menu; its "&Ok" with every option off ends with "Import Complete";
// the dialog is gone afterwards.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/help/HelpResources.h"
#include "app/installation/windows/ImportTXv3SettingsDialog.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/CheckBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

namespace mainframeimporttxv3test {

namespace gw = korr::gui::wx;
using Import = txcore::ImportTXv3SettingsDialog;

// Runs the import command through the frame's real menu while a modal hook answers the dialogs in
// the user's place. The set-up registers a factory for the command, the menu event leads to the
// dialog it makes, and the hook records what is shown, clears the options and accepts. The test
// then waits for the dialog's destruction and compares the record.
class MainFrameImportTXv3Test : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        // The command's texts, as start-up loads them.
        korr::loadHelpTexts();
        // As start-up enters it.
        txcore::AppMainFrame::registerDialog(
            txcore::cmd::importV3Setup, [](txcore::AppMainFrame& frame) {
                return txcore::makeImportTXv3SettingsDialog(&frame, frame.userSettings());
            });
        SimulatedFrameTest::SetUp();
    }
    void TearDown() override
    {
        SimulatedFrameTest::TearDown();
        // The registration is static and would outlast this fixture, so it is taken back for later
        // tests.
        txcore::AppMainFrame::registerDialog(txcore::cmd::importV3Setup, nullptr);
    }
};

TEST_F(MainFrameImportTXv3Test, TheConfigureMenuRunsTheImportModallyOverTheFrame)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const int configure = bar->FindMenu("Configure");
    ASSERT_NE(configure, wxNOT_FOUND);
    gw::Action* command = frame->actions()->find("actions/importV3Setup");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    wxMenuItem* item = bar->FindItem(command->id());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetHelp(), "Import TXv3 Setup.");

    std::vector<std::string> shown;
    // Turns null when the dialog is destroyed, where a plain pointer would dangle.
    wxWeakRef<Import> import;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog)) {
            shown.push_back(box->GetMessage().utf8_string());
            return wxID_OK;
        }
        // Recorded before accept(), so the title precedes a message box that accept() itself
        // brings up.
        shown.push_back(dialog.GetTitle().utf8_string());
        if (auto* opened = dynamic_cast<Import*>(&dialog)) {
            import = opened;
            EXPECT_EQ(opened->GetParent(), frame);
            for (int i = 0; i < Import::kOptions; ++i)
                opened->optionCheck(static_cast<Import::Option>(i))->SetValue(false);
            opened->accept();
        }
        // No modal loop is entered here; the result is the code left in the dialog.
        return dialog.GetReturnCode();
    });
    bar->GetMenu(size_t(configure))->SendEvent(command->id());
    // wxWidgets deletes destroyed top-level windows in idle time, hence the ProcessIdle. Had no
    // dialog opened, the reference would be null already and the wait would end at once; the
    // comparison of the record catches that.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !import;
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Import TXv3 Settings", "Import Complete"}));
    EXPECT_FALSE(import) << "destroyed once it closed";
}

} // namespace mainframeimporttxv3test
