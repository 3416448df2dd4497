// Raw to real of 1,000,000 values through the fast scaling converters (a
// double linear scaling, a rounded Var linear scaling, and a member that
// applies a user scalar), each beside a plain loop doing the same
// arithmetic into the same Vars and beside the general conversion path.
// Each converter benchmark also reports its time as a ratio to the plain
// loop ("x_plain") and to the general path ("x_general"), measured in the
// same run; the user-scalar member reports its aim beside it
// ("aim_x_plain"). The best times the ratio to the plain loop is made of
// are printed too ("fast_ms", "plain_ms"): on a busy machine the plain
// loop, bound by memory, moves the ratio as much as the converter does.
#include "bench/RatioReporter.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using vellora::Var;
namespace T = vellora::VarType;

constexpr int kValues = 1000000;

struct Setup
{
    vellora::Vdf vdf;
    vellora::Parameter* object = nullptr;
    std::vector<Var> raws;
    std::vector<Var> out;

    // 0 double linear, 1 rounded Var linear, 2 double linear and a user scalar.
    explicit Setup(int which)
    {
        object = vdf.createParameter();
        object->setDataType(7); // uint16
        object->setAddress(0x100, 2);
        if (which == 1) {
            object->setScale(Var::ofInt32(3));
            object->setOffset(Var::ofFloat(1.5f));
            object->setFloatingPoint(false);
        } else {
            object->setScale(Var::ofDouble(0.1));
            object->setOffset(Var::ofDouble(-40.0));
            object->setFloatingPoint(true);
        }
        if (which == 2) {
            vellora::UserScalar* us = vdf.createUserScalar();
            us->setScaled(true);
            us->setFloatingPoint(true);
            us->setM(Var::ofDouble(1.8));
            us->setC(Var::ofDouble(32.0));
            object->setScalingSourceIndex(us->vdfIndex());
        }
        object->buildConverters(nullptr);
        raws.reserve(kValues);
        for (int i = 0; i < kValues; ++i)
            raws.emplace_back(std::uint64_t(i & 0xFFFF), T::UInt16);
        out.resize(kValues);
    }

    void fast()
    {
        const vellora::ComType::Converter convert = object->readConverter();
        for (int i = 0; i < kValues; ++i)
            out[std::size_t(i)] = convert(*object, raws[std::size_t(i)], -1, nullptr);
    }
    void general()
    {
        for (int i = 0; i < kValues; ++i)
            out[std::size_t(i)] = object->generalRealFromRaw(raws[std::size_t(i)], -1, nullptr);
    }
};

// The same arithmetic as each converter, written out.
void plain(Setup& s, int which)
{
    if (which == 1) {
        const Var m = s.object->scale(), c = s.object->offset();
        for (int i = 0; i < kValues; ++i) {
            const Var r = m * s.raws[std::size_t(i)] + c;
            s.out[std::size_t(i)] = Var::ofFloat(float(std::round(double(r.asFloat()))));
        }
        return;
    }
    const double m = s.object->scale().toDouble(), c = s.object->offset().toDouble();
    for (int i = 0; i < kValues; ++i) {
        double v = double(s.raws[std::size_t(i)].payload()) * m + c;
        if (which == 2)
            v = v * 1.8 + 32.0;
        s.out[std::size_t(i)] = Var::ofDouble(v);
    }
}

void ratios(benchmark::State& state, Setup& s, int which)
{
    const double fast = bestSeconds([&] { s.fast(); });
    const double base = bestSeconds([&] { plain(s, which); });
    const double general = bestSeconds([&] { s.general(); });
    state.counters["x_plain"] = fast / base;
    state.counters["fast_ms"] = fast * 1e3;
    state.counters["plain_ms"] = base * 1e3;
    state.counters["x_general"] = fast / general;
    // The member that applies a user scalar is to take at most twice the
    // plain loop's time.
    if (which == 2)
        state.counters["aim_x_plain"] = 2.0;
}

void BM_FastConverter(benchmark::State& state)
{
    const int which = int(state.range(0));
    Setup s(which);
    for (auto _ : state) {
        s.fast();
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    ratios(state, s, which);
}
BENCHMARK(BM_FastConverter)
    ->ArgName("LinearDouble_RoundedLinearVar_UserScalar")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_PlainLoopBaseline(benchmark::State& state)
{
    const int which = int(state.range(0));
    Setup s(which);
    for (auto _ : state) {
        plain(s, which);
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_PlainLoopBaseline)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GeneralPath(benchmark::State& state)
{
    const int which = int(state.range(0));
    Setup s(which);
    for (auto _ : state) {
        s.general();
        benchmark::DoNotOptimize(s.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_GeneralPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
