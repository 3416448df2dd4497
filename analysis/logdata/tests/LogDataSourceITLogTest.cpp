// The ITLog data source over generated files: channels, values and times
// read back in both byte orders on the float and the word paths, index and
// time conversions, the fixed answers of a source that cannot save, the
// export under the write lock, files that are no ITLog files, a closed and
// a reopened source, and eight threads reading while another exports (run
// under ThreadSanitizer too).
#include "analysis/logdata/LogDataSourceITLog.h"
#include "analysis/logdata/testsupport/BulkReadChecks.h"

#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace logdatasourceitlogtest {

using korr::testing::pathText;
using lumo::LogDataSourceITLog;
using lumo::PackedValue;
using lumo::SampleBlock;
using lumo::test::ITLogGenerator;
using lumo::test::ITLogGeneratorOptions;

// Exposes the state of the source's lock to the tests.
class ProbedSource : public LogDataSourceITLog
{
public:
    using LogDataSourceITLog::LogDataSourceITLog;
    // Being held by this thread is not enough, since a shared hold would leave free units for
    // others. No free unit left means that nobody else can be inside.
    bool holdsWriteLock() { return lock().heldByCurrentThread() && lock().freeUnits() == 0; }

protected:
    // With a protected destructor the source cannot live on the stack. It has to be made with new
    // and be let go through its reference count, as GeneratedLog does.
    ~ProbedSource() override = default;
};

// A host that hands out the predefined units.
class UnitsHost : public lumo::test::RecordingHost
{
public:
    // Hands out the same model on each call, so sources that share this host also share their
    // units.
    std::shared_ptr<const korr::units::UnitsModel> unitsModel() override { return model; }
    std::shared_ptr<const korr::units::UnitsModel> model =
        std::make_shared<korr::units::UnitsModel>(korr::units::predefinedUnits());
};

// A generated file in a folder of its own, and a source that is not open yet.
struct GeneratedLog
{
    // The path is made from dir and the file is written through log, so the initialisers rely on
    // the order of the members below.
    explicit GeneratedLog(const ITLogGeneratorOptions& options, const char* name = "log.itlog",
                          lumo::LogDataSourceHost* host = nullptr)
        : log(options), path(pathText(dir / name)), source(new ProbedSource(host, nullptr))
    {
        // The file is complete once the constructor returns, but the source is left closed so that
        // a test can set it up before openFile.
        log.write(path);
    }

    // Declared first and so destroyed last: the source's reference is dropped before the folder
    // goes.
    korr::testing::TempDir dir;
    ITLogGenerator log;
    korr::String path;
    korr::RCPtr<ProbedSource> source;
};

// A read request of `count` samples from `first`: floats (value type 0)
// with times, or words (value type 4) with raw records of 4 bytes.
SampleBlock floatRequest(std::int64_t first, std::size_t count)
{
    SampleBlock block;
    block.setLayout(lumo::FieldLayout{});
    block.resize(count);
    // Times start at -1, which no record has, so a time that the read did not write stands out.
    block.times.assign(count, -1);
    block.firstIndex = first;
    return block;
}

SampleBlock wordRequest(std::int64_t first, std::size_t count)
{
    lumo::FieldLayout layout;
    layout.valueType = 4;
    // Raw records of 4 bytes place sample k at byte 4 * k of the raw buffer, which is how the
    // tests pick the words out again.
    layout.recordSize = 4;
    SampleBlock block;
    block.setLayout(layout);
    block.resize(count);
    block.times.assign(count, -1);
    block.firstIndex = first;
    return block;
}

// Byte 0 of an entry is its type tag and the double follows in bytes 1 to 8, lowest byte first.
// For 1.0, whose bits are 0x3FF0000000000000, byte 8 holds 0x3F and byte 7 holds 0xF0.
double doubleOf(const PackedValue& entry)
{
    std::uint64_t bits = 0;
    // Putting the bits together by shifts gives the same number on machines of either byte order.
    for (int b = 0; b < 8; ++b)
        bits |= std::uint64_t(entry[1 + b]) << (8 * b);
    double value;
    // Copying the bits is the well-defined way to view an integer's bits as a double.
    std::memcpy(&value, &bits, 8);
    return value;
}

// Whether `read` float samples of the block, from `first`, are those of the
// generated channel.
::testing::AssertionResult floatsMatch(const GeneratedLog& g, const SampleBlock& block,
                                       std::uint32_t channel, std::uint64_t first,
                                       std::int64_t read)
{
    // k counts within the block and record within the file. A read of 0 or less compares nothing
    // and succeeds, so callers check the number read as well.
    for (std::int64_t k = 0; k < read; ++k) {
        const std::uint64_t record = first + static_cast<std::uint64_t>(k);
        const auto i = static_cast<std::size_t>(k);
        // The tag is tested first because doubleOf is right only for an entry with a double behind
        // its tag. Values must be equal exactly, without a tolerance.
        if (block.decoded[i][0] != 72 || doubleOf(block.decoded[i]) != g.log.value(record, channel))
            return ::testing::AssertionFailure() << "value of record " << record;
        if (block.times[i] != g.log.time(record))
            return ::testing::AssertionFailure() << "time of record " << record;
    }
    return ::testing::AssertionSuccess();
}

TEST(ITLogSource, ChannelsValuesAndTimesReadBackInBothByteOrders)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        ITLogGeneratorOptions options;
        options.bigEndian = bigEndian;
        // More records than one request asks for, so the loop below needs three reads for each
        // channel.
        options.records = 9000;
        options.seed = 5;
        GeneratedLog g(options);
        ASSERT_TRUE(g.source->openFile(g.path, nullptr));

        lumo::LogInfo info;
        info.mathsAllowed = 7;
        g.source->logInfo(info);
        EXPECT_EQ(info.channelCount, 5);
        EXPECT_EQ(info.mathDefinitionCount, 0);
        // The duration is the time of the last record, number 8999, and not one step beyond it.
        EXPECT_EQ(info.duration, g.log.time(8999));
        EXPECT_EQ(info.lapSource, 0x20);
        EXPECT_EQ(info.mathsAllowed, 7); // the caller's
        EXPECT_EQ(g.source->channelsState()->data.size(), 5u);
        EXPECT_TRUE(g.source->markers().empty());
        ASSERT_NE(g.source->channelByName("Engine Speed"), nullptr);

        lumo::LogChannelInfoPtr copy;
        g.source->channelInfo(copy, 0);
        ASSERT_TRUE(copy);
        // The caller gets a description of its own and can change it without touching the
        // reader's.
        EXPECT_NE(copy.get(), g.source->reader().channels()[0].get());
        EXPECT_EQ(copy->name, korr::String("Engine Speed"));
        // With five channels the last index is 4. Asking for 5 empties the pointer, which still
        // held channel 0 from the call before.
        g.source->channelInfo(copy, 5);
        EXPECT_FALSE(copy);
        g.source->mathDefinition(copy, 0);
        EXPECT_FALSE(copy);

        // Every value channel whole, across reads of several blocks.
        for (std::uint32_t channel : g.log.valueChannels()) {
            SCOPED_TRACE(channel);
            // The reads start at 0, 4000 and 8000 and bring 4000, 4000 and 1000 samples.
            for (std::int64_t first = 0; first < 9000; first += 4000) {
                SampleBlock block = floatRequest(first, 4000);
                std::int64_t next = -1;
                const std::int64_t read =
                    g.source->readSamples(static_cast<std::int32_t>(channel), block, next);
                ASSERT_EQ(read, std::min<std::int64_t>(4000, 9000 - first));
                // The next index is where a following read goes on. The last read gives 8000 +
                // 1000 = 9000, the number of records.
                EXPECT_EQ(next, first + read);
                EXPECT_TRUE(
                    floatsMatch(g, block, channel, static_cast<std::uint64_t>(first), read));
            }
        }

        // The time words as numbers and raw words, in this machine's order.
        const std::uint32_t high = g.source->reader().timeHighIndex();
        // Twenty samples are asked for from 8990, but just ten records are left, so the block is
        // filled halfway.
        SampleBlock words = wordRequest(8990, 20);
        std::int64_t next = -1;
        ASSERT_EQ(g.source->readSamples(static_cast<std::int32_t>(high), words, next), 10);
        EXPECT_EQ(next, 9000);
        for (std::size_t k = 0; k < 10; ++k) {
            std::uint32_t raw = 0;
            std::memcpy(&raw, words.raw.data() + 4 * k, 4);
            // The same check holds for both files, so words from a file in the other byte order
            // must have been swapped on the way.
            EXPECT_EQ(raw, g.log.word(8990 + k, high));
            // Words carry another tag than the 72 of the float path, so doubleOf must not be used
            // on these entries.
            EXPECT_EQ(words.decoded[k][0], 8);
            EXPECT_EQ(words.times[k], g.log.time(8990 + k));
        }
    }
}

// The ITLog source keeps no plain doubles: a cursor's bulk read of its
// channels goes through the blocks and gives what they hand out one by one.
TEST(ITLogSource, BulkReadsThroughTheBlocksEqualTheSamplesOneByOne)
{
    ITLogGeneratorOptions options;
    options.records = 3000;
    options.seed = 9;
    GeneratedLog g(options);
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));
    lumo::FieldLayout doubles;
    doubles.valueType = 72;
    double value = 0;
    // The -1 says that the source has no plain doubles to offer, which differs from a read that
    // found 0 samples. No output was expected, so value is not looked at.
    EXPECT_EQ(g.source->readDoubles(0, doubles, 0, 1, &value, nullptr), -1);
    for (const lumo::LogChannelPtr& channel : g.source->channelsState()->data) {
        SCOPED_TRACE(channel->name().toUtf8());
        // Compares the bulk path with the cursor's single steps, channel by channel, so the two
        // ways of reading cannot drift apart.
        EXPECT_TRUE(lumo::test::bulkReadsMatchCursor(channel, 21, 8));
    }
}

TEST(ITLogSource, ReadsOutsideTheRecordsAndChannels)
{
    ITLogGeneratorOptions options;
    options.records = 40;
    GeneratedLog g(options);
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));
    const auto channel = static_cast<std::int32_t>(g.log.valueChannels()[0]);
    struct Case
    {
        const char* what;
        std::int32_t channel;
        std::int64_t first;
        std::int64_t read;
        std::int64_t next; // -1: left as it was
    };
    // With 40 records and blocks of 5, a start at 38 reads records 38 and 39 and goes on at 40. A
    // start of -1 counts as 0 and goes on at 5. A start at 1000 reads nothing and still sets the
    // next index to 40, while an unknown channel leaves it untouched.
    for (const Case& c :
         {Case{"two before the end", channel, 38, 2, 40},
          Case{"an empty block's first index", channel, -1, 5, 5},
          Case{"beyond the end", channel, 1000, 0, 40}, Case{"no such channel", 5, 0, 0, -1},
          Case{"a negative channel", -1, 0, 0, -1}}) {
        SCOPED_TRACE(c.what);
        SampleBlock block = floatRequest(c.first, 5);
        std::int64_t next = -1;
        ASSERT_EQ(g.source->readSamples(c.channel, block, next), c.read);
        EXPECT_EQ(next, c.next);
        // A negative first index was read from record 0, so the comparison starts there too. Where
        // nothing was read, it compares nothing.
        EXPECT_TRUE(floatsMatch(g, block, static_cast<std::uint32_t>(channel),
                                static_cast<std::uint64_t>(std::max<std::int64_t>(c.first, 0)),
                                c.read));
    }
}

// Requests of several channels at once answer what each request read alone
// answers: the requests of one first index share a pass, the others read
// in passes of their own, and requests outside the records or channels
// read nothing as readSamples does.
TEST(ITLogSource, ReadsOfSeveralChannelsAnswerAsReadsOfEach)
{
    ITLogGeneratorOptions options;
    options.records = 5000;
    options.seed = 11;
    GeneratedLog g(options);
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));
    struct Request
    {
        std::int32_t channel;
        std::int64_t first;
        std::size_t count;
        bool words;
    };
    // Four valid requests start at 100, with different lengths and both layouts, and two start at
    // 4900, so there is something to share. The ones at -1 and 9000 and the channels 7 and -1 are
    // mixed in to show that they do not disturb their neighbours.
    const Request requests[] = {{0, 100, 4096, false}, {1, 100, 4096, true},  {2, 100, 300, false},
                                {3, 4900, 400, false}, {4, 100, 4096, false}, {1, -1, 10, false},
                                {0, 9000, 10, false},  {7, 100, 10, false},   {-1, 100, 10, false},
                                {2, 4900, 50, true}};
    std::vector<SampleBlock> blocks, alone;
    for (const Request& r : requests)
        blocks.push_back(r.words ? wordRequest(r.first, r.count) : floatRequest(r.first, r.count));
    // Copied before any read, so both ways start from equal blocks and the samples that stay
    // unread compare equal too.
    alone = blocks;
    std::vector<lumo::LogDataSource::ChannelRead> reads;
    // The blocks are complete by now, so the pointers taken here stay valid. The count starts at
    // -5 to show that even a request that reads nothing gets its 0 written.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        reads.push_back({requests[i].channel, &blocks[i], -5, -1});
    g.source->readChannels(reads.data(), reads.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        // Starts at -1 like the next index in the request, so the two also agree for the channels
        // that leave it untouched.
        std::int64_t next = -1;
        EXPECT_EQ(reads[i].read, g.source->readSamples(requests[i].channel, alone[i], next));
        EXPECT_EQ(reads[i].nextIndex, next);
        EXPECT_EQ(blocks[i].decoded, alone[i].decoded);
        EXPECT_EQ(blocks[i].times, alone[i].times);
        // The raw bytes count as well: a word request served next to float requests must keep its
        // own layout.
        EXPECT_EQ(blocks[i].raw, alone[i].raw);
    }
    EXPECT_EQ(reads[0].read, 4096);
    // 400 samples were asked for from 4900 in a log of 5000 records, so 100 are left. This guards
    // against both ways being wrong alike.
    EXPECT_EQ(reads[3].read, 100);

    // A request without a block reads nothing, beside one that reads.
    std::vector<lumo::LogDataSource::ChannelRead> unplaced = {{0, nullptr, -5, -1},
                                                              {0, &blocks[0], -5, -1}};
    g.source->readChannels(unplaced.data(), unplaced.size());
    // The missing block costs only its own request. The neighbour with the same channel and first
    // index still gets its 4096 samples.
    EXPECT_EQ(unplaced[0].read, 0);
    EXPECT_EQ(unplaced[1].read, 4096);

    // A closed source reads nothing.
    g.source->closeFile();
    // The requests still carry the counts of the first call, so the zeros below must have been
    // written by the closed source.
    g.source->readChannels(reads.data(), reads.size());
    for (const lumo::LogDataSource::ChannelRead& read : reads)
        EXPECT_EQ(read.read, 0);
}

TEST(ITLogSource, IndexAndTimeConversions)
{
    ITLogGeneratorOptions options;
    options.records = 10000;
    GeneratedLog g(options);
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));
    struct Case
    {
        lumo::TimeValue time;
        std::int64_t index;
    };
    // The last of 10000 records has the index 9999, and its time is the end of the log.
    const lumo::TimeValue end = g.log.time(9999);
    // A time between two records belongs to the earlier one: one unit after record 5000 and one
    // unit before record 5001 both give 5000. Times before the start give 0, and times after the
    // end give 9999.
    for (const Case& c :
         {Case{-5, 0}, Case{0, 0}, Case{g.log.time(5000), 5000}, Case{g.log.time(5000) + 1, 5000},
          Case{g.log.time(5001) - 1, 5000}, Case{end, 9999}, Case{end + 1'000'000, 9999}}) {
        SCOPED_TRACE(c.time);
        std::int64_t index = -1;
        ASSERT_TRUE(g.source->indexAtTime(0, c.time, index));
        EXPECT_EQ(index, c.index);
    }
    // The log's end time, also after a read left the cached view at the end.
    SampleBlock tail = floatRequest(9990, 10);
    std::int64_t next = 0;
    ASSERT_EQ(g.source->readSamples(0, tail, next), 10);
    std::int64_t index = -1;
    // Asks through channel 3 where the cases above used channel 0. The index is the same, because
    // a record has one time for all its channels.
    ASSERT_TRUE(g.source->indexAtTime(3, end, index));
    EXPECT_EQ(index, 9999);

    struct TimeCase
    {
        std::int64_t index;
        lumo::TimeValue time;
    };
    // Indexes are held within the records: -3 gives the time of record 0, which is 0, and 10000 or
    // far more give the end time.
    for (const TimeCase& c : {TimeCase{0, 0}, TimeCase{-3, 0}, TimeCase{7, g.log.time(7)},
                              TimeCase{9999, end}, TimeCase{10000, end}, TimeCase{1 << 30, end}}) {
        SCOPED_TRACE(c.index);
        lumo::TimeValue time = -1;
        g.source->timeAtIndex(time, 1, c.index);
        EXPECT_EQ(time, c.time);
    }
    lumo::TimeValue time = -1;
    // No channel has to be named, since the end time is that of the whole log.
    g.source->channelEndTime(time, nullptr);
    EXPECT_EQ(time, end);
}

TEST(ITLogSource, FixedAnswersOfAFileThatIsNeverWritten)
{
    ITLogGeneratorOptions options;
    options.records = 20;
    // Written under a name that does not end in .itlog, so that the default extension checked
    // below can be told apart from the fixed one.
    GeneratedLog g(options, "run.log");
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));

    EXPECT_TRUE(g.source->isStreamed());
    // The texts are filled before each question, so an empty answer means that the source cleared
    // them.
    korr::String text("kept?");
    g.source->comment(text);
    EXPECT_TRUE(text.empty());
    text = "kept?";
    g.source->notes(text);
    EXPECT_TRUE(text.empty());
    // The setters are accepted without an error, but nothing is kept: the comment read back
    // afterwards is still empty.
    g.source->setComment("a comment");
    g.source->setNotes("<notes/>");
    g.source->setLoggerVersion("1.0");
    g.source->setLoggerSerial("42");
    g.source->comment(text);
    EXPECT_TRUE(text.empty());

    korr::String error;
    EXPECT_FALSE(g.source->saveAs(&error, g.path));
    EXPECT_EQ(error, korr::String("Cannot save ITLog files."));
    error = "untouched";
    // This save and the next call pass no error pointer and must fail all the same.
    EXPECT_FALSE(g.source->save(g.path, nullptr));
    EXPECT_FALSE(g.source->saveAs(nullptr, korr::String()));
    EXPECT_EQ(error, korr::String("untouched"));

    // The setup type is only declared here: the holder stays empty and is
    // never destroyed.
    using SetupHolder = korr::RCPtr<lumo::LoggerSetup>;
    // An ordinary local holder would be destroyed at the end of the test, and that needs the
    // complete setup type. Raw storage with placement new builds the empty holder and runs no
    // destructor.
    alignas(SetupHolder) unsigned char holder[sizeof(SetupHolder)];
    SetupHolder* setup = new (holder) SetupHolder();
    try {
        g.source->loggerSetup(*setup);
        // Reached only if loggerSetup returned normally. The exception is the expected way out, so
        // its absence has to be reported by hand.
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& failure) {
        EXPECT_EQ(failure.message(), korr::String("Not supported for this log file type."));
    }
    EXPECT_FALSE(g.source->knownBounds(nullptr, nullptr, nullptr));
    // Storing a description is ignored too: the log still has its five channels.
    g.source->storeChannelInfo(lumo::LogChannelInfo::create());
    EXPECT_EQ(g.source->channelsState()->data.size(), 5u);

    korr::String extension;
    // While a file is open, the extension is that of its own name. Once closed, the source falls
    // back to .itlog.
    g.source->defaultExtension(extension);
    EXPECT_EQ(extension, korr::String(".log"));
    g.source->closeFile();
    g.source->defaultExtension(extension);
    EXPECT_EQ(extension, korr::String(".itlog"));

    GeneratedLog bare(options, "run");
    ASSERT_TRUE(bare.source->openFile(bare.path, nullptr));
    bare.source->defaultExtension(extension);
    // An open file without an extension gives an empty one and not the .itlog of a closed source.
    EXPECT_TRUE(extension.empty());
}

TEST(ITLogSource, ChannelUnitsAreCompletedThroughTheHostsUnits)
{
    ITLogGeneratorOptions options;
    options.records = 20;
    // Made before the two logs, so that it outlives the source that points to it.
    UnitsHost host;
    host.recording = false;
    GeneratedLog with(options, "log.itlog", &host);
    GeneratedLog without(options);
    ASSERT_TRUE(with.source->openFile(with.path, nullptr));
    ASSERT_TRUE(without.source->openFile(without.path, nullptr));
    // The file and the options are alike for both sources. The quantity can therefore come only
    // from the host's units, and without a host it stays empty.
    EXPECT_EQ(with.source->reader().channels()[0]->nativeUnit().quantity,
              korr::String("engine_speed"));
    EXPECT_TRUE(without.source->reader().channels()[0]->nativeUnit().quantity.empty());
}

TEST(ITLogSource, ExportRunsTheExtractUnderTheWriteLock)
{
    ITLogGeneratorOptions options;
    options.records = 200;
    GeneratedLog g(options);
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));

    const std::uint32_t throttle = g.log.valueChannels()[1];
    ASSERT_EQ(g.source->reader().channels()[throttle]->name, korr::String("Throttle"));
    lumo::LogExportRequest request;
    request.channelNames = {"Throttle"};
    // Both ends belong to the export: records 10 to 59 make 59 - 10 + 1 = 50 samples.
    request.start = g.log.time(10);
    request.end = g.log.time(59);
    request.path = pathText(g.dir / "part.itlog");
    int calls = 0;
    // Starts as true and can only fall to false, so it would also hold if progress were never
    // reported. The check that calls is above 0 rules that out.
    bool locked = true;
    std::atomic<std::uint8_t> running{1};
    ASSERT_TRUE(g.source->exportRange(
        request,
        [&](double) {
            ++calls;
            // The lock probe asks about the current thread, so this holds only if progress is
            // reported from the thread that exports, while the lock is taken.
            locked = locked && g.source->holdsWriteLock();
        },
        &running));
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(locked);

    korr::RCPtr<LogDataSourceITLog> part(new LogDataSourceITLog(nullptr, nullptr));
    ASSERT_TRUE(part->openFile(request.path, nullptr));
    // One channel was asked for, but the part has three: the file needs its time channels ahead of
    // Throttle to be readable by itself.
    ASSERT_EQ(part->reader().channelCount(), 3u);
    EXPECT_EQ(part->reader().channels()[0]->name, korr::String("TimeLow"));
    EXPECT_EQ(part->reader().channels()[2]->name, korr::String("Throttle"));
    SampleBlock block = floatRequest(0, 100);
    std::int64_t next = 0;
    // The request for 100 samples ends at the 50 that were exported.
    ASSERT_EQ(part->readSamples(2, block, next), 50);
    for (std::size_t k = 0; k < 50; ++k) {
        EXPECT_EQ(doubleOf(block.decoded[k]), g.log.value(10 + k, throttle));
        // The part has a time base of its own: its first record is at 0, and the time of record 10
        // is taken off all the others.
        EXPECT_EQ(block.times[k], g.log.time(10 + k) - g.log.time(10));
    }

    // A cleared continue flag ends the export short with false; a closed
    // source exports nothing.
    request.path = pathText(g.dir / "cancelled.itlog");
    // The first progress report clears the flag, so the export starts properly and is stopped on
    // its way.
    EXPECT_FALSE(g.source->exportRange(
        request, [&](double) { running = 0; }, &running));
    g.source->closeFile();
    // Set again after the cancelled export, so that the closed source is the one reason left for
    // the refusal.
    running = 1;
    request.path = pathText(g.dir / "closed.itlog");
    EXPECT_FALSE(g.source->exportRange(request, nullptr, &running));
    // The refusal comes before the target file is created, so no empty file is left behind.
    EXPECT_FALSE(std::filesystem::exists(g.dir / "closed.itlog"));
}

// Opens bytes that are no ITLog file: false with the error, and the source
// answers as a closed one.
TEST(ITLogSource, AFileThatIsNoITLogIsRefusedWithItsReason)
{
    ITLogGeneratorOptions options;
    options.records = 10;
    const ITLogGenerator log(options);
    std::string wrongMagic = log.bytes();
    // Exactly four bytes are replaced by four, so everything behind them stays in place and the
    // magic is the only difference.
    wrongMagic.replace(0, 4, "LOG!");
    std::string wrongVersion = log.bytes();
    // Flipping the lowest bit of byte 4 gives another version whatever the present one is.
    wrongVersion[4] ^= 1;
    std::string noTimeHigh = log.bytes();
    // The new name is as long as the old one, so the channel table stays intact and just the
    // search by name fails.
    noTimeHigh.replace(noTimeHigh.find("TimeHigh"), 8, "TimeHigX");
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* error;
    };
    for (const Case& c : {Case{"a wrong magic", wrongMagic, "unrecognised file type"},
                          Case{"another version", wrongVersion, "Unrecognised ITLOG version"},
                          Case{"no time high channel", noTimeHigh, "Failed to find time channels"},
                          Case{"a header alone", log.headerBytes(), "file has no data"},
                          Case{"no file", "", nullptr}}) {
        SCOPED_TRACE(c.what);
        korr::testing::TempDir dir;
        // In the last case no file is written. The message then depends on the system, so the test
        // asks only that there is one.
        if (c.error)
            korr::testing::writeFile(dir / "bad.itlog", c.bytes);
        korr::RCPtr<LogDataSourceITLog> source(new LogDataSourceITLog(nullptr, nullptr));
        korr::String error;
        EXPECT_FALSE(source->openFile(pathText(dir / "bad.itlog"), &error));
        if (c.error)
            EXPECT_EQ(error, korr::String(c.error));
        else
            EXPECT_FALSE(error.empty());
        EXPECT_FALSE(source->isOpen());
        // From here on the source must behave as one that was never opened: the end time is set to
        // 0, the extension is the fixed one and there are no channels.
        lumo::TimeValue time = -1;
        source->channelEndTime(time, nullptr);
        EXPECT_EQ(time, 0);
        korr::String extension;
        source->defaultExtension(extension);
        EXPECT_EQ(extension, korr::String(".itlog"));
        EXPECT_EQ(source->channelsState()->data.size(), 0u);
    }
}

TEST(ITLogSource, AClosedSourceAnswersNothingAndOpensAgain)
{
    ITLogGeneratorOptions options;
    options.records = 50;
    GeneratedLog g(options);
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));
    SampleBlock block = floatRequest(10, 5);
    std::int64_t next = 0;
    // This read comes first so that the source has had a view of the file in use before it is
    // closed.
    ASSERT_EQ(g.source->readSamples(0, block, next), 5);
    g.source->closeFile();
    // Closing must also drop the views kept for reuse, or they would hold on to the old file and
    // could serve it after the next open.
    EXPECT_EQ(g.source->views().freeCount(), 0u);

    block = floatRequest(0, 10);
    next = 77;
    EXPECT_EQ(g.source->readSamples(0, block, next), 0);
    // A closed source does not touch the next index, whereas an open one sets it even for a start
    // beyond the end.
    EXPECT_EQ(next, 77);
    std::int64_t index = 5;
    EXPECT_FALSE(g.source->indexAtTime(0, 10, index));
    // The index keeps its old value, so callers must go by the returned false. The time functions
    // return nothing and write 0 instead.
    EXPECT_EQ(index, 5);
    lumo::TimeValue time = -1;
    g.source->timeAtIndex(time, 0, 1);
    EXPECT_EQ(time, 0);
    g.source->channelEndTime(time, nullptr);
    EXPECT_EQ(time, 0);
    lumo::LogInfo info;
    g.source->logInfo(info);
    EXPECT_EQ(info.channelCount, 0);
    EXPECT_EQ(info.duration, 0);

    // Another file in its place reads as that file.
    options.records = 70;
    options.seed = 99;
    // The second file differs in length, values and byte order, so anything kept from the first
    // would spoil the comparison.
    options.bigEndian = true;
    GeneratedLog other(options);
    ASSERT_TRUE(g.source->openFile(other.path, nullptr));
    block = floatRequest(0, 100);
    // 100 samples are asked for and 70 come, the length of the new file and not the 50 of the old
    // one.
    ASSERT_EQ(g.source->readSamples(0, block, next), 70);
    EXPECT_TRUE(floatsMatch(other, block, 0, 0, 70));
}

TEST(ITLogSource, EightThreadsReadWhileAnotherExports)
{
    constexpr int kThreads = 8;
    ITLogGeneratorOptions options;
    options.records = 200000; // 4 MB: several windows
    options.valueChannels = 3;
    GeneratedLog g(options);
    // The views counted at the end are the readers' own: no background
    // statistics scan holds one.
    g.source->setProcessingQueue(&lumo::test::quietQueue());
    ASSERT_TRUE(g.source->openFile(g.path, nullptr));
    const std::vector<std::uint32_t> channels = g.log.valueChannels();

    std::atomic<int> failures{0};
    std::atomic<bool> reading{true};
    std::thread exporter([&] {
        // Goes on as long as the readers run and does at least two exports, even if the readers
        // are done before the first has ended.
        for (int n = 0; reading.load() || n < 2; ++n) {
            lumo::LogExportRequest request;
            request.channelNames = {"Throttle"};
            request.start = g.log.time(1000);
            request.end = g.log.time(1999);
            request.path = pathText(g.dir / "export.itlog");
            // The flag belongs to this one export and stays set, so a false answer is a real
            // failure.
            std::atomic<std::uint8_t> running{1};
            if (!g.source->exportRange(request, nullptr, &running))
                ++failures;
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Seeded with the thread's number, so the threads read different places but the same
            // ones in every run.
            std::mt19937_64 random(static_cast<unsigned>(t));
            for (int round = 0; round < 25; ++round) {
                // The rounds go through the three value channels in turn, so each thread reads all
                // of them.
                const std::uint32_t channel = channels[static_cast<std::size_t>(round) % 3];
                const std::uint64_t first = random() % options.records;
                SampleBlock block = floatRequest(static_cast<std::int64_t>(first), 3000);
                std::int64_t next = 0;
                const std::int64_t read =
                    g.source->readSamples(static_cast<std::int32_t>(channel), block, next);
                // A start near the end gives a shorter read: from record 199000 just 1000 of the
                // 3000 samples are left. The values are compared as well, since a view shared
                // wrongly could give the right count with wrong data.
                if (read != std::min<std::int64_t>(
                                3000, static_cast<std::int64_t>(options.records - first)) ||
                    !floatsMatch(g, block, channel, first, read))
                    ++failures;
                std::int64_t index = -1;
                // The record's own time must lead back to its index, and the index to its time.
                // Both go through the file while other threads move through it.
                g.source->indexAtTime(0, g.log.time(first), index);
                lumo::TimeValue time = -1;
                g.source->timeAtIndex(time, 0, static_cast<std::int64_t>(first));
                if (index != static_cast<std::int64_t>(first) || time != g.log.time(first))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Cleared only after all readers have ended, so exports compete with them for the lock during
    // the whole test.
    reading = false;
    exporter.join();
    EXPECT_EQ(failures.load(), 0);
    // Every view taken by a read or a conversion has been given back.
    EXPECT_EQ(g.source->views().usedCount(), 0u);
    // Views are reused and do not pile up: at most one for each thread that read at the same time,
    // however many rounds it made.
    EXPECT_LE(g.source->views().freeCount(), static_cast<std::size_t>(kThreads));
}

} // namespace logdatasourceitlogtest
