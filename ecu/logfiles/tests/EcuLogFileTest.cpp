// ECU log file recognition, the disk-buffered channels and the per-channel
// record of the log processor.
#include "ecu/logfiles/EcuLogFile.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/logfiles/DiskBufferedChannel.h"
#include "ecu/logfiles/LogChannelFileData.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

using namespace vellora;

namespace eculogfiletest {

std::string signed_(const std::string& signature, std::size_t size)
{
    std::string bytes = signature + '\x1A';
    bytes.resize(size, 'x');
    return bytes;
}

struct Recorder : ILogFileProcessor
{
    void process(std::int32_t type, std::int64_t size, korr::TStream& stream) override
    {
        types.push_back(type);
        sizes.push_back(size);
        positions.push_back(stream.position());
        if (fail)
            throw korr::Exception(korr::String("bad"));
    }
    void processWithTexts(std::int32_t type, std::int64_t size, korr::TStream& stream,
                          const std::optional<korr::String>& a,
                          const std::optional<korr::String>& b) override
    {
        texts = a.value_or(korr::String()) + b.value_or(korr::String());
        process(type, size, stream);
    }
    std::vector<std::int32_t> types;
    std::vector<std::int64_t> sizes;
    std::vector<std::uint64_t> positions;
    korr::String texts;
    bool fail = false;
};

} // namespace eculogfiletest

using eculogfiletest::signed_;

TEST(EcuLogFile, RecognisesTheSignatures)
{
    korr::testing::TempDir dir;
    struct Case
    {
        std::string bytes;
        std::int32_t type;
        const char* error;
    };
    const Case cases[] = {
        {signed_("ECU LOGGING FILE V0.03", 256), 0, "Log file too small"},
        {signed_("ECU LOGGING FILE V0.03", 257), 3, nullptr},
        {signed_("ECU LOGGING FILE V0.07", 400), 0, "Unrecognised file type"},
        {signed_("ECU LINEAR LOG FILE V0.01", 400), 7, nullptr},
        {signed_("ECU LOG AND SETUP 00v01", 400), 8, nullptr},
        {std::string("ECU LOGGING FILE V0.01") + std::string(300, 'x'), 0,
         "Unrecognised file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 26));
        korr::testing::writeFile(dir / "log.bin", c.bytes);
        const korr::String path = korr::testing::pathText(dir / "log.bin");
        if (c.error) {
            try {
                openLogFile(path);
                ADD_FAILURE();
            } catch (const BadLogFile& e) {
                EXPECT_EQ(e.message(), korr::String(c.error));
            }
            continue;
        }
        OpenedLogFile file = openLogFile(path);
        EXPECT_EQ(file.type, c.type);
        EXPECT_EQ(file.size, std::int64_t(c.bytes.size()));
        EXPECT_EQ(file.stream->position(), c.bytes.find('\x1A') + 1);
    }
}

TEST(EcuLogFile, ProcessingRunsTheProcessorAndClosesTheStream)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "log.bin", signed_("ECU LOGGING FILE V0.03", 300));
    const korr::String path = korr::testing::pathText(dir / "log.bin");
    eculogfiletest::Recorder recorder;
    processLogFile(path, recorder);
    processLogFile(path, recorder, korr::String("a"), std::nullopt);
    EXPECT_EQ(recorder.types, (std::vector<std::int32_t>{3, 3}));
    EXPECT_EQ(recorder.positions[0], 23u);
    EXPECT_EQ(recorder.texts, korr::String("a"));
    recorder.fail = true;
    EXPECT_THROW(processLogFile(path, recorder), korr::Exception);
}

TEST(EcuLogFile, FrameOrderIsSixteenFastThenSlow)
{
    const auto frame = logFrameOrder<int>({1, 2}, {9});
    ASSERT_EQ(frame.size(), 33u);
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(frame[1], 2);
    EXPECT_EQ(frame[30], 1);
    EXPECT_EQ(frame[31], 2);
    EXPECT_EQ(frame[32], 9);
}

TEST(DiskBufferedChannel, SpillsAtAMebibyteAndWritesInBlocksAfterwards)
{
    const std::uint8_t record[2] = {0xAB, 0xCD};
    korr::String file;
    {
        DiskBufferedChannel channel;
        for (int i = 0; i < 524287; ++i)
            channel.append(record);
        EXPECT_FALSE(channel.hasFile());
        EXPECT_EQ(channel.byteCount(), 1048574u);
        channel.append(record);
        ASSERT_TRUE(channel.hasFile());
        EXPECT_EQ(channel.flushed(), 1048576u);
        EXPECT_EQ(channel.memoryBytes(), 0u);
        file = channel.fileName();
        EXPECT_TRUE(korr::fileName(file).toStdString().rfind("Dis", 0) == 0);
        for (int i = 0; i < 2048; ++i)
            channel.append(record);
        EXPECT_EQ(channel.memoryBytes(), 4096u);
        channel.append(record);
        EXPECT_EQ(channel.memoryBytes(), 2u);
        EXPECT_EQ(channel.flushed(), 1048576u + 4096u);
        EXPECT_EQ(channel.recordCount(), (1048576u + 4098u) / 2);
        channel.close();
        EXPECT_EQ(korr::fileSize(file), 1048576u + 4098u);
    }
    EXPECT_FALSE(korr::pathExists(file)); // destruction deletes it
}

TEST(DiskBufferedChannel, RemoveLastInMemoryAndOnDisk)
{
    const std::uint8_t record[2] = {1, 2};
    DiskBufferedChannel small;
    for (int i = 0; i < 10; ++i)
        small.append(record);
    EXPECT_EQ(small.recordCount(), 10u);
    EXPECT_EQ(small.byteCount(), 20u);
    small.removeLast();
    EXPECT_EQ(small.recordCount(), 9u);

    DiskBufferedChannel big;
    for (int i = 0; i < 524288; ++i)
        big.append(record);
    ASSERT_EQ(big.memoryBytes(), 0u);
    big.removeLast();
    EXPECT_EQ(big.flushed(), 1048574u);

    // A copy takes the file over: the source no longer deletes it.
    const korr::String name = big.fileName();
    {
        DiskBufferedChannel copy(big);
        EXPECT_EQ(copy.fileName(), name);
        EXPECT_TRUE(big.fileName().empty());
    }
    EXPECT_FALSE(korr::pathExists(name));
}

TEST(DiskBufferedChannel, ReadLastFromMemoryAndFromTheFile)
{
    // 3-byte records holding their index.
    const auto record = [](std::uint32_t i) {
        return std::array<std::uint8_t, 3>{std::uint8_t(i), std::uint8_t(i >> 8),
                                           std::uint8_t(i >> 16)};
    };
    std::array<std::uint8_t, 3> last{};
    DiskBufferedChannel channel(3);
    channel.setFilePrefix(korr::String("Channel"));
    EXPECT_FALSE(channel.readLast(last.data()));
    constexpr std::uint32_t kSpilling = 0xFFFFF / 3 - 1; // brings memory to 0xFFFFF bytes
    for (std::uint32_t i = 0; i < kSpilling; ++i)
        channel.append(record(i).data());
    ASSERT_FALSE(channel.hasFile());
    ASSERT_TRUE(channel.readLast(last.data()));
    EXPECT_EQ(last, record(kSpilling - 1));

    channel.append(record(kSpilling).data());
    ASSERT_TRUE(channel.hasFile());
    EXPECT_TRUE(korr::fileName(channel.fileName()).toStdString().rfind("Cha", 0) == 0);
    ASSERT_EQ(channel.memoryBytes(), 0u);
    ASSERT_TRUE(channel.readLast(last.data()));
    EXPECT_EQ(last, record(kSpilling));

    channel.append(record(kSpilling + 1).data());
    ASSERT_TRUE(channel.readLast(last.data()));
    EXPECT_EQ(last, record(kSpilling + 1));
    // Removed from memory, then from the file: each time the record before.
    channel.removeLast();
    ASSERT_TRUE(channel.readLast(last.data()));
    EXPECT_EQ(last, record(kSpilling));
    channel.removeLast();
    ASSERT_TRUE(channel.readLast(last.data()));
    EXPECT_EQ(last, record(kSpilling - 1));
    // Reading back leaves the file where the records end.
    channel.append(record(7).data());
    channel.flush();
    ASSERT_TRUE(channel.readLast(last.data()));
    EXPECT_EQ(last, record(7));
    EXPECT_EQ(channel.recordCount(), std::uint64_t(kSpilling + 1));
    const korr::String name = channel.fileName();
    channel.close();
    EXPECT_EQ(korr::fileSize(name), std::uint64_t(kSpilling + 1) * 3);
}

// Runs of records appended at once leave what as many single appends leave:
// the same counts, memory part, file and file content, in memory, across the
// spill and across the flushes of the file that follow.
TEST(DiskBufferedChannel, AppendRecordsEqualsAppendingOneByOne)
{
    const auto contentOf = [](const korr::String& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    std::mt19937 random(1066);
    for (const std::uint8_t size : {3, 32}) {
        SCOPED_TRACE(int(size));
        DiskBufferedChannel runs(size);
        DiskBufferedChannel single(size);
        // Past the spill and some fifty flushes, in runs of 0 to about three
        // flushes' records.
        const std::size_t total = DiskBufferedChannel::kSpillBytes / size + 50 * 4096 / size;
        std::vector<std::uint8_t> pool(1 << 16);
        for (std::uint8_t& b : pool)
            b = std::uint8_t(random());
        const std::size_t longest = (3 * 4096 + 2 * std::size_t(size)) / size;
        for (std::size_t done = 0; done < total;) {
            const std::size_t count = random() % (longest + 1);
            const std::uint8_t* records = pool.data() + random() % (pool.size() - longest * size);
            runs.appendRecords(records, count);
            for (std::size_t i = 0; i < count; ++i)
                single.append(records + i * size);
            done += count;
            ASSERT_EQ(runs.hasFile(), single.hasFile()) << done;
            ASSERT_EQ(runs.flushed(), single.flushed()) << done;
            ASSERT_EQ(runs.memoryBytes(), single.memoryBytes()) << done;
            if (runs.hasFile()) // the memory part is small then
                ASSERT_EQ(runs.memoryChunks(), single.memoryChunks()) << done;
        }
        ASSERT_TRUE(runs.hasFile());
        EXPECT_EQ(runs.recordCount(), single.recordCount());
        runs.close();
        single.close();
        EXPECT_EQ(contentOf(runs.fileName()), contentOf(single.fileName()));
        EXPECT_EQ(contentOf(runs.fileName()).size(), runs.byteCount());
    }
}

TEST(LogChannelFileData, DecodeBufferAndDuration)
{
    LogChannelFileData data;
    data.resizeDecodeBuffer(10);
    std::uint8_t out[2];
    EXPECT_TRUE(data.readRecord(out));
    EXPECT_EQ(data.bytesRead(), 2u);
    data.trimToRead();
    EXPECT_EQ(data.decodeBuffer.size(), 2u);
    data.resizeDecodeBuffer(0);
    EXPECT_EQ(data.bytesRead(), 0u);

    const std::uint8_t record[2] = {0, 0};
    for (int i = 0; i < 500; ++i)
        data.samples.append(record);
    data.interval = 20000;
    EXPECT_EQ(data.duration(), 10000u);
    data.interval = 0;
    data.fallbackInterval = 2000;
    EXPECT_EQ(data.duration(), 1000u);
    data.fallbackInterval = 0;
    EXPECT_EQ(data.duration(), 0u);
    EXPECT_EQ(ProcessLogAborted().message(), korr::String("Aborted"));
}
