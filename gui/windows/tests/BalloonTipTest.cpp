/*
 * Tests the balloon tip on two levels: its layout arithmetic, and live balloons attached to a
 * panel in a shown frame. The live tests mostly hold the balloon in a wxWeakRef, which turns null
 * when the window is destroyed, so hidden and gone can be told apart. Destruction is queued, so
 * they trigger it, check that the balloon still exists, run the pending calls and check that it is
 * gone. The last test captures the balloon in both themes and measures the contrast of its texts.
 */
#include "gui/windows/BalloonTip.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include "gui/graphics/SystemColours.h"
#include "gui/widgets/GuardedDestroyLaterClosure.h"
#include "gui/widgets/testsupport/FilterApp.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

TEST(BalloonTipLayout, TheBodySitsBelowTheStemAndHoldsItsParts)
{
    // The arguments are the sizes of title, text and icon and the scale in percent; no window is
    // needed for the calculation.
    const BalloonTip::Geometry g = BalloonTip::layout({80, 15}, {200, 30}, {16, 16}, 100);
    EXPECT_EQ(g.outline.front(), wxPoint(BalloonTip::kStemInset, 0));
    EXPECT_EQ(g.body.y, BalloonTip::kStemHeight);
    // GetBottom() is the last row inside the rectangle, so this holds only if the body reaches the
    // last row of the window.
    EXPECT_EQ(g.body.GetBottom(), g.size.y - 1);
    // Icon, then title and text in one column; the close box top right.
    EXPECT_EQ(g.title.x, g.text.x);
    EXPECT_GT(g.title.x, g.icon.x + 16);
    EXPECT_GE(g.text.y, g.title.y + 15);
    EXPECT_GE(g.size.x, g.text.x + 200);
    // GetRight() is the last column inside the box. With a width of 240 it must be 233, which
    // leaves the 6 columns 234 to 239 as margin.
    EXPECT_EQ(g.closeBox.GetRight() + 6 + 1, g.size.x);
    EXPECT_FALSE(g.closeBox.Intersects(wxRect(g.title, wxSize(80, 15))));

    // Without an icon the texts start at the margin; doubled at 200 %.
    const BalloonTip::Geometry bare = BalloonTip::layout({0, 0}, {50, 15}, {0, 0}, 100);
    // An empty icon size must also drop the gap after the icon, or the text would start to the
    // right of the margin of 6.
    EXPECT_EQ(bare.text.x, 6);
    const BalloonTip::Geometry big = BalloonTip::layout({0, 0}, {50, 15}, {0, 0}, 200);
    EXPECT_EQ(big.text.x, 12);
    EXPECT_EQ(big.body.y, 2 * BalloonTip::kStemHeight);
}

class BalloonTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(40, 40), wxSize(500, 300));
        field = new wxPanel(owner, wxID_ANY, wxPoint(30, 50), wxSize(120, 24));
        owner->Show();
        korr::testing::runPendingCalls(1);
    }
    void TearDown() override
    {
        owner->Destroy();
        korr::testing::runPendingCalls(1);
    }

    // As a member it is constructed before SetUp creates the first window and destroyed after
    // TearDown has run the pending calls.
    filtertest::ScopedFilterApp app{"balloon"};
    wxFrame* owner = nullptr;
    wxPanel* field = nullptr;
};

TEST_F(BalloonTipTest, TheStemPointsAtTheOwnersLowerLeftCorner)
{
    // Read back from the screen, because the window manager may place the frame elsewhere and a
    // frame resizes its only child to its client area.
    const wxRect r = field->GetScreenRect();
    struct Case
    {
        int dx, dy;
    };
    // For a field at (100, 200) with height 24, the offsets (10, -4) must give the point (110,
    // 220).
    for (const Case& c : {Case{0, 0}, Case{10, -4}}) {
        wxWeakRef<BalloonTip> tip =
            showBalloonTip(field, "The port is in use.", "Port busy", c.dx, c.dy);
        ASSERT_TRUE(tip);
        EXPECT_TRUE(tip->shown());
        EXPECT_TRUE(tip->IsShown());
        EXPECT_EQ(tip->GetParent(), field);
        EXPECT_EQ(tip->GetName(), "panel");
        EXPECT_EQ(tip->trackPosition(), wxPoint(r.x + c.dx, r.y + r.height + c.dy));
        EXPECT_EQ(tip->stemTip(), tip->trackPosition());
        tip->Destroy();
    }
}

TEST_F(BalloonTipTest, DeactivatingTheApplicationDestroysIt)
{
    wxWeakRef<BalloonTip> tip = showBalloonTip(field, "Text", "Title");
    // Activation comes first and must leave the balloon alone, so that its end below can only be
    // due to the deactivation.
    app->appActivated.emit(true);
    korr::testing::runPendingCalls(1);
    ASSERT_TRUE(tip);

    wxActivateEvent away(wxEVT_ACTIVATE_APP, false);
    app->FilterEvent(away);
    // Still there while the event is handled, gone after it.
    EXPECT_TRUE(tip);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(tip);
}

TEST_F(BalloonTipTest, WithoutAnOwnerNothingIsBuilt)
{
    // The object stays without a window: Show only records the state.
    BalloonTip bare(nullptr, "Text", "Title", 0, 0);
    EXPECT_FALSE(bare.created());
    EXPECT_TRUE(bare.Show(true));
    EXPECT_TRUE(bare.shown());
    EXPECT_EQ(showBalloonTip(nullptr, "Text", "Title"), nullptr);

    // A built balloon is built once.
    wxWeakRef<BalloonTip> tip = showBalloonTip(field, "Text", "Title");
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->created());
    // A second create() is refused and must not overwrite the first call's text.
    EXPECT_FALSE(tip->create(field, "Other", "Other", 1, 1));
    EXPECT_EQ(tip->text(), "Text");
    tip->Destroy();
}

TEST_F(BalloonTipTest, HidingDestroysItLaterAndOnlyWhileItLives)
{
    wxWeakRef<BalloonTip> tip = showBalloonTip(field, "Text", "Title");
    tip->destroyWhenHidden(true);
    korr::testing::runPendingCalls(1);
    ASSERT_TRUE(tip);

    // True above left the balloon alive even after the queue had run; false queues its
    // destruction.
    tip->destroyWhenHidden(false);
    EXPECT_TRUE(tip); // after the current event, not inside it
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(tip);

    // A closure whose balloon went first leaves it alone.
    auto* other = showBalloonTip(field, "Text", "Title");
    GuardedDestroyLaterClosure<BalloonTip> closure(other);
    EXPECT_EQ(closure.target(), other);
    // Deleted directly, so the closure still exists when its balloon is gone. Its target must turn
    // null, or invoke() would work on a dead window.
    delete other;
    EXPECT_EQ(closure.target(), nullptr);
    closure.invoke();
}

TEST_F(BalloonTipTest, TheCloseBoxHidesAndDestroysIt)
{
    wxWeakRef<BalloonTip> tip = showBalloonTip(field, "Text", "Title");
    // A click beside the box does nothing.
    wxMouseEvent beside(wxEVT_LEFT_UP);
    beside.SetPosition(tip->geometry().text);
    tip->ProcessWindowEvent(beside);
    korr::testing::runPendingCalls(1);
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->shown());

    wxMouseEvent click(wxEVT_LEFT_UP);
    // Two pixels in from the corner, so the click lands inside the box and not on its edge.
    click.SetPosition(tip->geometry().closeBox.GetPosition() + wxPoint(2, 2));
    tip->ProcessWindowEvent(click);
    EXPECT_FALSE(tip->shown());
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(tip);
}

TEST_F(BalloonTipTest, ScreenshotsInBothThemes)
{
    wxInitAllImageHandlers();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it (GTK's tooltip colours come
        // with its variant).
        korr::testing::ThemeScope theme(mode);
        wxWeakRef<BalloonTip> tip = showBalloonTip(
            field, "The logger is not connected.\nPlug it in and try again.", "No logger", 0, 0);
        wxImage image;
        // The balloon may not be painted at the first attempt, so events are handled and the
        // capture repeated until it gives an image or five seconds have passed.
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                image = korr::testing::captureWindow(tip);
                return image.IsOk();
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(korr::testing::screenshotPath("balloon-tip-" + look + ".png").string(),
                       wxBITMAP_TYPE_PNG);
        EXPECT_EQ(image.GetSize(), tip->GetSize());
        // The title and the text read on the balloon's body.
        const BalloonTip::Geometry& at = tip->geometry();
        const wxColour ground = systemColour(wxSYS_COLOUR_INFOBK);
        // (The title's row ends before the close box.)
        for (const wxPoint& start : {at.title, at.text}) {
            // With the title at x 28 and the close box at 220, the area is 190 wide and stops two
            // columns before the box, whose cross would otherwise count as ink.
            const int end = start == at.title ? at.closeBox.x : at.body.GetRight();
            const wxRect area(start, wxSize(end - start.x - 2, 12));
            // Smoothed glyph edges blend into the ground, so only the strongest colour in the area
            // tells how well the text reads.
            const wxColour ink = korr::testing::strongestAgainst(image, area, ground);
            EXPECT_GE(korr::testing::contrastRatio(ink, ground), 4.5)
                << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                << ground.GetAsString(wxC2S_HTML_SYNTAX);
        }
        // The reference to the geometry points into the balloon, so closing has to follow its last
        // use.
        tip->close();
        korr::testing::runPendingCalls(1);
    }
}

} // namespace
