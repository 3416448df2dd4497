// A channel's statistics scan (LogChannel::computeStatistics: range, mean,
// population deviation and decimal places, read through a sample cursor in
// blocks of 4096) on 10 M samples held in memory, beside its baseline in the
// same run: a plain Welford loop over the same doubles in an array. Reports
// ns per sample (ns), the baseline's (base_ns) and their ratio (x_base; the
// aim is at most 2).
#include "bench/MemoryChannel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

using benchsupport::Samples;

const Samples& samples()
{
    static const Samples held = [] {
        Samples s;
        constexpr std::int64_t kCount = 10'000'000;
        s.times.reserve(kCount);
        s.values.reserve(kCount);
        std::mt19937_64 random(11);
        for (std::int64_t i = 0; i < kCount; ++i) {
            s.times.push_back(i * 1'000'000);
            s.values.push_back(static_cast<double>(random() % 100000) / 100.0);
        }
        return s;
    }();
    return held;
}

double welfordNs(const Samples& s)
{
    const auto start = std::chrono::steady_clock::now();
    std::int64_t n = 0;
    double mean = 0, m2 = 0, low = INFINITY, high = -INFINITY;
    for (double x : s.values) {
        if (std::isnan(x))
            continue;
        ++n;
        const double delta = x - mean;
        mean += delta / double(n);
        m2 += double(n - 1) / double(n) * delta * delta;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    benchmark::DoNotOptimize(std::sqrt(m2 / double(n)) + low + high);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(s.values.size());
}

void BM_ComputeStatistics(benchmark::State& state)
{
    const Samples& s = samples();
    const lumo::LogRate fixed = lumo::LogRate::fromMilliseconds(1);
    double spentNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh description each time: the scan runs only while the
        // automatic range is empty.
        const lumo::LogChannelPtr channel = benchsupport::channelOver(s, fixed);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        channel->computeStatistics();
        spentNs +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double ns = spentNs / (static_cast<double>(state.iterations()) * s.values.size());
    const double base = welfordNs(s);
    state.counters["ns"] = ns;
    state.counters["base_ns"] = base;
    state.counters["x_base"] = ns / base;
}

BENCHMARK(BM_ComputeStatistics)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
