/*
 * Checks reads and seeks through ITLogView, which maps a log file one window at a time, against
 * the values and times the generator gives for the same records. OpenLog writes a generated file,
 * opens the reader and attaches a view; a case then seeks, reads into a SampleBlock and compares.
 * The sizes of a block's arrays say what is wanted and how much. The position belongs to the view
 * and moves on with a read, so a repeated read needs a new seek. The last cases take their views
 * from an ITLogViewCache.
 */
#include "analysis/logs/ITLogView.h"
#include "analysis/logs/ITLogFileReader.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/mmap/MappedMemory.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

namespace {

using korr::testing::pathText;
using lumo::ITLogFileReader;
using lumo::ITLogView;
using lumo::ITLogViewCache;
using lumo::PackedValue;
using lumo::SampleBlock;
using lumo::test::ITLogGenerator;
using lumo::test::ITLogGeneratorOptions;

// Byte 0 of an entry is a type tag, 72 where floats were asked for; bytes 1 to 8 hold the double,
// lowest byte first. The shifts give the same bits whatever the machine's byte order, and memcpy
// turns them into a double without breaking the aliasing rules.
double doubleOf(const PackedValue& entry)
{
    std::uint64_t bits = 0;
    for (int b = 0; b < 8; ++b)
        bits |= std::uint64_t(entry[1 + b]) << (8 * b);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// The same layout under tag 8: a 4-byte word of the file arrives widened to eight bytes, the upper
// four zero.
std::uint64_t integerOf(const PackedValue& entry)
{
    std::uint64_t bits = 0;
    for (int b = 0; b < 8; ++b)
        bits |= std::uint64_t(entry[1 + b]) << (8 * b);
    return bits;
}

// A request of `count` samples: floats (value type 0) with their times, or
// words (value type 4) with raw records of `rawWidth` bytes.
SampleBlock floatRequest(std::size_t count)
{
    SampleBlock block;
    block.setLayout(lumo::FieldLayout{});
    block.resize(count);
    block.times.resize(count);
    return block;
}

SampleBlock wordRequest(std::size_t count, std::uint32_t rawWidth)
{
    // The record size is the raw width, so the raw buffer gets count * rawWidth bytes: 128 for 16
    // records of 8 bytes.
    lumo::FieldLayout layout;
    layout.valueType = 4;
    layout.recordSize = rawWidth;
    SampleBlock block;
    block.setLayout(layout);
    block.resize(count);
    return block;
}

// A generated file, opened, with one view attached.
struct OpenLog
{
    explicit OpenLog(const ITLogGeneratorOptions& options) : log(options)
    {
        log.write(pathText(dir / "log.itlog"));
        reader.open(pathText(dir / "log.itlog"));
        view.attach(reader);
    }
    std::filesystem::path path() const { return dir / "log.itlog"; }

    // Members are destroyed from last to first: the view goes before the reader, and the directory
    // that holds the file goes last.
    korr::testing::TempDir dir;
    ITLogGenerator log;
    ITLogFileReader reader;
    ITLogView view; // before the reader goes
};

// Reads `count` float samples of a channel from `start`; false when the
// values or times differ from the generator's.
::testing::AssertionResult readMatches(OpenLog& open, std::uint32_t channel, std::uint64_t start,
                                       std::uint32_t count)
{
    SampleBlock request = floatRequest(count);
    open.view.seek(start);
    const std::uint32_t read = open.view.readSamples(channel, request);
    const std::vector<std::int64_t>& times = request.times;
    const std::vector<PackedValue>& values = request.decoded;
    // From record 38 of 40, a count of 5 yields min(5, 2) = 2. The start must not exceed the
    // record count, or the unsigned subtraction wraps around.
    const std::uint64_t expected =
        std::min<std::uint64_t>(count, open.log.options().records - start);
    if (read != expected)
        return ::testing::AssertionFailure() << read << " samples read, not " << expected;
    for (std::uint32_t k = 0; k < read; ++k) {
        if (values[k][0] != 72 || doubleOf(values[k]) != open.log.value(start + k, channel) ||
            times[k] != open.log.time(start + k))
            return ::testing::AssertionFailure() << "sample " << start + k << " differs";
    }
    return ::testing::AssertionSuccess();
}

TEST(ITLogView, ReadsFloatsAndWordsInBothByteOrders)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        ITLogGeneratorOptions options;
        options.bigEndian = bigEndian;
        options.records = 9000;
        options.seed = 7;
        OpenLog open(options);
        for (std::uint32_t channel : open.log.valueChannels())
            EXPECT_TRUE(readMatches(open, channel, 0, 9000));

        // The integer path: words as unsigned numbers, and raw words of 4 bytes.
        const std::uint32_t high = open.reader.timeHighIndex();
        SampleBlock request = wordRequest(16, 4);
        open.view.seek(100);
        ASSERT_EQ(open.view.readSamples(high, request), 16u);
        for (std::uint32_t k = 0; k < 16; ++k) {
            EXPECT_EQ(request.decoded[k][0], 8);
            EXPECT_EQ(integerOf(request.decoded[k]), open.log.word(100 + k, high));
            // The raw words also come out in the machine's byte order, not the file's, so a plain
            // memcpy gives the right number for both kinds of file.
            std::uint32_t raw = 0;
            std::memcpy(&raw, request.raw.data() + 4 * k, 4);
            EXPECT_EQ(raw, open.log.word(100 + k, high));
        }
        // Another raw width leaves the raw buffer alone.
        SampleBlock wide = wordRequest(16, 8);
        open.view.seek(0);
        ASSERT_EQ(open.view.readSamples(high, wide), 16u);
        EXPECT_EQ(wide.raw, std::vector<std::uint8_t>(16 * 8, 0));
    }
}

// The reads that fix the byte order and the arrays in use per run give bit
// for bit what the record-by-record reference gives: random files in both
// byte orders, every channel, floats and words, with and without times and
// raw words, from random starts and in random counts that cross windows.
TEST(ITLogView, FastReadsMatchTheReferenceReads)
{
    // The fixed seed gives the same files, starts and counts on each run, so a failure can be
    // repeated.
    std::mt19937 random(134);
    for (bool bigEndian : {false, true}) {
        ITLogGeneratorOptions options;
        options.bigEndian = bigEndian;
        options.records = 40000;
        options.valueChannels = 5;
        options.seed = static_cast<std::uint32_t>(random());
        OpenLog open(options);
        ITLogView reference;
        reference.attach(open.reader);
        reference.setReferenceReads(true);
        for (std::uint32_t channel = 0; channel < open.reader.channelCount(); ++channel) {
            for (int shape = 0; shape < 6; ++shape) {
                SCOPED_TRACE(testing::Message() << "big-endian " << bigEndian << ", channel "
                                                << channel << ", shape " << shape);
                const std::size_t count = 1 + random() % 30000;
                const std::uint64_t start = random() % options.records;
                // Shapes 0 and 1 ask for floats, 2 to 5 for words. Odd shapes drop the times,
                // shape 4 drops the decoded values, and shape 5 drops the raw words as well as the
                // times.
                SampleBlock fast = shape < 2 ? floatRequest(count) : wordRequest(count, 4);
                if (shape % 2 == 1)
                    fast.times.clear();
                if (shape == 4)
                    fast.decoded.clear();
                if (shape == 5)
                    fast.raw.clear();
                // Copied before either read, so that whole arrays can be compared, including the
                // elements past the last sample read.
                SampleBlock plain = fast;
                open.view.seek(start);
                reference.seek(start);
                const std::uint32_t read = open.view.readSamples(channel, fast);
                ASSERT_EQ(read, reference.readSamples(channel, plain));
                EXPECT_EQ(fast.decoded, plain.decoded);
                EXPECT_EQ(fast.times, plain.times);
                EXPECT_EQ(fast.raw, plain.raw);
                EXPECT_EQ(open.view.currentIndex(), reference.currentIndex());
                EXPECT_EQ(open.view.currentTime(), reference.currentTime());
            }
        }
        reference.unmap();
    }
}

// A read of several columns in one pass gives each column bit for bit what
// a read of that channel alone gives from the same record: both byte
// orders, floats and words, columns with and without times, values and raw
// words, arrays shorter than others (the pass goes on for the longer
// columns), a channel out of range, from starts that cross windows and
// reach the end. The view then stands where the longest read left it.
TEST(ITLogView, ColumnReadsMatchReadsOfEachChannel)
{
    std::mt19937 random(178);
    for (bool bigEndian : {false, true}) {
        ITLogGeneratorOptions options;
        options.bigEndian = bigEndian;
        options.records = 40000; // 28-byte records: a window ends at record 37449
        options.valueChannels = 5;
        options.seed = static_cast<std::uint32_t>(random());
        OpenLog open(options);
        ITLogView alone;
        alone.attach(open.reader);
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(testing::Message() << "big-endian " << bigEndian << ", round " << round);
            // Round 0 starts 449 records before the window's end, as 37000 + 449 = 37449, so a
            // larger count crosses it. Round 1 has 100 records left, and a larger count is cut at
            // the end of the file.
            const std::uint64_t start = round == 0   ? 37000
                                        : round == 1 ? options.records - 100
                                                     : random() % 40000;
            const std::size_t count = 1 + random() % 9000;
            std::vector<SampleBlock> blocks;
            std::vector<ITLogView::ColumnRead> columns;
            // The bound is inclusive: the last column asks for channel channelCount(), which does
            // not exist, and must read nothing without disturbing the others.
            for (std::uint32_t channel = 0; channel <= open.reader.channelCount(); ++channel) {
                const int shape = static_cast<int>(random() % 6);
                SampleBlock block = shape < 3 ? floatRequest(count) : wordRequest(count, 4);
                if (shape == 1 || shape == 4)
                    block.times.clear();
                if (shape == 2)
                    block.times.resize(count / 2);
                // A third of the raw bytes may end inside a word: for 10 words, 40 / 3 = 13 bytes
                // hold three whole ones, and this column stops there.
                if (shape == 5)
                    block.raw.resize(block.raw.size() / 3);
                blocks.push_back(std::move(block));
            }
            std::vector<SampleBlock> expected = blocks;
            // The columns keep pointers into blocks, so they are built only after its last
            // push_back; a growing vector could move the blocks and leave the pointers dangling.
            for (std::size_t c = 0; c < blocks.size(); ++c)
                columns.push_back({static_cast<std::uint32_t>(c), &blocks[c], 0});
            open.view.seek(start);
            open.view.readColumns(columns.data(), columns.size());
            std::uint64_t end = start;
            for (std::size_t c = 0; c < blocks.size(); ++c) {
                SCOPED_TRACE(c);
                alone.seek(start);
                const std::uint32_t read =
                    alone.readSamples(static_cast<std::uint32_t>(c), expected[c]);
                EXPECT_EQ(columns[c].read, read);
                EXPECT_EQ(blocks[c].decoded, expected[c].decoded);
                EXPECT_EQ(blocks[c].times, expected[c].times);
                EXPECT_EQ(blocks[c].raw, expected[c].raw);
                end = std::max(end, alone.currentIndex());
            }
            EXPECT_EQ(columns.back().read, 0u); // the channel out of range
            // A seek to the record count returns false but still leaves the view at the end, so
            // this also works when the longest read used up the file.
            alone.seek(end);
            EXPECT_EQ(open.view.currentIndex(), alone.currentIndex());
            EXPECT_EQ(open.view.currentTime(), alone.currentTime());
        }
        alone.unmap();
    }
}

TEST(ITLogView, AReadStopsAtTheEnd)
{
    ITLogGeneratorOptions options;
    options.records = 40;
    OpenLog open(options);
    EXPECT_EQ(open.view.currentIndex(), 40u); // a fresh view stands at the end
    EXPECT_EQ(open.view.currentTime(), open.log.time(39));
    EXPECT_TRUE(readMatches(open, 0, 38, 5));
    EXPECT_EQ(open.view.currentIndex(), 40u);
    EXPECT_EQ(open.view.currentTime(), open.log.time(39));

    // At the end a read returns 0 instead of throwing. The records are 0 to 39, so a seek to 40
    // returns false.
    SampleBlock request = floatRequest(5);
    EXPECT_EQ(open.view.readSamples(0, request), 0u);
    EXPECT_FALSE(open.view.seek(40));
    EXPECT_TRUE(open.view.seek(39));
    EXPECT_EQ(open.view.readSamples(99, request), 0u); // no such channel
}

TEST(ITLogView, AReadFillsTheArraysInUseAndNoMoreThanTheyHold)
{
    ITLogGeneratorOptions options;
    options.records = 40;
    OpenLog open(options);
    struct Case
    {
        const char* what;
        SampleBlock block;
        std::uint32_t read;
    };
    // The last number is the expected count: the fewest whole samples that an array in use can
    // hold. Raw records of another width are not filled and do not limit it.
    Case cases[] = {{"times shorter than the count", floatRequest(10), 4},
                    {"times alone", floatRequest(10), 10},
                    {"values alone", floatRequest(10), 10},
                    {"raw records shorter than the count", wordRequest(10, 4), 3},
                    {"raw records of another width", wordRequest(10, 8), 10}};
    cases[0].block.times.resize(4);
    cases[1].block.decoded.clear();
    cases[2].block.times.clear();
    // 14 bytes hold three whole 4-byte records; the two bytes left over do not make a fourth.
    cases[3].block.raw.resize(3 * 4 + 2);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open.view.seek(5));
        ASSERT_EQ(open.view.readSamples(0, c.block), c.read);
        // The position advances by the samples read, not by the count asked for: the first case
        // goes from 5 to 9.
        EXPECT_EQ(open.view.currentIndex(), 5u + c.read);
        for (std::uint32_t k = 0; k < c.read; ++k) {
            if (!c.block.times.empty())
                EXPECT_EQ(c.block.times[k], open.log.time(5 + k));
            if (!c.block.decoded.empty() && c.block.decoded[k][0] == 72)
                EXPECT_EQ(doubleOf(c.block.decoded[k]), open.log.value(5 + k, 0));
            else if (!c.block.decoded.empty())
                EXPECT_EQ(integerOf(c.block.decoded[k]), open.log.word(5 + k, 0));
        }
    }
}

TEST(ITLogView, WindowsOfWholeRecordsRemapOnlyWhenARecordFallsOutside)
{
    // 3 MiB of 12-byte records: windows of 1048572 bytes (87381 records).
    ITLogGeneratorOptions options;
    options.valueChannels = 1;
    options.records = (3u << 20) / 12;
    options.trailer.clear();
    OpenLog open(options);
    // 87381 * 12 = 1048572 is the largest multiple of 12 within 1 MiB (1048576), so the window's
    // length does not split a record.
    EXPECT_EQ(open.view.windowLength(), 1048572u);

    ASSERT_TRUE(open.view.seek(0));
    EXPECT_EQ(open.view.mapCount(), 1u);
    EXPECT_EQ(open.view.windowOffset(), 0u);
    // Record 87380 is the last whole one in the first window, so nothing is mapped again; 87381 is
    // the first outside it and costs a second mapping.
    ASSERT_TRUE(open.view.seek(87380));
    EXPECT_EQ(open.view.mapCount(), 1u);
    ASSERT_TRUE(open.view.seek(87381));
    EXPECT_EQ(open.view.mapCount(), 2u);
    // A mapping can start only at a multiple of the allocation granularity, so the offset is the
    // record's position rounded down. With a granularity of 65536 and a position of 1048672, that
    // is 1048672 - 96 = 1048576.
    const std::uint64_t position = open.reader.dataStart() + 87381ull * 12;
    EXPECT_EQ(open.view.windowOffset(), position - position % open.reader.allocationGranularity());

    // Every record through windows, reads crossing their ends.
    for (std::uint64_t start : {std::uint64_t(0), std::uint64_t(87000), std::uint64_t(250000)})
        EXPECT_TRUE(readMatches(open, 0, start, 70000));
    // The last window ends at the end of the file.
    ASSERT_TRUE(open.view.seek(options.records - 1));
    EXPECT_GE(open.view.windowOffset() + open.view.windowLength() + 4096, open.reader.fileSize());
}

TEST(ITLogView, RecordsBeyondFourGibibytesOfASparseFile)
{
    ITLogGeneratorOptions options;
    options.valueChannels = 1;
    options.firstTick = 0; // the holes read as time 0: the times never go back
    // Rounded down, this is 358176085 records. Just the last 100000 hold generated data, so the
    // file can stay small on disk where the file system supports holes.
    options.records = ((4ull << 30) + (3u << 20)) / 12;
    options.sparseTail = 100000;
    OpenLog open(options);
    ASSERT_EQ(open.reader.recordCount(), options.records);
    EXPECT_FALSE(open.reader.timeIndex().empty());

    const std::uint64_t last = options.records - 1;
    EXPECT_EQ(open.reader.lastTime(), open.log.time(last));
    EXPECT_TRUE(readMatches(open, 0, last - 99000, 99000));
    EXPECT_TRUE(readMatches(open, 0, 1, 1000)); // holes
    ASSERT_TRUE(open.view.seek(last));
    // This offset does not fit into 32 bits; cut to them, it would point near the start of the
    // file.
    EXPECT_GT(open.view.windowOffset(), 0xFFFFFFFFull);

    open.view.seekTime(open.log.time(last - 5000) + 1);
    EXPECT_EQ(open.view.currentIndex(), last - 5000);
}

// One seek by time. The starting record is part of the case because the search depends on where
// the view stands, so a target is tried from before it, from after it and from the end.
struct SeekCase
{
    std::uint64_t from; // the record the view stands on first
    std::uint64_t target;
    std::int64_t offset; // added to the target's time
    std::uint64_t expected;
};

void checkSeeks(OpenLog& open, const std::vector<SeekCase>& cases)
{
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.target << " + " << c.offset);
        // The end is a valid place to start from although seek() returns false for it, so the
        // result is not asserted here.
        if (c.from == open.log.options().records)
            open.view.seek(c.from); // at the end
        else
            ASSERT_TRUE(open.view.seek(c.from));
        open.view.seekTime(open.log.time(c.target) + c.offset);
        EXPECT_EQ(open.view.currentIndex(), c.expected);
        if (c.expected < open.log.options().records)
            EXPECT_EQ(open.view.currentTime(), open.log.time(c.expected));
    }
}

TEST(ITLogView, SeekTimeStandsOnTheLastRecordNotAfterTheTime)
{
    ITLogGeneratorOptions options;
    options.records = 10000;
    options.valueChannels = 1;
    OpenLog open(options);
    // 8192 entries for 10000 records: the last entry belongs to record 8191, and records from 8192
    // on must be found past the index. Times outside the file lead to record 0 or 9999.
    ASSERT_EQ(open.reader.timeIndex().size(), 8192u);
    checkSeeks(open, {
                         {10000, 5000, 0, 5000},   // from the end, exact
                         {10000, 5000, 1, 5000},   // between two records: the earlier
                         {10000, 9999, 0, 9999},   // from the end, to the last record's time
                         {0, 5000, -1, 4999},      // forward
                         {9000, 3, 0, 3},          // backward
                         {9000, 0, -1000000, 0},   // before record 0
                         {0, 9999, 1000000, 9999}, // after the last record
                         {0, 9500, 5, 9500},       // beyond the last index entry
                         {9999, 8191, 0, 8191},    // the last index entry
                         {4000, 4000, 0, 4000},    // where it stands
                     });

    // 100 records: an index entry per record.
    ITLogGeneratorOptions small;
    small.records = 100;
    OpenLog few(small);
    checkSeeks(few, {{100, 50, 3, 50}, {0, 99, 0, 99}, {99, 0, 0, 0}, {100, 99, 0, 99}});
}

TEST(ITLogView, SeekTimeBackwardsWithinTheLastIndexStep)
{
    // Index step 2: the time lies after the index entry of the current
    // record but before the current record. The search must not jump to the
    // index's end.
    ITLogGeneratorOptions options;
    // With a step of 2 only even records have entries. From record 1001, whose entry is record
    // 1000, the time of record 1000 plus 1 lies between the two, and the answer is 1000. From
    // record 1000, a time just after record 999 lies before the current entry, so the search has
    // to go back past it.
    options.records = 2 * 8192 + 1;
    options.valueChannels = 1;
    OpenLog open(options);
    ASSERT_EQ(open.reader.indexStep(), 2u);
    checkSeeks(open, {
                         {1001, 1000, 1, 1000},
                         {1001, 1000, 0, 1000},
                         {1000, 999, 1, 999},
                         {3, 2, 0, 2},
                     });
}

TEST(ITLogView, SeekTimeWithoutAnIndexWhenTimesGoBack)
{
    ITLogGeneratorOptions options;
    options.records = 600;
    // The time drops at record 300. The index needs times that never go back, so it stays empty
    // and the search works from the current record. A time may then occur on both sides of the
    // drop, and the starting record can decide which one is found.
    options.backwardsAt = 300;
    options.valueChannels = 1;
    OpenLog open(options);
    ASSERT_TRUE(open.reader.timeIndex().empty());
    // Searched from the current record towards the time.
    checkSeeks(open, {
                         {0, 100, 1, 100},   // forward among increasing records
                         {500, 400, 0, 400}, // backward after the step back
                         {200, 250, 0, 250},
                         {599, 10, 0, 10},
                         {600, 599, 0, 599}, // from the end
                     });
}

TEST(ITLogView, AFileCutShortUnderTheMappingIsAnErrorNotACrash)
{
    ITLogGeneratorOptions options;
    options.records = 20000; // 400000 bytes: one window
    OpenLog open(options);
    // Makes the view map its window while the file still has its full length, so the reads below
    // meet a mapping older than the cut.
    ASSERT_TRUE(readMatches(open, 0, 0, 100));

    // Another process shortens the file to a few records.
    std::filesystem::resize_file(open.path(), open.reader.dataStart() + 10 * 20);
    // True only when the call throws a WinApiException whose text starts as given; rfind with
    // position 0 tests the prefix. An exception of another type is not caught here.
    const auto failsToMap = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const korr::WinApiException& error) {
            return std::string(error.what()).rfind("Failed to map view of the log file.", 0) == 0;
        }
        return false;
    };
    // Record 19000 lies 380000 bytes into the data, far beyond the 200 bytes kept. Touching a
    // mapped page past the end of the file faults instead of returning an error, so the view has
    // to turn the fault into an exception.
    EXPECT_TRUE(failsToMap([&] { open.view.seek(19000); }));
    EXPECT_TRUE(failsToMap([&] {
        SampleBlock request = floatRequest(5000);
        // Without times the read touches only the values, so the fault has to be handled on that
        // path too.
        request.times.clear();
        open.view.seek(0);
        open.view.readSamples(0, request);
    }));
    EXPECT_TRUE(failsToMap([&] { open.view.seekTime(open.log.time(15000)); }));
    // What is still there reads.
    EXPECT_TRUE(readMatches(open, 0, 0, 5));
}

TEST(ITLogView, AWindowTheSystemRefusesIsAnError)
{
    ITLogGeneratorOptions options;
    options.records = 10;
    OpenLog open(options);
    {
        // The new view has no window yet, so this seek has to map one, and mapping fails while the
        // hook is in scope.
        const korr::platform::MapFailureHook::Scope failMaps(&korr::platform::kFailMaps);
        EXPECT_THROW(open.view.seek(0), korr::WinApiException);
    }
    // With the hook gone the same view maps and reads: the failed attempt leaves no state that
    // blocks it.
    EXPECT_TRUE(readMatches(open, 0, 0, 10));
}

TEST(ITLogView, AReopenedFileIsReadThroughNewSizes)
{
    ITLogGeneratorOptions options;
    options.records = 50;
    OpenLog open(options);
    // Leaves the view on a window of the first file, which must not serve reads of the second.
    ASSERT_TRUE(open.view.seek(10));
    options.records = 70;
    options.seed = 99;
    const ITLogGenerator other(options);
    other.write(pathText(open.dir / "other.itlog"));
    open.reader.open(pathText(open.dir / "other.itlog"));
    open.view.attach(open.reader);
    // 70 and not 50 shows that attach() took the new record count; record 60 exists only in the
    // second file.
    EXPECT_EQ(open.view.currentIndex(), 70u);
    ASSERT_TRUE(open.view.seek(60));
}

TEST(ITLogViewCache, ViewsAreReusedAndLimited)
{
    // The cache is handed its lock on each acquire and release, so callers that share a cache must
    // pass the same one.
    korr::CriticalSection lock;
    ITLogViewCache cache(2);
    ITLogView* a = cache.acquire(lock);
    ITLogView* b = cache.acquire(lock);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // With both views out, a third request returns null at once rather than waiting for a release.
    EXPECT_EQ(cache.acquire(lock), nullptr);
    cache.release(a, lock);
    EXPECT_EQ(cache.freeCount(), 1u);
    EXPECT_EQ(cache.acquire(lock), a);
    cache.release(a, lock);
    cache.release(b, lock);
    // Releasing null changes neither count: the two views returned before it stay the free ones.
    cache.release(nullptr, lock);
    EXPECT_EQ(cache.usedCount(), 0u);
    EXPECT_EQ(cache.freeCount(), 2u);
    cache.dropFree();
    EXPECT_EQ(cache.freeCount(), 0u);

    ITLogViewCache unlimited;
    std::vector<ITLogView*> views;
    for (int i = 0; i < 20; ++i)
        views.push_back(unlimited.acquire(lock));
    EXPECT_EQ(unlimited.usedCount(), 20u);
}

// The threads share one open reader, while the position and window that a read changes belong to
// the view a thread holds. The lock therefore goes to the cache calls, and the reads run without
// it.
TEST(ITLogViewCache, ManyThreadsReadOneFile)
{
    ITLogGeneratorOptions options;
    options.valueChannels = 2;
    options.records = 200000; // 3.2 MB: several windows
    OpenLog open(options);
    korr::CriticalSection lock;
    ITLogViewCache cache;
    // The threads only count mismatches; the main thread checks the sum once they have been
    // joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop changes it while threads are running; the rest is captured
        // by reference and outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            std::mt19937_64 random(t);
            for (int round = 0; round < 30; ++round) {
                ITLogView* view = cache.acquire(lock);
                // A view from the cache may be new or stand where another thread left it, so it is
                // attached and positioned again.
                view->attach(open.reader);
                const std::uint64_t start = random() % options.records;
                const std::uint32_t channel = open.log.valueChannels()[round % 2];
                // Every third round finds its start by time, and the exact time of a record must
                // lead to that very record.
                if (round % 3 == 0) {
                    view->seekTime(open.log.time(start));
                    if (view->currentIndex() != start)
                        ++failures;
                } else {
                    view->seek(start);
                }
                SampleBlock request = floatRequest(4000);
                const std::uint32_t read = view->readSamples(channel, request);
                for (std::uint32_t k = 0; k < read; ++k)
                    if (doubleOf(request.decoded[k]) != open.log.value(start + k, channel) ||
                        request.times[k] != open.log.time(start + k))
                        ++failures;
                cache.release(view, lock);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // At most eight views are out at once, one per thread, so as long as free ones are reused the
    // cache never needs a ninth.
    EXPECT_LE(cache.freeCount(), 8u);
    EXPECT_EQ(cache.usedCount(), 0u);
}

} // namespace
