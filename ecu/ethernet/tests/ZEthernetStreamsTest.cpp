// The file, log and setup streams of Ethernet ECUs against an in-memory ECU
// behind the command calls: how sizes are asked, how bursts are requested,
// assembled and repaired, when the streams fall back to smaller bursts and
// to single blocks, and which blocks a write sends.
#include "core/ports/PortCanRunChecker.h"
#include "ecu/ethernet/ZEthernetFileChannel.h"
#include "ecu/ethernet/ZEthernetPortCoProFirmwareOStream.h"
#include "ecu/ethernet/ZEthernetPortFileIStream.h"
#include "ecu/ethernet/ZEthernetPortFileOStream.h"
#include "ecu/ethernet/ZEthernetPortLogAndSetupIStream.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>

using namespace vellora;

namespace zethernetstreamstest {

// Drives the read and write streams against a fake command channel that keeps files in memory,
// records each request and answers at once. A test fills the fake, may install a script or a hook
// that spoils replies, opens a stream and then compares both the bytes and the recorded requests.
// Burst replies pass through one queue: requestFileBlocks fills it and readReply takes from its
// front, giving this time-out code when it is empty. No real time passes, so waits are checked
// through the time-out value in force at each readReply.
constexpr EcuError kTimedOut = 0x4002000;

struct File
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t blockSize = 512;
};

// The length is the number of bytes asked per block, which is smaller than the block size for a
// short last block. The defaulted comparison lets whole request lists be checked at once.
struct BurstRequest
{
    std::uint32_t first, count, length;
    bool operator==(const BurstRequest&) const = default;
};

// An ECU in memory: files by kind, burst replies queued on request and
// handed out one by one; every call is recorded.
class MemoryEcu : public ZEthernetFileChannel
{
public:
    std::map<std::uint8_t, File> files;
    // Answers of fileInfo per kind, taken in turn before the file's own size.
    std::map<std::uint8_t, std::deque<std::pair<std::uint64_t, std::uint32_t>>> infoScript;
    // Rewrites the replies of each burst (drop, duplicate, reorder, damage).
    std::function<void(std::deque<std::vector<std::uint8_t>>&)> onBurst;
    // Blocks whose single reads come back short.
    std::map<std::uint32_t, int> shortBlocks;
    std::uint32_t writeBlockSize = 2048;
    EcuError writeError = 0;
    // Number of accepted blocks after which the next write fails, once; -1 means no failure.
    int failWriteAt = -1;

    std::vector<std::uint8_t> infoKinds;
    std::vector<BurstRequest> bursts;
    std::vector<std::uint32_t> singleReads;
    // The time-out in force at each readReply, in order, including the calls that find no reply.
    std::vector<std::uint32_t> waits;
    std::vector<std::uint32_t> writtenBlocks;
    std::vector<std::uint8_t> written;
    // One entry for each ended write: 1 after a close, 0 after a cancel.
    std::vector<std::uint8_t> endFlags;
    std::uint32_t readTimeout = 100;
    std::deque<std::vector<std::uint8_t>> replies;

    void addFile(std::uint8_t kind, std::size_t size, std::uint32_t blockSize)
    {
        File f;
        f.blockSize = blockSize;
        f.bytes.resize(size);
        // Multiplying by 7 alone repeats every 256 bytes, which would make all full blocks of 512
        // equal and hide a swapped block. The i / 251 term tells them apart: byte 0 is the kind,
        // byte 512 is the kind plus 2.
        for (std::size_t i = 0; i < size; ++i)
            f.bytes[i] = std::uint8_t(i * 7 + i / 251 + kind);
        files[kind] = f;
    }

    // A scripted answer is used up before the stored file is looked at, so two scripted answers
    // can disagree. A kind without a file is not an error: it answers size 0 and block size 0.
    EcuError fileInfo(std::uint8_t kind, std::uint64_t& size, std::uint32_t& blockSize) override
    {
        infoKinds.push_back(kind);
        auto& script = infoScript[kind];
        if (!script.empty()) {
            size = script.front().first;
            blockSize = script.front().second;
            script.pop_front();
            return 0;
        }
        const auto it = files.find(kind);
        size = it == files.end() ? 0 : it->second.bytes.size();
        blockSize = it == files.end() ? 0 : it->second.blockSize;
        return 0;
    }
    EcuError readFileBlock(std::uint8_t kind, std::uint32_t index, std::uint8_t* data,
                           std::uint32_t length, std::uint32_t& got) override
    {
        singleReads.push_back(index);
        const File& f = files.at(kind);
        const std::size_t start = std::size_t(index) * f.blockSize;
        // The last block gives what is left of the file, and a start at or past the end gives 0
        // bytes.
        got = std::uint32_t(
            std::min<std::size_t>(length, f.bytes.size() - std::min(start, f.bytes.size())));
        // The counter says how many more times this block comes back with half its bytes, still
        // reported as a success, so the stream has to notice the short length itself.
        if (auto it = shortBlocks.find(index); it != shortBlocks.end() && it->second > 0) {
            --it->second;
            got /= 2;
        }
        std::copy_n(f.bytes.begin() + std::ptrdiff_t(start), got, data);
        return 0;
    }
    // The kind is echoed as the status and nonzero kinds return 17, so a test sees which kind was
    // asked and that both values come through.
    EcuError fileStatus(std::uint8_t kind, std::uint8_t& status) override
    {
        status = kind;
        return kind ? 17 : 0;
    }
    EcuError beginFileWrite(std::uint8_t, std::uint64_t, std::uint32_t& blockSize) override
    {
        blockSize = writeBlockSize;
        return 0;
    }
    EcuError writeFileBlock(std::uint8_t, std::uint32_t index, const std::uint8_t* data,
                            std::uint32_t length) override
    {
        // The refusal comes before anything is recorded and switches itself off, so the same block
        // is accepted when it is offered again.
        if (int(writtenBlocks.size()) == failWriteAt) {
            failWriteAt = -1;
            return 28;
        }
        // Blocks have to arrive in order, without gaps or repeats: the index must equal the number
        // of blocks taken so far.
        EXPECT_EQ(index, writtenBlocks.size());
        writtenBlocks.push_back(length);
        written.insert(written.end(), data, data + length);
        return 0;
    }
    EcuError endFileWrite(std::uint8_t, std::uint8_t flag) override
    {
        endFlags.push_back(flag);
        return 0;
    }
    EcuError requestFileBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count,
                               std::uint32_t length) override
    {
        bursts.push_back({first, count, length});
        replies.clear(); // the link empties its receive state before it asks
        const File& f = files.at(kind);
        std::deque<std::vector<std::uint8_t>> burst;
        // Each reply is the block index in four bytes, low byte first, followed by the data. The
        // data is cut at the end of the file, so the last block may be shorter than the length
        // asked.
        for (std::uint32_t i = first; i < first + count; ++i) {
            std::vector<std::uint8_t> r{std::uint8_t(i), std::uint8_t(i >> 8),
                                        std::uint8_t(i >> 16), std::uint8_t(i >> 24)};
            const std::size_t start = std::size_t(i) * f.blockSize;
            r.insert(r.end(), f.bytes.begin() + std::ptrdiff_t(start),
                     f.bytes.begin() + std::ptrdiff_t(std::min(start + length, f.bytes.size())));
            burst.push_back(std::move(r));
        }
        // The hook sees the finished replies before they are queued, so it can drop, cut or
        // reorder them while the recorded request stays as it was asked.
        if (onBurst)
            onBurst(burst);
        replies.insert(replies.end(), burst.begin(), burst.end());
        return 0;
    }
    // An empty queue answers with the time-out code immediately. A reply longer than the capacity
    // is cut, and the rest of it is gone, as with a datagram.
    EcuError readReply(std::uint8_t* data, std::uint32_t capacity, std::uint32_t& got) override
    {
        waits.push_back(readTimeout);
        got = 0;
        if (replies.empty())
            return kTimedOut;
        const auto& r = replies.front();
        got = std::uint32_t(std::min<std::size_t>(capacity, r.size()));
        std::copy_n(r.begin(), got, data);
        replies.pop_front();
        return 0;
    }
    std::uint32_t timeout() const override { return readTimeout; }
    void setTimeout(std::uint32_t ms) override { readTimeout = ms; }
};

// Reads a whole stream in calls of `chunk` bytes; errors are retried a few times.
std::vector<std::uint8_t> readAll(comms::PortCustomFileIStream& s, std::uint64_t size,
                                  std::uint32_t chunk = 4096, int retries = 0)
{
    korr::PortCanRunCheckerAlways go;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buf(chunk);
    while (out.size() < size) {
        std::uint32_t got = 0;
        const EcuError e = s.read(buf.data(), chunk, got, go);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        // Only failed reads use up retries: with 0 the first error ends the loop, with 1 the
        // second does. Bytes that came with the error have been kept already.
        if (e != 0 && retries-- <= 0)
            break;
        if (e == 0 && got == 0)
            break;
    }
    return out;
}

// Answers true n times and false from then on, so StopAfter(0) stops at the first question.
class StopAfter : public korr::PortCanRunChecker
{
public:
    explicit StopAfter(int n) : left(n) {}
    bool canRun() override { return left-- > 0; }
    int left;
};

} // namespace zethernetstreamstest

using namespace zethernetstreamstest;

TEST(ZEthernetFileIStreamOpen, SizesAreTakenOnlyWhenBothAnswersAgreeAndFit)
{
    struct Case
    {
        const char* name;
        std::uint8_t kind;
        std::pair<std::uint64_t, std::uint32_t> first, second;
        std::uint64_t size;
        std::uint32_t blockSize;
    };
    // Both limits are exclusive: kind 9 is taken up to 0x7FFFF and the others here up to
    // 0xFFFFFFF. An answer that is refused is no error; open succeeds with size 0 and block size
    // 0.
    const Case cases[] = {
        {"agree", 5, {5000, 2048}, {5000, 2048}, 5000, 2048},
        {"sizes differ", 5, {5000, 2048}, {5001, 2048}, 0, 0},
        {"block sizes differ", 5, {5000, 2048}, {5000, 1024}, 0, 0},
        {"kind 9 at the limit", 9, {0x80000, 512}, {0x80000, 512}, 0, 0},
        {"kind 9 below it", 9, {0x7FFFF, 512}, {0x7FFFF, 512}, 0x7FFFF, 512},
        {"others at their limit", 3, {0x10000000, 512}, {0x10000000, 512}, 0, 0},
        {"others below it", 3, {0xFFFFFFF, 512}, {0xFFFFFFF, 512}, 0xFFFFFFF, 512},
        {"high 32 bits", 4, {0x100000000, 512}, {0x100000000, 512}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ecu = std::make_shared<MemoryEcu>();
        ecu->infoScript[c.kind] = {c.first, c.second};
        ZEthernetPortFileIStream s(ecu, c.kind);
        korr::PortCanRunCheckerAlways go;
        // Starting from 99 shows that open really writes the 0 of the refused cases.
        std::uint64_t size = 99;
        EXPECT_EQ(s.open(size, go), 0u);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(s.blockSize(), c.blockSize);
        // For these kinds the size is asked twice, with kind 0 asked before the first answer and
        // kind 1 before the second.
        EXPECT_EQ(ecu->infoKinds, (std::vector<std::uint8_t>{0, c.kind, 1, c.kind}));
    }
}

TEST(ZEthernetFileIStreamOpen, OtherKindsAskOnceAndAskAgainOnlyWhileNoBlockSizeIsKnown)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    EXPECT_EQ(s.open(size, go), 0u);
    EXPECT_EQ(size, 0u);
    ecu->addFile(12, 1000, 256);
    EXPECT_EQ(s.open(size, go), 0u);
    EXPECT_EQ(size, 1000u);
    // 1000 bytes in blocks of 256 are three full blocks and one of 232.
    EXPECT_EQ(s.blockCount(), 4u);
    EXPECT_EQ(s.open(size, go), 0u);
    // Three opens made two requests. The first answer had no block size, so the second open asked
    // again; the third used what was known.
    EXPECT_EQ(ecu->infoKinds, (std::vector<std::uint8_t>{12, 12}));

    // Untrusted answers: a block size the link cannot carry, a block count
    // that does not fit the 32-bit block index.
    auto bad = std::make_shared<MemoryEcu>();
    bad->infoScript[13] = {{4096, 4096}, {~std::uint64_t(0), 1}};
    ZEthernetPortFileIStream t(bad, 13);
    EXPECT_EQ(t.open(size, go), ecuerror::kInvalidResponse);
    // The refused answer left no block size behind, so this open asks again and gets the second
    // scripted answer, with one-byte blocks and 2^64 - 1 of them.
    EXPECT_EQ(t.open(size, go), ecuerror::kInvalidResponse);
    EXPECT_EQ(t.blockSize(), 0u);
}

TEST(ZEthernetFileIStreamBursts, AFileOfThreeBlocksComesInABurstOfTwoAndTheLastAlone)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(5, 5000, 2048);
    ZEthernetPortFileIStream s(ecu, 5);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    EXPECT_EQ(s.blockCount(), 3u);
    EXPECT_EQ(readAll(s, size), ecu->files[5].bytes);
    // The last block is asked by itself because its length differs: 5000 - 2 * 2048 = 904.
    EXPECT_EQ(ecu->bursts, (std::vector<BurstRequest>{{0, 2, 2048}, {2, 1, 904}}));
    EXPECT_EQ(s.mode(), ZEthernetPortFileIStream::Bursts);
    EXPECT_TRUE(ecu->singleReads.empty());
}

TEST(ZEthernetFileIStreamBursts, BurstsAskSixteenBlocksAndKeepTheLastOneAlone)
{
    struct Case
    {
        std::size_t size;
        std::vector<BurstRequest> bursts;
    };
    // The last block goes alone even when it is full, so 40 blocks are asked as 16, 16, 7 and 1.
    // With 17 full blocks and 3 bytes, the second burst shrinks to a single block for the same
    // reason.
    const Case cases[] = {
        {512 * 40, {{0, 16, 512}, {16, 16, 512}, {32, 7, 512}, {39, 1, 512}}},
        {512 * 17 + 3, {{0, 16, 512}, {16, 1, 512}, {17, 1, 3}}},
        {100, {{0, 1, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto ecu = std::make_shared<MemoryEcu>();
        ecu->addFile(12, c.size, 512);
        ZEthernetPortFileIStream s(ecu, 12);
        korr::PortCanRunCheckerAlways go;
        std::uint64_t size = 0;
        ASSERT_EQ(s.open(size, go), 0u);
        // Reads of 1000 bytes do not match blocks of 512, yet the requests are the same as
        // planned: bursts follow the file, not the caller's sizes.
        EXPECT_EQ(readAll(s, size, 1000), ecu->files[12].bytes);
        EXPECT_EQ(ecu->bursts, c.bursts);
    }
}

TEST(ZEthernetFileIStreamBursts, LostDuplicatedReorderedAndDamagedRepliesStillGiveTheFile)
{
    using Burst = std::deque<std::vector<std::uint8_t>>;
    struct Case
    {
        const char* name;
        std::function<void(Burst&)> change;
        bool fetchesSingly;
    };
    // A missing, short or overlong reply is replaced by a single read of that block, while
    // duplicates and a changed order need no repair. If the first reply to arrive is too short
    // even for its index, the burst is asked again instead.
    const Case cases[] = {
        {"one lost", [](Burst& b) { b.erase(b.begin() + 3); }, true},
        {"last lost", [](Burst& b) { b.pop_back(); }, true},
        {"duplicated", [](Burst& b) { b.insert(b.begin() + 2, b[1]); }, false},
        {"reordered", [](Burst& b) { std::reverse(b.begin(), b.end()); }, false},
        {"short", [](Burst& b) { b[2].resize(b[2].size() - 1); }, true},
        {"only an index", [](Burst& b) { b[1].resize(2); }, true},
        {"too long", [](Burst& b) { b[2].push_back(0xEE); }, true},
        {"first lost, asked again", [](Burst& b) { b[0].resize(3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ecu = std::make_shared<MemoryEcu>();
        ecu->addFile(6, 512 * 40 + 10, 512);
        int n = 0;
        // Just the second burst is changed. The file has 41 blocks, so that burst is blocks 16 to
        // 31, and the single reads checked below must fall in that range.
        ecu->onBurst = [&](Burst& b) {
            if (n++ == 1 && b.size() > 4)
                c.change(b);
        };
        ZEthernetPortFileIStream s(ecu, 6);
        korr::PortCanRunCheckerAlways go;
        std::uint64_t size = 0;
        ASSERT_EQ(s.open(size, go), 0u);
        EXPECT_EQ(readAll(s, size, 700), ecu->files[6].bytes);
        EXPECT_EQ(!ecu->singleReads.empty(), c.fetchesSingly);
        for (std::uint32_t i : ecu->singleReads) {
            EXPECT_GE(i, 16u);
            EXPECT_LT(i, 32u);
        }
    }
}

TEST(ZEthernetFileIStreamBursts, AReplyOutsideItsBurstIsRefusedAndCopiesNothing)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(12, 512 * 4, 512);
    ecu->onBurst = [](std::deque<std::vector<std::uint8_t>>& b) {
        b.front()[0] = 9; // block 9 of a burst of blocks 0 to 2
        // With the top byte set the index reads 0x80000009, which is far beyond the burst as an
        // unsigned number and would be negative as a signed one.
        b.front()[3] = 0x80;
    };
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    // The buffer and the count start with marks, so the checks show that the count was reset and
    // that no byte of the refused reply was copied.
    std::vector<std::uint8_t> buf(100, 0x55);
    std::uint32_t got = 7;
    EXPECT_EQ(s.read(buf.data(), 100, got, go), ecuerror::kInvalidResponse);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(buf, std::vector<std::uint8_t>(100, 0x55));
}

TEST(ZEthernetFileIStreamBursts, WaitsAre500MsForTheFirstReplyThen250AndTheTimeoutIsRestored)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(12, 512 * 3, 512);
    ecu->readTimeout = 2000;
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    readAll(s, size);
    // Three blocks make a burst of two, waited for with 500 and then 250, and the last block
    // alone, which is a first reply again and gets 500.
    EXPECT_EQ(ecu->waits, (std::vector<std::uint32_t>{500, 250, 500}));
    EXPECT_EQ(ecu->readTimeout, 2000u);

    // A previous time-out of 100 ms or less is not put back.
    auto quick = std::make_shared<MemoryEcu>();
    quick->addFile(12, 512, 512);
    ZEthernetPortFileIStream t(quick, 12);
    ASSERT_EQ(t.open(size, go), 0u);
    readAll(t, size);
    EXPECT_EQ(quick->readTimeout, 500u);
}

TEST(ZEthernetFileIStreamBursts, MoreThanSixteenErrorsLowerTheBurstSizeToFour)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(12, 512 * 400, 512);
    // Only bursts of 16 lose a reply, so the errors stop once the stream asks for fewer blocks.
    ecu->onBurst = [](std::deque<std::vector<std::uint8_t>>& b) {
        if (b.size() == 16)
            b.pop_back();
    };
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    EXPECT_EQ(readAll(s, size), ecu->files[12].bytes);
    EXPECT_EQ(s.burstLimit(), 4u);
    // 17 bursts of 16 lost their last reply; then bursts of 4.
    ASSERT_GT(ecu->bursts.size(), 18u);
    EXPECT_EQ(ecu->bursts[16].count, 16u);
    // The smaller bursts go on where the 17 large ones ended, at block 17 * 16 = 272, so the lost
    // blocks were fetched without stepping back.
    EXPECT_EQ(ecu->bursts[17], (BurstRequest{17 * 16, 4, 512}));
}

TEST(ZEthernetFileIStreamBursts, ABurstWithNothingBackIsAskedAgainExceptTheFirstOne)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(12, 512 * 40, 512);
    int n = 0;
    ecu->onBurst = [&](std::deque<std::vector<std::uint8_t>>& b) {
        if (n++ == 1)
            b.clear();
    };
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    EXPECT_EQ(readAll(s, size), ecu->files[12].bytes);
    ASSERT_GE(ecu->bursts.size(), 3u);
    // The repeated request is identical, and no single reads were made: with no reply at all there
    // is nothing to repair block by block.
    EXPECT_EQ(ecu->bursts[1], ecu->bursts[2]);
    EXPECT_TRUE(ecu->singleReads.empty());

    // A link gone silent after the first burst: the read gives up in bounded time.
    auto silent = std::make_shared<MemoryEcu>();
    silent->addFile(12, 512 * 40, 512);
    // Both hooks count with the same variable, so it starts again here; otherwise the silent ECU
    // would not answer even its first burst.
    n = 0;
    silent->onBurst = [&](std::deque<std::vector<std::uint8_t>>& b) {
        if (n++ > 0)
            b.clear();
    };
    ZEthernetPortFileIStream t(silent, 12);
    ASSERT_EQ(t.open(size, go), 0u);
    std::vector<std::uint8_t> buf(512 * 40);
    std::uint32_t got = 0;
    EXPECT_EQ(t.read(buf.data(), 512 * 40, got, go), kTimedOut);
    // The error comes with the 16 blocks of the first burst, which were already delivered, so the
    // caller can keep them.
    EXPECT_EQ(got, 512u * 16);
}

TEST(ZEthernetFileIStreamBlocks, FirstBurstsFailingFiveTimesFallBackToSingleBlocksForGood)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(12, 5000, 2048);
    ecu->onBurst = [](std::deque<std::vector<std::uint8_t>>& b) { b.clear(); };
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    std::vector<std::uint8_t> buf(5000);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        std::uint32_t got = 1;
        EXPECT_EQ(s.read(buf.data(), 5000, got, go), kTimedOut);
        EXPECT_EQ(got, 0u);
    }
    EXPECT_EQ(s.mode(), ZEthernetPortFileIStream::BlockByBlock);
    // Five failed reads sent a single burst request: the later four waited for replies without
    // asking again.
    EXPECT_EQ(ecu->bursts.size(), 1u);
    EXPECT_EQ(readAll(s, size, 3000), ecu->files[12].bytes);
    EXPECT_EQ(ecu->singleReads, (std::vector<std::uint32_t>{0, 1, 2}));
    // The count is still 1 after the whole file was read, so success with single blocks does not
    // bring the bursts back.
    EXPECT_EQ(ecu->bursts.size(), 1u);
}

TEST(ZEthernetFileIStreamBlocks, AShortBlockIsAnErrorAndIsAskedForAgain)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(12, 5000, 2048);
    ecu->onBurst = [](std::deque<std::vector<std::uint8_t>>& b) { b.clear(); };
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    std::vector<std::uint8_t> buf(5000);
    std::uint32_t got = 0;
    // Five reads without a reply put the stream into single-block mode, which the rest of the test
    // needs.
    for (int i = 0; i < 5; ++i)
        s.read(buf.data(), 10, got, go);
    // Block 1 comes back once with 1024 of its 2048 bytes. That costs the one retry allowed below,
    // and the block is asked again from its index while block 0 is not.
    ecu->shortBlocks[1] = 1;
    EXPECT_EQ(readAll(s, size, 5000, 1), ecu->files[12].bytes);
    EXPECT_EQ(ecu->singleReads, (std::vector<std::uint32_t>{0, 1, 1, 2}));
}

TEST(ZEthernetFileIStreamRead, StoppingAnswersStoppedAndKeepsWhatCame)
{
    for (bool blocks : {false, true}) {
        SCOPED_TRACE(blocks);
        auto ecu = std::make_shared<MemoryEcu>();
        ecu->addFile(12, 512 * 40, 512);
        ZEthernetPortFileIStream s(ecu, 12);
        korr::PortCanRunCheckerAlways go;
        std::uint64_t size = 0;
        ASSERT_EQ(s.open(size, go), 0u);
        std::vector<std::uint8_t> buf(512 * 40);
        std::uint32_t got = 0;
        if (blocks) {
            ecu->onBurst = [](std::deque<std::vector<std::uint8_t>>& b) { b.clear(); };
            for (int i = 0; i < 5; ++i)
                s.read(buf.data(), 1, got, go);
            ASSERT_EQ(s.mode(), ZEthernetPortFileIStream::BlockByBlock);
        }
        // The two modes get different allowances; in both, the stop falls after some data has come
        // and before all 40 blocks have.
        StopAfter three(blocks ? 3 : 30);
        EXPECT_EQ(s.read(buf.data(), 512 * 40, got, three), ecuerror::kAborted);
        EXPECT_GT(got, 0u);
        EXPECT_LT(got, 512u * 40);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + got, ecu->files[12].bytes.begin()));
    }
}

TEST(ZEthernetFileIStreamSeek, StartsTheFirstBurstAtThePositionAndIsRefusedOnceReadingChose)
{
    auto ecu = std::make_shared<MemoryEcu>();
    ecu->addFile(12, 512 * 40, 512);
    ZEthernetPortFileIStream s(ecu, 12);
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 0;
    ASSERT_EQ(s.open(size, go), 0u);
    ASSERT_EQ(s.seek(512 * 5 + 100, go), 0u);
    const auto rest = readAll(s, size - (512 * 5 + 100));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), ecu->files[12].bytes.begin() + 512 * 5 + 100,
                           ecu->files[12].bytes.end()));
    EXPECT_EQ(rest.size(), size - (512 * 5 + 100));
    // Position 2660 lies 100 bytes into block 5. The burst asks for whole blocks from there, and
    // the stream leaves out the first 100 bytes.
    EXPECT_EQ(ecu->bursts.front(), (BurstRequest{5, 16, 512}));
    // Once a read has settled how blocks are fetched, even a seek to the start is refused.
    EXPECT_EQ(s.seek(0, go), ecuerror::kNotSupported);
    EXPECT_EQ(ZEthernetPortFileIStream(ecu, 12).seek(1, go), ecuerror::kInvalidResponse);
}

TEST(ZEthernetFileIStream, StatusComesFromTheEcuAndOnlyKindOneIsASetup)
{
    auto ecu = std::make_shared<MemoryEcu>();
    std::uint8_t status = 0;
    EXPECT_EQ(ZEthernetPortFileIStream(ecu, 3).status(status), 17u);
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(ZEthernetPortFileIStream(ecu, 1).isSetup());
    EXPECT_FALSE(ZEthernetPortFileIStream(ecu, 2).isSetup());
}

TEST(ZEthernetLogAndSetupIStream, IsTheHeaderThenTheLogThenTheSetup)
{
    struct Case
    {
        const char* name;
        std::size_t log0, log7;
        std::uint8_t chosen;
    };
    // The log of kind 7 exists in both cases, so the first case shows that kind 0 is preferred and
    // the second that kind 7 replaces it when kind 0 is empty.
    const Case cases[] = {
        {"log", 3000, 700, 0},
        {"alternative log", 0, 700, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ecu = std::make_shared<MemoryEcu>();
        if (c.log0)
            ecu->addFile(0, c.log0, 512);
        ecu->addFile(7, c.log7, 256);
        ecu->addFile(1, 1500, 512);
        ZEthernetPortLogAndSetupIStream s(ecu);
        korr::PortCanRunCheckerAlways go;
        std::uint64_t size = 0;
        ASSERT_EQ(s.open(size, go), 0u);
        const std::size_t logSize = ecu->files[c.chosen].bytes.size();
        EXPECT_EQ(size, 44 + logSize + 1500);
        // Calls of 333 bytes run across both joints, from the header into the log and from the log
        // into the setup.
        const auto all = readAll(s, size, 333);
        ASSERT_EQ(all.size(), size);
        const std::string signature(all.begin(), all.begin() + 23);
        EXPECT_EQ(signature, "ECU LOG AND SETUP 00v01");
        EXPECT_EQ(all[23], 0x1A);
        const auto le32 = [&](std::size_t at) {
            return std::uint32_t(all[at]) | std::uint32_t(all[at + 1]) << 8 |
                   std::uint32_t(all[at + 2]) << 16 | std::uint32_t(all[at + 3]) << 24;
        };
        EXPECT_EQ(le32(24), 44u);
        EXPECT_EQ(le32(28), 0u);
        EXPECT_EQ(le32(32), 1u);
        // Offset 24 holds the start of the log and this one the start of the setup: 3044 for the
        // log of 3000 bytes, 744 for the one of 700.
        EXPECT_EQ(le32(36), 44u + logSize);
        EXPECT_EQ(le32(40), 0u);
        EXPECT_TRUE(std::equal(all.begin() + 44, all.begin() + 44 + std::ptrdiff_t(logSize),
                               ecu->files[c.chosen].bytes.begin()));
        EXPECT_TRUE(std::equal(all.begin() + 44 + std::ptrdiff_t(logSize), all.end(),
                               ecu->files[1].bytes.begin()));
        std::uint8_t status = 0;
        EXPECT_EQ(s.status(status), 17u);
        // The status asked for is that of kind 1, the setup, whichever log was chosen.
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(s.isSetup());
        EXPECT_EQ(s.seek(0, go), ecuerror::kNotSupported);
    }
}

TEST(ZEthernetLogAndSetupIStream, NoLogNoSetupOrNoOpen)
{
    korr::PortCanRunCheckerAlways go;
    std::uint64_t size = 7;
    std::uint8_t b[8];
    std::uint32_t got = 0;

    auto noLog = std::make_shared<MemoryEcu>();
    noLog->addFile(1, 100, 64);
    // Without a log, open fails. Without a setup, below, it succeeds with size 0, and the error
    // comes at the first read.
    EXPECT_EQ(ZEthernetPortLogAndSetupIStream(noLog).open(size, go), ecuerror::kNothingToDownload);

    auto noSetup = std::make_shared<MemoryEcu>();
    noSetup->addFile(0, 3000, 512);
    ZEthernetPortLogAndSetupIStream empty(noSetup);
    EXPECT_EQ(empty.open(size, go), 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(empty.read(b, 8, got, go), ecuerror::kUnspecified);
    EXPECT_EQ(got, 0u);

    EXPECT_EQ(ZEthernetPortLogAndSetupIStream(noSetup).read(b, 8, got, go), ecuerror::kUnspecified);
}

TEST(ZEthernetFileOStream, BlocksAreTheSameWhateverTheSizesOfTheCalls)
{
    // The sizes cover the whole file in one call, part of a block, exactly one block, single
    // bytes, and more than one block.
    for (std::uint32_t call : {5000u, 100u, 2048u, 1u, 3000u}) {
        SCOPED_TRACE(call);
        auto ecu = std::make_shared<MemoryEcu>();
        ecu->addFile(5, 5000, 2048);
        const auto& bytes = ecu->files[5].bytes;
        ZEthernetPortFileOStream s(ecu, 5);
        korr::PortCanRunCheckerAlways go;
        std::uint32_t blockSize = 0;
        ASSERT_EQ(s.open(5000, blockSize, go), 0u);
        EXPECT_EQ(blockSize, 2048u);
        EXPECT_EQ(s.blockCount(), 3u);
        for (std::uint32_t at = 0; at < 5000;) {
            const std::uint32_t n = std::min(call, 5000 - at);
            std::uint32_t written = 0;
            ASSERT_EQ(s.write(bytes.data() + at, n, written, go), 0u);
            ASSERT_EQ(written, n);
            at += n;
            // A block goes only once it is full, or the file is complete.
            EXPECT_EQ(ecu->written.size(), at == 5000 ? 5000u : at / 2048 * 2048);
        }
        EXPECT_EQ(ecu->writtenBlocks, (std::vector<std::uint32_t>{2048, 2048, 904}));
        EXPECT_EQ(ecu->written, bytes);
        EXPECT_EQ(s.close(go), 0u);
        // Closing twice is allowed, and the ECU is told of the end just once, as the single flag
        // shows.
        EXPECT_EQ(s.close(go), 0u);
        EXPECT_EQ(ecu->endFlags, std::vector<std::uint8_t>{1});
    }
}

TEST(ZEthernetFileOStream, AFailedBlockIsOfferedAgainWithoutLosingOrRepeatingBytes)
{
    for (std::uint32_t call : {5000u, 100u}) {
        SCOPED_TRACE(call);
        auto ecu = std::make_shared<MemoryEcu>();
        ecu->addFile(5, 5000, 2048);
        // The second block is refused once, after the first was accepted.
        ecu->failWriteAt = 1;
        const auto& bytes = ecu->files[5].bytes;
        ZEthernetPortFileOStream s(ecu, 5);
        korr::PortCanRunCheckerAlways go;
        std::uint32_t blockSize = 0;
        ASSERT_EQ(s.open(5000, blockSize, go), 0u);
        int failures = 0;
        for (std::uint32_t at = 0; at < 5000;) {
            std::uint32_t written = 0;
            // The caller offers again what was not taken, as the comms engine does.
            if (s.write(bytes.data() + at, std::min(call, 5000 - at), written, go) != 0)
                ++failures;
            // The count is added after a failed call too. If it were too low, bytes would be sent
            // twice, and if too high, some would be lost; the comparison below catches both.
            at += written;
        }
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(ecu->written, bytes);
    }
}

TEST(ZEthernetFileOStream, RefusalsAndEnds)
{
    korr::PortCanRunCheckerAlways go;
    std::uint32_t blockSize = 9;
    std::uint32_t written = 0;
    const std::uint8_t b[4] = {1, 2, 3, 4};

    auto zero = std::make_shared<MemoryEcu>();
    zero->writeBlockSize = 0;
    ZEthernetPortFileOStream z(zero, 6);
    EXPECT_EQ(z.open(100, blockSize, go), ecuerror::kInvalidResponse);
    EXPECT_EQ(blockSize, 0u);
    // A failed open leaves the stream unopened: writing is refused, and cancel succeeds without
    // sending an end to the ECU.
    EXPECT_EQ(z.write(b, 4, written, go), ecuerror::kUnspecified);
    EXPECT_EQ(z.cancel(go), 0u);
    EXPECT_TRUE(zero->endFlags.empty());

    auto ecu = std::make_shared<MemoryEcu>();
    ecu->writeBlockSize = 4;
    ZEthernetPortCoProFirmwareOStream fw(ecu);
    EXPECT_EQ(fw.kind(), 2);
    ASSERT_EQ(fw.open(6, blockSize, go), 0u);
    EXPECT_EQ(fw.write(b, 4, written, go), 0u);
    // Of the six announced bytes four are sent, so this call takes two, sends them as the short
    // last block and then refuses the rest.
    EXPECT_EQ(fw.write(b, 4, written, go), ecuerror::kInvalidResponse); // 2 more than announced
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(ecu->writtenBlocks, (std::vector<std::uint32_t>{4, 2}));
    EXPECT_EQ(fw.cancel(go), 0u);
    EXPECT_EQ(ecu->endFlags, std::vector<std::uint8_t>{0});

    StopAfter none(0);
    // The same stream can be opened again after a cancel. The checker then stops the write before
    // any byte is taken.
    ASSERT_EQ(fw.open(6, blockSize, go), 0u);
    EXPECT_EQ(fw.write(b, 4, written, none), ecuerror::kAborted);
    EXPECT_EQ(written, 0u);
}
