/*
 * Drives AutoScroller with a pinned clock and real wx windows, so steps can be checked to the
 * millisecond without waiting. The tests place the pointer in screen coordinates through update,
 * read back directions and intervals, then move the clock and call onTick by hand. Steps arrive in
 * a callback that records them or, without one, as ScrollLines calls on the window itself. The
 * clock is pinned before the scroller is used and released after it has stopped.
 */
#include "gui/widgets/AutoScroller.h"

#include "platform/clock/Clock.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/frame.h>

using korr::gui::wx::AutoScroller;

namespace {

TEST(AutoScrollerTest, IntervalFallsWithDistance)
{
    EXPECT_DOUBLE_EQ(AutoScroller::intervalFor(0), 0.5);
    EXPECT_DOUBLE_EQ(AutoScroller::intervalFor(-4), AutoScroller::intervalFor(4));
    EXPECT_NEAR(AutoScroller::intervalFor(30), 0.05, 1e-6);
}

class AutoScrollerWindowTest : public ::testing::Test
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        pinnedTick.set(5000);
        frame = new wxFrame(nullptr, wxID_ANY, "scroll", wxPoint(0, 0), wxSize(300, 300));
        window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 100));
        frame->Show();
        // A vertical step is recorded as -1 or 1 and a horizontal one as -10 or 10, so one list
        // tells both axis and direction.
        scroller.setStepCallback([this](const wxPoint&, int orientation, int direction) {
            steps.push_back(orientation == wxVERTICAL ? direction : 10 * direction);
        });
    }
    void TearDown() override
    {
        scroller.stop();
        frame->Destroy();
        pinnedTick.release();
    }

    wxPoint screen(int x, int y) const { return window->ClientToScreen(wxPoint(x, y)); }

    AutoScroller scroller;
    wxFrame* frame = nullptr;
    wxWindow* window = nullptr;
    std::vector<int> steps;
};

TEST_F(AutoScrollerWindowTest, ZonesGiveDirectionsAndIntervals)
{
    window->SetClientSize(200, 100);
    struct Case
    {
        int x, y;
        int dirX, dirY;
        double intervalY;
    };
    // In a client area 100 high the limits lie at y = 20 and y = 79, so y = -10 is 30 pixels past
    // the upper one. One scroller serves the rows in turn, so the middle row also shows direction
    // and interval going back to rest.
    const Case cases[] = {
        {100, 20, 0, -1, 0.5},                            // on the upper limit
        {100, -10, 0, -1, AutoScroller::intervalFor(30)}, // above the top
        {100, 50, 0, 0, 0.5},                             // the middle
        {100, 79, 0, 1, 0.5},                             // on the lower limit
        {5, 50, -1, 0, 0.5},
        {195, 50, 1, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        scroller.update(window, screen(c.x, c.y));
        EXPECT_EQ(scroller.directionX(), c.dirX);
        EXPECT_EQ(scroller.directionY(), c.dirY);
        EXPECT_DOUBLE_EQ(scroller.intervalY(), c.intervalY);
    }
}

TEST_F(AutoScrollerWindowTest, ShortWindowHasOneLimitInItsMiddle)
{
    // At a height of 30 the two limits meet at the middle: y = 14 scrolls up, y = 15 scrolls down,
    // and no still zone is left.
    window->SetClientSize(200, 30);
    scroller.update(window, screen(100, 14));
    EXPECT_EQ(scroller.directionY(), -1);
    scroller.update(window, screen(100, 15));
    EXPECT_EQ(scroller.directionY(), 1);
}

TEST_F(AutoScrollerWindowTest, TicksStepOncePerInterval)
{
    window->SetClientSize(200, 100);
    scroller.update(window, screen(100, 20));
    EXPECT_TRUE(scroller.isActive());
    // Entering the zone steps at once, without a tick; the interval of 500 ms then runs from this
    // step at 5000.
    EXPECT_EQ(steps, (std::vector<int>{-1}));
    steps.clear();
    pinnedTick.set(5400);
    scroller.onTick();
    EXPECT_TRUE(steps.empty());
    // Exactly the interval is not yet more than it.
    pinnedTick.set(5500);
    scroller.onTick();
    EXPECT_TRUE(steps.empty());
    pinnedTick.set(5501);
    scroller.onTick();
    EXPECT_EQ(steps, (std::vector<int>{-1}));
    // The step at 5501 restarted the interval, so a second tick at the same time adds nothing.
    scroller.onTick();
    EXPECT_EQ(steps.size(), 1u);
    scroller.stop();
    EXPECT_FALSE(scroller.isActive());
    EXPECT_EQ(scroller.directionY(), 0);
}

// A window that counts the lines it is asked to scroll.
class LineCountingWindow : public wxWindow
{
public:
    LineCountingWindow(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(200, 100))
    {}
    bool ScrollLines(int lines) override
    {
        scrolled += lines;
        return true;
    }
    int scrolled = 0;
};

TEST(AutoScrollerLinesTest, WithoutCallbackScrollsLinesUntilTheWindowIsGone)
{
    korr::platform::PinnedTick pinnedTick;
    pinnedTick.set(5000);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "lines", wxPoint(0, 0), wxSize(300, 300));
    auto* window = new LineCountingWindow(frame);
    frame->Show();
    AutoScroller scroller;
    // Below the lower limit and left of the left one: only the vertical axis
    // scrolls without a callback.
    scroller.update(window, window->ClientToScreen(wxPoint(5, window->GetClientSize().y - 5)));
    EXPECT_EQ(scroller.directionY(), 1);
    EXPECT_EQ(window->scrolled, 0);
    pinnedTick.set(5600);
    scroller.onTick();
    EXPECT_EQ(window->scrolled, 1);

    // The window goes while the pointer is still held: later ticks leave it.
    delete window;
    // Another 600 ms have passed since the last step, so a step is due again and the tick cannot
    // return early just because of the time.
    pinnedTick.set(6200);
    scroller.onTick();
    scroller.update(nullptr, wxPoint(0, 0));
    scroller.stop();
    frame->Destroy();
    pinnedTick.release();
}

} // namespace
