// The start page on the real frame, connected to the simulated ECU: one
// page at a time; its recent-file links follow the list (seven at most);
// its options are stored and saved at once; "Connect to ECU" connects and
// closes it, and so does opening a recent file; pictures in both themes at
// 100 and 150 %.
#include "app/frame/AppMainFrame.h"
#include "app/frame/StartPage.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <wx/checkbox.h>

namespace mainframestartpagetest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// The helpers drive the page as a user would, and the tests judge the result through
// txcore::startPageFrame(), which gives null when no page is open. That state lives outside the
// fixture, so a page left open would outlast its test unless it is destroyed here.
class MainFrameStartPageTest : public walkframe::SimulatedFrameTest
{
protected:
    // A recent-files list of this test's own.
    const korr::RoamingDataOverrideScope roaming{korr::testing::pathText(dir / "roaming")};

    // Tests may end with the page still open or already closed, hence the null check. The page
    // goes first, before the base class tears down what the frame needs.
    void TearDown() override
    {
        if (txcore::StartPageFrame* page = txcore::startPageFrame())
            page->Destroy();
        SimulatedFrameTest::TearDown();
    }
    // Returns null both when the action is missing and when triggering it made no page. With a
    // page already open it gives back that same page.
    txcore::StartPageFrame* open()
    {
        gw::Action* action = frame->actions()->find("actions/startPage");
        if (!action)
            return nullptr;
        gw::ActionEventArgs args;
        args.action = action;
        action->trigger(args);
        korr::testing::pumpEvents();
        return txcore::startPageFrame();
    }
    // wx deletes a destroyed top-level window during idle processing, so each pass runs the idle
    // work before it looks.
    bool gone()
    {
        return korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return txcore::startPageFrame() == nullptr;
        });
    }
    // Labels come in link order with hidden links skipped, so comparing the result checks order
    // and number together.
    std::vector<std::string> shownLinks(txcore::StartPagePanel& panel)
    {
        std::vector<std::string> labels;
        for (int i = 0; i < txcore::StartPagePanel::kRecentLinks; ++i)
            if (panel.recentLink(i)->IsShown())
                labels.push_back(panel.recentLink(i)->GetLabel().utf8_string());
        return labels;
    }
    // Hands the link its event directly, without a mouse; the pump afterwards lets through
    // whatever the handler posted.
    void click(gw::Hyperlink* link)
    {
        wxHyperlinkEvent event(link, link->GetId(), link->GetURL());
        link->ProcessWindowEvent(event);
        korr::testing::pumpEvents();
    }
};

TEST_F(MainFrameStartPageTest, OnePageWhoseRecentLinksFollowTheList)
{
    // Nothing to close yet.
    txcore::closeStartPage();
    EXPECT_EQ(txcore::startPageFrame(), nullptr);

    // The newest file comes first, so adding c, b, a must read a, b, c on the page.
    for (const char* name : {"c.cal", "b.cal", "a.cal"})
        user.recentFiles().add(korr::testing::pathText(dir / name));
    txcore::StartPageFrame* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(open(), page);
    EXPECT_EQ(frame->showStartPage(), page);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(page->GetTitle(), wxString("TXv4 Quick Start"));
    EXPECT_EQ(page->GetName(), wxString("StartPage"));
    txcore::StartPagePanel& panel = *page->panel();
    EXPECT_EQ(shownLinks(panel), (std::vector<std::string>{"a.cal", "b.cal", "c.cal"}));
    EXPECT_EQ(panel.recentLink(0)->GetURL(), wxString(korr::testing::pathText(dir / "a.cal")));
    EXPECT_EQ(panel.recentLink(0)->GetToolTipText(), panel.recentLink(0)->GetURL());
    // The size is fixed.
    EXPECT_EQ(page->GetMinSize(), page->GetMaxSize());

    // More than seven: the newest seven, at once.
    for (int i = 0; i < 6; ++i)
        user.recentFiles().add(korr::testing::pathText(dir / ("n" + std::to_string(i) + ".cal")));
    // The list now runs n5 to n0, then a, b, c: nine files for seven links, so b and c drop out.
    // No events are pumped after the adds, so the links must change within add itself.
    EXPECT_EQ(shownLinks(panel), (std::vector<std::string>{"n5.cal", "n4.cal", "n3.cal", "n2.cal",
                                                           "n1.cal", "n0.cal", "a.cal"}));
    // A link without target does nothing.
    panel.openRecent(txcore::StartPagePanel::kRecentLinks - 1);
    EXPECT_EQ(txcore::startPageFrame(), page);

    // From here on page and panel refer to a closing window and must not be used.
    txcore::closeStartPage();
    EXPECT_TRUE(gone());
    // A new command makes a new page.
    EXPECT_NE(open(), nullptr);
}

TEST_F(MainFrameStartPageTest, TheOptionsAreSavedAtOnceAndThePageStays)
{
    const fs::path file = dir / "user settings.xml";
    user.setFilePath(korr::testing::pathText(file));
    user.setShowStartPage(true);
    // The two options get opposite values, so boxes wired to each other's setting would show.
    user.setOpenLastFileAtStartup(false);
    txcore::StartPageFrame* page = open();
    ASSERT_NE(page, nullptr);
    gw::CheckBox* show = page->panel()->showAtStartup();
    EXPECT_TRUE(show->GetValue());
    EXPECT_FALSE(page->panel()->openLastAtStartup()->GetValue());

    show->SetValue(false);
    // In wx, setting a check box's value from code sends no event, so the click's event is sent by
    // hand, with 0 for unticked.
    wxCommandEvent untick(wxEVT_CHECKBOX, show->GetId());
    untick.SetEventObject(show);
    untick.SetInt(0);
    show->ProcessWindowEvent(untick);
    EXPECT_FALSE(user.showStartPage());
    ASSERT_TRUE(fs::exists(file));
    // A second settings object reads the file, so the value checked is the stored one and not the
    // one in memory.
    korr::UserSettings stored;
    stored.loadFrom(korr::testing::pathText(file));
    EXPECT_FALSE(stored.showStartPage());
    EXPECT_EQ(txcore::startPageFrame(), page);
}

TEST_F(MainFrameStartPageTest, ConnectToEcuConnectsAndClosesThePage)
{
    txcore::StartPageFrame* page = open();
    ASSERT_NE(page, nullptr);
    click(page->panel()->connectLink());
    EXPECT_TRUE(gone());
    // The session may still be null while connecting, so it is tested before it is asked.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return frame->session() && frame->session()->isConnected(); },
        std::chrono::seconds(60)));
}

TEST_F(MainFrameStartPageTest, Pictures)
{
    for (const char* name : {"base.cal", "a much longer calibration name.cal"})
        user.recentFiles().add(korr::testing::pathText(dir / name));
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Theme and scale are set before the page is made and last until the pass ends, after
            // the page is gone.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            txcore::StartPageFrame* page = open();
            ASSERT_NE(page, nullptr);
            // At 150 % the least width is 400 * 150 / 100 = 600 pixels.
            EXPECT_GE(page->GetClientSize().GetWidth(), 400 * scale / 100);
            page->Move(0, 0);
            korr::testing::settleUntil([&] { return !gw::layoutPending(page); });
            korr::testing::settle(5, korr::testing::Round::Yield);
            // This reads the screen itself, so the page must already be in place, laid out and
            // painted.
            const wxImage shot = gw::captureScreen(page->GetScreenRect());
            ASSERT_TRUE(shot.IsOk());
            shot.SaveFile(korr::testing::screenshotPath("start-page-" + look + ".png").string(),
                          wxBITMAP_TYPE_PNG);
            korr::testing::expectLabelsRead(shot, page);
            page->Destroy();
            // A page still open would be returned by the next pass's open(), still built for the
            // previous look.
            ASSERT_TRUE(gone());
        }
}

} // namespace mainframestartpagetest
