// EC&U > Installations... on a real main frame: the "ECU Installations"
// dialog lists the definitions of the frame's store, a second call shows the
// same dialog, Uninstall takes the chosen one out of the store and the list,
// and Close destroys the dialog, so that the next call makes a new one.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/installation/windows/InstalledEcuDialog.h"
#include "app/installation/windows/InstalledEcuPanel.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/menu.h>

namespace mainframeinstallationstest {

using korr::String;
using txcore::InstalledEcuDialog;

class MainFrameInstallationsTest : public walkframe::SimulatedFrameTest
{
protected:
    // EC&U > Installations..., as the menu sends it.
    InstalledEcuDialog* choose()
    {
        wxMenu* menu = menuLabelled("EC&U");
        if (!menu) {
            ADD_FAILURE() << "no EC&U menu";
            return nullptr;
        }
        const int id = frame->actions()->find("actions/installEcu")->id();
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        menu->UpdateUI();
        wxMenuItem* item = menu->FindItem(id);
        EXPECT_TRUE(item && item->IsEnabled()) << "the command is offered";
        menu->SendEvent(id);
        korr::testing::pumpEvents();
        return frame->installedEcuDialog();
    }
    static std::vector<String> names(const InstalledEcuDialog& dialog)
    {
        const auto& items = dialog.panel()->namesModel().items();
        return {items.begin(), items.end()};
    }
};

TEST_F(MainFrameInstallationsTest, ListsTheStoreUninstallsAndClosesWithItsButton)
{
    ASSERT_EQ(store->installations().size(), 1u);
    const vellora::InstalledEcu installed = store->installations().front();
    const String name = String::fromUtf8(installed.identity.name());

    InstalledEcuDialog* dialog = choose();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "ECU Installations");
    EXPECT_EQ(dialog->GetParent(), frame.get());
    EXPECT_EQ(names(*dialog), std::vector<String>{name});
    // Shown again, not made again.
    EXPECT_EQ(choose(), dialog);

    // The user picks the version and uninstalls it ("Uninstall" is the
    // question's OK): the store and the list lose it, the file stays.
    ASSERT_TRUE(dialog->panel()->selectNameVersion(installed.identity.name(),
                                                   installed.identity.version()));
    walkframe::click(dialog->panel()->uninstallButton());
    korr::testing::pumpEvents();
    EXPECT_TRUE(store->installations().empty());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return names(*dialog).empty(); }));
    EXPECT_TRUE(korr::isRegularFile(installed.fullInstallPath(*store)));

    // Close ends and destroys it; the command then makes a new one.
    walkframe::click(dialog->closeButton());
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->installedEcuDialog() == nullptr;
    }));
    InstalledEcuDialog* again = choose();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsShown());
    EXPECT_TRUE(names(*again).empty());
    walkframe::click(again->closeButton());
}

} // namespace mainframeinstallationstest
