// A channel's statistics: the scan over its samples (range, mean,
// population deviation, decimal places, the abort when the source goes), the
// rule that replaces the description's statistics, and the cache file with
// its byte layout, its staleness and its damaged forms.
#include "analysis/logdata/ChannelStatisticsCache.h"
#include "analysis/logdata/LogChannel.h"

#include "analysis/logdata/tests/SampleCursorTestSource.h"
#include "analysis/logs/ValueStatistics.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace channelstatisticstest {

using lumo::LogChannelPtr;
using lumo::StatisticsCacheRead;
using lumo::StatisticsCacheRecord;
using lumo::test::SampleList;
using lumo::test::SampleSource;

// Supplies the path under which a channel looks for its log file. It starts out empty; the fixture
// for the cache on disk fills it, and one test points it at a file that does not exist.
class FileHost : public lumo::test::RecordingHost
{
public:
    void fileName(korr::String& name) override { name = logPath; }
    korr::String logPath;
};

// Makes channels from plain value lists on one shared source. host_ is declared before source_
// because the source is given its address and has to be destroyed first.
class ChannelStatisticsTest : public ::testing::Test
{
protected:
    // The other two overloads end up here. Each value gets its index as time, so the samples are
    // in ascending order.
    LogChannelPtr channel(const std::vector<korr::TypedNumber>& values, const char* name = "Speed")
    {
        SampleList list;
        for (std::size_t i = 0; i < values.size(); ++i)
            list.add(static_cast<lumo::TimeValue>(i), values[i]);
        return source_->addChannel(name, list);
    }
    // A braced list of doubles binds to this overload directly, whereas the vector overloads need
    // a conversion; calls such as channel({1.0, 2.0}) therefore have one best match.
    LogChannelPtr channel(std::initializer_list<double> values, const char* name = "Speed")
    {
        return channel(std::vector<double>(values), name);
    }
    LogChannelPtr channel(const std::vector<double>& values, const char* name = "Speed")
    {
        std::vector<korr::TypedNumber> typed;
        for (double v : values)
            typed.push_back(korr::TypedNumber::fromDouble(v));
        return channel(typed, name);
    }

    FileHost host_;
    korr::RCPtr<SampleSource> source_{new SampleSource(&host_)};
};

TEST_F(ChannelStatisticsTest, TheScanFindsRangeMeanPopulationDeviationAndDecimals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The deviation divides by the number of values: for 4, 2, 6 the mean is 4 and the squares sum
    // to 8, giving the root of 8/3. Up to seven decimal places are reported; values that need more
    // give -1. With nothing but NaN, each figure is 0.
    const struct
    {
        const char* name;
        std::vector<double> values;
        double low, high, mean, deviation;
        int decimals;
    } cases[] = {
        {"integers", {4, 2, 6}, 2, 6, 4, std::sqrt(8.0 / 3), 0},
        {"two places", {1.5, 2.25, 2.25}, 1.5, 2.25, 2.0, std::sqrt(0.125), 2},
        {"one place", {2.3, 0.1}, 0.1, 2.3, 1.2, 1.1, 1},
        {"seven places", {0.1234567, 1.0}, 0.1234567, 1.0, 0.56172835, 0.43827165, 7},
        {"eight places", {0.12345678}, 0.12345678, 0.12345678, 0.12345678, 0, -1},
        {"a tiny value", {0.000000005, 1}, 0.000000005, 1, 0.5000000025, 0.4999999975, -1},
        {"NaN skipped", {nan, -1.0, 3.0}, -1, 3, 1, 2, 0},
        {"nothing valid", {nan, nan}, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogChannelPtr ch = channel(c.values, c.name);
        host_.calls.clear();
        ch->computeStatistics();
        const lumo::LogChannelInfoPtr d = ch->description();
        EXPECT_DOUBLE_EQ(d->autoRangeA.first, c.low);
        EXPECT_DOUBLE_EQ(d->autoRangeA.second, c.high);
        // computeStatistics fills both ranges with the same pair. A filled autoRangeB also keeps
        // the channel from being scanned a second time.
        EXPECT_EQ(d->autoRangeB, d->autoRangeA) << "the automatic range too";
        EXPECT_NEAR(d->statisticsMean, c.mean, 1e-12);
        EXPECT_NEAR(d->statisticsDeviation, c.deviation, 1e-12);
        EXPECT_EQ(d->statisticsDecimals, c.decimals);
        EXPECT_EQ(d->derivedStamp, -1);
    }
}

TEST_F(ChannelStatisticsTest, TheScanOrdersIntegersByTheirTypeAndSkipsEmptyValues)
{
    // The signed -5 has to sort below the unsigned 7, and the empty entry must not count: (-5 + 7
    // + 1) / 3 = 1, whereas an extra 0 would make it 0.75.
    const LogChannelPtr ch =
        channel({korr::TypedNumber::fromInt64(-5), korr::TypedNumber(),
                 korr::TypedNumber::fromUInt64(7), korr::TypedNumber::fromInt64(1)});
    ch->computeStatistics();
    const lumo::LogChannelInfoPtr d = ch->description();
    EXPECT_EQ(d->autoRangeA, (std::pair<double, double>{-5.0, 7.0}));
    EXPECT_DOUBLE_EQ(d->statisticsMean, 1.0);
}

// A source that reads its doubles straight into arrays for its first
// `plainReads` such reads (all of them when negative) and then answers that
// it does not read that way.
class SwitchingSource : public SampleSource
{
public:
    // A result of -1 tells the scan that this channel does not read that way, and it goes on with
    // blocks. With plainReads at 2, two reads succeed and the third is turned down; a negative
    // value is not counted down, so it sets no limit.
    std::int64_t readDoubles(std::int32_t channel, const lumo::FieldLayout& layout,
                             std::int64_t first, std::size_t count, double* values,
                             lumo::TimeValue* times) override
    {
        if (plainReads == 0)
            return -1;
        if (plainReads > 0)
            --plainReads;
        return SampleSource::readDoubles(channel, layout, first, count, values, times);
    }
    int plainReads = -1;
};

// Plain doubles read straight into the scan's array give the figures the
// blocks' entries give, bit for bit, and so does a channel that stops
// reading that way part of the way through; all of them the figures of the
// plain loop over the values, one at a time.
TEST(ChannelStatisticsScan, StraightReadsAgreeWithTheBlocks)
{
    // The seed is fixed, so every run goes through the same rounds and a failing round number can
    // be reproduced.
    std::mt19937_64 random(134);
    // Compares bit patterns, which is stricter than ==: 0.0 and -0.0 count as different, and so
    // does a difference in the last digit of the mean.
    const auto bits = [](const lumo::LogChannel::Statistics& s) {
        return std::vector<std::uint64_t>{std::bit_cast<std::uint64_t>(s.range.first),
                                          std::bit_cast<std::uint64_t>(s.range.second),
                                          std::bit_cast<std::uint64_t>(s.mean),
                                          std::bit_cast<std::uint64_t>(s.standardDeviation),
                                          static_cast<std::uint64_t>(s.decimals)};
    };
    const lumo::LogRate fixed = lumo::LogRate::fromMilliseconds(1);
    const lumo::LogRate variable(lumo::LogRate::Variable, {1, 1});
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Lengths from 0 to 2,999 and blocks from 1 to 700 samples include empty channels,
        // channels shorter than a block and lengths that leave a partly filled last block.
        const std::size_t length = random() % 3000;
        const std::uint32_t blockSize = 1 + static_cast<std::uint32_t>(random() % 700);
        const bool timed = random() % 2 == 0;
        // A variable-rate channel that starts after 0 reads a leading NaN.
        const lumo::TimeValue start = timed ? static_cast<lumo::TimeValue>(random() % 3) : 0;
        SampleList list;
        lumo::ValueStatistics plain;
        lumo::DecimalsEstimate decimals;
        // The starting state of the estimate is set by hand here. At the end, a divisor below 2
        // means that no number of decimals is given, which the statistics express as -1.
        decimals.last = 0.0;
        decimals.divisor = 100'000'000;
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (std::size_t i = 0; i < length; ++i) {
            // Gives a whole number from -100,000 to 100,000 divided by 1, 10, 100 or 1,000; 12,345
            // over 100, for example, is 123.45. Values thus have at most three decimal places.
            double v = static_cast<double>(static_cast<std::int64_t>(random() % 200001) - 100000) /
                       std::pow(10.0, static_cast<double>(random() % 4));
            // About one value in fifty becomes NaN, so gaps fall at random places within blocks
            // and on their edges.
            if (random() % 50 == 0)
                v = std::numeric_limits<double>::quiet_NaN();
            list.add(start + static_cast<lumo::TimeValue>(i) * 1'000'000, v);
            // When add returns true the value is left out, and then it must not reach the decimals
            // or the range either.
            if (!plain.add(v)) {
                decimals.add(v);
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        plain.finish();
        lumo::LogChannel::Statistics expected;
        // Without a valid value, low and high are still the infinities they started with, so the
        // expected range stays at its default.
        if (plain.count > 0)
            expected.range = {low, high};
        expected.decimals = decimals.divisor >= 2 ? decimals.decimals : -1;
        expected.mean = plain.mean;
        expected.standardDeviation = plain.standardDeviation;
        std::vector<std::vector<std::uint64_t>> figures;
        // Three runs over the same samples: straight reads throughout, blocks throughout, and one
        // to four straight reads before the change to blocks. The running sums have to carry over
        // that change without a trace.
        for (const int plainReads : {-1, 0, 1 + static_cast<int>(random() % 4)}) {
            // Each run gets a new source, because a positive plainReads is used up as the reads go
            // on.
            korr::RCPtr<SwitchingSource> source(new SwitchingSource);
            source->plainReads = plainReads;
            const LogChannelPtr ch =
                source->addChannel("Speed", list, 72, timed ? &variable : &fixed);
            const auto result = ch->scanStatistics(blockSize);
            ASSERT_TRUE(result.has_value());
            figures.push_back(bits(*result));
        }
        EXPECT_EQ(figures[0], bits(expected));
        EXPECT_EQ(figures[1], bits(expected));
        EXPECT_EQ(figures[2], bits(expected));
    }
}

TEST_F(ChannelStatisticsTest, OnlyAnEmptyAutomaticRangeIsScanned)
{
    // One channel asks for no automatic range, the other already has one. In both cases the scan
    // must be skipped altogether, which shows in the unchanged read counter and description
    // version.
    const LogChannelPtr noAuto = channel({1.0, 2.0}, "no auto range");
    noAuto->description()->flags &= ~lumo::LogChannelInfoFields::kAutoRange;
    const LogChannelPtr known = channel({1.0, 2.0}, "known range");
    known->description()->autoRangeB = {0.0, 10.0};
    for (const LogChannelPtr& ch : {noAuto, known}) {
        const int version = ch->descriptionVersion();
        const int reads = source_->reads;
        ch->computeStatistics();
        EXPECT_EQ(ch->descriptionVersion(), version);
        EXPECT_EQ(source_->reads, reads);
    }
}

TEST_F(ChannelStatisticsTest, AScanStopsWhenTheSourceGoesAndStoresNothing)
{
    // Three blocks of samples, with the source lost during the second read. Figures from the first
    // block exist by then and must be thrown away, not stored as those of the whole channel.
    std::vector<double> values(3 * lumo::LogChannel::kStatisticsBlock, 1.0);
    const LogChannelPtr ch = channel(values);
    int reads = 0;
    source_->beforeRead = [&] {
        if (++reads == 2)
            ch->markSourceGone();
    };
    // Taken just before the scan, so an unchanged version afterwards shows that the description
    // was not replaced, not even by one with equal values.
    const int version = ch->descriptionVersion();
    ch->computeStatistics();
    EXPECT_EQ(ch->descriptionVersion(), version);
    EXPECT_EQ(ch->description()->autoRangeA, (std::pair<double, double>{0.0, 0.0}));
}

TEST_F(ChannelStatisticsTest, StatisticsAreReplacedWhenAnyOfThemDiffers)
{
    struct Case
    {
        const char* name;
        std::pair<double, double> range;
        int decimals;
        bool alsoAutoRange;
        double mean, deviation;
        bool replaced;
    };
    // The description holds range (1, 2), 3 decimals, mean 1.5, deviation
    // 0.25 and the automatic range (1, 2).
    const Case cases[] = {
        {"all equal", {1, 2}, 3, true, 1.5, 0.25, false},
        {"all equal, without the automatic range", {1, 2}, 3, false, 1.5, 0.25, false},
        {"other decimals only", {1, 2}, 4, false, 1.5, 0.25, true},
        {"other mean only", {1, 2}, 3, false, 1.6, 0.25, true},
        {"other deviation only", {1, 2}, 3, false, 1.5, 0.3, true},
        {"other upper bound only", {1, 3}, 3, false, 1.5, 0.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogChannelPtr ch = channel({1.0}, c.name);
        // A new channel holds no such statistics yet, so this first call has to report a
        // replacement. The calls it caused are cleared so that the next one is counted alone.
        ASSERT_TRUE(ch->setStatistics({1, 2}, 3, true, 1.5, 0.25));
        host_.calls.clear();
        EXPECT_EQ(ch->setStatistics(c.range, c.decimals, c.alsoAutoRange, c.mean, c.deviation),
                  c.replaced);
        // The host hears of a replacement exactly once, and of an unchanged set not at all.
        EXPECT_EQ(host_.calls.size(), c.replaced ? 1u : 0u);
        const lumo::LogChannelInfoPtr d = ch->description();
        EXPECT_EQ(d->statisticsDecimals, c.decimals);
        EXPECT_EQ(d->autoRangeA, c.range);
        // A replacement without the automatic range empties autoRangeB: it held (1, 2) from the
        // first call and is (0, 0) afterwards. It does not keep the older range beside newer
        // statistics.
        if (c.replaced && !c.alsoAutoRange)
            EXPECT_EQ(d->autoRangeB, (std::pair<double, double>{0, 0}));
    }
}

// ---- The cache file ----

TEST(StatisticsCacheFile, BytesAreLittleEndianInTheirOrder)
{
    StatisticsCacheRecord record;
    // Every byte of the stamp is different, so a wrong byte order cannot go unnoticed.
    record.stamp = 0x0102030405060708ull;
    record.digest = "A B";
    record.autoLow = 1.0;
    record.autoHigh = -2.0;
    record.mean = 0.5;
    record.standardDeviation = 0.0;
    record.decimals = -1;
    record.peakBucketSize = 0x20;
    record.peaks = {{1.0f, 3}};
    // The digest is preceded by its length and has no terminator or padding, so whatever follows
    // it shifts with its length. This record takes 71 bytes: 12 for the stamp and its size, 7 for
    // the digest, 32 for the doubles, 12 for the three integers and 8 for the one peak. Changing
    // the layout makes existing cache files unreadable.
    const std::vector<std::uint8_t> expected = {
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // stamp
        0x08, 0x00, 0x00, 0x00,                         // stamp size
        0x03, 0x00, 0x00, 0x00, 'A',  ' ',  'B',        // digest
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, // 1.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, // -2.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // 0.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0.0
        0xFF, 0xFF, 0xFF, 0xFF,                         // decimals
        0x01, 0x00, 0x00, 0x00,                         // peak count
        0x20, 0x00, 0x00, 0x00,                         // bucket size
        0x00, 0x00, 0x80, 0x3F, 0x03, 0x00, 0x00, 0x00, // {1.0f, 3}
    };
    EXPECT_EQ(lumo::encodeStatisticsCache(record), expected);

    StatisticsCacheRecord back;
    ASSERT_EQ(
        lumo::decodeStatisticsCache(expected.data(), expected.size(), record.stamp, "A B", back),
        StatisticsCacheRead::Ok);
    EXPECT_EQ(back.autoHigh, -2.0);
    EXPECT_EQ(back.decimals, -1);
    ASSERT_EQ(back.peaks.size(), 1u);
    EXPECT_EQ(back.peaks[0].index, 3);
}

TEST(StatisticsCacheFile, DamagedAndStaleFilesAreTold)
{
    StatisticsCacheRecord record;
    record.stamp = 77;
    record.digest = "D";
    // Two peaks make 16 bytes at the end of the file, which the altered peak counts below are
    // measured against.
    record.peaks.resize(2);
    const std::vector<std::uint8_t> good = lumo::encodeStatisticsCache(record);
    // Overwrites four bytes of a copy with a little-endian number, so every case starts from the
    // same good file and differs in one field.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    // The peak count's offset is 53: 16 bytes for the stamp, its size and the digest length, 1 for
    // the digest "D", 32 for four doubles and 4 for the decimals. It has to follow any change to
    // the layout or the digest.
    const std::size_t peakCountAt = 16 + 1 + 32 + 4;
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t stamp;
        StatisticsCacheRead result;
    } cases[] = {
        {"good", good, 77, StatisticsCacheRead::Ok},
        {"older log", good, 78, StatisticsCacheRead::Stale},
        {"stamp size 4", patched(8, 4), 77, StatisticsCacheRead::Stale},
        {"other settings", patched(12, 0), 77, StatisticsCacheRead::OtherDigest},
        {"digest beyond the file", patched(12, 0xFFFFFFF0u), 77, StatisticsCacheRead::Broken},
        {"more peaks than bytes", patched(peakCountAt, 3), 77, StatisticsCacheRead::Broken},
        {"too many peaks", patched(peakCountAt, 8'388'608), 77, StatisticsCacheRead::Broken},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), 77,
         StatisticsCacheRead::Broken},
        {"empty", {}, 77, StatisticsCacheRead::Broken},
    };
    for (const auto& c : cases) {
        StatisticsCacheRecord out;
        EXPECT_EQ(lumo::decodeStatisticsCache(c.bytes.data(), c.bytes.size(), c.stamp, "D", out),
                  c.result)
            << c.name;
    }
}

// Adds a real log file, because the cache depends on the log's write time, and points the roaming
// data folder into the same temporary directory. dir_ comes before roaming_, whose initial value
// uses its path; in reverse order, the override ends before the directory is removed.
class StatisticsCacheOnDiskTest : public ChannelStatisticsTest
{
protected:
    void SetUp() override
    {
        const std::filesystem::path log = dir_.path() / "run.qlo";
        std::ofstream(log) << "log";
        host_.logPath = korr::testing::pathText(log);
    }

    korr::testing::TempDir dir_;
    const korr::RoamingDataOverrideScope roaming_{korr::testing::pathText(dir_.path() / "data")};
};

TEST_F(StatisticsCacheOnDiskTest, SavedStatisticsAndPeaksComeBackForTheSameLogAndSettings)
{
    const LogChannelPtr saved = channel({1.25, 4.0, 2.5});
    saved->computeStatistics();
    // These peaks are set by hand with a bucket size of 4, so finding them again in the loaded
    // channel shows that they came from the file.
    lumo::PeakData peaks;
    peaks.bucketSize = 4;
    peaks.set(0, {4.0f, 1});
    peaks.set(1, {2.5f, 2});
    saved->replacePeakData(std::move(peaks));
    saved->saveStatisticsCache();
    const korr::String path = saved->statisticsCachePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(korr::isRegularFile(path));

    // The same channel of the same log, loaded again: the same settings,
    // the stored cache time among them.
    const std::uint64_t cacheTime = saved->description()->cacheTime;
    // Its single sample is 0.0, so a range of 1.25 to 4.0 can come only from the cache file.
    const LogChannelPtr loaded = channel({0.0}, "Speed");
    loaded->description()->cacheTime = cacheTime;
    EXPECT_TRUE(loaded->loadStatisticsCache());
    const lumo::LogChannelInfoPtr d = loaded->description();
    EXPECT_EQ(d->autoRangeA, (std::pair<double, double>{1.25, 4.0}));
    EXPECT_EQ(d->autoRangeB, (std::pair<double, double>{0.0, 0.0})) << "not the automatic range";
    EXPECT_EQ(d->statisticsDecimals, 2);
    EXPECT_EQ(loaded->peakBucketSize(), 4);
    lumo::PeakEntry back[2];
    ASSERT_EQ(loaded->readPeakData(0, back, 2), 2u);
    EXPECT_EQ(back[1].value, 2.5f);

    // Other settings: ignored, the file kept.
    const LogChannelPtr otherSettings = channel({0.0}, "Speed");
    otherSettings->description()->cacheTime = cacheTime;
    // With the cache time equal, this setting is the single difference, and it is enough for the
    // cache not to apply. The file stays, as it still fits a channel with the former settings.
    otherSettings->description()->resampleMs = 7.0;
    EXPECT_FALSE(otherSettings->loadStatisticsCache());
    EXPECT_TRUE(korr::isRegularFile(path));

    // A log written since: the file goes.
    std::filesystem::last_write_time(host_.logPath.toUtf8(),
                                     std::filesystem::last_write_time(host_.logPath.toUtf8()) +
                                         std::chrono::hours(1));
    EXPECT_FALSE(loaded->loadStatisticsCache());
    EXPECT_FALSE(korr::isRegularFile(path));
}

TEST_F(StatisticsCacheOnDiskTest, NoCacheAppliesWithoutALogFileOrForMathChannels)
{
    // The log file exists here, so the math flag alone is what leaves the channel without a cache
    // path.
    const LogChannelPtr math = channel({1.0}, "Math");
    math->description()->flags |= lumo::LogChannelInfoFields::kMathChannel;
    EXPECT_TRUE(math->statisticsCachePath().empty());
    EXPECT_FALSE(math->loadStatisticsCache());
    // A channel made without a source has no host to ask for a log file, and its path must come
    // back empty.
    const LogChannelPtr orphan(new lumo::LogChannel(lumo::LogChannelInfo::create()));
    EXPECT_TRUE(orphan->statisticsCachePath().empty());
    // A path is known but no file stands behind it, so there is no write time to tell a current
    // cache from an old one.
    host_.logPath = korr::testing::pathText(dir_.path() / "missing.qlo");
    EXPECT_TRUE(channel({1.0})->statisticsCachePath().empty()) << "no write time";
}

} // namespace channelstatisticstest
