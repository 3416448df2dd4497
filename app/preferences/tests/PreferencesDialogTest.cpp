// The preferences window on the real main frame: opened by the frame's
// commands, driven through its buttons, its page list and its keys with the
// display's pointer and keyboard, over the application's settings in a
// folder of the test's own.
#include "app/preferences/PreferencesDialog.h"

#include "app/frame/StartPage.h"
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/ports/PortSettings.h"
#include "app/ports/testsupport/NoDevices.h"
#include "app/ports/windows/PortSettingsBasic.h"
#include "app/ports/windows/PortSettingsPanel.h"
#include "app/ports/windows/ZEthernetSettingsPanel.h"
#include "app/settings/AppSettings.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/SimplePropertyPanel.h"
#include "app/settings/windows/UserSettingsWindows.h"
#include "app/views/CommandIds.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/threads/Thread.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/RealInput.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/PageContainer.h"
#include "gui/windows/PropertyGrid.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace preferences_dialog_test {

namespace fs = std::filesystem;
using korr::String;
using txcore::PreferencesDialog;
namespace gw = korr::gui::wx;

// No devices on the machine: the Port page lists the simulator alone.
using portsettingstest::noDevices;

// Each test gets the real frame with settings in its own folder. The application's settings are
// one object shared by the whole process, so SetUp clears what an earlier test may have left there
// and TearDown takes the file path away again.
class PreferencesDialogTest : public walkframe::SimulatedFrameTest
{
protected:
    // Files, settings and port options have to be in place before the base class makes the frame.
    // Only the frame's size can follow afterwards.
    void SetUp() override
    {
        fs::create_directories(machineFolder());
        app.user.setFilePath(korr::testing::pathText(dir / "user_settings.xml"));
        // A geometry kept by an earlier test would replace the first size that
        // OpensOnFourPagesWithNothingToApply expects.
        app.user.remove(String(PreferencesDialog::kGeometryKey));
        // The tests that cancel or apply a font size count on 0 as the starting value.
        app.user.setFontMinPtSize(0.0);
        // The thread is running before the port page gets its address through the options.
        thread.start();
        services.portPanelOptions.sources = noDevices();
        services.portPanelOptions.thread = &thread;
        // Discovery stays on the loopback address, and port 0 lets the system choose a free one,
        // so the tests do not depend on the network or on a fixed port.
        services.portPanelOptions.discovery.bindAddress = "127.0.0.1";
        services.portPanelOptions.discovery.port = 0;
        // Leaves the status as it was given, so the machine's firewall is not asked.
        services.portPanelOptions.discovery.firewallQuery =
            [](std::uint16_t, vellora::ZEthernetFirewallStatus&) {};
        SimulatedFrameTest::SetUp();
        frame->SetSize(40, 40, 1000, 760);
        korr::testing::settle();
    }
    void TearDown() override
    {
        // A dialog may still be there, perhaps hidden, when a test ends early. It is destroyed and
        // its deletion pumped before the base class takes the frame down.
        if (PreferencesDialog* open = dialog())
            open->Destroy();
        korr::testing::pumpEvents();
        SimulatedFrameTest::TearDown();
        app.user.setFilePath(String());
    }

    fs::path machineFolder() const { return dir / "machine"; }
    // What AppSettings::saveAll writes beside the user's file.
    fs::path commonFile() const { return machineFolder() / "common_settings.xml"; }

    // Asks the frame anew at each call and keeps no pointer, so the answer turns null once the
    // dialog is gone. The check of the frame covers a set-up that failed before making one.
    PreferencesDialog* dialog() const
    {
        return frame ? dynamic_cast<PreferencesDialog*>(frame->preferences()) : nullptr;
    }
    // Runs the frame's command as its menu item does; the dialog it shows.
    PreferencesDialog* run(txcore::CommandId id)
    {
        // A missing or disabled command gives null, which callers catch with their ASSERT_NE.
        gw::Action* action = frame->actions()->find(id);
        if (!action || !action->isEnabled())
            return nullptr;
        gw::ActionEventArgs args;
        args.action = action;
        action->trigger(args);
        korr::testing::settle();
        return dialog();
    }
    PreferencesDialog* open() { return run(txcore::cmd::preferences); }

    // A click of the display's pointer on the window, and the events it
    // brought handled.
    void click(wxWindow* window)
    {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(korr::testing::clickWithPointer(*window));
        korr::testing::settle();
    }
    // An ASSERT that fails in this helper leaves the helper, not the test, and the result of the
    // wait is not passed on. Callers therefore check currentPage themselves.
    void clickPage(PreferencesDialog& shown, int index)
    {
        wxRect item;
        ASSERT_TRUE(shown.pageSelect()->GetItemRect(index, item));
        // The item's rectangle is in the list's coordinates, while the simulated pointer works in
        // screen coordinates.
        const wxPoint at =
            shown.pageSelect()->ClientToScreen(item.GetPosition() + wxPoint(item.width / 2, 12));
        wxUIActionSimulator input;
        // The move is handled before the click, so the window under the pointer has seen the
        // pointer arrive.
        input.MouseMove(at);
        korr::testing::settle();
        input.MouseClick();
        korr::testing::settleUntil([&] { return shown.currentPage() == index; });
    }
    // The key goes to whichever window has the keyboard focus, so a test has to bring the focus to
    // the right place first.
    void press(int key)
    {
        wxUIActionSimulator input;
        input.Char(key);
        korr::testing::settle();
    }
    bool gone() const { return dialog() == nullptr; }
    // The close destroys the dialog at the next idle time.
    bool closesSoon()
    {
        return korr::testing::pumpUntil([&] {
            // Deletion of a destroyed dialog waits for idle time. Idle handling is run in each
            // round, because pumping events alone need not reach it.
            wxTheApp->ProcessIdle();
            return gone();
        });
    }

    korr::AppSettings& app = korr::AppSettings::instance();
    // Sends the machine-wide settings to the same folder that machineFolder() names, for as long
    // as the fixture lives. Without it commonFile() would not be where the save goes.
    const korr::UserSettings::MachineFolderScope machine{korr::testing::pathText(dir / "machine")};
    korr::UserSettingsWindows settingsWindows;
    korr::RunnableThread thread;
    // As start-up enters it, before the frame is made.
    const std::shared_ptr<void> registration = txcore::registerPreferencesWindow();
};

TEST_F(PreferencesDialogTest, OpensOnFourPagesWithNothingToApply)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_EQ(shown->GetTitle(), wxString("Preferences"));
    EXPECT_EQ(shown->GetEscapeId(), -3);
    EXPECT_FALSE(shown->applyButton()->IsEnabled());

    const wxListCtrl* list = shown->pageSelect();
    EXPECT_EQ(list->GetName(), "listCtrl");
    // Labels, pages and the page constants have to agree in order, since the dialog selects pages
    // by index and the list shows them by position.
    const std::vector<std::string> labels{"Port", "General", "Folders", "Colours"};
    const std::vector<wxWindow*> pages{shown->portPage(), shown->generalPage(), shown->folderPage(),
                                       shown->colourPage()};
    ASSERT_EQ(list->GetItemCount(), 4);
    ASSERT_EQ(shown->pages()->pageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->GetItemText(i).ToStdString(), labels[std::size_t(i)]);
        // Each list item carries its page's window as item data, so a page can be found from the
        // item without going by its label.
        EXPECT_EQ(reinterpret_cast<wxWindow*>(list->GetItemData(i)), pages[std::size_t(i)]);
        EXPECT_EQ(shown->pages()->indexOf(pages[std::size_t(i)]), i);
    }
    int width = 0;
    int height = 0;
    ASSERT_TRUE(list->GetImageList(wxIMAGE_LIST_NORMAL)->GetSize(0, width, height));
    EXPECT_EQ(wxSize(width, height), wxSize(48, 48));
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_NORMAL)->GetImageCount(), 4);
    // A first opening from the Preferences command shows the Port page.
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED),
              PreferencesDialog::kPortPage)
        << "the list shows the page shown";
    // SetUp removed the kept geometry, so this is the dialog's own first size, scaled for the
    // display.
    EXPECT_EQ(shown->GetSize(), gw::scaleByDpi(shown, 640, 640));

    const std::vector<std::pair<wxWindow*, std::string>> helped{
        {shown->pageSelect(), "pageSelect"},   {shown->pages(), "pages"},
        {shown->generalPage(), "pageGeneral"}, {shown->folderPage(), "pageFolderProperties"},
        {shown->colourPage(), "pageColour"},   {shown->portPage(), "pagePortSettings"},
        {shown->okButton(), "okButton"},       {shown->cancelButton(), "cancelButton"},
        {shown->applyButton(), "applyButton"}};
    for (const auto& [window, name] : helped)
        EXPECT_EQ(korr::helpIdOf(window), "PreferencesDialog/" + name);
    // The pages list the user settings: 31 general, 17 folder settings,
    // the theme's colours and gradients.
    EXPECT_EQ(shown->generalPage()->model().rowCount(), 31);
    EXPECT_EQ(shown->folderPage()->model().rowCount(), 17);
    EXPECT_EQ(shown->generalPage()->grid()->rowCount(), 31);
    // The number of colours and gradients depends on the theme, so it is only required to be above
    // zero.
    EXPECT_GT(shown->colourProperties()->model().rowCount(), 0);
    EXPECT_TRUE(shown->pages()->contains(shown->colourPage()));
    EXPECT_TRUE(shown->colourPage()->IsDescendant(shown->colourProperties()) ||
                shown->colourProperties()->GetParent() == shown->colourPage());
}

TEST_F(PreferencesDialogTest, CancelRestoresTheSettingsWithoutSaving)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    // The setting is changed past the dialog, so Apply can be enabled only if the dialog notices
    // changes in the settings themselves.
    app.user.setFontMinPtSize(9.0);
    korr::testing::settle();
    EXPECT_TRUE(shown->applyButton()->IsEnabled()) << "a settings change enables Apply";

    click(shown->cancelButton());
    EXPECT_TRUE(closesSoon());
    EXPECT_EQ(app.user.fontMinPtSize(), 0.0);
    EXPECT_FALSE(fs::exists(commonFile())) << "Cancel saves nothing";
}

TEST_F(PreferencesDialogTest, AGeneralPageEditIsUndoneByCancel)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    // The node belongs to the page's model, which goes with the dialog. It is therefore not used
    // after Cancel.
    korr::PropertyNode* node = shown->generalPage()->model().findNode(String("Grid Colour Mode"));
    ASSERT_NE(node, nullptr);
    korr::Property* mode = node->property.get();
    const int before = app.user.options().gridColourMode;
    mode->setValueText(String("None"));
    // Also makes sure that "None" was not the starting mode. Otherwise the comparison after Cancel
    // would hold without anything having been undone.
    ASSERT_NE(app.user.options().gridColourMode, before) << "the page writes through";
    korr::testing::settle();
    EXPECT_TRUE(shown->applyButton()->IsEnabled());
    click(shown->cancelButton());
    ASSERT_TRUE(closesSoon());
    EXPECT_EQ(app.user.options().gridColourMode, before);
}

// Apply has to renew the state that Cancel returns to: 0 becomes 9 and is applied, then 11, and
// Cancel goes back to 9 and not to 0.
TEST_F(PreferencesDialogTest, ApplySavesAndCancelThenUndoesOnlyTheLaterEdit)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    app.user.setFontMinPtSize(9.0);
    korr::testing::settle();
    click(shown->applyButton());
    EXPECT_FALSE(shown->applyButton()->IsEnabled()) << "nothing pending after Apply";
    EXPECT_TRUE(fs::exists(commonFile()));
    EXPECT_TRUE(fs::exists(dir / "user_settings.xml"));
    // A second settings object reads the file, so the 9 comes from disk and not from the settings
    // in memory.
    EXPECT_EQ(
        korr::UserSettings(korr::testing::pathText(dir / "user_settings.xml")).fontMinPtSize(), 9.0)
        << "the applied edit reached the file";

    app.user.setFontMinPtSize(11.0);
    korr::testing::settle();
    EXPECT_TRUE(shown->applyButton()->IsEnabled());
    click(shown->cancelButton());
    EXPECT_TRUE(closesSoon());
    EXPECT_EQ(app.user.fontMinPtSize(), 9.0);
}

TEST_F(PreferencesDialogTest, OkAppliesAndCloses)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    app.user.setFontMinPtSize(8.0);
    click(shown->okButton());
    EXPECT_TRUE(closesSoon());
    EXPECT_TRUE(fs::exists(commonFile()));
    // The dialog has gone without returning to the 0 it was opened with.
    EXPECT_EQ(app.user.fontMinPtSize(), 8.0);
}

// Compares three ways out in one test. Escape keeps the 7 and the dialog, Cancel returns from 12
// to 7, and the close box keeps 10. No file may have been written by the end, which covers all
// three.
TEST_F(PreferencesDialogTest, TheCloseBoxKeepsTheEditsAndEscapeOnlyHides)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    app.user.setFontMinPtSize(7.0);
    korr::testing::settle();

    // Escape: hidden, not destroyed, nothing restored.
    click(shown->pageSelect());
    press(WXK_ESCAPE);
    ASSERT_FALSE(gone());
    EXPECT_FALSE(shown->IsShown());
    EXPECT_EQ(app.user.fontMinPtSize(), 7.0);

    // Shown again, a new memento holds the edit: Cancel now keeps it.
    EXPECT_EQ(open(), shown);
    EXPECT_TRUE(shown->IsShown());
    app.user.setFontMinPtSize(12.0);
    click(shown->cancelButton());
    EXPECT_TRUE(closesSoon());
    EXPECT_EQ(app.user.fontMinPtSize(), 7.0);

    // The close box (the window manager's close request).
    shown = open();
    ASSERT_NE(shown, nullptr);
    app.user.setFontMinPtSize(10.0);
    // Asks for the close without forcing it, so the dialog's own close handling decides what
    // happens.
    shown->Close(false);
    EXPECT_TRUE(closesSoon());
    EXPECT_EQ(app.user.fontMinPtSize(), 10.0) << "the edit stays in effect";
    EXPECT_FALSE(fs::exists(commonFile())) << "and nothing was saved";
}

TEST_F(PreferencesDialogTest, ThePortPageKeepsItsEditsUntilApplied)
{
    PreferencesDialog* shown = run(txcore::cmd::setupConnection);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);
    txcore::PortSettingsPanel* port = shown->portPage();
    // Read from the stored settings and not from the page, so the later comparisons tell a choice
    // on the page from one that was saved.
    const int typeBefore = txcore::PortSettings(app.user).selectedType().value();

    // Advanced page, another transport from the list.
    port->showBasic(false);
    korr::testing::settle();
    auto* transports = port->transportList();
    ASSERT_GT(transports->count(), 1);
    // The list's choice as its selection change reports it.
    transports->setSelection(transports->find(port->ethernetPanel()));
    korr::testing::settle();
    EXPECT_TRUE(shown->applyButton()->IsEnabled()) << "a Port page change enables Apply";
    EXPECT_EQ(txcore::PortSettings(app.user).selectedType().value(), typeBefore)
        << "not stored before Apply";

    click(shown->cancelButton());
    EXPECT_TRUE(closesSoon());
    EXPECT_EQ(txcore::PortSettings(app.user).selectedType().value(), typeBefore);
}

// The Preferences command leaves an open dialog on its page, while the connection command turns it
// to the Port page.
TEST_F(PreferencesDialogTest, AnotherDemandKeepsOrChoosesThePage)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    clickPage(*shown, PreferencesDialog::kColoursPage);
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kColoursPage);
    EXPECT_EQ(shown->pages()->currentPage(), shown->colourPage());

    EXPECT_EQ(open(), shown) << "one dialog at a time";
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kColoursPage);
    EXPECT_EQ(run(txcore::cmd::setupConnection), shown);
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);

    // Pages beyond the list and windows that are no page change nothing.
    for (int index : {4, 5, 99}) {
        shown->selectPage(index);
        EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);
    }
    shown->selectPageWindow(shown->okButton());
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);
    shown->selectPageWindow(shown->folderPage());
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kFoldersPage);
    // Choosing a page from code also has to move the mark in the list, not just change the page
    // shown.
    EXPECT_EQ(shown->pageSelect()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED),
              PreferencesDialog::kFoldersPage);

    // A new dialog after the close starts on the Port page again.
    click(shown->cancelButton());
    ASSERT_TRUE(closesSoon());
    shown = open();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);
}

TEST_F(PreferencesDialogTest, TheStartPagesSettingsLinkShowsThePortPage)
{
    txcore::StartPageFrame* start = frame->showStartPage();
    ASSERT_NE(start, nullptr);
    korr::testing::settle();
    click(start->panel()->settingsLink());
    PreferencesDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);

    // Leaves the Port page, so the second use of the link has something to change.
    clickPage(*shown, PreferencesDialog::kGeneralPage);
    ASSERT_EQ(shown->currentPage(), PreferencesDialog::kGeneralPage);
    // Aside, as a user drags it off the link.
    shown->Move(start->GetScreenRect().GetRight() + 10, 0);
    korr::testing::settle();
    click(start->panel()->settingsLink());
    EXPECT_EQ(dialog(), shown);
    EXPECT_EQ(shown->currentPage(), PreferencesDialog::kPortPage);
    frame->closeStartPage();
}

TEST_F(PreferencesDialogTest, TheGeometryIsKeptWhenTheDialogGoes)
{
    PreferencesDialog* shown = open();
    ASSERT_NE(shown, nullptr);
    shown->SetSize(120, 90, 700, 600);
    korr::testing::settle();
    // Taken while the dialog still exists, to compare with the text it stores on closing.
    const String kept = gw::geometryText(shown);
    click(shown->cancelButton());
    ASSERT_TRUE(closesSoon());
    EXPECT_EQ(app.user.value(String(PreferencesDialog::kGeometryKey)).toString(), kept);

    shown = open();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetSize(), wxSize(700, 600)) << "the kept geometry, not the first size";
    const wxRect before = shown->GetRect();
    // An empty text changes nothing.
    shown->getSettingsProperties().front()->apply(korr::Variant(String()));
    EXPECT_EQ(shown->GetRect(), before);
}

TEST_F(PreferencesDialogTest, ActivatingAPortAppliesClosesAndConnects)
{
    PreferencesDialog* shown = run(txcore::cmd::setupConnection);
    ASSERT_NE(shown, nullptr);
    txcore::PortSettingsBasic* basic = shown->portPage()->basicPage();
    // The port list is filled by a search. Its rows are read once the page is no longer busy, or
    // the simulator might not be listed yet.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !basic->isBusy(); }));
    korr::testing::settle();
    int row = -1;
    const auto& ports = basic->visiblePorts().items();
    // The index among the visible ports is used as the grid row. Without a simulator it stays at
    // -1 and the test stops before selecting.
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i]->type == korr::PortSimulator)
            row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    basic->selectRow(row);
    korr::testing::settle();
    // Return activates the port only when the grid has the focus.
    basic->grid()->SetFocus();
    korr::testing::settle();
    press(WXK_RETURN);
    ASSERT_TRUE(closesSoon());
    EXPECT_TRUE(fs::exists(commonFile())) << "applied before the close";
    EXPECT_EQ(txcore::PortSettings(app.user).selectedType().value(), korr::PortSimulator);
    // The connection is made after the dialog has closed. The session may not exist at first,
    // hence the null check in the condition and the long limit.
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return frame->session() && frame->session()->isConnected(); },
        std::chrono::seconds(60)));
}

// The four pages as a user sees them, light and dark, at 100 % and 150 %
// (screenshots).
TEST_F(PreferencesDialogTest, PicturesOfThePages)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const char* const names[] = {"port", "general", "folders", "colours"};
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            // The theme and scale are set before the dialog is opened, and the dialog is closed
            // before they end. Each of the four rounds therefore builds a new dialog in its own
            // look.
            korr::testing::ThemeScope look(theme);
            korr::testing::DisplayScale display(scale);
            PreferencesDialog* shown = open();
            ASSERT_NE(shown, nullptr);
            // From the second round on the dialog opens with the geometry kept by the round
            // before. Its size still has to follow the present scale: 640 by 640 at 100 % and 960
            // by 960 at 150 %.
            EXPECT_EQ(shown->GetSize(), gw::scaleByDpi(shown, 640, 640));
            for (int page = 0; page < PreferencesDialog::kPageCount; ++page) {
                // The page is reached by a real click, so the picture also shows the list with the
                // matching item selected.
                clickPage(*shown, page);
                ASSERT_EQ(shown->currentPage(), page);
                korr::testing::settle(5, korr::testing::Round::YieldPendingIdle);
                wxBitmap bitmap;
                gw::renderWindowToBitmap(shown, bitmap);
                const std::string name = std::string("preferences-") + names[page] + "-" +
                                         (theme ? "dark" : "light") + "-" + std::to_string(scale) +
                                         ".png";
                EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                    korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG))
                    << name;
            }
            click(shown->cancelButton());
            // The old dialog has to be gone, or the next open() would show it again instead of
            // making a new one.
            ASSERT_TRUE(closesSoon());
        }
}

} // namespace preferences_dialog_test
