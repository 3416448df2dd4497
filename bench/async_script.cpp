// The cost of the watch over long-running scripts: one CPU-bound script of
// about 2 s run under the monitor (a yield of 50 ms to the GUI about every
// 100 ms, with the "Running script..." window shown), beside the same script
// run without a monitor scope, in one run; the main prints the ratio (the
// rhythm alone bounds it near 1.5x; aim: at most 1.6x).
#include "RatioReporter.h"
#include "WxBenchmarkMain.h"

#include "app/scripting/AsyncScript.h"
#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/JSPlatform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Loop passes of about 2 s unmonitored, found before the benchmarks run.
long long passes = 0;

std::string source(long long n)
{
    return "var s = 0; for (var i = 0; i < " + std::to_string(n) + "; ++i) s = (s + i) % 7919; s";
}

void runScript(txcore::AsyncScript& script, bool monitored)
{
    korr::Variant result;
    if (monitored) {
        txcore::AsyncScriptMonitorScope scope(&script);
        script.run(result);
    } else {
        script.run(result);
    }
}

void calibrate()
{
    txcore::AsyncScript script;
    long long n = 1000000;
    for (;;) {
        script.setScript(korr::String(source(n)));
        const auto start = std::chrono::steady_clock::now();
        runScript(script, false);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() > 0.2) {
            passes = static_cast<long long>(double(n) * 2.0 / took.count());
            return;
        }
        n *= 4;
    }
}

void BM_ScriptUnderTheMonitor(benchmark::State& state)
{
    txcore::AsyncScript script;
    script.setScript(korr::String(source(passes)));
    const auto monitor = txcore::AsyncScriptMonitorThread::instance();
    const unsigned long before = monitor->ticks();
    for (auto _ : state)
        runScript(script, true);
    state.counters["ticks"] = double(monitor->ticks() - before);
}
BENCHMARK(BM_ScriptUnderTheMonitor)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ScriptUnmonitored(benchmark::State& state)
{
    txcore::AsyncScript script;
    script.setScript(korr::String(source(passes)));
    for (auto _ : state)
        runScript(script, false);
}
BENCHMARK(BM_ScriptUnmonitored)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "async_script", [] {
        initJavaScriptPlatform();
        calibrate();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double monitored =
            reporter.seconds["BM_ScriptUnderTheMonitor/iterations:1/real_time"];
        const double bare = reporter.seconds["BM_ScriptUnmonitored/iterations:1/real_time"];
        if (bare > 0)
            std::printf("script under the monitor / unmonitored: %.2fx (aim: at most 1.6x)\n",
                        monitored / bare);
        shutdownJavaScriptPlatform();
    });
}
