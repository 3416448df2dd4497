// The shadow frame's own bitmap: the painter's soft shadow around the
// decorated window, at the frame's outer size, rendered again when the
// window's size changes.
#include "gui/windows/ShadowDecoratorFrame.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include "gui/widgets/testsupport/FilterApp.h"
#include "platform/inputshape/InputShape.h"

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

// The empty input shape reaches the X server: a click on the window goes
// to whatever is below it. Given back, the window takes input again.
TEST(ShadowDecoratorFrame, TheInputShapeLetsClicksThrough)
{
    auto* frame =
        new wxFrame(nullptr, wxID_ANY, "under", wxPoint(300, 300), wxSize(80, 40), wxBORDER_NONE);
    frame->Show();
    korr::testing::runPendingCalls(1);
    if (korr::platform::inputShapeRectangles(frame->GetHandle()) < 0) {
        frame->Destroy();
        GTEST_SKIP() << "not an X window";
    }
    EXPECT_GT(korr::platform::inputShapeRectangles(frame->GetHandle()), 0);
    ASSERT_TRUE(korr::platform::setInputPassThrough(frame->GetHandle()));
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(korr::platform::inputShapeRectangles(frame->GetHandle()), 0);
    ASSERT_TRUE(korr::platform::clearInputPassThrough(frame->GetHandle()));
    korr::testing::runPendingCalls(1);
    EXPECT_GT(korr::platform::inputShapeRectangles(frame->GetHandle()), 0);
    EXPECT_FALSE(korr::platform::setInputPassThrough(nullptr));
    frame->Destroy();
}

// With an application object the shadow follows through its event filter:
// any dispatched event brings it up to date, and none is ever taken.
TEST(ShadowDecoratorFrame, FollowsTheWindowOnEveryDispatchedEvent)
{
    filtertest::ScopedFilterApp app{"shadow-filter"};
    auto* decorated =
        new ShadowFrame(nullptr, wxID_ANY, "popup", wxPoint(200, 150), wxSize(100, 50));
    decorated->Show();
    korr::testing::runPendingCalls(1);
    ShadowDecoratorFrame* shadow = decorated->decorate(DropShadow(16, 1.0));
    ASSERT_EQ(decorated->decorator(), shadow);
    EXPECT_TRUE(shadow->filterRegistered());
    EXPECT_TRUE(shadow->passesInput());
    EXPECT_EQ(shadow->GetTitle(), "shadow");
    EXPECT_EQ(shadow->GetName(), "frame");
    EXPECT_EQ(shadow->constantAlpha(), 127);
    EXPECT_TRUE(shadow->followsShown());

    const wxRect window = decorated->GetScreenRect();
    EXPECT_EQ(shadow->outerRect(), wxRect(window).Inflate(16, 16));
    EXPECT_EQ(shadow->innerRect(), wxRect(16, 16, window.width, window.height));
    // Shaped with a hole where the window is.
    EXPECT_TRUE(shadow->shape().Contains(wxPoint(0, 0)));
    EXPECT_TRUE(shadow->shape().Contains(wxPoint(15, 16 + window.height / 2)));
    EXPECT_FALSE(shadow->shape().Contains(wxPoint(16, 16)));
    EXPECT_FALSE(shadow->shape().Contains(wxPoint(16 + window.width - 1, 16 + window.height - 1)));

    // Events that change nothing never render again, and are passed on.
    const int renders = shadow->renderCount();
    wxCommandEvent unrelated(wxEVT_BUTTON);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(app->FilterEvent(unrelated), -1);
    EXPECT_EQ(shadow->renderCount(), renders);

    // A resize of the window shows at the next event, rendered afresh.
    decorated->SetSize(wxRect(window.GetPosition(), wxSize(160, 90)));
    app->FilterEvent(unrelated);
    EXPECT_EQ(shadow->outerRect().GetSize(), decorated->GetSize() + wxSize(32, 32));
    EXPECT_EQ(shadow->frameBitmap().GetSize(), shadow->outerRect().GetSize());
    EXPECT_EQ(shadow->renderCount(), renders + 1);

    // A move as well.
    decorated->Move(260, 170);
    app->FilterEvent(unrelated);
    EXPECT_EQ(shadow->outerRect(), wxRect(decorated->GetScreenRect()).Inflate(16, 16));

    decorated->Hide();
    app->FilterEvent(unrelated);
    EXPECT_FALSE(shadow->followsShown());
    EXPECT_FALSE(shadow->IsShown());
    decorated->Show();
    app->FilterEvent(unrelated);
    EXPECT_TRUE(shadow->followsShown());

    // The frame takes its decorator along; the filter goes with it.
    wxWeakRef<wxFrame> gone(shadow);
    decorated->Destroy();
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(app->FilterEvent(unrelated), -1);
}

// A decorator that went first (destroyed on its own, or replaced) is not
// touched again by its frame.
TEST(ShadowFrame, ForgetsADecoratorThatWasDestroyedBeforeIt)
{
    auto* decorated =
        new ShadowFrame(nullptr, wxID_ANY, "popup", wxPoint(200, 150), wxSize(100, 50));
    decorated->Show();
    wxWeakRef<wxFrame> first(decorated->decorate(DropShadow(8, 1.0)));
    ShadowDecoratorFrame* second = decorated->decorate(DropShadow(8, 1.0));
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(first);
    EXPECT_EQ(decorated->decorator(), second);
    second->Destroy();
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(decorated->decorator(), nullptr);
    ShadowDecoratorFrame* third = decorated->decorate(DropShadow(8, 1.0));
    EXPECT_EQ(decorated->decorator(), third);
    wxWeakRef<wxFrame> gone(third);
    decorated->Destroy();
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(gone);
}

} // namespace
