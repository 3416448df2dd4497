// A channel reduced to the points of 2,000 pixel columns, each run beside
// its baseline in the same run.
//
// BM_TraceRaw: 10 million samples in memory through computeTrace, against a
// plain loop over the same value array that finds each column's minimum and
// maximum (base_ns; x_base is the ratio, the aim at most 1.5).
// BM_TracePan: a pan by 20 columns reads only the new columns' samples.
// BM_TracePeaks: 100 million samples of a fixed-rate channel drawn from its
// 256-sample peak blocks alone (the aim is 50 ms per trace; ms reports it).
#include "analysis/logdata/PeakBlocks.h"
#include "app/analysis_views/TraceReduction.h"
#include "bench/MemoryChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using benchsupport::channelOver;
using benchsupport::Samples;
using lumo::TimeValue;

constexpr int kColumns = 2000;
constexpr TimeValue kPeriod = 1'000'000; // 1 ms

const Samples& rawSamples()
{
    return benchsupport::sineSamples();
}

std::vector<TimeValue> segments(std::int64_t samples)
{
    std::vector<TimeValue> b(kColumns + 1);
    for (int i = 0; i <= kColumns; ++i)
        b[std::size_t(i)] = TimeValue(double(samples) * kPeriod * i / kColumns);
    return b;
}

double baselineNs(const Samples& s, const std::vector<TimeValue>& b)
{
    return benchsupport::minMaxBaselineNs(s, b);
}

void BM_TraceRaw(benchmark::State& state)
{
    const Samples& s = rawSamples();
    lumo::TraceRequest request;
    request.channel = channelOver(s, lumo::LogRate(lumo::LogRate::Variable, {1, 1}));
    request.segments = segments(std::int64_t(s.values.size()));
    request.columnCount = kColumns;
    const auto start = std::chrono::steady_clock::now();
    std::size_t points = 0;
    for (auto _ : state) {
        const auto result = lumo::computeTrace(request);
        points = result ? result->points.size() : 0;
        benchmark::DoNotOptimize(points);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const double ns = spent.count() / double(std::max<std::int64_t>(state.iterations(), 1));
    const double base = baselineNs(s, request.segments);
    state.counters["points"] = double(points);
    state.counters["ns"] = ns;
    state.counters["base_ns"] = base;
    state.counters["x_base"] = ns / base;
}

void BM_TracePeaks(benchmark::State& state)
{
    const std::int64_t n = 100'000'000;
    static const Samples none;
    lumo::LogChannelPtr channel = channelOver(none, lumo::LogRate::fromMilliseconds(1));
    channel->description()->setSampleCount(std::uint64_t(n));
    const std::int32_t size = lumo::peakBlockSize(std::uint64_t(n));
    lumo::PeakData peaks;
    peaks.bucketSize = size;
    for (std::int64_t k = 0; k < n / size + 1; ++k)
        peaks.set(std::uint64_t(k), lumo::makePeakEntry(-double(k % 50), double(k % 90)));
    channel->replacePeakData(std::move(peaks));

    lumo::TraceRequest request;
    request.channel = channel;
    request.segments = segments(n);
    request.columnCount = kColumns;
    request.usePeakData = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(lumo::computeTrace(request));
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    state.counters["ms"] = spent.count() / double(std::max<std::int64_t>(state.iterations(), 1));
}

// A pan by 20 of the 2,000 columns after a full trace: the samples read
// (read) against those of the full run (full_read), and the time.
void BM_TracePan(benchmark::State& state)
{
    const Samples& s = rawSamples();
    lumo::TraceRequest request;
    request.channel = channelOver(s, lumo::LogRate(lumo::LogRate::Variable, {1, 1}));
    const std::int64_t n = std::int64_t(s.values.size()) / 2;
    request.segments = segments(n);
    request.columnCount = kColumns;
    std::uint64_t fullRead = 0;
    lumo::TraceControl full;
    full.samplesRead = &fullRead;
    const auto before = lumo::computeTrace(request, full);
    lumo::TraceRequest panned = request;
    const TimeValue step = request.segments[1] - request.segments[0];
    for (TimeValue& t : panned.segments)
        t += 20 * step;
    std::uint64_t read = 0;
    for (auto _ : state) {
        read = 0;
        lumo::TraceControl control;
        control.samplesRead = &read;
        benchmark::DoNotOptimize(lumo::computeTracePan(panned, request.segments, *before, control));
    }
    state.counters["read"] = double(read);
    state.counters["full_read"] = double(fullRead);
}

BENCHMARK(BM_TraceRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracePan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracePeaks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
