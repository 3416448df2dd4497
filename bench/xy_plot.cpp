// The XY plot's worker and the log map builder's accumulation over 10
// million samples in memory, each beside its plain baseline in the same run
// (base_ns; x_base is the ratio, the aim at most 1.5).
//
// BM_XYPlotDensity: an 800 × 600 density image of X against Y (the pixel-
// time map kept), against a plain loop that maps the same samples to the
// same cells, keeps the first time per cell and writes the same colours.
// BM_XYPlotScatter: the same samples drawn as 1-pixel markers through AGG,
// for information (no aim).
// BM_LogMapAccumulate: the samples accumulated into a 16 × 16 log map with
// two filters, against a plain bilinear accumulation over the arrays.
#include "analysis/math/SiteAxis.h"
#include "app/analysis_views/LogMapAccumulator.h"
#include "app/analysis_views/XYPlotThread.h"
#include "bench/MemoryChannel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using benchsupport::channelOver;
using benchsupport::Samples;
using lumo::TimeValue;

// settings() and densityBaselineNs() share this size, so both sides spread the samples over the
// same 480,000 cells.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A second channel at the same times: a faster cosine.
const Samples& cosineSamples()
{
    // Built on the first call and kept. The benchmarks and baselines reach it before they start
    // the clock, so building it counts in no measurement. The values run from -50 to at most 50 +
    // 4 = 54, inside the y axis of -50 to 55.
    static const Samples samples = [] {
        const Samples& x = benchsupport::sineSamples();
        Samples s;
        s.times = x.times;
        s.values.resize(x.values.size());
        for (std::size_t i = 0; i < s.values.size(); ++i)
            s.values[i] = std::cos(double(i) * 3.1e-3) * 50.0 + double(i % 5);
        return s;
    }();
    return samples;
}

lumo::LogRate millisecond()
{
    return lumo::LogRate::fromMilliseconds(1);
}

// Takes the shortest of three runs, so a run slowed by other work on the machine does not count.
// Nothing is reset between the runs: `run` has to clear its own state, and what it leaves behind
// comes from the last run.
template <class F>
double bestNs(F&& run)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

lumo::XYPlotSettings settings(bool density)
{
    lumo::XYPlotSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.xAxis.name = "x";
    s.yAxis.name = "y";
    // Fixed ranges, because densityBaselineNs() derives its scales from these same two fields; the
    // image comparison depends on both sides using them.
    s.xAxis.autoRange = {-100, 107};
    s.yAxis.autoRange = {-50, 55};
    s.density = density;
    s.densityAsPoints = false;
    s.solidColour = !density;
    s.markerSize = 1.0;
    // A ramp over 256 entries: entry 0 packs (0, 0, 255), entry 255 packs (255, 0, 0). The
    // baseline colours its cells from this table too.
    for (int i = 0; i < 256; ++i)
        s.colourTable[std::size_t(i)] = lumo::packColour(std::uint8_t(i), 0, 255 - i);
    s.xChannel = channelOver(benchsupport::sineSamples(), millisecond());
    s.yChannel = channelOver(cosineSamples(), millisecond());
    return s;
}

// What the density pass amounts to, over the plain arrays.
double densityBaselineNs(const lumo::XYPlotSettings& s, std::vector<std::uint8_t>* result = nullptr)
{
    const Samples& xs = benchsupport::sineSamples();
    const Samples& ys = cosineSamples();
    // Allocated before the clock starts, so a run pays for clearing and filling these buffers but
    // not for obtaining them.
    std::vector<float> counts(std::size_t(kWidth) * kHeight);
    std::vector<TimeValue> times(counts.size());
    std::vector<std::uint8_t> pixels(counts.size() * 4);
    return bestNs([&] {
        std::fill(counts.begin(), counts.end(), 0.0f);
        // -1 marks a cell that no sample has hit yet; sample times therefore have to be zero or
        // above.
        std::fill(times.begin(), times.end(), -1);
        // Scaling by size - 1 puts both ends of the range on cells: x = -100 gives column 0, x =
        // 107 gives column 799. An x of 3.5 gives 103.5 * 799 / 207 = 399.5, which rounds to
        // column 400. Rows count downwards, so y = -50 lands in row 599 and y = 55 in row 0.
        const double sx = (kWidth - 1) / (s.xAxis.autoRange.max - s.xAxis.autoRange.min);
        const double sy = (kHeight - 1) / (s.yAxis.autoRange.max - s.yAxis.autoRange.min);
        for (std::size_t i = 0; i < xs.values.size(); ++i) {
            const double px = (xs.values[i] - s.xAxis.autoRange.min) * sx;
            const double py = (kHeight - 1) - (ys.values[i] - s.yAxis.autoRange.min) * sy;
            const int c = int(px + 0.5), r = int(py + 0.5);
            // Needed before the cell index is formed, as a sample beyond the axis ranges would
            // index outside the buffers.
            if (c < 0 || r < 0 || c >= kWidth || r >= kHeight)
                continue;
            const std::size_t cell = std::size_t(r) * kWidth + c;
            counts[cell] += 1.0f;
            // Only the first hit finds a negative time, so later samples in the cell leave the
            // earliest one standing.
            if (times[cell] < 0)
                times[cell] = xs.times[i];
        }
        // Starting at 1 keeps the division below defined when no sample fell inside the image.
        float m = 1.0f;
        for (float v : counts)
            m = std::max(m, v);
        for (std::size_t cell = 0; cell < counts.size(); ++cell) {
            // With a maximum of 8, a cell with 3 hits gets 3 / 8 * 256 = 96. The fullest cell
            // reaches 256 and is clamped to 255; an empty cell takes entry 0, so the background is
            // coloured as well.
            const int index = std::clamp(int(counts[cell] / m * 256.0f), 0, 255);
            const lumo::PackedColour colour = s.colourTable[std::size_t(index)];
            std::uint8_t* p = &pixels[cell * 4];
            p[0] = colour & 0xff;
            p[1] = (colour >> 8) & 0xff;
            p[2] = (colour >> 16) & 0xff;
            p[3] = colour >> 24;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::DoNotOptimize(times.data());
        benchmark::ClobberMemory();
        if (result)
            *result = pixels;
    });
}

void BM_XYPlotDensity(benchmark::State& state)
{
    const lumo::XYPlotSettings s = settings(true);
    lumo::XYPlotThread thread;
    double ns = 0;
    lumo::XYPlotImage image;
    // The thread object is reused over the three runs, and `image` keeps the last one for the
    // comparison below.
    for (auto _ : state)
        ns = bestNs([&] { image = thread.renderNow(s); });
    std::vector<std::uint8_t> pixels;
    const double base = densityBaselineNs(s, &pixels);
    // Both drew the same image: the pixels that differ.
    std::size_t differ = 0;
    // Each cell has 4 bytes in `pixels` and the loop compares byte by byte, so one cell can add up
    // to 4 to the count.
    for (std::size_t i = 0; i < pixels.size() && i < image.pixels.size(); ++i)
        differ += pixels[i] != image.pixels[i] ? 1 : 0;
    state.counters["differ"] = double(differ);
    state.counters["ns"] = ns;
    state.counters["base_ns"] = base;
    state.counters["x_base"] = ns / base;
}

void BM_XYPlotScatter(benchmark::State& state)
{
    const lumo::XYPlotSettings s = settings(false);
    lumo::XYPlotThread thread;
    double ns = 0;
    for (auto _ : state)
        ns = bestNs([&] { benchmark::DoNotOptimize(thread.renderNow(s)); });
    state.counters["ns"] = ns;
    // The reference is the density loop, so this ratio sets marker drawing against counting cells,
    // not against another way of drawing markers.
    state.counters["base_ns"] = densityBaselineNs(settings(true));
    state.counters["x_base"] = ns / state.counters["base_ns"];
}

// Value, X, Y and two filters: the sine, the cosine, the sine's saw.
const Samples& sawSamples()
{
    // A saw from 0 to 999. The filter from 10 to 990 passes 981 of every 1000 samples.
    static const Samples samples = [] {
        const Samples& x = benchsupport::sineSamples();
        Samples s;
        s.times = x.times;
        s.values.resize(x.values.size());
        for (std::size_t i = 0; i < s.values.size(); ++i)
            s.values[i] = double(i % 1000);
        return s;
    }();
    return samples;
}

// Sixteen evenly spaced sites with both ends included: -50 to 55 gives -50, -43, -36 and so on in
// steps of 7.
std::vector<double> breakpoints(double lo, double hi)
{
    std::vector<double> b(16);
    for (int i = 0; i < 16; ++i)
        b[std::size_t(i)] = lo + (hi - lo) * i / 15.0;
    return b;
}

double accumulateBaselineNs()
{
    const Samples& xs = benchsupport::sineSamples();
    const Samples& ys = cosineSamples();
    const Samples& fs = sawSamples();
    const lumo::SiteAxis xa(breakpoints(-100, 107)), ya(breakpoints(-50, 55));
    std::vector<double> values(256), weights(256);
    return bestNs([&] {
        std::fill(values.begin(), values.end(), 0.0);
        std::fill(weights.begin(), weights.end(), 0.0);
        // A sample weighs as much as the time to its successor, so the last one has no weight and
        // is left out.
        for (std::size_t i = 0; i + 1 < xs.values.size(); ++i) {
            const double f = fs.values[i];
            // These limits repeat the two filters set in BM_LogMapAccumulate and have to change
            // together with them. The lower y limit there, -1e9, needs no test here.
            if (f < 10 || f > 990 || ys.values[i] > 54)
                continue;
            const lumo::SiteAxisLookup lx = xa.lookup(xs.values[i]);
            const lumo::SiteAxisLookup ly = ya.lookup(ys.values[i]);
            const double d = double(xs.times[i + 1] - xs.times[i]) / 1e6;
            const double v = xs.values[i];
            const double fx = lx.fraction, fy = ly.fraction;
            // Sites are stored row by row, y * 16 + x. The order of the four corners has to match
            // the order of `shares`.
            const std::size_t sites[4] = {ly.i0 * 16 + lx.i0, ly.i1 * 16 + lx.i0,
                                          ly.i0 * 16 + lx.i1, ly.i1 * 16 + lx.i1};
            // The four shares add up to 1: fx = 0.25 and fy = 0.5 give 0.375, 0.375, 0.125 and
            // 0.125.
            const double shares[4] = {(1 - fx) * (1 - fy), (1 - fx) * fy, fx * (1 - fy), fx * fy};
            // A sample exactly on a breakpoint has zero shares. Skipping them avoids dividing 0 by
            // 0 at a site that has no weight yet.
            for (int k = 0; k < 4; ++k)
                if (shares[k] != 0.0) {
                    const double w = shares[k] * d;
                    double& G = weights[sites[k]];
                    double& V = values[sites[k]];
                    // A running weighted mean: a site at 10 with weight 1 that receives 20 with
                    // weight 3 becomes (60 + 10) / 4 = 17.5. The mean needs the old weight, so G
                    // grows only afterwards.
                    V = (w * v + G * V) / (G + w);
                    G += w;
                }
        }
        benchmark::DoNotOptimize(values.data());
    });
}

void BM_LogMapAccumulate(benchmark::State& state)
{
    lumo::LogMapBuilderOptions options;
    options.xChannel = "x";
    options.yChannel = "y";
    // The value channel is x itself, as in the baseline, where v is read from the same array as
    // the x position.
    options.valueChannel = "x";
    options.filters[0] = {"f", 10, 990, 0};
    options.filters[1] = {"y", -1e9, 54, 0};
    const lumo::LogChannelPtr x = channelOver(benchsupport::sineSamples(), millisecond());
    const lumo::LogChannelPtr y = channelOver(cosineSamples(), millisecond());
    const lumo::LogChannelPtr f = channelOver(sawSamples(), millisecond());
    const auto find = [&](const lumo::ChannelName& name) -> lumo::LogChannelPtr {
        return name == "x" ? x : name == "y" ? y : name == "f" ? f : nullptr;
    };
    double ns = 0;
    for (auto _ : state)
        ns = bestNs([&] {
            // A new accumulator for each run, so no weights carry over. Binding and setting the
            // axes are part of the measured time.
            lumo::LogMapAccumulator acc;
            acc.bind(options, find);
            acc.setAxes(breakpoints(-100, 107), breakpoints(-50, 55));
            acc.accumulateAll();
            benchmark::DoNotOptimize(acc.values().data());
        });
    const double base = accumulateBaselineNs();
    state.counters["ns"] = ns;
    state.counters["base_ns"] = base;
    state.counters["x_base"] = ns / base;
}

} // namespace

// One iteration is enough because bestNs() repeats the work three times. The time the library
// prints covers all three runs; the `ns` counter holds the best single one.
BENCHMARK(BM_XYPlotDensity)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XYPlotScatter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogMapAccumulate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
