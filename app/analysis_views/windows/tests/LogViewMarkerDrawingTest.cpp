// A log view over a log with two lap markers: the ruler shows them at their
// times in their kind's colour, each lane draws a marker line at their
// columns, "Show markers" takes both away, and with the middle lap as the
// main layer the lane shades what lies before and after it; the ruler's
// caption follows the plot mode.
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewOptionsPanel.h"
#include "app/analysis_views/windows/Ruler.h"

#include "analysis/logdata/Layers.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdlib>

namespace logviewmarkerdrawingtest {

using lumo::AxisValue;
using lumo::TimeValue;
using lumo::test::kMs;

class LogViewMarkerDrawingTest : public ::testing::Test
{
protected:
    LogViewMarkerDrawingTest()
    {
        context.addListener(&recorder);
        lumo::test::MemoryLog log;
        log.addEvenly("Saw", "", 10 * kMs, std::vector<double>(301, 1.0)).period = 10 * kMs;
        log.laps = {1000 * kMs, 2000 * kMs};
        log.updateDuration();
        lumo::test::openLog(context, recorder, log, "laps.qlo");
        frame = new wxFrame(nullptr, wxID_ANY, "markers", wxDefaultPosition, wxSize(800, 400));
        host = new wxPanel(frame);
        view = std::make_unique<lumo::LogViewImpl>(host);
        view->setLogContext(&context);
        frame->Show();
        frame->Layout();
        host->Layout();
        korr::testing::pumpUntil([&] { return view->usableWidth() > 300; });
        view->zoomAll();
    }
    ~LogViewMarkerDrawingTest() override
    {
        view.reset();
        frame->Destroy();
        korr::testing::runPendingCalls();
        context.removeListener(&recorder);
    }

    // The lane painted into a bitmap of the trace panel's size.
    wxImage paintLane(lumo::LogLane& lane)
    {
        wxBitmap bitmap(view->tracePanel().GetClientSize());
        {
            wxMemoryDC dc(bitmap);
            lane.paint(dc);
        }
        return bitmap.ConvertToImage();
    }
    // The lane's area column of a time, as the ruler puts it.
    int laneColumn(TimeValue time)
    {
        return view->ruler().valueToPixel(AxisValue(time)) - view->ruler().leftMargin();
    }
    bool markersArrived(std::size_t count)
    {
        return korr::testing::pumpUntil([&] { return view->ruler().markers().size() == count; });
    }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    std::unique_ptr<lumo::LogViewImpl> view;
};

TEST_F(LogViewMarkerDrawingTest, RulerAndLanesShowTheMarkersUntilTheyAreHidden)
{
    ASSERT_TRUE(view->logLane(0)->addChannel("Saw"));
    ASSERT_TRUE(markersArrived(2));
    const std::vector<lumo::RulerMarker>& shown = view->ruler().markers();
    EXPECT_EQ(shown[0].position, AxisValue(TimeValue(1000 * kMs)));
    EXPECT_EQ(shown[1].position, AxisValue(TimeValue(2000 * kMs)));
    // Lap markers of this source have kind 32: magenta.
    EXPECT_EQ(shown[1].colour, (lumo::MarkerRgb{255, 0, 255}));
    EXPECT_EQ(shown[1].index, 1);
    lumo::MarkerDescription description;
    ASSERT_TRUE(view->markerDescription(1, description));
    EXPECT_EQ(description.time, 2000 * kMs);
    EXPECT_FALSE(view->markerDescription(2, description));

    // Every lane, also one without traces, draws its marker lines.
    lumo::LogLane* second = view->addLane();
    host->Layout();
    korr::testing::pumpUntil([&] { return second->area().width > 300; });
    for (lumo::LogLane* lane : {view->logLane(0), second}) {
        paintLane(*lane);
        ASSERT_EQ(lane->markerLines().size(), 2u);
        EXPECT_LE(std::abs(lane->markerLines()[0] - laneColumn(1000 * kMs)), 1);
        EXPECT_LE(std::abs(lane->markerLines()[1] - laneColumn(2000 * kMs)), 1);
    }

    lumo::applyLogViewOption(*view, lumo::LogViewOption::ShowMarkers, false);
    EXPECT_TRUE(view->ruler().markers().empty());
    paintLane(*second);
    EXPECT_TRUE(second->markerLines().empty());
    lumo::applyLogViewOption(*view, lumo::LogViewOption::ShowMarkers, true);
    EXPECT_EQ(view->ruler().markers().size(), 2u);
}

TEST_F(LogViewMarkerDrawingTest, OnlyWhatLiesOutsideTheMainLapIsShaded)
{
    context.layers().setMainLap(1);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        lumo::Layer* main = context.layers().mainLayer();
        return main && main->start() == 1000 * kMs && main->end() == 2000 * kMs;
    }));
    view->zoomAll();
    ASSERT_TRUE(markersArrived(2));
    lumo::LogLane& lane = *view->logLane(0);
    const wxRect area = lane.area();
    const int row = area.y + area.height - 2;
    const auto grey = [&](const wxImage& image, TimeValue time) {
        return int(image.GetRed(area.x + laneColumn(time), row));
    };
    const wxImage shaded = paintLane(lane);
    EXPECT_LT(grey(shaded, 500 * kMs), grey(shaded, 1500 * kMs)) << "before the lap";
    EXPECT_LT(grey(shaded, 2500 * kMs), grey(shaded, 1500 * kMs)) << "after the lap";

    lumo::applyLogViewOption(*view, lumo::LogViewOption::HighlightNonPrimary, false);
    const wxImage plain = paintLane(lane);
    EXPECT_EQ(grey(plain, 500 * kMs), grey(plain, 1500 * kMs));
    EXPECT_EQ(grey(plain, 2500 * kMs), grey(plain, 1500 * kMs));
}

TEST_F(LogViewMarkerDrawingTest, TheRulersCaptionFollowsThePlotMode)
{
    EXPECT_EQ(view->ruler().caption(), korr::String(L"Time"));
    // The log has no distance channel: its distances are in metres.
    view->handleEvent(lumo::events::PlotModeChanged{1});
    EXPECT_EQ(view->axisKind(), 1);
    EXPECT_EQ(view->ruler().caption(), korr::String(L"[m]"));
    view->handleEvent(lumo::events::PlotModeChanged{0});
    EXPECT_EQ(view->ruler().caption(), korr::String(L"Time"));
}

} // namespace logviewmarkerdrawingtest
