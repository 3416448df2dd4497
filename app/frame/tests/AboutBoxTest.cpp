// The about box: its versions text line by line (a storage library without
// a version record reads 0.0.0), the DPI-scaled margins, the licences
// folder beside the program, and its pictures in both themes at 100 and
// 150 %.
#include "app/frame/AboutBox.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <boost/version.hpp>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace aboutboxtest {

using korr::String;
namespace gw = korr::gui::wx;

TEST(AboutVersionText, ListsTheProgramAndItsLibrariesInOrder)
{
    // The storage version is never filled in here, so the "Zephrin Version: 0.0.0" line shows that
    // a fresh AboutVersions starts at zeros.
    txcore::AboutVersions versions;
    // Four parts go in, and the text splits them: 4.0.7 with dots, then 1234 as the build.
    versions.program = {4, 0, 7, 1234};
    versions.buildDateTime = String("2026-12-31 10:00");
    versions.definitionVersion = String("KORR INI File V3.34");
    versions.gui = {3, 2, 2};
    versions.boost = {1, 81, 0};
    versions.scriptEngine = String("10.2.154.26-node.26");
    // No storage library version: 0.0.0.
    EXPECT_EQ(txcore::aboutVersionText(versions).toUtf8(),
              "Version 4.0.7 build 1234\n"
              "Built On 2026-12-31 10:00\n"
              "Supported ECU Definition Version: KORR INI File V3.34\n"
              "Zephrin Version: 0.0.0\n"
              "wxWidgets Version: 3.2.2\n"
              "Boost Library Version: 1.81.0\n"
              "v8 Library Version: 10.2.154.26-node.26");
    // The heading takes the first three parts and drops the build number, 1234.
    EXPECT_EQ(txcore::productHeading(versions.program).toUtf8(), "TXv4 4.0.7");
}

TEST(AboutVersionText, TheRunningProgramsVersionsAreTheBuilds)
{
    const txcore::AboutVersions versions = txcore::currentAboutVersions();
    EXPECT_EQ(versions.definitionVersion.toUtf8(), "KORR INI File V3.34");
    // The storage library is built in: no file with a version record.
    EXPECT_EQ(versions.storage, (std::array<unsigned, 3>{0, 0, 0}));
    // wxWidgets reports the version of the library in use. Its getters return int, hence the casts
    // to the unsigned parts of the array.
    const wxVersionInfo gui = wxGetLibraryVersionInfo();
    EXPECT_EQ(versions.gui,
              (std::array<unsigned, 3>{unsigned(gui.GetMajor()), unsigned(gui.GetMinor()),
                                       unsigned(gui.GetMicro())}));
    // BOOST_VERSION packs major, minor and patch into one number: 1.81.0 gives 100000 + 8100 + 0 =
    // 108100.
    EXPECT_EQ(versions.boost[0] * 100000 + versions.boost[1] * 100 + versions.boost[2],
              unsigned(BOOST_VERSION));
    EXPECT_FALSE(versions.scriptEngine.empty());
    // "Built On" names the build's date.
    EXPECT_EQ(versions.buildDateTime.length(), 16u) << versions.buildDateTime.utf8_string();
    // With a line break on either side, the date has to fill its line to the end, so nothing may
    // follow it there.
    EXPECT_NE(txcore::aboutVersionText(versions).Find(String("\nBuilt On ") +
                                                      versions.buildDateTime + String("\n")),
              wxNOT_FOUND);
}

TEST(AboutMargin, ScalesTenPixelsByTheDpiPercentage)
{
    // 125 % of ten is 12.5 and the margin expected is 12: the fraction is dropped, not rounded up.
    const std::pair<int, int> cases[] = {{100, 10}, {125, 12}, {150, 15}, {200, 20}};
    for (const auto& [percent, margin] : cases)
        EXPECT_EQ(txcore::aboutMargin(percent), margin) << percent;
}

class AboutBoxTest : public ::testing::Test
{
protected:
    gw::ProgramGraphicsScope graphics;
};

TEST_F(AboutBoxTest, OpensTheLicencesFolderBesideTheProgram)
{
    // Declared before the hook that captures it by reference, so it is still alive when the hook's
    // scope ends.
    std::vector<String> opened;
    const txcore::AboutBox::LauncherHook::Scope launcher([&](const String& folder) {
        opened.push_back(folder);
        return false;
    });
    auto* box = new txcore::AboutBox(nullptr);
    EXPECT_EQ(box->GetTitle(), wxString("About TXv4"));
    EXPECT_EQ(box->licensesFolder(),
              korr::combinePath(korr::applicationFolder(), String("licenses")));
    // The click is made by hand with the button's id and source. ProcessWindowEvent() handles it
    // before returning, so the recorded folder can be checked at once, without an event loop.
    wxCommandEvent click(wxEVT_BUTTON, box->licensesButton()->GetId());
    click.SetEventObject(box->licensesButton());
    box->licensesButton()->ProcessWindowEvent(click);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], box->licensesFolder());
    EXPECT_EQ(box->versions()->GetLabel(), wxString(txcore::aboutVersionText()));
    box->Destroy();
    // wxWidgets deletes a top-level window some time after Destroy(), so pending work runs here,
    // before the fixture's graphics scope ends.
    korr::testing::runPendingCalls();
}

TEST_F(AboutBoxTest, Pictures)
{
    // Image handlers are registered for the whole process, so a second one is not added. Without
    // one, saving as PNG fails.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Theme and scale are set before the box is built and last until the round ends, after
            // the box has been destroyed.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            auto* box = new txcore::AboutBox(nullptr);
            EXPECT_EQ(box->margin(), scale * 10 / 100);
            box->Move(0, 0);
            box->Show();
            // The rectangles below mean something only once the layout has run.
            korr::testing::settleUntil([&] { return !gw::layoutPending(box); });
            korr::testing::settle(5, korr::testing::Round::Yield);
            // Every item stands centred in the one column.
            const int middle = box->GetClientSize().GetWidth() / 2;
            // A braced list needs one element type, so the three controls are cast to their common
            // base.
            for (wxWindow* item :
                 {static_cast<wxWindow*>(box->heading()), static_cast<wxWindow*>(box->versions()),
                  static_cast<wxWindow*>(box->licensesButton())}) {
                const wxRect rect = item->GetRect();
                // Halving whole pixels loses up to one: an item 75 wide in a client area of 300
                // stands at 112, and 112 + 37 = 149 against a middle of 150.
                EXPECT_LE(std::abs(rect.x + rect.width / 2 - middle), 1);
                EXPECT_GE(rect.x, box->margin());
            }
            const wxImage shot = gw::captureScreen(box->GetScreenRect());
            ASSERT_TRUE(shot.IsOk());
            shot.SaveFile(korr::testing::screenshotPath("about-box-" + look + ".png").string(),
                          wxBITMAP_TYPE_PNG);
            // Compares the picture with the live controls, so it has to come before Destroy().
            korr::testing::expectLabelsRead(shot, box);
            box->Destroy();
            korr::testing::runPendingCalls();
        }
}

} // namespace aboutboxtest
