// What the real main frame shows follows what happened, connected to the
// simulated ECU: the title after edits, File > Save As, Edit > Undo, File >
// Save and an opened file; Connect and Disconnect taking turns in the menu
// and on the tool bar; File > Open Calibration cancelled leaves the
// connection; the PC logging pane and the logging commands following a page
// the frame did not open itself (as a layout makes it); Toggle Freeze
// Channels checked and shown in its pane.
#include "app/calibration_tools/CalBrowser.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/settings/CalBrowserSettings.h"
#include "app/status_panes/StatePanes.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/TabPage.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <string>

namespace mainframeshownstatetest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

class MainFrameShownStateTest : public walkframe::SimulatedFrameTest
{
protected:
    wxMenuItem* menuItem(const char* menuLabel, const char* id) const
    {
        wxMenu* menu = menuLabelled(menuLabel);
        gw::Action* action = frame->actions()->find(id);
        return menu && action ? menu->FindItem(action->id()) : nullptr;
    }
    // Chooses the command's item as a click does; the item must be enabled.
    void choose(const char* menuLabel, const char* id)
    {
        wxMenuItem* item = menuItem(menuLabel, id);
        ASSERT_NE(item, nullptr) << id << " is not in " << menuLabel;
        ASSERT_TRUE(item->IsEnabled()) << id << " is disabled";
        menuLabelled(menuLabel)->SendEvent(item->GetId());
        korr::testing::pumpEvents();
    }
    // The command's menu item, and its tool when it has one, settle to the
    // state (the idle time's refresh and the deferred update run).
    bool settlesEnabled(const char* menuLabel, const char* id, bool enabled)
    {
        gw::Action* action = frame->actions()->find(id);
        return action && korr::testing::pumpUntil(
                             [&] {
                                 wxTheApp->ProcessIdle();
                                 wxMenuItem* item = menuItem(menuLabel, id);
                                 wxAuiToolBar* bar = frame->toolBar();
                                 const bool tool = !bar || !bar->FindTool(action->id()) ||
                                                   bar->GetToolEnabled(action->id()) == enabled;
                                 return action->isEnabled() == enabled && item &&
                                        item->IsEnabled() == enabled && tool;
                             },
                             std::chrono::seconds(30));
    }
    std::string title() const { return frame->GetTitle().utf8_string(); }
    static bool startsWith(const std::string& text, const std::string& start)
    {
        return text.rfind(start, 0) == 0;
    }
    // The title settles to begin with `start`.
    bool titleStartsWith(const std::string& start)
    {
        return korr::testing::pumpUntil([&] { return startsWith(title(), start); },
                                        std::chrono::seconds(30));
    }
    String fileName() const
    {
        return String::fromUtf8(
            fs::path(frame->mediator()->fileName().toStdWString()).filename().string());
    }
    txcore::PcLoggingStatePane* loggingPane() const
    {
        for (txcore::StatePane* pane : frame->statusBar()->panes())
            if (auto* logging = dynamic_cast<txcore::PcLoggingStatePane*>(pane))
                return logging;
        return nullptr;
    }
    void writeTrim(double value)
    {
        vellora::Parameter* trim = frame->ecu()->vdf()->findParameter(String("trim"), false, true);
        ASSERT_NE(trim, nullptr);
        ASSERT_TRUE(
            trim->writeRaw(vellora::Var::ofDouble(value), vellora::SiteIndex{}, 0, frame->ecu()));
    }
};

TEST_F(MainFrameShownStateTest, TheTitleFollowsEditsSaveAsUndoSaveAndAnOpenedFile)
{
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "roaming"));
    const fs::path base = dir / "cals";
    fs::create_directories(base);
    user.folders().baseCal = korr::testing::pathText(base);
    user.folders().lastCal = korr::testing::pathText(base);
    korr::CalBrowserSettings::setUseEcuFolders(false);
    korr::CalBrowserSettings::setUseVersionFolders(false);
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(titleStartsWith("Untitled ")) << title();
    EXPECT_NE(title().find(" - TXv4 "), std::string::npos) << title();

    writeTrim(9);
    EXPECT_TRUE(titleStartsWith("[Modified] Untitled ")) << title();

    // File > Save As through the calibration browser: the title names the
    // file and the mark goes.
    runner.reset();
    runner.emplace([](wxDialog& dialog) {
        auto* browser = dynamic_cast<txcore::CalBrowser*>(&dialog);
        if (!browser)
            return dynamic_cast<wxMessageDialogBase*>(&dialog) ? int(wxID_YES) : int(wxID_CANCEL);
        browser->setFileName(String("shown"));
        browser->accept();
        return browser->GetReturnCode();
    });
    choose("&File", "actions/saveCalibrationAs");
    ASSERT_FALSE(frame->mediator()->fileName().empty());
    const std::string saved = fileName().toUtf8();
    EXPECT_TRUE(startsWith(saved, "shown")) << saved;
    EXPECT_TRUE(titleStartsWith(saved + " - ")) << title();

    // Edit > Undo changes the calibration again; File > Save clears the mark.
    choose("&Edit", "actions/undo");
    EXPECT_TRUE(titleStartsWith("[Modified] " + saved + " - ")) << title();
    choose("&File", "actions/saveCalibration");
    EXPECT_TRUE(titleStartsWith(saved + " - ")) << title();

    // Another file opened (dropped on the frame) names the title.
    const fs::path other = base / "other.cal";
    fs::copy_file(fs::path(frame->mediator()->fileName().toStdWString()), other);
    frame->openFiles({korr::testing::pathText(other)});
    korr::testing::runPendingCalls();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return frame->mediator()->fileName() == korr::testing::pathText(other); },
        std::chrono::seconds(30)));
    EXPECT_TRUE(titleStartsWith("other.cal - ")) << title();
    frame->mediator()->setModified(false);
}

TEST_F(MainFrameShownStateTest, ConnectAndDisconnectTakeTurnsInTheMenuAndOnTheToolBar)
{
    EXPECT_TRUE(settlesEnabled("EC&U", "actions/connect", true));
    EXPECT_TRUE(settlesEnabled("EC&U", "actions/disconnect", false));
    ASSERT_TRUE(connectByToolBar());
    EXPECT_TRUE(settlesEnabled("EC&U", "actions/connect", false));
    EXPECT_TRUE(settlesEnabled("EC&U", "actions/disconnect", true));
    choose("EC&U", "actions/disconnect");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !frame->session()->isConnected() && !frame->mediator()->isDisconnecting();
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(settlesEnabled("EC&U", "actions/connect", true));
    EXPECT_TRUE(settlesEnabled("EC&U", "actions/disconnect", false));
}

TEST_F(MainFrameShownStateTest, OpenCalibrationCancelledLeavesTheConnection)
{
    ASSERT_TRUE(connectByToolBar());
    int browsers = 0;
    bool connectedWhileChoosing = false;
    runner.reset();
    runner.emplace([&](wxDialog& dialog) {
        if (dynamic_cast<txcore::CalBrowser*>(&dialog)) {
            ++browsers;
            connectedWhileChoosing = frame->session()->isConnected();
        }
        return int(wxID_CANCEL);
    });
    choose("&File", "actions/openCalibration");
    korr::testing::runPendingCalls();
    EXPECT_EQ(browsers, 1);
    EXPECT_TRUE(connectedWhileChoosing);
    EXPECT_TRUE(frame->session()->isConnected());
    EXPECT_FALSE(frame->mediator()->isDisconnecting());
    EXPECT_TRUE(settlesEnabled("EC&U", "actions/disconnect", true));
}

// The page made as a layout makes it (the view registry's factory), not by
// the frame's command: its states still reach the status bar and the
// commands, which follow them as the page's own buttons do.
TEST_F(MainFrameShownStateTest, ThePcLoggingPaneAndCommandsFollowAPageTheFrameDidNotOpen)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents, nullptr);
    ASSERT_EQ(txcore::PCLoggingPanel::instance(), nullptr);
    txcore::PCLoggingPanel* page = txcore::PCLoggingPanel::obtain(documents);
    documents->addPage(gw::TabPage::ofWindow(page), String("PC Logging"), gw::Icon(), false);
    page->setSession(frame->session());
    const fs::path logs = dir / "logs";
    fs::create_directories(logs);
    ASSERT_TRUE(page->setFolder(korr::testing::pathText(logs)));
    ASSERT_TRUE(page->appendChannel(String("trim")));

    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingStart", true));
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingStop", false));
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingAddMarker", false));
    ASSERT_NE(loggingPane(), nullptr);
    EXPECT_EQ(loggingPane()->look().text, "PC Logging OFF");

    choose("&Logging", "actions/pcLoggingStart");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return page->controls()->state == txcore::PCLoggingStarted; }));
    EXPECT_EQ(loggingPane()->look().text, "PC Logging ON");
    EXPECT_TRUE(loggingPane()->look().highlighted);
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingStart", false));
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingStop", true));
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingAddMarker", true));

    choose("&Logging", "actions/pcLoggingStop");
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return page->controls()->state == txcore::PCLoggingStopped; }));
    if (txcore::PCLoggingCompleteDialog* complete = page->completeDialog())
        complete->Destroy();
    EXPECT_EQ(loggingPane()->look().text, "PC Logging OFF");
    EXPECT_FALSE(loggingPane()->look().highlighted);
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingStart", true));
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingStop", false));
    EXPECT_TRUE(settlesEnabled("&Logging", "actions/pcLoggingAddMarker", false));
    korr::testing::runPendingCalls();
}

// Tools > Toggle Freeze Channels and the freeze pane's double click: the
// ECU object's flag, the item's check mark and the pane's look go together.
TEST_F(MainFrameShownStateTest, FreezeChecksItsCommandAndLightsItsPane)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::FreezeStatePane* pane = frame->statusBar()->freezePane();
    ASSERT_NE(pane, nullptr);
    const auto shows = [&](bool frozen) {
        return korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            wxMenuItem* item = menuItem("&Tools", "actions/toggleFreeze");
            return item && item->IsCheckable() && item->IsChecked() == frozen &&
                   frame->ecu()->isFrozen() == frozen && pane->frozen() == frozen &&
                   pane->look().highlighted == frozen &&
                   korr::String(pane->GetToolTipText()) ==
                       txcore::FreezeStatePane::toolTipFor(
                           frozen, frame->actions()->find("actions/toggleFreeze")->shortcutText());
        });
    };
    EXPECT_TRUE(shows(false));
    choose("&Tools", "actions/toggleFreeze");
    EXPECT_TRUE(shows(true));
    choose("&Tools", "actions/toggleFreeze");
    EXPECT_TRUE(shows(false));

    // The pane's double click toggles the flag.
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "double click freezes" : "double click releases");
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(shows(frozen));
    }
}

} // namespace mainframeshownstatetest
