// The structured store beside plain sequential file I/O of the same bytes.
//
// Small items: 1,000,000 items (1000 groups of 1000) with a 32-bit and a double
// value each are built, saved, reopened and read back; the baseline writes the
// same values as packed records, flushes, and reads them back.
// Data blocks: blocks inserted from memory, saved, reopened streamed and read
// back through value handles; the baseline writes and reads the same blocks.
// Both sides flush their file to disk and replace the target by rename.
//
// The default run uses 64 MiB of blocks. --zephrin5_large adds the 1 GiB case
// and a measure of what opening that store costs in memory. Files go to $TMPDIR.
#include "platform/zephrin5/Zephrin5.h"
#include "platform/fileio/FileIo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Together these give item numbers from 0 to 999,999, computed as group * 1000 + index.
constexpr std::uint32_t kGroups = 1000;
constexpr std::uint32_t kPerGroup = 1000;
// The largest single block. Bigger totals are split into blocks of this size, which also fits the
// 32-bit count that readFully() is given.
constexpr std::uint64_t kBlockSize = 64ull << 20;

fs::path benchFile(const std::string& name)
{
    return fs::temp_directory_path() / name;
}

// Widens each byte to one code unit without decoding, so the text has to be ASCII.
std::u16string u16(const std::string& text)
{
    return {text.begin(), text.end()};
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sums of milliseconds over all iterations, turned into means by report(). A phase that a
// benchmark never adds to is reported as 0.
struct Phases
{
    double build = 0, save = 0, open = 0, read = 0;
    void report(benchmark::State& state) const
    {
        // Valid only after the benchmark loop, when the iteration count matches the sums.
        double n = static_cast<double>(state.iterations());
        state.counters["build_ms"] = build / n;
        state.counters["save_ms"] = save / n;
        state.counters["open_ms"] = open / n;
        state.counters["read_ms"] = read / n;
    }
};

// Holds one reference to a session from construction to destruction, so the scope of the variable
// decides when the store is let go. The conversion lets it be passed straight to the ZP5 calls.
class Session
{
public:
    Session() : s_(ZP5_newSession()) { ZP5_addRefCount(s_); }
    ~Session() { ZP5_remRefCount(s_); }
    operator ZP5_Session*() const { return s_; }

private:
    ZP5_Session* s_;
};

bool saveStore(ZP5_Session* session, const fs::path& path)
{
    // `io.path` points into this string, so it has to be a named variable that lives until the
    // call returns.
    std::u16string p = u16(path.string());
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_PATH;
    io.path = p.c_str();
    return ZP5_save(session, &io) == ZP5_OK;
}

bool openStore(ZP5_Session* session, const fs::path& path, std::uint32_t flags)
{
    std::u16string p = u16(path.string());
    ZP5_IoOptions io{};
    // The caller's flags are added to the path flag: 0 for the small items, ZP5_IO_STREAMED for
    // the data blocks.
    io.flags = ZP5_IO_PATH | flags;
    io.path = p.c_str();
    return ZP5_open(session, &io) == ZP5_OK;
}

// The baseline's save: a new file beside the target, written, flushed and
// renamed over it, as the store does.
bool writePlain(const fs::path& path, const std::vector<const std::uint8_t*>& parts,
                const std::vector<std::uint64_t>& sizes)
{
    using namespace korr::platform;
    // The temporary name lies in the target's own directory, which keeps the rename within one
    // file system.
    fs::path temp = path.string() + ".tmp";
    int fd = openFile(temp.string(), {false, true, Creation::CreateAlways, true});
    if (fd < 0)
        return false;
    bool ok = true;
    // `sizes` needs an entry for each part. Parts go out in steps of at most 1 GiB so that the
    // count fits 32 bits: 2.5 GiB would take three writes of 1, 1 and 0.5 GiB. A short write
    // clears `ok` and ends both loops.
    for (std::size_t i = 0; ok && i < parts.size(); ++i)
        for (std::uint64_t done = 0; ok && done < sizes[i];) {
            auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(sizes[i] - done, 1u << 30));
            ok = writeFully(fd, parts[i] + done, n) == static_cast<long>(n);
            done += n;
        }
    // The flush comes before the rename, so that the data is on disk before the target's name
    // refers to it. After a failed write it is skipped.
    ok = ok && flushFile(fd);
    closeFile(fd);
    std::error_code ec;
    fs::rename(temp, path, ec);
    return ok && !ec;
}

bool readPlain(const fs::path& path, std::uint8_t* out, std::uint64_t size)
{
    using namespace korr::platform;
    int fd = openFile(path.string(), {true, false, Creation::OpenExisting, true});
    if (fd < 0)
        return false;
    bool ok = true;
    // Reads exactly `size` bytes into `out`, which must have room for them. A file that ends
    // sooner makes a read come up short, and the result is false.
    for (std::uint64_t done = 0; ok && done < size;) {
        auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(size - done, 1u << 30));
        ok = readFully(fd, out + done, n) == static_cast<long>(n);
        done += n;
    }
    closeFile(fd);
    return ok;
}

// ---- 1,000,000 small items ----

void BM_SmallItems_Store(benchmark::State& state)
{
    fs::path path = benchFile("bench-zephrin5-items.zp5");
    Phases phases;
    for (auto _ : state) {
        auto start = Clock::now();
        // Stays alive until the end of the iteration, next to the reopened session. Releasing the
        // two falls after the last phase and is in none of the four counters.
        Session out;
        ZP5_Item* root = ZP5_getRoot(out);
        // All 1000 groups are appended in one call and then fetched by index; the items inside
        // each group are made the same way.
        ZP5_appendItems(root, 10, kGroups);
        for (std::uint32_t g = 0; g < kGroups; ++g) {
            ZP5_Item* group = ZP5_getItem(root, 10, g);
            ZP5_appendItems(group, 11, kPerGroup);
            for (std::uint32_t i = 0; i < kPerGroup; ++i) {
                ZP5_Item* item = ZP5_getItem(group, 11, i);
                // Group 2, index 5 gives number 2005 and value 1002.5. Both are exact in a double.
                std::uint32_t number = g * kPerGroup + i;
                double value = number * 0.5;
                // The ids 1 and 2 and the sizes 4 and 8 are what the read loop below asks for;
                // change them in both places.
                ZP5_setValue(item, 1, &number, 4);
                ZP5_setValue(item, 2, &value, 8);
            }
        }
        phases.build += msSince(start);
        start = Clock::now();
        if (!saveStore(out, path))
            state.SkipWithError("save failed");
        phases.save += msSince(start);

        start = Clock::now();
        Session in;
        if (!openStore(in, path, 0))
            state.SkipWithError("open failed");
        phases.open += msSince(start);
        start = Clock::now();
        double sum = 0;
        ZP5_Item* readRoot = ZP5_getRoot(in);
        for (std::uint32_t g = 0; g < kGroups; ++g) {
            ZP5_Item* group = ZP5_getItem(readRoot, 10, g);
            for (std::uint32_t i = 0; i < kPerGroup; ++i) {
                ZP5_Item* item = ZP5_getItem(group, 11, i);
                std::uint32_t number = 0;
                double value = 0;
                // The call returns the number of bytes it delivered, so an item counts towards the
                // sum only if both values came back whole.
                if (ZP5_getValue(item, 1, &number, 4) == 4 && ZP5_getValue(item, 2, &value, 8) == 8)
                    sum += number + value;
            }
        }
        benchmark::DoNotOptimize(sum);
        phases.read += msSince(start);
    }
    phases.report(state);
    fs::remove(path);
}
// Real time, because waiting for the disk uses no processor time and would otherwise be missing.
// The count is fixed at 3, so the counters are means of three rounds.
BENCHMARK(BM_SmallItems_Store)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SmallItems_PlainIo(benchmark::State& state)
{
#pragma pack(push, 1)
    // 4 + 4 + 8 = 16 bytes without padding, so the file holds 16,000,000 bytes and can be read
    // back straight into an array of records.
    struct Record
    {
        std::uint32_t group, number;
        double value;
    };
#pragma pack(pop)
    fs::path path = benchFile("bench-zephrin5-items.bin");
    const std::uint64_t bytes = std::uint64_t(kGroups) * kPerGroup * sizeof(Record);
    Phases phases;
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<Record> records;
        // Reserving keeps the build phase free of regrowing and copying the array.
        records.reserve(std::size_t(kGroups) * kPerGroup);
        for (std::uint32_t g = 0; g < kGroups; ++g)
            for (std::uint32_t i = 0; i < kPerGroup; ++i)
                records.push_back({g, g * kPerGroup + i, (g * kPerGroup + i) * 0.5});
        phases.build += msSince(start);
        start = Clock::now();
        if (!writePlain(path, {reinterpret_cast<const std::uint8_t*>(records.data())}, {bytes}))
            state.SkipWithError("write failed");
        phases.save += msSince(start);

        start = Clock::now();
        // Loading the whole file, including the allocation for it, counts as `open` here. The
        // `read` phase after it only walks memory.
        std::vector<Record> back(records.size());
        if (!readPlain(path, reinterpret_cast<std::uint8_t*>(back.data()), bytes))
            state.SkipWithError("read failed");
        phases.open += msSince(start);
        start = Clock::now();
        double sum = 0;
        // Adds up the same numbers and values as the store's read loop, so that both sides do
        // equal work on the data.
        for (const Record& r : back)
            sum += r.number + r.value;
        benchmark::DoNotOptimize(sum);
        phases.read += msSince(start);
    }
    phases.report(state);
    fs::remove(path);
}
BENCHMARK(BM_SmallItems_PlainIo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- data blocks ----

std::vector<std::uint8_t> blockContent(std::uint64_t size)
{
    // One 4-byte pseudo-random word at the start of every 64 bytes, the rest zero. The fixed start
    // value gives the same content in each run. `size` should be a multiple of 64, so that the
    // last word has room.
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < bytes.size(); i += 64) {
        x = x * 1103515245u + 12345u;
        std::memcpy(&bytes[i], &x, 4);
    }
    return bytes;
}

void BM_DataBlocks_Store(benchmark::State& state)
{
    // The argument is in MiB: 64 becomes 67,108,864 bytes.
    const std::uint64_t total = static_cast<std::uint64_t>(state.range(0)) << 20;
    const std::uint64_t blockSize = std::min(total, kBlockSize);
    // 64 MiB is one block and 1024 MiB are 16. The division drops a remainder, so an argument
    // above 64 has to be a multiple of 64, and 0 is not allowed.
    const std::uint64_t blocks = total / blockSize;
    const std::vector<std::uint8_t> content = blockContent(blockSize);
    std::vector<std::uint8_t> back(blockSize);
    fs::path path = benchFile("bench-zephrin5-blocks.stf");
    Phases phases;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            // This scope releases the written session before the store is reopened. The release
            // happens between two phases and is counted in neither.
            Session out;
            ZP5_Item* root = ZP5_getRoot(out);
            // One description of the same memory serves every insert, so all blocks have equal
            // content and `content` has to outlive the loop.
            ZP5_DataSource source{ZP5_DATA_MEMORY, blockSize, content.data(), nullptr};
            for (std::uint64_t b = 0; b < blocks; ++b) {
                ZP5_appendItems(root, 135, 1);
                // The last index addresses the item appended just above, whatever number of items
                // came before it.
                ZP5_insertData(ZP5_getItem(root, 135, ZP5_INDEX_LAST), &source, 0, 0);
            }
            phases.build += msSince(start);
            start = Clock::now();
            if (!saveStore(out, path))
                state.SkipWithError("save failed");
            phases.save += msSince(start);
        }
        start = Clock::now();
        Session in;
        if (!openStore(in, path, ZP5_IO_STREAMED))
            state.SkipWithError("open failed");
        phases.open += msSince(start);
        start = Clock::now();
        std::uint64_t check = 0;
        ZP5_Item* root = ZP5_getRoot(in);
        for (std::uint64_t b = 0; b < blocks; ++b) {
            // A handle is fetched for each block and the block is then read whole from offset 0
            // into the one reused buffer.
            ZP5_Value* value = ZP5_valueHandle(
                ZP5_getItem(root, 135, static_cast<std::uint32_t>(b)), ZP5_VID_DATA);
            if (ZP5_readValue(in, value, 0, back.data(), blockSize) != blockSize)
                state.SkipWithError("read failed");
            // Using a byte from each block makes the result depend on the data that was read.
            check += back[b % blockSize];
        }
        benchmark::DoNotOptimize(check);
        phases.read += msSince(start);
    }
    phases.report(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    fs::remove(path);
}

void BM_DataBlocks_PlainIo(benchmark::State& state)
{
    const std::uint64_t total = static_cast<std::uint64_t>(state.range(0)) << 20;
    const std::uint64_t blockSize = std::min(total, kBlockSize);
    const std::uint64_t blocks = total / blockSize;
    const std::vector<std::uint8_t> content = blockContent(blockSize);
    std::vector<std::uint8_t> back(blockSize);
    fs::path path = benchFile("bench-zephrin5-blocks.bin");
    Phases phases;
    for (auto _ : state) {
        // Written straight from the caller's memory: no copy like the store's insert.
        auto start = Clock::now();
        // Every part points to the same block, so a file of 1 GiB needs only 64 MiB of source
        // memory. There is no build step to time, and that counter stays 0.
        std::vector<const std::uint8_t*> parts(blocks, content.data());
        if (!writePlain(path, parts, std::vector<std::uint64_t>(blocks, blockSize)))
            state.SkipWithError("write failed");
        phases.save += msSince(start);
        start = Clock::now();
        using namespace korr::platform;
        // Only the opening of the file is timed as `open`. The blocks are read one by one below,
        // in the same steps as the store's side.
        int fd = openFile(path.string(), {true, false, Creation::OpenExisting, true});
        phases.open += msSince(start);
        start = Clock::now();
        std::uint64_t check = 0;
        for (std::uint64_t b = 0; b < blocks; ++b) {
            if (readFully(fd, back.data(), static_cast<std::uint32_t>(blockSize)) !=
                static_cast<long>(blockSize))
                state.SkipWithError("read failed");
            check += back[b % blockSize];
        }
        closeFile(fd);
        benchmark::DoNotOptimize(check);
        phases.read += msSince(start);
    }
    phases.report(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    fs::remove(path);
}

BENCHMARK(BM_DataBlocks_Store)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_DataBlocks_PlainIo)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Reads the second field of statm, the resident pages, and converts it to KiB for pages of 4 KiB.
// If the file can't be read the result stays 0.
long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// Opening a 1 GiB store reads its tree, not its data blocks.
void BM_DataBlocks_OpenOnly(benchmark::State& state)
{
    const std::uint64_t total = 1ull << 30;
    fs::path path = benchFile("bench-zephrin5-open.stf");
    {
        // The store is built and saved in a scope of its own, so that its session and the 64 MiB
        // source block are gone before memory is measured. 1 GiB makes 16 blocks.
        const std::vector<std::uint8_t> content = blockContent(kBlockSize);
        Session out;
        ZP5_DataSource source{ZP5_DATA_MEMORY, kBlockSize, content.data(), nullptr};
        for (std::uint64_t b = 0; b < total / kBlockSize; ++b) {
            ZP5_appendItems(ZP5_getRoot(out), 135, 1);
            ZP5_insertData(ZP5_getItem(ZP5_getRoot(out), 135, ZP5_INDEX_LAST), &source, 0, 0);
        }
        if (!saveStore(out, path))
            state.SkipWithError("save failed");
    }
    long growth = 0;
    for (auto _ : state) {
        // Taken before the session exists, so the cost of the session itself is included in the
        // growth.
        long before = residentKiB();
        Session in;
        if (!openStore(in, path, ZP5_IO_STREAMED))
            state.SkipWithError("open failed");
        // Keeps the largest growth of the three rounds. As it starts at 0, a round in which memory
        // shrinks does not show.
        growth = std::max(growth, residentKiB() - before);
    }
    state.counters["rss_growth_KiB"] = static_cast<double>(growth);
    fs::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    bool large = false;
    // The program's own switch is taken out here, and the library receives only the remaining
    // arguments.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zephrin5_large") == 0)
            large = true;
        else
            args.push_back(argv[i]);
    }
    if (large) {
        // Adds a 1024 MiB run under the same name as the 64 MiB one registered before main(). This
        // has to happen before the benchmarks are run. A single iteration keeps the time and disk
        // traffic bounded.
        benchmark::RegisterBenchmark("BM_DataBlocks_Store", BM_DataBlocks_Store)
            ->Arg(1024)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_DataBlocks_PlainIo", BM_DataBlocks_PlainIo)
            ->Arg(1024)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_DataBlocks_OpenOnly", BM_DataBlocks_OpenOnly)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    // Initialize() takes the count and the array by pointer and removes the options it recognises,
    // so both have to be modifiable variables.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
