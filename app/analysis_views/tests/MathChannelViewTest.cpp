// A log opened in a log context with a math channel in its math set, up to
// the view's data: the channel list with units and colours, a converted
// range, and the traces of the logged and the math channel against the
// samples.
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/testsupport/BulkReadChecks.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace mathchannelviewtest {

using lumo::TimeValue;
using lumo::TRange;
using lumo::test::kMs;
using lumo::test::MemoryLog;
using lumo::test::openLog;
using lumo::test::ViewEventRecorder;

TEST(MathChannelView, ALogWithAMathChannelReachesTheViewsData)
{
    lumo::LogContextImpl context(lumo::test::analysisServices());
    ViewEventRecorder recorder;
    context.addListener(&recorder);

    // 1,000 samples of engine speed, 10 ms apart, and a distance.
    MemoryLog log;
    std::vector<double> rpm(1'000);
    std::vector<double> distance(1'000);
    for (std::size_t i = 0; i < rpm.size(); ++i) {
        rpm[i] = 1000.0 + double(i % 100) * 10.0;
        distance[i] = double(i) * 0.5;
    }
    log.addEvenly("RPM", "speed:rpm", 10 * kMs, rpm);
    log.addEvenly("Distance", "distance:m", 10 * kMs, distance);
    log.updateDuration();
    const lumo::LayerPtr layer = openLog(context, recorder, log, "engine.qlo");
    lumo::LogFile* file = layer->logFile();
    ASSERT_NE(file, nullptr);

    lumo::LogChannelInfoPtr definition = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*definition, korr::String("Half"));
    definition->script = korr::String("'RPM' / 2");
    lumo::MathLibrary set;
    set.addChannel(definition);
    file->setMathSet1(set);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return file->findChannel(korr::String("Half")) != nullptr; }));

    // The channel list: logged and math channels, each with a colour.
    lumo::ChannelsModel& channels = context.channelsModel();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return channels.findRow(korr::String("Half")) >= 0; }));
    EXPECT_GE(channels.findRow(korr::String("RPM")), 0);
    EXPECT_EQ(channels.channelLabel(korr::String("RPM")).toUtf8(), "RPM [rpm]");
    EXPECT_NE(channels.colour(korr::String("Half")).first.qualifiedName(),
              channels.colour(korr::String("RPM")).first.qualifiedName());

    // A converted range: 1 s to 2 s covers 50 m to 100 m.
    context.ranges().setSelection(lumo::RangeVariant(TRange<TimeValue>{1000 * kMs, 2000 * kMs}));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return recorder.count("SelectionCorrelated"); }));
    EXPECT_DOUBLE_EQ(recorder.selection.distance.start, 50.0);
    EXPECT_DOUBLE_EQ(recorder.selection.distance.end, 100.0);

    // The traces of both channels over the first second, one column per
    // 100 ms: the logged one's low and high are the samples', the math
    // channel's half of them.
    lumo::LogViewAsync view;
    view.start();
    const auto trace = [&](const char* name) {
        lumo::TraceRequest request;
        request.log = lumo::LogFilePtr(file);
        request.channel = file->findChannel(korr::String(name));
        request.columnCount = 10;
        request.viewRange = lumo::RangeVariant(TRange<TimeValue>{0, 1000 * kMs});
        const lumo::LogTraceFuturePtr future = view.requestTrace(request);
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return future->isDone(); }));
        lumo::TracePoints points;
        EXPECT_TRUE(view.takeResult(future, points));
        return points;
    };
    const lumo::TracePoints logged = trace("RPM");
    const lumo::TracePoints half = trace("Half");
    ASSERT_EQ(logged.points.size(), 20u);
    ASSERT_EQ(half.points.size(), logged.points.size());
    for (std::size_t i = 0; i < logged.points.size(); i += 2) {
        SCOPED_TRACE(i);
        const std::size_t column = i / 2;
        // Column c holds samples 10c to 10c + 9.
        EXPECT_DOUBLE_EQ(logged.points[i].value, rpm[10 * column]);
        EXPECT_DOUBLE_EQ(logged.points[i + 1].value, rpm[10 * column + 9]);
        EXPECT_DOUBLE_EQ(half.points[i].value, rpm[10 * column] / 2);
        EXPECT_DOUBLE_EQ(half.points[i + 1].value, rpm[10 * column + 9] / 2);
    }
}

// The bulk read of doubles gives what a cursor hands out sample by sample
// on the channels of a loaded log: logged ones (variable, fixed, starting
// later, shown through a proxy), the internal time channel, and math
// channels over logged and over fixed-rate ones.
TEST(MathChannelView, BulkReadsOfEveryChannelKindEqualTheSamplesOneByOne)
{
    lumo::LogContextImpl context(lumo::test::analysisServices());
    ViewEventRecorder recorder;
    context.addListener(&recorder);
    MemoryLog log;
    std::vector<double> wave(3'000);
    std::vector<TimeValue> times(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) {
        wave[i] = std::sin(double(i) * 0.01) * 100.0;
        times[i] = 250 * kMs + TimeValue(i) * 3 * kMs + TimeValue(i % 3) * kMs;
    }
    log.addEvenly("Wave", "", 10 * kMs, wave);
    log.add("Late", "", times, wave);
    log.addEvenly("Fixed", "", kMs, wave).period = kMs;
    log.addEvenly("Shown", "", 5 * kMs, wave).proxyIndex = 0;
    log.updateDuration();
    const lumo::LayerPtr layer = openLog(context, recorder, log, "kinds.qlo");
    lumo::LogFile* file = layer->logFile();
    ASSERT_NE(file, nullptr);
    lumo::MathLibrary set;
    for (const auto& [name, script] :
         {std::pair{"Twice", "'Wave' * 2"}, std::pair{"FixedPlus", "'Fixed' + 1"}}) {
        lumo::LogChannelInfoPtr definition = lumo::LogChannelInfo::create();
        lumo::MathChannel::initMathDescription(*definition, korr::String(name));
        definition->script = korr::String(script);
        set.addChannel(definition);
    }
    file->setMathSet1(set);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        return file->findChannel(korr::String("Twice")) &&
               file->findChannel(korr::String("FixedPlus"));
    }));
    for (const char* name : {"Wave", "Late", "Fixed", "Shown", ":Time", "Twice", "FixedPlus"}) {
        SCOPED_TRACE(name);
        lumo::LogChannelPtr channel = file->findChannel(korr::String(name));
        if (!channel)
            channel = file->channelByName(korr::String(name));
        ASSERT_TRUE(channel);
        // A math channel compiles when a cursor first attaches.
        const lumo::SampleCursor attach(channel);
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return channel->sampleCount() > 0; }));
        EXPECT_TRUE(lumo::test::bulkReadsMatchCursor(channel, 17, 12));
    }
}

} // namespace mathchannelviewtest
