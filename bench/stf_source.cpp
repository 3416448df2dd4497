// An STF log read through its data source: the same work (every channel of
// a built log read whole in requests of 4096 samples, with times) split
// over 1, 2, 4 and 8 threads, each thread its own channels and each read a
// pool reader of its own; and one thread's reads beside copying as many
// bytes from a resident copy (a std::vector) and beside pread of as many
// bytes of the file, both in windows of the request's size. The log is
// opened three ways: into memory (the reads copy from the store's memory),
// streamed and inactive (every read goes to the file through the reader's
// stream), and streamed and active (the source's data copied out of the
// file within the resident budget). The log is built once into a temporary
// folder (in $TMPDIR, else /tmp) that is removed at exit. Times are wall
// times; the ratios are printed at the end.
//
// Opening: a log of about 200 MB (8 channels) opened streamed with the
// default settings (active: its data is copied into memory after the open)
// beside the same open inactive (nothing copied), each timed up to the
// return of the open, and the open of the active source until its copies
// are made, as the cost of the copies.
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "bench/RatioReporter.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    korr::RCPtr<lumo::LogDataSourceStf> source;   // in memory
    korr::RCPtr<lumo::LogDataSourceStf> streamed; // from the file
    korr::RCPtr<lumo::LogDataSourceStf> resident; // resident copies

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
        source = openAs(false, true);
        streamed = openAs(true, false);
        resident = openAs(true, true);
        if (source->isStreamed() || !streamed->isStreamed() || !resident->isStreamed())
            std::fprintf(stderr, "the log does not open as asked\n");
    }
    korr::RCPtr<lumo::LogDataSourceStf> openAs(bool streamedReads, bool active)
    {
        korr::RCPtr<lumo::LogDataSourceStf> opened(new lumo::LogDataSourceStf(nullptr, nullptr));
        opened->setStreamedReads(streamedReads);
        opened->setActive(active);
        if (!opened->openFile(korr::testing::pathText(path), nullptr))
            std::fprintf(stderr, "the log does not open\n");
        opened->waitForResidentCopies();
        return opened;
    }
    ~Log()
    {
        source.reset();
        streamed.reset();
        resident.reset();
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

void BM_StfStreamedReads(benchmark::State& state)
{
    readAll(state, *log().streamed, static_cast<int>(state.range(0)));
}

void BM_StfResidentCopyReads(benchmark::State& state)
{
    readAll(state, *log().resident, 1);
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

// The log of the open benchmarks, built on first use.
struct LargeLog
{
    static constexpr std::size_t kLargeSamples = 12'500'000; // per channel: 200 MB in all
    fs::path path;

    LargeLog()
    {
        path = log().folder / "large.stf";
        lumo::test::StfBuilder b(6);
        b.runTime(kLargeSamples * 10).timeUnit(1, 1000);
        for (std::size_t c = 0; c < kChannels; ++c) {
            const korr::String name(std::string("C") + std::to_string(c));
            const lumo::test::StfItemBuilder source =
                b.source(name)
                    .set<std::uint8_t>(lumo::stf::VID_BYTE_LENGTH, 2)
                    .rate(lumo::test::StfRate{std::nullopt, 10000, std::nullopt});
            b.output(name).reference(lumo::test::kRefSource, source);
            std::vector<std::uint8_t> samples(kLargeSamples * 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::uint8_t>(i * (c + 3));
            b.data(name, samples);
        }
        if (!b.save(korr::testing::pathText(path)))
            std::fprintf(stderr, "the large log could not be written\n");
    }
};

LargeLog& largeLog()
{
    static LargeLog instance;
    return instance;
}

// Opens the large log streamed, active or not; the time up to the return
// of the open, or, with `untilCopied`, until the copies are made too.
void openLarge(benchmark::State& state, bool active, bool untilCopied)
{
    const korr::String path = korr::testing::pathText(largeLog().path);
    for (auto _ : state) {
        korr::RCPtr<lumo::LogDataSourceStf> opened(new lumo::LogDataSourceStf(nullptr, nullptr));
        opened->setStreamedReads(true);
        opened->setActive(active);
        const auto start = std::chrono::steady_clock::now();
        if (!opened->openFile(path, nullptr))
            state.SkipWithError("the large log does not open");
        if (untilCopied)
            opened->waitForResidentCopies();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        opened->waitForResidentCopies();
        opened->closeFile();
    }
}

void BM_OpenLargeActive(benchmark::State& state)
{
    openLarge(state, true, false);
}
void BM_OpenLargeInactive(benchmark::State& state)
{
    openLarge(state, false, false);
}
void BM_OpenLargeActiveUntilCopied(benchmark::State& state)
{
    openLarge(state, true, true);
}

} // namespace

BENCHMARK(BM_OpenLargeActive)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_OpenLargeInactive)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_OpenLargeActiveUntilCopied)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_StfSourceReads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_StfStreamedReads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_StfResidentCopyReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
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
    const auto name = [](const char* benchmark, const char* threads) {
        return std::string(benchmark) + (threads ? std::string("/threads:") + threads : "") +
               "/iterations:5/real_time";
    };
    const std::string copy = name("BM_ResidentCopySameBytes", nullptr);
    const std::string pread = name("BM_PreadSameBytes", nullptr);
    for (const char* benchmark : {"BM_StfSourceReads", "BM_StfStreamedReads"}) {
        const std::string one = name(benchmark, "1");
        if (s.count(one) == 0)
            continue;
        std::printf("\n%s, speed-up over one thread (every read under the read lock):\n",
                    benchmark);
        for (const char* n : {"2", "4", "8"})
            if (s.count(name(benchmark, n)) != 0)
                std::printf("  %s threads: %.2fx\n", n, s[one] / s[name(benchmark, n)]);
        for (const std::string& other : {copy, pread})
            if (s.count(other) != 0)
                std::printf("  one thread's reads take %.2fx the time of %s\n", s[one] / s[other],
                            other.c_str());
    }
    const std::string streamedOne = name("BM_StfStreamedReads", "1");
    const std::string residentOne = name("BM_StfResidentCopyReads", nullptr);
    if (s.count(streamedOne) != 0 && s.count(residentOne) != 0)
        std::printf("\nStreamed reads take %.2fx the time of reads from resident copies\n",
                    s[streamedOne] / s[residentOne]);
    const char* active = "BM_OpenLargeActive/iterations:5/manual_time";
    const char* inactive = "BM_OpenLargeInactive/iterations:5/manual_time";
    const char* copied = "BM_OpenLargeActiveUntilCopied/iterations:5/manual_time";
    if (s.count(active) != 0 && s.count(inactive) != 0)
        std::printf("\nOpen of 200 MB, default settings: %.1f ms (aim < 200), inactive %.1f ms: "
                    "%.2fx\n",
                    s[active] * 1e3, s[inactive] * 1e3, s[active] / s[inactive]);
    if (s.count(copied) != 0)
        std::printf("  the open with its copies made: %.1f ms\n", s[copied] * 1e3);
    return 0;
}
