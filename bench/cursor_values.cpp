// The values at a cursor position over 500 channels of 100,000 samples in
// memory, beside the same 500 direct valueAt calls in the same run.
//
// BM_CursorValues: one cursor computation per position as a layer makes it:
// the position completed with its distance through the distance map, then
// one entry per channel (its name, its value at the time and whether the
// time lies outside the channel's samples) in the layer's cursor data.
// BM_DirectValueAt, the baseline, is the 500 valueAt calls alone on the same
// positions. Both report the 50th and 99th percentile of one position's
// wall time in microseconds; BM_CursorValues also x_base, its 99th
// percentile over the baseline's, measured in the same benchmark.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "bench/MemoryChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using benchsupport::channelOver;
using benchsupport::Samples;
using lumo::TimeValue;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChannels = 500;
constexpr std::size_t kSamples = 100'000;
constexpr std::size_t kPositions = 2'000;
constexpr TimeValue kPeriod = 10'000'000;

struct Bench
{
    Bench()
    {
        samples.times.reserve(kSamples);
        samples.values.reserve(kSamples);
        distance.times.reserve(kSamples);
        distance.values.reserve(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            const TimeValue time = static_cast<TimeValue>(i) * kPeriod;
            samples.times.push_back(time);
            samples.values.push_back(static_cast<double>(i % 977));
            distance.times.push_back(time);
            distance.values.push_back(static_cast<double>(i) * 0.5);
        }
        const lumo::LogRate rate(lumo::LogRate::Variable, {1, 1});
        for (std::size_t c = 0; c < kChannels; ++c) {
            channels.push_back(channelOver(samples, rate));
            names.emplace_back(("Channel " + std::to_string(c)).c_str());
        }
        map.setChannel(channelOver(distance, rate));
        std::mt19937_64 random(11);
        const auto end = static_cast<std::uint64_t>(samples.times.back());
        for (std::size_t i = 0; i < kPositions; ++i)
            positions.push_back(static_cast<TimeValue>(random() % end));
    }

    Samples samples;
    Samples distance;
    std::vector<lumo::LogChannelPtr> channels;
    std::vector<korr::String> names;
    lumo::TimeDistanceMap map;
    std::vector<TimeValue> positions;
};

Bench& bench()
{
    static Bench held;
    return held;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

// The microseconds of each position, over every position once.
template <class Step>
std::vector<double> timed(Step&& step)
{
    std::vector<double> spent;
    spent.reserve(kPositions);
    for (TimeValue time : bench().positions) {
        const auto start = Clock::now();
        step(time);
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        spent.push_back(took.count());
    }
    return spent;
}

std::vector<double> directValueAt(std::vector<lumo::SampleCursor>& cursors)
{
    std::vector<korr::TypedNumber> values(kChannels);
    return timed([&](TimeValue time) {
        for (std::size_t c = 0; c < kChannels; ++c)
            values[c] = cursors[c].valueAt(time);
        benchmark::DoNotOptimize(values.data());
    });
}

std::vector<double> cursorValues(std::vector<lumo::SampleCursor>& cursors)
{
    Bench& b = bench();
    const TimeValue first = b.samples.times.front();
    const TimeValue last = b.samples.times.back();
    return timed([&](TimeValue time) {
        lumo::LayerCursorData data;
        data.position = lumo::XPosition::fromTime(time);
        data.position.setDistance(b.map.distanceAt(time));
        data.values.reserve(kChannels);
        for (std::size_t c = 0; c < kChannels; ++c) {
            lumo::CursorSample sample{cursors[c].valueAt(time), time < first || time > last};
            data.values.emplace_back(b.names[c], sample);
        }
        benchmark::DoNotOptimize(data.values.data());
    });
}

std::vector<lumo::SampleCursor> cursorsOver(const std::vector<lumo::LogChannelPtr>& channels)
{
    std::vector<lumo::SampleCursor> cursors;
    cursors.reserve(channels.size());
    for (const lumo::LogChannelPtr& channel : channels)
        cursors.emplace_back(channel);
    return cursors;
}

void report(benchmark::State& state, const std::vector<double>& spent)
{
    state.counters["p50_us"] = percentile(spent, 0.50);
    state.counters["p99_us"] = percentile(spent, 0.99);
}

void BM_DirectValueAt(benchmark::State& state)
{
    std::vector<lumo::SampleCursor> cursors = cursorsOver(bench().channels);
    std::vector<double> spent;
    for (auto _ : state) {
        const std::vector<double> run = directValueAt(cursors);
        spent.insert(spent.end(), run.begin(), run.end());
    }
    report(state, spent);
}

void BM_CursorValues(benchmark::State& state)
{
    std::vector<lumo::SampleCursor> cursors = cursorsOver(bench().channels);
    std::vector<lumo::SampleCursor> baseCursors = cursorsOver(bench().channels);
    std::vector<double> spent;
    std::vector<double> base;
    for (auto _ : state) {
        const std::vector<double> run = cursorValues(cursors);
        spent.insert(spent.end(), run.begin(), run.end());
        state.PauseTiming();
        const std::vector<double> baseRun = directValueAt(baseCursors);
        base.insert(base.end(), baseRun.begin(), baseRun.end());
        state.ResumeTiming();
    }
    report(state, spent);
    const double baseP99 = percentile(base, 0.99);
    state.counters["base_p99_us"] = baseP99;
    state.counters["x_base"] = baseP99 > 0.0 ? percentile(spent, 0.99) / baseP99 : 0.0;
}

BENCHMARK(BM_DirectValueAt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CursorValues)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
