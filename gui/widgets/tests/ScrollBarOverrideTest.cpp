// Skinned bars over a window that scrolls with the GUI library's own bars:
// they follow its scrolling, scroll it, and stay away in the native look and
// from windows whose native bars cannot be hidden.
#include "gui/widgets/ScrollBarOverride.h"
#include "gui/widgets/HtmlView.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollBarRenderer.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <utility>
#include <vector>

using namespace korr::gui::wx;

namespace {

// The scrolled window sits at (20, 30) in a panel and is 200 x 150, so its right edge is at 220
// and its bottom at 180. The bar rectangles expected below are worked out from these numbers.
class ScrollBarOverrideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode must be set before an override is built. With 2 the override becomes active,
        // with 0 it stays inactive.
        graphics.graphics().themeMode = 2;
        frame = new wxFrame(nullptr, wxID_ANY, "override", wxDefaultPosition, wxSize(500, 400));
        auto* root = new wxPanel(frame);
        window = new wxScrolledWindow(root, wxID_ANY, wxPoint(20, 30), wxSize(200, 150));
        // 100 units of 10 pixels make 1000 x 1000 pixels of content, far more than the window
        // shows, so both bars and the corner are needed.
        window->SetScrollbars(10, 10, 100, 100);
        frame->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override { frame->Destroy(); }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    wxScrolledWindow* window = nullptr;
};

} // namespace

TEST_F(ScrollBarOverrideTest, SkinnedBarsLieOverTheEdgesAndFollowTheWindow)
{
    ScrollBarOverride override(window);
    ASSERT_TRUE(override.isActive());
    ScrollBar* vertical = override.verticalBar();
    ScrollBar* horizontal = override.horizontalBar();
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_NE(vertical->renderer(), nullptr);
    // The bars are siblings of the window, not its children, so their rectangles are in the
    // panel's coordinates and include the window's offset.
    EXPECT_EQ(vertical->GetParent(), window->GetParent());
    const int vw = vertical->GetSize().x;
    const int hh = horizontal->GetSize().y;
    // Each bar stops short of the far edge by the other's thickness, which leaves a square of vw x
    // hh for the corner.
    EXPECT_EQ(vertical->GetRect(), wxRect(220 - vw, 30, vw, 150 - hh));
    EXPECT_EQ(horizontal->GetRect(), wxRect(20, 180 - hh, 200 - vw, hh));
    ASSERT_NE(override.corner(), nullptr);
    EXPECT_EQ(override.corner()->GetRect(), wxRect(220 - vw, 180 - hh, vw, hh));
    // Range and page are the window's own values in scroll units, not pixels.
    EXPECT_EQ(vertical->GetRange(), window->GetScrollRange(wxVERTICAL));
    EXPECT_EQ(vertical->GetPageSize(), window->GetScrollThumb(wxVERTICAL));

    // The window scrolls: the bars follow.
    window->Scroll(4, 20);
    override.update();
    EXPECT_EQ(vertical->GetThumbPosition(), 20);
    EXPECT_EQ(horizontal->GetThumbPosition(), 4);

    // A bar scrolls: the window follows.
    vertical->lineScroll(1);
    EXPECT_EQ(window->GetViewStart(), wxPoint(4, 21));
    vertical->pageScroll(1);
    EXPECT_EQ(window->GetViewStart().y, 21 + window->GetScrollThumb(wxVERTICAL));
    // A page is at most 15 units (150 / 10), so the view stands at 36 or less here and going to 50
    // is a real move within the range.
    EXPECT_TRUE(vertical->trackTo(50));
    EXPECT_EQ(window->GetViewStart().y, 50);
    horizontal->lineScroll(-1);
    EXPECT_EQ(window->GetViewStart().x, 3);

    // A thumb dragged on the skinned bar and let go: the window tracks it
    // and hears the release with the final position, as from its own bar.
    std::vector<std::pair<wxEventType, int>> heard;
    for (const auto& type : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        window->Bind(type, [&](wxScrollWinEvent& e) {
            heard.push_back({e.GetEventType(), e.GetPosition()});
            // Without Skip() the recording handler would end the event, and the window would not
            // scroll to the position checked below.
            e.Skip();
        });
    auto* impl = vertical->renderer();
    ASSERT_NE(impl, nullptr);
    int thumbAt = 0;
    // Searches down the bar for the thumb's first pixel, so the drag does not depend on the bar's
    // thickness or arrow size. The bar's length bounds the search.
    while (thumbAt < vertical->GetSize().y && !impl->thumbContains(*vertical, {5, thumbAt}))
        ++thumbAt;
    auto send = [&](wxEventType type, int y) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(5, y));
        event.SetLeftDown(type != wxEVT_LEFT_UP);
        vertical->ProcessWindowEvent(event);
    };
    send(wxEVT_LEFT_DOWN, thumbAt);
    send(wxEVT_MOTION, thumbAt - 30);
    send(wxEVT_LEFT_UP, thumbAt - 30);
    // At least one track and one release are needed. The number of track events is left open, and
    // the assertion also guards the calls to back().
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.back().first, wxEVT_SCROLLWIN_THUMBRELEASE);
    EXPECT_EQ(heard.back().second, vertical->GetThumbPosition());
    EXPECT_LT(vertical->GetThumbPosition(), 50);
    EXPECT_EQ(window->GetViewStart().y, vertical->GetThumbPosition());

    // Content that fits: no bars and no corner.
    window->SetScrollbars(10, 10, 5, 5);
    // 5 units of 10 pixels are 50 pixels, which fit both ways. The accessors now answer null, so
    // bars fetched earlier must not be used after this update.
    override.update();
    EXPECT_EQ(override.verticalBar(), nullptr);
    EXPECT_EQ(override.horizontalBar(), nullptr);
    EXPECT_EQ(override.corner(), nullptr);
}

TEST_F(ScrollBarOverrideTest, NativeLookAndUnhideableBarsStayNative)
{
    graphics.graphics().themeMode = 0;
    ScrollBarOverride native(window);
    EXPECT_FALSE(native.isActive());
    EXPECT_EQ(native.verticalBar(), nullptr);

    graphics.graphics().themeMode = 2;
    // A plain window with a scroll bar style is refused even under the custom theme, so the style
    // alone does not make an override active.
    auto* plain = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(50, 50), wxVSCROLL);
    ScrollBarOverride other(plain);
    EXPECT_FALSE(other.isActive());

    // The window may go before its override.
    auto* doomed =
        new wxScrolledWindow(window->GetParent(), wxID_ANY, wxPoint(250, 30), wxSize(100, 100));
    doomed->SetScrollbars(10, 10, 50, 50);
    {
        ScrollBarOverride override(doomed);
        ASSERT_NE(override.verticalBar(), nullptr);
        // Destroying a child window deletes it at once, so both update() and the override's
        // destructor run with the window already gone.
        doomed->Destroy();
        override.update();
    }
}

TEST_F(ScrollBarOverrideTest, HtmlViewsTakeSkinnedBarsUnderACustomTheme)
{
    auto* view = new HtmlView(window->GetParent(), wxPoint(250, 30), wxSize(150, 100));
    wxString page;
    for (int i = 0; i < 60; ++i)
        page += wxString::Format("<p>line %d</p>", i);
    view->SetPage(page);
    // The page was set after the view was built, so the bars are brought up to date before they
    // are examined.
    view->scrollBars().update();
    ASSERT_TRUE(view->scrollBars().isActive());
    ScrollBar* bar = view->scrollBars().verticalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRange(), view->GetScrollRange(wxVERTICAL));
    bar->lineScroll(3);
    EXPECT_GT(view->GetViewStart().y, 0);
    view->Destroy();

    graphics.graphics().themeMode = 0;
    auto* native = new HtmlView(window->GetParent());
    EXPECT_FALSE(native->scrollBars().isActive());
}
