// Headings, task button titles and links read on the surface they are drawn
// on, in real windows of both themes: a task dialog and the themed box with a
// link, shown and read back from the screen (screenshots/headings-<theme>.png).
// The text's strongest pixels must stand out from the surface beside them by
// at least 4.5 : 1.
#include "gui/windows/CustomDialog.h"
#include "gui/windows/TaskDialog.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/HeadingStyle.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/TaskButton.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

using korr::testing::contrastRatio;
using korr::testing::pixelAt;
using korr::testing::strongestAgainst;

// The text inside `window`'s rectangle of the capture against the surface
// just outside its text (the window's top-left pixel, where no glyph is).
double textContrast(const wxImage& shot, wxWindow* root, wxWindow* window, wxRect area = {},
                    wxPoint surfaceAt = wxPoint(0, 0))
{
    if (area.IsEmpty())
        area = wxRect(window->GetSize());
    const wxColour surface = pixelAt(shot, root, window, surfaceAt);
    const wxPoint origin = window->GetScreenPosition() - root->GetScreenPosition();
    area.Offset(origin);
    const wxColour text = strongestAgainst(shot, area, surface);
    return contrastRatio(text, surface);
}

class HeadingContrast : public ::testing::TestWithParam<bool>
{};

TEST_P(HeadingContrast, HeadingsTitlesAndLinksReadOnTheirSurface)
{
    const bool dark = GetParam();
    wxInitAllImageHandlers();
    AppGraphics graphics;
    graphics.images.fill();
    const AppGraphicsHook::Scope attached(&graphics);
    {
        std::optional<korr::testing::ThemeScope> theme;
        if (dark)
            theme.emplace(1);

        TaskDialogInfo info;
        info.title = "TXv4";
        info.heading = "The destination file already exists";
        info.text = "calibration.cal";
        info.icon = loadIcon("warning.48x48.png");
        TaskDialogInfo::addButton(info.commandLinks, 5039, "Replace the file", 1, 0, Icon(),
                                  "The existing file will be overwritten.");
        TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, "Cancel");
        auto* task = new TaskDialog(nullptr, info);
        task->Move(20, 20);

        // The themed box: its heading is made before the task look gives the
        // dialog its window colour.
        auto* box =
            new CustomDialog(nullptr, "Export - TXv4", "Export the log?\n\nAll channels go.");
        box->useTaskLook();
        auto* link = new Hyperlink(box, "Release notes", "https://example.invalid/notes");
        box->addToRow(link, 0, wxALL, 5);
        box->addButtons(themedBoxButtons(wxYES | wxNO));
        box->Fit();
        box->Move(20, 420);

        task->Show();
        box->Show();
        TaskButton* command = nullptr;
        for (wxWindow* child : task->contentPanel->GetChildren())
            if (auto* button = dynamic_cast<TaskButton*>(child))
                command = button;
        ASSERT_NE(command, nullptr);
        ASSERT_NE(box->headingLabel, nullptr);

        const wxSize size = command->GetSize();
        const wxRect titleLine(0, 0, size.x, size.y / 3);
        wxImage taskShot;
        wxImage boxShot;
        const auto allRead = [&] {
            return textContrast(taskShot, task, task->headingLabel) >= 4.5 &&
                   textContrast(boxShot, box, box->headingLabel) >= 4.5 &&
                   textContrast(boxShot, box, link) >= 4.5 &&
                   textContrast(taskShot, task, command, titleLine, wxPoint(3, 3)) >= 4.5;
        };
        // The display shows the texts a little after the windows.
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                taskShot = korr::testing::captureWindow(task);
                boxShot = korr::testing::captureWindow(box);
                return taskShot.IsOk() && boxShot.IsOk() && allRead();
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(taskShot.IsOk());
        ASSERT_TRUE(boxShot.IsOk());
        const std::string name = dark ? "dark" : "light";
        taskShot.SaveFile(korr::testing::screenshotPath("headings-task-" + name + ".png").string(),
                          wxBITMAP_TYPE_PNG);
        boxShot.SaveFile(korr::testing::screenshotPath("headings-box-" + name + ".png").string(),
                         wxBITMAP_TYPE_PNG);

        EXPECT_GE(textContrast(taskShot, task, task->headingLabel), 4.5);
        EXPECT_GE(textContrast(boxShot, box, box->headingLabel), 4.5);
        EXPECT_GE(textContrast(boxShot, box, link), 4.5);
        // The command link's title: its first line.
        EXPECT_GE(textContrast(taskShot, task, command, titleLine, wxPoint(3, 3)), 4.5);
        // The light blue only on a dark surface.
        const wxString heading = task->headingLabel->GetForegroundColour().GetAsString();
        EXPECT_EQ(heading, (dark ? wxColour(122, 192, 255) : wxColour(0, 51, 153)).GetAsString());
        EXPECT_EQ(box->headingLabel->GetForegroundColour().GetAsString(), heading);

        task->Destroy();
        box->Destroy();
        korr::testing::runPendingCalls(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, HeadingContrast, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// The toolkit's dark mode over a light window colour (GTK's light variant,
// as the test pictures had it): the themed box's heading takes the dark
// blue, not the light one on white.
TEST(HeadingContrast, TheDarkModeOverALightWindowColourKeepsTheDarkBlue)
{
    ProgramGraphicsScope graphics;
    setThemeMode(1);
    auto* box = new CustomDialog(nullptr, "Export - TXv4", "Export the log?\n\nAll channels go.");
    box->useTaskLook();
    setThemeMode(0);
    ASSERT_NE(box->headingLabel, nullptr);
    const wxColour surface = box->GetBackgroundColour();
    const wxColour heading = box->headingLabel->GetForegroundColour();
    EXPECT_EQ(heading.GetAsString(), headingColour(surface).GetAsString());
    EXPECT_GE(contrastRatio(heading, surface), 4.5);
    box->Destroy();
}

} // namespace
