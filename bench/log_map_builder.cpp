// The log map builder over a one-hour log of 100 samples a second (360,000
// samples of X, Y and the value) binned into a 32 × 32 log map, beside a
// plain binning loop over the same arrays with the same rules (bilinear
// shares of each sample's duration, weighted averages, weights in readings)
// in the same run: ns, base_ns and their ratio x_base (the aim at most 2);
// `differ` counts the sites whose value or weight the two disagree on.
#include "analysis/math/SiteAxis.h"
#include "app/analysis_views/LogMapBuilder.h"
#include "bench/MemoryChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using benchsupport::channelOver;
using benchsupport::Samples;
using lumo::TimeValue;

constexpr std::size_t kSamples = 360'000;
constexpr TimeValue kPeriod = 10'000'000; // 10 ms
constexpr int kSites = 32;

// X an engine speed sweeping 800 to 7000, Y a load 10 to 100, the value a
// lambda around 1.
const Samples& channel(int which)
{
    static const std::vector<Samples> all = [] {
        std::vector<Samples> s(3);
        for (Samples& c : s) {
            c.times.resize(kSamples);
            c.values.resize(kSamples);
        }
        for (std::size_t i = 0; i < kSamples; ++i) {
            const double t = double(i) * 0.01;
            for (Samples& c : s)
                c.times[i] = TimeValue(i) * kPeriod;
            s[0].values[i] = 3900.0 + 3100.0 * std::sin(t * 0.013) * std::cos(t * 0.0021);
            s[1].values[i] = 55.0 + 45.0 * std::sin(t * 0.0071 + 1.0);
            s[2].values[i] = 1.0 + 0.1 * std::sin(t * 0.37) + 0.02 * std::cos(t * 1.3);
        }
        return s;
    }();
    return all[std::size_t(which)];
}

std::vector<double> breakpoints(double lo, double hi)
{
    std::vector<double> b(kSites);
    for (int i = 0; i < kSites; ++i)
        b[std::size_t(i)] = lo + (hi - lo) * i / double(kSites - 1);
    return b;
}

template <class F>
double bestNs(F&& run)
{
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// The plain loop: every sample's duration (to the next one; the last one a
// period) shared out over its four sites.
double baselineNs(std::vector<double>& values, std::vector<double>& weights)
{
    const Samples& xs = channel(0);
    const Samples& ys = channel(1);
    const Samples& vs = channel(2);
    const lumo::SiteAxis xa(breakpoints(800, 7000)), ya(breakpoints(10, 100));
    const std::size_t n = kSites;
    return bestNs([&] {
        values.assign(n * n, 0.0);
        weights.assign(n * n, 0.0);
        for (std::size_t i = 0; i < kSamples; ++i) {
            const double x = xs.values[i], y = ys.values[i], v = vs.values[i];
            if (x < 800 || x > 7000 || y < 10 || y > 100)
                continue;
            const lumo::SiteAxisLookup lx = xa.lookup(x);
            const lumo::SiteAxisLookup ly = ya.lookup(y);
            const TimeValue next = i + 1 < kSamples ? vs.times[i + 1] : vs.times[i] + kPeriod;
            const double d = double(next - vs.times[i]) / 1e6;
            const double fx = lx.fraction, fy = ly.fraction;
            const std::size_t sites[4] = {ly.i0 * n + lx.i0, ly.i1 * n + lx.i0, ly.i0 * n + lx.i1,
                                          ly.i1 * n + lx.i1};
            const double shares[4] = {(1 - fx) * (1 - fy), (1 - fx) * fy, fx * (1 - fy), fx * fy};
            for (int k = 0; k < 4; ++k)
                if (shares[k] != 0.0) {
                    const double w = shares[k] * d;
                    double& G = weights[sites[k]];
                    double& V = values[sites[k]];
                    V = (w * v + G * V) / (G + w);
                    G += w;
                }
        }
        for (double& w : weights)
            w /= 10.0;
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(weights.data());
    });
}

void BM_LogMapBuilder(benchmark::State& state)
{
    lumo::LogMapBuilderOptions options;
    options.xChannel = "x";
    options.yChannel = "y";
    options.valueChannel = "v";
    const auto rate = lumo::LogRate::fromMilliseconds(10);
    const lumo::LogChannelPtr x = channelOver(channel(0), rate);
    const lumo::LogChannelPtr y = channelOver(channel(1), rate);
    const lumo::LogChannelPtr v = channelOver(channel(2), rate);
    const auto find = [&](const lumo::ChannelName& name) -> lumo::LogChannelPtr {
        return name == "x" ? x : name == "y" ? y : name == "v" ? v : nullptr;
    };
    lumo::LogMapBuilder builder;
    double ns = 0;
    for (auto _ : state)
        ns = bestNs([&] {
            builder.setUp(options, find);
            builder.setBreakpoints(breakpoints(800, 7000), breakpoints(10, 100));
            builder.run();
            benchmark::DoNotOptimize(builder.values().data());
        });
    std::vector<double> values, weights;
    const double base = baselineNs(values, weights);
    int differ = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::abs(values[i] - builder.values()[i]) > 1e-9 ||
            std::abs(weights[i] - builder.weights()[i]) > 1e-6)
            ++differ;
    state.counters["ns"] = ns;
    state.counters["base_ns"] = base;
    state.counters["x_base"] = ns / base;
    state.counters["differ"] = differ;
}

} // namespace

BENCHMARK(BM_LogMapBuilder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
