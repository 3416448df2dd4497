// Raw to physical of 1,000,000 logged samples through a sensor description
// (decodeRaw, then the double conversion, one call each per sample, and the
// block conversion over all of them), beside a plain loop doing the same
// arithmetic on the same samples. Setups: 0 an unsigned 2-byte sensor with a
// double linear scaling; 1 a signed big-endian 2-byte sensor with a mask;
// 2 the high byte (lane 9) of a signed 2-byte sensor. Each sensor benchmark
// reports its time as a ratio to the plain loop ("x_plain"), measured in the
// same run.
#include "analysis/logs/LogSensorInfo.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

using vellora::Var;

constexpr int kSamples = 1000000;
constexpr double kGain = 0.1;
constexpr double kOffset = -40.0;
constexpr std::uint64_t kMask = 0x0FF0;

struct Setup
{
    lumo::LogSensorInfo sensor;
    int which;
    std::vector<std::uint64_t> raws;
    std::vector<double> out;

    explicit Setup(int kind) : which(kind)
    {
        sensor.setScaling(vellora::RationalFunction(Var::ofDouble(kGain), Var::ofDouble(kOffset),
                                                    Var::ofDouble(0.0), Var::ofDouble(1.0)));
        if (which == 1) {
            sensor.setSigned(true);
            sensor.setByteOrder(true, true);
            sensor.setMask(kMask);
        } else if (which == 2) {
            sensor.setSigned(true);
            sensor.setLaneCode(9);
        }
        std::mt19937_64 random(7);
        raws.reserve(kSamples);
        for (int i = 0; i < kSamples; ++i)
            raws.push_back(random() & 0xFFFF);
        out.resize(kSamples);
    }

    void sensorLoop()
    {
        for (int i = 0; i < kSamples; ++i)
            out[std::size_t(i)] =
                sensor.toPhysicalDouble(double(sensor.decodeRaw(raws[std::size_t(i)], 2)));
    }

    void blockLoop() { sensor.toPhysicalBlock(raws.data(), raws.size(), 2, out.data()); }

    // The same steps written out for the setup.
    void plainLoop()
    {
        for (int i = 0; i < kSamples; ++i) {
            std::uint64_t v = raws[std::size_t(i)];
            std::int64_t x = 0;
            if (which == 0) {
                x = std::int64_t(v & 0xFFFF);
            } else if (which == 1) {
                v = ((v & 0xFF) << 8) | ((v >> 8) & 0xFF);
                v &= kMask;
                if (v & 0x0800)
                    v |= ~std::uint64_t(0x07FF);
                x = std::int64_t(v);
            } else {
                x = std::int8_t(std::uint8_t(v >> 8));
            }
            out[std::size_t(i)] = double(x) * kGain + kOffset;
        }
    }
};

void BM_SensorRawToPhysical(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    for (auto _ : state) {
        s.sensorLoop();
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    const double own = bestSeconds([&] { s.sensorLoop(); });
    const double base = bestSeconds([&] { s.plainLoop(); });
    state.counters["x_plain"] = own / base;
}

void BM_SensorBlockToPhysical(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    for (auto _ : state) {
        s.blockLoop();
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    const double own = bestSeconds([&] { s.blockLoop(); });
    const double base = bestSeconds([&] { s.plainLoop(); });
    state.counters["x_plain"] = own / base;
}
BENCHMARK(BM_SensorBlockToPhysical)
    ->ArgName("Linear_MaskedBigEndian_Lane9")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensorRawToPhysical)
    ->ArgName("Linear_MaskedBigEndian_Lane9")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_PlainLoopBaseline(benchmark::State& state)
{
    Setup s(int(state.range(0)));
    for (auto _ : state) {
        s.plainLoop();
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_PlainLoopBaseline)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
