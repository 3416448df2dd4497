// The log view's windows without a log: the view panel's defaults and its
// stored content, the trace panel's lane layout, keys, wheel and cursor
// line, and the deferred layout notice.
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/Ruler.h"

#include "analysis/logdata/Palette.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace logviewwindowstest {

using lumo::LogLane;
using lumo::LogTracePanel;
using lumo::LogViewPanel;
using lumo::RangeVariant;
using lumo::TimeValue;
using lumo::TRange;

// Shows a view panel without a log context, so the view falls back to a range of one second,
// counted in nanoseconds, and the expected numbers can be worked out by hand. Most tests call the
// windows' input methods directly with a point or a key and then read the state back. The right
// click test sends real wx mouse events through the handlers, and the ruler drag moves the real
// pointer.
class LogViewWindowsTest : public ::testing::Test
{
protected:
    LogViewWindowsTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(700, 500));
        panel = new LogViewPanel(frame);
        frame->Show();
        frame->Layout();
        korr::testing::pumpUntil([&] { return panel->view().usableWidth() > 100; });
    }
    ~LogViewWindowsTest() override { frame->Destroy(); }

    lumo::LogViewImpl& view() { return panel->view(); }
    LogTracePanel& traces() { return view().tracePanel(); }

    wxFrame* frame = nullptr;
    LogViewPanel* panel = nullptr;
};

TEST_F(LogViewWindowsTest, WithoutAContextTheViewShowsOneSecond)
{
    EXPECT_EQ(view().laneCount(), 1);
    EXPECT_EQ(view().availableRange(), RangeVariant(TRange<TimeValue>{0, 1'000'000'000}));
    EXPECT_EQ(view().zoomBarPosition(), 0);
    EXPECT_EQ(view().zoomBarThumb(), 1);
    EXPECT_EQ(view().zoomBarRange(), 2);
    EXPECT_EQ(view().channelsModel(), nullptr);
    EXPECT_EQ(&view().palette(), &view().palette()) << "one shared palette";
    // An empty lane refuses channels without a channels model.
    EXPECT_FALSE(view().logLane(0)->addChannel("x"));
    // The ruler maps its view end to its last column.
    lumo::Ruler& ruler = view().ruler();
    // A width of w columns has w - 1 steps between the first and the last. With 501 columns one
    // step is 2'000'000 ns.
    EXPECT_EQ(ruler.valueToPixel(lumo::AxisValue(TimeValue(1'000'000'000))),
              ruler.leftMargin() + ruler.usableWidth() - 1);
    // Past the end the ruler carries on at the same scale. The pixel is 51 columns beyond the last
    // one, so with 501 columns the value is 1'102'000'000. The LL is needed because 51 times a
    // billion doesn't fit in 32 bits.
    EXPECT_EQ(ruler.pixelToValue(ruler.leftMargin() + ruler.usableWidth() + 50),
              lumo::AxisValue(
                  TimeValue(1'000'000'000 + 1'000'000'000LL * 51 / (ruler.usableWidth() - 1))));
}

TEST_F(LogViewWindowsTest, LanesShareTheHeightByProportion)
{
    traces().addLane();
    traces().addLane();
    ASSERT_EQ(traces().laneCount(), 3u);
    traces().lane(2)->setLayoutProportion(2);
    // With proportions 1, 1 and 2 a height of 400 gives shares of 100, 100 and 200 pixels, without
    // rounding.
    traces().SetClientSize(traces().GetClientSize().x, 400);
    traces().layoutLanes();
    // GetBottom is the last row inside the rectangle, hence the 1. The 3 is the separator, which
    // comes out of the upper lane's share: lane 0 covers rows 0 to 96 and lane 1 starts at 100.
    // The last lane has no separator below it and reaches 400.
    EXPECT_EQ(traces().lane(0)->rectangle().GetBottom() + 1 + 3, 100);
    EXPECT_EQ(traces().lane(1)->rectangle().y, 100);
    EXPECT_EQ(traces().lane(2)->rectangle().GetBottom() + 1, 400);
    // A zero proportion from a stored layout counts as one.
    traces().lane(2)->setLayoutProportion(0);
    traces().layoutLanes();
    // Counted as one, the lane gets a third of 400, about 133 pixels. Taken as a real zero it
    // would have no height left.
    EXPECT_GT(traces().lane(2)->rectangle().height, 100);
}

TEST_F(LogViewWindowsTest, SeparatorDragsStopAtTenAndNinetyPercent)
{
    traces().addLane();
    traces().layoutLanes();
    // The separator's three rows start at GetBottom() + 1, so this is the middle one.
    const int gap = traces().lane(0)->rectangle().GetBottom() + 2;
    const wxPoint at(traces().leftMargin() + 50, gap);
    // A separator goes by the index of the lane above it.
    ASSERT_EQ(traces().separatorAt(at), 0);
    traces().leftDown(at, false);
    // Far above the window, so the limit decides. The two proportions add up to 2 and keep that
    // sum: the upper lane stops at a tenth, 0.2, and the lower one gets the other 1.8.
    traces().leftDrag(wxPoint(at.x, -1000));
    traces().leftUp();
    EXPECT_DOUBLE_EQ(traces().lane(0)->layoutProportion(), 0.2);
    EXPECT_DOUBLE_EQ(traces().lane(1)->layoutProportion(), 1.8);
}

TEST_F(LogViewWindowsTest, CtrlWheelZoomsTheLaneVertically)
{
    LogLane* lane = traces().lane(0);
    const wxPoint inside = lane->area().GetTopLeft() + wxPoint(10, 10);
    traces().wheel(inside, 120, 120, true);
    // One wheel notch takes an eighth off the zoom of 1.0.
    EXPECT_DOUBLE_EQ(lane->vzoom(), 0.875);
    // The zoom bar's double click resets, and a second fits.
    lane->onZoomBarDoubleClicked();
    EXPECT_DOUBLE_EQ(lane->vzoom(), 1.0);
}

TEST_F(LogViewWindowsTest, ArrowKeysAccelerateAndCursorMovesRedrawOneColumn)
{
    int presses = 0;
    while (presses < 8) {
        // No keyUp comes in between, so the stepper sees one key held down and its step grows.
        // Letting go puts the factor back to 1.0.
        traces().keyDown(WXK_RIGHT, false, false, false);
        ++presses;
    }
    EXPECT_EQ(traces().stepper().pixels(), 2) << "the 8th press";
    traces().keyUp();
    EXPECT_DOUBLE_EQ(traces().stepper().factor(), 1.0);
    // Both counters are read just before the cursor moves, so that the differences belong to this
    // one move.
    const int paints = traces().backgroundPaints();
    const int redraws = traces().cursorRedraws();
    view().setCursorAtValue(lumo::AxisValue(TimeValue(500'000'000)));
    // Runs events for 50 ms so that the repaint can happen before the counters are compared.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(traces().cursorRedraws(), redraws + 1);
    EXPECT_EQ(traces().backgroundPaints(), paints) << "the traces are not redrawn";
    // The view starts at time 0, so -5 lies before its first column.
    view().setCursor(lumo::XPosition::fromTime(-5));
    EXPECT_EQ(traces().cursorColumn(), -1) << "left of the view: no line";
}

TEST_F(LogViewWindowsTest, LayoutChangedComesAfterTheCurrentEvent)
{
    int notices = 0;
    traces().layoutChanged.connect([&] { ++notices; });
    traces().addLane();
    // No event has been pumped since addLane, so the notice must still be waiting. Listeners are
    // told after the call that changed the lanes has returned.
    EXPECT_EQ(notices, 0);
    korr::testing::pumpUntil([&] { return notices > 0; });
    EXPECT_EQ(notices, 1);
}

TEST_F(LogViewWindowsTest, TheStoredViewRoundTripsAndAHiddenPanelStaysHidden)
{
    view().trackGlobalViewRange = false;
    view().showViewBox = true;
    view().setViewRange(RangeVariant(TRange<TimeValue>{100'000'000, 600'000'000}));
    view().addLane()->setLayoutProportion(3);
    korr::ArchiveXmlDoc out(korr::ArchiveWrite);
    out.beginElement(L"view");
    // The same serialize method writes here and reads below; the mode of the archive decides
    // which. The enclosing element has to be opened by the caller both times.
    panel->serialize(out);
    out.endElement();
    std::string text;
    out.toText(text);

    auto* other = new LogViewPanel(frame);
    // Hidden before reading, as the test checks that loading a stored view doesn't show the traces
    // again.
    other->view().tracePanel().Hide();
    korr::ArchiveXmlDoc in(korr::ArchiveRead);
    in.loadBytes(text.data(), text.data() + text.size());
    ASSERT_TRUE(in.beginElement(L"view"));
    other->serialize(in);
    EXPECT_FALSE(other->view().tracePanel().IsShown()) << "read while hidden, stays hidden";
    EXPECT_EQ(other->view().laneCount(), 2);
    EXPECT_DOUBLE_EQ(other->view().logLane(1)->layoutProportion(), 3);
    EXPECT_TRUE(other->view().showViewBox);
    EXPECT_FALSE(other->view().trackGlobalViewRange);
    EXPECT_EQ(other->view().viewRange(), RangeVariant(TRange<TimeValue>{100'000'000, 600'000'000}));
    other->Destroy();
}

TEST_F(LogViewWindowsTest, AStoredViewWithoutARangeTakesItsZoomAndOffset)
{
    lumo::StoredLogView stored = view().stored();
    stored.trackGlobalViewRange = false;
    // Equal ends mean that no range was stored, and zoom and offset are used in its place. A zoom
    // of 0.5 shows half of the second, 500'000'000 ns, and an offset of 1.0 moves that window to
    // the far end, from 500'000'000 to 1'000'000'000.
    stored.rangeMin = stored.rangeMax = 0;
    stored.hzoom = 0.5;
    stored.hoffset = 1.0;
    view().apply(stored);
    EXPECT_EQ(view().viewRange(), RangeVariant(TRange<TimeValue>{500'000'000, 1'000'000'000}));
}

TEST_F(LogViewWindowsTest, ARulerClickPastTheEndPutsTheCursorAtTheEnd)
{
    lumo::Ruler& ruler = view().ruler();
    // 40 pixels past the ruler's end. pixelToValue would give a later time for this point, but the
    // cursor is held at the end of the range.
    ruler.pressAt(wxPoint(ruler.leftMargin() + ruler.usableWidth() + 40, 2));
    ruler.release();
    EXPECT_EQ(view().cursor().time, 1'000'000'000);
    EXPECT_EQ(view().lane(5), nullptr) << "no lane there";
    EXPECT_EQ(view().lane(-1), nullptr);
}

TEST_F(LogViewWindowsTest, ARulerDragHidesThePointerAndKeepsItOnTheScreen)
{
    korr::gui::wx::ProgramGraphicsScope graphics;  // the drag icon
    // Ten rows are left out at the top and at the bottom. The rows 10 to 589 remain, and their
    // middle, rounded down, is 299.
    EXPECT_EQ(lumo::RulerBase::workAreaOf(wxRect(0, 0, 800, 600)), wxRect(0, 10, 800, 580));
    EXPECT_EQ(lumo::RulerBase::workAreaMiddle(wxRect(0, 10, 800, 580)), 299);

    lumo::Ruler& ruler = view().ruler();
    std::vector<std::pair<int, int>> steps;
    ruler.dragged.connect([&](int dx, int dy, int, int) { steps.emplace_back(dx, dy); });
    // The hidden drag works in screen coordinates, while pressAt takes the ruler's own, hence the
    // conversions.
    const wxPoint start = ruler.ClientToScreen(wxPoint(ruler.leftMargin() + 50, 2));
    // A moved pointer may take a moment to arrive, so its position is polled and not read just
    // once.
    const auto pointerAt = [](wxPoint at) {
        return korr::testing::pumpUntil([&] { return wxGetMousePosition() == at; });
    };
    ruler.pressAt(ruler.ScreenToClient(start));
    ruler.beginHiddenDrag(start);
    EXPECT_TRUE(ruler.pointerHidden());
    EXPECT_TRUE(ruler.dragIconShown());
    EXPECT_TRUE(korr::gui::wx::loadBitmap("arrow-nesw.png").IsOk());
    const wxRect area = ruler.dragWorkArea();
    // The steps below go 30 rows down from the middle, which must still lie inside the work area.
    ASSERT_GT(area.height, 100);
    const int middle = lumo::RulerBase::workAreaMiddle(area);
    EXPECT_TRUE(pointerAt(wxPoint(start.x, middle)));

    // Down, then past the work area's bottom: both steps reported, and the
    // pointer is put back in the middle for the next.
    ruler.moveHiddenDrag(wxPoint(start.x + 10, middle + 30));
    ruler.moveHiddenDrag(wxPoint(start.x + 10, area.GetBottom() + 5));
    EXPECT_TRUE(pointerAt(wxPoint(start.x + 10, middle)));
    ruler.moveHiddenDrag(wxPoint(start.x + 10, middle + 7));
    // Each step counts from the last pointer position. With a middle of 299 and a bottom of 589
    // the second goes from 329 to 594, so 265 down. The pointer is then back at 299, and the third
    // step is 7, not a large jump upwards.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{
                         {10, 30}, {0, area.GetBottom() + 5 - middle - 30}, {0, 7}}));
    // The hidden pointer's column moved by 10 in all, and the icon follows it in the ruler's
    // coordinates.
    EXPECT_EQ(ruler.dragIconColumn(), ruler.ScreenToClient(start).x + 10);

    // The end: the pointer back where the press was (not left at the
    // screen's middle row), shown again.
    ruler.release();
    EXPECT_FALSE(ruler.pointerHidden());
    EXPECT_FALSE(ruler.dragIconShown());
    EXPECT_TRUE(pointerAt(start));
}

TEST_F(LogViewWindowsTest, ARightClickThatDoesNotPanAsksForTheMenu)
{
    std::vector<wxPoint> asked;
    traces().menuRequested.connect([&](const wxPoint& at) { asked.push_back(at); });
    // The last argument is the state of the right button after the event: down for the press and
    // while moving, up for the release.
    const auto send = [&](wxEventType type, wxPoint at, bool right) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_x = at.x;
        event.m_y = at.y;
        event.m_rightDown = right;
        event.SetEventObject(&traces());
        traces().GetEventHandler()->ProcessEvent(event);
    };
    const wxPoint at(traces().leftMargin() + 50, 40);
    send(wxEVT_RIGHT_DOWN, at, true);
    send(wxEVT_RIGHT_UP, at, false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], at);
    // A pan is no click.
    send(wxEVT_RIGHT_DOWN, at, true);
    // Moving 30 pixels with the button held turns the press into a pan, so its release adds
    // nothing to the one request from before.
    send(wxEVT_MOTION, at + wxPoint(30, 0), true);
    send(wxEVT_RIGHT_UP, at + wxPoint(30, 0), false);
    EXPECT_EQ(asked.size(), 1u);
}

} // namespace logviewwindowstest
