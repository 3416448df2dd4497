// An STF log read through its data source: the same work (every channel of
// a built log read whole in requests of 4096 samples, with times) split
// over 1, 2, 4 and 8 threads, each thread its own channels and each read a
// pool reader of its own; and one thread's reads beside copying as many
// bytes from a resident copy (a std::vector) and beside pread of as many
// bytes of the file, both in windows of the request's size. The file
// object holds the store in memory, so the source's reads copy from the
// store's memory. The log is built once into a temporary folder (in
// $TMPDIR, else /tmp) that is removed at exit. Times are wall times; the
// ratios are printed at the end.
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChannels = 8;
constexpr std::size_t kSamples = 250000; // per channel, 2 bytes each
constexpr std::size_t kRequest = 4096;

struct Log
{
    fs::path folder;
    fs::path path;
    korr::RCPtr<lumo::LogDataSourceStf> source;

    Log()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = (tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path()) /
                 ("bench_stf_source_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        lumo::test::StfBuilder b(6);
        b.runTime(kSamples * 10).timeUnit(1, 1000);
        for (std::size_t c = 0; c < kChannels; ++c) {
            const korr::String name(std::string("C") + std::to_string(c));
            const lumo::test::StfItemBuilder source =
                b.source(name)
                    .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, 2)
                    .rate(lumo::test::StfRate{std::nullopt, 10000, std::nullopt});
            b.output(name).reference(lumo::test::kRefSource, source);
            std::vector<std::uint8_t> samples(kSamples * 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::uint8_t>(i * (c + 1));
            b.data(name, samples);
        }
        path = folder / "log.stf";
        if (!b.save(korr::testing::pathText(path)))
            std::fprintf(stderr, "the log could not be written\n");
        source = new lumo::LogDataSourceStf(nullptr);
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

std::uint64_t readChannel(lumo::LogDataSourceStf& source, std::int32_t channel)
{
    lumo::SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = 0x8002;
    layout.recordSize = 2;
    block.setLayout(layout);
    block.resize(kRequest);
    block.raw.resize(kRequest * 2);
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

void readAll(benchmark::State& state, lumo::LogDataSourceStf& source, int threads)
{
    std::uint64_t samples = 0;
    for (auto _ : state) {
        std::vector<std::uint64_t> counts(static_cast<std::size_t>(threads));
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (std::int32_t c = t; c < std::int32_t(kChannels); c += threads)
                    counts[static_cast<std::size_t>(t)] += readChannel(source, c);
            });
        for (std::thread& worker : workers)
            worker.join();
        for (std::uint64_t n : counts)
            samples += n;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
}

void BM_StfSourceReads(benchmark::State& state)
{
    readAll(state, *log().source, static_cast<int>(state.range(0)));
}

// As many bytes as the reads of one thread take, copied from a vector in
// request-sized windows.
void BM_ResidentCopySameBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t> copy(kChannels * kSamples * 2, 0x5A);
    std::vector<std::uint8_t> buffer(kRequest * 2);
    for (auto _ : state) {
        for (std::size_t at = 0; at < copy.size(); at += buffer.size()) {
            const std::size_t n = std::min(buffer.size(), copy.size() - at);
            std::memcpy(buffer.data(), copy.data() + at, n);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * copy.size()));
}

// As many bytes as the reads of one thread take, by pread in request-sized
// windows.
void BM_PreadSameBytes(benchmark::State& state)
{
    const int fd = ::open(log().path.c_str(), O_RDONLY);
    std::vector<std::uint8_t> buffer(kRequest * 2);
    const std::uint64_t size = fs::file_size(log().path);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        std::uint64_t left = kChannels * kSamples * 2;
        std::uint64_t at = 0;
        while (left > 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (at + n > size)
                at = 0;
            benchmark::DoNotOptimize(::pread(fd, buffer.data(), n, static_cast<off_t>(at)));
            at += n;
            left -= n;
            bytes += n;
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
    }
};

} // namespace

BENCHMARK(BM_StfSourceReads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_ResidentCopySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
    const std::string one = "BM_StfSourceReads/threads:1/iterations:5/real_time";
    if (s.count(one) != 0) {
        std::printf("\nSpeed-up over one thread (every read under the read lock):\n");
        for (const char* n : {"2", "4", "8"}) {
            const std::string name =
                std::string("BM_StfSourceReads/threads:") + n + "/iterations:5/real_time";
            if (s.count(name) != 0)
                std::printf("  %s threads: %.2fx\n", n, s[one] / s[name]);
        }
        for (const char* other : {"BM_ResidentCopySameBytes/iterations:5/real_time",
                                  "BM_PreadSameBytes/iterations:5/real_time"})
            if (s.count(other) != 0)
                std::printf("  one thread's reads take %.2fx the time of %s\n", s[one] / s[other],
                            other);
    }
    return 0;
}
