// The scroll bar's event table: without a renderer every event goes on; with
// one the mouse events drive presses and thumb drags, and the bar paints
// through the renderer.
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/ScrollBarImpl.h"
#include "gui/widgets/ScrollBarRenderer.h"
#include "gui/widgets/ScrollBarSkin.h"
#include "gui/widgets/ScrollTimer.h"
#include "gui/widgets/WindowSnapshot.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "testing/TestSupport.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <memory>
#include <vector>

using namespace korr::gui::wx;

namespace {

// A thumb 20 pixels long at 10 pixels per position; one position per 10
// pixels of drag; a press beside the thumb pages towards the press.
class TestRenderer : public ScrollBarRenderer
{
public:
    // Half-open range along the bar: at position 5 the thumb covers 50 to 69, and 70 is beside it.
    // The coordinate across the bar is ignored.
    bool thumbContains(const ScrollBar& bar, const wxPoint& point) const override
    {
        const int at = bar.isVertical() ? point.y : point.x;
        const int start = bar.GetThumbPosition() * 10;
        return at >= start && at < start + 20;
    }
    // With the thumb at position 0, a press at 150 is not before pixel 0, so it pages forward by
    // one page, from 0 to 5.
    void click(ScrollBar& bar, const wxPoint& point) override
    {
        ++clicks;
        const int at = bar.isVertical() ? point.y : point.x;
        bar.pageScroll(at < bar.GetThumbPosition() * 10 ? -1 : 1);
    }
    // Integer division drops part steps: offsets 40 and 43 both give 4 from a start of 0. The
    // result is not limited here, so an offset of 995 gives 99 and the bar has to cut it to its
    // last position.
    int dragPosition(ScrollBar&, int startPosition, int offset) override
    {
        return startPosition + offset / 10;
    }
    void endPress(ScrollBar&) override { ++endedPresses; }
    void paint(const ScrollBar&, wxDC& dc) override
    {
        ++paints;
        paintedSize = dc.GetSize();
    }

    int clicks = 0;
    int endedPresses = 0;
    int paints = 0;
    wxSize paintedSize;
};

// Counts the repaints the bar asks for.
class CountingBar : public ScrollBar
{
public:
    using ScrollBar::ScrollBar;
    // Refresh() is virtual, so repaints requested inside ScrollBar itself are counted too, not
    // just those a test asks for.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        ScrollBar::Refresh(erase, rect);
    }
    int refreshes = 0;
};

// The order matters to the loops below: the left press is followed at once by its release, so the
// later events do not arrive during a press.
const wxEventType kMouseEvents[] = {
    wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
    wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
    wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
    wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
    wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY,
};

// The frame owns the bars and each bar owns its renderer, so the pointers kept here are borrowed.
// The handlers bound in makeBar() append to events, which the tests compare in order.
class ScrollBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "scroll bar", wxDefaultPosition, wxSize(400, 400));
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    // A bar 20 pixels thick and 300 long, values (position 0, thumb 5,
    // range 30, page 5): the last first position is 25.
    CountingBar* makeBar(int orientation)
    {
        auto r = std::make_unique<TestRenderer>();
        // The raw pointer is taken before ownership moves into the bar. A second makeBar() call
        // points it at the new bar's renderer, whose counters start at 0.
        renderer = r.get();
        auto* bar = new CountingBar(frame, orientation, std::move(r));
        bar->SetSize(orientation == wxVERTICAL ? wxSize(20, 300) : wxSize(300, 20));
        bar->SetScrollbar(0, 5, 30, 5);
        // Bound after SetScrollbar(), so setting the initial values leaves nothing in events. Line
        // events are not in this list: a line scroll shows up only through wxEVT_SCROLL_CHANGED.
        const wxEventTypeTag<wxScrollEvent> reported[] = {
            wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED,
            wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN};
        for (const auto& type : reported)
            bar->Bind(type, [this](wxScrollEvent& e) {
                events.push_back({e.GetEventType(), e.GetPosition()});
            });
        return bar;
    }

    // Handles the event before returning, without the event loop, so the bar's state can be
    // checked on the next line. The result tells whether a handler took the event.
    static bool send(wxWindow* window, wxEventType type, wxPoint at, bool leftHeld = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetLeftDown(leftHeld);
        event.SetEventObject(window);
        return window->ProcessWindowEvent(event);
    }

    struct Sent
    {
        wxEventType type;
        int position;
        bool operator==(const Sent& o) const { return type == o.type && position == o.position; }
    };

    wxFrame* frame = nullptr;
    TestRenderer* renderer = nullptr;
    std::vector<Sent> events;
};

} // namespace

TEST_F(ScrollBarTest, WithoutRendererEveryEventGoesOnToTheNativeBar)
{
    auto* bar = new CountingBar(frame, wxVERTICAL);
    EXPECT_EQ(bar->renderer(), nullptr);
    bar->SetScrollbar(3, 5, 50, 5);
    EXPECT_EQ(bar->GetThumbPosition(), 3);
    EXPECT_EQ(bar->GetRange(), 50);
    for (wxEventType type : kMouseEvents) {
        SCOPED_TRACE(type);
        wxMouseEvent event(type);
        event.SetEventObject(bar);
        const int before = bar->refreshes;
        bar->ProcessWindowEvent(event);
        // A new event starts out not skipped, so this shows that a handler ran and passed the
        // event on, not merely that nobody was listening.
        EXPECT_TRUE(event.GetSkipped());
        EXPECT_EQ(bar->refreshes, before);
    }
    wxEraseEvent erase(bar->GetId());
    bar->ProcessWindowEvent(erase);
    EXPECT_TRUE(erase.GetSkipped());
    wxMouseCaptureLostEvent lost(bar->GetId());
    bar->ProcessWindowEvent(lost);
    EXPECT_TRUE(lost.GetSkipped());
}

TEST_F(ScrollBarTest, WithRendererEveryMouseEventRepaintsAndOnlyLeftAndMotionAreTaken)
{
    CountingBar* bar = makeBar(wxVERTICAL);
    for (wxEventType type : kMouseEvents) {
        SCOPED_TRACE(type);
        wxMouseEvent event(type);
        // 150 is beside the thumb throughout: it covers 0 to 19 before the left press and 50 to 69
        // after the press has paged to 5. No turn of the loop starts a drag.
        event.SetPosition(wxPoint(5, 150));
        event.SetEventObject(bar);
        const int before = bar->refreshes;
        bar->ProcessWindowEvent(event);
        // Only a lower bound, since one event may ask for more than one repaint, for instance when
        // it also moves the thumb.
        EXPECT_GT(bar->refreshes, before);
        const bool taken = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_MOTION;
        EXPECT_EQ(event.GetSkipped(), !taken);
    }
    // No erasing under the renderer's drawing; a lost capture is its own.
    wxEraseEvent erase(bar->GetId());
    // Taking the erase event keeps the default background from being drawn before the paint, which
    // would flicker.
    EXPECT_TRUE(bar->ProcessWindowEvent(erase));
    // The GUI library requires a window that captures the mouse to handle this event, so a bar
    // with a renderer must not let it pass.
    wxMouseCaptureLostEvent lost(bar->GetId());
    EXPECT_TRUE(bar->ProcessWindowEvent(lost));
}

TEST_F(ScrollBarTest, ThumbDragFollowsThePointerAlongTheBarAndReleaseReportsIt)
{
    for (int orientation : {wxVERTICAL, wxHORIZONTAL}) {
        SCOPED_TRACE(orientation);
        // Both orientations share the one vector, so the first round's events must go before the
        // second is compared.
        events.clear();
        CountingBar* bar = makeBar(orientation);
        auto point = [&](int along, int across) {
            return orientation == wxVERTICAL ? wxPoint(across, along) : wxPoint(along, across);
        };
        // 5 is inside the thumb (0 to 19), so the press starts a drag and does not go to the
        // renderer's click().
        send(bar, wxEVT_LEFT_DOWN, point(5, 10));
        EXPECT_TRUE(bar->isDraggingThumb());
        EXPECT_TRUE(bar->HasCapture());
        EXPECT_EQ(renderer->clicks, 0);

        // Only the coordinate along the bar counts; motion with the button
        // held drags as well.
        send(bar, wxEVT_MOTION, point(45, 200), true);
        // 45 - 5 = 40 pixels from the press, which the renderer turns into 4 positions. The 200
        // across is far off the 20 pixel bar and changes nothing.
        EXPECT_EQ(bar->GetThumbPosition(), 4);
        EXPECT_EQ(bar->dragOffset(), 40);
        // 43 pixels still give position 4, so this motion must add no second track event.
        send(bar, wxEVT_MOTION, point(48, 10), true);
        // Past the end the position stops at range - page.
        send(bar, wxEVT_MOTION, point(1000, 10));
        // 995 pixels ask for position 99, which is cut to 30 - 5 = 25. That motion came without
        // the button flag, so the drag depends on the bar's own state and not on the event's.
        EXPECT_EQ(bar->GetThumbPosition(), 25);
        send(bar, wxEVT_LEFT_UP, point(1000, 10));
        EXPECT_FALSE(bar->isDraggingThumb());
        EXPECT_FALSE(bar->HasCapture());
        EXPECT_EQ(renderer->endedPresses, 1);
        // A track event is sent only when the position changes. The release comes next, and a
        // single change event closes the drag.
        const std::vector<Sent> expected = {{wxEVT_SCROLL_THUMBTRACK, 4},
                                            {wxEVT_SCROLL_THUMBTRACK, 25},
                                            {wxEVT_SCROLL_THUMBRELEASE, 25},
                                            {wxEVT_SCROLL_CHANGED, 25}};
        EXPECT_EQ(events, expected);

        // A second release has no drag to report; motion no longer drags.
        send(bar, wxEVT_LEFT_UP, point(10, 10));
        send(bar, wxEVT_MOTION, point(0, 10));
        EXPECT_EQ(events, expected);
        EXPECT_EQ(bar->GetThumbPosition(), 25);
    }
}

TEST_F(ScrollBarTest, PressBesideTheThumbGoesToTheRendererAndReleaseReportsNoDrag)
{
    CountingBar* bar = makeBar(wxVERTICAL);
    send(bar, wxEVT_LEFT_DOWN, wxPoint(5, 150));
    EXPECT_FALSE(bar->isDraggingThumb());
    // Pressed and dragging are separate states: a press beside the thumb holds the bar pressed,
    // yet the motion that follows must not move the thumb.
    EXPECT_TRUE(bar->isPressed());
    EXPECT_EQ(renderer->clicks, 1);
    EXPECT_EQ(bar->GetThumbPosition(), 5);
    send(bar, wxEVT_MOTION, wxPoint(5, 250), true);
    EXPECT_EQ(bar->GetThumbPosition(), 5);
    send(bar, wxEVT_LEFT_UP, wxPoint(5, 150));
    EXPECT_FALSE(bar->isPressed());
    EXPECT_EQ(renderer->endedPresses, 1);
    // The change is reported before the page event that caused it, and the release adds nothing
    // because there was no drag.
    const std::vector<Sent> expected = {{wxEVT_SCROLL_CHANGED, 5}, {wxEVT_SCROLL_PAGEDOWN, 5}};
    EXPECT_EQ(events, expected);
}

TEST_F(ScrollBarTest, LostCaptureEndsTheDragWithoutReportingIt)
{
    CountingBar* bar = makeBar(wxVERTICAL);
    send(bar, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    send(bar, wxEVT_MOTION, wxPoint(5, 35), true);
    ASSERT_EQ(bar->GetThumbPosition(), 3);
    wxMouseCaptureLostEvent lost(bar->GetId());
    bar->ProcessWindowEvent(lost);
    EXPECT_FALSE(bar->isDraggingThumb());
    EXPECT_FALSE(bar->HasCapture());
    // The renderer is told that the press is over here as well, so it can drop whatever it keeps
    // for a press when no button release arrives.
    EXPECT_EQ(renderer->endedPresses, 1);
    send(bar, wxEVT_MOTION, wxPoint(5, 100), true);
    send(bar, wxEVT_LEFT_UP, wxPoint(5, 100));
    EXPECT_EQ(bar->GetThumbPosition(), 3);
    // The position reached by the drag stays at 3, but neither a release nor a change is reported,
    // not even when the button comes up later.
    EXPECT_EQ(events, (std::vector<Sent>{{wxEVT_SCROLL_THUMBTRACK, 3}}));
}

TEST_F(ScrollBarTest, PaintsThroughTheRendererOverTheWholeBar)
{
    CountingBar* bar = makeBar(wxHORIZONTAL);
    // Painting depends on the frame having become visible, so the request is repeated until the
    // renderer has been called. Update() makes a pending repaint happen at once.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        bar->Refresh();
        bar->Update();
        return renderer->paints > 0;
    }));
    // The paint context is the buffer all bars of one orientation share: it
    // covers the whole bar and is larger after a longer bar painted.
    EXPECT_GE(renderer->paintedSize.x, bar->GetClientSize().x);
    EXPECT_GE(renderer->paintedSize.y, bar->GetClientSize().y);
}

TEST_F(ScrollBarTest, PositionStaysWithinRangeMinusPage)
{
    CountingBar* bar = makeBar(wxVERTICAL);
    struct Case
    {
        int lines;
        bool moved;
        int position;
    };
    // Each case starts where the one before ended: 7 + 100 is cut to 25, one more line does not
    // move, and 25 - 30 is cut to 0. The result of ScrollLines() tells whether the position
    // changed.
    const Case cases[] = {
        {-1, false, 0}, {7, true, 7}, {100, true, 25}, {1, false, 25}, {-30, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(bar->ScrollLines(c.lines), c.moved);
        EXPECT_EQ(bar->GetThumbPosition(), c.position);
    }
    EXPECT_FALSE(bar->isAtEnd());
    bar->SetThumbPosition(40);
    EXPECT_TRUE(bar->isAtEnd());
    // Only changes are reported.
    bar->SetThumbPosition(25);
    int changed = 0;
    for (const Sent& s : events)
        changed += s.type == wxEVT_SCROLL_CHANGED;
    // Three of the moves above changed the position (to 7, 25 and 0), and setting 40 is the
    // fourth. That value was already cut to 25, so setting 25 afterwards reports nothing.
    EXPECT_EQ(changed, 4);

    // The GUI library's single setters keep to the bar's own values.
    bar->SetRange(60);
    bar->SetPageSize(10);
    bar->SetThumbSize(10);
    EXPECT_EQ(bar->GetRange(), 60);
    EXPECT_EQ(bar->GetPageSize(), 10);
    EXPECT_EQ(bar->GetThumbSize(), 10);
    // 60 - 10 = 50. The setters leave the position at 25, which is still within the new limit.
    EXPECT_EQ(bar->maxThumbPosition(), 50);
    EXPECT_EQ(bar->GetThumbPosition(), 25);
}

namespace {

// A skinned bar of a custom theme, 17 x 300: track 17 .. 282 (266 pixels),
// values (position 0, thumb 10, range 100, page 10): the thumb is 26 pixels
// long, 240 pixels of travel for 91 steps of the skin's scale; the last
// position is 90.
class SkinnedScrollBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A bar picks its renderer when it is built, so the theme has to be in place before the
        // constructor below runs.
        graphics.graphics().themeMode = 2;
        frame = new wxFrame(nullptr, wxID_ANY, "skinned", wxDefaultPosition, wxSize(400, 400));
        target = new wxPanel(frame);
        frame->Show();
        bar = new ScrollBar(frame, wxVERTICAL);
        bar->SetSize(0, 0, 17, 300);
        bar->SetScrollbar(0, 10, 100, 10);
        // Line, top and bottom events are recorded here too. Binding after SetScrollbar() keeps
        // the initial values out of events.
        for (const auto& type :
             {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
              wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
              wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            bar->Bind(type, [this](wxScrollEvent& e) {
                events.push_back({e.GetEventType(), e.GetPosition()});
            });
    }
    void TearDown() override { frame->Destroy(); }

    // Null when the bar has no renderer or one of another type. The first test asserts that the
    // cast succeeds; the others use the result directly.
    ScrollBarImpl* impl() const { return dynamic_cast<ScrollBarImpl*>(bar->renderer()); }

    void mouse(wxEventType type, wxPoint at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        // Motion counts as button held, so a press followed by motions forms a drag.
        event.SetLeftDown(type != wxEVT_LEFT_UP);
        event.SetEventObject(bar);
        bar->ProcessWindowEvent(event);
    }

    struct Sent
    {
        wxEventType type;
        int position;
        bool operator==(const Sent& o) const { return type == o.type && position == o.position; }
    };

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    wxPanel* target = nullptr;
    ScrollBar* bar = nullptr;
    std::vector<Sent> events;
};

} // namespace

TEST_F(SkinnedScrollBarTest, ACustomThemeMakesTheSkinnedBarAtLeastTheGlyphBoxThick)
{
    ASSERT_NE(impl(), nullptr);
    EXPECT_EQ(bar->GetName(), "control");
    // With this style the library does not erase the background before a paint, leaving the whole
    // area to the bar's own drawing.
    EXPECT_EQ(bar->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    auto* fresh = new ScrollBar(frame, wxHORIZONTAL);
    EXPECT_EQ(fresh->GetThumbSize(), 1);
    EXPECT_EQ(fresh->GetPageSize(), 1);
    EXPECT_EQ(fresh->GetRange(), 2);
    EXPECT_EQ(fresh->GetSize().y, ScrollBar::skinnedThickness(frame, wxHORIZONTAL));

    // The system's width, but never less than the glyphs need at the scale.
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        korr::testing::FixedDpi fixed(dpi);
        // The scope holds the address of fixed, so fixed is declared first and outlives it. Each
        // turn ends its own scope before the next resolution is set.
        const DpiSourceHook::Scope fixedDpi(&fixed);
        const int metric = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, frame);
        // At 192 dpi the width is asked for at 192 * 100 / 96 = 200 percent and the minimum
        // doubles as well. The larger of the two wins.
        EXPECT_EQ(ScrollBar::skinnedThickness(frame, wxVERTICAL),
                  std::max(scrollbarWidthFor(metric, dpi * 100 / 96),
                           ScrollBar::kMinimumThickness * dpi / 96));
        // The glyph box is 16 pixels at 96 dpi and 32 at 192.
        EXPECT_GE(ScrollBar::skinnedThickness(frame, wxVERTICAL), 16 * dpi / 96);
    }

    // The native look keeps the native bar.
    graphics.graphics().themeMode = 0;
    auto* native = new ScrollBar(frame, wxVERTICAL);
    EXPECT_EQ(native->renderer(), nullptr);
    EXPECT_EQ(native->GetName(), "scrollBar");
}

TEST_F(SkinnedScrollBarTest, ArrowClickScrollsALineAndRepeatsWhileHeld)
{
    // The lower arrow is the last 17 pixels, 283 to 299, so 290 is on it. The press itself scrolls
    // the first line, before any timer tick.
    mouse(wxEVT_LEFT_DOWN, {8, 290});
    EXPECT_EQ(events, (std::vector<Sent>{{wxEVT_SCROLL_CHANGED, 1}, {wxEVT_SCROLL_LINEDOWN, 1}}));
    ScrollTimer* timer = impl()->repeatTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->GetInterval(), 100);
    EXPECT_FALSE(timer->IsOneShot());
    // Calling Notify() stands for a tick, so the test need not wait. One line from the press and
    // two from the ticks give position 3.
    timer->Notify();
    timer->Notify();
    EXPECT_EQ(bar->GetThumbPosition(), 3);
    mouse(wxEVT_LEFT_UP, {8, 290});
    // The repeat timer exists only during a press, so a pointer to it must not be kept past the
    // release.
    EXPECT_EQ(impl()->repeatTimer(), nullptr);
    EXPECT_FALSE(bar->HasCapture());
    // No drag to report at the release.
    EXPECT_EQ(events.back(), (Sent{wxEVT_SCROLL_LINEDOWN, 3}));

    // The up arrow at the top still reports the line, without a change.
    bar->SetThumbPosition(0);
    events.clear();
    mouse(wxEVT_LEFT_DOWN, {8, 3});
    mouse(wxEVT_LEFT_UP, {8, 3});
    EXPECT_EQ(events, (std::vector<Sent>{{wxEVT_SCROLL_LINEUP, 0}}));
}

TEST_F(SkinnedScrollBarTest, HeldTrackPagesUntilTheThumbReachesThePointer)
{
    // Anywhere across the bar counts: the press is at its right edge.
    mouse(wxEVT_LEFT_DOWN, {16, 200});
    ScrollTimer* timer = impl()->repeatTimer();
    ASSERT_NE(timer, nullptr);
    // More ticks than needed: the press pages to 10, five ticks reach 60, and the other fifteen
    // must leave the thumb where it is.
    for (int i = 0; i < 20; ++i)
        timer->Notify();
    // Position 60 puts the thumb at 175 .. 200, on the pointer: the edge
    // pixel it shares with the page region pages no further.
    EXPECT_EQ(bar->GetThumbPosition(), 60);
    int pages = 0;
    for (const Sent& s : events)
        pages += s.type == wxEVT_SCROLL_PAGEDOWN;
    EXPECT_EQ(pages, 6);
    EXPECT_TRUE(impl()->thumbContains(*bar, {8, 200}));
    mouse(wxEVT_LEFT_UP, {16, 200});
    EXPECT_EQ(impl()->repeatTimer(), nullptr);

    // Above the thumb the track pages back; a lost capture stops the repeat.
    mouse(wxEVT_LEFT_DOWN, {8, 100});
    EXPECT_EQ(bar->GetThumbPosition(), 50);
    wxMouseCaptureLostEvent lost(bar->GetId());
    // No button release follows a lost capture, so without this stop the timer would go on paging.
    bar->ProcessWindowEvent(lost);
    EXPECT_EQ(impl()->repeatTimer(), nullptr);
}

TEST_F(SkinnedScrollBarTest, ThumbDragTracksEachChangeThenReleasesAndReportsTheChange)
{
    mouse(wxEVT_LEFT_DOWN, {8, 20});
    EXPECT_TRUE(bar->isDraggingThumb());
    EXPECT_EQ(impl()->skin().dragOffset, 0);
    // 138 - 20 = 118 pixels, and 118 * 91 / 240 = 44.7, rounded down to 44.
    mouse(wxEVT_MOTION, {8, 138}); // 118 pixels: position 44
    mouse(wxEVT_MOTION, {2, 137}); // still 44: nothing sent
    // The thumb is drawn at the pixel the pointer asks for, so the offset follows the mouse even
    // while the position stays at 44.
    EXPECT_EQ(impl()->skin().dragOffset, 117);
    mouse(wxEVT_MOTION, {8, 1000}); // past the end: the last position
    mouse(wxEVT_LEFT_UP, {8, 1000});
    // The skin's scale runs to 91, but the bar's last position is 100 - 10 = 90, and that is what
    // gets reported.
    const std::vector<Sent> expected = {{wxEVT_SCROLL_THUMBTRACK, 44},
                                        {wxEVT_SCROLL_THUMBTRACK, 90},
                                        {wxEVT_SCROLL_THUMBRELEASE, 90},
                                        {wxEVT_SCROLL_CHANGED, 90}};
    EXPECT_EQ(events, expected);
    // -1 stands for no drag. 0 cannot, because it is a valid offset at the start of the track.
    EXPECT_EQ(impl()->skin().dragOffset, -1);

    // A drag above the track start stays at 0.
    events.clear();
    bar->SetThumbPosition(45);
    events.clear();
    const int thumbTop = impl()->skin().thumb().y;
    mouse(wxEVT_LEFT_DOWN, {8, thumbTop + 2});
    mouse(wxEVT_MOTION, {8, -500});
    mouse(wxEVT_LEFT_UP, {8, -500});
    EXPECT_EQ(bar->GetThumbPosition(), 0);
}

TEST_F(SkinnedScrollBarTest, WheelOnTheTargetScrollsALineANotchAndAddsUpHalfNotches)
{
    bar->setTargetWindow(target);
    EXPECT_EQ(bar->targetWindow(), target);
    struct Case
    {
        int rotation;
        wxMouseWheelAxis axis;
        int delta;
        int position;
        bool skipped;
    };
    // Position and leftover rotation carry over from case to case. The first half notch moves
    // nothing but is still taken, since the bar has stored it. Events for the other axis, with no
    // rotation or with a notch size of 0 are skipped, so other handlers can have them.
    const Case cases[] = {
        {-240, wxMOUSE_WHEEL_VERTICAL, 120, 2, false},  // two notches down
        {-60, wxMOUSE_WHEEL_VERTICAL, 120, 2, false},   // half a notch: nothing yet
        {-60, wxMOUSE_WHEEL_VERTICAL, 120, 3, false},   // the other half
        {120, wxMOUSE_WHEEL_VERTICAL, 120, 2, false},   // one up
        {-120, wxMOUSE_WHEEL_HORIZONTAL, 120, 2, true}, // not this bar's axis
        {0, wxMOUSE_WHEEL_VERTICAL, 120, 2, true},
        {-120, wxMOUSE_WHEEL_VERTICAL, 0, 2, true},   // no notch size
        {600, wxMOUSE_WHEEL_VERTICAL, 120, 0, false}, // stops at the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = c.rotation;
        wheel.m_wheelDelta = c.delta;
        wheel.m_wheelAxis = c.axis;
        target->ProcessWindowEvent(wheel);
        EXPECT_EQ(bar->GetThumbPosition(), c.position);
        EXPECT_EQ(wheel.GetSkipped(), c.skipped);
    }

    // Another target takes over; the old one no longer scrolls the bar.
    auto* other = new wxPanel(frame);
    bar->setTargetWindow(other);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    // The same event goes to the old target first and then to the new one, so only the second
    // delivery may move the bar.
    target->ProcessWindowEvent(wheel);
    EXPECT_EQ(bar->GetThumbPosition(), 0);
    other->ProcessWindowEvent(wheel);
    EXPECT_EQ(bar->GetThumbPosition(), 1);
    // The target may go first.
    other->Destroy();
    // A child window is deleted at once by Destroy(), so the bar must have dropped its pointer by
    // now.
    EXPECT_EQ(bar->targetWindow(), nullptr);
}

TEST_F(SkinnedScrollBarTest, KeysOnTheTargetMoveByLinesPagesAndToTheEnds)
{
    bar->setTargetWindow(target);
    struct Case
    {
        int key;
        int position;
        wxEventType sent; // the last event, 0 for none
    };
    // From 50 each time.
    const Case cases[] = {
        {WXK_HOME, 0, wxEVT_SCROLL_TOP},
        {WXK_END, 90, wxEVT_SCROLL_BOTTOM},
        {WXK_UP, 49, wxEVT_SCROLL_LINEUP},
        {WXK_RIGHT, 49, wxEVT_SCROLL_LINEUP},
        {WXK_DOWN, 51, wxEVT_SCROLL_LINEDOWN},
        {WXK_LEFT, 51, wxEVT_SCROLL_LINEDOWN},
        {WXK_PAGEUP, 40, wxEVT_SCROLL_PAGEUP},
        {WXK_PAGEDOWN, 60, wxEVT_SCROLL_PAGEDOWN},
        {'A', 50, 0},
        {WXK_TAB, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Coming from the previous case, this may report a change of its own, so events is cleared
        // before the key is sent.
        bar->SetThumbPosition(50);
        events.clear();
        wxKeyEvent key = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
        key.m_keyCode = c.key;
        target->ProcessWindowEvent(key);
        EXPECT_EQ(bar->GetThumbPosition(), c.position);
        // A key the bar does not use must go on, or the target would lose its typing and Tab
        // navigation.
        EXPECT_EQ(key.GetSkipped(), c.sent == 0);
        if (c.sent) {
            ASSERT_FALSE(events.empty());
            // Only the last event is compared, because a change event comes before the one that
            // names the movement.
            EXPECT_EQ(events.back(), (Sent{c.sent, c.position}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }

    // A native bar leaves the target's keys and wheel alone.
    graphics.graphics().themeMode = 0;
    auto* native = new ScrollBar(frame, wxVERTICAL);
    native->setTargetWindow(target);
    // The skinned bar has to let go of the target first. Otherwise it would take the End key
    // itself, and the check would say nothing about the native bar.
    bar->setTargetWindow(nullptr);
    wxKeyEvent key = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_END;
    target->ProcessWindowEvent(key);
    EXPECT_TRUE(key.GetSkipped());
}

TEST_F(SkinnedScrollBarTest, PaintsTheSkinAtTheBarsSize)
{
    bar->SetThumbPosition(45);
    // The skin takes the bar's size and values when it paints.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        bar->Refresh();
        bar->Update();
        return impl()->skin().rect == wxRect(0, 0, 17, 300);
    }));
    EXPECT_EQ(impl()->skin().position, 45);
    // The skin's maximum is the bar's full range of 100, not the last position 90. Counting from 0
    // that makes 101 positions, hence the 91 steps of its scale.
    EXPECT_EQ(impl()->skin().maximum, 100);
    EXPECT_EQ(impl()->skin().page, 10);
    EXPECT_FALSE(impl()->skin().pressed);
}
