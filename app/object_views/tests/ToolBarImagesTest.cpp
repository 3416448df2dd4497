// The grid's and the graph's tool bars show the program's pictures of their
// tools, never the lettered stand-in of a missing image, in the light and
// the dark theme; building them tells the trace log of no missing image.
#include "app/object_views/MetaModelViewToolBar.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/EmbeddedImages.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>

#include <string>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

using korr::FollowMode;
using korr::MetaModelViewToolBar;

// What the tool bar asks of a 3D view, answered as the test sets it.
class FakeView : public korr::IToolBarView
{
public:
    // The window is kept as a plain pointer and not owned; the test's frame must outlive its use
    // through the view.
    explicit FakeView(wxWindow* window) : window_(window) {}
    FollowMode toolFollowMode() const override { return follow; }
    void setToolFollowMode(FollowMode mode) override { follow = mode; }
    double toolSoftRange() const override { return 1.0; }
    void setToolSoftRange(double) override {}
    bool toolTrailsShown() const override { return false; }
    korr::TrailMode toolTrailMode() const override { return korr::TrailMode::Default; }
    void setToolTrailMode(korr::TrailMode) override {}
    void toolConfigureTrails() override {}
    void toolResetTrails() override {}
    // There is no model behind this view, so the tool bar has to build and refresh its tools with
    // a null proxy.
    korr::AbstractMetaObjectModelProxy* toolProxy() const override { return nullptr; }
    void setToolValueMode(korr::ValueMode) override {}
    wxWindow* toolWindow() override { return window_; }
    bool toolHasRotateMode() const override { return true; }

    // Public so that a test can switch the mode directly; the tool bar learns of it only at its
    // next refreshTools().
    FollowMode follow = FollowMode::Off;

private:
    wxWindow* window_;
};

TEST(ToolBarImages, TheToolsPicturesAreEmbeddedAtTheirSize)
{
    // The options picture is checked for its presence here only; the table of the next test has no
    // tool that shows it.
    korr::testing::expectEmbeddedImages({
        {"follow-off.png", 16},
        {"follow-hard.png", 16},
        {"follow-soft.png", 16},
        {"soft-select.png", 16},
        {"trails.png", 16},
        {"select-mode.png", 16},
        {"rotate-mode.png", 16},
        {"options.png", 16},
    });
}

TEST(ToolBarImages, EveryToolShowsItsPictureInBothThemes)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const korr::gui::wx::ProgramGraphicsScope program;
    struct Tool
    {
        int id;
        FollowMode follow;
        const char* picture;
    };
    // The follow tool appears three times because its picture depends on the view's mode. The
    // other tools are checked with following off.
    const Tool tools[] = {
        {MetaModelViewToolBar::FollowTool, FollowMode::Off, "follow-off.png"},
        {MetaModelViewToolBar::FollowTool, FollowMode::Hard, "follow-hard.png"},
        {MetaModelViewToolBar::FollowTool, FollowMode::Soft, "follow-soft.png"},
        {MetaModelViewToolBar::SoftRangeTool, FollowMode::Off, "soft-select.png"},
        {MetaModelViewToolBar::TrailsTool, FollowMode::Off, "trails.png"},
        {MetaModelViewToolBar::SelectionModeTool, FollowMode::Off, "select-mode.png"},
        {MetaModelViewToolBar::RotationModeTool, FollowMode::Off, "rotate-mode.png"},
    };
    for (int mode : {0, 1}) {
        korr::testing::ThemeScope theme(mode);
        // The count runs on through the whole process, so the test compares it with its value
        // before the tool bar is built and does not expect 0.
        const int missesBefore = korr::gui::wx::reportedImageMisses();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "tool bar");
        FakeView view(frame);
        auto* bar = new MetaModelViewToolBar(frame, &view);
        bar->buildTools();
        for (const Tool& tool : tools) {
            SCOPED_TRACE(std::string(tool.picture) + (mode ? " dark" : " light"));
            view.follow = tool.follow;
            // The mode must be set before the refresh, which is the step that gives the follow
            // tool its new picture; without it the second and third rows would still show the
            // first one.
            bar->refreshTools();
            wxAuiToolBarItem* item = bar->FindTool(tool.id);
            ASSERT_NE(item, nullptr);
            // Both bitmaps are asked for with the same tool bar, so they are made for the same
            // display scale and can be compared pixel by pixel.
            const wxBitmap shown = item->GetBitmapFor(bar);
            const wxBitmap picture = korr::gui::wx::loadIcon(tool.picture).bitmap(bar);
            ASSERT_TRUE(picture.IsOk());
            EXPECT_TRUE(korr::testing::samePixels(shown, picture));
        }
        // Covers building the bar, every refresh and the direct loads above: a name that could not
        // be found in any of them would raise the count.
        EXPECT_EQ(korr::gui::wx::reportedImageMisses(), missesBefore);
        frame->Destroy();
    }
}

// A picture the program does not carry: the stand-in takes the tool bar's
// colours, so that its letter reads on the bar in either theme.
TEST(ToolBarImages, TheStandInOfAMissingPictureFollowsTheTheme)
{
    const korr::gui::wx::ProgramGraphicsScope program;
    for (int mode : {0, 1}) {
        korr::testing::ThemeScope theme(mode);
        SCOPED_TRACE(mode ? "dark" : "light");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "tool bar");
        // A missing picture still yields a usable bitmap, whose pixels can be read once it has
        // been converted to an image.
        const wxImage image = korr::toolBarBitmap("no-such-picture.png", frame).ConvertToImage();
        const wxColour face = korr::gui::wx::systemColour(15);
        // The corner pixel is taken as background, since the letter does not reach into it.
        EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)), face);
        // Some pixel of the letter is drawn in the button text's colour.
        const wxColour ink = korr::gui::wx::systemColour(18);
        bool inked = false;
        // The colour is compared exactly, and smoothed edges of the letter are blends of ink and
        // background, so one pixel of full ink is enough. Both loops stop at the first one found.
        for (int y = 0; y < image.GetHeight() && !inked; ++y)
            for (int x = 0; x < image.GetWidth() && !inked; ++x)
                inked =
                    wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == ink;
        EXPECT_TRUE(inked);
        frame->Destroy();
    }
}

} // namespace
