// Finding samples by time through a sample cursor on channels of 10^4 to
// 10^7 samples held in memory, each beside its baseline in the same run:
// std::upper_bound over the plain array of the same times.
//
// BM_SeekTime and BM_ValueAt (linear) on a variable-rate channel, for two
// patterns of times: "random" (every lookup anywhere in the log, so nearly
// every one leaves the cursor's blocks and reads the few samples of a
// jump) and "sweep" (increasing times a few samples apart, as a view
// redraws a trace), and
// BM_SeekTimeFixed on a fixed-rate channel (positions computed, O(1)). Each
// reports ns per lookup, the baseline's ns per lookup on the same queries
// (base_ns, measured in the benchmark itself) and their ratio (x_base; the
// aim is at most 2). The random lookups also report the floor of a cursor
// that reads samples on every lookup (floor_ns: the same search plus one
// read of the few samples a jump reads, SampleCursor::kJumpBlockSize, from
// the channel into a block, nothing else) and their ratio to it (x_floor).
#include "analysis/logdata/SampleCursor.h"
#include "bench/MemoryChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using benchsupport::channelOver;
using benchsupport::Samples;
using lumo::TimeValue;

// Irregular steps of 1 to 3 ms.
const Samples& samplesOf(std::int64_t n)
{
    static std::unique_ptr<Samples> held;
    static std::int64_t heldCount = -1;
    if (heldCount != n) {
        held.reset();
        held = std::make_unique<Samples>();
        std::mt19937_64 random(n);
        held->times.reserve(n);
        held->values.reserve(n);
        TimeValue t = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            held->times.push_back(t);
            held->values.push_back(static_cast<double>(i % 1000));
            t += 1'000'000 + static_cast<TimeValue>(random() % 2'000'000);
        }
        heldCount = n;
    }
    return *held;
}

constexpr std::size_t kQueries = 1 << 14;

std::vector<TimeValue> queries(const Samples& samples, bool sweep)
{
    std::vector<TimeValue> out(kQueries);
    const TimeValue end = samples.times.back();
    std::mt19937_64 random(7);
    TimeValue t = 0;
    for (TimeValue& q : out) {
        if (sweep) {
            t += static_cast<TimeValue>(random() % 8'000'000);
            q = t % end;
        } else {
            q = static_cast<TimeValue>(random() % static_cast<std::uint64_t>(end));
        }
    }
    return out;
}

// ns per std::upper_bound over the times for the queries.
double baselineNs(const Samples& samples, const std::vector<TimeValue>& qs)
{
    const auto start = std::chrono::steady_clock::now();
    std::int64_t sum = 0;
    int rounds = 0;
    do {
        for (TimeValue q : qs)
            sum += std::upper_bound(samples.times.begin(), samples.times.end(), q) -
                   samples.times.begin();
        ++rounds;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100));
    benchmark::DoNotOptimize(sum);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / (static_cast<double>(rounds) * static_cast<double>(qs.size()));
}

// ns per std::upper_bound plus the read of the few samples a jump reads
// from the sample before the one found, as a cursor's read on leaving its
// blocks by a jump does.
double blockFloorNs(const Samples& samples, const std::vector<TimeValue>& qs,
                    const lumo::LogChannelPtr& channel)
{
    lumo::SampleBlock block;
    block.resize(lumo::SampleCursor::kJumpBlockSize);
    block.times.resize(lumo::SampleCursor::kJumpBlockSize);
    const auto start = std::chrono::steady_clock::now();
    std::int64_t sum = 0;
    int rounds = 0;
    do {
        for (TimeValue q : qs) {
            const std::int64_t found =
                std::upper_bound(samples.times.begin(), samples.times.end(), q) -
                samples.times.begin();
            block.firstIndex = std::max<std::int64_t>(found - 1, 0);
            std::int64_t next = 0;
            sum += channel->readSamples(block, next);
        }
        ++rounds;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100));
    benchmark::DoNotOptimize(sum);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / (static_cast<double>(rounds) * static_cast<double>(qs.size()));
}

template <class Lookup>
void runLookups(benchmark::State& state, const Samples& samples, const std::vector<TimeValue>& qs,
                Lookup&& lookup)
{
    std::size_t at = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        lookup(qs[at]);
        at = (at + 1) & (kQueries - 1);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const double ns = spent.count() / static_cast<double>(std::max<std::int64_t>(
                                          static_cast<std::int64_t>(state.iterations()), 1));
    const double base = baselineNs(samples, qs);
    state.counters["ns"] = ns;
    state.counters["base_ns"] = base;
    state.counters["x_base"] = ns / base;
}

void BM_SeekTime(benchmark::State& state)
{
    const Samples& samples = samplesOf(state.range(0));
    const std::vector<TimeValue> qs = queries(samples, state.range(1) != 0);
    const lumo::LogChannelPtr channel =
        channelOver(samples, lumo::LogRate(lumo::LogRate::Variable, {1, 1}));
    lumo::SampleCursor cursor(channel);
    runLookups(state, samples, qs,
               [&](TimeValue t) { benchmark::DoNotOptimize(cursor.seekTime(t)); });
    if (state.range(1) == 0) {
        const double floor = blockFloorNs(samples, qs, channel);
        state.counters["floor_ns"] = floor;
        state.counters["x_floor"] = state.counters["ns"] / floor;
    }
    state.SetLabel(state.range(1) ? "sweep" : "random");
}

void BM_ValueAt(benchmark::State& state)
{
    const Samples& samples = samplesOf(state.range(0));
    const std::vector<TimeValue> qs = queries(samples, state.range(1) != 0);
    lumo::SampleCursor cursor(channelOver(samples, lumo::LogRate(lumo::LogRate::Variable, {1, 1})));
    runLookups(state, samples, qs,
               [&](TimeValue t) { benchmark::DoNotOptimize(cursor.valueAt(t)); });
    state.SetLabel(state.range(1) ? "sweep" : "random");
}

void BM_SeekTimeFixed(benchmark::State& state)
{
    const Samples& samples = samplesOf(state.range(0));
    const std::vector<TimeValue> qs = queries(samples, state.range(1) != 0);
    lumo::SampleCursor cursor(channelOver(samples, lumo::LogRate::fromMilliseconds(2)));
    runLookups(state, samples, qs,
               [&](TimeValue t) { benchmark::DoNotOptimize(cursor.seekTime(t)); });
    state.SetLabel(state.range(1) ? "sweep" : "random");
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (std::int64_t n : {10'000, 100'000, 1'000'000, 10'000'000})
        for (std::int64_t sweep : {0, 1})
            b->Args({n, sweep});
}

BENCHMARK(BM_SeekTime)->Apply(sizes);
BENCHMARK(BM_ValueAt)->Apply(sizes);
BENCHMARK(BM_SeekTimeFixed)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
