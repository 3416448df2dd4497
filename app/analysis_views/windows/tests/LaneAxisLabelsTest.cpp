// The value axes' labels of stacked lanes, read back from the rendered
// lanes: a label centred on a tick at a lane's top or bottom edge stays in
// its lane, so nothing of it lies between two lanes, where it would run
// into the neighbour's labels (it is moved into its lane instead). With
// one trace per lane (multi-axis, rotated labels) and with a lane's single
// axis (horizontal labels).
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/tests/ShownLogView.h"

#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace laneaxislabelstest {

using lumo::test::kMs;

// Pixels of the margin (left of the lanes' axes) in rows [top, bottom] that
// differ from the margin's colour.
int inkInMargin(const wxImage& image, int top, int bottom, int margin, const wxColour& background)
{
    int ink = 0;
    for (int y = std::max(0, top); y <= bottom && y < image.GetHeight(); ++y)
        for (int x = 0; x < margin - 2; ++x)
            if (std::abs(image.GetRed(x, y) - background.Red()) > 60 ||
                std::abs(image.GetGreen(x, y) - background.Green()) > 60 ||
                std::abs(image.GetBlue(x, y) - background.Blue()) > 60)
                ++ink;
    return ink;
}

class LaneAxisLabelsTest : public ::testing::TestWithParam<bool>
{};

TEST_P(LaneAxisLabelsTest, LabelsAtALanesEdgeStayInTheLane)
{
    const bool multiAxis = GetParam();
    lumo::LogContextImpl context(nullptr);
    lumo::test::ViewEventRecorder recorder;
    context.addListener(&recorder);
    // Ramps over 0 to 1000 and -1000 to 0: ticks with long labels at the
    // lanes' top and bottom rows.
    std::vector<double> up(101);
    std::vector<double> down(101);
    for (std::size_t i = 0; i < up.size(); ++i) {
        up[i] = 10.0 * double(i);
        down[i] = -up[i];
    }
    lumo::test::MemoryLog log;
    log.addEvenly("Up", "", 10 * kMs, up);
    log.addEvenly("Down", "", 10 * kMs, down);
    log.updateDuration();
    lumo::test::openLog(context, recorder, log, "ramps.qlo");

    const lumo::test::ShownLogView shown(context, "axes", wxSize(600, 460));
    lumo::LogViewImpl& view = shown.view();
    ASSERT_TRUE(shown.readyWith("Down"));
    const char* names[] = {"Up", "Down", "Up"};
    for (int i = 0; i < 3; ++i) {
        lumo::LogLane* lane = i == 0 ? view.logLane(0) : view.addLane();
        ASSERT_NE(lane, nullptr);
        if (i == 2)
            ASSERT_TRUE(lane->addChannel(korr::String("Down")));
        ASSERT_TRUE(lane->addChannel(korr::String(names[i])));
        lane->multiAxis = multiAxis;
        lane->autoRangeOn = true;
    }
    view.zoomAll();
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            for (int i = 0; i < view.laneCount(); ++i)
                for (std::size_t t = 0; t < view.logLane(i)->traces(); ++t) {
                    std::optional<std::pair<double, double>> extent;
                    if (!view.logLane(i)->trace(t)->plottedExtent(extent))
                        return false;
                }
            return true;
        },
        std::chrono::seconds(20)));
    view.tracePanel().refresh();
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    wxBitmap bitmap;
    korr::gui::wx::renderWindowToBitmap(&view.tracePanel(), bitmap);
    const wxImage image = bitmap.ConvertToImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    image.SaveFile(korr::testing::screenshotPath(multiAxis ? "lane_axis_labels_multi.png"
                                                           : "lane_axis_labels_single.png")
                       .string(),
                   wxBITMAP_TYPE_PNG);

    const int margin = view.tracePanel().leftMargin();
    const wxColour background =
        image.GetWidth() > 0
            ? wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1))
            : wxColour();
    for (int i = 0; i + 1 < view.laneCount(); ++i) {
        SCOPED_TRACE("between lanes " + std::to_string(i + 1) + " and " + std::to_string(i + 2));
        const wxRect above = view.logLane(i)->rectangle();
        const wxRect below = view.logLane(i + 1)->rectangle();
        // The rows between the two: no axis reaches there, only labels
        // could.
        ASSERT_LT(above.GetBottom() + 1, below.y) << "no rows between the lanes";
        EXPECT_EQ(inkInMargin(image, above.GetBottom() + 1, below.y - 1, margin, background), 0);
    }
    // The labels are there, each lane's inside its lane.
    for (int i = 0; i < view.laneCount(); ++i) {
        const wxRect lane = view.logLane(i)->rectangle();
        EXPECT_GT(inkInMargin(image, lane.y, lane.GetBottom(), margin, background), 10)
            << "lane " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, LaneAxisLabelsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OnePerTrace" : "OnePerLane");
                         });

} // namespace laneaxislabelstest
