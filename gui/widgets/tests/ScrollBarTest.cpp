// The scroll bar's event table: without a renderer every event goes on; with
// one the mouse events drive presses and thumb drags, and the bar paints
// through the renderer.
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollBarRenderer.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

using namespace korr::gui::wx;

namespace {

// A thumb 20 pixels long at 10 pixels per position; one position per 10
// pixels of drag; a press beside the thumb pages towards the press.
class TestRenderer : public ScrollBarRenderer
{
public:
    bool thumbContains(const ScrollBar& bar, const wxPoint& point) const override
    {
        const int at = bar.isVertical() ? point.y : point.x;
        const int start = bar.GetThumbPosition() * 10;
        return at >= start && at < start + 20;
    }
    void click(ScrollBar& bar, const wxPoint& point) override
    {
        ++clicks;
        const int at = bar.isVertical() ? point.y : point.x;
        bar.pageScroll(at < bar.GetThumbPosition() * 10 ? -1 : 1);
    }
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
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        ScrollBar::Refresh(erase, rect);
    }
    int refreshes = 0;
};

const wxEventType kMouseEvents[] = {
    wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
    wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
    wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
    wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
    wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY,
};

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
        renderer = r.get();
        auto* bar = new CountingBar(frame, orientation, std::move(r));
        bar->SetSize(orientation == wxVERTICAL ? wxSize(20, 300) : wxSize(300, 20));
        bar->SetScrollbar(0, 5, 30, 5);
        const wxEventTypeTag<wxScrollEvent> reported[] = {
            wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED,
            wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN};
        for (const auto& type : reported)
            bar->Bind(type, [this](wxScrollEvent& e) {
                events.push_back({e.GetEventType(), e.GetPosition()});
            });
        return bar;
    }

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
        event.SetPosition(wxPoint(5, 150));
        event.SetEventObject(bar);
        const int before = bar->refreshes;
        bar->ProcessWindowEvent(event);
        EXPECT_GT(bar->refreshes, before);
        const bool taken = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_MOTION;
        EXPECT_EQ(event.GetSkipped(), !taken);
    }
    // No erasing under the renderer's drawing; a lost capture is its own.
    wxEraseEvent erase(bar->GetId());
    EXPECT_TRUE(bar->ProcessWindowEvent(erase));
    wxMouseCaptureLostEvent lost(bar->GetId());
    EXPECT_TRUE(bar->ProcessWindowEvent(lost));
}

TEST_F(ScrollBarTest, ThumbDragFollowsThePointerAlongTheBarAndReleaseReportsIt)
{
    for (int orientation : {wxVERTICAL, wxHORIZONTAL}) {
        SCOPED_TRACE(orientation);
        events.clear();
        CountingBar* bar = makeBar(orientation);
        auto point = [&](int along, int across) {
            return orientation == wxVERTICAL ? wxPoint(across, along) : wxPoint(along, across);
        };
        send(bar, wxEVT_LEFT_DOWN, point(5, 10));
        EXPECT_TRUE(bar->isDraggingThumb());
        EXPECT_TRUE(bar->HasCapture());
        EXPECT_EQ(renderer->clicks, 0);

        // Only the coordinate along the bar counts; motion with the button
        // held drags as well.
        send(bar, wxEVT_MOTION, point(45, 200), true);
        EXPECT_EQ(bar->GetThumbPosition(), 4);
        EXPECT_EQ(bar->dragOffset(), 40);
        send(bar, wxEVT_MOTION, point(48, 10), true);
        // Past the end the position stops at range - page.
        send(bar, wxEVT_MOTION, point(1000, 10));
        EXPECT_EQ(bar->GetThumbPosition(), 25);
        send(bar, wxEVT_LEFT_UP, point(1000, 10));
        EXPECT_FALSE(bar->isDraggingThumb());
        EXPECT_FALSE(bar->HasCapture());
        EXPECT_EQ(renderer->endedPresses, 1);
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
    EXPECT_TRUE(bar->isPressed());
    EXPECT_EQ(renderer->clicks, 1);
    EXPECT_EQ(bar->GetThumbPosition(), 5);
    send(bar, wxEVT_MOTION, wxPoint(5, 250), true);
    EXPECT_EQ(bar->GetThumbPosition(), 5);
    send(bar, wxEVT_LEFT_UP, wxPoint(5, 150));
    EXPECT_FALSE(bar->isPressed());
    EXPECT_EQ(renderer->endedPresses, 1);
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
    EXPECT_EQ(renderer->endedPresses, 1);
    send(bar, wxEVT_MOTION, wxPoint(5, 100), true);
    send(bar, wxEVT_LEFT_UP, wxPoint(5, 100));
    EXPECT_EQ(bar->GetThumbPosition(), 3);
    EXPECT_EQ(events, (std::vector<Sent>{{wxEVT_SCROLL_THUMBTRACK, 3}}));
}

TEST_F(ScrollBarTest, PaintsThroughTheRendererOverTheWholeBar)
{
    CountingBar* bar = makeBar(wxHORIZONTAL);
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        bar->Refresh();
        bar->Update();
        return renderer->paints > 0;
    }));
    EXPECT_EQ(renderer->paintedSize, bar->GetClientSize());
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
    EXPECT_EQ(changed, 4);

    // The GUI library's single setters keep to the bar's own values.
    bar->SetRange(60);
    bar->SetPageSize(10);
    bar->SetThumbSize(10);
    EXPECT_EQ(bar->GetRange(), 60);
    EXPECT_EQ(bar->GetPageSize(), 10);
    EXPECT_EQ(bar->GetThumbSize(), 10);
    EXPECT_EQ(bar->maxThumbPosition(), 50);
    EXPECT_EQ(bar->GetThumbPosition(), 25);
}
