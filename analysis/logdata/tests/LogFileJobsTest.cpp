// The loader's jobs of a log file: the math definition sets it hands to its
// source, the cursor computation and when a cursor request wakes it, the
// distance range and withdrawn range requests.
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/tests/LogFileTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace logfilejobstest {

using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogChannelPtr;
using lumo::LogDataFuture;
using lumo::LogDataFutureHandle;
using lumo::MathLibrary;
using lumo::TimeValue;
using lumo::TRange;
using lumo::XPosition;
using lumo::test::LoadedLog;
using lumo::test::MemoryLog;

using lumo::test::kMs;

// The shared distance log with a throttle channel for the math sets.
MemoryLog distanceLog(const char* unit = "distance:m")
{
    // The tests below rely on the shared log's distance being 0, 1, 3, 6, 10 and 15 m at 0, 100,
    // 200, 300, 400 and 500 ms. The steps grow, so a mix-up of time and distance shows up in the
    // numbers.
    MemoryLog log = lumo::test::distanceLog(unit);
    // Sampled at 50 ms, a different step from the distance channel, and given no unit, so it
    // cannot pass for a distance.
    log.addEvenly("Throttle", "", 50 * kMs, {5, 6, 7});
    return log;
}

// Services with a math library stand-in as their factory.
lumo::AnalysisServicesPtr mathServices()
{
    // Handing a non-empty set 1 to a log whose services lack a math channel factory throws at
    // once, so the tests that apply math sets load their log with these services.
    return lumo::test::servicesWith(std::make_shared<lumo::test::FakeMathFactory>());
}

// A library of one channel. Name and script are filled in; everything else in the description
// keeps what create() gives it.
MathLibrary mathSet(const char* name, const char* script)
{
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->name = korr::String(name);
    d->script = korr::String(script);
    MathLibrary set;
    set.addChannel(d);
    return set;
}

// The math set B channels of the log's source, once the loader applied the
// set.
std::vector<LogChannelPtr> waitForMathSetB(LoadedLog& log, std::size_t count)
{
    // Lives outside the lambda so that the last list seen is returned even when the wait times
    // out. The wait's own result is dropped, so callers must check the size before they index.
    std::vector<LogChannelPtr> channels;
    korr::testing::pumpUntil([&] {
        // The state is fetched afresh on each round, because the loader applies the set on its own
        // thread some time after the request.
        channels = log.file->dataSource()->channelsState()->mathSetB;
        return channels.size() == count;
    });
    return channels;
}

// Applies the same set twice, to a source that may use maths and to one that may not. In both
// cases the channel must appear under its name; what differs is the script and one flag of the
// applied description.
TEST(LogFileJobs, MathSetOneKeepsItsNamesWithEmptyScriptsWithoutTheRightToMaths)
{
    struct Case
    {
        // Goes into the log's mathsAllowed before the load, so the source knows the right before a
        // set arrives.
        std::uint8_t allowed;
        const char* script;
        bool allowsMaths;
    } cases[] = {{1, "Throttle * 2", true}, {0, "", false}};
    for (const Case& c : cases) {
        MemoryLog memory = distanceLog();
        memory.mathsAllowed = c.allowed;
        LoadedLog log(memory, "m.qlo", mathServices());
        ASSERT_TRUE(log.loaded);
        const MathLibrary set = mathSet("Doubled", "Throttle * 2");
        // This call just hands the set over. The result has to be awaited, since reading mathSetB
        // straight away could still find it empty.
        log.file->setMathSet1(set);
        const std::vector<LogChannelPtr> channels = waitForMathSetB(log, 1);
        ASSERT_EQ(channels.size(), 1u) << int(c.allowed);
        // The description of the channel the source made, which is compared with the set's own
        // definition further down.
        const LogChannelInfoPtr applied = channels[0]->description();
        EXPECT_EQ(applied->name, "Doubled");
        EXPECT_EQ(applied->script, c.script) << int(c.allowed);
        // Bit 17 of the applied flags must be set exactly when maths are allowed, so a blanked
        // script can be told from one that was empty to begin with.
        EXPECT_EQ((applied->flags & (1u << 17)) != 0, c.allowsMaths) << int(c.allowed);
        // The model's own definition is left as it was.
        EXPECT_EQ(set.channelAt(0)->script, "Throttle * 2");
        // The source's set B and the file's published channel list change at different moments, so
        // finding the channel by name needs a wait of its own.
        EXPECT_TRUE(korr::testing::pumpUntil([&] {
            return log.file->findChannel(korr::String("Doubled")) != nullptr;
        })) << "the channel list is rebuilt";
        log.file->close();
    }
}

TEST(LogFileJobs, AMathSetIsAppliedAsItWasHandedOver)
{
    // The model edits its definitions on the main thread while the loader
    // applies the set it was handed (a race under the thread sanitizer when
    // the two share the definitions).
    LoadedLog log(distanceLog(), "m.qlo", mathServices());
    ASSERT_TRUE(log.loaded);
    MathLibrary set = mathSet("Doubled", "Throttle * 2");
    log.file->setMathSet1(set);
    // The edit is made on a deep copy and goes in through updateChannel. Writing to the
    // description from channelAt() would change the library's object directly, without the path
    // the test wants to exercise.
    const LogChannelInfoPtr edited = set.channelAt(0)->cloneDeep();
    edited->script = korr::String("Throttle * 3");
    // All hundred updates carry the same text. The repetition stretches the edit so that it can
    // overlap with the loader applying the set.
    for (int i = 0; i < 100; ++i)
        set.updateChannel(*edited);
    const std::vector<LogChannelPtr> channels = waitForMathSetB(log, 1);
    ASSERT_EQ(channels.size(), 1u);
    // The set in this thread says "Throttle * 3" by now, so the old script proves that the loader
    // worked from what it was given at the call.
    EXPECT_EQ(channels[0]->description()->script, "Throttle * 2");
    log.file->close();
}

// The log file counts its math sets 1 and 2 where the source calls them B and C. The source is
// denied maths here, and the script must still come through unchanged.
TEST(LogFileJobs, MathSetTwoIsTheSourcesSetC)
{
    MemoryLog memory = distanceLog();
    memory.mathsAllowed = 0;
    LoadedLog log(memory, "m.qlo", mathServices());
    log.file->setMathSet2(mathSet("Kept", "Throttle + 1"));
    std::vector<LogChannelPtr> channels;
    // Set C is polled directly, as waitForMathSetB looks at the other set. The list is kept
    // outside the lambda for the check below.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        channels = log.file->dataSource()->channelsState()->mathSetC;
        return channels.size() == 1;
    }));
    EXPECT_EQ(channels[0]->description()->script, "Throttle + 1") << "only set 1 is restricted";
    log.file->close();
}

// A cursor request gives either a time or a distance and the loader fills in the other. Times stay
// log times, while distances count from the distance at the reference time.
TEST(LogFileJobs, TheCursorGetsItsTimeAndDistanceFromTheReferenceTime)
{
    LoadedLog log(distanceLog(), "c.qlo");
    ASSERT_TRUE(log.loaded);
    log.file->setCursorReferenceTime(100 * kMs); // distance 1 m
    // With 1 m at the reference, 300 ms lies at 6 m and gives 5 m. A request for 7 m means 8 m in
    // the log, halfway between 6 m at 300 ms and 10 m at 400 ms, hence 350 ms.
    struct Case
    {
        const char* what;
        XPosition request;
        TimeValue time;
        double distance;
    } cases[] = {
        {"by time", XPosition::fromTime(300 * kMs), 300 * kMs, 5.0},
        {"by distance", XPosition::fromDistance(7.0), 350 * kMs, 7.0},
        {"at the reference", XPosition::fromTime(100 * kMs), 100 * kMs, 0.0},
    };
    for (const Case& c : cases) {
        // Taken before the request, because the recorder goes on counting over all the cases.
        const int before = log.recorder.count("CursorData");
        EXPECT_TRUE(log.file->setCursor(c.request, false)) << c.what;
        bool current = false;
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            log.file->cursorData(&current);
            // Both conditions are needed: the result can be current before its event has been
            // delivered to this thread, and an event from the case before must not end the wait.
            return current && log.recorder.count("CursorData") > before;
        })) << c.what;
        const XPosition result = log.file->cursorData();
        // The answer keeps the kind of the request, though both values are set by then.
        EXPECT_EQ(result.kind, c.request.kind) << c.what;
        EXPECT_TRUE(result.hasTime() && result.hasDistance()) << c.what;
        EXPECT_EQ(result.time, c.time) << c.what;
        EXPECT_DOUBLE_EQ(result.distance, c.distance) << c.what;
    }
    log.file->close();
}

TEST(LogFileJobs, AnUnchangedCursorRequestWakesTheLoaderOnlyWhenForced)
{
    LoadedLog log(distanceLog(), "c.qlo");
    const XPosition request = XPosition::fromTime(200 * kMs);
    EXPECT_TRUE(log.file->setCursor(request, false));
    // Read after the first request, so the wake that request caused is not counted in the
    // comparisons below.
    const long wakes = log.file->jobWakes();
    EXPECT_FALSE(log.file->setCursor(request, false));
    EXPECT_EQ(log.file->jobWakes(), wakes);
    EXPECT_TRUE(log.file->setCursor(request, true));
    EXPECT_EQ(log.file->jobWakes(), wakes + 1);
    XPosition other = request;
    // Not-a-number is unequal to itself, so a comparison by value would report a change on every
    // call and wake the loader each time. The request is a time request, and still its distance
    // takes part in the comparison.
    other.distance = std::nan("");
    EXPECT_TRUE(log.file->setCursor(other, false)) << "a different distance";
    EXPECT_FALSE(log.file->setCursor(other, false)) << "the same bytes, even not-a-number";
    log.file->close();
}

TEST(LogFileJobs, TheDistanceRangeIsInMetres)
{
    struct Case
    {
        const char* unit;
        // Metres per unit of the channel, the factor expected between the channel's statistics and
        // the file's range.
        double scale;
    } cases[] = {{"distance:m", 1.0}, {"distance:km", 1000.0}};
    for (const Case& c : cases) {
        LoadedLog log(distanceLog(c.unit), "r.qlo");
        ASSERT_TRUE(log.loaded);
        LogChannelPtr distance = log.file->distanceLogChannel();
        ASSERT_TRUE(distance);
        // The statistics are set by hand, in the channel's own unit, to fix the range that
        // distanceRange() starts from. An end of 15 therefore gives 15 m for the first log and
        // 15000 m for the second.
        distance->setStatistics({0.0, 15.0}, 0, false, 5.0, 1.0);
        const TRange<double> range = log.file->distanceRange();
        EXPECT_DOUBLE_EQ(range.start, 0.0) << c.unit;
        EXPECT_DOUBLE_EQ(range.end, 15.0 * c.scale) << c.unit;
        log.file->close();
    }
    // A log without a distance channel has no error to report here: the range is simply 0 to 0.
    MemoryLog none;
    none.addEvenly("Throttle", "", 50 * kMs, {5, 6, 7});
    LoadedLog log(none, "n.qlo");
    const TRange<double> range = log.file->distanceRange();
    EXPECT_EQ(range.start, 0.0);
    EXPECT_EQ(range.end, 0.0);
    log.file->close();
}

TEST(LogFileJobs, TheDistanceRangeAndTimeSegmentsFollowTheRelinkedLapDistance)
{
    MemoryLog memory = distanceLog();
    // Twice the source's distance: 20 m at 400 ms.
    memory.addEvenly("Odometer", "distance:m", 100 * kMs, {0, 2, 6, 12, 20, 30});
    LoadedLog log(memory, "d.qlo");
    ASSERT_TRUE(log.loaded);
    // Fetched before the relink, so that the wait below can compare the lap distance channel with
    // this very object.
    const LogChannelPtr odometer = log.file->channelByName(korr::String("Odometer"));
    ASSERT_TRUE(odometer);
    const lumo::TimeSegmentRequest request = [] {
        lumo::TimeSegmentRequest r;
        // One segment has two boundaries, its start and its end, here the times at which 0 m and
        // 20 m are reached. A distance the channel does not reach adds no boundary.
        r.segmentCount = 1;
        r.range = lumo::RangeVariant(TRange<double>{0.0, 20.0});
        return r;
    }();
    // computeTimeSegments writes the boundaries into the request it is given, so each call gets
    // its own copy of the untouched one.
    lumo::TimeSegmentRequest before = request;
    log.file->computeTimeSegments(before);
    EXPECT_EQ(before.boundaries, (std::vector<std::int64_t>{0})) << "Distance ends at 15 m";

    lumo::DistanceChannelOptions config;
    config.useExisting = true;
    config.existingNames = {korr::String("Odometer")};
    log.file->setDistanceConfig(config);
    // The loader does the relinking, so the range and the segments must not be asked for until the
    // new channel is in place.
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return log.file->lapDistanceChannel() == odometer; }));
    // The range now has to follow this channel's statistics: 30 m at the end instead of the 15 m
    // of the channel linked before.
    odometer->setStatistics({0.0, 30.0}, 0, false, 5.0, 1.0);
    EXPECT_DOUBLE_EQ(log.file->distanceRange().end, 30.0);
    lumo::TimeSegmentRequest after = request;
    log.file->computeTimeSegments(after);
    EXPECT_EQ(after.boundaries, (std::vector<std::int64_t>{0, 400 * kMs}));
    log.file->close();
}

TEST(LogFileJobs, AWithdrawnRangeRequestIsNeverCalledBack)
{
    MemoryLog memory = distanceLog();
    LoadedLog log(memory, "q.qlo");
    int calls = 0;
    // Both requests share one counter, so a call for the withdrawn one would raise it to 2.
    const LogDataFuture::Callback callback = [&](LogDataFuture*) { ++calls; };
    LogDataFutureHandle kept = log.file->request(1, 2, callback);
    LogDataFutureHandle withdrawn = log.file->request(3, 4, callback);
    // Withdrawn before this thread has pumped any event for the two requests.
    log.file->cancelRequest(withdrawn);
    // An empty handle is accepted and reported as nothing cancelled.
    EXPECT_FALSE(log.file->cancelRequest(LogDataFutureHandle()));
    // The withdrawn request must still reach its done state, since anyone holding its handle may
    // be waiting for that. What it loses is the callback.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return calls == 1 && withdrawn->isDone(); }));
    // One more round of events gives a late callback the chance to arrive before the count is
    // checked again.
    korr::testing::pumpEvents();
    EXPECT_EQ(calls, 1);
    log.file->close();
}

// An edit names its marker by three keys, which must all match: identifier, time and kind.
// Replacing the list, tried at the end, needs no match.
TEST(LogFileJobs, MarkerEditsFindTheirMarkerByIdentifierTimeAndKind)
{
    MemoryLog memory = distanceLog();
    memory.laps = {100 * kMs, 300 * kMs};
    LoadedLog log(memory, "k.qlo");
    ASSERT_TRUE(log.loaded);
    const lumo::LogMarkerList markers = log.file->dataSource()->markers();
    ASSERT_EQ(markers.size(), 2u);

    // Edits that miss by one key change nothing; the matching one gives its
    // three flag bytes.
    lumo::LogMarkerList edits;
    // Keys 0 to 2 each spoil one part of the identity: a new identifier, a time one unit later,
    // another kind. Key 3 spoils nothing and is the edit that matches the first marker.
    for (int key = 0; key < 4; ++key) {
        lumo::LogMarkerRecord edit = markers[0];
        edit.enabled = 0;
        edit.shown = 0;
        edit.split = 1;
        edit.name = korr::String("ignored");
        if (key == 0)
            edit.id = korr::Uuid(korr::Uuid::CreateNew);
        if (key == 1)
            edit.time += 1;
        if (key == 2)
            edit.kind = 7;
        edits.push_back(edit);
    }
    log.file->editMarkers(edits);
    lumo::LogMarkerList edited;
    // The edits are applied by the loader, so the source is polled until the first marker shows
    // its new flag. The empty check protects the index.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        edited = log.file->dataSource()->markers();
        return !edited.empty() && edited[0].enabled == 0;
    }));
    EXPECT_EQ(edited[0].shown, 0);
    EXPECT_EQ(edited[0].split, 1);
    EXPECT_EQ(edited[0].name, markers[0].name) << "only the flag bytes";
    // The second marker was named by none of the edits and must keep its flag.
    EXPECT_EQ(edited[1].enabled, 1);

    // A whole list replaces the markers.
    log.file->replaceMarkers({markers[1]});
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return log.file->dataSource()->markers().size() == 1; }));
    log.file->close();
}

TEST(LogFileJobs, SplitPointsGiveEveryLapItsSplitTimes)
{
    MemoryLog memory = distanceLog();
    memory.laps = {100 * kMs, 300 * kMs}; // at 1 m and 6 m
    LoadedLog log(memory, "s.qlo");
    ASSERT_TRUE(log.loaded);
    const long wakes = log.file->jobWakes();
    log.file->setSplitPoints({});
    EXPECT_EQ(log.file->jobWakes(), wakes) << "an unchanged list asks for nothing";
    // Each split point is a distance from the start of a lap and a name. The same two points
    // therefore fall at different log distances, and times, in each lap.
    log.file->setSplitPoints({{2.0, korr::String("a")}, {4.0, korr::String("b")}});
    lumo::LogDataLapInfoPtr laps;
    // The loaded log has laps before it has split times, so waiting for laps alone would end too
    // early. The last lap is the one checked for splits.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        laps = log.file->laps();
        return laps && !laps->laps.empty() && !laps->laps.back().splits.empty();
    }));
    std::vector<std::vector<TimeValue>> splits;
    std::vector<TimeValue> starts;
    for (const lumo::LogDataLap& lap : laps->laps) {
        splits.push_back(lap.splits);
        starts.push_back(lap.start);
    }
    // Two lap markers cut the log into three laps, the first of them starting at 0.
    ASSERT_EQ(starts, (std::vector<TimeValue>{0, 100 * kMs, 300 * kMs}));
    // From 0 m: 2 m at 150 ms, 4 m at 233 ms; from 1 m: 3 m at 200 ms, 5 m
    // at 266.7 ms; from 6 m: 8 m at 350 ms, 10 m at 400 ms.
    EXPECT_EQ(splits,
              (std::vector<std::vector<TimeValue>>{
                  {150 * kMs, 233'333'333}, {200 * kMs, 266'666'666}, {350 * kMs, 400 * kMs}}));
    log.file->close();
}

TEST(LogFileJobs, RelinkingOnlyANewDistanceChannelRaisesDistanceScaleChanged)
{
    LoadedLog log(distanceLog(), "l.qlo");
    ASSERT_TRUE(log.loaded);
    lumo::DistanceChannelOptions config;
    config.useExisting = true;
    config.existingNames = {korr::String("distance")};
    log.file->setDistanceConfig(config);
    // Linking the channel for the first time must raise the event once, even though the
    // configuration names a channel the log already holds.
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return log.recorder.count("DistanceScaleChanged") == 1; }));
    // The same channel at the same version: nothing to announce.
    log.file->setDistanceConfig(config);
    // The repeated configuration should raise no event that could be awaited. The rising count of
    // idle waits is used instead, as a sign that the loader has taken another turn and gone back
    // to sleep.
    const long idle = log.file->idleWaits();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return log.file->idleWaits() > idle; }));
    // Delivers whatever may still be queued, so that a second event would be counted below.
    korr::testing::pumpEvents();
    EXPECT_EQ(log.recorder.count("DistanceScaleChanged"), 1);
    log.file->close();
}

// ---- Cursor targets and range conversions ----

MemoryLog speedLog()
{
    MemoryLog log = distanceLog();
    // Speed rises by 10 every 100 ms, so its value at t ms is 10 + t / 10, for instance 40 at 300
    // ms. The samples end at 500 ms.
    log.addEvenly("Speed", "", 100 * kMs, {10, 20, 30, 40, 50, 60});
    return log;
}

// The defaults give a target that reads at the cursor itself. A null channel is allowed and gives
// a target without a value.
lumo::CursorTarget target(const lumo::LogFile* log, LogChannelPtr channel, std::int32_t kind,
                          TimeValue referenceTime = 0, TimeValue timeOffset = 0)
{
    lumo::CursorTarget t;
    t.log = log;
    t.channel = std::move(channel);
    t.kind = kind;
    t.referenceTime = referenceTime;
    t.timeOffset = timeOffset;
    return t;
}

// Pumps until the values belong to the latest request and targets. A timeout is not reported, so
// callers notice it by checking the position and the number of values.
lumo::LayerCursorData waitForCursorValues(LoadedLog& log)
{
    bool current = false;
    korr::testing::pumpUntil([&] {
        log.file->cursorValues(&current);
        return current;
    });
    return log.file->cursorValues();
}

TEST(LogFileJobs, TheCursorReadsEveryTargetOfItsLogFromTheKindZeroTargetsReferenceTime)
{
    LoadedLog log(speedLog(), "t.qlo");
    LoadedLog other(speedLog(), "o.qlo");
    ASSERT_TRUE(log.loaded && other.loaded);
    const LogChannelPtr speed = log.file->channelByName(korr::String("Speed"));
    ASSERT_TRUE(speed);
    using lumo::CursorTarget;
    // The first reference target of this log counts, the one at 100 ms. The other log's at 400 ms
    // is dropped with its target, and the later one at 300 ms must not take over: from there, 5 m
    // would lie at 11 m, not 6 m.
    log.file->setCursorTargets({
        target(other.file.get(), speed, CursorTarget::Reference, 400 * kMs),
        target(log.file.get(), speed, CursorTarget::Value),
        target(log.file.get(), nullptr, CursorTarget::Reference, 100 * kMs), // distance 1 m
        target(log.file.get(), speed, CursorTarget::Value, 0, -100 * kMs),
        target(log.file.get(), speed, CursorTarget::Value, 0, 1000 * kMs),
        target(other.file.get(), speed, CursorTarget::Value),
        target(log.file.get(), nullptr, CursorTarget::Reference, 300 * kMs),
    });
    EXPECT_EQ(log.file->cursorTargets().size(), 5u) << "only this log's targets are kept";
    // Targets that name the other log are not passed on to it.
    EXPECT_TRUE(other.file->cursorTargets().empty());

    // 5 m past the reference's 1 m: the distance 6 m is reached at 300 ms.
    ASSERT_TRUE(log.file->setCursor(XPosition::fromDistance(5.0), false));
    const lumo::LayerCursorData data = waitForCursorValues(log);
    EXPECT_EQ(data.position.time, 300 * kMs);
    EXPECT_DOUBLE_EQ(data.position.distance, 5.0);
    // One entry for each target that was kept, in the order given, including the reference targets
    // that have no channel.
    ASSERT_EQ(data.values.size(), 5u);
    struct Expected
    {
        // The offset targets show both outcomes: 100 ms back from 300 ms reads 30, and 1000 ms
        // ahead lands at 1300 ms, past the last sample, and is marked as outside.
        const char* name;
        double value; // NaN: not compared
        bool outside;
    } expected[] = {
        {"Speed", 40.0, false},        {"", std::nan(""), false}, // no channel: no value
        {"Speed", 30.0, false},                                   // 100 ms earlier
        {"Speed", std::nan(""), true}, {"", std::nan(""), false},
    };
    for (std::size_t i = 0; i < data.values.size(); ++i) {
        const auto& [name, sample] = data.values[i];
        EXPECT_EQ(name.toStdString(), expected[i].name) << i;
        // A target without a channel has an empty name, an unset value and no outside mark, which
        // keeps it apart from a channel read beyond its end.
        if (name.empty())
            EXPECT_FALSE(sample.value.isSet()) << i;
        if (!std::isnan(expected[i].value))
            EXPECT_DOUBLE_EQ(sample.value.toDouble(), expected[i].value) << i;
        EXPECT_EQ(sample.outside, expected[i].outside) << i;
    }

    // New targets alone recompute the values at the same request.
    log.file->setCursorTargets({target(log.file.get(), speed, CursorTarget::Reference, 0)});
    const lumo::LayerCursorData again = waitForCursorValues(log);
    EXPECT_EQ(again.position.time, 266'666'666) << "5 m past the start: 2/3 of 3 m to 6 m";
    // A reference target with a channel gives a value like any other target.
    ASSERT_EQ(again.values.size(), 1u);
    // At 266.67 ms Speed is 10 + 26.667. The tolerance allows for the cursor time being cut to
    // whole nanoseconds.
    EXPECT_NEAR(again.values[0].second.value.toDouble(), 36.6667, 1e-3);
    other.file->close();
    log.file->close();
}

// The type held in the range picks the direction: times become distances and distances become
// times. Distances count from the distance at the reference time, times are log times.
TEST(LogFileJobs, RangesConvertBetweenTimeAndDistanceFromTheirReferenceTime)
{
    LoadedLog log(distanceLog(), "r.qlo");
    ASSERT_TRUE(log.loaded);
    using lumo::RangeVariant;
    // The log is at 1 m at 100 ms. So 100 to 300 ms is 1 to 6 m from the start but 0 to 5 m from
    // there, and 2 to 5 m from there is 3 to 6 m in the log, reached at 200 and 300 ms.
    struct Case
    {
        const char* what;
        RangeVariant range;
        TimeValue reference;
        RangeVariant expected;
    } cases[] = {
        {"times from 0", TRange<TimeValue>{100 * kMs, 300 * kMs}, 0, TRange<double>{1.0, 6.0}},
        {"times from 100 ms", TRange<TimeValue>{100 * kMs, 300 * kMs}, 100 * kMs,
         TRange<double>{0.0, 5.0}},
        {"distances from 100 ms", TRange<double>{2.0, 5.0}, 100 * kMs,
         TRange<TimeValue>{200 * kMs, 300 * kMs}},
    };
    for (const Case& c : cases) {
        // Each range is converted twice, here directly and below as a request to the loader, and
        // both ways must agree.
        EXPECT_EQ(log.file->convertRange(c.range, c.reference), c.expected) << c.what;

        LogDataFuture* called = nullptr;
        LogDataFutureHandle request = log.file->requestRangeConversion(
            [&](LogDataFuture* future) { called = future; }, c.range, c.reference);
        ASSERT_TRUE(request) << c.what;
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return called != nullptr; })) << c.what;
        // The callback gets the same future that the caller holds, so one callback can tell
        // several requests apart.
        EXPECT_EQ(called, request.get());
        lumo::LogDataRanges ranges;
        ASSERT_TRUE(request->result(ranges)) << c.what;
        EXPECT_EQ(ranges[0], c.expected) << c.what << ": the loader's answer";
    }
    log.file->close();
}

TEST(LogFileJobs, WithoutADistanceChannelRangesConvertToZeroAndNoReaderIsPrepared)
{
    MemoryLog memory;
    memory.addEvenly("Throttle", "", 50 * kMs, {5, 6, 7});
    lumo::SampleCursor reader(8);
    // This file has not been opened and has no source, so both look-ups must answer with nothing
    // instead of failing.
    lumo::LogFilePtr unloaded(new lumo::LogFile(nullptr, korr::String("u.qlo")));
    EXPECT_FALSE(unloaded->distanceReader(reader));
    EXPECT_FALSE(unloaded->lapDistanceChannel());

    LoadedLog log(memory, "n.qlo");
    ASSERT_TRUE(log.loaded);
    // The zero range comes back in the other type, a distance range for times and the reverse
    // below. Callers can thus rely on the type even without a distance channel.
    EXPECT_EQ(log.file->convertRange(TRange<TimeValue>{0, 100 * kMs}, 0),
              lumo::RangeVariant(TRange<double>{0.0, 0.0}));
    EXPECT_EQ(log.file->convertRange(TRange<double>{1.0, 2.0}, 0),
              lumo::RangeVariant(TRange<TimeValue>{0, 0}));
    log.file->close();
}

TEST(LogFileJobs, TheDistanceReaderReadsTheLapDistanceChannelIn256SampleBlocks)
{
    LoadedLog log(distanceLog(), "d.qlo");
    ASSERT_TRUE(log.loaded);
    // Starts with blocks of 8 samples and no channel. distanceReader must replace both, which is
    // why the block size is checked as well as the channel.
    lumo::SampleCursor reader(8);
    ASSERT_TRUE(log.file->distanceReader(reader));
    EXPECT_EQ(reader.channel(), log.file->distanceLogChannel());
    EXPECT_EQ(reader.blockSize(), 256u);
    // 200 ms is the third distance sample, 3 m.
    ASSERT_TRUE(reader.seekTime(200 * kMs));
    EXPECT_DOUBLE_EQ(reader.currentValue(), 3.0);
    log.file->close();
}

} // namespace logfilejobstest
