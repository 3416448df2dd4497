/*
 * Writes generated ITLog files to a temporary folder, opens them and checks what the reader makes
 * of them: channels, errors, times and the time index. A time is joined from a high and a low word
 * of 100-nanosecond ticks and given in nanoseconds; the first time is absolute, while record times
 * count from it. The index holds the times of evenly spaced records and stays empty when one of
 * them is lower than the one before. Both byte orders have to give the same values.
 */
#include "analysis/logs/ITLogFileReader.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "platform/mmap/MappedMemory.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

using korr::testing::pathText;
using lumo::ITLogFileReader;
using lumo::LogChannelInfo;
using lumo::test::ITLogGenerator;
using lumo::test::ITLogGeneratorOptions;

// Gives the message of the exception that open throws, or an empty text if it throws nothing.
std::string openError(ITLogFileReader& reader, const std::filesystem::path& path)
{
    try {
        reader.open(pathText(path));
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(ITLogFileReader, ChannelsOfBothByteOrders)
{
    korr::testing::TempDir dir;
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        ITLogGeneratorOptions options;
        options.bigEndian = bigEndian;
        options.valueChannels = 6;
        // Eight columns of 4 bytes make records of 32 bytes, with TimeHigh at byte 16 and TimeLow
        // at byte 4.
        options.timeHighAt = 4;
        options.timeLowAt = 1;
        options.records = 300;
        options.partialBytes = 7; // a cut-off record is no record
        const ITLogGenerator log(options);
        log.write(pathText(dir / "log.itlog"));

        ITLogFileReader reader;
        ASSERT_TRUE(reader.open(pathText(dir / "log.itlog")));
        EXPECT_EQ(reader.path(), pathText(dir / "log.itlog"));
        EXPECT_EQ(reader.recordCount(), 300u);
        EXPECT_EQ(reader.recordSize(), 32u);
        EXPECT_EQ(reader.dataStart(), log.headerSize());
        EXPECT_EQ(reader.timeHighIndex(), 4);
        EXPECT_EQ(reader.timeLowIndex(), 1);
        EXPECT_EQ(reader.timeHighOffset(), 16u);
        EXPECT_EQ(reader.timeLowOffset(), 4u);
        EXPECT_EQ(reader.firstTime(), std::int64_t(options.firstTick * 100));
        EXPECT_EQ(reader.lastTime(), log.time(299));
        EXPECT_EQ(reader.bigEndian(), bigEndian);

        // Names are split at the bracket; a text without one keeps its
        // whole text as its name.
        const char* names[] = {"Engine Speed", "TimeLow", "Throttle", "Coolant Temp",
                               "TimeHigh",     "Lambda",  "Boost",    "Gear"};
        const char* units[] = {"rpm", "ticks", "%", "degC", "ticks", "", "kPa", ""};
        ASSERT_EQ(reader.channelCount(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const LogChannelInfo& channel = *reader.channels()[i];
            EXPECT_EQ(channel.name, korr::String(names[i]));
            EXPECT_EQ(channel.nativeUnit().unit, korr::String(units[i]));
            const bool time = i == 1 || i == 4;
            EXPECT_EQ(channel.rawField.raw_type, time ? 4 : 68);
            EXPECT_EQ(channel.rawField.byteCount, 4);
            EXPECT_EQ(channel.streamIndex, std::int32_t(i));
            EXPECT_EQ(channel.sampleCount(), 300u);
            EXPECT_TRUE(channel.flags & LogChannelInfo::kDirectStreamView);
            EXPECT_EQ(bool(channel.flags & LogChannelInfo::kValueField), time);
            EXPECT_EQ(bool(channel.flags & LogChannelInfo::kMostSignificantFirst), bigEndian);
            EXPECT_EQ(channel.rate().kind, lumo::LogRate::Variable);
        }

        reader.close();
        EXPECT_EQ(reader.recordCount(), 0u);
        EXPECT_TRUE(reader.channels().empty());
        EXPECT_TRUE(reader.path().empty());
    }
}

TEST(ITLogFileReader, FilesItRefuses)
{
    korr::testing::TempDir dir;
    ITLogGeneratorOptions options;
    // No records leaves the bare header, to which some cases add their own bytes.
    options.records = 0;
    const std::string headerOnly = ITLogGenerator(options).bytes();
    options.records = 1;
    const std::string oneRecord = ITLogGenerator(options).bytes();
    lumo::ITLogHeader noTime;
    noTime.channels.emplace_back().setText("TimeHigh [x]");
    noTime.channels.emplace_back().setText("TimeLow"); // no bracket: not a time channel
    korr::TStdStringStream noTimeBytes;
    noTime.write(noTimeBytes);

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Zero bytes inside these texts need an explicit length, as a plain C string would end at the
    // first one. The case without TimeLow carries 80 bytes, ten records of two columns, so lack of
    // data cannot be what refuses it.
    const Case cases[] = {
        {"no data", headerOnly, "file has no data"},
        {"less than a record", headerOnly + std::string(19, '\0'), "file has no data"},
        {"one record", oneRecord, ""},
        {"no TimeLow", noTimeBytes.str() + std::string(80, '\0'), "Failed to find time channels"},
        {"no channels", "L-LE" + std::string("\x04\x02\0\0\0\0\0\0\0", 9),
         "Failed to find time channels"},
        {"wrong magic", "ITLG" + oneRecord.substr(4), "unrecognised file type"},
        {"empty", "", "Failed to read from stream: End of stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::writeFile(dir / "f.itlog", c.bytes);
        ITLogFileReader reader;
        EXPECT_EQ(openError(reader, dir / "f.itlog"), c.error);
    }
    ITLogFileReader reader;
    EXPECT_NE(openError(reader, dir / "missing.itlog"), "");
}

// The index has at most 8192 entries, and its step is the record count divided by 8192, cut to a
// whole number but at least 1. So 24581 records give step 3, while 10000 give step 1 and leave the
// records from 8192 on out of the index; a step back at record 9000 therefore goes unseen, and one
// at 4000 empties it.
TEST(ITLogFileReader, TimeIndex)
{
    korr::testing::TempDir dir;
    struct Case
    {
        std::uint64_t records;
        // 0 stands for times that never step back.
        std::uint64_t backwardsAt;
        std::size_t entries;
        std::uint64_t step;
    };
    const Case cases[] = {
        {100, 0, 100, 1},           {8191, 0, 8191, 1},  {8192, 0, 8192, 1}, {10000, 0, 8192, 1},
        {3 * 8192 + 5, 0, 8192, 3}, {10000, 4000, 0, 1}, // one step back: no index
        {10000, 9000, 8192, 1}, // the step back lies after the indexed records
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        SCOPED_TRACE(c.backwardsAt);
        ITLogGeneratorOptions options;
        options.records = c.records;
        options.backwardsAt = c.backwardsAt;
        options.valueChannels = 1;
        const ITLogGenerator log(options);
        log.write(pathText(dir / "log.itlog"));
        ITLogFileReader reader;
        reader.open(pathText(dir / "log.itlog"));
        ASSERT_EQ(reader.timeIndex().size(), c.entries);
        EXPECT_EQ(reader.indexStep(), c.step);
        // A stride of 997 checks entries spread over the whole index; with step 3, entry 997 is
        // the time of record 2991.
        for (std::size_t k = 0; k < reader.timeIndex().size(); k += 997)
            EXPECT_EQ(reader.timeIndex()[k], log.time(k * c.step));
    }
}

// The index read through the mapping holds what the record-by-record reads
// of the stream give, on files of random times: rising by random steps,
// some stepping back somewhere, some all noise, in both byte orders. With
// no view to be had, the open builds it by those reads, and the same.
TEST(ITLogFileReader, TimeIndexAgreesWithRecordReads)
{
    korr::testing::TempDir dir;
    // The seed is fixed, so each run makes the same files.
    std::mt19937_64 random(134);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        ITLogGeneratorOptions options;
        options.bigEndian = random() % 2 == 0;
        options.valueChannels = static_cast<std::uint32_t>(random() % 6);
        const std::uint32_t channels = options.valueChannels + 2;
        options.timeHighAt = static_cast<std::uint32_t>(random() % channels);
        // Draws from one column fewer and then skips the column of TimeHigh, so the two never
        // coincide: with three columns and TimeHigh at 1, a draw of 0 stays 0 and 1 becomes 2. At
        // least two columns exist, so the divisor is never zero.
        options.timeLowAt = static_cast<std::uint32_t>(random() % (channels - 1));
        if (options.timeLowAt >= options.timeHighAt)
            ++options.timeLowAt;
        // Counts on both sides of 8192, and larger ones with a step of 3 or 4.
        const std::uint64_t sizes[] = {1, 2, 8191, 8192, 8193, 3 * 8192 + 7, 40000};
        options.records = sizes[random() % std::size(sizes)];
        options.partialBytes = static_cast<std::uint32_t>(random() % 4);
        const ITLogGenerator log(options);
        std::string records = log.recordBytes(0, options.records);
        const int shape = round % 3; // rising, one step back, noise
        // May equal the record count, in which case the loop never gets there and no step back
        // happens.
        const std::uint64_t backAt = 1 + random() % options.records;
        std::uint64_t ticks = random();
        for (std::uint64_t r = 0; r < options.records; ++r) {
            if (shape == 2)
                ticks = random();
            else if (shape == 1 && r == backAt)
                ticks -= random() % 1000 + 1;
            else
                ticks += random() % 5000;
            // Swaps the word when the file's byte order differs from the host's, then copies it
            // bytewise, as the position need not be aligned.
            auto put = [&](std::uint32_t channel, std::uint32_t word) {
                if (options.bigEndian != lumo::kHostBigEndian)
                    word = __builtin_bswap32(word);
                std::memcpy(records.data() + r * log.recordSize() + channel * 4, &word, 4);
            };
            put(options.timeHighAt, static_cast<std::uint32_t>(ticks >> 32));
            put(options.timeLowAt, static_cast<std::uint32_t>(ticks));
        }
        {
            // The inner scope closes the stream, so the whole file is written before it is opened
            // for reading.
            std::ofstream out(dir / "random.itlog", std::ios::binary);
            out << log.headerBytes() << records << std::string(options.partialBytes, '\x11');
        }
        ITLogFileReader reader;
        reader.open(pathText(dir / "random.itlog"));
        std::vector<std::int64_t> expected;
        const std::uint64_t entries =
            std::min<std::uint64_t>(reader.recordCount(), ITLogFileReader::kTimeIndexEntries);
        // Equal times are kept and a lower one empties the list. Just the indexed records are
        // compared, so a step back between two of them may go unnoticed.
        for (std::uint64_t k = 0; k < entries; ++k) {
            const std::int64_t time = reader.recordTime(k * reader.indexStep());
            if (!expected.empty() && time < expected.back()) {
                expected.clear();
                break;
            }
            expected.push_back(time);
        }
        EXPECT_EQ(reader.timeIndex(), expected);

        // From here to the end of the round mapping fails, so the second reader must build its
        // index from the stream; the first one was opened before.
        const korr::platform::MapFailureHook::Scope failMaps(&korr::platform::kFailMaps);
        ITLogFileReader unmapped;
        unmapped.open(pathText(dir / "random.itlog"));
        EXPECT_EQ(unmapped.timeIndex(), reader.timeIndex());
        EXPECT_EQ(unmapped.firstTime(), reader.firstTime());
        EXPECT_EQ(unmapped.lastTime(), reader.lastTime());
    }
}

// Joining the words must carry across their border: the ticks go from 2:FFFFFFFF to 3:00000000 and
// 3:00000001. The last check passes the high word 3 and the low word 1, two ticks after the first
// record, which is 200 nanoseconds.
TEST(ITLogFileReader, TimesCountHundredNanosecondTicksFromTheFirstRecord)
{
    ITLogGeneratorOptions options;
    options.firstTick = 0x00000002FFFFFFFFull; // the low word overflows after record 0
    options.tickStep = 1;
    options.records = 3;
    options.bigEndian = true;
    korr::testing::TempDir dir;
    ITLogGenerator(options).write(pathText(dir / "log.itlog"));
    ITLogFileReader reader;
    reader.open(pathText(dir / "log.itlog"));
    EXPECT_EQ(reader.firstTime(), std::int64_t(0x00000002FFFFFFFFull * 100));
    EXPECT_EQ(reader.recordTime(1), 100);
    EXPECT_EQ(reader.lastTime(), 200);
    // Stored words are big-endian here.
    EXPECT_EQ(reader.timeOfWords(__builtin_bswap32(3), __builtin_bswap32(1)),
              std::int64_t(2 * 100));
}

} // namespace
