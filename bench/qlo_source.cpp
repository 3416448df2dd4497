// A PC log read through its data source by 1, 2, 4 and 8 threads at once:
// the same work (every channel of a generated log read whole on the double
// path with times, in requests of 4096 samples) split over the threads,
// each thread its own channels. The source takes its write lock for every
// read, because each stream has one cursor, so the reads do not overlap and
// the ratio to one thread shows what that costs. The log is generated once
// into a temporary folder (in $TMPDIR, else /tmp) that is removed at exit.
// Times are wall times; the speed-ups are printed at the end.
#include "analysis/logdata/LogDataSourceQlo.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/QloGenerator.h"
#include "bench/RatioReporter.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChannels = 8;
constexpr std::uint64_t kSamples = 250000; // per channel
constexpr std::size_t kRequest = 4096;

struct Log
{
    fs::path folder;
    korr::RCPtr<lumo::LogDataSourceQlo> source;

    Log()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = (tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path()) /
                 ("bench_qlo_source_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        lumo::test::QloGeneratorOptions options;
        options.seed = 47;
        options.channels = kChannels;
        options.samples = kSamples;
        options.unclosedChannel = false;
        lumo::test::QloGeneratedLog log = lumo::test::generateQlo(options);
        const fs::path path = folder / "log.qlo";
        if (!lumo::test::writeQlo(log, korr::testing::pathText(path)))
            std::fprintf(stderr, "the log could not be written\n");
        source = new lumo::LogDataSourceQlo(nullptr, nullptr);
        if (!source->openFile(korr::testing::pathText(path), nullptr))
            std::fprintf(stderr, "the log does not open\n");
    }
    ~Log()
    {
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

// One channel read whole; the samples read.
std::uint64_t readChannel(lumo::LogDataSourceQlo& source, std::int32_t channel)
{
    lumo::SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = 72;
    layout.recordSize = 8;
    block.setLayout(layout);
    block.resize(kRequest);
    block.times.resize(kRequest);
    std::uint64_t total = 0;
    std::int64_t next = 0;
    for (;;) {
        block.firstIndex = next;
        const std::int64_t read = source.readSamples(channel, block, next);
        if (read <= 0)
            break;
        total += static_cast<std::uint64_t>(read);
    }
    return total;
}

void BM_PcLogSourceReads(benchmark::State& state)
{
    lumo::LogDataSourceQlo& source = *log().source;
    const auto threads = static_cast<int>(state.range(0));
    const auto channels = static_cast<std::int32_t>(source.reader().channels().size());
    std::uint64_t samples = 0;
    for (auto _ : state) {
        std::vector<std::uint64_t> counts(static_cast<std::size_t>(threads));
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (std::int32_t c = t; c < channels; c += threads)
                    counts[static_cast<std::size_t>(t)] += readChannel(source, c);
            });
        for (std::thread& worker : workers)
            worker.join();
        for (std::uint64_t n : counts)
            samples += n;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
}

} // namespace

BENCHMARK(BM_PcLogSourceReads)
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
    const std::string one = "BM_PcLogSourceReads/threads:1/iterations:5/real_time";
    if (s.count(one) != 0) {
        std::printf("\nSpeed-up over one thread (the same reads, every read under the write "
                    "lock):\n");
        for (const char* n : {"2", "4", "8"}) {
            const std::string name =
                std::string("BM_PcLogSourceReads/threads:") + n + "/iterations:5/real_time";
            if (s.count(name) != 0)
                std::printf("  %s threads: %.2fx\n", n, s[one] / s[name]);
        }
    }
    return 0;
}
