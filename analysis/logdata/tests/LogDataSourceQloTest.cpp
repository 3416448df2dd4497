// The PC log data source over generated logs: channels flattened from the
// streams' outputs, markers, sample reads on the double and the raw paths
// with nanosecond times, index and time conversions (fixed-rate streams
// with ticks under a microsecond among them), refused saving, the STF
// logger setup the log is described as, and eight threads reading at once
// (run under ThreadSanitizer too).
#include "analysis/logdata/LogDataSourceQlo.h"
#include "analysis/logdata/testsupport/BulkReadChecks.h"

#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileWriter.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/testsupport/QloGenerator.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace logdatasourceqlotest {

using lumo::LogDataSourceQlo;
using lumo::SampleBlock;
using lumo::test::QloGeneratedChannel;
using lumo::test::QloGeneratedLog;

// Builds the XML that a stream carries as its description, one output for each name. The one size
// is used for the stream's entry and for each output alike.
korr::String describe(const char* source, std::initializer_list<const char*> outputs,
                      std::uint32_t size)
{
    lumo::QloChannelInfo info;
    info.sourceName = korr::String(source);
    info.size = size;
    for (const char* name : outputs) {
        lumo::QloChannelOutput output;
        output.name = korr::String(name);
        output.size = size;
        info.outputs.push_back(output);
    }
    return info.toXml();
}

// Works on its own copy of the channel, so it can be called with an element of the same vector the
// result is pushed to. Offset width 0 together with first tick 0, period 1 and no gaps puts sample
// i at tick i, and the time of an index becomes i times the tick.
QloGeneratedChannel fixedChannel(QloGeneratedChannel channel, korr::RationalU64 tick,
                                 std::uint64_t seed)
{
    channel.seed = seed; // also names its entries
    channel.format.valueTypeCode = lumo::QloUInt32;
    channel.format.offsetWidth = 0;
    channel.format.tick = tick;
    channel.firstTick = 0;
    channel.period = 1;
    channel.gapTicks = 0;
    return channel;
}

// Writes a small log to a temporary directory and opens it anew for each test. It holds four
// streams with five outputs and 300 samples in each, and the generated form stays in log_ as the
// reference for what the source reads.
class QloSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Few streams, and none left unclosed, so the counts in the tests are fixed. The streams
        // with all their variations are read by the tests that use the default options.
        lumo::test::QloGeneratorOptions options;
        options.channels = 2;
        options.samples = 300;
        options.unclosedChannel = false;
        log_ = lumo::test::generateQlo(options);
        // Stream 0 has outputs A and B, stream 1 the output C; two fixed-rate
        // streams follow: milliseconds and half microseconds.
        log_.channels[0].format.description = describe("first", {"A", "B"}, 2);
        log_.channels[1].format.description = describe("second", {"C"}, 4);
        // The tick is a fraction of a second: 1/1000 is a millisecond here, and 1/2000000 below is
        // half a microsecond.
        log_.channels.push_back(fixedChannel(log_.channels[1], {1, 1000}, 11));
        log_.channels.back().format.description = describe("ms", {"Ms"}, 4);
        log_.channels.push_back(fixedChannel(log_.channels[1], {1, 2000000}, 12));
        log_.channels.back().format.description = describe("half", {"Half"}, 4);
        // Drops the generator's own markers, so that the two added here are the whole list.
        log_.markers.clear();
        // Marker times are given in milliseconds; the source reports 1500 as 1,500,000,000 ns.
        lumo::QloMarker numbered = lumo::QloMarker::at(1500);
        numbered.number = 3;
        numbered.text = korr::String("third");
        log_.markers.push_back(numbered);
        // Earlier than the marker before it, so the file holds them out of time order and the
        // source has to sort them. It has no number and no text.
        log_.markers.push_back(lumo::QloMarker::at(200));
        path_ = korr::String((dir_ / "log.qlo").wstring());
        ASSERT_TRUE(lumo::test::writeQlo(log_, path_));
        source_ = new LogDataSourceQlo(nullptr, nullptr);
        ASSERT_TRUE(source_->openFile(path_, nullptr));
    }

    // The channel index of an output name at the source.
    std::int32_t channelOf(const char* name) const
    {
        // Looks the index up by output name, so the tests don't depend on how the streams are laid
        // out. An unknown name records a failure and gives -1, and the test goes on.
        const auto& channels = source_->reader().channels();
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i]->name == korr::String(name))
                return static_cast<std::int32_t>(i);
        ADD_FAILURE() << "no channel " << name;
        return -1;
    }

    // Declared first and so destroyed last: the source releases the log file before its directory
    // is removed.
    korr::testing::TempDir dir_;
    QloGeneratedLog log_;
    korr::String path_;
    korr::RCPtr<LogDataSourceQlo> source_;
};

// A request for count samples from index first as 8-byte doubles, type code 72. Times are asked
// for by giving the block a times array of the same length. It is filled with -1, which no sample
// of these logs has as its time, so an entry left unwritten shows up in a comparison.
SampleBlock doubleRequest(std::int64_t first, std::size_t count, bool withTimes)
{
    SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = 72;
    layout.recordSize = 8;
    block.setLayout(layout);
    block.resize(count);
    block.firstIndex = first;
    if (withTimes)
        block.times.assign(count, -1);
    return block;
}

// Byte 0 of an entry is its type code and the eight bytes after it are the value, lowest byte
// first: 01 02 followed by zeros gives 0x0201. Comparing bits instead of doubles also tells apart
// values that compare oddly as numbers, such as NaN or negative zero.
std::uint64_t entryBits(const lumo::PackedValue& entry)
{
    std::uint64_t bits = 0;
    for (unsigned b = 0; b < 8; ++b)
        bits |= std::uint64_t(entry[1 + b]) << (8 * b);
    return bits;
}

TEST_F(QloSourceTest, ChannelsAreTheOutputsStreamByStream)
{
    const auto& channels = source_->reader().channels();
    // Two outputs from the first stream and one from each of the other three.
    ASSERT_EQ(channels.size(), 5u);
    const std::int32_t a = channelOf("A");
    // Outputs of one stream stand next to each other, in the order of its description.
    EXPECT_EQ(channelOf("B"), a + 1);
    EXPECT_NE(channelOf("C"), -1);
    for (const auto& channel : channels)
        EXPECT_EQ(channel->sampleCount(), 300u);

    lumo::LogInfo info;
    // Set before the call to show that logInfo fills in its own fields and leaves this one as it
    // was.
    info.mathsAllowed = 7;
    source_->logInfo(info);
    EXPECT_EQ(info.channelCount, 5);
    // The reader's end time is in microseconds and the duration in nanoseconds, hence the factor
    // of 1000.
    EXPECT_EQ(info.duration,
              static_cast<lumo::TimeValue>(source_->reader().file().endTime()) * 1000);
    EXPECT_EQ(info.lapSource, 32);
    EXPECT_EQ(info.mathsAllowed, 7); // the caller's
    EXPECT_EQ(source_->channelsState()->data.size(), 5u);

    lumo::LogChannelInfoPtr copy;
    source_->channelInfo(copy, a);
    ASSERT_TRUE(copy);
    // The caller gets its own description, not the one the reader holds, so changing it leaves the
    // source alone.
    EXPECT_NE(copy.get(), channels[static_cast<std::size_t>(a)].get());
    EXPECT_EQ(copy->name, korr::String("A"));
    // One past the last valid index, 4. The pointer still holds the copy of "A", so the check
    // shows that it is cleared and not just left alone.
    source_->channelInfo(copy, 5);
    EXPECT_FALSE(copy);
}

TEST_F(QloSourceTest, MarkersTakeNumberLessOneOrUnnumberedKind)
{
    const lumo::LogMarkerList markers = source_->markers();
    // Numbers count from 1 and indexes from 0: the marker with number 3 gets index 2. A marker
    // without a number gets index 255 and another kind.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].index, 255); // sorted by time
    EXPECT_EQ(markers[0].time, 200'000'000);
    EXPECT_EQ(markers[0].kind, 32);
    EXPECT_EQ(markers[1].index, 2);
    EXPECT_EQ(markers[1].time, 1'500'000'000);
    EXPECT_EQ(markers[1].kind, 0);
    EXPECT_EQ(markers[1].text, korr::String("third"));
    EXPECT_EQ(source_->markerInfo()->markers.size(), 2u);
}

TEST_F(QloSourceTest, DoubleReadsTakeEverySampleWithNanosecondTimes)
{
    const std::int32_t channel = channelOf("C");
    const lumo::test::QloReadableSamples expected = lumo::test::readableSamples(log_.channels[1]);
    const korr::RationalU64 tick = log_.channels[1].format.tick;
    // 100 is more than one chunk of 64; from index 150 across chunk borders.
    for (std::int64_t first : {0, 150}) {
        SampleBlock block = doubleRequest(first, 100, true);
        // Starts at -1 so that the check proves the call has set it to the index after the last
        // sample read.
        std::int64_t next = -1;
        ASSERT_EQ(source_->readSamples(channel, block, next), 100);
        EXPECT_EQ(next, first + 100);
        for (std::size_t i = 0; i < 100; ++i) {
            const std::size_t at = static_cast<std::size_t>(first) + i;
            EXPECT_EQ(block.decoded[i][0], 72);
            EXPECT_EQ(entryBits(block.decoded[i]), expected.values[at]) << at;
            // Multiplies before dividing, since dividing first would lose the fraction. The result
            // is cut to whole microseconds and then scaled, so the times of this stream are
            // multiples of 1000 ns.
            const std::uint64_t micros =
                expected.ticks[at] * tick.numerator * 1000000 / tick.denominator;
            EXPECT_EQ(block.times[i], static_cast<lumo::TimeValue>(micros) * 1000) << at;
        }
    }
    // The end of the stream cuts a request short; beyond it nothing reads.
    SampleBlock tail = doubleRequest(280, 100, false);
    std::int64_t next = -1;
    // From 280 to the end at 300 there are 20 samples, and next stops at the end, not at 380.
    EXPECT_EQ(source_->readSamples(channel, tail, next), 20);
    EXPECT_EQ(next, 300);
    SampleBlock beyond = doubleRequest(5000, 10, false);
    EXPECT_EQ(source_->readSamples(channel, beyond, next), 0);
    // With nothing read, next is the index that was asked for, not the end of the stream.
    EXPECT_EQ(next, 5000);
}

// A raw read gives the low bytes of the same values the double path returns, as many as the
// element is wide. Wider than 8 bytes is not served and reads no samples.
TEST_F(QloSourceTest, RawReadsByElementWidth)
{
    const std::int32_t channel = channelOf("C");
    const lumo::test::QloReadableSamples expected = lumo::test::readableSamples(log_.channels[1]);
    struct Case
    {
        std::uint32_t width;
        std::int64_t samples;
    };
    for (const Case& c : {Case{1, 10}, Case{3, 10}, Case{4, 10}, Case{8, 10}, Case{9, 0}}) {
        SCOPED_TRACE(c.width);
        SampleBlock block;
        lumo::FieldLayout layout;
        layout.valueType = 0x8008;
        layout.recordSize = c.width;
        block.setLayout(layout);
        block.resize(10);
        // Starts away from zero, so a read that ignored the first index would compare with the
        // wrong samples.
        block.firstIndex = 5;
        std::int64_t next = -1;
        ASSERT_EQ(source_->readSamples(channel, block, next), c.samples);
        for (std::int64_t i = 0; i < c.samples; ++i) {
            // Cleared for each sample, because the copy fills just the low bytes on a
            // little-endian machine. With width 9 the loop does not run, so the copy stays within
            // these eight bytes.
            std::uint64_t value = 0;
            std::memcpy(&value, block.raw.data() + i * c.width, c.width);
            // Width 3 gives 0xFFFFFF. Width 8 is handled apart because shifting a 64-bit value by
            // 64 is undefined.
            const std::uint64_t mask = c.width >= 8 ? ~0ull : (1ull << (8 * c.width)) - 1;
            EXPECT_EQ(value, expected.values[5 + static_cast<std::size_t>(i)] & mask);
        }
    }
}

TEST_F(QloSourceTest, IndexAndTimeConversions)
{
    const std::int32_t variable = channelOf("C");
    std::int64_t index = -1;
    std::int64_t atZero = -1;
    // A time before the log counts as its start, so it must give the same index as time 0. That
    // index is not assumed to be a certain number, as this stream has its own first tick.
    ASSERT_TRUE(source_->indexAtTime(variable, -5, index));
    ASSERT_TRUE(source_->indexAtTime(variable, 0, atZero));
    EXPECT_EQ(index, atZero);

    struct Case
    {
        const char* channel;
        lumo::TimeValue time;
        std::int64_t index;
        lumo::TimeValue timeOfIndex;
    };
    // Milliseconds, and ticks of half a microsecond (no whole microsecond
    // per tick).
    for (const Case& c : {Case{"Ms", 2'500'000, 2, 2'000'000}, Case{"Half", 1'000, 2, 1'000},
                          Case{"Half", 1'499, 2, 1'000}, Case{"Half", -5, 0, 0}}) {
        SCOPED_TRACE(c.channel);
        const std::int32_t channel = channelOf(c.channel);
        ASSERT_TRUE(source_->indexAtTime(channel, c.time, index));
        EXPECT_EQ(index, c.index);
        lumo::TimeValue time = -1;
        source_->timeAtIndex(time, channel, c.index);
        EXPECT_EQ(time, c.timeOfIndex);
    }
    lumo::TimeValue time = -1;
    source_->timeAtIndex(time, channelOf("Half"), 3);
    // Three ticks of 500 ns. Cutting to whole microseconds, as in the stream with stored times,
    // would give 1000 here.
    EXPECT_EQ(time, 1'500);
    // Far beyond any time: the largest time, not a wrapped one.
    source_->timeAtIndex(time, channelOf("Ms"), std::numeric_limits<std::int64_t>::max());
    // The largest index times 1,000,000 ns does not fit in 64 bits, so the conversion has to stop
    // at the limit.
    EXPECT_EQ(time, std::numeric_limits<lumo::TimeValue>::max());

    const lumo::test::QloReadableSamples expected = lumo::test::readableSamples(log_.channels[1]);
    const korr::RationalU64 tick = log_.channels[1].format.tick;
    // A stream with stored offsets takes its time from the sample's tick, cut to whole
    // microseconds, and not from the index times a fixed period.
    source_->timeAtIndex(time, variable, 7);
    EXPECT_EQ(time, static_cast<lumo::TimeValue>(expected.ticks[7] * tick.numerator * 1000000 /
                                                 tick.denominator) *
                        1000);
}

TEST_F(QloSourceTest, SavingIsRefusedAndTextsAreKept)
{
    korr::String error;
    EXPECT_FALSE(source_->saveAs(&error, korr::String()));
    EXPECT_EQ(error, korr::String("Cannot save QLO files yet."));
    // The error text is optional: a null pointer for it must be accepted and the refusal stay the
    // same.
    EXPECT_FALSE(source_->saveAs(nullptr, path_));
    // The new comment is kept by the open source and read back from there, though the file cannot
    // be saved.
    source_->setComment(korr::String("changed"));
    korr::String text;
    source_->comment(text);
    EXPECT_EQ(text, korr::String("changed"));
    korr::String extension;
    source_->defaultExtension(extension);
    EXPECT_EQ(extension, korr::String(".qlo"));
}

TEST_F(QloSourceTest, ClosedSourceAnswersNothing)
{
    source_->closeFile();
    SampleBlock block = doubleRequest(0, 10, true);
    // A value the call could not produce by chance. A closed source leaves it alone, unlike an
    // open one asked beyond its end, which sets it to the requested index.
    std::int64_t next = 77;
    EXPECT_EQ(source_->readSamples(0, block, next), 0);
    EXPECT_EQ(next, 77);
    std::int64_t index = 0;
    EXPECT_FALSE(source_->indexAtTime(0, 10, index));
    lumo::TimeValue time = -1;
    source_->timeAtIndex(time, 0, 1);
    // The time is set to 0 even though there is no file, so a caller does not go on with an old
    // value.
    EXPECT_EQ(time, 0);
}

// Every kind of stream the generator writes (each offset width and value
// type, version 2 ticks, gaps, ticks going back, a channel left unclosed)
// reads through the source as the file holds it.
TEST(QloSource, EveryGeneratedStreamReadsAsWritten)
{
    korr::testing::TempDir dir;
    QloGeneratedLog log = lumo::test::generateQlo({});
    const korr::String path((dir / "all.qlo").wstring());
    ASSERT_TRUE(lumo::test::writeQlo(log, path));
    korr::RCPtr<LogDataSourceQlo> source(new LogDataSourceQlo(nullptr, nullptr));
    ASSERT_TRUE(source->openFile(path, nullptr));
    const auto& channels = source->reader().channels();
    // By default each generated stream has one output, so streams and channels match one to one.
    ASSERT_EQ(channels.size(), log.channels.size());
    for (const QloGeneratedChannel& generated : log.channels) {
        SCOPED_TRACE(generated.sourceName.toUtf8());
        std::int32_t channel = -1;
        // Pairs them by name, the source name followed by ".value", and not by position. The check
        // after the loop stops the test before an index of -1 is used.
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i]->name == generated.sourceName + korr::String(".value"))
                channel = static_cast<std::int32_t>(i);
        ASSERT_NE(channel, -1);
        const lumo::test::QloReadableSamples expected = lumo::test::readableSamples(generated);
        // Asks for five samples more than the stream has, so the returned count shows that reading
        // stops at the end.
        SampleBlock block = doubleRequest(0, expected.values.size() + 5, true);
        std::int64_t next = 0;
        ASSERT_EQ(source->readSamples(channel, block, next),
                  static_cast<std::int64_t>(expected.values.size()));
        const korr::RationalU64 tick = generated.format.tick;
        for (std::size_t i = 0; i < expected.values.size(); ++i) {
            ASSERT_EQ(entryBits(block.decoded[i]), expected.values[i]) << i;
            // Some streams have ticks large enough to need a 128-bit product: with a numerator of
            // 1, a tick count above about 18 million million times 1,000,000 no longer fits in 64
            // bits.
            const auto micros =
                static_cast<std::uint64_t>(static_cast<unsigned __int128>(expected.ticks[i]) *
                                           tick.numerator * 1000000 / tick.denominator);
            ASSERT_EQ(block.times[i], static_cast<lumo::TimeValue>(micros) * 1000) << i;
        }
    }
}

// A PC log as the logging writes it: each output names its unit in its
// "units"; opened for analysis, every channel shows it.
TEST(QloSource, OutputsReadBackWithTheUnitsTheyWereLoggedWith)
{
    korr::testing::TempDir dir;
    const korr::String path((dir / "units.qlo").wstring());
    {
        // The writer lives in its own block, so it is closed and gone before the source opens the
        // same path.
        lumo::QloChannelInfo info;
        info.sourceName = korr::String("map");
        info.size = 2;
        // The units cover plain text, a sign outside ASCII and none at all. The escape takes
        // exactly four hex digits, so the C after 00B0 is the letter of the unit.
        for (const auto& [name, units] :
             {std::pair{"Boost", "kPa"}, std::pair{"Coolant", "\u00B0C"}, std::pair{"Raw", ""}}) {
            lumo::QloChannelOutput output;
            output.name = korr::String(name);
            output.size = 2;
            output.units = korr::String::fromUtf8(units);
            info.outputs.push_back(output);
        }
        lumo::QloFileWriter writer;
        ASSERT_TRUE(writer.create(path));
        // The stream has 16-bit entries and a tick of one millisecond, and its description carries
        // the units.
        const std::size_t c = writer.addChannel({lumo::QloUInt16, {1, 1000}, 255, info.toXml()});
        // Sample i has the value i at tick 10 * i, thus 10 ms apart. The type of i matters: the
        // writer takes a pointer to the entry, which must be two bytes long.
        for (std::uint16_t i = 0; i < 10; ++i)
            ASSERT_TRUE(writer.channel(c).writeSample(i * 10u, &i));
        ASSERT_TRUE(writer.close());
    }
    korr::RCPtr<LogDataSourceQlo> source(new LogDataSourceQlo(nullptr, nullptr));
    ASSERT_TRUE(source->openFile(path, nullptr));
    const auto& channels = source->reader().channels();
    ASSERT_EQ(channels.size(), 3u);
    const char* const expected[] = {"kPa", "\u00B0C", ""};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(channels[i]->name.toUtf8());
        EXPECT_EQ(channels[i]->unitForValues().unit, korr::String::fromUtf8(expected[i]));
        // The log stores a unit text and no quantity, so the quantity stays empty and is not
        // derived from the unit.
        EXPECT_TRUE(channels[i]->unitForValues().quantity.empty());
    }
}

// Every generated stream reads in bulk as the block read gives it, with and
// without times; a layout of another type is left to the blocks.
TEST(QloSource, BulkReadsOfDoublesEqualTheBlockReads)
{
    korr::testing::TempDir dir;
    QloGeneratedLog log = lumo::test::generateQlo({});
    const korr::String path((dir / "all.qlo").wstring());
    ASSERT_TRUE(lumo::test::writeQlo(log, path));
    korr::RCPtr<LogDataSourceQlo> source(new LogDataSourceQlo(nullptr, nullptr));
    ASSERT_TRUE(source->openFile(path, nullptr));
    lumo::FieldLayout doubles;
    doubles.valueType = 72;
    doubles.recordSize = 8;
    lumo::FieldLayout records;
    // The same record size as the doubles but another value type, so the refusal below can't be
    // put down to the size.
    records.valueType = 0x8008;
    records.recordSize = 8;
    const auto& channels = source->reader().channels();
    for (const QloGeneratedChannel& generated : log.channels) {
        SCOPED_TRACE(generated.sourceName.toUtf8());
        std::int32_t channel = -1;
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i]->name == generated.sourceName + korr::String(".value"))
                channel = static_cast<std::int32_t>(i);
        ASSERT_NE(channel, -1);
        const std::int64_t samples =
            std::int64_t(lumo::test::readableSamples(generated).values.size());
        // Reading without times is a separate request, so both forms are compared with the block
        // reads.
        for (const bool timed : {true, false}) {
            // Checked apart from the comparison, so that a bulk read which declines to answer does
            // not pass as one that agrees.
            bool answered = false;
            EXPECT_TRUE(lumo::test::sourceBulkReadsMatchBlocks(*source, channel, doubles, samples,
                                                               timed, 5, &answered));
            EXPECT_TRUE(answered);
        }
        double value = 0;
        // -1 means that the bulk read does not serve this layout. It differs from 0, which would
        // say that there was nothing to read.
        EXPECT_EQ(source->readDoubles(channel, records, 0, 1, &value, nullptr), -1);
    }
}

TEST(QloSource, FileThatIsNoPcLogDoesNotOpen)
{
    korr::testing::TempDir dir;
    // Any text will do, as it lacks the container structure a log has. The open reports this by
    // returning false, and the source stays closed.
    korr::testing::writeFile(dir / "bad.qlo", "not a compound file");
    korr::RCPtr<LogDataSourceQlo> source(new LogDataSourceQlo(nullptr, nullptr));
    EXPECT_FALSE(source->openFile(korr::String((dir / "bad.qlo").wstring()), nullptr));
    EXPECT_FALSE(source->isOpen());
}

// The setup reads back as an STF setup with the same channels, each stream
// once, and the temporary store is gone.
TEST_F(QloSourceTest, SetupReadsBackAsAnStfSetupWithTheSameChannels)
{
    lumo::stf::File file;
    // The error text is added to the message, since the result alone does not tell which step of
    // the export failed.
    ASSERT_TRUE(source_->exportToStf(file)) << file.lastError().toUtf8();
    const auto& channels = source_->reader().channels();
    // The sizes are asserted first because the loop uses one index for both lists. Outputs must
    // keep their order as well as their names and identities.
    ASSERT_EQ(file.outputCount(), channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(file.output(i)->name, channels[i]->name) << i;
        EXPECT_EQ(file.output(i)->identity(), channels[i]->identity()) << i;
    }
    const auto& streams = source_->reader().streamDescriptions();
    // Four sources for five outputs: A and B belong to one stream, which must appear once.
    ASSERT_EQ(file.sourceCount(), streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i)
        EXPECT_EQ(file.source(i)->name, streams[i]->name + "_SRC") << i;
    EXPECT_EQ(file.loggerType(), 6);
    EXPECT_EQ(file.runTime(), 0u); // a setup carries no run
    // The file object still knows the path of the temporary store after the store has been
    // deleted.
    EXPECT_FALSE(file.path().empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file.path().toUtf8())));

    // The notes item begins with the conversion note.
    ASSERT_NE(file.session(), nullptr);
    // The session stays usable once the store is gone from disk, and the notes are read through
    // its handle.
    const Zephrin5::Item root(ZP5_getRoot(file.session()->handle()));
    const std::u16string note = root.firstChild(138).utf16(1135);
    // Searching backwards from position 0 can match at the very beginning or not at all, so this
    // is a test for a prefix. The ECU type that follows is left open.
    EXPECT_EQ(
        korr::String::fromUtf16(note.data(), note.size()).toUtf8().rfind("PC log of ECU type '", 0),
        0u);

    korr::RCPtr<lumo::LoggerSetup> setup;
    source_->loggerSetup(setup);
    // The setup is handed out through its base class. The cast checks that it is of the STF kind
    // and gives access to the inputs, one for each stream.
    auto* stu = dynamic_cast<lumo::LoggerSetupStu*>(setup.get());
    ASSERT_NE(stu, nullptr);
    EXPECT_EQ(stu->loggerType(), 6);
    EXPECT_EQ(stu->setupType(), 6);
    EXPECT_EQ(stu->inputCount(), file.sourceCount());
    EXPECT_EQ(std::size_t(stu->allInputs().count()), stu->inputCount());
}

// A stream whose outputs describe sensors: a scaling with a mask, a sign
// and a range, and a function table.
korr::String describeSensors()
{
    using vellora::Var;
    // Two outputs, each with one kind of conversion: the first gets a scaling and no table, the
    // second a table and no scaling set here.
    lumo::QloChannelInfo info;
    info.sourceName = korr::String("sensed");
    info.size = 2;
    lumo::QloChannelOutput scaled;
    scaled.name = korr::String("Scaled");
    scaled.size = 2;
    // Keeps the low twelve bits of the 16-bit entry. Together with the sign flag it must survive
    // the way through the setup.
    scaled.bitmask = 0x0FFF;
    scaled.isSigned = true;
    scaled.minimum = Var::ofDouble(-40.0);
    scaled.maximum = Var::ofDouble(200.0);
    scaled.scaling = vellora::RationalFunction(Var::ofDouble(0.5), Var::ofDouble(-40.0),
                                               Var::ofDouble(0.0), Var::ofDouble(1.0));
    lumo::QloChannelOutput mapped;
    mapped.name = korr::String("Mapped");
    mapped.size = 2;
    mapped.minimum = Var::ofDouble(10.0);
    mapped.maximum = Var::ofDouble(30.0);
    // Raw 0 gives 10 and raw 100 gives 30, which are also the limits set for this output.
    mapped.functionTable = std::make_shared<vellora::FunctionTable>();
    mapped.functionTable->append(Var::ofDouble(0.0), Var::ofDouble(10.0));
    mapped.functionTable->append(Var::ofDouble(100.0), Var::ofDouble(30.0));
    info.outputs = {scaled, mapped};
    return info.toXml();
}

TEST(QloSource, TheSetupsSensorsReadBackAsTheOutputsHaveThem)
{
    korr::testing::TempDir dir;
    lumo::test::QloGeneratorOptions options;
    options.channels = 1;
    options.samples = 20;
    options.unclosedChannel = false;
    QloGeneratedLog log = lumo::test::generateQlo(options);
    // Replaces the generated description before the log is written, so the file's single stream
    // has the two sensor outputs.
    log.channels[0].format.description = describeSensors();
    const korr::String path((dir / "sensors.qlo").wstring());
    ASSERT_TRUE(lumo::test::writeQlo(log, path));
    korr::RCPtr<LogDataSourceQlo> source(new LogDataSourceQlo(nullptr, nullptr));
    ASSERT_TRUE(source->openFile(path, nullptr));

    lumo::stf::File file;
    ASSERT_TRUE(source->exportToStf(file)) << file.lastError().toUtf8();
    const auto& channels = source->reader().channels();
    ASSERT_EQ(file.outputCount(), channels.size());
    ASSERT_EQ(channels.size(), 2u);
    // The suffix tells the kind of conversion, and its position follows the order of the outputs:
    // "Scaled_SC", then "Mapped_FT".
    const char* const suffixes[] = {"_SC", "_FT"};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(channels[i]->name.toUtf8());
        const korr::RCPtr<lumo::LogSensorInfo>& expected = channels[i]->sensor();
        const korr::RCPtr<lumo::LogSensorInfo>& got = file.output(i)->sensor();
        // Both pointers are used below without a further check, so a missing sensor must end the
        // test here.
        ASSERT_TRUE(expected && got);
        EXPECT_EQ(got->name(), channels[i]->name + suffixes[i]);
        EXPECT_EQ(got->scaling().a().toDouble(), expected->scaling().a().toDouble());
        EXPECT_EQ(got->scaling().b().toDouble(), expected->scaling().b().toDouble());
        EXPECT_EQ(got->scaling().isLinear(), expected->scaling().isLinear());
        EXPECT_EQ(got->mask(), expected->mask());
        EXPECT_EQ(got->isSigned(), expected->isSigned());
        EXPECT_EQ(got->minimum(), expected->minimum());
        EXPECT_EQ(got->maximum(), expected->maximum());
        EXPECT_EQ(got->laneCode(), 10);
        EXPECT_EQ(got->hasLookupTable(), expected->hasLookupTable());
        // Fatal, because the loop below indexes both tables by the size of one.
        ASSERT_EQ(got->lookupTable().size(), expected->lookupTable().size());
        for (std::size_t e = 0; e < got->lookupTable().size(); ++e) {
            EXPECT_EQ(got->lookupTable().entries()[e].raw.toDouble(),
                      expected->lookupTable().entries()[e].raw.toDouble());
            EXPECT_EQ(got->lookupTable().entries()[e].real.toDouble(),
                      expected->lookupTable().entries()[e].real.toDouble());
        }
    }
    // The loop compares two results of the same source, which could both be wrong in the same way.
    // These two lines compare with what the description was given.
    EXPECT_EQ(channels[0]->sensor()->mask(), 0x0FFFu) << "the log's own sensors as described";
    EXPECT_TRUE(channels[1]->sensor()->hasLookupTable());
}

TEST_F(QloSourceTest, EightThreadsReadEveryChannelAlike)
{
    constexpr int kThreads = 8;
    const std::int32_t channels = static_cast<std::int32_t>(source_->reader().channels().size());
    // What one thread reads alone, per channel.
    std::vector<std::vector<std::uint64_t>> alone(static_cast<std::size_t>(channels));
    // The reference is read before any thread starts and not changed afterwards, so the threads
    // can use it without a lock.
    for (std::int32_t c = 0; c < channels; ++c) {
        SampleBlock block = doubleRequest(0, 300, false);
        std::int64_t next = 0;
        const std::int64_t n = source_->readSamples(c, block, next);
        for (std::int64_t i = 0; i < n; ++i)
            alone[static_cast<std::size_t>(c)].push_back(
                entryBits(block.decoded[static_cast<std::size_t>(i)]));
    }
    // Threads count differences here, and the assertion is made once at the end by the main
    // thread.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, since the loop goes on changing it while the
        // thread runs. The rest is captured by reference and has to outlive the join.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                // Moves each thread on by one channel a round, so the threads meet on the same
                // stream as well as on different ones. Thread 3 in round 4 reads channel 7 % 5 = 2
                // from index (111 + 44) % 250 = 155.
                const std::int32_t c = (t + round) % channels;
                // At most 249, so a read of 50 samples ends at 299 and stays inside the 300 of
                // each stream.
                const std::int64_t first = (t * 37 + round * 11) % 250;
                SampleBlock block = doubleRequest(first, 50, true);
                std::int64_t next = 0;
                const std::int64_t n = source_->readSamples(c, block, next);
                const auto& expected = alone[static_cast<std::size_t>(c)];
                for (std::int64_t i = 0; i < n; ++i)
                    if (entryBits(block.decoded[static_cast<std::size_t>(i)]) !=
                        expected[static_cast<std::size_t>(first + i)])
                        ++mismatches;
                lumo::TimeValue time = 0;
                // These calls run alongside the reads to put the conversions and the comment under
                // the same load. Their results are not compared.
                source_->timeAtIndex(time, c, first);
                std::int64_t index = 0;
                source_->indexAtTime(c, time, index);
                korr::String text;
                source_->comment(text);
            }
        });
    }
    // All threads must have ended before the counter is read and before the locals they refer to
    // go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace logdatasourceqlotest
