// Resampling of decoded ECU log channels onto the standard periods: rate
// codes, run time per file type, group intervals, the sample pick, segment
// start times and the errors that end the processing.
#include "analysis/logger/LogProcessor.h"

#include "analysis/logger/tests/LoggerTestSupport.h"
#include "analysis/logs/testsupport/EcuLogWriter.h"
#include "core/foundation/paths/NativePath.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace logresampletest {

using loggertest::failure;
using vellora::LogProcessor;
using vellora::LogProcessorChannel;
using vellora::LogSegment;

// A decoded log as the frame reading leaves it: the header's numbers and
// one channel per given sample size, raw samples as given.
struct Decoded
{
    int type = 5;
    std::int64_t fileSize = 1 << 20;
    std::uint32_t baseTick = 1000;
    std::uint32_t logRate = 1;
    std::uint32_t fast = 1, slow = 8, verySlow = 0;
    std::uint32_t frames = 0, accepted = 0;
    std::vector<std::uint32_t> sizes{};
    std::vector<std::vector<std::uint8_t>> raw{};
};

struct Fixture
{
    explicit Fixture(const Decoded& d, vellora::IProcessLogDelegate* delegate = nullptr)
        : processor(d.type, d.fileSize, calibration, delegate)
    {
        processor.setBaseTick(d.baseTick);
        processor.setLogRate(d.logRate);
        processor.setGroups(d.fast, d.slow, d.verySlow);
        processor.setFrames(d.frames, d.accepted);
        processor.setChannelCount(std::uint16_t(d.sizes.size()));
        processor.channels() = std::vector<LogProcessorChannel>(d.sizes.size());
        for (std::size_t i = 0; i < d.sizes.size(); ++i) {
            processor.channels()[i].recordSize = d.sizes[i];
            if (i < d.raw.size())
                processor.channels()[i].decodeBuffer = d.raw[i];
        }
    }
    vellora::test::MemoryCalibration calibration;
    LogProcessor processor;
};

TEST(LogResample, RateCodeOfAnInterval)
{
    struct Case
    {
        double ms;
        unsigned code;
    };
    const Case cases[] = {{0.5, 0},  {1.99, 0},  {2, 1},      {4.9, 1},  {5, 2},
                          {9.99, 2}, {10, 3},    {20.5, 3},   {21, 4},   {51.9, 4},
                          {52, 5},   {104.9, 5}, {105, 6},    {209, 6},  {210, 7},
                          {524, 7},  {525, 8},   {1009.9, 8}, {1010, 9}, {1e6, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(unsigned(LogProcessor::rateCodeForPeriod(c.ms)), c.code);
    }
    const std::uint32_t periods[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    for (std::uint8_t code = 0; code < 10; ++code)
        EXPECT_EQ(LogProcessor::periodOfRateCode(code), periods[code]);
}

// Run time per type, with the last slow period taken off. No channels are
// resampled (type 3 reads its first channel's raw bytes only).
TEST(LogResample, RunTimePerType)
{
    struct Case
    {
        const char* what;
        Decoded log;
        std::uint32_t runTime;
    };
    const std::vector<std::uint8_t> hundred(100);
    const std::vector<Case> cases = {
        // 100 x 1000 / 1000 x 1 x 8 = 800, slow 8 ms is code 2 (5 ms).
        {"type 5", {.type = 5, .accepted = 101}, 795},
        {"type 2", {.type = 2, .accepted = 101}, 795},
        {"type 4", {.type = 4, .accepted = 101}, 795},
        // From the frames the file holds, not the accepted ones: 10 x 1500
        // / 1000 x 2 x 8 = 240; fast 3 ms, slow 24 ms (code 4, 20 ms).
        {"type 1", {.type = 1, .baseTick = 1500, .logRate = 2, .frames = 11, .accepted = 3}, 220},
        // 50 samples of 2 bytes x (2 x 1000) / 1000 = 100; slow (14/2 + 1) x
        // 2 ms = 16 ms (code 3).
        {"type 3",
         {.type = 3,
          .logRate = 2,
          .fast = 14,
          .slow = 14,
          .verySlow = 4,
          .sizes = {2},
          .raw = {hundred}},
         90},
        // (3 x 32 - 32) x 1000 / 1000 x 2 = 128; slow 8 x 2 ms (code 3).
        {"type 6",
         {.type = 6, .logRate = 2, .fast = 6, .slow = 8, .verySlow = 31, .accepted = 3},
         118},
        // 20 x 20000 / 1000 = 400; no slow channels: code 0, 1 ms.
        {"type 7", {.type = 7, .baseTick = 20000, .fast = 3, .slow = 0, .accepted = 21}, 399},
        // 99999 x 50000 does not fit 32 bits: 4999950 x 8 = 39999600, slow
        // 400 ms is code 7 (200 ms).
        {"type 5, long", {.type = 5, .baseTick = 50000, .accepted = 100000}, 39999400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.log);
        f.processor.setChannelCount(0);
        f.processor.resample();
        EXPECT_EQ(f.processor.runTime(), c.runTime);
    }
}

TEST(LogResample, LogsWithoutRunTimeAreRefused)
{
    struct Case
    {
        const char* what;
        Decoded log;
        std::string error;
    };
    const std::string zero = "Error in log file: Zero run time";
    const std::vector<Case> cases = {
        {"type 5 without accepted frames", {.type = 5, .frames = 10}, zero},
        {"type 6 without accepted frames", {.type = 6, .frames = 10}, zero},
        {"type 7 with one frame", {.type = 7, .accepted = 1}, zero},
        {"type 1 without frames", {.type = 1, .accepted = 5}, zero},
        {"type 3 without channels", {.type = 3, .frames = 5, .accepted = 5}, zero},
        {"type 3, first channel of size 0",
         {.type = 3, .sizes = {0, 1}, .raw = {{}, {1, 2, 3}}},
         zero},
        // The base tick is divided before the log rate multiplies: 3 x 333
        // / 1000 is 0 however high the rate.
        {"type 2, truncated", {.type = 2, .baseTick = 333, .logRate = 100, .accepted = 4}, zero},
        {"type 5, beyond 32 bits",
         {.type = 5, .baseTick = 65535, .logRate = 255, .accepted = 4000000000u},
         "Error in log file: Run time of 534765599865360 ms is too long for the log binary size "
         "of 1048576."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.log);
        EXPECT_EQ(failure([&] { f.processor.resample(); }), c.error);
    }
}

// The rate code of each group follows its interval; the output holds
// (run time / period - 1) samples.
TEST(LogResample, GroupIntervals)
{
    struct Check
    {
        std::size_t channel;
        unsigned code;
    };
    struct Case
    {
        const char* what;
        Decoded log;
        std::vector<Check> checks;
        std::uint32_t slowPeriod;
    };
    const std::vector<std::uint8_t> raw(4000, 1);
    const std::vector<std::uint32_t> ones19(19, 1);
    const std::vector<std::uint32_t> ones16(16, 1);
    const std::vector<Case> cases = {
        // l = 10 ms; 8 slow channels: 80 ms, code 5 (50 ms).
        {"type 5",
         {.type = 5, .logRate = 10, .fast = 1, .accepted = 11, .sizes = {1, 1}},
         {{0, 3}, {1, 5}},
         50},
        // l = 1 ms, slow (14/2 + 1) x 1 ms, very slow 4/2 x 8 ms.
        {"type 3",
         {.type = 3, .fast = 1, .slow = 14, .verySlow = 4, .sizes = ones19, .raw = {raw}},
         {{0, 0}, {1, 2}, {15, 3}},
         5},
        // Without very slow channels the slow pairs come every 7 ticks.
        {"type 3, no very slow",
         {.type = 3, .fast = 1, .slow = 14, .verySlow = 0, .sizes = {1, 1}, .raw = {raw}},
         {{0, 0}, {1, 2}},
         5},
        // A single very slow channel still comes once per group of 8 ticks
        // (16 ms), not at an interval of 0.
        {"type 3, one very slow",
         {.type = 3,
          .baseTick = 2000,
          .fast = 1,
          .slow = 14,
          .verySlow = 1,
          .sizes = ones16,
          .raw = {raw}},
         {{0, 1}, {1, 3}, {15, 3}},
         10},
        // l = 1 ms, slow 8 ms, extra 32 ms whatever the counts.
        {"type 6",
         {.type = 6, .fast = 1, .slow = 1, .verySlow = 1, .accepted = 20, .sizes = {2, 2, 1}},
         {{0, 0}, {1, 2}, {2, 4}},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.log);
        f.processor.resample();
        const std::uint32_t runTime = f.processor.runTime() + c.slowPeriod;
        for (const auto& check : c.checks) {
            SCOPED_TRACE(check.channel);
            const auto& channel = f.processor.channels()[check.channel];
            EXPECT_EQ(unsigned(channel.rateCode), check.code);
            const std::uint32_t period = LogProcessor::periodOfRateCode(channel.rateCode);
            EXPECT_EQ(channel.resampled.size(), (runTime / period - 1) * channel.recordSize);
        }
    }
}

// Samples A, B, C at 1.5 ms resampled at 1 ms: the latest sample at or
// before each instant; the output runs out with the raw samples and the
// rest stays zero.
TEST(LogResample, LatestSampleAtOrBeforeEachInstant)
{
    // l = 3 x 500 / 1000 = 1.5 ms; run time 2 x 500 / 1000 x 3 x 8 = 24 ms.
    Decoded log{
        .type = 5, .baseTick = 500, .logRate = 3, .fast = 2, .accepted = 3, .sizes = {2, 1, 1, 0}};
    log.raw = {{0xA1, 0xA2, 0xB1, 0xB2, 0xC1, 0xC2}, {0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}, {}};
    Fixture f(log);
    f.processor.resample();

    std::vector<std::uint8_t> fast(46, 0);
    const std::uint8_t picked[] = {0xA1, 0xA2, 0xA1, 0xA2, 0xB1, 0xB2, 0xC1, 0xC2, 0xC1, 0xC2};
    std::copy(std::begin(picked), std::end(picked), fast.begin());
    EXPECT_EQ(f.processor.channels()[0].resampled, fast);
    // The second fast channel, of one byte: 23 samples.
    std::vector<std::uint8_t> second(23, 0);
    const std::uint8_t picked1[] = {0x11, 0x11, 0x22, 0x33, 0x33};
    std::copy(std::begin(picked1), std::end(picked1), second.begin());
    EXPECT_EQ(f.processor.channels()[1].resampled, second);
    // Slow: 12 ms, code 3 (10 ms): one sample, the first.
    EXPECT_EQ(f.processor.channels()[2].resampled, std::vector<std::uint8_t>{0x44});
    EXPECT_TRUE(f.processor.channels()[3].resampled.empty());
    // 24 - 10.
    EXPECT_EQ(f.processor.runTime(), 14u);
}

TEST(LogResample, OversizedChannelBuffersAreRefused)
{
    struct Case
    {
        const char* what;
        Decoded log;
        std::string error;
    };
    const std::vector<Case> cases = {
        // 1 x 1500 / 1000 x 8 = 8 ms, shorter than the slow period (12 ms,
        // code 3): the sample count wraps.
        {"run shorter than a period",
         {.type = 5, .fileSize = 1000, .baseTick = 1500, .fast = 1, .accepted = 2, .sizes = {1, 1}},
         "Error in log file: Allocating channel buffer that is significantly larger than the log "
         "binary size.  Run-time is probably incorrect.  Requested size: 4294967295, Binary size: "
         "1000"},
        // 39999600 ms from a file of 4000 bytes: (39999600 / 20 - 1) x 2.
        {"run time out of proportion",
         {.type = 5,
          .fileSize = 4000,
          .baseTick = 50000,
          .fast = 1,
          .accepted = 100000,
          .sizes = {2, 1}},
         "Error in log file: Allocating channel buffer that is significantly larger than the log "
         "binary size.  Run-time is probably incorrect.  Requested size: 3999958, Binary size: "
         "4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.log);
        EXPECT_EQ(failure([&] { f.processor.resample(); }), c.error);
    }
}

TEST(LogResample, SegmentStartsRoundUpToTheFastPeriod)
{
    const std::vector<LogSegment> before = {{0, 0x0100, 0, 0},
                                            {41, 0x0101, 4, 0},
                                            {40, 0x0102, 4, 0},
                                            {-1, 0xFFFF, 4, 0},
                                            {45, 0x0103, 5, 1}};
    const std::vector<std::int32_t> rounded = {0, 50, 40, -1, 50};
    const std::vector<std::int32_t> kept = {0, 41, 40, -1, 45};
    struct Case
    {
        int type;
        std::uint32_t logRate; // fast period 10 ms with the base tick
        std::uint32_t baseTick;
        const std::vector<std::int32_t>& times;
    };
    const Case cases[] = {{2, 10, 1000, rounded}, {4, 10, 1000, rounded}, {5, 10, 1000, rounded},
                          {6, 10, 1000, rounded}, {7, 1, 10000, kept},    {1, 10, 1000, kept}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Fixture f({.type = c.type,
                   .baseTick = c.baseTick,
                   .logRate = c.logRate,
                   .fast = 1,
                   .slow = 0,
                   .frames = 50,
                   .accepted = 50});
        f.processor.segments() = before;
        f.processor.resample();
        std::vector<std::int32_t> times;
        for (const auto& s : f.processor.segments())
            times.push_back(s.startTime);
        EXPECT_EQ(times, c.times);
        EXPECT_EQ(f.processor.segments()[4].wrap, 1);
    }
}

// Stops before a channel once the delegate says so: the channels before it
// keep their output, the rest stay untouched.
TEST(LogResample, StopsBetweenChannels)
{
    struct StopAfter : vellora::IProcessLogDelegate
    {
        int checks = 0;
        bool keepGoing() override { return ++checks < 3; }
        void message(const korr::String&) override {}
        void progress(double) override {}
    } delegate;
    Fixture f({.type = 5, .accepted = 11, .sizes = {1, 1, 1, 1}}, &delegate);
    EXPECT_EQ(failure([&] { f.processor.resample(); }), "Aborted");
    EXPECT_FALSE(f.processor.channels()[1].resampled.empty());
    EXPECT_TRUE(f.processor.channels()[2].resampled.empty());
}

// A type-5 file of 101 frames read as the processor reads it, then
// resampled: 800 ms of log, 795 after the last slow period; the fast channel
// (1 ms) takes every raw sample, the slow ones (8 ms, at 5 ms) the latest
// one at or before each instant.
TEST(LogResample, AWrittenType5LogEndToEnd)
{
    std::vector<lumo::test::EcuLogChannel> channels = {{0x2001, 0, 1}};
    for (std::uint16_t c = 0; c < 8; ++c)
        channels.push_back({std::uint16_t(0x0011 + c), 0, 1});
    lumo::test::EcuLogWriter writer(5, 1000, channels);
    writer.startTag(0x0100);
    for (int k = 0; k < 101; ++k)
        writer.frame(0x0100);
    korr::testing::TempDir dir;
    writer.writeTo((dir / "log.bin").string());

    vellora::OpenedLogFile file =
        vellora::openLogFile(korr::native_path::fromPath(dir / "log.bin"));
    vellora::test::MemoryCalibration calibration;
    LogProcessor processor(file.type, file.size, calibration, nullptr);
    processor.read(*file.stream);
    ASSERT_EQ(processor.acceptedFrames(), 101u);
    processor.resample();
    EXPECT_EQ(processor.runTime(), 795u);

    const auto& fast = processor.channels()[0];
    EXPECT_EQ(unsigned(fast.rateCode), 0u);
    EXPECT_EQ(fast.resampled, writer.sampleBytes(0, 0, 799));
    for (std::size_t c = 1; c < 9; ++c) {
        SCOPED_TRACE(c);
        const auto& slow = processor.channels()[c];
        EXPECT_EQ(unsigned(slow.rateCode), 2u);
        std::vector<std::uint8_t> expected;
        for (std::uint64_t d = 0; d < 159; ++d)
            expected.push_back(writer.sampleBytes(c, d * 5 / 8, 1).at(0));
        EXPECT_EQ(slow.resampled, expected);
    }
}

} // namespace logresampletest
