// The statistics scan the background workers run (range, mean, population
// deviation and decimal places of every sample, read through a sample cursor
// in blocks) on a channel of 10 million doubles held in memory, beside a
// plain Welford loop over the same values in an array: compare
// BM_ChannelStatistics with BM_PlainWelford (items per second).
#include "analysis/logdata/LimitsThread.h"
#include "analysis/logdata/tests/SampleCursorTestSource.h"
#include "analysis/logs/ValueStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kSamples = 10'000'000;

std::vector<double> values()
{
    std::vector<double> out(kSamples);
    for (std::int64_t i = 0; i < kSamples; ++i)
        out[std::size_t(i)] = double(i % 1000) * 0.25 - 50.0;
    return out;
}

void BM_PlainWelford(benchmark::State& state)
{
    const std::vector<double> data = values();
    for (auto _ : state) {
        lumo::ValueStatistics statistics;
        double low = data[0];
        double high = data[0];
        for (const double x : data) {
            statistics.add(x);
            low = std::min(low, x);
            high = std::max(high, x);
        }
        statistics.finish();
        benchmark::DoNotOptimize(statistics.standardDeviation);
        benchmark::DoNotOptimize(low + high);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_ChannelStatistics(benchmark::State& state)
{
    korr::RCPtr<lumo::test::SampleSource> source(new lumo::test::SampleSource);
    lumo::test::SampleList samples;
    samples.times.reserve(std::size_t(kSamples));
    samples.values.reserve(std::size_t(kSamples));
    const std::vector<double> data = values();
    for (std::int64_t i = 0; i < kSamples; ++i)
        samples.add(i * 1000, data[std::size_t(i)]);
    const lumo::LogChannelPtr channel = source->addChannel("values", std::move(samples));
    const std::atomic<bool> running{false};
    for (auto _ : state) {
        const auto result = lumo::scanChannelStatistics(*channel, running);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

} // namespace

BENCHMARK(BM_PlainWelford)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelStatistics)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
