// The math VM on six classes of expression over four channels of 10 M
// doubles at one fixed rate, held in memory, beside two baselines in the
// same run: numpy-style vector loops (one loop per operator over whole
// arrays, each into a new temporary) and one fused loop per expression.
// The programs are built by hand in the form the optimiser leaves them
// (constants folded into ConstMultiply and ConstAdd) and run in blocks of 64
// lanes from the time base's position, as a math channel runs them.
//
// Before timing, every class is checked once: the machine's results and the
// fused loop's must equal the vector loops' bit for bit (this file is built
// without fused multiply-adds), the machine's within the error of its vector
// forms of the transcendental functions where it calls them. The machine runs over the first kVmSamples
// samples per iteration, the baselines over all of them; the summary gives
// M samples/s of each and the speed ratios VM / numpy-style and VM / fused
// (the aim: at least 1 against numpy-style in every class).
#include "analysis/logs/LogRate.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathValueBlock.h"
#include "bench/MathVectorLoops.h"
#include "bench/MemoryChannel.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using benchsupport::Samples;
using lumo::MathOp;
using lumo::MathProgram;
using lumo::MathValue;
using lumo::MathValueBlock;
using namespace mathloops;

constexpr std::size_t kSamples = 10'000'000;
// The machine runs far slower than the loops: a slice of the samples keeps
// the whole run under a minute. Rates are per sample either way.
constexpr std::size_t kVmSamples = 1'000'000;

// ---- Data ----

struct Data
{
    Samples channels[4];
    lumo::LogChannelPtr bound[4];
};

const Data& data()
{
    static const Data held = [] {
        Data d;
        std::mt19937_64 random(50);
        std::uniform_real_distribution<double> spread(-2.0, 2.0);
        for (Samples& s : d.channels) {
            s.times.resize(kSamples);
            s.values.resize(kSamples);
            for (std::size_t i = 0; i < kSamples; ++i) {
                s.times[i] = static_cast<lumo::TimeValue>(i) * 1'000'000;
                s.values[i] = spread(random);
            }
        }
        const lumo::LogRate rate = lumo::LogRate::fromMilliseconds(1);
        for (int k = 0; k < 4; ++k)
            d.bound[k] = benchsupport::channelOver(d.channels[k], rate);
        return d;
    }();
    return held;
}

const Inputs& inputs()
{
    static const Inputs held = [] {
        const Data& d = data();
        return Inputs{view(d.channels[0].values, kSamples), view(d.channels[1].values, kSamples),
                      view(d.channels[2].values, kSamples), view(d.channels[3].values, kSamples)};
    }();
    return held;
}

// ---- The machine's programs ----

// Appends instructions in postfix order: channel pushes by letter, calls of
// built-ins by name and arity, operators and the constant forms.
struct Builder
{
    MathProgram& program;
    MathValue channels[4];

    Builder& ch(char letter)
    {
        program.addPush(channels[letter - 'a']);
        return *this;
    }
    Builder& op(MathOp o)
    {
        program.add(o);
        return *this;
    }
    Builder& k(MathOp o, double value)
    {
        program.add(o, std::bit_cast<std::uint64_t>(value));
        return *this;
    }
    Builder& call(const char* name, std::int32_t count)
    {
        const lumo::MathFunction* function =
            lumo::findFunction(lumo::builtinFunctionModel(), name, count);
        if (!function) {
            std::fprintf(stderr, "no built-in %s/%d\n", name, count);
            std::exit(1);
        }
        program.addCall(*function, static_cast<std::uint32_t>(count));
        return *this;
    }
};

void programLinear(Builder& p)
{
    p.ch('a').k(MathOp::ConstMultiply, 2.5).ch('b').op(MathOp::Add);
}

void programHypot(Builder& p)
{
    p.ch('a').ch('a').op(MathOp::Multiply).ch('b').ch('b').op(MathOp::Multiply).op(MathOp::Add);
    p.call("sqrt", 1);
}

void programTrig(Builder& p)
{
    p.ch('a').call("sin", 1).ch('b').call("cos", 1).op(MathOp::Multiply);
    p.ch('a').op(MathOp::Negate).ch('a').op(MathOp::Multiply).call("exp", 1);
    p.op(MathOp::Add);
}

void programHorner(Builder& p)
{
    p.ch('d').k(MathOp::ConstMultiply, kPoly[0]).k(MathOp::ConstAdd, kPoly[1]);
    for (int k = 2; k < 6; ++k)
        p.ch('d').op(MathOp::Multiply).k(MathOp::ConstAdd, kPoly[k]);
}

void programWhere(Builder& p)
{
    p.ch('a').ch('b').op(MathOp::Greater);
    p.ch('a').ch('b').op(MathOp::Subtract);
    p.ch('b').ch('a').op(MathOp::Subtract).k(MathOp::ConstMultiply, 0.5);
    p.call("if", 3);
}

void programRange(Builder& p)
{
    p.ch('a').ch('b').ch('c').call("max", 3);
    p.ch('a').ch('b').ch('c').call("min", 3);
    p.op(MathOp::Subtract);
}

struct Class
{
    const char* name;
    void (*program)(Builder&);
    Array (*numpy)(const Inputs&);
    void (*fused)(const Inputs&, std::vector<double>&);
};

const Class kClasses[] = {
    {"linear", programLinear, numpyLinear, fusedInto<fusedLinear>},
    {"hypot", programHypot, numpyHypot, fusedInto<fusedHypot>},
    {"trig", programTrig, numpyTrig, fusedInto<fusedTrig>},
    {"horner5", programHorner, numpyHorner, fusedInto<fusedHorner>},
    {"if", programWhere, numpyWhere, fusedInto<fusedWhere>},
    {"maxmin", programRange, numpyRange, fusedInto<fusedRange>},
};

// A program of the class over the four channels, time base a.
std::unique_ptr<MathProgram> makeProgram(const Class& c)
{
    const Data& d = data();
    auto program = std::make_unique<MathProgram>();
    program->setTimeBase(d.bound[0]);
    Builder builder{*program, {}};
    for (int k = 0; k < 4; ++k)
        builder.channels[k] = program->bindChannel(d.bound[k]);
    c.program(builder);
    program->add(MathOp::ProgramEnd);
    return program;
}

double realOf(const MathValue& v)
{
    switch (v.kind) {
    case lumo::MathValueKind::Real:
        return v.realPayload();
    case lumo::MathValueKind::Int:
        return static_cast<double>(static_cast<std::int64_t>(v.payload));
    case lumo::MathValueKind::UInt:
        return static_cast<double>(v.payload);
    default:
        return std::nan("");
    }
}

// The machine over the first out.size() samples, 64 at a time.
void runMachine(lumo::MathVM& vm, MathProgram& program, std::vector<double>& out)
{
    MathValueBlock result;
    const std::size_t n = out.size();
    for (std::size_t first = 0; first < n; first += MathValueBlock::kLanes) {
        const auto lanes =
            static_cast<std::int32_t>(std::min<std::size_t>(MathValueBlock::kLanes, n - first));
        program.seekTimeBase(static_cast<std::int64_t>(first));
        vm.execute(result, program, lanes);
        for (std::int32_t lane = 0; lane < lanes; ++lane)
            out[first + lane] = realOf(result.lanes[lane]);
    }
}

bool sameBits(double x, double y)
{
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y) ||
           (std::isnan(x) && std::isnan(y));
}

// Within the error the vector forms of sin, cos, tan, exp and ln allow (each
// within 1 ULP of the C library's): for the class's sums of products of them,
// which lie within [-2, 2], four units of rounding of 1.
bool withinVectorFunctionError(double x, double y)
{
    if (sameBits(x, y))
        return true;
    if (std::isnan(x) || std::isnan(y))
        return false;
    const double unit = std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(y));
    return std::fabs(x - y) <= 4 * unit;
}

// The machine and the fused loop against the vector loops, once.
bool checkClasses()
{
    const Inputs& in = inputs();
    bool all = true;
    for (const Class& c : kClasses) {
        const Inputs slice{take(in.a, kVmSamples), take(in.b, kVmSamples), take(in.c, kVmSamples),
                           take(in.d, kVmSamples)};
        const Array expected = c.numpy(slice);
        std::vector<double> machine(kVmSamples), loop(kVmSamples);
        lumo::MathVM vm;
        const auto program = makeProgram(c);
        runMachine(vm, *program, machine);
        c.fused(slice, loop);
        std::size_t vmDiffer = 0, loopDiffer = 0, firstDiffer = kVmSamples;
        // The class with transcendental functions: the machine within their
        // vector forms' error.
        const bool vectorFunctions = std::string_view(c.name) == "trig";
        for (std::size_t i = 0; i < kVmSamples; ++i) {
            if (vectorFunctions ? !withinVectorFunctionError(machine[i], expected.at[i])
                                : !sameBits(machine[i], expected.at[i])) {
                ++vmDiffer;
                firstDiffer = std::min(firstDiffer, i);
            }
            if (!sameBits(loop[i], expected.at[i]))
                ++loopDiffer;
        }
        if (vmDiffer || loopDiffer) {
            all = false;
            std::fprintf(stderr, "check %s: %zu machine and %zu fused results differ", c.name,
                         vmDiffer, loopDiffer);
            if (vmDiffer)
                std::fprintf(stderr, " (first at %zu: %.17g, expected %.17g)", firstDiffer,
                             machine[firstDiffer], expected.at[firstDiffer]);
            std::fprintf(stderr, "\n");
        }
    }
    if (all)
        std::printf("check: machine and fused results equal the vector loops' on %zu samples of "
                    "every class\n",
                    kVmSamples);
    return all;
}

// ---- Benchmarks ----

void BM_VM(benchmark::State& state, const Class* c)
{
    const auto program = makeProgram(*c);
    lumo::MathVM vm;
    std::vector<double> out(kVmSamples);
    for (auto _ : state) {
        runMachine(vm, *program, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["Msamples/s"] = benchmark::Counter(
        static_cast<double>(kVmSamples), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Numpy(benchmark::State& state, const Class* c)
{
    const Inputs& in = inputs();
    for (auto _ : state) {
        Array out = c->numpy(in);
        benchmark::DoNotOptimize(out.at.get());
        benchmark::ClobberMemory();
    }
    state.counters["Msamples/s"] = benchmark::Counter(
        static_cast<double>(kSamples), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Fused(benchmark::State& state, const Class* c)
{
    const Inputs& in = inputs();
    std::vector<double> out(kSamples);
    for (auto _ : state) {
        c->fused(in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["Msamples/s"] = benchmark::Counter(
        static_cast<double>(kSamples), benchmark::Counter::kIsIterationInvariantRate);
}

std::string nameOf(const char* form, const Class& c)
{
    return std::string("BM_") + form + "/" + c.name;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!checkClasses())
        return 1;
    for (const Class& c : kClasses) {
        benchmark::RegisterBenchmark(nameOf("VM", c).c_str(), BM_VM, &c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(nameOf("Numpy", c).c_str(), BM_Numpy, &c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(nameOf("Fused", c).c_str(), BM_Fused, &c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Per-sample rates: the machine runs over kVmSamples, the loops over
    // kSamples.
    auto& s = reporter.seconds;
    const auto rate = [&](const std::string& name, std::size_t n) {
        const auto found = s.find(name + "/iterations:3");
        return found == s.end() || found->second <= 0
                   ? 0.0
                   : static_cast<double>(n) / found->second / 1e6;
    };
    std::printf("\nM samples/s and speed ratios (aim: VM / numpy-style at least 1):\n");
    std::printf("  %-8s %10s %12s %10s %14s %10s\n", "class", "VM", "numpy-style", "fused",
                "VM/numpy", "VM/fused");
    for (const Class& c : kClasses) {
        const double vm = rate(nameOf("VM", c), kVmSamples);
        const double numpy = rate(nameOf("Numpy", c), kSamples);
        const double loop = rate(nameOf("Fused", c), kSamples);
        if (vm <= 0 || numpy <= 0 || loop <= 0)
            continue;
        std::printf("  %-8s %10.1f %12.1f %10.1f %8.3f %-5s %10.4f\n", c.name, vm, numpy, loop,
                    vm / numpy, vm / numpy >= 1 ? "met" : "missed", vm / loop);
    }
    return 0;
}
