// The file browser's tool bar on the real frame, connected to the simulated
// ECU: "Open Layout" offers the layout browser, whose Browse page carries
// the tool bar; a favourite added there is a place and a link file, and
// removing it takes both away again. Pictures in both themes at 100 and
// 150 %.
#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FileBrowserToolBar.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textdlg.h>

#include <filesystem>
#include <string>

namespace mainframefilebrowserfavouritestest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// Extends the simulated-frame fixture with a way to fire tool bar commands by label. The test runs
// each look in turn: it installs a dialog handler, triggers "Open Layout", and does all its work
// inside that handler while the layout browser is open. Adding a favourite opens a second dialog,
// so the same handler is entered again from within itself.
class MainFrameFileBrowserFavouritesTest : public walkframe::SimulatedFrameTest
{
protected:
    // Goes through the shared action handler, so no mouse position is needed. The ASSERT leaves
    // only this helper; the calling test runs on after a failure.
    static void click(txcore::FileBrowserToolBar& bar, const char* label)
    {
        gw::Action* action = bar.action(String(label));
        ASSERT_NE(action, nullptr) << label;
        gw::ActionEventArgs args;
        args.action = action;
        gw::ActionHandler::instance().trigger(args);
    }
};

TEST_F(MainFrameFileBrowserFavouritesTest, AFavouriteIsAPlaceAndALinkFileUntilRemoved)
{
    ASSERT_TRUE(connectByToolBar());
    const fs::path maps = dir / "Road maps";
    fs::create_directories(maps);
    gw::Action* open = frame->actions()->find("actions/openLayout");
    ASSERT_NE(open, nullptr);
    // Every pass expects exactly one favourite after adding, so a pass has to remove its own
    // before the next one starts.
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            // Names the pass in traces and in the picture's file name: mode 1 at scale 150 gives
            // "dark-150".
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            int browsers = 0;
            String statePath;
            runner.reset();
            // Captures this pass's locals by reference, so each pass installs a handler of its
            // own. It returns an int, which rules out ASSERT; failed checks use EXPECT and an
            // early return instead.
            runner.emplace([&](wxDialog& dialog) {
                if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(&dialog)) {
                    EXPECT_EQ(prompt->GetTitle(), "TXv4 - Add Favourite");
                    EXPECT_EQ(prompt->GetValue(), "Road maps");
                    // The prompt suggests the folder's name. Typing a different one shows that the
                    // later checks see the entered text, not the folder name.
                    prompt->SetValue("Road");
                    return int(wxID_OK);
                }
                auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog);
                EXPECT_NE(browser, nullptr) << dialog.GetTitle().utf8_string();
                if (!browser)
                    return int(wxID_CANCEL);
                ++browsers;
                // Copied out here because the clean-up after the dialog has run still needs the
                // path.
                statePath = browser->stateFilePath();
                txcore::FileBrowserToolBar* bar = browser->browserToolBar();
                txcore::FileBrowserPanel* panel = browser->fileBrowser();
                EXPECT_NE(bar, nullptr);
                if (!bar)
                    return int(wxID_CANCEL);
                browser->Move(0, 0);
                browser->selectBrowsePage();
                browser->Show();
                panel->setFolder(korr::testing::pathText(maps));
                txcore::FilePlacesModel& places = panel->places()->places();
                // The model may already hold places, so the checks compare against this count and
                // not against fixed numbers.
                const int before = places.count();

                // The name prompt opens and is answered during this call, so the favourite can be
                // checked on the next line.
                click(*bar, "Add Favourite");
                EXPECT_EQ(bar->favourites().count(), 1);
                EXPECT_EQ(places.count(), before + 1);
                EXPECT_EQ(places.at(places.count() - 1)->displayName(), "Road");
                // With no favourite the path is empty, and the file check below fails in place of
                // at(0) reading an empty list.
                const fs::path link(bar->favourites().count() > 0
                                        ? bar->favourites().at(0).linkFile.toUtf8()
                                        : std::string());
                EXPECT_TRUE(fs::is_regular_file(link));
                EXPECT_EQ(link.parent_path().filename(), "layouts");
                EXPECT_EQ(bar->favouriteSelector()->GetStringSelection(), "Road");

                // The picture is taken from the screen, so the layout must have finished and the
                // window been painted first.
                korr::testing::settleUntil([&] { return !gw::layoutPending(browser); });
                korr::testing::settle(5, korr::testing::Round::Yield);
                const wxImage shot = gw::captureScreen(browser->GetScreenRect());
                EXPECT_TRUE(shot.IsOk());
                shot.SaveFile(
                    korr::testing::screenshotPath("file-browser-favourite-walk-" + look + ".png")
                        .string(),
                    wxBITMAP_TYPE_PNG);

                click(*bar, "Remove Favourite");
                EXPECT_EQ(bar->favourites().count(), 0);
                EXPECT_EQ(places.count(), before);
                // Uses the path saved before the removal, as the favourite that held it is gone.
                EXPECT_FALSE(fs::exists(link));
                browser->Hide();
                return int(wxID_CANCEL);
            });
            gw::ActionEventArgs args;
            args.action = open;
            open->trigger(args);
            korr::testing::pumpEvents();
            EXPECT_EQ(browsers, 1);
            // statePath stays empty if the handler never reached the browser. Otherwise the file
            // is deleted, so that one pass's saved state does not carry into the next.
            if (!statePath.empty())
                fs::remove(fs::path(statePath.toUtf8()));
        }
}

} // namespace mainframefilebrowserfavouritestest
