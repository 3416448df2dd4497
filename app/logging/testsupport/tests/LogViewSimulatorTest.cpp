// A log recorded from the simulated ECU in a log view: two lanes (the logged
// word and the math channel twice it) drawn in a frame, driven by synthetic
// mouse events (cursor, selection, pan, wheel zoom) and a channel drop, the
// stored view read back into a second view, and a screenshot of the frame.
#include "analysis/logdata/LogFileEvents.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/logging/testsupport/SimulatorLogRecorder.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/Ruler.h"
#include "app/analysis_views/windows/SegmentStrip.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Menu.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "core/foundation/signals/EventHandler.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"
#include "app/analysis_views/ChannelsModel.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/panel.h>

namespace {

using lumo::TimeValue;
using lumo::TRange;

// The recorder logs two bytes from here as "word", and the test's poke writes the same two, high
// byte first.
constexpr std::uint32_t kWordAddress = simtest::kCalStart + 0x20;

// Counts the context's LogLoaded events.
class LoadCounter : public korr::GuardedObject, public korr::EventHandler<lumo::events::LogLoaded>
{
public:
    void handleEvent(const lumo::events::LogLoaded&) override { ++loaded; }
    int loaded = 0;
};

// Adds mouse input to the base fixture, which supplies the connection, the mediator and the
// directory the log is written to.
class LogViewSimulatorTest : public mediatortest::MediatorSimulatorTest
{
protected:
    // Hands the event straight to the window's handler, so its effect on the view can be checked
    // as soon as the call returns. `left` and `right` are the buttons held once the event has
    // happened: true for a press and for motion within a drag, false for the release.
    void mouse(wxWindow* window, wxEventType type, wxPoint at, bool left, bool right,
               bool shift = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_x = at.x;
        event.m_y = at.y;
        event.m_leftDown = left;
        event.m_rightDown = right;
        event.SetShiftDown(shift);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
};

// True once each trace of each lane has plotted something. plottedExtent can fail or leave the
// extent empty while a trace is still being worked out, so callers poll this through pumpUntil. A
// lane without traces counts as settled.
bool tracesSettled(lumo::LogViewImpl& view)
{
    for (int i = 0; i < view.laneCount(); ++i) {
        lumo::LogLane* lane = view.logLane(i);
        for (std::size_t t = 0; t < lane->traces(); ++t) {
            // Declared inside the loop so that each trace starts with an empty extent and can't
            // pass on the one before it.
            std::optional<std::pair<double, double>> extent;
            if (!lane->trace(t)->plottedExtent(extent) || !extent)
                return false;
        }
    }
    return true;
}

} // namespace

TEST_F(LogViewSimulatorTest, ARecordedLogInALogViewIsDrivenAndStored)
{
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_TRUE(ecu);
    EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    ASSERT_TRUE(simulation);
    const korr::String path = korr::String((dir / "view.qlo").string());
    {
        // The recorder lives in its own block, so it is gone before the log is opened below.
        lumo::test::SimulatorLogRecorder recorder(ecu);
        recorder.addChannel("trim", mediatortest::kTrimAddress, 1);
        recorder.addChannel("word", kWordAddress, 2);
        std::uint16_t counter = 100;
        ASSERT_TRUE(recorder.record(path, std::chrono::seconds(2), [&] {
            // Each call raises the word by 37, so the log holds changing values. The first call
            // gives 137, sent as bytes 0 and 137; the fifth gives 285, sent as 1 and 29. The cast
            // keeps the sum within 16 bits.
            counter = std::uint16_t(counter + 37);
            simtest::pokeMemory(*simulation, kWordAddress,
                                {std::uint8_t(counter >> 8), std::uint8_t(counter & 0xFF)});
        })) << recorder.error();
    }

    lumo::LogContextImpl context(lumo::test::analysisServices());
    LoadCounter events;
    // The listener has to be in place before openFile, or the LogLoaded event that the wait below
    // counts could be missed.
    context.addListener(&events);
    const lumo::LayerPtr layer = context.logFileModel().openFile(path);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return events.loaded == 1; }));
    lumo::LogFile* file = layer->logFile();
    lumo::LogChannelInfoPtr definition = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*definition, korr::String("Double"));
    definition->script = korr::String("'word' * 2");
    lumo::MathLibrary set;
    set.addChannel(definition);
    // The math channel reaches the channel list some time after the set is handed over. The wait
    // below matters because a lane refuses a name it doesn't know, as the "nothing" check shows.
    file->setMathSet1(set);
    lumo::ChannelsModel& channels = context.channelsModel();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return channels.findRow(korr::String("Double")) >= 0; }));

    wxFrame frame(nullptr, wxID_ANY, "Log view", wxDefaultPosition, wxSize(900, 560));
    auto* host = new wxPanel(&frame);
    // The view is declared after the frame whose panel hosts it, so it is destroyed first, while
    // that panel still exists.
    lumo::LogViewImpl view(host);
    view.setLogContext(&context);
    ASSERT_EQ(view.laneCount(), 1);
    ASSERT_TRUE(view.logLane(0)->addChannel("word"));
    EXPECT_FALSE(view.logLane(0)->addChannel("word")) << "already shown";
    EXPECT_FALSE(view.logLane(0)->addChannel("nothing")) << "unknown";
    ASSERT_TRUE(view.addLane()->addChannel("Double"));
    ASSERT_EQ(view.laneCount(), 2);
    frame.Show();
    frame.Layout();
    host->Layout();
    // The result is ignored here because the assertion that follows reports the actual width on
    // failure. The pixel arithmetic further down needs a view that has been laid out.
    korr::testing::pumpUntil([&] { return view.usableWidth() > 100; });
    ASSERT_GT(view.usableWidth(), 100);
    lumo::LogTracePanel& panel = view.tracePanel();
    panel.refresh();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return tracesSettled(view); }));
    // Kept as the baseline: the wheel zoom is measured against its length, and both zoom toggles
    // must come back to it.
    const lumo::RangeVariant all = view.availableRange();
    EXPECT_EQ(view.viewRange(), all);

    // The math channel's trace is twice the word's.
    std::optional<std::pair<double, double>> word;
    std::optional<std::pair<double, double>> twice;
    view.logLane(0)->trace(0)->plottedExtent(word);
    view.logLane(1)->trace(0)->plottedExtent(twice);
    ASSERT_TRUE(word && twice);
    // Only the upper ends are compared. Doubling is exact in floating point, so a word peak of
    // 1210 must give 2420.
    EXPECT_DOUBLE_EQ(twice->second, 2 * word->second);

    // Cursor: a click in the middle of the first lane.
    const int margin = panel.leftMargin();
    const wxRect area = view.logLane(0)->area();
    // In panel coordinates, where the plot starts after the left margin. With a margin of 60 and a
    // usable width of 800, x is 460, while the cursor column checked below counts from the margin
    // and is 400.
    const wxPoint middle(margin + view.usableWidth() / 2, area.y + area.height / 2);
    mouse(&panel, wxEVT_LEFT_DOWN, middle, true, false);
    mouse(&panel, wxEVT_LEFT_UP, middle, false, false);
    ASSERT_TRUE(view.cursor().hasTime());
    // Alternative 0 of the axis value is time. For any other kind 0.0 is compared instead, which
    // fails for a click this far into the log. Times are in nanoseconds, so the tolerance is one
    // millisecond.
    EXPECT_NEAR(view.cursor().toAxisValue().index() == 0 ? double(view.cursor().time) : 0.0,
                double(std::get<TimeValue>(view.ruler().pixelToValue(middle.x))), 1e6);
    EXPECT_NEAR(panel.cursorColumn(), view.usableWidth() / 2, 1);
    EXPECT_EQ(events.loaded, 1);

    // Selection: a shift drag to the right.
    const wxPoint right(middle.x + 120, middle.y);
    mouse(&panel, wxEVT_LEFT_DOWN, middle, true, false);
    // The left button stays down during the motion, which is what makes it a drag. Moving 120
    // pixels to the right puts the selection's end after its start.
    mouse(&panel, wxEVT_MOTION, right, true, false);
    mouse(&panel, wxEVT_LEFT_UP, right, false, false);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !view.selection().isEmpty(); }));
    EXPECT_LT(std::get<TimeValue>(view.selection().start()),
              std::get<TimeValue>(view.selection().end()));

    // Zoom: two wheel notches forward about the cursor.
    const TimeValue fullLength = std::get<TimeValue>(all.length());
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(middle);
    // 240 over a delta of 120 makes two notches. The expected length is exp(-0.25), about 0.78 of
    // the full one, so each notch scales by exp(-0.125): a two second range shrinks to about 1.56
    // seconds.
    wheel.m_wheelRotation = 240;
    wheel.m_wheelDelta = 120;
    panel.GetEventHandler()->ProcessEvent(wheel);
    const TimeValue zoomed = std::get<TimeValue>(view.viewRange().length());
    EXPECT_NEAR(double(zoomed), double(fullLength) * std::exp(-0.25), double(fullLength) * 1e-6);

    // Pan: a right drag of 100 pixels to the left moves the view later.
    const TimeValue before = std::get<TimeValue>(view.viewRange().start());
    mouse(&panel, wxEVT_RIGHT_DOWN, middle, false, true);
    // The zoom above left data beyond the right edge, so the view has room to move later.
    mouse(&panel, wxEVT_MOTION, wxPoint(middle.x - 100, middle.y), false, true);
    mouse(&panel, wxEVT_RIGHT_UP, wxPoint(middle.x - 100, middle.y), false, false);
    const TimeValue after = std::get<TimeValue>(view.viewRange().start());
    EXPECT_GT(after, before);
    EXPECT_EQ(std::get<TimeValue>(view.viewRange().length()), zoomed) << "a pan keeps the length";
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return tracesSettled(view); }));

    // A drop of two names on the gap between the lanes: one new lane with
    // both, placed between them.
    const int gapY = view.logLane(0)->rectangle().GetBottom() + 2;
    // The gap's number is the index the new lane will take: 1 puts it after the first lane and
    // moves "Double" from index 1 to 2.
    ASSERT_EQ(panel.gapAt(wxPoint(middle.x, gapY)), 1);
    ASSERT_TRUE(panel.dropNames(wxPoint(middle.x, gapY), {"trim", "word"}));
    ASSERT_EQ(view.laneCount(), 3);
    EXPECT_EQ(view.logLane(1)->traces(), 2u);
    EXPECT_EQ(view.logLane(1)->trace(0)->channel(), "trim");
    EXPECT_EQ(view.logLane(2)->trace(0)->channel(), "Double");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return tracesSettled(view); }));
    // The condition is never true, so this just runs the event loop for 300 ms.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(300));

    // The zoom bar's double click: all of the data, then the main layer's
    // range (here the whole log), alternately.
    view.toggleZoom();
    EXPECT_EQ(view.viewRange(), all);
    // Narrows the view first, so that the second toggle has something to change and can't pass by
    // doing nothing.
    view.zoomAtCursor(1);
    view.toggleZoom();
    EXPECT_EQ(view.viewRange(), all);

    // The lap strip: a double click on the lap's box gives its range, then
    // its lap.
    lumo::SegmentStrip& strip = view.segmentStrip();
    std::vector<std::string> order;
    strip.rangeActivated.connect([&](const lumo::RangeVariant&) { order.push_back("range"); });
    strip.lapActivated.connect([&](int) { order.push_back("lap"); });
    ASSERT_FALSE(strip.laps().empty());
    const lumo::SegmentStrip::Segment box = strip.laps().front();
    // The box may begin to the left of the strip's margin, so the click is placed from whichever
    // lies further right. A box at -20 with a margin of 60 is clicked at 65.
    strip.doubleClickAt(wxPoint(std::max(box.left, strip.leftMargin()) + 5, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"range", "lap"}));
    EXPECT_EQ(box.shortLabel, box.label.empty() ? "" : lumo::shortLabel(box.label));

    // Its context menu: no box hovered, no menu; on the lap's box "Set as
    // Main Layer", "Zoom" and "Select", which act on the view.
    korr::gui::wx::ProgramGraphicsScope graphics;  // the menu's icons
    // The menu depends on the box last hovered, so hoverAt comes before each contextMenu call.
    strip.hoverAt(wxPoint(0, 2));
    EXPECT_EQ(strip.contextMenu(), nullptr);
    strip.hoverAt(wxPoint(std::max(box.left, strip.leftMargin()) + 5, 2));
    const auto menu = strip.contextMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    // Runs the handler of the item with this label without popping the menu up. False when no item
    // carries the label.
    const auto choose = [&](const std::string& label) {
        for (const wxMenuItem* item : menu->GetMenuItems())
            if (item->GetItemLabelText().utf8_string() == label)
                return korr::gui::wx::runMenuItemHandler(*menu, item->GetId());
        return false;
    };
    for (const wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->GetItemLabelText().utf8_string());
    EXPECT_EQ(labels, (std::vector<std::string>{"Set as Main Layer", "Zoom", "Select"}));
    // Moves the view off the box's range, so that "Zoom" has a visible effect to check.
    view.zoomAtCursor(1);
    ASSERT_NE(view.viewRange(), box.range);
    ASSERT_TRUE(choose("Zoom"));
    EXPECT_EQ(view.viewRange(), box.range);
    ASSERT_TRUE(choose("Select"));
    EXPECT_EQ(view.selection(), box.range);
    ASSERT_TRUE(choose("Set as Main Layer"));
    EXPECT_EQ(context.layers().mainLayer()->lapIndex(), box.lapIndex);
    view.toggleZoom();

    // An alarm limit under the word's peaks: its lane marks the columns
    // above it.
    lumo::ChannelLimits alarm;
    // Four fifths of the recorded peak, so the peak itself breaks the limit: a peak of 1210 gives
    // a limit of 968.
    alarm.maximum = {true, word->second * 0.8};
    channels.setAlarmLimits("word", alarm);
    std::vector<lumo::LimitColumn> breaking;
    lumo::LogLane& first = *view.logLane(0);
    panel.refresh();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return tracesSettled(view); }));
    EXPECT_TRUE(first.trace(0)->limitColumns(first.area().width, view.viewRange(), breaking));
    EXPECT_FALSE(breaking.empty());
    panel.refresh();

    // A screenshot of the view.
    frame.Raise();
    frame.Refresh();
    frame.Update();
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    // The display shows the view a little later.
    wxImage shot;
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->Yield(true);
            shot = korr::gui::wx::captureScreen(frame.GetScreenRect());
            const wxPoint inLane = view.logLane(0)->area().GetTopLeft() + wxPoint(5, 5);
            // The captured image starts at the frame's top left corner, so the lane's point goes
            // from panel to screen coordinates and then has the frame's position taken off.
            const wxPoint onScreen = panel.ClientToScreen(inLane) - frame.GetScreenPosition();
            // A bright pixel just inside the first lane shows that the lane has been drawn. IsOk
            // is tested first because an invalid image has no pixels to read. After five seconds
            // the last capture is used as it is.
            return shot.IsOk() && shot.GetRed(onScreen.x, onScreen.y) > 128;
        },
        std::chrono::seconds(5));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const auto shotPath = korr::testing::screenshotPath("log_view.png");
    EXPECT_TRUE(shot.SaveFile(wxString(shotPath.string()), wxBITMAP_TYPE_PNG));

    // The stored view, read into a second view: lanes, traces and options.
    view.showOverlays = false;
    const std::string text = lumo::writeStoredLogView(view.stored());
    wxFrame other(nullptr, wxID_ANY, "Restored", wxDefaultPosition, wxSize(600, 400));
    auto* otherHost = new wxPanel(&other);
    lumo::LogViewImpl restored(otherHost);
    restored.setLogContext(&context);
    restored.apply(lumo::readStoredLogView(text.data(), text.data() + text.size()));
    ASSERT_EQ(restored.laneCount(), 3);
    EXPECT_EQ(restored.logLane(1)->traces(), 2u);
    EXPECT_EQ(restored.logLane(2)->trace(0)->channel(), "Double");
    EXPECT_FALSE(restored.showOverlays);
    EXPECT_EQ(restored.viewRange(), view.viewRange()) << "tracking: the context's view range";
    // Storing the restored view again must give the same text, which also covers stored settings
    // not checked one by one above.
    EXPECT_EQ(lumo::writeStoredLogView(restored.stored()), text);
    context.removeListener(&events);
}
