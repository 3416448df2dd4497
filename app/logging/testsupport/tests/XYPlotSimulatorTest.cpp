// An XY plot and a log map over a log recorded from the simulated ECU: the
// plot made as a workspace view by its registered name on the program's log
// context, two logged channels plotted against each other, a click on the
// plot moving the cursor, and the log map builder's accumulation of the
// same samples.
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogMapAccumulator.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/XYPlotPanel.h"
#include "app/logging/testsupport/SimulatorLogRecorder.h"
#include "app/logging/windows/LoggingViews.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/signals/EventHandler.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"
#include "testing/TestSupport.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <numeric>

namespace xyplotsimulatortest {

constexpr std::uint32_t kWordAddress = simtest::kCalStart + 0x20;

class LoadCounter : public korr::GuardedObject, public korr::EventHandler<lumo::events::LogLoaded>
{
public:
    void handleEvent(const lumo::events::LogLoaded&) override { ++loaded; }
    int loaded = 0;
};

class XYPlotSimulatorTest : public mediatortest::MediatorSimulatorTest
{};

TEST_F(XYPlotSimulatorTest, TwoLoggedChannelsArePlottedAndAccumulated)
{
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_TRUE(ecu);
    EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    ASSERT_TRUE(simulation);
    const korr::String path = korr::String((dir / "xy.qlo").string());
    {
        lumo::test::SimulatorLogRecorder recorder(ecu);
        recorder.addChannel("trim", mediatortest::kTrimAddress, 1);
        recorder.addChannel("word", kWordAddress, 2);
        // The unit keeps its words low byte first. The counter rises and
        // falls instead of jumping back: the two channels are read at their
        // own moments, so a sample of one may meet the other's previous
        // step, which a wrap from 994 to 1 would make a far outlier (on a
        // loaded machine often enough to bend the slope).
        std::uint16_t phase = 0;
        std::uint16_t counter = 0;
        ASSERT_TRUE(recorder.record(path, std::chrono::seconds(2), [&] {
            phase = std::uint16_t((phase + 7) % 1988);
            counter = std::uint16_t(phase < 994 ? phase : 1988 - phase);
            simtest::pokeMemory(*simulation, kWordAddress,
                                {std::uint8_t(counter & 0xFF), std::uint8_t(counter >> 8)});
            simtest::pokeMemory(*simulation, mediatortest::kTrimAddress,
                                {std::uint8_t(counter / 4)});
        })) << recorder.error();
    }

    lumo::LogContextImpl context(lumo::test::analysisServices());
    LoadCounter events;
    context.addListener(&events);
    const lumo::LayerPtr layer = context.logFileModel().openFile(path);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return events.loaded == 1; }));
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return lumo::channelValueRange(context, "word").max > 0; }));

    // The view the program's registry makes, on the program's context.
    const lumo::LogViewContextHook::Scope hook(&context);
    if (!korr::ViewRegistry::instance().isRegistered(korr::String("XYPlotPanel")))
        txcore::registerLoggingViews();
    wxFrame frame(nullptr, wxID_ANY, "XY", wxDefaultPosition, wxSize(600, 450));
    wxWindow* made = korr::ViewRegistry::instance().makeView(korr::String("XYPlotPanel"), &frame);
    auto* view = dynamic_cast<lumo::XYPlotView*>(made);
    ASSERT_NE(view, nullptr);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    frame.SetSizer(sizer);
    frame.Show();
    frame.Layout();
    lumo::XYPlotPanel& plot = view->plot();
    EXPECT_EQ(plot.logContext(), &context);
    plot.setXChannel("word");
    plot.setYChannel("trim");
    plot.setSolidColour(true);
    plot.setShowRegression(true);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        lumo::XYPlotImage image;
        return !plot.requestPending() && !plot.isBusy() && plot.thread().image(image) &&
               image.width == plot.plotRect().width && image.height == plot.plotRect().height;
    }));
    // trim follows word (a quarter of it, in whole steps): a rising line.
    EXPECT_NEAR(plot.thread().slope(), 0.25, 0.02);
    const wxRect r = plot.plotRect();
    plot.clickAt(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    const lumo::TimeValue t = context.logFileModel().impl().cursor().time;
    EXPECT_GT(t, 0);

    // The log map builder over the same log: word × trim sites of word.
    lumo::LogMapBuilderOptions options;
    options.xChannel = "word";
    options.yChannel = "trim";
    options.valueChannel = "word";
    lumo::LogMapAccumulator acc;
    acc.bind(options, *layer->logFile()->dataSource());
    acc.setAxes({0, 250, 500, 750, 1000}, {0, 125, 250});
    acc.accumulateAll();
    const double total = std::accumulate(acc.weights().begin(), acc.weights().end(), 0.0);
    EXPECT_GT(total, 1000.0) << "most of two seconds of samples, in ms";
    // A site's average lies near its breakpoint on the word axis.
    for (std::size_t xi = 1; xi < 4; ++xi)
        if (acc.weights()[xi + 5] > 10.0)
            EXPECT_NEAR(acc.values()[xi + 5], 250.0 * double(xi), 250.0) << xi;
    frame.Destroy();
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace xyplotsimulatortest
