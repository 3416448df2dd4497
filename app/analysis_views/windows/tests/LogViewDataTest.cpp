// A log view over a log opened from memory: the legends' values come from
// the cursor targets the view hands the log file model, and no sample is
// read on the main thread while the view loads, plots, zooms, pans and
// moves its cursor.
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"

#include "analysis/logdata/LogChannel.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <atomic>
#include <thread>

namespace logviewdatatest {

using lumo::test::kMs;

class ReadRecorder : public lumo::SampleReadObserver
{
public:
    void sampleRead(const lumo::LogChannel&) override
    {
        ++reads;
        if (std::this_thread::get_id() == main)
            ++onMain;
    }
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> reads{0};
    std::atomic<int> onMain{0};
};

TEST(LogViewDataTest, LegendsReadTheCursorAndNoSampleIsReadOnTheMainThread)
{
    ReadRecorder reads;
    lumo::SampleReadObserverHook::Scope hook(&reads);
    {
        lumo::LogContextImpl context(nullptr);
        lumo::test::ViewEventRecorder recorder;
        context.addListener(&recorder);
        std::vector<double> values(4000);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = double(i % 400);
        lumo::test::MemoryLog log;
        log.addEvenly("Saw", "", 1 * kMs, values).period = 1 * kMs;
        log.addEvenly("Speed", "speed:km/h", 100 * kMs, {0, 36, 72, 108, 144, 180});
        log.updateDuration();
        lumo::test::openLog(context, recorder, log, "saw.qlo");

        auto* frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(800, 400));
        auto* host = new wxPanel(frame);
        {
            lumo::LogViewImpl view(host);
            view.setLogContext(&context);
            frame->Show();
            frame->Layout();
            host->Layout();
            korr::testing::pumpUntil([&] { return view.usableWidth() > 100; });
            // Before a lane shows a channel the logs read nothing at the
            // cursor.
            EXPECT_TRUE(context.logFileModel().cursorTargets().empty());
            ASSERT_TRUE(view.logLane(0)->addChannel("Saw"));
            ASSERT_TRUE(view.addLane()->addChannel("Speed"));
            // Each shown channel of the loaded layer is a target.
            ASSERT_EQ(context.logFileModel().cursorTargets().size(), 2u);
            EXPECT_EQ(context.logFileModel().cursorTargets()[0].channel->name(), "Saw");

            view.setCursorAtValue(lumo::AxisValue(lumo::TimeValue(250 * kMs)));
            lumo::ChannelsModel& channels = context.channelsModel();
            EXPECT_TRUE(korr::testing::pumpUntil([&] {
                return channels.cursorText("Speed", 0) != "-" &&
                       !channels.cursorText("Speed", 0).empty();
            })) << channels.cursorText("Speed", 0).toUtf8();
            EXPECT_NE(channels.cursorText("Saw", 0), "-");

            // Plot, zoom, pan, move the cursor.
            view.zoomAbout(lumo::AxisValue(lumo::TimeValue(1000 * kMs)), 0.5);
            view.panByPixels(40);
            view.moveCursorByPixels(5);
            view.tracePanel().Refresh();
            view.tracePanel().Update();
            korr::testing::pumpUntil(
                [&] { return !view.logLane(0)->anyPending() && !view.logLane(1)->anyPending(); });
            view.zoomAll();
            korr::testing::pumpUntil([&] { return !view.logLane(0)->anyPending(); });
        }
        frame->Destroy();
        korr::testing::runPendingCalls();
    }
    EXPECT_GT(reads.reads.load(), 0);
    EXPECT_EQ(reads.onMain.load(), 0) << "samples read on the main thread";
}

// The keys that step by samples and by segments: ',' and '.' one sample,
// Alt with an arrow the accelerated count, Home and End the segment's edges
// (then the neighbour's), Ctrl with them the data's, Shift extending the
// selection; Tab moves the focus on.
TEST(LogViewDataTest, KeysStepBySamplesAndBySegments)
{
    lumo::LogContextImpl context(nullptr);
    lumo::test::ViewEventRecorder recorder;
    context.addListener(&recorder);
    lumo::test::MemoryLog log;
    log.addEvenly("Saw", "", 1 * kMs, std::vector<double>(3000, 1.0)).period = 1 * kMs;
    log.laps = {1000 * kMs, 2000 * kMs};
    log.updateDuration();
    lumo::test::openLog(context, recorder, log, "laps.qlo");

    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys", wxDefaultPosition, wxSize(800, 400));
    auto* host = new wxPanel(frame);
    {
        lumo::LogViewImpl view(host);
        view.setLogContext(&context);
        frame->Show();
        frame->Layout();
        host->Layout();
        korr::testing::pumpUntil([&] { return view.usableWidth() > 100; });
        ASSERT_TRUE(view.logLane(0)->addChannel("Saw"));
        ASSERT_EQ(view.segments().size(), 3u);
        lumo::LogTracePanel& panel = view.tracePanel();
        const auto at = [&] { return view.cursor().time / kMs; };
        view.setCursorAtValue(lumo::AxisValue(lumo::TimeValue(1500 * kMs)));
        ASSERT_EQ(at(), 1500);

        EXPECT_TRUE(panel.keyDown('.', false, false, false));
        EXPECT_EQ(at(), 1501);
        EXPECT_TRUE(panel.keyDown(',', false, false, false));
        EXPECT_TRUE(panel.keyDown('<', false, false, false));
        EXPECT_EQ(at(), 1499);
        panel.keyUp();
        // Alt: the first press steps (int)((1.1 - 1) x 100 + 1) = 11 samples.
        EXPECT_TRUE(panel.keyDown(WXK_RIGHT, false, false, true));
        EXPECT_EQ(at(), 1510);
        panel.keyUp();

        EXPECT_TRUE(panel.keyDown(WXK_HOME, false, false, false));
        EXPECT_EQ(at(), 1000);
        EXPECT_TRUE(panel.keyDown(WXK_HOME, false, false, false));
        EXPECT_EQ(at(), 0) << "already at the start: the previous segment's";
        EXPECT_TRUE(panel.keyDown(WXK_END, false, false, false));
        EXPECT_EQ(at(), 1000);
        EXPECT_TRUE(panel.keyDown(WXK_END, true, false, false));
        EXPECT_EQ(at(), 2000);
        ASSERT_FALSE(view.selection().isEmpty()) << "Shift extends the selection";
        EXPECT_EQ(view.selection().timeRange().start / kMs, 1000);
        EXPECT_EQ(view.selection().timeRange().end / kMs, 2000);
        EXPECT_TRUE(panel.keyDown(WXK_HOME, false, true, false));
        EXPECT_EQ(at(), 0) << "Ctrl: the data's start";
        EXPECT_TRUE(panel.keyDown(WXK_END, false, true, false));
        EXPECT_EQ(at(), log.duration / kMs);
        EXPECT_FALSE(panel.keyDown(WXK_TAB, false, true, false)) << "Ctrl+Tab is the parent's";
        EXPECT_TRUE(panel.keyDown(WXK_TAB, false, false, false));
    }
    frame->Destroy();
    korr::testing::runPendingCalls();
}

} // namespace logviewdatatest
