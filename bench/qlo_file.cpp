// PC logs (".qlo"), each beside its baseline in one run:
// - opening a generated log of about 200 MB with 500 channels to its channel
//   list (the file reader's open: directory, channel headers, data entries,
//   markers, texts and end time) beside a plain read of the same file, and
//   beside the same open reading every chain link it passes one at a time,
//   and beside two floors of any open that finds the end time: the data
//   entries' chains walked to their last blocks over an in-memory copy of
//   the file (the walk alone), and a word read from every page of a fresh
//   mapping of the file in file order (what reaching every block through a
//   view costs, as the walks' links are spread over every page);
// - 10 M samples through readSamples (with and without their times) beside
//   a plain read of the same file and a floor (the file read in order, the
//   records spread into the same arrays by a plain loop);
// - random backward seeks of a channel with the compound-file readers' block
//   index and without it (each move back walking the chain from the first
//   block), on the 10 M sample log and on a channel of the 500-channel log.
// The logs are generated once into a temporary folder (in $TMPDIR, else
// /tmp) that is removed at exit, and copied there: every benchmark reads
// the copies; reads find them in the page cache, as a log
// viewer usually does. Times are wall times. At the end the ratios and the
// aims are printed.
#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/RecordSpreading.h"
#include "analysis/logs/testsupport/QloGenerator.h"
#include "bench/RatioReporter.h"
#include "core/foundation/compression/CompoundFile.h"
#include "core/foundation/streams/Stream.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using korr::testing::pathText;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChannels = 500;
constexpr std::uint64_t kSamplesPerChannel = 64000; // about 200 MB in all
constexpr std::uint64_t kManySamples = 10000000;

fs::path scratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path();
}

// The generated logs, written on first use, removed with their folder at exit.
struct Logs
{
    fs::path folder;
    fs::path large;  // 500 channels
    fs::path single; // one channel of 10 M samples
    std::uint64_t largeSize = 0;
    std::uint64_t singleSize = 0;

    Logs()
    {
        folder = scratchFolder() / ("bench_qlo_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        large = folder / "large.qlo";
        single = folder / "single.qlo";

        lumo::test::QloGeneratorOptions options;
        options.seed = 200;
        options.channels = kChannels;
        options.samples = kSamplesPerChannel;
        options.unclosedChannel = false;
        lumo::test::QloGeneratedLog log = lumo::test::generateQlo(options);
        if (!lumo::test::writeQlo(log, pathText(folder / "written.qlo")))
            std::fprintf(stderr, "the 500-channel log could not be written\n");
        settle(folder / "written.qlo", large);
        largeSize = fs::file_size(large);

        options.seed = 10;
        options.channels = 1; // milliseconds, 2-byte offsets, 2-byte values
        options.samples = kManySamples;
        options.extras = false;
        log = lumo::test::generateQlo(options);
        if (!lumo::test::writeQlo(log, pathText(folder / "written.qlo")))
            std::fprintf(stderr, "the 10 M sample log could not be written\n");
        settle(folder / "written.qlo", single);
        singleSize = fs::file_size(single);
        std::fprintf(stderr, "logs: %.1f MB with %zu channels, %.1f MB with %llu samples\n",
                     largeSize / 1e6, kChannels, singleSize / 1e6,
                     static_cast<unsigned long long>(kManySamples));
    }
    // The benchmarks read a copy of the file just written: the written
    // file's pages read back more slowly than a copy's, which would slow
    // the plain read and the readers alike.
    static void settle(const fs::path& written, const fs::path& path)
    {
        std::error_code ec;
        fs::copy_file(written, path, fs::copy_options::overwrite_existing, ec);
        if (ec)
            std::fprintf(stderr, "the log could not be copied: %s\n", ec.message().c_str());
        fs::remove(written, ec);
    }
    ~Logs()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Logs& logs()
{
    static Logs files;
    return files;
}

std::uint64_t plainRead(const fs::path& path)
{
    std::vector<std::uint8_t> buffer(64 * 1024);
    korr::TFileStream in(pathText(path), korr::TFileStream::ModeOpenRead);
    std::uint64_t total = 0;
    for (;;) {
        const long n =
            in.handle().readSome(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (n <= 0)
            break;
        total += static_cast<std::uint64_t>(n);
        benchmark::DoNotOptimize(buffer.data());
    }
    return total;
}

void BM_PlainReadOfTheLargeLog(benchmark::State& state)
{
    const fs::path path = logs().large;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRead(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * logs().largeSize));
}

void BM_OpenLargeLogToChannelList(benchmark::State& state)
{
    const fs::path path = logs().large;
    std::size_t channels = 0;
    for (auto _ : state) {
        lumo::QloFileReader reader;
        if (!reader.open(pathText(path)))
            state.SkipWithError("open failed");
        channels = reader.channelCount();
        benchmark::DoNotOptimize(reader.endTime());
    }
    state.counters["channels"] = static_cast<double>(channels);
}

// The same open with the compound file's readers reading every link they
// pass on the way to a block, one read each: the baseline of the walks
// through the file's view.
void BM_OpenLargeLogReadingEachLink(benchmark::State& state)
{
    const fs::path path = logs().large;
    for (auto _ : state) {
        lumo::QloFileReader reader;
        reader.setReaderLinkView(false);
        if (!reader.open(pathText(path)))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(reader.endTime());
    }
}

// The part of the open that reads the directory and the channel headers
// (descriptions and block indexes), without the data entries and the end
// time, which follows every data entry's chain to its last block.
void BM_ReadLargeLogChannelHeaders(benchmark::State& state)
{
    const fs::path path = logs().large;
    std::size_t channels = 0;
    for (auto _ : state) {
        korr::CompoundFile file;
        if (!file.open(pathText(path)))
            state.SkipWithError("open failed");
        channels = 0;
        for (std::size_t i = 0; i < file.streamCount(); ++i) {
            const std::string name = file.streamName(i);
            if (!lumo::isQloHeaderEntryName(name))
                continue;
            lumo::QloChannelHeader header(static_cast<std::uint32_t>(channels));
            channels += header.read(file, name) ? 1 : 0;
        }
    }
    state.counters["channels"] = static_cast<double>(channels);
}

std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The data entries of a compound file held in memory: first block, length
// and block size, read from its directory by the layout CompoundFile.h
// gives.
struct ChainStart
{
    std::uint64_t firstBlock;
    std::uint64_t length;
    std::uint32_t blockSize;
};

std::vector<ChainStart> dataChains(const std::vector<std::uint8_t>& file)
{
    constexpr std::uint32_t kDirectoryBlock = korr::CompoundFile::kDirectoryBlockSize;
    std::vector<std::uint8_t> directory;
    for (std::uint64_t block = 0;;) {
        directory.insert(directory.end(), file.begin() + block + 8,
                         file.begin() + block + kDirectoryBlock);
        block = load64(file.data() + block);
        if (block == 0 || block + kDirectoryBlock > file.size())
            break;
    }
    std::vector<ChainStart> chains;
    const std::uint64_t length = load64(directory.data());
    for (std::size_t at = 54; at + 44 <= length;) {
        std::uint32_t recordSize, nameLength;
        std::memcpy(&recordSize, directory.data() + at + 36, 4);
        std::memcpy(&nameLength, directory.data() + at + 40, 4);
        const std::string name(reinterpret_cast<const char*>(directory.data() + at + 44),
                               nameLength);
        ChainStart chain{load64(directory.data() + at), load64(directory.data() + at + 8), 0};
        std::memcpy(&chain.blockSize, directory.data() + at + 32, 4);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, lumo::kQloDataExtension) == 0)
            chains.push_back(chain);
        at += 40 + recordSize;
    }
    return chains;
}

// Floor: every data entry's chain followed to the block of its last byte
// over a copy of the file in memory (read before the timing), as the open's
// end time does through the file's view, without the view's page faults.
void BM_FloorWalkChainsInMemory(benchmark::State& state)
{
    std::vector<std::uint8_t> file(logs().largeSize);
    {
        std::FILE* in = std::fopen(logs().large.c_str(), "rb");
        if (!in || std::fread(file.data(), 1, file.size(), in) != file.size())
            state.SkipWithError("the copy could not be read");
        if (in)
            std::fclose(in);
    }
    const std::vector<ChainStart> chains = dataChains(file);
    std::uint64_t blocks = 0;
    struct Walk
    {
        std::uint64_t block;
        std::uint64_t left; // links to follow
    };
    std::vector<Walk> walks;
    for (auto _ : state) {
        // All chains in step, one link of each in turn, as the open walks
        // them.
        walks.clear();
        for (const ChainStart& chain : chains)
            if (chain.length > 0)
                walks.push_back({chain.firstBlock, (chain.length - 1) / (chain.blockSize - 8)});
        blocks = 0;
        for (bool more = true; more;) {
            more = false;
            for (Walk& walk : walks) {
                if (walk.left == 0 || walk.block + 8 > file.size())
                    continue;
                walk.block = load64(file.data() + walk.block);
                --walk.left;
                ++blocks;
                more = true;
            }
        }
        benchmark::DoNotOptimize(walks.data());
    }
    state.counters["chains"] = static_cast<double>(chains.size());
    state.counters["links"] = static_cast<double>(blocks);
}

// Floor: the first word of every page of the file read through a fresh
// read-only mapping, in file order, and the mapping removed.
void BM_FloorTouchEveryPageOfAFreshView(benchmark::State& state)
{
    const int fd = ::open(logs().large.c_str(), O_RDONLY);
    const std::size_t size = static_cast<std::size_t>(logs().largeSize);
    for (auto _ : state) {
        void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            state.SkipWithError("no view");
            break;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(view);
        std::uint64_t sum = 0;
        for (std::size_t at = 0; at + 8 <= size; at += 4096)
            sum += load64(bytes + at);
        benchmark::DoNotOptimize(sum);
        ::munmap(view, size);
    }
    if (fd >= 0)
        ::close(fd);
}

void BM_PlainReadOfTheSampleLog(benchmark::State& state)
{
    const fs::path path = logs().single;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRead(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * logs().singleSize));
}

void BM_ReadSamples(benchmark::State& state)
{
    const bool withTimes = state.range(0) != 0;
    lumo::QloFileReader reader;
    if (!reader.open(pathText(logs().single)) || reader.channelCount() != 1) {
        state.SkipWithError("open failed");
        return;
    }
    lumo::QloReaderStream& stream = reader.channel(0);
    std::vector<std::uint16_t> values(4096);
    std::vector<std::uint64_t> times(4096);
    std::uint64_t total = 0;
    for (auto _ : state) {
        stream.seekByte(0);
        total = 0;
        while (std::uint32_t n =
                   stream.readSamples2(values.data(), withTimes ? times.data() : nullptr, 4096))
            total += n;
        benchmark::DoNotOptimize(values.data());
    }
    if (total != kManySamples)
        state.SkipWithError("not every sample read");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

// The records of a 2-byte offset and a 2-byte value of a floor's piece
// spread into values and, when `times` is given, times base + offset x
// rate: the reader's own vector step (what any read of these records must
// do), then the rest one at a time.
void spreadRecords(const std::uint8_t* p, std::size_t n, std::uint16_t* values,
                   std::uint64_t* times, std::uint64_t baseTime, std::uint64_t rate)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    k = lumo::spreadOffsetAndValue2(p, static_cast<std::uint32_t>(n),
                                    reinterpret_cast<std::uint8_t*>(values), times, baseTime, rate);
#endif
    for (p += k * 4; k < n; ++k, p += 4) {
        std::uint16_t offset, value;
        std::memcpy(&offset, p, 2);
        std::memcpy(&value, p + 2, 2);
        values[k] = value;
        if (times)
            times[k] = baseTime + offset * rate;
    }
}

// A floor of readSamples2 over the 10 M sample log, a plain loop doing less
// than any read can: the file's bytes read in order by read() in pieces of
// 256 KiB (no finding of blocks, no checks), each record spread into the
// same arrays of 4096 values and, with times, 4096 times in microseconds (a
// multiplication each), written once, in the widest vector registers the
// processor has.
void BM_ReadSamplesFloor(benchmark::State& state)
{
    const bool withTimes = state.range(0) != 0;
    const int fd = ::open(logs().single.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("the file does not open");
        return;
    }
    constexpr std::size_t kPiece = 256 * 1024; // 16 requests of 4096 records
    std::vector<std::uint8_t> piece(kPiece);
    std::vector<std::uint16_t> values(4096);
    std::vector<std::uint64_t> times(4096);
    std::uint64_t records = 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        records = 0;
        for (;;) {
            const ssize_t got = ::read(fd, piece.data(), piece.size());
            if (got <= 0)
                break;
            const std::size_t inPiece = static_cast<std::size_t>(got) / 4;
            for (std::size_t from = 0; from < inPiece && records < kManySamples; from += 4096) {
                const std::size_t n = std::min<std::size_t>(
                    {4096, inPiece - from, static_cast<std::size_t>(kManySamples - records)});
                const std::uint8_t* p = piece.data() + from * 4;
                std::uint64_t* t = withTimes ? times.data() : nullptr;
                const std::uint64_t base = records * 1000;
                spreadRecords(p, n, values.data(), t, base, 1000);
                records += n;
                benchmark::DoNotOptimize(values.data());
                benchmark::DoNotOptimize(times.data());
            }
        }
    }
    ::close(fd);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}

// Seeks by byte to random samples, each before the one before (from the top
// again when near the start), reading one sample at each.
void BM_BackwardSeeks(benchmark::State& state)
{
    const bool index = state.range(0) != 0;
    const bool large = state.range(1) != 0;
    lumo::QloFileReader reader;
    reader.setReaderBlockIndex(index);
    if (!reader.open(pathText(large ? logs().large : logs().single))) {
        state.SkipWithError("open failed");
        return;
    }
    lumo::QloReaderStream& stream = reader.channel(0);
    const std::uint64_t count = stream.header().sampleCount();
    std::mt19937_64 random(3);
    std::uint64_t sample = count;
    std::uint64_t value;
    for (auto _ : state) {
        if (sample < count / 16)
            sample = count;
        sample = random() % sample;
        if (!stream.seekByte(sample * stream.recordSize()) ||
            stream.readSamples8(&value, nullptr, 1) != 1) {
            state.SkipWithError("seek failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void printAim(const char* what, double value, const char* unit, double aim)
{
    std::printf("  %-58s %10.4f %-2s aim < %-8g %s\n", what, value, unit, aim,
                value < aim ? "met" : "missed");
}

} // namespace

BENCHMARK(BM_PlainReadOfTheLargeLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenLargeLogToChannelList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_OpenLargeLogReadingEachLink)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_ReadLargeLogChannelHeaders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_FloorWalkChainsInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FloorTouchEveryPageOfAFreshView)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_PlainReadOfTheSampleLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadSamples)
    ->ArgName("times")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_ReadSamplesFloor)
    ->ArgName("times")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_BackwardSeeks)
    ->ArgNames({"index", "large"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(0.5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    logs();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    auto has = [&s](const char* name) { return s.count(name) != 0; };
    std::printf("\nRatios and aims:\n");
    if (has("BM_OpenLargeLogToChannelList/iterations:5/real_time") &&
        has("BM_PlainReadOfTheLargeLog/iterations:5/real_time")) {
        const double open = s["BM_OpenLargeLogToChannelList/iterations:5/real_time"];
        const double plain = s["BM_PlainReadOfTheLargeLog/iterations:5/real_time"];
        printAim("open 500-channel log to its channel list", open, "s", 0.2);
        printAim("open / plain read of the file", open / plain, "", 0.25);
        const char* headers = "BM_ReadLargeLogChannelHeaders/iterations:5/real_time";
        const char* eachLink = "BM_OpenLargeLogReadingEachLink/iterations:5/real_time";
        if (has(eachLink))
            std::printf("  open %.4f s, reading each link %.4f s: %.2f of it\n", open, s[eachLink],
                        open / s[eachLink]);
        if (has(headers))
            std::printf("  of the open: %.4f s directory and channel headers, %.4f s data "
                        "entries and end time\n",
                        s[headers], open - s[headers]);
        const char* walk = "BM_FloorWalkChainsInMemory/iterations:5/real_time";
        const char* touch = "BM_FloorTouchEveryPageOfAFreshView/iterations:5/real_time";
        if (has(walk) && has(touch))
            std::printf("  floors: the chains walked in memory %.4f s (%.2fx the plain read), "
                        "every page of a fresh view touched %.4f s (%.2fx)\n",
                        s[walk], s[walk] / plain, s[touch], s[touch] / plain);
    }
    const char* plainSamples = "BM_PlainReadOfTheSampleLog/iterations:5/real_time";
    for (const char* times : {"0", "1"}) {
        const std::string read =
            std::string("BM_ReadSamples/times:") + times + "/iterations:5/real_time";
        const std::string floor =
            std::string("BM_ReadSamplesFloor/times:") + times + "/iterations:5/real_time";
        if (!has(read.c_str()) || !has(plainSamples))
            continue;
        const std::string what = std::string("10 M samples ") +
                                 (*times == '1' ? "with times" : "without times") +
                                 " / plain read of the file";
        printAim(what.c_str(), s[read] / s[plainSamples], "", 2.0);
        if (has(floor.c_str()))
            std::printf(
                "    floor: the file read in order, the records spread into the same arrays "
                "%.2f ms (%.2fx the plain read); the read takes %.2fx the floor\n",
                s[floor] * 1e3, s[floor] / s[plainSamples], s[read] / s[floor]);
    }
    for (const char* file : {"0", "1"}) {
        const std::string with =
            std::string("BM_BackwardSeeks/index:1/large:") + file + "/min_time:0.500/real_time";
        const std::string without =
            std::string("BM_BackwardSeeks/index:0/large:") + file + "/min_time:0.500/real_time";
        if (has(with.c_str()) && has(without.c_str()))
            std::printf("  backward seek (%s): %.1f us with the block index, %.1f us "
                        "without, %.0fx faster\n",
                        *file == '1' ? "500-channel log" : "10 M sample log", s[with] * 1e6,
                        s[without] * 1e6, s[without] / s[with]);
    }
    return 0;
}
