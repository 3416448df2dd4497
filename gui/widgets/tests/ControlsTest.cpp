/*
 * Tests a button, an image widget and the mapping of border styles. The two widget tests build
 * their controls as children of a frame that is new for each test, so destroying the frame also
 * disposes of the controls. The border test needs no window and checks plain style bits against a
 * table.
 */
#include "gui/widgets/Button.h"
#include "gui/widgets/EditBorderStyle.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

using namespace korr::gui::wx;
using korr::String;

namespace {

wxBitmapBundle square(int size)
{
    // The bundle gets one bitmap, so its natural size is the given size: square(24) must give a
    // best size of 24 by 24.
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 10, 20, 30);
    return wxBitmapBundle::FromBitmap(wxBitmap(image));
}

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "controls"); }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
};

TEST_F(ControlsTest, ButtonShowsAnImageAndSignalsClicks)
{
    auto* button = new Button(frame, square(16));
    EXPECT_TRUE(button->GetLabel().empty());
    EXPECT_TRUE(button->GetBitmap().IsOk());
    int clicks = 0;
    button->clicked.connect([&] { ++clicks; });
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The event is handled before this call returns, so the count can be checked at once without
    // running an event loop.
    button->ProcessWindowEvent(click);
    EXPECT_EQ(clicks, 1);

    // Without an image it is still a button.
    auto* plain = new Button(frame, wxBitmapBundle());
    EXPECT_FALSE(plain->GetBitmap().IsOk());
}

TEST_F(ControlsTest, ImageWidgetTakesTheImageSize)
{
    auto* widget = new ImageWidget(frame, square(16));
    EXPECT_EQ(widget->GetBestSize(), wxSize(16, 16));
    widget->setImage(square(24));
    EXPECT_EQ(widget->GetBestSize(), wxSize(24, 24));
    widget->setImage(wxBitmapBundle());
    EXPECT_EQ(widget->GetBestSize(), wxSize(0, 0));
    // Painting with and without an image, enabled and disabled, draws
    // without complaint.
    frame->Show();
    widget->setImage(square(16));
    widget->Disable();
    widget->Update();
    widget->Enable();
    widget->Update();
}

TEST(EditBorderStyleTest, ExplicitBordersBecomeTheThemeBorder)
{
    struct Case
    {
        long style;
        long expected;
    };
    // Only the border bits may change: sunken with tab traversal becomes theme with tab traversal.
    // No border bits at all, or an explicit wxBORDER_NONE, must come back as given.
    const Case cases[] = {
        {0, 0},
        {wxTAB_TRAVERSAL, wxTAB_TRAVERSAL},
        {wxBORDER_NONE | wxTAB_TRAVERSAL, wxBORDER_NONE | wxTAB_TRAVERSAL},
        {wxBORDER_SUNKEN | wxTAB_TRAVERSAL, wxBORDER_THEME | wxTAB_TRAVERSAL},
        {wxBORDER_SIMPLE, wxBORDER_THEME},
        {wxBORDER_RAISED | wxWANTS_CHARS, wxBORDER_THEME | wxWANTS_CHARS},
        {wxBORDER_STATIC, wxBORDER_THEME},
        {wxBORDER_THEME, wxBORDER_THEME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(editBorderStyle(c.style), c.expected);
    }
}

} // namespace
