/*
 * Checks how an image widget sizes and draws its icon, first at the icon's natural size and then
 * stretched. Each test puts a new widget in the fixture's frame, changes its size, icon or stretch
 * mode, and reads the result from the bitmap it shows or from a snapshot of the window. The frame
 * is the widgets' parent, so destroying it in TearDown deletes them too.
 */
#include "gui/widgets/ImageWidget.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/WindowSnapshot.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace korr::gui::wx;

namespace {

class ImageWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "image", wxDefaultPosition, wxSize(200, 200));
    }
    void TearDown() override { frame->Destroy(); }

    static Icon solid(const wxColour& colour)
    {
        return Icon(std::make_shared<korr::testing::SolidIconSource>(colour));
    }

    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(ImageWidgetTest, NaturalSizeIsTheMinimumSize)
{
    auto* widget = new ImageWidget(frame, solid(*wxRED));
    EXPECT_EQ(widget->GetMinSize(), wxSize(16, 16));
    EXPECT_EQ(widget->shownBitmap().GetLogicalSize(), wxSize(16, 16));
    // Resizing does not scale it.
    widget->SetSize(60, 40);
    EXPECT_EQ(widget->shownBitmap().GetLogicalSize(), wxSize(16, 16));
}

TEST_F(ImageWidgetTest, StretchedItRendersAgainOnEveryResize)
{
    auto* widget = new ImageWidget(frame, solid(*wxBLUE));
    widget->SetSize(40, 30);
    widget->setStretch(true);
    // Stretching keeps the icon square, so the shorter side decides: 40 by 30 gives 30 by 30, and
    // 80 by 50 below gives 50 by 50.
    EXPECT_EQ(widget->shownBitmap().GetSize(), wxSize(30, 30));
    widget->SetSize(80, 50);
    EXPECT_EQ(widget->shownBitmap().GetSize(), wxSize(50, 50));
    // The window keeps the size it is given.
    EXPECT_EQ(widget->GetSize(), wxSize(80, 50));

    // A new icon is stretched the same way; back at its natural size.
    widget->setIcon(solid(*wxGREEN));
    EXPECT_EQ(widget->shownBitmap().GetSize(), wxSize(50, 50));
    widget->setStretch(false);
    EXPECT_EQ(widget->shownBitmap().GetLogicalSize(), wxSize(16, 16));
}

TEST_F(ImageWidgetTest, PaintsTheImageCentred)
{
    auto* widget = new ImageWidget(frame, solid(wxColour(0, 200, 0)));
    // White is far from the icon's green, so a pixel the icon does not cover fails the colour
    // checks.
    widget->SetBackgroundColour(*wxWHITE);
    widget->SetSize(40, 40);
    widget->setStretch(true);
    frame->Show();
    widget->Update();
    wxBitmap bitmap;
    renderWindowToBitmap(widget, bitmap, 24);
    const wxImage shot = bitmap.ConvertToImage();
    // Reading pixels needs a valid image, so a failed snapshot ends the test here.
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(korr::testing::nearColour(
        wxColour(shot.GetRed(20, 20), shot.GetGreen(20, 20), shot.GetBlue(20, 20)),
        wxColour(0, 200, 0)));
    // A stretched 16-pixel icon fills the 40-pixel square.
    EXPECT_TRUE(korr::testing::nearColour(
        wxColour(shot.GetRed(2, 2), shot.GetGreen(2, 2), shot.GetBlue(2, 2)), wxColour(0, 200, 0)));
}
