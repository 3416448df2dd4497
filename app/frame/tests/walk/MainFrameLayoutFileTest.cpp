// The layout file panel on the real frame, connected to the simulated ECU:
// "Open Layout" offers the layout browser, whose Browse page previews the
// chosen file in the panel (its ECU, date, version cut to three parts,
// notes and contents tree); pictures in both themes at 100 and 150 %.
#include "app/frame/AppMainFrame.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/layout_model/LayoutFileInfoPanel.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mainframelayoutfiletest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// The rows of the contents tree depth first, two blanks a level.
std::string rows(txcore::LayoutFileInfoPanel::ContentsModel& model,
                 const korr::ModelIndex& parent = korr::ModelIndex::root(), int depth = 0)
{
    std::string out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const korr::ModelIndex index = model.index(r, 0, parent);
        // A row at depth 1 gets two blanks, so the component "fuel grid" under the tab "Fuel"
        // becomes "  fuel grid" and a line break.
        out += std::string(std::size_t(depth) * 2, ' ') +
               model.text(index, korr::DisplayRole).toUtf8() + "\n";
        // The children go in straight after their parent and before its next sibling. The
        // recursion ends at a row for which rowCount() is 0.
        out += rows(model, index, depth + 1);
    }
    return out;
}

class MainFrameLayoutFileTest : public walkframe::SimulatedFrameTest
{
protected:
    fs::path writeLayout()
    {
        // The layout covers the cases the contents tree has to show: a tab with two titled
        // components, a tab with no work page, and a wizard, which stands outside the tabs.
        const fs::path path = dir / "Cruise.simtest.qxt";
        std::ofstream(path) << "<template txversion=\"4.0.2.9\" timestamp=\"133000000000000000\">"
                               "<notes>Cruise fuel and ignition, from the road test.</notes>"
                               "<tabs><tab name=\"Fuel\" current_tab=\"current_tab\"><workpage>"
                               "<component><info title=\"fuel grid\"/></component>"
                               "<component><info title=\"fuel graph\"/></component></workpage>"
                               "</tab><tab name=\"Ignition\"/></tabs>"
                               "<wizards><wizard title=\"Idle setup\"/></wizards></template>";
        return path;
    }
};

TEST_F(MainFrameLayoutFileTest, OpenLayoutPreviewsTheChosenFileInBothThemesAtTwoScales)
{
    ASSERT_TRUE(connectByToolBar());
    // Kept as text in the form that is later compared with the path in the browser's fileInfo().
    const String layout = korr::testing::pathText(writeLayout());
    gw::Action* open = frame->actions()->find("actions/openLayout");
    ASSERT_NE(open, nullptr);
    // Each picture at the browser's first size: the geometry one run keeps
    // is not the next one's.
    String statePath;
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Both scopes are in force before the action opens the browser and end with the pass,
            // so each of the four combinations starts from the same ground.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            int browsers = 0;
            runner.reset();
            // The handler captures this pass's counter by reference, so each pass installs a new
            // one in place of the last.
            runner.emplace([&](wxDialog& dialog) {
                auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog);
                // An ASSERT returns without a value and cannot be used in a lambda that returns
                // int. The check is therefore an EXPECT followed by an explicit return, which
                // keeps the null pointer from being used below.
                EXPECT_NE(browser, nullptr) << dialog.GetTitle().utf8_string();
                if (!browser)
                    return int(wxID_CANCEL);
                ++browsers;
                statePath = browser->stateFilePath();
                EXPECT_EQ(browser->GetTitle(), "Open Layout");
                browser->Move(0, 0);
                browser->Show();
                browser->previewFile(layout);
                // previewFile() is not taken to be finished when it returns: the path has to be
                // the requested one and the loading over before the panel is read.
                EXPECT_TRUE(korr::testing::pumpUntil(
                    [&] { return browser->fileInfo().path == layout && !browser->previewBusy(); }));
                txcore::LayoutFileInfoPanel* panel = browser->infoPanel();
                EXPECT_EQ(panel->versionText(), "4.0.2");
                EXPECT_FALSE(panel->dateText().empty());
                // Compared with the browser's own information and not with a fixed text, so the
                // check holds whatever name the ECU is shown under.
                EXPECT_EQ(panel->ecuText(), browser->fileInfo().ecuDisplayName());
                EXPECT_EQ(panel->notesText()->text(),
                          "Cruise fuel and ignition, from the road test.");
                // Tabs and wizards share the top level, tabs first. "Ignition" has no components
                // and so no rows under it.
                EXPECT_EQ(rows(panel->contents()), "Fuel\n"
                                                   "  fuel grid\n"
                                                   "  fuel graph\n"
                                                   "Ignition\n"
                                                   "Idle setup\n");
                // Layout and painting must be done before the capture, or the picture and the
                // label check below would see a half-drawn panel.
                korr::testing::settleUntil([&] { return !gw::layoutPending(browser); });
                korr::testing::settle(5, korr::testing::Round::Yield);
                const wxImage shot = gw::captureScreen(panel->GetScreenRect());
                EXPECT_TRUE(shot.IsOk());
                shot.SaveFile(
                    korr::testing::screenshotPath("layout-file-panel-walk-" + look + ".png")
                        .string(),
                    wxBITMAP_TYPE_PNG);
                // The same image that was saved is checked, so a failure here can be looked up in
                // the picture file.
                korr::testing::expectLabelsRead(shot, panel);
                browser->Hide();
                return int(wxID_CANCEL);
            });
            // Runs before the trigger, while statePath still names the file of the previous pass;
            // the handler sets it again when the browser opens.
            if (!statePath.empty())
                fs::remove(fs::path(statePath.toUtf8()));
            gw::ActionEventArgs args;
            args.action = open;
            open->trigger(args);
            korr::testing::pumpEvents();
            // Exactly one browser per trigger. At 0 none of the checks in the handler would have
            // run.
            EXPECT_EQ(browsers, 1);
        }
}

} // namespace mainframelayoutfiletest
