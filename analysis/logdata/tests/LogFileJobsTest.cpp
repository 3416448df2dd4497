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

constexpr TimeValue kMs = 1'000'000;

MemoryLog distanceLog(const char* unit = "distance:m")
{
    MemoryLog log;
    log.addEvenly("Distance", unit, 100 * kMs, {0, 1, 3, 6, 10, 15});
    log.addEvenly("Throttle", "", 50 * kMs, {5, 6, 7});
    return log;
}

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
    std::vector<LogChannelPtr> channels;
    korr::testing::pumpUntil([&] {
        channels = log.file->dataSource()->channelsState()->mathSetB;
        return channels.size() == count;
    });
    return channels;
}

TEST(LogFileJobs, MathSetOneKeepsItsNamesWithEmptyScriptsWithoutTheRightToMaths)
{
    lumo::test::FakeMathFactory factory;
    struct Case
    {
        std::uint8_t allowed;
        const char* script;
        bool allowsMaths;
    } cases[] = {{1, "Throttle * 2", true}, {0, "", false}};
    for (const Case& c : cases) {
        MemoryLog memory = distanceLog();
        memory.mathsAllowed = c.allowed;
        LoadedLog log(memory, "m.qlo");
        ASSERT_TRUE(log.loaded);
        const MathLibrary set = mathSet("Doubled", "Throttle * 2");
        log.file->setMathSet1(set);
        const std::vector<LogChannelPtr> channels = waitForMathSetB(log, 1);
        ASSERT_EQ(channels.size(), 1u) << int(c.allowed);
        const LogChannelInfoPtr applied = channels[0]->description();
        EXPECT_EQ(applied->name, "Doubled");
        EXPECT_EQ(applied->script, c.script) << int(c.allowed);
        EXPECT_EQ((applied->flags & (1u << 17)) != 0, c.allowsMaths) << int(c.allowed);
        // The model's own definition is left as it was.
        EXPECT_EQ(set.channelAt(0)->script, "Throttle * 2");
        EXPECT_TRUE(korr::testing::pumpUntil([&] {
            return log.file->findChannel(korr::String("Doubled")) != nullptr;
        })) << "the channel list is rebuilt";
        log.file->close();
    }
}

TEST(LogFileJobs, MathSetTwoIsTheSourcesSetC)
{
    lumo::test::FakeMathFactory factory;
    MemoryLog memory = distanceLog();
    memory.mathsAllowed = 0;
    LoadedLog log(memory, "m.qlo");
    log.file->setMathSet2(mathSet("Kept", "Throttle + 1"));
    std::vector<LogChannelPtr> channels;
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        channels = log.file->dataSource()->channelsState()->mathSetC;
        return channels.size() == 1;
    }));
    EXPECT_EQ(channels[0]->description()->script, "Throttle + 1") << "only set 1 is restricted";
    log.file->close();
}

TEST(LogFileJobs, TheCursorGetsItsTimeAndDistanceFromTheReferenceTime)
{
    LoadedLog log(distanceLog(), "c.qlo");
    ASSERT_TRUE(log.loaded);
    log.file->setCursorReferenceTime(100 * kMs); // distance 1 m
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
        const int before = log.recorder.count("CursorData");
        EXPECT_TRUE(log.file->setCursor(c.request, false)) << c.what;
        bool current = false;
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            log.file->cursorData(&current);
            return current && log.recorder.count("CursorData") > before;
        })) << c.what;
        const XPosition result = log.file->cursorData();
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
    const long wakes = log.file->jobWakes();
    EXPECT_FALSE(log.file->setCursor(request, false));
    EXPECT_EQ(log.file->jobWakes(), wakes);
    EXPECT_TRUE(log.file->setCursor(request, true));
    EXPECT_EQ(log.file->jobWakes(), wakes + 1);
    XPosition other = request;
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
        double scale;
    } cases[] = {{"distance:m", 1.0}, {"distance:km", 1000.0}};
    for (const Case& c : cases) {
        LoadedLog log(distanceLog(c.unit), "r.qlo");
        ASSERT_TRUE(log.loaded);
        LogChannelPtr distance = log.file->distanceLogChannel();
        ASSERT_TRUE(distance);
        distance->setStatistics({0.0, 15.0}, 0, false, 5.0, 1.0);
        const TRange<double> range = log.file->distanceRange();
        EXPECT_DOUBLE_EQ(range.start, 0.0) << c.unit;
        EXPECT_DOUBLE_EQ(range.end, 15.0 * c.scale) << c.unit;
        log.file->close();
    }
    MemoryLog none;
    none.addEvenly("Throttle", "", 50 * kMs, {5, 6, 7});
    LoadedLog log(none, "n.qlo");
    const TRange<double> range = log.file->distanceRange();
    EXPECT_EQ(range.start, 0.0);
    EXPECT_EQ(range.end, 0.0);
    log.file->close();
}

TEST(LogFileJobs, AWithdrawnRangeRequestIsNeverCalledBack)
{
    MemoryLog memory = distanceLog();
    LoadedLog log(memory, "q.qlo");
    int calls = 0;
    const LogDataFuture::Callback callback = [&](LogDataFuture*) { ++calls; };
    LogDataFutureHandle kept = log.file->request(1, 2, callback);
    LogDataFutureHandle withdrawn = log.file->request(3, 4, callback);
    log.file->cancelRequest(withdrawn);
    EXPECT_FALSE(log.file->cancelRequest(LogDataFutureHandle()));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return calls == 1 && withdrawn->isDone(); }));
    korr::testing::pumpEvents();
    EXPECT_EQ(calls, 1);
    log.file->close();
}

} // namespace logfilejobstest
