// The STF data source over stores written by the STF builder: end times of
// fixed-rate channels, samples stored most significant byte first, sample
// times from the data start, marker kinds and clock times, saving and its
// errors, a store in memory left out of the resident budget, and eight
// threads reading at once (run under ThreadSanitizer too).
#include "analysis/logdata/LogDataSourceStf.h"

#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace logdatasourcestftest {

using lumo::LogDataSourceStf;
using lumo::SampleBlock;
using lumo::test::StfBuilder;
using lumo::test::StfItemBuilder;
using lumo::test::StfMarkerValues;
using lumo::test::StfRate;

SampleBlock rawRequest(std::int64_t first, std::size_t count, std::uint32_t width)
{
    SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = 0x8000 + width;
    layout.recordSize = width;
    block.setLayout(layout);
    block.resize(count);
    block.raw.assign(count * width, 0xEE);
    block.firstIndex = first;
    block.times.assign(count, -1);
    return block;
}

// A 100 Hz source of 2-byte samples with an output of the same name.
void addChannel(StfBuilder& b, const char* name, const std::vector<std::uint8_t>& samples)
{
    const StfItemBuilder source = b.source(korr::String(name))
                                      .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, 2)
                                      .rate(StfRate{std::nullopt, 10000, std::nullopt});
    b.output(korr::String(name)).reference(lumo::test::kRefSource, source);
    b.data(korr::String(name), samples);
}

std::vector<std::uint8_t> countingSamples(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i >> 8));
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return bytes;
}

class StfSourceTest : public ::testing::Test
{
protected:
    korr::String write(StfBuilder& b, const char* name)
    {
        const korr::String path((dir_ / name).wstring());
        EXPECT_TRUE(b.save(path));
        return path;
    }
    korr::RCPtr<LogDataSourceStf> open(const korr::String& path)
    {
        korr::RCPtr<LogDataSourceStf> source(new LogDataSourceStf(nullptr));
        korr::String error;
        EXPECT_TRUE(source->openFile(path, &error)) << error.toUtf8();
        return source;
    }
    std::int32_t channelOf(LogDataSourceStf& source, const char* name)
    {
        lumo::LogInfo info;
        source.logInfo(info);
        for (std::int32_t i = 0; i < info.channelCount; ++i) {
            lumo::LogChannelInfoPtr d;
            source.channelInfo(d, i);
            if (d && d->name == korr::String(name))
                return i;
        }
        ADD_FAILURE() << "no channel " << name;
        return -1;
    }

    korr::testing::TempDir dir_;
};

// A fixed-rate channel ends with its last sample or with the run, whichever
// comes first.
TEST_F(StfSourceTest, EndTimeIsTheShorterOfSamplesAndRun)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Short", countingSamples(150));
    addChannel(b, "Long", countingSamples(250));
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "end.stf"));
    struct Case
    {
        const char* name;
        lumo::TimeValue end;
    };
    for (const Case& c : {Case{"Short", 1'500'000'000}, Case{"Long", 2'000'000'000}}) {
        const std::int32_t index = channelOf(*source, c.name);
        lumo::LogChannelPtr channel;
        for (const lumo::LogChannelPtr& candidate : source->channelsState()->data)
            if (candidate->index() == index)
                channel = candidate;
        ASSERT_TRUE(channel) << c.name;
        lumo::TimeValue end = 0;
        source->channelEndTime(end, channel.get());
        EXPECT_EQ(end, c.end) << c.name;
    }
    lumo::LogInfo info;
    source->logInfo(info);
    EXPECT_EQ(info.duration, 2'000'000'000);
    EXPECT_EQ(info.mathsAllowed, 1);
}

// Logger samples are stored most significant byte first; times step by the
// period.
TEST_F(StfSourceTest, SamplesAreReversedAndTimed)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Rpm", {0x12, 0x34, 0x00, 0x01, 0xAB, 0xCD});
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "rev.stf"));
    const std::int32_t rpm = channelOf(*source, "Rpm");

    SampleBlock block = rawRequest(0, 8, 2);
    std::int64_t next = -1;
    ASSERT_EQ(source->readSamples(rpm, block, next), 3);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(block.raw[0] | block.raw[1] << 8, 0x1234);
    EXPECT_EQ(block.raw[4] | block.raw[5] << 8, 0xABCD);
    EXPECT_EQ(block.times[2], 20'000'000);
    // A wider element holds the value in its low bytes.
    SampleBlock wide = rawRequest(1, 2, 4);
    ASSERT_EQ(source->readSamples(rpm, wide, next), 2);
    EXPECT_EQ(wide.raw[0] | wide.raw[1] << 8 | wide.raw[2] << 16 | wide.raw[3] << 24, 1);
    // A narrower one cannot hold it.
    SampleBlock narrow = rawRequest(0, 2, 1);
    EXPECT_THROW(source->readSamples(rpm, narrow, next), korr::Exception);
    // Beyond the data nothing is read.
    SampleBlock beyond = rawRequest(3, 2, 2);
    EXPECT_EQ(source->readSamples(rpm, beyond, next), 0);

    lumo::TimeValue time = 0;
    source->timeAtIndex(time, rpm, 2);
    EXPECT_EQ(time, 20'000'000);
    std::int64_t index = 0;
    ASSERT_TRUE(source->indexAtTime(rpm, 25'000'000, index));
    EXPECT_EQ(index, 2);
}

TEST_F(StfSourceTest, MarkerKindsAndWallClock)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Rpm", countingSamples(10));
    StfMarkerValues overridden;
    overridden.kind = 1;
    overridden.kindOverride = 7;
    overridden.timeSinceStart = 500;
    overridden.hour = 13;
    overridden.minute = 4;
    overridden.month = 3;
    overridden.day = 5;
    overridden.year = 24;
    b.marker(overridden);
    StfMarkerValues unknown;
    unknown.kind = 4;
    unknown.timeSinceStart = 900;
    unknown.month = 13; // no date
    unknown.hour = 8;
    b.marker(unknown);
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "markers.stf"));
    const lumo::LogMarkerList markers = source->markers();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].kind, 7);
    EXPECT_EQ(markers[0].time, 500'000'000);
    EXPECT_EQ(markers[0].wallClock, korr::makeDateTime(2024, 3, 5, 13, 4));
    EXPECT_EQ(markers[1].kind, 255);
    EXPECT_EQ(markers[1].rawKind, 4);
    EXPECT_EQ(markers[1].wallClock.day, 0);
    EXPECT_EQ(markers[1].wallClock.timeOfDay, 8 * 3600 * 1'000'000'000LL);
}

TEST_F(StfSourceTest, SavingToItsOwnPathAndItsErrors)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "Rpm", countingSamples(10));
    StfMarkerValues marker;
    marker.kind = 2;
    marker.timeSinceStart = 300;
    b.marker(marker);
    const korr::String path = write(b, "save.stf");
    {
        korr::RCPtr<LogDataSourceStf> source(new LogDataSourceStf(nullptr));
        source->setOpenForUpdate(true);
        ASSERT_TRUE(source->openFile(path, nullptr));
        source->setComment(korr::String("kept"));
        korr::String error;
        EXPECT_TRUE(source->saveAs(&error, korr::String())) << error.toUtf8();
        source->closeFile();
    }
    korr::RCPtr<LogDataSourceStf> again = open(path);
    korr::String text;
    again->comment(text);
    EXPECT_EQ(text, korr::String("kept"));
    ASSERT_EQ(again->markers().size(), 1u);
    EXPECT_EQ(again->markers()[0].kind, 2);

    korr::RCPtr<LogDataSourceStf> unnamed(new LogDataSourceStf(nullptr));
    korr::String error;
    EXPECT_FALSE(unnamed->saveAs(&error, korr::String()));
    EXPECT_EQ(error, korr::String("Invalid filename"));
}

// An export through the source writes the named channel over the range,
// and the new file reads back through a source of its own.
TEST_F(StfSourceTest, ExportedRangeReadsBack)
{
    StfBuilder b(6);
    b.runTime(2000).timeUnit(1, 1000);
    addChannel(b, "A", countingSamples(200));
    addChannel(b, "B", countingSamples(200));
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "whole.stf"));
    lumo::LogExportRequest request;
    request.channelNames = {korr::String("B")};
    request.start = 0;
    request.end = 500'000'000;
    request.path = korr::String((dir_ / "part.stf").wstring());
    std::vector<double> progress;
    ASSERT_TRUE(source->exportRange(
        request, [&](double f) { progress.push_back(f); }, nullptr));
    EXPECT_EQ(progress, (std::vector<double>{0.1, 0.2, 0.3}));

    korr::RCPtr<LogDataSourceStf> part = open(request.path);
    lumo::LogInfo info;
    part->logInfo(info);
    ASSERT_EQ(info.channelCount, 1);
    const std::int32_t channel = channelOf(*part, "B");
    SampleBlock block = rawRequest(0, 200, 2);
    std::int64_t next = 0;
    const std::int64_t n = part->readSamples(channel, block, next);
    EXPECT_GE(n, 50);
    EXPECT_LE(n, 51);
    for (std::int64_t i = 0; i < n; ++i)
        ASSERT_EQ(block.raw[2 * i] | block.raw[2 * i + 1] << 8, i) << i;

    std::atomic<std::uint8_t> stop{0};
    request.path = korr::String((dir_ / "stopped.stf").wstring());
    EXPECT_FALSE(source->exportRange(request, nullptr, &stop));
}

// A store the file object holds in memory serves its samples from there:
// nothing is copied, the budget does not move, and the reads stay the same
// whether the source is active or not.
TEST_F(StfSourceTest, StoreInMemoryIsNeverCopied)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    addChannel(b, "Rpm", countingSamples(2000));
    const korr::String path = write(b, "resident.stf");
    const std::uint64_t before = LogDataSourceStf::residentBytes();
    korr::RCPtr<LogDataSourceStf> source = open(path);
    EXPECT_FALSE(source->isStreamed());
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
    std::vector<std::uint8_t> reads[2];
    for (bool active : {false, true}) {
        source->setActive(active);
        EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
        SampleBlock block = rawRequest(1990, 20, 2);
        std::int64_t next = 0;
        EXPECT_EQ(source->readSamples(0, block, next), 10);
        EXPECT_EQ(block.raw[0] | block.raw[1] << 8, 1990);
        reads[active] = block.raw;
    }
    EXPECT_EQ(reads[0], reads[1]);
    source->closeFile();
    EXPECT_EQ(LogDataSourceStf::residentBytes(), before);
}

// Eight threads read every channel at once, each through a pool reader of
// its own, and see what one thread sees alone.
TEST_F(StfSourceTest, EightThreadsReadEveryChannelAlike)
{
    StfBuilder b(6);
    b.runTime(20000).timeUnit(1, 1000);
    const char* names[] = {"A", "B", "C", "D"};
    for (std::size_t i = 0; i < 4; ++i) {
        std::vector<std::uint8_t> samples = countingSamples(1000);
        for (std::uint8_t& byte : samples)
            byte = static_cast<std::uint8_t>(byte * (i + 3));
        addChannel(b, names[i], samples);
    }
    korr::RCPtr<LogDataSourceStf> source = open(write(b, "threads.stf"));
    lumo::LogInfo info;
    source->logInfo(info);
    const std::int32_t channels = info.channelCount;
    ASSERT_EQ(channels, 4);
    std::vector<std::vector<std::uint8_t>> alone;
    for (std::int32_t c = 0; c < channels; ++c) {
        SampleBlock block = rawRequest(0, 1000, 2);
        std::int64_t next = 0;
        ASSERT_EQ(source->readSamples(c, block, next), 1000);
        alone.push_back(block.raw);
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const std::int32_t c = (t + round) % channels;
                const std::int64_t first = (t * 37 + round * 11) % 900;
                SampleBlock block = rawRequest(first, 100, 2);
                std::int64_t next = 0;
                const std::int64_t n = source->readSamples(c, block, next);
                const auto& expected = alone[static_cast<std::size_t>(c)];
                if (n != 100 ||
                    !std::equal(block.raw.begin(), block.raw.end(), expected.begin() + first * 2))
                    ++mismatches;
                lumo::TimeValue time = 0;
                source->timeAtIndex(time, c, first);
                std::int64_t index = 0;
                source->indexAtTime(c, time, index);
                if (index != first)
                    ++mismatches;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace logdatasourcestftest
