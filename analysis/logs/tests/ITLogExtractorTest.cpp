/*
 * Generates source logs, exports a time range and a choice of channels from them through
 * ITLogFileReader::exportRange, and checks the result by reading it back or by comparing stored
 * bytes. A shared fixture writes a log, opens it and builds requests whose output lies beside it.
 * Request times count from the first record of the source, while the extract keeps the absolute
 * time of its own first record. Progress calls, the flag that stops an export, and outputs that
 * are refused or replaced are covered as well.
 */
#include "analysis/logs/ITLogExtractor.h"
#include "analysis/logs/ITLogFileReader.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using korr::testing::pathText;
using lumo::ITLogFileReader;
using lumo::LogExportRequest;
using lumo::test::ITLogGenerator;
using lumo::test::ITLogGeneratorOptions;

// A generated log and the reader that has it open. Members are destroyed in reverse order, so the
// reader goes before the folder that holds its file.
struct Source
{
    explicit Source(const ITLogGeneratorOptions& options) : log(options)
    {
        log.write(pathText(dir / "source.itlog"));
        reader.open(pathText(dir / "source.itlog"));
    }
    LogExportRequest request(std::vector<korr::String> names, std::int64_t start, std::int64_t end)
    {
        LogExportRequest r;
        r.channelNames = std::move(names);
        r.start = start;
        r.end = end;
        r.path = pathText(dir / "out.itlog");
        return r;
    }

    korr::testing::TempDir dir;
    ITLogGenerator log;
    ITLogFileReader reader;
};

// The words of one record of a file as stored.
std::uint32_t storedWord(const std::string& file, std::uint64_t dataStart, std::uint32_t recordSize,
                         std::uint64_t record, std::uint32_t column)
{
    // The word is left in the file's byte order, so two files can be compared raw; memcpy is used
    // because the offset need not be a multiple of 4.
    std::uint32_t word;
    std::memcpy(&word, file.data() + dataStart + record * recordSize + column * 4, 4);
    return word;
}

TEST(ITLogExtract, CopiesTheRangeAndTheChannelsRaw)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        ITLogGeneratorOptions options;
        options.bigEndian = bigEndian;
        options.records = 500;
        options.valueChannels = 4;
        // The columns become TimeLow, Engine Speed, Throttle, TimeHigh, Coolant Temp and Lambda,
        // 24 bytes a record. The extract has five columns and 20 bytes.
        options.timeHighAt = 3;
        options.timeLowAt = 0;
        Source source(options);
        // Engine Speed (1), Coolant Temp (4) twice, and a name the file lacks.
        LogExportRequest request =
            source.request({"Coolant Temp", "Engine Speed", "Nothing", "Coolant Temp"},
                           source.log.time(100), source.log.time(199));
        std::atomic<std::uint8_t> running{1};
        ASSERT_TRUE(source.reader.exportRange(request, nullptr, &running));

        ITLogFileReader out;
        ASSERT_TRUE(out.open(request.path));
        EXPECT_EQ(out.bigEndian(), bigEndian);
        EXPECT_EQ(out.header()->reserved, options.reserved);
        EXPECT_EQ(out.header()->trailer, options.trailer);
        const char* names[] = {"TimeLow", "TimeHigh", "Coolant Temp", "Engine Speed",
                               "Coolant Temp"};
        // Source column for each output column: the time channels that were not asked for come
        // first, the unknown name is dropped and the repeated one is written twice.
        const std::uint32_t sourceColumns[] = {0, 3, 4, 1, 4};
        ASSERT_EQ(out.channelCount(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(out.channels()[i]->name, korr::String(names[i]));
        EXPECT_EQ(out.timeLowIndex(), 0);
        EXPECT_EQ(out.timeHighIndex(), 1);
        ASSERT_EQ(out.recordCount(), 100u); // both ends included
        // The extract starts at the absolute time of source record 100, in ticks of 100
        // nanoseconds, while its last time counts anew from that record.
        EXPECT_EQ(out.firstTime(), std::int64_t(source.log.ticks(100) * 100));
        EXPECT_EQ(out.lastTime(), source.log.time(199) - source.log.time(100));

        const std::string input = korr::testing::readFile(source.dir / "source.itlog");
        const std::string output = korr::testing::readFile(source.dir / "out.itlog");
        for (std::uint64_t r = 0; r < 100; ++r)
            for (std::uint32_t c = 0; c < 5; ++c)
                ASSERT_EQ(
                    storedWord(output, out.dataStart(), 20, r, c),
                    storedWord(input, source.reader.dataStart(), 24, 100 + r, sourceColumns[c]));
    }
}

// Columns are Engine Speed, TimeHigh, Throttle, TimeLow and Coolant Temp, numbered from 0. A time
// channel missing from the request is put in front, TimeLow before TimeHigh; one that is asked for
// stays at its place, so Throttle and TimeHigh give 3, 2, 1.
TEST(ITLogExtract, SelectionKeepsTheTimeChannelsFirstWhenNotAsked)
{
    ITLogGeneratorOptions options;
    options.records = 5;
    options.valueChannels = 3;
    options.timeHighAt = 1;
    options.timeLowAt = 3;
    Source source(options);
    struct Case
    {
        std::vector<korr::String> names;
        std::vector<std::uint16_t> selection;
    };
    const Case cases[] = {
        {{}, {3, 1}},
        {{"Throttle", "TimeHigh"}, {3, 2, 1}},
        {{"TimeLow", "TimeHigh"}, {3, 1}},
        {{"TimeHigh", "Lambda"}, {3, 1}}, // "Lambda" is not in the file
        {{"Coolant Temp", "Coolant Temp"}, {3, 1, 4, 4}},
    };
    for (const Case& c : cases) {
        lumo::ITLogExtractor extractor(source.reader, source.request(c.names, 0, 0), nullptr,
                                       nullptr);
        extractor.selectChannels();
        EXPECT_EQ(extractor.selection(), c.selection);
    }
}

// Progress follows the records passed over, not those copied, so a range without records gives the
// same calls. Record 0 stands at 0 % and makes none; records 1 to 49 report 0.02 to 0.98, and a
// last call reports 1.0.
TEST(ITLogExtract, ProgressCountsRecordsThenEndsAtOne)
{
    ITLogGeneratorOptions options;
    options.records = 50;
    Source source(options);
    struct Case
    {
        const char* what;
        std::int64_t start;
        std::int64_t end;
        std::uint64_t records;
    };
    const Case cases[] = {
        {"all", 0, source.log.time(49), 50},
        {"before the first record", -1000, -1, 0},
        {"after the last record", source.log.time(49) + 1, INT64_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> progress;
        std::atomic<std::uint8_t> running{1};
        ASSERT_TRUE(source.reader.exportRange(
            source.request({"Lambda"}, c.start, c.end), [&](double f) { progress.push_back(f); },
            &running));
        ASSERT_EQ(progress.size(), 50u);
        for (std::size_t i = 0; i < 49; ++i)
            EXPECT_DOUBLE_EQ(progress[i], double((i + 1) * 2) / 100.0);
        EXPECT_EQ(progress.back(), 1.0);
        // TimeLow and TimeHigh of the records in range after the header.
        const std::string output = korr::testing::readFile(source.dir / "out.itlog");
        // The header is parsed directly, since a reader refuses a file without records. Afterwards
        // the stream stands at the first record.
        korr::TStdStringStream in(output);
        lumo::ITLogHeader header;
        header.read(in);
        // The log has no Lambda, so just the two time channels are left, 8 bytes a record.
        EXPECT_EQ(header.channels.size(), 2u);
        EXPECT_EQ(output.size(), in.position() + c.records * 8);
    }
}

TEST(ITLogExtract, ACancelLeavesAShorterWholeFile)
{
    ITLogGeneratorOptions options;
    options.records = 1000;
    Source source(options);
    std::atomic<std::uint8_t> running{1};
    // With 1000 records the percentage is the record number divided by ten, cut to a whole number,
    // so the first call comes for record 10 and the hundredth for record 109.
    int calls = 0;
    const auto progress = [&](double) {
        if (++calls == 100)
            running = 0; // after record 109 (records 0 to 9 report 0 %)
    };
    LogExportRequest request = source.request({"Throttle"}, 0, INT64_MAX);
    EXPECT_FALSE(source.reader.exportRange(request, progress, &running));
    EXPECT_EQ(calls, 100);

    ITLogFileReader out;
    ASSERT_TRUE(out.open(request.path));
    EXPECT_EQ(out.recordCount(), 111u); // 0 to 110: the flag is seen after record 110
    // Three columns of 4 bytes; the exact size shows that no part of a record follows the last
    // one.
    EXPECT_EQ(std::filesystem::file_size(request.path.toStdString()), out.dataStart() + 111 * 12);
}

TEST(ITLogExtract, TheFileBeingReadIsNeverTheOutput)
{
    ITLogGeneratorOptions options;
    options.records = 300;
    Source source(options);
    const std::string before = korr::testing::readFile(source.dir / "source.itlog");
    // A hard link is a second name for the same file, so comparing paths would not find it.
    std::filesystem::create_hard_link(source.dir / "source.itlog", source.dir / "link.itlog");
    for (const char* name : {"source.itlog", "link.itlog"}) {
        SCOPED_TRACE(name);
        LogExportRequest request = source.request({}, 0, INT64_MAX);
        request.path = pathText(source.dir / name);
        std::atomic<std::uint8_t> running{1};
        EXPECT_THROW(source.reader.exportRange(request, nullptr, &running), korr::Exception);
        EXPECT_EQ(korr::testing::readFile(source.dir / "source.itlog"), before);
    }
    // Nothing was left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(source.dir.path()))
        ++files;
    // The source and its link; a temporary file left by a refused export would make three.
    EXPECT_EQ(files, 2u);
}

TEST(ITLogExtract, AnExistingOutputIsReplacedOnlyByAWholeExtract)
{
    ITLogGeneratorOptions options;
    options.records = 20;
    Source source(options);
    korr::testing::writeFile(source.dir / "out.itlog", "previous");
    std::atomic<std::uint8_t> running{1};
    ASSERT_TRUE(source.reader.exportRange(source.request({}, 0, INT64_MAX), nullptr, &running));
    ITLogFileReader out;
    ASSERT_TRUE(out.open(pathText(source.dir / "out.itlog")));
    EXPECT_EQ(out.recordCount(), 20u);

    // An output folder that does not exist: the open error, nothing written.
    LogExportRequest missing = source.request({}, 0, INT64_MAX);
    missing.path = pathText(source.dir / "no" / "out.itlog");
    EXPECT_THROW(source.reader.exportRange(missing, nullptr, &running), korr::Exception);
    EXPECT_FALSE(std::filesystem::exists(source.dir / "no"));

    // A closed reader exports nothing.
    ITLogFileReader closed;
    // The same request threw just above, so a closed reader has to answer false before the output
    // is opened.
    EXPECT_FALSE(closed.exportRange(missing, nullptr, &running));
}

} // namespace
