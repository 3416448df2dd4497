// The zoom scroll bars as windows: limits and signals, presses beside the
// thumb that keep stepping, drags of the thumb and its handles, and their
// painting in both themes.
#include "gui/controls/ZoomScrollBar.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Both bars of the fixture are this long, so an x of kBarLength - 2 is a press just inside the far
// end.
constexpr int kBarLength = 300;

// Puts both bars as children into one shown frame and records what they emit: the fraction bar's
// values go into fractions, the names of the range bar's signals into order. A test clears the
// record it uses after its own set-up calls, so that it compares just the signals of the step it
// checks.
class ZoomScrollBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "zoom", wxPoint(40, 40), wxSize(400, 400));
        // The frame owns the bars as their parent window, so the raw pointers are never deleted
        // here and become invalid once the frame is gone.
        bar = new ZoomScrollBar(frame, wxHORIZONTAL);
        bar2 = new ZoomScrollBar2(frame, wxHORIZONTAL);
        bar->SetSize(0, 0, kBarLength, 16);
        bar2->SetSize(0, 40, kBarLength, 16);
        frame->Show();
        // The slots are connected after the sizes are set, so nothing the sizing might emit gets
        // into the records.
        bar->changed.connect([this](double z, double p) { fractions.push_back({z, p}); });
        bar2->changed.connect([this](std::int64_t, std::int64_t, std::int64_t) {
            order.push_back("changed");
        });
        bar2->thumbDragged.connect(
            [this](std::int64_t, std::int64_t, std::int64_t) { order.push_back("thumb"); });
        bar2->startHandleDragged.connect(
            [this](std::int64_t, std::int64_t, std::int64_t) { order.push_back("start"); });
        bar2->endHandleDragged.connect(
            [this](std::int64_t, std::int64_t, std::int64_t) { order.push_back("end"); });
    }
    void TearDown() override
    {
        // The drag handler is one object for the whole process. A drag left over from a test has
        // to end before the bar it refers to is destroyed.
        DragEventHandler::instance().end(true);
        // Destroy on a top level window only queues the deletion. The rounds of event processing
        // below carry it out before the next test builds its own frame.
        frame->Destroy();
        for (int i = 0; i < 3; ++i) {
            wxYield();
            wxTheApp->ProcessPendingEvents();
        }
    }
    // Hands a synthetic event to the window's handler and returns after it was handled, so a test
    // can check the result on the next line. The position is in client coordinates; the real
    // pointer is not moved.
    static void mouse(wxWindow* window, wxEventType type, wxPoint at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    // A drag by `delta` pixels along the bar from a press at `at`.
    template <class Bar>
    static void drag(Bar* bar, wxPoint at, int delta)
    {
        // The press comes first because it decides which part of the bar the following move acts
        // on.
        mouse(bar, wxEVT_LEFT_DOWN, at);
        // The move is described in screen coordinates and handed to the bar directly, without the
        // drag handler seeing real pointer motion. Only x changes, so this helper suits horizontal
        // bars.
        DragInfo info;
        info.startPosition = bar->ClientToScreen(at);
        info.position = info.startPosition + wxPoint(delta, 0);
        info.button = 1;
        info.started = true;
        bar->onDragMove(&info);
        // A slot may have deleted the bar during the move, so from here on only the handler is
        // used and the bar pointer is not touched again.
        DragEventHandler::instance().end(false);
    }

    wxFrame* frame = nullptr;
    ZoomScrollBar* bar = nullptr;
    ZoomScrollBar2* bar2 = nullptr;
    // The zoom and position of each changed signal of the fraction bar, oldest first.
    std::vector<std::pair<double, double>> fractions;
    // The names of the range bar's signals in the order they arrived; the order itself is what the
    // drag tests compare.
    std::vector<std::string> order;
};

} // namespace

TEST_F(ZoomScrollBarTest, FractionLimitsAndSignals)
{
    // The rows run on the same bar, so each starts from the zoom the row before it left. 0.0 is
    // raised to 0.0001 and emits; -1.0 then ends at the same 0.0001, which is no change, and emits
    // nothing.
    struct Case
    {
        double zoom;
        double expected;
        bool emits;
    } cases[] = {
        {2.0, 1.0, false}, // already 1
        {0.5, 0.5, true},
        {0.5, 0.5, false},
        {0.0, 0.0001, true},
        {-1.0, 0.0001, false},
        {1.5, 1.0, true},
    };
    for (const auto& c : cases) {
        fractions.clear();
        bar->setZoom(c.zoom);
        EXPECT_EQ(bar->zoom(), c.expected) << c.zoom;
        EXPECT_EQ(fractions.size(), c.emits ? 1u : 0u) << c.zoom;
    }
    fractions.clear();
    // Both values change but one signal reports them together, with the position 7.0 already
    // limited to 1.0.
    bar->setZoomAndPosition(0.25, 7.0);
    ASSERT_EQ(fractions.size(), 1u);
    EXPECT_EQ(fractions[0], std::make_pair(0.25, 1.0));
    EXPECT_EQ(bar->clampZoom(3.0), 1.0);
}

TEST_F(ZoomScrollBarTest, FractionThumbAndScrolling)
{
    // The shortest thumb depends on the metrics of the bar, so it is read from there and not
    // written as a number.
    const int m = bar->metrics().minThumb;
    // The zoom 0.0 becomes the lower limit 0.0001, where the thumb has its shortest length.
    bar->setZoom(0.0);
    EXPECT_EQ(bar->thumbRect().width, m);

    // Zoom 1 fills the bar and does not scroll.
    bar->setZoomAndPosition(1.0, 0.0);
    EXPECT_EQ(bar->thumbRect(), wxRect(0, 0, kBarLength, 16));
    fractions.clear();
    // With the thumb as long as the bar there is no free track, so the 50 pixels change nothing
    // and no signal goes out.
    bar->scrollBy(50);
    EXPECT_TRUE(fractions.empty());
    EXPECT_EQ(bar->position(), 0.0);
}

TEST_F(ZoomScrollBarTest, FractionPressBesideTheThumbKeepsStepping)
{
    bar->setZoomAndPosition(0.2, 0.0);
    const wxRect thumb = bar->thumbRect();
    // Position 1 lies this many pixels from position 0. A step of 5 pixels therefore moves the
    // position by 5 / free.
    const double free = kBarLength - thumb.width;
    // The thumb starts at 0, so x = 298 lies behind it and the step is positive. The press makes
    // the first step itself, before the timer ticks.
    mouse(bar, wxEVT_LEFT_DOWN, wxPoint(kBarLength - 2, 8));
    EXPECT_EQ(bar->step(), 5);
    EXPECT_DOUBLE_EQ(bar->position(), 5 / free);
    EXPECT_TRUE(ZoomScrollBarTimer::shared().running());
    // The ticks go on past the thumb's arrival at the pointer.
    for (int i = 0; i < 100; ++i)
        ZoomScrollBarTimer::shared().tick();
    // The press and the 100 ticks add up to 505 pixels, more than the free track of a 300 pixel
    // bar, so the position has to stop at exactly 1.
    EXPECT_EQ(bar->position(), 1.0);
    // The release takes the bar out of the shared timer, which stops when it has no bar left. A
    // bar left in it would carry over into the next test.
    mouse(bar, wxEVT_LEFT_UP, wxPoint(kBarLength - 2, 8));
    EXPECT_FALSE(ZoomScrollBarTimer::shared().running());
    EXPECT_EQ(ZoomScrollBarTimer::shared().size(), 0u);
}

TEST_F(ZoomScrollBarTest, FractionStartHandleStopsAtTheShortestThumb)
{
    bar->setZoomAndPosition(0.5, 0.5);
    const wxRect before = bar->thumbRect();
    // One pixel inside the thumb is the start handle. The 1000 pixels exceed the bar's length, so
    // the drag must run into the limit.
    drag(bar, wxPoint(before.x + 1, 8), 1000);
    const wxRect after = bar->thumbRect();
    EXPECT_EQ(after.width, bar->metrics().minThumb);
    // Dragging the start handle keeps the other end in place; the position has to be worked out
    // anew for the shorter thumb to achieve that.
    EXPECT_EQ(after.GetRight(), before.GetRight());
}

TEST_F(ZoomScrollBarTest, RangeBasics)
{
    // The arguments are position, visible and total. A total of 0 gives the zoom 1 and a full
    // thumb instead of a division by zero. The return value tells whether the range changed, hence
    // false for the repeated call below.
    EXPECT_TRUE(bar2->setRange(0, 0, 0));
    EXPECT_EQ(bar2->zoom(), 1.0);
    EXPECT_EQ(bar2->thumbRect().width, kBarLength);
    EXPECT_FALSE(bar2->setRange(0, 0, 0));

    EXPECT_TRUE(bar2->setRange(100, 200, 1000));
    // 200 of 1000 are visible, a zoom of 0.2. The position can run from 0 to 1000 - 200 = 800, so
    // 100 is the fraction 100 / 800 = 0.125.
    EXPECT_DOUBLE_EQ(bar2->zoom(), 0.2);
    EXPECT_DOUBLE_EQ(bar2->positionFraction(), 0.125);
    // The limits also hold for ranges set by a call, not just for drags: a visible length of 10 is
    // raised to 50 and one of 900 lowered to 400.
    bar2->setVisibleLimits(50, 400);
    bar2->setRange(100, 10, 1000);
    EXPECT_EQ(bar2->visible(), 50);
    bar2->setRange(100, 900, 1000);
    EXPECT_EQ(bar2->visible(), 400);
}

TEST_F(ZoomScrollBarTest, RangeDragsEmitChangedFirst)
{
    bar2->setRange(100, 200, 1000);
    // 150 is the shortest visible length the handle may reach; without it the long drag below
    // would go further.
    bar2->setVisibleLimits(150, -1);
    // Cleared after the set-up calls, so that the list holds just what the drag emits.
    order.clear();
    const wxRect thumb = bar2->thumbRect();
    // GetRight is the last pixel inside the rectangle, so this point is still within the end
    // handle.
    drag(bar2, wxPoint(thumb.GetRight() - 1, 8), -1000); // end handle towards the start
    EXPECT_EQ(bar2->visible(), 150);
    EXPECT_EQ(bar2->position(), 100);
    // The general signal comes before the one for the dragged part, so a slot of the latter finds
    // listeners of changed already up to date.
    EXPECT_EQ(order, (std::vector<std::string>{"changed", "end"}));

    order.clear();
    // The first drag shortened the thumb, so the rectangle is read again to find the middle, which
    // belongs to the body.
    const wxRect moved = bar2->thumbRect();
    drag(bar2, wxPoint(moved.x + moved.width / 2, 8), 10);
    EXPECT_EQ(order, (std::vector<std::string>{"changed", "thumb"}));
    EXPECT_GT(bar2->position(), 100);
}

TEST_F(ZoomScrollBarTest, RangeWithoutHandlesDragsAsAWhole)
{
    bar2->setRange(100, 200, 1000);
    bar2->setZoomable(false);
    const wxRect thumb = bar2->thumbRect();
    // The first pixel of the thumb would be the start handle on a zoomable bar. Without handles it
    // is body, and the drag below moves the thumb without changing the visible length.
    EXPECT_EQ(bar2->hitTest(wxPoint(thumb.x, 8)), kZoomBar2Body);
    order.clear();
    drag(bar2, wxPoint(thumb.x, 8), 10);
    EXPECT_EQ(bar2->visible(), 200);
    EXPECT_EQ(order, (std::vector<std::string>{"changed", "thumb"}));
}

TEST_F(ZoomScrollBarTest, RangePressBesideTheThumbKeepsStepping)
{
    bar2->setRange(500, 100, 1000);
    // The thumb starts far from x = 2, so this is a press before it and the step is negative.
    mouse(bar2, wxEVT_LEFT_DOWN, wxPoint(2, 8));
    EXPECT_EQ(bar2->step(), -5);
    // The position can run over 1000 - 100 = 900 units, which are spread over the 300 pixels of
    // the whole bar. Five pixels are 5 * 900 / 300 = 15 units, so the press leads to 485 and the
    // tick below to 470.
    EXPECT_EQ(bar2->position(), 500 - 5 * 900 / kBarLength);
    EXPECT_TRUE(bar2->scrollTimerRunning());
    bar2->scrollTick();
    EXPECT_EQ(bar2->position(), 500 - 2 * (5 * 900 / kBarLength));
    // Leaving the window ends the stepping just as a release does for the fraction bar.
    mouse(bar2, wxEVT_LEAVE_WINDOW, wxPoint(-1, 8));
    EXPECT_FALSE(bar2->scrollTimerRunning());
}

// An owner may destroy a bar from a slot of its own signals, also while its
// repeat timer runs: the bar touches nothing of itself after the emission.
// ASan reports any use after the destruction.
TEST_F(ZoomScrollBarTest, BarsDestroyedFromTheirOwnSignals)
{
    // The ways a signal can arise: from a call, from a drag of body or handle, from a double
    // click, from a press beside the thumb, and from a later tick of the repeat timer.
    enum class Trigger { SetValue, DragBody, DragHandle, DoubleClick, PressBeside, TimerTick };
    const Trigger triggers[] = {Trigger::SetValue,    Trigger::DragBody,    Trigger::DragHandle,
                                Trigger::DoubleClick, Trigger::PressBeside, Trigger::TimerTick};
    // The guarded pointer turns null when its object is destroyed. Events are pumped meanwhile
    // because the tick comes from the real timer.
    auto waitForDestruction = [](const GuardedPtr<GuardedObject>& alive) {
        return korr::testing::pumpUntil([&] {
            wxYield();
            return !alive;
        });
    };
    for (const Trigger trigger : triggers) {
        SCOPED_TRACE(static_cast<int>(trigger));
        {
            auto* fraction = new ZoomScrollBar(frame, wxHORIZONTAL);
            fraction->SetSize(0, 80, kBarLength, 16);
            // Set before the slots are connected, so this change does not count towards the
            // deletion.
            fraction->setZoomAndPosition(0.2, 0.5);
            const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(fraction));
            // The press beside the thumb steps once itself; the timer's tick is the second.
            int changes = trigger == Trigger::TimerTick ? 2 : 1;
            // The count falls to 0 once, so the bar is deleted once even if more signals were to
            // follow. The window's destructor takes it out of the frame's children, so the frame
            // does not delete it again.
            fraction->changed.connect([&](double, double) {
                if (--changes == 0)
                    delete fraction;
            });
            fraction->doubleClicked.connect([&](wxPoint) {
                if (trigger == Trigger::DoubleClick)
                    delete fraction;
            });
            // The points are worked out before the trigger runs, since afterwards the bar may be
            // gone.
            const wxRect thumb = fraction->thumbRect();
            const wxPoint body(thumb.x + thumb.width / 2, 8);
            switch (trigger) {
            case Trigger::SetValue:
                fraction->setZoom(0.5);
                break;
            case Trigger::DragBody:
                drag(fraction, body, 10);
                break;
            case Trigger::DragHandle:
                // Ten pixels outwards from the start handle lengthen the thumb, which changes the
                // zoom as well as the position.
                drag(fraction, wxPoint(thumb.x + 1, 8), -10);
                break;
            case Trigger::DoubleClick:
                mouse(fraction, wxEVT_LEFT_DCLICK, body);
                break;
            case Trigger::PressBeside:
            case Trigger::TimerTick:
                // Both cases use the same press and differ in the count: with 1 the bar is deleted
                // inside the mouse event, with 2 it survives the event and is deleted inside the
                // tick.
                mouse(fraction, wxEVT_LEFT_DOWN, wxPoint(2, 8));
                break;
            }
            if (trigger == Trigger::TimerTick) {
                EXPECT_TRUE(waitForDestruction(alive));
            }
            EXPECT_FALSE(alive);
            // No release was sent, so the destruction itself must have taken the bar out of the
            // shared timer and stopped it.
            EXPECT_EQ(ZoomScrollBarTimer::shared().size(), 0u);
            EXPECT_FALSE(ZoomScrollBarTimer::shared().running());
        }
        {
            auto* range = new ZoomScrollBar2(frame, wxHORIZONTAL);
            range->SetSize(0, 80, kBarLength, 16);
            range->setRange(400, 200, 1000);
            const GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(range));
            int changes = trigger == Trigger::TimerTick ? 2 : 1;
            range->changed.connect([&](std::int64_t, std::int64_t, std::int64_t) {
                if (--changes == 0)
                    delete range;
            });
            range->doubleClicked.connect([&](wxPoint) {
                if (trigger == Trigger::DoubleClick)
                    delete range;
            });
            const wxRect thumb = range->thumbRect();
            const wxPoint body(thumb.x + thumb.width / 2, 8);
            switch (trigger) {
            case Trigger::SetValue:
                // The bar stands at 400, so 10 is a real change and emits; setting the same value
                // again would not serve as a trigger.
                range->setPosition(10);
                break;
            case Trigger::DragBody:
                drag(range, body, 10);
                break;
            case Trigger::DragHandle:
                drag(range, wxPoint(thumb.x + 1, 8), -10);
                break;
            case Trigger::DoubleClick:
                mouse(range, wxEVT_LEFT_DCLICK, body);
                break;
            case Trigger::PressBeside:
            case Trigger::TimerTick:
                mouse(range, wxEVT_LEFT_DOWN, wxPoint(2, 8));
                break;
            }
            if (trigger == Trigger::TimerTick) {
                EXPECT_TRUE(waitForDestruction(alive));
            }
            // The range bar is asked for its timer itself, as scrollTimerRunning shows elsewhere,
            // so there is no shared timer to check here.
            EXPECT_FALSE(alive);
        }
    }
}

// At application exit the repeat timer goes: no tick comes after it, and a
// later press beside a thumb starts none.
TEST_F(ZoomScrollBarTest, RepeatTimerGoesAtApplicationExit)
{
    // A signal of the test's own plays the application exit, and a separate timer object listens
    // to it, so the shared timer stays usable for other tests.
    Signal<> exiting;
    ZoomScrollBarTimer timer(&exiting);
    bar->setZoomAndPosition(0.2, 0.0);
    timer.add(bar);
    EXPECT_TRUE(timer.running());
    exiting.emit();
    EXPECT_FALSE(timer.hasTimer());
    EXPECT_FALSE(timer.running());
    timer.add(bar);
    EXPECT_FALSE(timer.running());
    // Removing a bar still works when the underlying timer is gone, so a bar destroyed late can
    // sign off as usual.
    timer.remove(bar);
    EXPECT_EQ(timer.size(), 0u);
}

// A fraction bar paints through its canvas: a change draws it afresh.
TEST_F(ZoomScrollBarTest, FractionBarPaintsThroughItsCanvas)
{
    wxBitmap target(kBarLength, 16, 24);
    auto paint = [&] {
        // The device context lives just for this call. It lets go of the bitmap at the end, which
        // has to happen before ConvertToImage reads it.
        wxMemoryDC dc(target);
        bar->canvas().paint(dc, false);
    };
    paint();
    // The first paint clears the dirty flag, so the true below can come from nothing but the
    // change of zoom and position.
    EXPECT_FALSE(bar->canvas().isBackgroundDirty());
    bar->setZoomAndPosition(0.5, 0.0);
    EXPECT_TRUE(bar->canvas().isBackgroundDirty());
    paint();
    const wxImage image = target.ConvertToImage();
    auto at = [&image](int x) {
        return wxColour(image.GetRed(x, 8), image.GetGreen(x, 8), image.GetBlue(x, 8));
    };
    const wxRect thumb = bar->thumbRect();
    EXPECT_EQ(at(thumb.x + thumb.width / 2), bar->colours()[kScrollBarThumb]);
    // At position 0 the thumb takes about half of the bar from its start, so ten pixels past its
    // end is bare track.
    EXPECT_EQ(at(thumb.GetRight() + 10), bar->colours()[kScrollBarTrack]);
}

// Every mouse event type reaches the range bar's one mouse handler and goes
// on from there; a size change goes on too and the background is never
// erased separately.
TEST_F(ZoomScrollBarTest, RangeBarRoutesEveryMouseEventToItsHandler)
{
    struct Recording : ZoomScrollBar2
    {
        using ZoomScrollBar2::ZoomScrollBar2;
        // Records the type before passing the event on, so the list shows what arrived regardless
        // of what the base class does with it.
        void onMouse(wxMouseEvent& event) override
        {
            seen.push_back(event.GetEventType());
            ZoomScrollBar2::onMouse(event);
        }
        std::vector<wxEventType> seen;
    };
    auto* recording = new Recording(frame, wxHORIZONTAL);
    recording->SetSize(0, 80, kBarLength, 16);
    const std::vector<wxEventType> types = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
        wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
        wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
        wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
        wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY,
    };
    // The comparison includes the order, which is also the order in which the loop sends the
    // events.
    EXPECT_EQ(ZoomScrollBar2::mouseEventTypes(), types);
    // Far beside the thumb of a bar that shows everything: no drag starts.
    for (const wxEventType type : types) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(kBarLength - 2, 8));
        event.SetEventObject(recording);
        recording->GetEventHandler()->ProcessEvent(event);
        // A skipped event goes on to further handlers, such as the toolkit's own. If the bar
        // consumed one, those would miss it.
        EXPECT_TRUE(event.GetSkipped()) << type;
        // A press may leave a drag or a repeat timer behind; both are ended so that each event
        // meets the bar in the same condition.
        DragEventHandler::instance().end(true);
        recording->stopScrollTimer();
    }
    EXPECT_EQ(recording->seen, types);

    wxSizeEvent size(wxSize(kBarLength, 16));
    size.SetEventObject(recording);
    recording->GetEventHandler()->ProcessEvent(size);
    EXPECT_TRUE(size.GetSkipped());
    wxEraseEvent erase;
    erase.SetEventObject(recording);
    recording->GetEventHandler()->ProcessEvent(erase);
    // Not skipped means handled here, so the toolkit's default erasing does not run before the
    // paint.
    EXPECT_FALSE(erase.GetSkipped());
}

// For a reviewer, light and dark: a fraction bar and a range bar, each
// horizontal and vertical, zoomed in part way; the range bar below them has
// no handles. Every bar shows its track and its thumb in the theme's colours
// (each bar reads the theme when it is made), the theme applied as the
// program applies it, on the window colour of that theme.
TEST(ZoomScrollBarScreenshot, BothBarsInBothThemes)
{
    // SaveFile at the end needs the PNG handler to be registered.
    wxInitAllImageHandlers();
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The scopes stand before the windows: the bars take their colours when they are
        // constructed, so a theme set later would not reach them.
        ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        const ScrollBarColours table = scrollBarColourTable(dark);
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "zoom bars", wxPoint(40, 40), wxSize(360, 240));
        auto* panel = new wxPanel(frame);
        panel->SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));
        auto* fraction = new ZoomScrollBar(panel, wxHORIZONTAL);
        auto* fractionUp = new ZoomScrollBar(panel, wxVERTICAL);
        auto* range = new ZoomScrollBar2(panel, wxHORIZONTAL);
        auto* rangeUp = new ZoomScrollBar2(panel, wxVERTICAL);
        auto* plain = new ZoomScrollBar2(panel, wxHORIZONTAL);
        fraction->SetSize(10, 10, 300, 16);
        range->SetSize(10, 40, 300, 16);
        plain->SetSize(10, 70, 200, 16);
        fractionUp->SetSize(320, 10, 16, 200);
        rangeUp->SetSize(340, 10, 16, 200);
        // Large enough for the outermost bars, which end at x = 340 + 16 and y = 10 + 200, so the
        // picture cuts none of them off.
        frame->SetClientSize(370, 220);
        fraction->setZoomAndPosition(0.3, 0.4);
        fractionUp->setZoomAndPosition(0.5, 1.0);
        range->setRange(2000, 3000, 10000);
        rangeUp->setRange(0, 400, 1000);
        plain->setZoomable(false);
        plain->setRange(6000, 2000, 10000);
        frame->Show();
        // Showing the frame queues its layout and paint events; several rounds let them, and the
        // ones they cause, run before the picture is taken.
        for (int i = 0; i < 5; ++i)
        {
            wxYield();
            wxTheApp->ProcessPendingEvents();
        }
        wxBitmap shot;
        renderWindowToBitmap(panel, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        auto pixel = [&image](wxPoint p) {
            return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y),
                            image.GetBlue(p.x, p.y));
        };
        for (wxWindow* bar : std::initializer_list<wxWindow*>{fraction, fractionUp, range,
                                                              rangeUp, plain})
        {
            // The list holds just the two bar classes, which are reached through wxWindow here, so
            // whatever is not the first can be cast to the second.
            const wxRect thumb = dynamic_cast<ZoomScrollBar*>(bar)
                                     ? static_cast<ZoomScrollBar*>(bar)->thumbRect()
                                     : static_cast<ZoomScrollBar2*>(bar)->thumbRect();
            // thumbRect counts from the bar's corner while the picture shows the panel, so the
            // bar's own position is added.
            const wxPoint origin = bar->GetPosition();
            const wxPoint middle = origin + thumb.GetPosition() +
                                   wxPoint(thumb.width / 2, thumb.height / 2);
            EXPECT_EQ(pixel(middle), table[kScrollBarThumb]) << bar->GetPosition().x;
            // The corner is expected to show the track on each bar, so even a thumb at the very
            // start of its bar has to leave a margin there.
            EXPECT_EQ(pixel(origin + wxPoint(1, 1)), table[kScrollBarTrack]);
            // The thumb reads against its track as a part of a control must.
            EXPECT_GE(korr::testing::contrastRatio(pixel(middle), pixel(origin + wxPoint(1, 1))),
                      3.0)
                << bar->GetPosition().x;
        }
        // The horizontal range bars share one buffer, as long as the longer.
        EXPECT_GE(ZoomScrollBar2::paintBuffer(wxHORIZONTAL).GetWidth(), 300);
        EXPECT_GE(ZoomScrollBar2::paintBuffer(wxVERTICAL).GetHeight(), 200);
        image.SaveFile(korr::testing::screenshotPath(dark ? "zoom-scroll-bars-dark.png"
                                                          : "zoom-scroll-bars.png")
                           .string(),
                       wxBITMAP_TYPE_PNG);
        // Done within the pass, while the graphics and the theme that the bars were made with are
        // still in place.
        frame->Destroy();
        wxYield();
    }
}
