// The layout browser on the real frame, connected to the simulated ECU:
// "Open Layout" shows it; on its Browse page a file chosen in the list is
// previewed beside it, a missing name is refused with "Selected file does
// not exist." and the browser stays, and the browser as a whole is pictured
// with its preview in both themes at 100 and 150 %.
#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/layout_model/LayoutFileInfoPanel.h"
#include "core/runtime/shell/ShellPath.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/FileListGrid.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

namespace mainframelayoutbrowsertest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// The texts a message box shows: the system's box's message, or the labels
// of the program's own box (the dark theme's).
std::string boxText(wxDialog& dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
        return box->GetMessage().utf8_string();
    std::string out;
    // The lambda is held in a std::function because it calls itself by name for the children of
    // each child.
    std::function<void(wxWindow&)> walk = [&](wxWindow& window) {
        for (wxWindow* child : window.GetChildren()) {
            // Labels are joined in child order with nothing between them, so a caller should look
            // for a piece of the text with find() and not compare the whole.
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                out += label->GetLabel().utf8_string();
            walk(*child);
        }
    };
    walk(dialog);
    return out;
}

class MainFrameLayoutBrowserTest : public walkframe::SimulatedFrameTest
{
protected:
    // Writes two layouts into one folder and returns the path of the second. Their notes differ,
    // so the notes text in the preview tells which of the two was read. Each stream is a temporary
    // that closes at the end of its statement, so both files are complete on return.
    fs::path writeLayouts()
    {
        const fs::path folder = dir / "my layouts";
        // An ofstream creates no folders, so without this both writes would fail silently.
        fs::create_directories(folder);
        std::ofstream(folder / "Idle.simtest.qxt")
            << "<template txversion=\"4.0.2.9\" timestamp=\"132000000000000000\">"
               "<notes>Idle only.</notes><tabs><tab name=\"Idle\"/></tabs></template>";
        const fs::path path = folder / "Cruise.simtest.qxt";
        std::ofstream(path) << "<template txversion=\"4.0.2.9\" timestamp=\"133000000000000000\">"
                               "<notes>Cruise fuel and ignition, from the road test.</notes>"
                               "<tabs><tab name=\"Fuel\" current_tab=\"current_tab\"><workpage>"
                               "<component><info title=\"fuel grid\"/></component>"
                               "</workpage></tab><tab name=\"Ignition\"/></tabs></template>";
        return path;
    }
};

TEST_F(MainFrameLayoutBrowserTest, TheBrowsePagePreviewsTheChosenFileAndRefusesAMissingOne)
{
    ASSERT_TRUE(connectByToolBar());
    const fs::path file = writeLayouts();
    const String layout = korr::testing::pathText(file);
    gw::Action* open = frame->actions()->find("actions/openLayout");
    ASSERT_NE(open, nullptr);
    // Declared outside the loops because the dialog handler fills it in one pass and the next pass
    // uses it to remove that pass's state file.
    String statePath;
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Theme and scale are set before the action is triggered, so the browser is built
            // under them, and both end with the pass.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            int browsers = 0;
            std::vector<std::string> messages;
            runner.reset();
            // One handler answers both kinds of dialog. The refusal box comes up inside accept(),
            // while the handler is still busy with the browser, so it is entered a second time and
            // takes the branch below, which keeps the text and answers OK.
            runner.emplace([&](wxDialog& dialog) {
                auto* browser = dynamic_cast<txcore::LayoutFileBrowser*>(&dialog);
                if (!browser) {
                    messages.push_back(boxText(dialog));
                    return int(wxID_OK);
                }
                ++browsers;
                statePath = browser->stateFilePath();
                browser->Move(0, 0);
                browser->Show();
                browser->selectBrowsePage();
                txcore::FileBrowserPanel* files = browser->fileBrowser();
                files->setFolder(korr::testing::pathText(file.parent_path()));
                // What the list reports when the user clicks the file.
                files->fileList()->selectionPath.emit(korr::ShellPath::fromPath(layout));
                EXPECT_EQ(files->fileName(), "Cruise.simtest.qxt");
                // The preview is filled some time after the selection. The path shows that the
                // information belongs to this file, and previewBusy() that nothing is still being
                // loaded; the checks on the panel need both.
                EXPECT_TRUE(korr::testing::pumpUntil(
                    [&] { return browser->fileInfo().path == layout && !browser->previewBusy(); }));
                EXPECT_EQ(browser->infoPanel()->notesText()->text(),
                          "Cruise fuel and ignition, from the road test.");
                EXPECT_GT(files->places()->places().count(), 0);

                // The picture is taken from the screen, so pending layout and painting have to
                // finish first.
                korr::testing::settleUntil([&] { return !gw::layoutPending(browser); });
                korr::testing::settle(5, korr::testing::Round::Yield);
                const wxImage shot = gw::captureScreen(browser->GetScreenRect());
                EXPECT_TRUE(shot.IsOk());
                shot.SaveFile(
                    korr::testing::screenshotPath("layout-browser-walk-" + look + ".png").string(),
                    wxBITMAP_TYPE_PNG);
                // The label check uses a second capture limited to the information panel, as the
                // first one covers the whole browser.
                korr::testing::expectLabelsRead(
                    gw::captureScreen(browser->infoPanel()->GetScreenRect()), browser->infoPanel());

                // A name of no file: refused, the browser stays.
                browser->SetReturnCode(0);
                files->setFileName(String("Missing.simtest.qxt"));
                browser->accept();
                EXPECT_EQ(messages.size(), 1u);
                // An EXPECT does not stop the test, so messages may be empty here and messages[0]
                // has to be guarded. In that case both sides are npos and the check fails as it
                // should.
                EXPECT_NE(messages.empty() ? std::string::npos
                                           : messages[0].find("Selected file does not exist."),
                          std::string::npos)
                    << (messages.empty() ? "" : messages[0]);
                // Ending a dialog stores its result as the return code. The code was set to 0
                // before accept(), so finding 0 again shows that the browser was not ended.
                EXPECT_EQ(browser->GetReturnCode(), 0);
                browser->Hide();
                return int(wxID_CANCEL);
            });
            // Removes the state file the previous pass named, so that every pass opens the browser
            // without kept geometry. The path is empty in the first pass, and fs::remove does not
            // treat a missing file as an error.
            if (!statePath.empty())
                fs::remove(fs::path(statePath.toUtf8()));
            gw::ActionEventArgs args;
            args.action = open;
            open->trigger(args);
            korr::testing::pumpEvents();
            // All the checks on the browser sit in the handler; without this count a browser that
            // never opened would let the pass succeed unchecked.
            EXPECT_EQ(browsers, 1);
        }
}

} // namespace mainframelayoutbrowsertest
