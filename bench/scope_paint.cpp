// The scope's sample path and trace paint beside AGG stroking every sample,
// in one run: 8 channels at 10 kHz each for 10 s into a scope 1920 pixels
// wide whose sweep lasts 10 s (156.25 ms per division).
//
// - BM_ScopeFeed/<channels>: the 100,000 samples a channel takes in 10 s,
//   for every channel, into the bucket store; the time per sample ("ns per
//   sample" below) grows with the channel count, not with the rate.
// - BM_ScopePaint: one paint of the 8 traces and the cursor from the full
//   buckets on a 1920 x 600 canvas. Aim: at most 5 ms.
// - BM_AggEverySample: the baseline, the same sweep stroked with one vertex
//   per sample (800,000 vertices). Aim: the paint at least 20x faster.
// The main prints both ratios and the store's memory after a sweep at 1 kHz
// and at 10 kHz (the same: one bucket per pixel column whatever the rate).
#include "app/dashboard/gauges/ScopeBuffers.h"
#include "app/dashboard/gauges/ScopeChannelInfo.h"
#include "app/dashboard/gauges/ScopeTraceSource.h"
#include "bench/RatioReporter.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_conv_stroke.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>
#include <wx/init.h>

namespace {

using namespace txcore;
using korr::gui::wx::AggCanvas;

constexpr int kWidth = 1920;
constexpr int kHeight = 600;
constexpr int kChannels = 8;
constexpr double kTimePerDivision = 156.25; // a 10 s sweep over 1920 pixels
constexpr std::uint64_t kSeconds = 10;

// A channel's value: a sine of 0.25 to 2 Hz over 80 % of the range with noise
// of 1 % of the range, as a live engine signal.
double signal(std::size_t channel, std::uint64_t micros)
{
    return 50 + 40 * std::sin(double(micros) * 1e-6 * (1.0 + double(channel)) * 0.25 * 6.28) +
           0.1 * double((micros / 7 + channel * 13) % 11);
}

std::vector<ScopeChannelInfo> channels()
{
    static vellora::Vdf vdf;
    static vellora::Parameter* const rpm = [] {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(korr::String("RPM"));
        return p;
    }();
    std::vector<ScopeChannelInfo> list(kChannels);
    for (ScopeChannelInfo& c : list) {
        c.param = korr::TMetaObjectID<vellora::Parameter>::fromObject(rpm);
        c.min = vellora::Var::ofDouble(0);
        c.max = vellora::Var::ofDouble(100);
    }
    return list;
}

// 10 s of samples at `rate` Hz on each of `count` channels.
void feed(ScopeBuffers& buffers, std::size_t count, std::uint64_t rate)
{
    const std::uint64_t step = 1000000 / rate;
    for (std::uint64_t t = 1; t < kSeconds * 1000000; t += step)
        for (std::size_t c = 0; c < count; ++c)
            buffers.addSample(c, t, signal(c, t));
}

ScopeBuffers fullStore()
{
    ScopeBuffers buffers;
    buffers.setChannelCount(kChannels);
    buffers.resize(kWidth, kTimePerDivision);
    feed(buffers, kChannels, 10000);
    return buffers;
}

std::size_t storeBytes(const ScopeBuffers& buffers)
{
    std::size_t bytes = 0;
    for (const ScopeBuffers::Buffer& b : buffers.buffers())
        bytes += b.capacity() * sizeof(ScopeBucket);
    return bytes;
}

void BM_ScopeFeed(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        ScopeBuffers buffers;
        buffers.setChannelCount(count);
        buffers.resize(kWidth, kTimePerDivision);
        feed(buffers, count, 10000);
        benchmark::DoNotOptimize(buffers.writeIndex());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(count) * 100000);
}

void BM_ScopePaint(benchmark::State& state)
{
    const ScopeBuffers buffers = fullStore();
    const std::vector<ScopeChannelInfo> list = channels();
    AggCanvas canvas;
    canvas.resize(kWidth, kHeight);
    for (auto _ : state) {
        canvas.clear(agg::rgba8(255, 255, 255, 255));
        drawScopeTraces(canvas, buffers, list, 0, 0, kWidth, kHeight, ScopeType::Normal, 1, 0);
        benchmark::DoNotOptimize(canvas.pixels());
    }
}

// Every sample of the sweep as a vertex.
struct EverySample
{
    const std::vector<double>* values = nullptr;
    std::size_t index = 0;
    void rewind(unsigned) { index = 0; }
    unsigned vertex(double* x, double* y)
    {
        if (index >= values->size())
            return agg::path_cmd_stop;
        *x = double(index) * kWidth / double(values->size());
        *y = kHeight - kHeight * (*values)[index] / 100.0;
        return index++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
    }
};

void BM_AggEverySample(benchmark::State& state)
{
    std::vector<std::vector<double>> samples(kChannels);
    for (std::size_t c = 0; c < kChannels; ++c)
        for (std::uint64_t t = 1; t < kSeconds * 1000000; t += 100)
            samples[c].push_back(signal(c, t));
    AggCanvas canvas;
    canvas.resize(kWidth, kHeight);
    for (auto _ : state) {
        canvas.clear(agg::rgba8(255, 255, 255, 255));
        for (const std::vector<double>& values : samples) {
            EverySample source{&values};
            source.rewind(0);
            canvas.strokePath(source, agg::rgba8(30, 144, 255, 255), 1.0);
        }
        benchmark::DoNotOptimize(canvas.pixels());
    }
}

BENCHMARK(BM_ScopeFeed)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggEverySample)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double paint = reporter.seconds["BM_ScopePaint"];
    const double every = reporter.seconds["BM_AggEverySample"];
    const double feed1 = reporter.seconds["BM_ScopeFeed/1"];
    const double feed8 = reporter.seconds["BM_ScopeFeed/8"];
    if (paint > 0 && every > 0)
        std::printf("paint_vs_every_sample: %.1fx (paint %.3f ms, aim <= 5 ms; every sample "
                    "%.3f ms; aim >= 20x)\n",
                    every / paint, paint * 1e3, every * 1e3);
    if (feed1 > 0 && feed8 > 0)
        std::printf("ns per sample: %.1f at 1 channel, %.1f at 8 channels\n", feed1 / 1e5 * 1e9,
                    feed8 / 8e5 * 1e9);
    ScopeBuffers slow, fast;
    for (ScopeBuffers* b : {&slow, &fast}) {
        b->setChannelCount(kChannels);
        b->resize(kWidth, kTimePerDivision);
    }
    feed(slow, kChannels, 1000);
    feed(fast, kChannels, 10000);
    std::printf("store bytes: %zu at 1 kHz, %zu at 10 kHz\n", storeBytes(slow), storeBytes(fast));
    return 0;
}
