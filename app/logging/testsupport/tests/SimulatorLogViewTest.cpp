// A log recorded from the simulated ECU, opened in a log context with a math
// channel in its math set: the channel list with its colours, a converted
// range, and the traces of a logged and of the math channel against the
// samples the log holds.
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "app/logging/testsupport/SimulatorLogRecorder.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"

#include <algorithm>

namespace {

using lumo::TimeValue;
using lumo::TRange;

constexpr std::uint32_t kWordAddress = simtest::kCalStart + 0x20;

class SimulatorLogViewTest : public mediatortest::MediatorSimulatorTest
{};

struct Sample
{
    TimeValue time = 0;
    double value = 0;
};

// The samples of the log's stream of `name`, times in ns.
std::vector<Sample> samplesOf(const korr::String& path, const char* name)
{
    lumo::QloFileReader reader;
    EXPECT_TRUE(reader.open(path));
    std::size_t index = 0;
    while (index < reader.channelCount() &&
           reader.channel(index).header().channelInfo().sourceName != korr::String(name))
        ++index;
    if (index == reader.channelCount()) {
        ADD_FAILURE() << "no stream " << name;
        return {};
    }
    std::vector<std::uint64_t> values(100'000), times(100'000);
    const std::uint32_t n = reader.channel(index).readSamples8(values.data(), times.data(),
                                                               std::uint32_t(values.size()));
    reader.close();
    std::vector<Sample> out(n);
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = {TimeValue(times[i]) * 1000, double(values[i])}; // from microseconds
    return out;
}

} // namespace

TEST_F(SimulatorLogViewTest, ARecordedLogReachesTheViewsDataWithAMathChannel)
{
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_TRUE(ecu);
    EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    ASSERT_TRUE(simulation);

    // Two seconds of "trim" and of a word the test counts up as it logs.
    const korr::String path = korr::String((dir / "sim.qlo").string());
    {
        lumo::test::SimulatorLogRecorder recorder(ecu);
        recorder.addChannel("trim", mediatortest::kTrimAddress, 1);
        recorder.addChannel("word", kWordAddress, 2);
        std::uint16_t counter = 100;
        const bool recorded = recorder.record(path, std::chrono::seconds(2), [&] {
            counter = std::uint16_t(counter + 3);
            simtest::pokeMemory(*simulation, kWordAddress,
                                {std::uint8_t(counter >> 8), std::uint8_t(counter & 0xFF)});
        });
        ASSERT_TRUE(recorded) << recorder.error();
    }
    const std::vector<Sample> words = samplesOf(path, "word");
    ASSERT_GT(words.size(), 4u);
    const auto [low, high] =
        std::minmax_element(words.begin(), words.end(),
                            [](const Sample& a, const Sample& b) { return a.value < b.value; });
    ASSERT_LT(low->value, high->value) << "the word never changed in the log";

    lumo::LogContextImpl context(lumo::test::analysisServices());
    lumo::test::ViewEventRecorder events;
    context.addListener(&events);
    const lumo::LayerPtr layer = context.logFileModel().openFile(path);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return events.count("LogLoaded") == 1; }));
    lumo::LogFile* file = layer->logFile();
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->findChannel(korr::String("word")), nullptr);

    lumo::LogChannelInfoPtr definition = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*definition, korr::String("Double"));
    definition->script = korr::String("'word' * 2");
    lumo::MathLibrary set;
    set.addChannel(definition);
    file->setMathSet1(set);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return file->findChannel(korr::String("Double")) != nullptr; }));

    // The channel list: both logged channels and the math channel, each
    // with a colour of its own.
    lumo::ChannelsModel& channels = context.channelsModel();
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return channels.findRow(korr::String("Double")) >= 0; }));
    EXPECT_GE(channels.findRow(korr::String("trim")), 0);
    EXPECT_GE(channels.findRow(korr::String("word")), 0);
    const std::string trimColour =
        channels.colour(korr::String("trim")).first.qualifiedName().ToStdString();
    const std::string wordColour =
        channels.colour(korr::String("word")).first.qualifiedName().ToStdString();
    const std::string mathColour =
        channels.colour(korr::String("Double")).first.qualifiedName().ToStdString();
    EXPECT_NE(trimColour, wordColour);
    EXPECT_NE(wordColour, mathColour);
    EXPECT_NE(trimColour, mathColour);

    // A converted range: a selection in time comes back correlated.
    const TimeValue start = words.front().time;
    const TimeValue end = words.back().time;
    context.ranges().setSelection(lumo::RangeVariant(TRange<TimeValue>{start, end}));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return events.count("SelectionCorrelated") > 0; }));
    EXPECT_EQ(events.selection.time.start, start);
    EXPECT_EQ(events.selection.time.end, end);

    // The traces over the whole log in four columns: the logged word's
    // extremes are the samples', the math channel's twice its points.
    lumo::LogViewAsync view;
    view.start();
    const auto trace = [&](const char* name) {
        lumo::TraceRequest request;
        request.log = lumo::LogFilePtr(file);
        request.channel = file->findChannel(korr::String(name));
        request.columnCount = 4;
        request.viewRange = lumo::RangeVariant(TRange<TimeValue>{start, end + 1});
        const lumo::LogTraceFuturePtr future = view.requestTrace(request);
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return future->isDone(); }));
        lumo::TracePoints points;
        EXPECT_TRUE(view.takeResult(future, points));
        return points;
    };
    const lumo::TracePoints logged = trace("word");
    const lumo::TracePoints doubled = trace("Double");
    ASSERT_FALSE(logged.points.empty());
    ASSERT_EQ(doubled.points.size(), logged.points.size());
    double tracedLow = logged.points.front().value;
    double tracedHigh = tracedLow;
    for (std::size_t i = 0; i < logged.points.size(); ++i) {
        SCOPED_TRACE(i);
        tracedLow = std::min(tracedLow, logged.points[i].value);
        tracedHigh = std::max(tracedHigh, logged.points[i].value);
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const Sample& s) {
            return s.value == logged.points[i].value;
        }));
        EXPECT_DOUBLE_EQ(doubled.points[i].value, 2 * logged.points[i].value);
    }
    EXPECT_DOUBLE_EQ(tracedLow, low->value);
    EXPECT_DOUBLE_EQ(tracedHigh, high->value);
    // At most five points a column; "trim" stayed at its start value.
    EXPECT_LE(logged.points.size(), 4u * 5u);
    const lumo::TracePoints trim = trace("trim");
    ASSERT_FALSE(trim.points.empty());
    for (const auto& point : trim.points)
        EXPECT_DOUBLE_EQ(point.value, double(mediatortest::kTrimStart));
    context.removeListener(&events);
}

// A channel added to the log a while after it started (as a row added to
// the PC logging grid while logging) has its first sample after the log's
// start, as every channel but the first of a PC log can: a math channel over
// it has a value at each of its samples, at that sample's time, the last
// one too.
TEST_F(SimulatorLogViewTest, AMathChannelOverALaterChannelHasAValueAtEachOfItsSamples)
{
    ASSERT_EQ(connect(), 0u);
    vellora::Ecu* ecu = mediator->ecu();
    ASSERT_TRUE(ecu);
    EcuSimulation* simulation = EcuSimulation::instance(EcuSimulation::Mode::Serial);
    ASSERT_TRUE(simulation);

    const korr::String path = korr::String((dir / "later.qlo").string());
    {
        lumo::test::SimulatorLogRecorder recorder(ecu);
        recorder.addChannel("trim", mediatortest::kTrimAddress, 1);
        const auto started = std::chrono::steady_clock::now();
        bool added = false;
        std::uint16_t counter = 20;
        const bool recorded = recorder.record(path, std::chrono::seconds(2), [&] {
            if (!added &&
                std::chrono::steady_clock::now() - started > std::chrono::milliseconds(300)) {
                recorder.addChannel("Coolant Temp", kWordAddress, 2);
                added = true;
            }
            counter = std::uint16_t(counter + 1);
            simtest::pokeMemory(*simulation, kWordAddress,
                                {std::uint8_t(counter >> 8), std::uint8_t(counter & 0xFF)});
        });
        ASSERT_TRUE(recorded) << recorder.error();
    }
    const std::vector<Sample> temps = samplesOf(path, "Coolant Temp");
    ASSERT_GT(temps.size(), 4u);
    ASSERT_GT(temps.front().time, 0) << "the channel starts with the log";

    lumo::LogContextImpl context(lumo::test::analysisServices());
    lumo::test::ViewEventRecorder events;
    context.addListener(&events);
    const lumo::LayerPtr layer = context.logFileModel().openFile(path);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return events.count("LogLoaded") == 1; }));
    lumo::LogFile* file = layer->logFile();
    ASSERT_NE(file, nullptr);

    lumo::LogChannelInfoPtr definition = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*definition, korr::String("Coolant Temp F"));
    definition->script = korr::String("'Coolant Temp' * 1.8 + 32");
    lumo::MathLibrary set;
    set.addChannel(definition);
    file->setMathSet1(set);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return file->findChannel(korr::String("Coolant Temp F")) != nullptr; }));
    const lumo::LogChannelPtr math = file->findChannel(korr::String("Coolant Temp F"));
    auto* compiled = dynamic_cast<lumo::MathChannel*>(math.get());
    ASSERT_NE(compiled, nullptr);
    // Compiled in the background once the log's math context is there.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !compiled->isDirty(); }));
    ASSERT_TRUE(compiled->status().ok) << compiled->status().message.toStdString();
    ASSERT_EQ(math->description()->sampleCount(), temps.size());

    lumo::SampleBlock block;
    block.resize(temps.size() + 1);
    block.firstIndex = 0;
    block.times.assign(temps.size() + 1, -1);
    std::int64_t next = 0;
    ASSERT_EQ(math->readSamples(block, next), std::int64_t(temps.size()));
    for (std::size_t i = 0; i < temps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(block.times[i], temps[i].time);
        EXPECT_DOUBLE_EQ(korr::TypedNumber::unpack(block.decoded[i].data()).toDouble(),
                         temps[i].value * 1.8 + 32);
    }
    context.removeListener(&events);
}
