// The signal generator's audio callback: one block of 4,096 frames on each of
// 8 channels playing a 37-cell waveform with interpolation, through the
// device's render as the stream calls it. Beside it, a plain loop that writes
// the same samples from the same cells with its own phase. The main prints
// the block's time (aim 0.3 ms or less), the ratio (aim 2x or less) and the
// allocations render made (counted by the operator new below: aim none). The
// hand-over state render reads is lock-free atomics only (asserted below).
#include "app/signal_output/AudioDevice.h"
#include "bench/RatioReporter.h"
#include "platform/audio/testsupport/FakeAudioHost.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

static_assert(std::atomic<double>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<txcore::GeneratorWaveform*>::is_always_lock_free);

std::atomic<std::size_t> gAllocations{0};

constexpr int kChannels = 8;
constexpr unsigned long kFrames = 4096;
constexpr double kRate = 48000;
constexpr int kCells = 37;

std::vector<float> cells()
{
    std::vector<float> c;
    for (int i = 0; i < kCells; ++i)
        c.push_back(float(std::sin(2 * M_PI * i / kCells)));
    return c;
}

struct Buffers
{
    std::vector<std::vector<float>> samples{kChannels, std::vector<float>(kFrames)};
    std::vector<float*> pointers;
    Buffers()
    {
        for (std::vector<float>& s : samples)
            pointers.push_back(s.data());
    }
};

void BM_Render(benchmark::State& state)
{
    korr::platform::audio::fake::FakeHost host;
    host.add("Eight", kChannels, {kRate});
    txcore::SignalAudio::ensureReady();
    korr::RefCountedGuardedPtr<txcore::AudioDevice> device = txcore::AudioDevice::forDevice(0);
    device->open(*txcore::SignalAudio::streamParameters(*txcore::SignalAudio::deviceAt(0), kRate));
    for (int c = 0; c < kChannels; ++c) {
        device->setWaveform(std::size_t(c), txcore::GeneratorWaveform{true, cells()});
        device->setFrequency(std::size_t(c), 110.0 * (c + 1));
        device->setChannelEnabled(std::size_t(c), true);
    }
    Buffers out;
    device->render(nullptr, out.pointers.data(), kFrames); // takes the waveforms
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = gAllocations.load();
        device->render(nullptr, out.pointers.data(), kFrames);
        allocations += gAllocations.load() - before;
        benchmark::DoNotOptimize(out.samples[kChannels - 1][kFrames - 1]);
    }
    state.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMicrosecond);

void BM_PlainLoop(benchmark::State& state)
{
    const std::vector<float> c = cells();
    Buffers out;
    double phases[kChannels] = {};
    for (auto _ : state) {
        for (int k = kChannels; k-- > 0;) {
            const double increment = 110.0 * (k + 1) / kRate;
            double phase = phases[k];
            float* o = out.pointers[std::size_t(k)];
            for (unsigned long i = 0; i < kFrames; ++i) {
                const double x = kCells * phase;
                const auto cell = std::uint32_t(x);
                const std::uint32_t next = cell + 1 >= kCells ? 0 : cell + 1;
                o[i] = float(double(c[next] - c[cell]) * (x - cell) + c[cell]);
                phase += increment;
                if (phase >= 1.0)
                    phase -= 1.0;
            }
            phases[k] = phase;
        }
        benchmark::DoNotOptimize(out.samples[kChannels - 1][kFrames - 1]);
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

// Out of line, so that the compiler does not pair the operators with
// malloc and free and warn of a mismatch.
[[gnu::noinline]] void* allocate(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

[[gnu::noinline]] void release(void* p)
{
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double render = reporter.seconds["BM_Render"];
    const double plain = reporter.seconds["BM_PlainLoop"];
    if (render > 0 && plain > 0)
        std::printf("4,096 frames x 8 channels with interpolation: %.3f ms (aim 0.3 ms or less); "
                    "the plain loop %.3f ms: %.2fx (aim 2x or less)\n",
                    render * 1e3, plain * 1e3, render / plain);
    benchmark::Shutdown();
    return 0;
}
