#include "core/runtime/capture/CommsCapture.h"

#include "CaptureTestSupport.h"
#include "core/foundation/compression/Xz.h"
#include "platform/mmap/MappedMemory.h"
#include "testing/HexText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace korr;
using namespace korr::qcap;
using korr::testing::CaptureFixture;
using korr::testing::expectNumbered;
using korr::testing::readBytes;
using korr::testing::toHex;

namespace {

constexpr std::uint32_t kRecordsArea = kBlockSize - kBlockHeaderSize;

std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::uint64_t u64At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint64_t value;
    std::memcpy(&value, bytes.data() + offset, 8);
    return value;
}

Span readRange(File& file, std::uint32_t first, std::uint32_t end)
{
    Span span;
    file.read(Range{first, end}, span);
    return span;
}

// Reads [first, end) in as many reads as it takes.
std::vector<std::vector<std::uint8_t>> readAll(File& file, std::uint32_t first, std::uint32_t end)
{
    std::vector<std::vector<std::uint8_t>> records;
    while (first < end) {
        Span span;
        file.read(Range{first, end}, span);
        EXPECT_EQ(span.range.first, first);
        if (span.size() == 0)
            break;
        for (std::size_t i = 0; i < span.size(); ++i) {
            const Record r = span.record(i);
            records.emplace_back(r.data(), r.data() + r.length());
        }
        first = span.range.end;
    }
    return records;
}

std::unique_ptr<File> openForReading(const std::filesystem::path& path)
{
    return std::make_unique<File>(OpenParams{ModeReadCapture, String(path.wstring()), 0});
}

String exceptionMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.message();
    }
    return String(L"(no exception)");
}

} // namespace

TEST(CommsCapture, RecordBytesAndBlockHeader)
{
    CaptureFixture capture;
    RecordInfo info{0x0102030405060708ull, TypeRx, 0x1234, 0xAABBCCDDu};
    const Chunk chunks[] = {{"abc", 3}, {"defghij", 7}};
    capture.logger->write(info, chunks, 2);
    ++capture.written;
    capture.settle();

    const std::string expected = "28000000"         // L
                                 "02"               // type
                                 "01"               // extra flag
                                 "3412"             // data kind
                                 "0807060504030201" // time
                                 "0a000000"         // N
                                 "6162636465666768696a"
                                 "ddccbbaa" // extra value
                                 "0000"     // padding
                                 "28000000";
    const Span span = readRange(*capture.file, 0, 1);
    ASSERT_EQ(span.size(), 1u);
    EXPECT_EQ(toHex(span.bytes), expected);

    const std::vector<std::uint8_t> raw = readBytes(capture.path);
    ASSERT_EQ(raw.size(), kBlockSize);
    EXPECT_EQ(toHex(raw.data(), 16), "5a435032" // "ZCP2"
                                     "10000000" // first record at 16
                                     "0000000000000000");
    EXPECT_EQ(toHex(raw.data() + 16, 40), expected);
    EXPECT_EQ(u32At(raw, 56), 0u); // the end of the data
}

TEST(CommsCapture, RecordLengthFollowsPayloadAndExtraValue)
{
    struct Case
    {
        std::uint32_t payload;
        bool extra;
        std::uint32_t length;
    };
    const Case cases[] = {{0, false, 24},  {1, false, 28}, {4, false, 28}, {5, false, 32},
                          {10, false, 36}, {0, true, 28},  {10, true, 40}, {12, true, 40}};
    CaptureFixture capture;
    for (const Case& c : cases) {
        std::optional<std::uint32_t> extra;
        if (c.extra)
            extra = 7;
        capture.add({1, TypeTx, 5, extra}, std::string(c.payload, 'x'));
    }
    capture.settle();
    const Span span = readRange(*capture.file, 0, capture.written);
    ASSERT_EQ(span.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Record r = span.record(i);
        EXPECT_EQ(r.length(), cases[i].length);
        EXPECT_EQ(recordLength(cases[i].payload, cases[i].extra), cases[i].length);
        EXPECT_EQ(r.payloadSize(), cases[i].payload);
        EXPECT_EQ(r.extra().has_value(), cases[i].extra);
        std::uint32_t trailer;
        std::memcpy(&trailer, r.data() + r.length() - 4, 4);
        EXPECT_EQ(trailer, cases[i].length);
    }
}

// A record placed so that the block ends `tail` bytes after its start (0: it
// starts the next block), then records continue in the next block. Every
// place of the cut must read back the same, before and after the write view
// is rebuilt from the file (as a save does), and from a reopened copy.
TEST(CommsCapture, RecordsCutAtEveryKindOfBlockEnd)
{
    for (std::uint32_t tail : {0u, 4u, 8u, 20u, 128u}) {
        SCOPED_TRACE(tail);
        CaptureFixture capture;
        for (int i = 0; i < 261; ++i)
            capture.addNumbered(1000 - 24);
        const std::uint32_t filler = kRecordsArea - 261 * 1000 - tail;
        capture.addNumbered(filler - 24);
        const std::uint32_t cut = capture.written; // the record at the block end
        capture.addNumbered(1000 - 24);
        for (int i = 0; i < 5; ++i)
            capture.addNumbered(40);
        capture.settle();

        const std::vector<std::uint8_t> raw = readBytes(capture.path);
        ASSERT_EQ(raw.size(), 2 * kBlockSize);
        EXPECT_EQ(std::string(raw.begin() + kBlockSize, raw.begin() + kBlockSize + 4), "ZCP2");
        EXPECT_EQ(u32At(raw, kBlockSize + 4), kBlockHeaderSize + (tail ? 1000 - tail : 0));
        EXPECT_EQ(u64At(raw, kBlockSize + 8), tail ? cut + 1 : cut);
        if (tail >= 4) {
            EXPECT_EQ(u32At(raw, kBlockSize - tail), 1000u);
        }

        expectNumbered(readRange(*capture.file, 0, capture.written), 0, capture.written);
        expectNumbered(readRange(*capture.file, cut, cut + 1), cut, cut + 1);
        expectNumbered(readRange(*capture.file, cut + 1, capture.written), cut + 1,
                       capture.written);

        capture.file->saveCopy(String((capture.dir / "copy.qcap").wstring()));
        for (int i = 0; i < 3; ++i)
            capture.addNumbered(100);
        capture.settle();
        expectNumbered(readRange(*capture.file, cut - 1, capture.written), cut - 1,
                       capture.written);

        auto copy = openForReading(capture.dir / "copy.qcap");
        EXPECT_EQ(copy->count(), capture.written - 3);
        expectNumbered(readRange(*copy, 0, copy->count()), 0, copy->count());
    }
}

TEST(CommsCapture, ReadRangesAreCutToTheRecordCount)
{
    CaptureFixture capture;
    for (int i = 0; i < 7; ++i)
        capture.addNumbered(8);
    capture.settle();

    Span span = readRange(*capture.file, 5, 5);
    EXPECT_EQ(span.range, (Range{5, 5}));
    EXPECT_TRUE(span.bytes.empty());

    span = readRange(*capture.file, 3, 10);
    EXPECT_EQ(span.range, (Range{3, 7}));
    expectNumbered(span, 3, 7);

    span = readRange(*capture.file, 7, 12);
    EXPECT_EQ(span.range, (Range{7, 7}));
    EXPECT_EQ(span.size(), 0u);

    EXPECT_THROW(readRange(*capture.file, 9, 12), InternalException);
    EXPECT_EQ(exceptionMessage([&] { readRange(*capture.file, 9, 12); }),
              String(L"Span::setEnd: Invalid value for end"));
}

TEST(CommsCapture, RingOverwritesTheOldestBlocksAndReadsBackPlaceholders)
{
    CaptureFixture capture(4 * kBlockSize);
    // Four blocks' worth of 1000-byte records and a little more.
    const std::uint32_t total = 4 * 262 + 100;
    for (std::uint32_t i = 0; i < total; ++i)
        capture.addNumbered(1000 - 24);
    capture.settle();
    EXPECT_EQ(capture.file->blockLimit(), 4u);
    const std::vector<std::uint8_t> raw = readBytes(capture.path);
    ASSERT_EQ(raw.size(), 4 * kBlockSize);
    // The fifth block went to block 0, so block 1 is now the oldest.
    const auto block0 = u64At(raw, 8);
    const auto oldest = u64At(raw, kBlockSize + 8);
    EXPECT_GT(block0, u64At(raw, 3 * kBlockSize + 8));
    EXPECT_LT(oldest, block0);

    const Span first = readRange(*capture.file, 0, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(toHex(first.bytes), "18000000"
                                  "00"
                                  "00"
                                  "0100"
                                  "0000000000000000"
                                  "00000000"
                                  "18000000");

    // The ring keeps the records from the first one that begins in the oldest
    // block; those before it read as placeholders, one per number.
    auto check = [&](File& file) {
        const std::vector<std::vector<std::uint8_t>> records = readAll(file, 0, total);
        ASSERT_EQ(records.size(), total);
        for (std::uint32_t i = 0; i < total; ++i) {
            const Record r(records[i].data());
            if (i < oldest) {
                ASSERT_EQ(r.type(), TypeExpired) << i;
                ASSERT_EQ(r.dataKind(), KindExpired);
                ASSERT_EQ(r.length(), kMinRecordLength);
            } else {
                ASSERT_EQ(r.type(), TypeTx) << i;
                ASSERT_EQ(korr::testing::numberOf(r), i);
            }
        }
        expectNumbered(readRange(file, static_cast<std::uint32_t>(oldest), total),
                       static_cast<std::uint32_t>(oldest), total);
        // Each record alone, so that every block boundary is looked up.
        for (std::uint32_t i = 0; i < total; ++i) {
            const Span one = readRange(file, i, i + 1);
            ASSERT_EQ(one.size(), 1u);
            ASSERT_EQ(std::vector<std::uint8_t>(one.bytes.begin(), one.bytes.end()), records[i])
                << i;
        }
    };
    check(*capture.file);

    capture.file->saveCopy(String((capture.dir / "copy.qcap").wstring()));
    auto copy = openForReading(capture.dir / "copy.qcap");
    EXPECT_EQ(copy->count(), total);
    check(*copy);
}

TEST(CommsCapture, SingleBlockRingWithoutSizeLimit)
{
    // A limit of less than one block leaves block 0 alone, rewritten again and again.
    CaptureFixture capture(1);
    const std::uint32_t total = 3 * 262;
    for (std::uint32_t i = 0; i < total; ++i)
        capture.addNumbered(1000 - 24);
    capture.settle();
    EXPECT_EQ(readBytes(capture.path).size(), kBlockSize);
    const std::vector<std::vector<std::uint8_t>> records = readAll(*capture.file, 0, total);
    ASSERT_EQ(records.size(), total);
    const Record last(records.back().data());
    EXPECT_EQ(korr::testing::numberOf(last), total - 1);
}

// A read stops after 16 blocks; its range says so, and reading on from its end
// finds every record.
TEST(CommsCapture, LargeReadsEndAfterSixteenBlocks)
{
    CaptureFixture capture;
    for (int i = 0; i < 60; ++i)
        capture.addNumbered(100000);
    capture.settle();
    Span span = readRange(*capture.file, 0, 60);
    EXPECT_LT(span.range.end, 60u);
    EXPECT_GT(span.range.end, 30u);
    expectNumbered(span, 0, span.range.end);

    const auto records = readAll(*capture.file, 0, 60);
    ASSERT_EQ(records.size(), 60u);
    for (std::uint32_t i = 0; i < 60; ++i)
        EXPECT_EQ(korr::testing::numberOf(Record(records[i].data())), i);
}

TEST(CommsCapture, OversizedPayloadIsCutToFitOneBlock)
{
    CaptureFixture capture;
    capture.addNumbered(40);
    capture.addNumbered(300000);
    capture.addNumbered(kMaxRecordLength - kMinRecordLength); // the longest that fits
    for (int i = 0; i < 3; ++i)
        capture.addNumbered(40);
    capture.settle();
    const auto records = readAll(*capture.file, 0, capture.written);
    ASSERT_EQ(records.size(), capture.written);
    const Record cut(records[1].data());
    EXPECT_EQ(cut.length(), kMaxRecordLength);
    EXPECT_EQ(cut.payloadSize(), kMaxRecordLength - kMinRecordLength);
    EXPECT_EQ(Record(records[2].data()).length(), kMaxRecordLength);
    for (std::uint32_t i = 0; i < capture.written; ++i)
        EXPECT_EQ(korr::testing::numberOf(Record(records[i].data())), i);
}

TEST(CommsCapture, SaveCopyPlainAndCompressedReplaceTheTarget)
{
    CaptureFixture capture;
    for (std::uint32_t i = 0; i < 2 * 262 + 10; ++i)
        capture.addNumbered(1000 - 24);
    capture.settle();
    const std::vector<std::uint8_t> raw = readBytes(capture.path);
    ASSERT_EQ(raw.size(), 3 * kBlockSize);

    const auto plain = capture.dir / "copy.qcap";
    const auto packed = capture.dir / "comms_log.qcap.xz";
    std::ofstream(plain) << "older content";
    std::ofstream(packed) << "older content";
    capture.file->saveCopy(String(plain.wstring()));
    capture.file->saveCopyCompressed(String(packed.wstring()));
    EXPECT_EQ(readBytes(plain), raw);

    TFileStream source(String(packed.wstring()), TFileStream::ModeOpenRead);
    TStdStringStream unpacked;
    xzDecompress(source, unpacked, 1u << 24);
    EXPECT_EQ(std::vector<std::uint8_t>(unpacked.str().begin(), unpacked.str().end()), raw);

    // Only the copies and the capture remain: no temporary files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(capture.dir.path()),
                            std::filesystem::directory_iterator()),
              3);

    // A save after more records still copies, and the capture goes on.
    capture.addNumbered(10);
    capture.settle();
    capture.file->saveCopy(String(plain.wstring()));
    EXPECT_EQ(readBytes(plain), readBytes(capture.path));
    EXPECT_EQ(openForReading(plain)->count(), capture.written);
}

TEST(CommsCapture, SaveIntoMissingFolderThrowsAndLeavesNothing)
{
    CaptureFixture capture;
    capture.addNumbered(10);
    capture.settle();
    const auto target = capture.dir / "missing" / "copy.qcap";
    EXPECT_THROW(capture.file->saveCopy(String(target.wstring())), Exception);
    EXPECT_THROW(capture.file->saveCopyCompressed(String(target.wstring())), Exception);
    EXPECT_FALSE(std::filesystem::exists(capture.dir / "missing"));
    capture.addNumbered(10);
    capture.settle();
}

TEST(CommsCapture, ClearStartsAnEmptyCaptureInANewFile)
{
    CaptureFixture capture;
    for (int i = 0; i < 300; ++i)
        capture.addNumbered(1000 - 24);
    capture.settle();
    capture.file->clear();
    EXPECT_EQ(capture.file->count(), 0u);
    EXPECT_EQ(readBytes(capture.path).size(), kBlockSize);
    capture.written = 0;
    for (int i = 0; i < 3; ++i)
        capture.addNumbered(12);
    capture.settle();
    expectNumbered(readRange(*capture.file, 0, 3), 0, 3);

    capture.file->close();
    EXPECT_FALSE(std::filesystem::exists(capture.path));
    EXPECT_EQ(capture.file->count(), 0u);
}

TEST(CommsCapture, FailedAppendIsSilentAndStopsTheCaptureUntilCleared)
{
    CaptureFixture capture;
    for (int i = 0; i < 262; ++i)
        capture.addNumbered(1000 - 24);
    capture.settle();
    const Span span = readRange(*capture.file, 0, 1);
    const std::vector<std::uint8_t> record(span.bytes.begin(), span.bytes.end());

    // The next record needs a new block, which cannot be mapped.
    {
        const platform::MapFailureHook::Scope failMaps(&platform::kFailMaps);
        EXPECT_NO_THROW(capture.file->write(record.data(), record.size()));
    }
    const std::uint32_t count = capture.file->count();
    EXPECT_NO_THROW(capture.file->write(record.data(), record.size()));
    EXPECT_EQ(capture.file->count(), count);
    capture.addNumbered(10); // the logger's records are dropped too
    EXPECT_TRUE(korr::testing::waitUntil([&] { return capture.logger->drained(); }));
    EXPECT_EQ(capture.file->count(), count);

    capture.file->clear();
    capture.file->write(record.data(), record.size());
    EXPECT_EQ(capture.file->count(), 1u);
}

TEST(CommsCapture, OpenErrors)
{
    korr::testing::TempDir dir;
    CaptureFixture capture;
    for (int i = 0; i < 300; ++i)
        capture.addNumbered(1000 - 24);
    capture.settle();
    const std::vector<std::uint8_t> good = readBytes(capture.path);

    auto fileWith = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    std::vector<std::uint8_t> badFirst = good;
    badFirst[3] = '3';
    std::vector<std::uint8_t> badSecond = good;
    badSecond[kBlockSize] = 'X';

    EXPECT_EQ(exceptionMessage([&] { openForReading(fileWith("a", badFirst)); }),
              String(L"qcap: invalid block type detected"));
    EXPECT_EQ(exceptionMessage([&] { openForReading(fileWith("b", badSecond)); }),
              String(L"qcap: invalid block type detected"));
    EXPECT_THROW(openForReading(fileWith("c", {})), EReadError);
    EXPECT_THROW(openForReading(fileWith("d", {'Z', 'C', 'P', '2', 16})), EReadError);
    EXPECT_THROW(openForReading(dir / "absent"), Exception);
    EXPECT_EQ(exceptionMessage([&] {
                  File(OpenParams{2, String((dir / "e").wstring()), 0});
              }),
              String(L"qcap: Invalid mode"));

    auto reader = openForReading(fileWith("f", good));
    EXPECT_EQ(exceptionMessage([&] { reader->write(good.data() + 16, 1000); }),
              String(L"qcap file not opened for writing"));
}

// A copy cut short inside its last block still opens; whatever records lie
// whole in it read back, and nothing is read beyond the file.
TEST(CommsCapture, TruncatedFileReadsWhatItHolds)
{
    CaptureFixture capture;
    for (int i = 0; i < 400; ++i)
        capture.addNumbered(1000 - 24);
    capture.settle();
    std::vector<std::uint8_t> bytes = readBytes(capture.path);
    bytes.resize(kBlockSize + 50000);
    korr::testing::TempDir dir;
    const auto path = dir / "cut.qcap";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    auto file = openForReading(path);
    const std::uint32_t count = file->count();
    EXPECT_GE(count, 262u);
    const auto records = readAll(*file, 0, count);
    ASSERT_GE(records.size(), 262u);
    for (std::uint32_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(korr::testing::numberOf(Record(records[i].data())), i);
}

TEST(CommsCapture, PortsOnSeveralThreadsWhileTheMonitorReads)
{
    CaptureFixture capture;
    constexpr int kThreads = 4;
    constexpr std::uint32_t kEach = 20000;
    std::vector<std::thread> ports;
    for (int t = 0; t < kThreads; ++t)
        ports.emplace_back([&capture, t] {
            for (std::uint32_t i = 0; i < kEach; ++i) {
                std::uint32_t words[2] = {static_cast<std::uint32_t>(t), i};
                const Chunk chunk{words, 4 + (i % 2) * 4};
                capture.logger->write({i + 1ull, TypeRx, 0x20, std::nullopt}, &chunk, 1);
            }
        });
    // The monitor reads the newest records while they are written.
    Span span;
    for (int n = 0; n < 200; ++n) {
        const std::uint32_t count = capture.file->count();
        capture.file->read(Range{count > 50 ? count - 50 : 0, count}, span);
        for (std::size_t i = 0; i < span.size(); ++i)
            ASSERT_EQ(span.record(i).type(), TypeRx);
    }
    for (auto& port : ports)
        port.join();
    capture.written = kThreads * kEach;
    capture.settle();

    std::vector<std::uint32_t> next(kThreads, 0);
    const auto records = readAll(*capture.file, 0, capture.written);
    ASSERT_EQ(records.size(), capture.written);
    for (const auto& bytes : records) {
        const Record r(bytes.data());
        std::uint32_t words[2] = {0, 0};
        std::memcpy(words, r.payload(), r.payloadSize());
        ASSERT_LT(words[0], static_cast<std::uint32_t>(kThreads));
        if (r.payloadSize() == 8) {
            ASSERT_EQ(words[1], next[words[0]]);
        }
        ASSERT_EQ(r.time(), next[words[0]] + 1ull);
        ++next[words[0]];
    }
}

TEST(CommsCapture, LoggerStopsPromptlyWithOrWithoutWork)
{
    korr::testing::TempDir dir;
    auto file = std::make_shared<File>(
        OpenParams{ModeWriteCapture, String((dir / "c.qcap").wstring()), kBlockSize * 8});
    for (int round = 0; round < 100; ++round) {
        Logger logger(file);
        EXPECT_TRUE(logger.isRunning());
        const Chunk chunk{"0123456789", 10};
        for (int i = 0; i < round % 5 * 100; ++i)
            logger.write({1, TypeTx, 4, std::nullopt}, &chunk, 1);
    }
    // Without a file nothing is queued, and the logger still stops.
    Logger idle(nullptr);
    const Chunk chunk{"x", 1};
    idle.write({1, TypeTx, 4, std::nullopt}, &chunk, 1);
}

namespace {

// Records of the given lengths back to back (each a zero-filled record
// starting with its length), then `tail` bytes more.
std::vector<std::uint8_t> packedRecords(std::initializer_list<std::uint32_t> lengths,
                                        std::size_t tail = 0)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t length : lengths) {
        const std::size_t at = bytes.size();
        bytes.resize(at + std::max<std::uint32_t>(length, 4));
        std::memcpy(bytes.data() + at, &length, sizeof length);
    }
    bytes.resize(bytes.size() + tail);
    return bytes;
}

// The bytes with the length at `at` replaced by `length`.
std::vector<std::uint8_t> claimedLength(std::vector<std::uint8_t> bytes, std::size_t at,
                                        std::uint32_t length)
{
    std::memcpy(bytes.data() + at, &length, sizeof length);
    return bytes;
}

} // namespace

TEST(CommsCapture, RecordWalkStopsWhereNoRecordFits)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t records;
    };
    const Case cases[] = {
        {"two records", packedRecords({24, 32}), 2},
        {"fewer than 20 bytes left", packedRecords({24}, 19), 1},
        {"zero length", packedRecords({24, 0}, 20), 1},
        {"longer than what is left", claimedLength(packedRecords({24}, 20), 24, 64), 1},
        {"shorter than a record", packedRecords({24, 20}, 4), 1},
        {"not a multiple of 4", packedRecords({26, 24}), 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qcap::RecordIterator walk(c.bytes.data(), c.bytes.data() + c.bytes.size());
        std::size_t found = 0;
        while (walk.next())
            ++found;
        EXPECT_EQ(found, c.records);
    }
}
