// ITLog files, each beside its baseline in one run:
// - one column of a 120 MB file (20 channels, 1.5 M records) read through a
//   view (values and times, guarded windows of 1 MiB) beside a hand-strided
//   loop over windows of the same size of the same mapping, unguarded; both
//   count the windows they take;
// - 8 threads reading the column each through views of their own beside one
//   thread reading it, as throughput;
// - 1, 2, 4 and 8 threads reading the column through the ITLog data source
//   (read lock, a cached view per request), as throughput beside one;
// - opening the file (header, channels, time index) beside the record times
//   of the index read one seek and read at a time through the file stream,
//   and beside the floor: the file mapped afresh, the time words of the
//   index's records read from the mapping and the mapping removed.
// The file is generated once into a temporary folder (in $TMPDIR, else /tmp)
// that is removed at exit; reads find it in the page cache. Times are wall
// times. At the end the ratios and the aims are printed.
#include "analysis/logdata/LogDataSourceITLog.h"
#include "analysis/logs/ITLogFileReader.h"
#include "analysis/logs/ITLogView.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "bench/RatioReporter.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using korr::testing::pathText;

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kRecords = 1500000;
constexpr std::uint32_t kValueChannels = 18;
constexpr std::uint32_t kColumn = 5;
constexpr std::uint32_t kChunk = 4096;

fs::path scratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path();
}

struct Log
{
    fs::path folder;
    fs::path file;
    lumo::ITLogFileReader reader;
    korr::RCPtr<lumo::LogDataSourceITLog> source;

    Log()
    {
        folder = scratchFolder() / ("bench_itlog_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        file = folder / "log.itlog";
        lumo::test::ITLogGeneratorOptions options;
        options.records = kRecords;
        options.valueChannels = kValueChannels;
        options.timeHighAt = 0;
        options.timeLowAt = 1;
        lumo::test::ITLogGenerator(options).write(pathText(file));
        reader.open(pathText(file));
        source = new lumo::LogDataSourceITLog(nullptr, nullptr);
        if (!source->openFile(pathText(file), nullptr))
            std::fprintf(stderr, "the log does not open through the source\n");
    }
    ~Log()
    {
        reader.close();
        source.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Log& log()
{
    static Log instance;
    return instance;
}

// The whole column through a view; the windows it mapped.
std::uint64_t readColumn(lumo::ITLogView& view, lumo::SampleBlock& request)
{
    const std::uint64_t before = view.mapCount();
    view.seek(0);
    while (view.readSamples(kColumn, request) != 0)
        benchmark::DoNotOptimize(request.decoded.data());
    return view.mapCount() - before;
}

// A float read of kChunk samples with their times.
lumo::SampleBlock columnRequest()
{
    lumo::SampleBlock request;
    request.setLayout(lumo::FieldLayout{});
    request.resize(kChunk);
    request.times.resize(kChunk);
    return request;
}

void BM_ColumnThroughView(benchmark::State& state)
{
    lumo::ITLogView view;
    view.attach(log().reader);
    lumo::SampleBlock request = columnRequest();
    std::uint64_t remaps = 0;
    for (auto _ : state)
        remaps += readColumn(view, request);
    view.unmap();
    state.counters["remaps"] = double(remaps) / double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRecords));
}

// The baseline: the same values and times out of windows of the same
// mapping, by a loop that strides the records itself, unguarded.
void BM_HandStridedLoop(benchmark::State& state)
{
    lumo::ITLogFileReader& reader = log().reader;
    const std::uint32_t recordSize = reader.recordSize();
    const std::uint64_t granularity = reader.allocationGranularity();
    const std::uint64_t windowRecords = lumo::ITLogView::kMaxWindow / recordSize;
    std::vector<std::int64_t> times(kChunk);
    std::vector<double> values(kChunk);
    std::uint64_t remaps = 0;
    const std::uint8_t* base = nullptr;
    for (auto _ : state) {
        for (std::uint64_t first = 0; first < kRecords; first += windowRecords) {
            const std::uint64_t count = std::min(windowRecords, kRecords - first);
            const std::uint64_t start = reader.dataStart() + first * recordSize;
            const std::uint64_t offset = start - start % granularity;
            base = reader.mapView(base, offset, count * recordSize + (start - offset));
            ++remaps;
            const std::uint8_t* record = base + (start - offset);
            for (std::uint64_t r = 0; r < count; r += kChunk) {
                const std::uint64_t n = std::min<std::uint64_t>(kChunk, count - r);
                for (std::uint64_t k = 0; k < n; ++k, record += recordSize) {
                    float value;
                    std::uint32_t high, low;
                    std::memcpy(&value, record + kColumn * 4, 4);
                    std::memcpy(&high, record, 4);
                    std::memcpy(&low, record + 4, 4);
                    values[k] = value;
                    times[k] = static_cast<std::int64_t>(((std::uint64_t(high) << 32 | low) * 100) -
                                                         reader.firstTime());
                }
                benchmark::DoNotOptimize(values.data());
            }
        }
    }
    state.counters["remaps"] = double(remaps) / double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRecords));
}

// `threads` threads each read the whole column through a view of its own.
void BM_ThreadsReadOneFile(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    korr::CriticalSection lock;
    lumo::ITLogViewCache cache;
    for (auto _ : state) {
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&] {
                lumo::SampleBlock request = columnRequest();
                lumo::ITLogView* view = cache.acquire(lock);
                view->attach(log().reader);
                readColumn(*view, request);
                cache.release(view, lock);
            });
        }
        for (std::thread& thread : running)
            thread.join();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * threads * kRecords));
}

// `threads` threads each read the whole column through the data source.
void BM_ThreadsReadThroughSource(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    lumo::LogDataSourceITLog& source = *log().source;
    for (auto _ : state) {
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&] {
                lumo::SampleBlock request = columnRequest();
                std::int64_t next = 0;
                do {
                    request.firstIndex = next;
                } while (source.readSamples(kColumn, request, next) != 0);
                benchmark::DoNotOptimize(request.decoded.data());
            });
        }
        for (std::thread& thread : running)
            thread.join();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * threads * kRecords));
}

// Opens and closes the file: the header, the channels and the time index.
void BM_OpenLog(benchmark::State& state)
{
    const korr::String path = pathText(log().file);
    std::size_t entries = 0;
    for (auto _ : state) {
        lumo::ITLogFileReader reader;
        reader.open(path);
        entries = reader.timeIndex().size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["index"] = double(entries);
}

// The baseline of the open: the times of the index's records, each read by
// seeks and reads of the file stream.
void BM_IndexTimesByStreamReads(benchmark::State& state)
{
    lumo::ITLogFileReader& reader = log().reader;
    const std::uint64_t entries =
        std::min<std::uint64_t>(reader.recordCount(), lumo::ITLogFileReader::kTimeIndexEntries);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::uint64_t k = 0; k < entries; ++k)
            sum += reader.recordTime(k * reader.indexStep());
        benchmark::DoNotOptimize(sum);
    }
}

// The floor of the open: a fresh mapping of the file, the two time words of
// each of the index's records read from it, the mapping removed.
void BM_IndexTimesFromFreshMapping(benchmark::State& state)
{
    lumo::ITLogFileReader& reader = log().reader;
    const std::uint64_t entries =
        std::min<std::uint64_t>(reader.recordCount(), lumo::ITLogFileReader::kTimeIndexEntries);
    const std::size_t size = static_cast<std::size_t>(reader.fileSize());
    const int fd = ::open(log().file.c_str(), O_RDONLY);
    for (auto _ : state) {
        void* base = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (base == MAP_FAILED) {
            state.SkipWithError("the file does not map");
            break;
        }
        const auto* records = static_cast<const std::uint8_t*>(base) + reader.dataStart();
        std::int64_t sum = 0;
        for (std::uint64_t k = 0; k < entries; ++k)
            sum += reader.timeOfRecord(records + k * reader.indexStep() * reader.recordSize());
        benchmark::DoNotOptimize(sum);
        ::munmap(base, size);
    }
    ::close(fd);
}

} // namespace

BENCHMARK(BM_OpenLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_IndexTimesByStreamReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_IndexTimesFromFreshMapping)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_HandStridedLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ColumnThroughView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ThreadsReadOneFile)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_ThreadsReadThroughSource)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    log();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    auto has = [&s](const char* name) { return s.count(name) != 0; };
    std::printf("\nRatios and aims:\n");
    const char* view = "BM_ColumnThroughView/iterations:10/real_time";
    const char* hand = "BM_HandStridedLoop/iterations:10/real_time";
    if (has(view) && has(hand))
        std::printf("  column through a view / hand-strided loop  %6.2f   aim < 2      %s\n",
                    s[view] / s[hand], s[view] / s[hand] < 2 ? "met" : "missed");
    const char* one = "BM_ThreadsReadOneFile/threads:1/iterations:5/real_time";
    const char* eight = "BM_ThreadsReadOneFile/threads:8/iterations:5/real_time";
    if (has(one) && has(eight)) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const double aim = 0.5 * std::min(8u, cores);
        const double speedup = 8 * s[one] / s[eight];
        std::printf("  8 threads / 1 thread, throughput           %6.2f   aim > %-6g %s\n", speedup,
                    aim, speedup > aim ? "met" : "missed");
    }
    const std::string source = "BM_ThreadsReadThroughSource/threads:";
    const std::string single = source + "1/iterations:5/real_time";
    if (has(single.c_str())) {
        if (has(one))
            std::printf("  1 thread through the source / a view       %6.2f\n", s[single] / s[one]);
        for (int threads : {2, 4, 8}) {
            const std::string name = source + std::to_string(threads) + "/iterations:5/real_time";
            if (!has(name.c_str()))
                continue;
            const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
            const double aim = 0.5 * std::min(unsigned(threads), cores);
            const double speedup = threads * s[single] / s[name];
            std::printf("  %d threads / 1 through the source           %6.2f   aim > %-6g %s\n",
                        threads, speedup, aim, speedup > aim ? "met" : "missed");
        }
    }
    const char* open = "BM_OpenLog/iterations:20/real_time";
    const char* byReads = "BM_IndexTimesByStreamReads/iterations:20/real_time";
    if (has(open) && has(byReads))
        std::printf("  open %.2f ms / index times by stream reads %.2f ms  %6.3f\n", s[open] * 1e3,
                    s[byReads] * 1e3, s[open] / s[byReads]);
    const char* floor = "BM_IndexTimesFromFreshMapping/iterations:20/real_time";
    if (has(open) && has(floor))
        std::printf("  open %.2f ms / index times from a fresh mapping %.2f ms  %6.2f\n",
                    s[open] * 1e3, s[floor] * 1e3, s[open] / s[floor]);
    return 0;
}
