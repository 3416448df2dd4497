// PC logging throughput. BM_PCLoggingWrite pushes 1,000 channels of 2-byte
// samples at 100 Hz for 60 s of simulated time (6,000,000 samples) through
// the engine's handler from a fake source and times it until the worker has
// written every one of them (the sustained write); BM_FwriteBaseline writes
// the same sample bytes with a buffered fwrite. Closing the log forces it to
// disk (fsync) before it is renamed into place: BM_PCLoggingWriteAndClose
// times the whole, beside BM_FwriteFsyncBaseline, the fwrite forced to disk
// likewise. BM_ExportToStf converts that log to an STF in memory at 100 Hz;
// BM_ReaderAlone reads every sample of it through the reader. The main checks
// that no sample was lost and prints the ratios: "write_bandwidth" (aim 0.8
// or more of fwrite's), "write_bandwidth_closed" (the same, both forced to
// disk) and "export_speed" (aim 0.5 or more of the reader's).
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "app/logging/PCLoggingExporter.h"
#include "app/logging/PCLoggingHandler.h"
#include "app/logging/PCLoggingSource.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kChannels = 1000;
constexpr std::uint32_t kTicks = 100 * 60; // 100 Hz for 60 s

class FakeSource : public txcore::PCLoggingSource
{
public:
    korr::String name() const override { return L"bench"; }
    korr::String version() const override { return L"1"; }
    bool needsByteSwap() const override { return false; }
    void subscribe(const vellora::DataListener& l) override { listeners.push_back(l); }
    void unsubscribe(const vellora::DataListener&) override {}
    std::vector<vellora::DataListener> listeners;
};

const fs::path& folder()
{
    static const fs::path f = [] {
        fs::path p = fs::temp_directory_path() / "bench_pc_logging";
        fs::create_directories(p);
        return p;
    }();
    return f;
}

korr::String logPath()
{
    return korr::String((folder() / "bench.qlo").string());
}

// The times of the last writeLog: until every sample was written, and the
// close (forced to disk, renamed) after it.
double g_writeSeconds = 0;
double g_closeSeconds = 0;

// Writes the log through the engine; the number of samples pushed.
std::uint64_t writeLog()
{
    using Clock = std::chrono::steady_clock;
    auto source = std::make_shared<FakeSource>();
    txcore::PCLoggingHandler handler;
    handler.setSource(source);
    for (std::uint32_t c = 0; c < kChannels; ++c)
        handler.addChannel({0x1000 + 2 * c, 2, 0}, 3, 2, korr::String());
    const Clock::time_point begin = Clock::now();
    if (!handler.start(logPath()))
        return 0;
    std::uint64_t pushed = 0;
    std::uint8_t bytes[2] = {};
    for (std::uint32_t t = 0; t < kTicks; ++t) {
        const std::uint64_t us = 36'000'000'000ull + std::uint64_t(t) * 10'000;
        // One frame a tick: a receive buffer is filled once, then read by
        // the listeners of its channels.
        bytes[0] = static_cast<std::uint8_t>(t);
        for (const vellora::DataListener& l : source->listeners) {
            vellora::DataListenerRecord r{l.serial, l.address, l.size, l.page, bytes};
            l.callback.function(l.callback.object, r, static_cast<std::uint32_t>(us),
                                static_cast<std::uint32_t>(us >> 32));
            ++pushed;
        }
    }
    // finish returns once the worker has written every sample.
    std::unique_ptr<txcore::PCLogWriter> writer = handler.finish();
    const Clock::time_point written = Clock::now();
    if (!writer || !writer->close())
        return 0;
    g_writeSeconds = std::chrono::duration<double>(written - begin).count();
    g_closeSeconds = std::chrono::duration<double>(Clock::now() - written).count();
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
    return pushed;
}

std::uint64_t samplesInLog()
{
    lumo::QloFileReader reader;
    if (!reader.open(logPath()))
        return 0;
    std::uint64_t total = 0;
    std::vector<std::uint64_t> values(1024), times(1024);
    for (std::size_t c = 0; c < reader.channelCount(); ++c)
        while (std::uint32_t n = reader.channel(c).readSamples2(values.data(), times.data(), 1024))
            total += n;
    return total;
}

void BM_PCLoggingWrite(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeLog());
        state.SetIterationTime(g_writeSeconds);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kChannels) * kTicks * 4);
}
BENCHMARK(BM_PCLoggingWrite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_PCLoggingWriteAndClose(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeLog());
        state.SetIterationTime(g_writeSeconds + g_closeSeconds);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kChannels) * kTicks * 4);
}
BENCHMARK(BM_PCLoggingWriteAndClose)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void fwriteSamples(bool forced)
{
    const fs::path path = folder() / "plain.bin";
    std::vector<std::uint8_t> sample(4, 0);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (std::uint32_t t = 0; t < kTicks; ++t)
        for (std::uint32_t c = 0; c < kChannels; ++c)
            std::fwrite(sample.data(), 1, sample.size(), f);
    std::fflush(f);
    if (forced)
        fsync(fileno(f));
    std::fclose(f);
}

void BM_FwriteBaseline(benchmark::State& state)
{
    for (auto _ : state)
        fwriteSamples(false);
    state.SetBytesProcessed(state.iterations() * std::int64_t(kChannels) * kTicks * 4);
}
BENCHMARK(BM_FwriteBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FwriteFsyncBaseline(benchmark::State& state)
{
    for (auto _ : state)
        fwriteSamples(true);
    state.SetBytesProcessed(state.iterations() * std::int64_t(kChannels) * kTicks * 4);
}
BENCHMARK(BM_FwriteFsyncBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportToStf(benchmark::State& state)
{
    txcore::PCLoggingExportSettings settings;
    settings.sourcePath = logPath();
    settings.prepare();
    for (auto& c : settings.channels)
        c.rateCode = 3; // 10 ms
    for (auto _ : state) {
        txcore::PCLoggingExporterImpl exporter(settings);
        benchmark::DoNotOptimize(exporter.run());
    }
}
BENCHMARK(BM_ExportToStf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReaderAlone(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(samplesInLog());
}
BENCHMARK(BM_ReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::uint64_t pushed = std::uint64_t(kChannels) * kTicks;
    const std::uint64_t written = samplesInLog();
    std::printf("pc_logging: %llu of %llu samples in the log%s\n",
                static_cast<unsigned long long>(written), static_cast<unsigned long long>(pushed),
                written == pushed ? "" : " (SAMPLES LOST)");
    const double engine = reporter.seconds["BM_PCLoggingWrite/iterations:5/manual_time"];
    const double plain = reporter.seconds["BM_FwriteBaseline/iterations:5"];
    if (engine > 0 && plain > 0)
        std::printf("write_bandwidth: %.2f of fwrite's (aim 0.8 or more)\n", plain / engine);
    const double closed = reporter.seconds["BM_PCLoggingWriteAndClose/iterations:5/manual_time"];
    const double forced = reporter.seconds["BM_FwriteFsyncBaseline/iterations:5"];
    if (closed > 0 && forced > 0)
        std::printf("write_bandwidth_closed: %.2f of fwrite's, both forced to disk\n",
                    forced / closed);
    const double exporting = reporter.seconds["BM_ExportToStf/iterations:3"];
    const double reading = reporter.seconds["BM_ReaderAlone/iterations:3"];
    if (exporting > 0 && reading > 0)
        std::printf("export_speed: %.2f x the reader alone (aim 0.5 or more)\n",
                    reading / exporting);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    return written == pushed ? 0 : 1;
}
