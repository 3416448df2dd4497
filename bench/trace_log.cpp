// Lines per second into the trace log's file from eight threads at once,
// beside spdlog's thread-safe basic file sink writing the same messages.
// Each iteration opens a new file and writes 20,000 lines (about 1.6 MB, below
// the trace log's 2 MB cap, so every line is written), then closes it.
#include "bench/RatioReporter.h"
#include "core/foundation/base/Logger.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 2500;

std::filesystem::path benchFile(const char* name)
{
    return std::filesystem::temp_directory_path() /
           (std::string("korr-bench-") + std::to_string(::getpid()) + "-" + name);
}

template <class Body>
void onThreads(const Body& body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&body, t] {
            for (int i = 0; i < kLinesPerThread; ++i)
                body(t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
}

void BM_TraceLogLines(benchmark::State& state)
{
    const auto path = benchFile("trace.log");
    for (auto _ : state) {
        std::filesystem::remove(path);
        korr::logging::Logger log(std::make_unique<korr::logging::FileLoggerPolicy>(path.string()));
        onThreads([&log](int t, int i) {
            log.writeParts(korr::logging::Level::Info, "Sample line ", i, " of thread ", t);
        });
        log.flush();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
    std::filesystem::remove(path);
}
BENCHMARK(BM_TraceLogLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpdlogFileSinkLines(benchmark::State& state)
{
    const auto path = benchFile("spdlog.log");
    for (auto _ : state) {
        std::filesystem::remove(path);
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), true);
        spdlog::logger log("bench", sink);
        onThreads([&log](int t, int i) { log.info("Sample line {} of thread {}", i, t); });
        log.flush();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
    std::filesystem::remove(path);
}
BENCHMARK(BM_SpdlogFileSinkLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& s = reporter.seconds;
    const char* ours = "BM_TraceLogLines/real_time";
    const char* spdlog = "BM_SpdlogFileSinkLines/real_time";
    if (!s.count(ours) || !s.count(spdlog))
        return 0;
    // Lines per second relative to spdlog: its time over ours.
    const double ratio = s[spdlog] / s[ours];
    std::printf("\nTrace log lines/s against spdlog basic_file_sink_mt (8 threads): %.2fx   aim >= "
                "0.7   %s\n",
                ratio, ratio >= 0.7 ? "met" : "missed");
    return 0;
}
