// The sensor's block conversion: 1,000,000 raw samples of one block through
// convertBlock per sample kind, each beside the step-by-step form of the
// same conversion (every setting tested per sample) and beside a plain loop
// that does the arithmetic of the common case written out (load the
// sample, widen it, a x + b in doubles, the packed entry) over the same
// buffer. The sensor scales by 0.25 x - 3.5 (doubles); "lane" selects the
// high byte of a 2-byte word, "masked" keeps 12 bits. BM_ConvertBlock
// reports its time as ratios to the plain loop ("x_plain") and to the
// step-by-step form ("x_steps"), all measured in the same run.
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/testsupport/SensorConvertReference.h"
#include "bench/RatioReporter.h"
#include "ecu/values/RationalFunction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using vellora::Var;

constexpr std::size_t kSamples = 1'000'000;
constexpr double kGain = 0.25;
constexpr double kOffset = -3.5;

struct Kind
{
    const char* name;
    std::uint32_t code;
    bool isSigned;
    unsigned lane;
    std::uint64_t mask;
};

const Kind kKinds[] = {
    {"u8", 1, false, 10, 0},      {"i16", 130, true, 10, 0},
    {"u16 lane", 2, false, 9, 0}, {"i16 masked", 130, true, 10, 0x0FFF},
    {"i24", 131, true, 10, 0},    {"u32", 4, false, 10, 0},
    {"i64", 136, true, 10, 0},    {"f32", 68, false, 10, 0},
};

struct Setup
{
    explicit Setup(const Kind& kind) : kind(kind), width(lumo::sampleWidth(kind.code))
    {
        lumo::FieldLayout layout;
        layout.valueType = kind.code;
        layout.recordSize = width;
        block.setLayout(layout);
        block.resize(kSamples);
        std::mt19937_64 random(kind.code);
        for (std::uint8_t& b : block.raw)
            b = std::uint8_t(random());
        if (kind.code == 68) // finite floats
            for (std::size_t i = 0; i < kSamples; ++i) {
                const float f = float(std::int32_t(random() % 20001) - 10000) / 8.0f;
                std::memcpy(block.raw.data() + 4 * i, &f, 4);
            }
        sensor.setScaling(vellora::RationalFunction(Var::ofDouble(kGain), Var::ofDouble(kOffset),
                                                    Var::ofDouble(0.0), Var::ofDouble(1.0)));
        sensor.setSigned(kind.isSigned);
        sensor.setLaneCode(kind.lane);
        sensor.setMask(kind.mask);
        steps = block;
        plainOut.resize(kSamples);
    }

    Kind kind;
    unsigned width;
    lumo::LogSensorInfo sensor;
    lumo::SampleBlock block;
    lumo::SampleBlock steps;
    std::vector<lumo::PackedValue> plainOut;
};

template <unsigned Width>
std::uint64_t loadLe(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, Width);
    return v;
}

// The arithmetic written out, the kind fixed per loop.
template <unsigned Width, bool Signed, bool Lane, bool Float>
void plainLoop(Setup& s)
{
    const std::uint8_t* in = s.block.raw.data();
    const std::uint64_t mask = s.kind.mask;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const std::uint64_t raw = loadLe<Width>(in + i * Width);
        double x;
        if constexpr (Float) {
            float f;
            std::memcpy(&f, &raw, 4);
            x = f;
        } else {
            std::uint64_t v = raw;
            if constexpr (Lane)
                v = (v >> 8) & 0xFF;
            if (mask)
                v &= mask;
            if constexpr (Signed) {
                constexpr unsigned shift = 64 - 8 * Width;
                x = double(std::int64_t(v << shift) >> shift);
            } else {
                x = double(v);
            }
        }
        double y = kGain * x;
        y = y + kOffset;
        lumo::PackedValue& e = s.plainOut[i];
        e[0] = 72;
        std::memcpy(e.data() + 1, &y, 8);
    }
}

void plain(Setup& s)
{
    const std::string name = s.kind.name;
    if (name == "u8")
        return plainLoop<1, false, false, false>(s);
    if (name == "i16" || name == "i16 masked")
        return plainLoop<2, true, false, false>(s);
    if (name == "u16 lane")
        return plainLoop<2, false, true, false>(s);
    if (name == "i24")
        return plainLoop<3, true, false, false>(s);
    if (name == "u32")
        return plainLoop<4, false, false, false>(s);
    if (name == "i64")
        return plainLoop<8, true, false, false>(s);
    return plainLoop<4, false, false, true>(s);
}

void BM_ConvertBlock(benchmark::State& state)
{
    Setup s(kKinds[state.range(0)]);
    for (auto _ : state) {
        s.sensor.convertBlock(s.block);
        benchmark::DoNotOptimize(s.block.decoded.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSamples));
    state.SetLabel(s.kind.name);
    // Both baselines must agree, or the ratios compare different work.
    lumo::test::convertBlockStepByStep(s.sensor, s.steps);
    plain(s);
    if (s.steps.decoded != s.block.decoded)
        state.SkipWithError("the step-by-step form converts differently");
    else if (s.plainOut != s.block.decoded)
        state.SkipWithError("the plain loop converts differently");
    const double fast = bestSeconds([&] { s.sensor.convertBlock(s.block); });
    state.counters["x_plain"] = fast / bestSeconds([&] { plain(s); });
    state.counters["x_steps"] =
        fast / bestSeconds([&] { lumo::test::convertBlockStepByStep(s.sensor, s.steps); });
}
BENCHMARK(BM_ConvertBlock)->DenseRange(0, std::size(kKinds) - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
