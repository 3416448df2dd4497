// Segment boundaries by distance over a lap-distance channel of 10^7
// samples held in memory, 1,000 segments over the whole distance, beside
// its baseline in the same run: std::lower_bound over the plain array of
// distances for every boundary, with the same interpolation. Reports the
// best of five runs of each and their ratio (x_base; the aim is at most 2),
// each run a computation the cache does not hold, and the best first
// computation on a new cache (first_ms), which reads the whole channel once.
#include "analysis/logdata/TimeSegments.h"
#include "bench/MemoryChannel.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using benchsupport::channelOver;
using benchsupport::Samples;
using lumo::TimeValue;

constexpr std::int64_t kSamples = 10'000'000;
constexpr std::int32_t kSegments = 1000;

const Samples& distanceSamples()
{
    static const Samples samples = [] {
        Samples s;
        s.times.reserve(kSamples);
        s.values.reserve(kSamples);
        std::mt19937_64 random(11);
        double distance = 0.0;
        for (std::int64_t i = 0; i < kSamples; ++i) {
            s.times.push_back(i * 10'000'000);
            s.values.push_back(distance);
            distance += 0.1 + static_cast<double>(random() % 100) / 500.0;
        }
        return s;
    }();
    return samples;
}

// The boundaries by std::lower_bound per boundary on the same array.
std::vector<std::int64_t> baseline(const Samples& s, double first, double length)
{
    std::vector<std::int64_t> out;
    out.reserve(kSegments + 1);
    for (std::int32_t i = 0; i <= kSegments; ++i) {
        const double boundary = first + static_cast<double>(i) * length / kSegments;
        const auto at = std::lower_bound(s.values.begin(), s.values.end(), boundary);
        if (at == s.values.end())
            break;
        const std::size_t k = static_cast<std::size_t>(at - s.values.begin());
        std::int64_t position = s.times[k];
        if (k > 0 && *at > s.values[k - 1]) {
            const double fraction = (boundary - s.values[k - 1]) / (*at - s.values[k - 1]);
            position = s.times[k - 1] +
                       static_cast<TimeValue>(fraction * double(s.times[k] - s.times[k - 1]));
        }
        out.push_back(position);
    }
    return out;
}

void BM_DistanceSegments(benchmark::State& state)
{
    const Samples& samples = distanceSamples();
    const lumo::LogChannelPtr channel =
        channelOver(samples, lumo::LogRate(lumo::LogRate::Variable, {1, 1}));
    // A loaded distance channel has its value index, which the conversion
    // from distance to time starts from.
    channel->rebuildValueIndex();
    lumo::TimeSegmentCache cache([&] { return channel; });
    const double length = samples.values.back();
    lumo::TimeSegmentRequest request;
    request.segmentCount = kSegments;
    request.range = lumo::RangeVariant(lumo::TRange<double>{0.0, length});
    // The cache answers a request it holds without computing: every
    // measured computation asks for the same point of the log as a new
    // start and layer offset, so the table is computed each time (the
    // channel's scan for where it stops rising is kept from the first).
    TimeValue shift = 0;
    const auto computeAgain = [&] {
        ++shift;
        request.startTime = shift;
        request.timeOffset = -shift;
        cache.computeTimeSegments(request);
    };
    for (auto _ : state) {
        computeAgain();
        benchmark::DoNotOptimize(request.boundaries.data());
    }
    const double ours = bestSeconds(computeAgain);
    // A computation on a new cache also reads the channel once for where it
    // stops rising.
    const double firstRun = bestSeconds([&] {
        lumo::TimeSegmentCache fresh([&] { return channel; });
        lumo::TimeSegmentRequest copy = request;
        fresh.computeTimeSegments(copy);
    });
    std::vector<std::int64_t> expected;
    const double base = bestSeconds([&] { expected = baseline(samples, 0.0, length); });
    state.counters["boundaries"] = static_cast<double>(request.boundaries.size());
    state.counters["same"] = request.boundaries == expected ? 1.0 : 0.0;
    state.counters["ms"] = ours * 1e3;
    state.counters["base_ms"] = base * 1e3;
    state.counters["first_ms"] = firstRun * 1e3;
    state.counters["x_base"] = ours / base;
}

BENCHMARK(BM_DistanceSegments)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
