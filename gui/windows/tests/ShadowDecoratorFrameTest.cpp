// The shadow frame's own bitmap: the painter's soft shadow around the
// decorated window, at the frame's outer size, rendered again when the
// window's size changes.
#include "gui/windows/ShadowDecoratorFrame.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr::gui::wx;

namespace {

TEST(ShadowDecoratorFrame, RendersThePaintersShadowAroundTheWindow)
{
    auto* decorated =
        new wxFrame(nullptr, wxID_ANY, "popup", wxPoint(100, 100), wxSize(120, 60), wxBORDER_NONE);
    decorated->Show();
    auto* shadow = new ShadowDecoratorFrame(decorated, 8, 0.5, 1.0);
    EXPECT_EQ(shadow->painter().size(), 8);
    EXPECT_EQ(shadow->painter().opacity(), 1.0);
    shadow->followParent();
    const wxRect window = decorated->GetScreenRect();
    ASSERT_TRUE(shadow->frameBitmap().IsOk());
    EXPECT_EQ(shadow->frameBitmap().GetSize(), shadow->outerRect().GetSize());
    EXPECT_EQ(shadow->outerRect().GetSize(), window.GetSize() + wxSize(16, 16));

    const wxImage image = shadow->frameBitmap().ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    const int y = 8 + window.height / 2;
    // Strong under the window's edge, fading outwards, nothing at the
    // frame's corner.
    const int edge = image.GetAlpha(8, y);
    const int outside = image.GetAlpha(3, y);
    EXPECT_GT(edge, outside);
    EXPECT_GT(outside, 0);
    EXPECT_EQ(image.GetAlpha(0, 0), 0);
    EXPECT_EQ(image.GetRed(8, y), 0);

    decorated->SetSize(200, 80);
    shadow->followParent();
    EXPECT_EQ(shadow->frameBitmap().GetSize(), decorated->GetSize() + wxSize(16, 16));

    shadow->Destroy();
    decorated->Destroy();
}

} // namespace
