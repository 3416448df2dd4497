// The view explorer's configuration dialog: its check boxes show and switch
// the explorer's state, it is shown again with the state of the moment, and
// its geometry and the folder panel's sash come back after a restart.
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"

#include "app/view_catalogue/windows/IViewExplorer.h"
#include "app/view_catalogue/windows/UserFolderConfigPanel.h"
#include "app/view_catalogue/windows/tests/CatalogueFixture.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Splitter.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

namespace viewspanelconfigdialogtest {

using korr::String;
using txcore::ViewsPanelConfigDialog;

// Stands in for the explorer with plain fields, so a test can set its state directly and see what
// the dialog asks of it.
class FakeExplorer : public txcore::IViewExplorer
{
public:
    korr::ISession* session() const override { return sessionShown; }
    txcore::ViewItemModel* catalogue() const override { return catalogueShown; }
    bool isSplitView() const override { return split; }
    void setSplitView(bool on) override
    {
        split = on;
        ++switches;
    }

    korr::ISession* sessionShown = nullptr;
    txcore::ViewItemModel* catalogueShown = nullptr;
    bool split = false;
    // Counts calls, not changes of state: a second call with the same value would still show up
    // here.
    int switches = 0;
};

class ViewsPanelConfigDialogTest : public cataloguewindowstest::CatalogueWindowsTest
{
protected:
    void SetUp() override
    {
        CatalogueWindowsTest::SetUp();
        explorer.sessionShown = &session;
        explorer.catalogueShown = &catalogue;
    }
    // A click on a check box as the user makes it.
    static void click(korr::gui::wx::CheckBox* box)
    {
        // The value is turned first because wxCheckBox::SetValue sends no event; the handler then
        // finds the new state both in the box and in the event built by hand below.
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetValue() ? 1 : 0);
        box->ProcessWindowEvent(event);
    }

    FakeExplorer explorer;
    // Declared before settingsScope, so the scope ends first and the accessor's lambda never
    // returns a pointer to destroyed settings.
    korr::MemorySettings settings;
    korr::UserSettingsAccessorHook::Scope settingsScope{[this] { return &settings; }};
};

TEST_F(ViewsPanelConfigDialogTest, ChecksShowAndSwitchTheExplorer)
{
    auto* dialog = new ViewsPanelConfigDialog(frame, &explorer);
    EXPECT_EQ(dialog->GetTitle(), wxString("View Explorer Configuration"));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(dialog->splitViewCheck()->GetValue());
    EXPECT_FALSE(dialog->userFolderOnlyCheck()->GetValue());
    // No frame dialog of user objects here.
    EXPECT_FALSE(dialog->userObjectsButton()->IsEnabled());
    // The test hands the dialog no catalogue; the panel's can only have come through the explorer.
    EXPECT_EQ(dialog->folderPanel()->catalogue(), &catalogue);

    click(dialog->splitViewCheck());
    EXPECT_TRUE(explorer.split);
    // Exactly one call for one click; 2 would mean that the click was handled twice.
    EXPECT_EQ(explorer.switches, 1);
    click(dialog->userFolderOnlyCheck());
    EXPECT_TRUE(catalogue.showUserFolderOnly());

    // Switched by other means, then shown again.
    explorer.split = false;
    catalogue.setShowUserFolderOnly(false);
    // The fake announces nothing when its field is written, so the boxes are brought up to date by
    // this call.
    dialog->updateChecks();
    EXPECT_FALSE(dialog->splitViewCheck()->GetValue());
    EXPECT_FALSE(dialog->userFolderOnlyCheck()->GetValue());
    dialog->Destroy();
}

TEST_F(ViewsPanelConfigDialogTest, OkHidesTheModelessDialog)
{
    auto* dialog = new ViewsPanelConfigDialog(frame, &explorer);
    dialog->Show();
    wxCommandEvent press(wxEVT_BUTTON, dialog->okButton()->GetId());
    press.SetEventObject(dialog->okButton());
    dialog->okButton()->ProcessWindowEvent(press);
    // The press only hides the dialog; the object still exists and is destroyed below.
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
}

TEST_F(ViewsPanelConfigDialogTest, GeometryAndSashSurviveARestart)
{
    // Both values are kept outside the block because the dialog they are read from is deleted at
    // its end.
    String sash;
    wxRect placed;
    {
        auto* dialog = new ViewsPanelConfigDialog(frame, &explorer);
        dialog->Show();
        dialog->SetSize(40, 50, 640, 560);
        korr::testing::pumpEvents();
        dialog->folderPanel()->splitter()->setPaneSizes(170, -1);
        dialog->Layout();
        dialog->folderPanel()->Layout();
        korr::testing::pumpEvents();
        // Read after both layouts and the pumped events, so it describes the settled sash and not
        // one still moving.
        sash = dialog->folderPanel()->splitter()->stateText();
        placed = dialog->GetRect();
        // Deleted directly because Destroy may put off a top-level window's destruction until idle
        // time, while the stored settings are checked right below.
        delete dialog;
    }
    // Without this check, an empty text before and after would let the comparisons below pass
    // without a sash having been stored.
    EXPECT_FALSE(sash.empty());
    EXPECT_EQ(settings.values.count(String("ViewsPanelConfigDialog/geometry")), 1u);
    EXPECT_EQ(settings.value(String("ViewsPanelConfigDialog/FolderCfg/splitter")).toString(), sash);

    auto* again = new ViewsPanelConfigDialog(frame, &explorer);
    again->Show();
    korr::testing::pumpEvents();
    EXPECT_EQ(again->GetSize(), placed.GetSize());
    EXPECT_EQ(again->folderPanel()->splitter()->stateText(), sash);
    again->Destroy();
}

} // namespace viewspanelconfigdialogtest
