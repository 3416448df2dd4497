// How long the main thread takes to run a call while a large PC log loads
// on its log file's loader thread. A poster thread hands the main thread's
// message-delegate server a call every millisecond, stamped with the time
// it was posted; the main thread runs pending events in a loop and records
// how late each call ran. BM_MainThreadLatency/1 is one load of a generated
// PC log of about 200 MB (until LogLoaded); BM_MainThreadLatency/0, the
// baseline, the same posting and pumping for as many calls with nothing
// loading. Counters: the 50th and 99th percentile and the worst latency in
// milliseconds, over every call of the run; the aim is a 99th percentile
// under 16 ms. The log is generated once into a temporary folder (in
// $TMPDIR, else /tmp) that is removed at exit. Times are wall times.
#include "WxBenchmarkMain.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logs/testsupport/QloGenerator.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "testing/PathText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChannels = 14;
// Per channel: about 200 MB of log in all.
constexpr std::uint64_t kSamples = 2'150'000;

struct GeneratedLog
{
    fs::path folder;
    korr::String path;

    GeneratedLog()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = (tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path()) /
                 ("bench_log_load_latency_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        lumo::test::QloGeneratorOptions options;
        options.seed = 49;
        options.channels = kChannels;
        options.samples = kSamples;
        options.unclosedChannel = false;
        lumo::test::QloGeneratedLog log = lumo::test::generateQlo(options);
        const fs::path file = folder / "large.qlo";
        path = korr::testing::pathText(file);
        if (!lumo::test::writeQlo(log, path))
            std::fprintf(stderr, "the log could not be written\n");
        std::error_code ec;
        std::fprintf(stderr, "generated PC log: %.0f MB\n",
                     static_cast<double>(fs::file_size(file, ec)) / 1e6);
    }
    ~GeneratedLog()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const GeneratedLog& generatedLog()
{
    static GeneratedLog log;
    return log;
}

void pump()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

// Posts a stamped call every millisecond until stopped; the calls record
// their lateness.
class Poster
{
public:
    Poster()
        : thread_([this] {
              auto next = Clock::now();
              while (!stop_.load(std::memory_order_acquire)) {
                  next += std::chrono::milliseconds(1);
                  std::this_thread::sleep_until(next);
                  const Clock::time_point posted = Clock::now();
                  posts_.fetch_add(1, std::memory_order_relaxed);
                  korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([this,
                                                                                          posted] {
                      const double ms =
                          std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
                      std::lock_guard guard(lock_);
                      latencies_.push_back(ms);
                  }));
              }
          })
    {}
    ~Poster() { finish(); }

    // Stops posting and runs what is still pending.
    void finish()
    {
        stop_.store(true, std::memory_order_release);
        if (thread_.joinable())
            thread_.join();
        while (ran() < posts_.load(std::memory_order_acquire) &&
               korr::MessageDelegateServer::instance().pendingCount() != 0)
            pump();
    }
    long posted() const { return posts_.load(std::memory_order_acquire); }
    // The calls run so far (also those already taken).
    long ran() const { return ran_.load(std::memory_order_acquire); }
    std::vector<double> take()
    {
        std::lock_guard guard(lock_);
        return std::move(latencies_);
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> posts_{0};
    std::atomic<long> ran_{0};
    std::mutex lock_;
    std::vector<double> latencies_;
    std::thread thread_;
};

struct LoadWatcher : korr::GuardedObject, korr::EventHandler<lumo::events::LogLoaded>
{
    void handleEvent(const lumo::events::LogLoaded& event) override
    {
        loaded = true;
        ok = event.success;
    }
    bool loaded = false;
    bool ok = false;
};

double percentile(std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

// The calls the baseline posts: as many as one load lasted.
long g_loadCalls = 1000;

void BM_MainThreadLatency(benchmark::State& state)
{
    const bool loading = state.range(0) != 0;
    const korr::String path = generatedLog().path;
    std::vector<double> all;
    for (auto _ : state) {
        Poster poster;
        if (loading) {
            const lumo::LogFilePtr file(new lumo::LogFile(nullptr, path));
            LoadWatcher watcher;
            file->events().addListener(&watcher);
            file->open();
            while (!watcher.loaded)
                pump();
            if (!watcher.ok)
                state.SkipWithError("the log did not load");
            poster.finish();
            g_loadCalls = std::max<long>(poster.posted(), 1);
            file->close();
        } else {
            while (poster.posted() < g_loadCalls)
                pump();
            poster.finish();
        }
        std::vector<double> latencies = poster.take();
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    state.counters["p50_ms"] = percentile(all, 0.50);
    state.counters["p99_ms"] = percentile(all, 0.99);
    state.counters["max_ms"] = all.empty() ? 0.0 : all.back();
    state.counters["calls"] = static_cast<double>(all.size());
}

} // namespace

// The load first, so that the baseline knows how many calls a load lasts.
BENCHMARK(BM_MainThreadLatency)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runBenchmarksWithWx(argc, argv);
}
