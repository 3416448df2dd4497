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
// without fused multiply-adds). The machine runs over the first kVmSamples
// samples per iteration, the baselines over all of them; the summary gives
// M samples/s of each and the speed ratios VM / numpy-style and VM / fused
// (the aim: at least 1 against numpy-style in every class).
#include "analysis/logs/LogRate.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathValueBlock.h"
#include "bench/MemoryChannel.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

constexpr std::size_t kSamples = 10'000'000;
// The machine runs far slower than the loops: a slice of the samples keeps
// the whole run under a minute. Rates are per sample either way.
constexpr std::size_t kVmSamples = 1'000'000;

// The Horner coefficients, highest power first.
constexpr double kPoly[6] = {0.25, -1.5, 0.75, 2.0, -3.25, 1.125};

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

// ---- The numpy-style form: one pass per operator, a new array each ----

struct Array
{
    std::unique_ptr<double[]> at;
    std::size_t size = 0;
};

Array view(const std::vector<double>& values, std::size_t n)
{
    Array a{std::make_unique_for_overwrite<double[]>(n), n};
    std::memcpy(a.at.get(), values.data(), n * sizeof(double));
    return a;
}

template <class F>
Array map(const Array& x, F f)
{
    Array out{std::make_unique_for_overwrite<double[]>(x.size), x.size};
    for (std::size_t i = 0; i < x.size; ++i)
        out.at[i] = f(x.at[i]);
    return out;
}

template <class F>
Array zip(const Array& x, const Array& y, F f)
{
    Array out{std::make_unique_for_overwrite<double[]>(x.size), x.size};
    for (std::size_t i = 0; i < x.size; ++i)
        out.at[i] = f(x.at[i], y.at[i]);
    return out;
}

// The input channels as arrays, made once outside the timed loops (numpy
// would hold them so).
struct Inputs
{
    Array a, b, c, d;
};

const Inputs& inputs()
{
    static const Inputs held = [] {
        const Data& d = data();
        return Inputs{view(d.channels[0].values, kSamples), view(d.channels[1].values, kSamples),
                      view(d.channels[2].values, kSamples), view(d.channels[3].values, kSamples)};
    }();
    return held;
}

Array take(const Array& x, std::size_t n)
{
    Array out{std::make_unique_for_overwrite<double[]>(n), n};
    std::memcpy(out.at.get(), x.at.get(), n * sizeof(double));
    return out;
}

const auto mul = [](double x, double y) { return x * y; };
const auto add = [](double x, double y) { return x + y; };
const auto sub = [](double x, double y) { return x - y; };
const auto scale = [](double k) { return [k](double x) { return x * k; }; };
const auto offset = [](double k) { return [k](double x) { return x + k; }; };

Array numpyLinear(const Inputs& in)
{
    return zip(map(in.a, scale(2.5)), in.b, add);
}

Array numpyHypot(const Inputs& in)
{
    return map(zip(zip(in.a, in.a, mul), zip(in.b, in.b, mul), add),
               [](double x) { return std::sqrt(x); });
}

Array numpyTrig(const Inputs& in)
{
    const Array s = map(in.a, [](double x) { return std::sin(x); });
    const Array c = map(in.b, [](double x) { return std::cos(x); });
    const Array product = zip(s, c, mul);
    const Array negated = map(in.a, [](double x) { return -x; });
    const Array square = zip(negated, in.a, mul);
    const Array e = map(square, [](double x) { return std::exp(x); });
    return zip(product, e, add);
}

Array numpyHorner(const Inputs& in)
{
    Array p = map(map(in.d, scale(kPoly[0])), offset(kPoly[1]));
    for (int k = 2; k < 6; ++k)
        p = map(zip(p, in.d, mul), offset(kPoly[k]));
    return p;
}

Array numpyWhere(const Inputs& in)
{
    // a > b as 1 or 0, both branches worked out whole, then chosen.
    const Array test = zip(in.a, in.b, [](double x, double y) { return x > y ? 1.0 : 0.0; });
    const Array whenTrue = zip(in.a, in.b, sub);
    const Array whenFalse = map(zip(in.b, in.a, sub), scale(0.5));
    Array out{std::make_unique_for_overwrite<double[]>(test.size), test.size};
    for (std::size_t i = 0; i < test.size; ++i)
        out.at[i] = test.at[i] != 0 ? whenTrue.at[i] : whenFalse.at[i];
    return out;
}

Array numpyRange(const Inputs& in)
{
    const auto maximum = [](double x, double y) { return x > y ? x : y; };
    const auto minimum = [](double x, double y) { return x < y ? x : y; };
    // In the machine's order: from the last argument to the first.
    return zip(zip(zip(in.c, in.b, maximum), in.a, maximum),
               zip(zip(in.c, in.b, minimum), in.a, minimum), sub);
}

// ---- The fused form: one loop, no temporaries ----

template <class F>
void fused(const Inputs& in, std::vector<double>& out, F f)
{
    const std::size_t n = out.size();
    const double *a = in.a.at.get(), *b = in.b.at.get(), *c = in.c.at.get(), *d = in.d.at.get();
    double* o = out.data();
    for (std::size_t i = 0; i < n; ++i)
        o[i] = f(a[i], b[i], c[i], d[i]);
}

const auto fusedLinear = [](double a, double b, double, double) { return a * 2.5 + b; };
const auto fusedHypot = [](double a, double b, double, double) { return std::sqrt(a * a + b * b); };
const auto fusedTrig = [](double a, double b, double, double) {
    return std::sin(a) * std::cos(b) + std::exp(-a * a);
};
const auto fusedHorner = [](double, double, double, double d) {
    double p = d * kPoly[0] + kPoly[1];
    for (int k = 2; k < 6; ++k)
        p = p * d + kPoly[k];
    return p;
};
const auto fusedWhere = [](double a, double b, double, double) {
    return a > b ? a - b : (b - a) * 0.5;
};
const auto fusedRange = [](double a, double b, double c, double) {
    double high = c > b ? c : b;
    high = high > a ? high : a;
    double low = c < b ? c : b;
    low = low < a ? low : a;
    return high - low;
};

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

template <const auto& F>
void fusedInto(const Inputs& in, std::vector<double>& out)
{
    fused(in, out, F);
}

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
        for (std::size_t i = 0; i < kVmSamples; ++i) {
            if (!sameBits(machine[i], expected.at[i])) {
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
