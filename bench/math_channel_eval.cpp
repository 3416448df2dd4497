// Math channels read through MathChannel::readSamples, compiled from their
// scripts over a log in memory of four channels (a, b, c, d) of 10 M doubles
// at 1 ms, beside baselines in the same run:
//  - the six classes of expression of the math VM benchmark beside numpy
//    itself (bench/math_numpy.py, the same expressions over float64 arrays
//    of the same size, run by Debian's python3 in the same run), the
//    numpy-style vector loops and fused loops (aims: channel at least as
//    fast as numpy, and within 2x of the fused loop), and each class's
//    floor: its channels read through cursors as a channel reads them, the
//    fused loop, the results packed as typed entries and decoded; and the
//    trig expression through the channel's own vector functions;
//  - integrate(a), derivative(a, 0) and filter_lp(a, 10, 51) beside plain
//    loops (a trapezoid sum, a central difference) and a direct convolution
//    with a 51-tap windowed-sinc kernel through the filters' own weighted sum
//    (aim: channel / loop at least 0.5), the integral loop through a value
//    cache of its own as the floor of an in-order channel's reads, and one
//    integral channel's whole life (compile, one read, release);
//  - a cold compile of a script of every class, its parse and its bind
//    timed apart;
//  - 2, 4 and 8 threads reading disjoint ranges of one parallel channel
//    beside one thread reading all of it (aim: a speed-up of at least 0.7
//    times the threads, up to the core count).
// Every channel is read whole in blocks of 64 K samples and decoded to
// doubles, as a consumer would. Before timing, each class's channel results
// are compared with the vector loops' on the first 1 M samples.
#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/SampleCache.h"
#include "analysis/math/MathBlockEvaluator.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathFilterSum.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVectorFunctions.h"
#include "analysis/math/testsupport/MathContextHost.h"
#include "bench/MathVectorLoops.h"
#include "bench/RatioReporter.h"
#include "core/foundation/values/TypedNumber.h"

#include "testing/BuildTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace mathloops;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSamples = 10'000'000;
constexpr std::size_t kCheckSamples = 1'000'000;
constexpr std::size_t kBlock = 65'536;
constexpr lumo::TimeValue kPeriod = 1'000'000; // 1 ms
constexpr double kSeconds = 1e-3;

// ---- Data ----

struct World
{
    Inputs in;
    lumo::test::MathContextHost host;
    lumo::LogDataSourcePtr source;
    std::vector<lumo::LayerEntry> layers;
};

World& world()
{
    static World* held = [] {
        auto* w = new World;
        Array* arrays[4] = {&w->in.a, &w->in.b, &w->in.c, &w->in.d};
        std::mt19937_64 random(50);
        std::uniform_real_distribution<double> spread(-2.0, 2.0);
        for (Array* a : arrays) {
            a->at = std::make_unique_for_overwrite<double[]>(kSamples);
            a->size = kSamples;
            for (std::size_t i = 0; i < kSamples; ++i)
                a->at[i] = spread(random);
        }
        {
            lumo::test::MemoryLog log;
            const char* names[4] = {"a", "b", "c", "d"};
            for (int k = 0; k < 4; ++k) {
                lumo::test::MemoryChannel& c = log.addEvenly(
                    names[k], "", kPeriod,
                    std::vector<double>(arrays[k]->at.get(), arrays[k]->at.get() + kSamples));
                c.period = kPeriod;
            }
            log.updateDuration();
            w->source = lumo::LogDataSourcePtr(new lumo::test::MemoryLogSource(&w->host, log));
        }
        korr::String error;
        if (!w->source->openFile("bench.mem", &error)) {
            std::fprintf(stderr, "open: %s\n", error.toStdString().c_str());
            std::exit(1);
        }
        // No background statistics: they would read the channels meanwhile.
        w->source->setActive(false);
        w->layers = {lumo::LayerEntry(w->source)};
        return w;
    }();
    return *held;
}

// ---- Math channels ----

// A math channel that times the two steps of its compile.
class TimedMathChannel : public lumo::MathChannel
{
public:
    using MathChannel::MathChannel;

    double parseSeconds = 0;
    double bindSeconds = 0;

protected:
    ~TimedMathChannel() override = default;

    lumo::MathStatus parseScript(lumo::MathProgram& program, const korr::String& script,
                                 const lumo::MathInfoPtr& info) override
    {
        const auto start = Clock::now();
        lumo::MathStatus status = MathChannel::parseScript(program, script, info);
        parseSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        return status;
    }
    bool bindProgram(lumo::MathProgram& program, const std::vector<lumo::LayerEntry>& layers,
                     std::int32_t alignment) override
    {
        const auto start = Clock::now();
        const bool bound = MathChannel::bindProgram(program, layers, alignment);
        bindSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        return bound;
    }
};

korr::RCPtr<TimedMathChannel> makeChannel(const char* script)
{
    World& w = world();
    lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*d, "bench");
    d->script = korr::String(script);
    korr::RCPtr<TimedMathChannel> channel(new TimedMathChannel(d, w.source.get()));
    channel->setMathContext(lumo::test::MathContextHost::context());
    channel->setLayers(w.layers, 0);
    return channel;
}

// A compiled channel, or the compile's message.
korr::RCPtr<TimedMathChannel> compiled(const char* script, std::string& error)
{
    auto channel = makeChannel(script);
    const lumo::MathStatus status = channel->compile();
    if (!status.ok) {
        error = "compile: " + status.message.toStdString();
        return {};
    }
    return channel;
}

// Samples [first, first + out.size()) of the channel as doubles, read in
// blocks; false with the channel's last error when a read stops short.
bool readRange(lumo::MathChannel& channel, std::int64_t first, double* out, std::size_t count,
               std::string& error)
{
    lumo::SampleBlock block;
    block.resize(std::min(kBlock, count));
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min(kBlock, count - done);
        if (block.count() != n)
            block.resize(n);
        block.firstIndex = first + static_cast<std::int64_t>(done);
        std::int64_t next = 0;
        const std::int64_t written = channel.readSamples(block, next);
        for (std::int64_t i = 0; i < written; ++i)
            out[done + i] = korr::TypedNumber::unpack(block.decoded[i].data()).toDouble();
        if (written != static_cast<std::int64_t>(n)) {
            korr::String message, detail;
            channel.lastError(message, detail);
            error = "read stopped at " + std::to_string(done + std::max<std::int64_t>(written, 0)) +
                    ": " + message.toStdString();
            return false;
        }
        done += n;
    }
    return true;
}

// ---- The classes of expression ----

// The floor of a class's channel: the channels it uses read through
// cursors straight into doubles in runs of a read's run (as the channel
// reads them), the fused loop over each run written block by block as the
// typed entries a channel hands out, then read back to doubles as
// readRange reads them. The time left to a channel beyond it is its own
// arithmetic.
template <const auto& F>
void BM_ReadFloor(benchmark::State& state, const char* uses)
{
    World& w = world();
    constexpr auto kRun = static_cast<std::size_t>(lumo::MathBlockEvaluator::kReadRun);
    const char* names[4] = {"a", "b", "c", "d"};
    std::unique_ptr<lumo::SampleCursor> cursors[4];
    std::vector<double> values[4];
    for (int k = 0; k < 4; ++k) {
        values[k].assign(kRun, 0.0);
        if (std::strchr(uses, names[k][0]))
            cursors[k] = std::make_unique<lumo::SampleCursor>(
                w.source->channelByName(korr::String(names[k])));
    }
    std::vector<double> out(kSamples);
    lumo::SampleBlock block;
    block.resize(kBlock);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kSamples; done += kBlock) {
            const std::size_t n = std::min(kBlock, kSamples - done);
            for (std::size_t run = 0; run < n; run += kRun) {
                const std::size_t m = std::min(kRun, n - run);
                for (int k = 0; k < 4; ++k)
                    if (cursors[k] && cursors[k]->readDoubles(std::int64_t(done + run), m,
                                                              values[k].data(), nullptr) != m) {
                        state.SkipWithError("a cursor read stopped short");
                        return;
                    }
                for (std::size_t i = 0; i < m; ++i) {
                    const double v = F(values[0][i], values[1][i], values[2][i], values[3][i]);
                    std::uint8_t* bytes = block.decoded[run + i].data();
                    bytes[0] = std::uint8_t(korr::TypedNumber::kDouble);
                    std::memcpy(bytes + 1, &v, sizeof v);
                }
            }
            benchmark::ClobberMemory();
            for (std::size_t i = 0; i < n; ++i)
                out[done + i] = korr::TypedNumber::unpack(block.decoded[i].data()).toDouble();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

struct Class
{
    const char* name;
    const char* script;
    Array (*numpy)(const Inputs&);
    void (*fused)(const Inputs&, std::vector<double>&);
    // The channels it reads, and its floor.
    const char* uses;
    void (*floor)(benchmark::State&, const char*);
};

const Class kClasses[] = {
    {"linear", "'a' * 2.5 + 'b'", numpyLinear, fusedInto<fusedLinear>, "ab",
     BM_ReadFloor<fusedLinear>},
    {"hypot", "sqrt('a' * 'a' + 'b' * 'b')", numpyHypot, fusedInto<fusedHypot>, "ab",
     BM_ReadFloor<fusedHypot>},
    {"trig", "sin('a') * cos('b') + exp(-'a' * 'a')", numpyTrig, fusedInto<fusedTrig>, "ab",
     BM_ReadFloor<fusedTrig>},
    {"horner5", "(((('d' * 0.25 - 1.5) * 'd' + 0.75) * 'd' + 2.0) * 'd' - 3.25) * 'd' + 1.125",
     numpyHorner, fusedInto<fusedHorner>, "d", BM_ReadFloor<fusedHorner>},
    {"if", "if('a' > 'b', 'a' - 'b', ('b' - 'a') * 0.5)", numpyWhere, fusedInto<fusedWhere>, "ab",
     BM_ReadFloor<fusedWhere>},
    {"maxmin", "max('a', 'b', 'c') - min('a', 'b', 'c')", numpyRange, fusedInto<fusedRange>, "abc",
     BM_ReadFloor<fusedRange>},
};

bool sameBits(double x, double y)
{
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y) ||
           (std::isnan(x) && std::isnan(y));
}

// Each class's channel against the vector loops on the first samples.
void checkClasses()
{
    const Inputs& in = world().in;
    const Inputs slice{take(in.a, kCheckSamples), take(in.b, kCheckSamples),
                       take(in.c, kCheckSamples), take(in.d, kCheckSamples)};
    for (const Class& c : kClasses) {
        std::string error;
        auto channel = compiled(c.script, error);
        std::vector<double> got(kCheckSamples);
        if (!channel || !readRange(*channel, 0, got.data(), kCheckSamples, error)) {
            std::printf("check %s: %s\n", c.name, error.c_str());
            continue;
        }
        const Array expected = c.numpy(slice);
        std::size_t differ = 0;
        double worst = 0;
        for (std::size_t i = 0; i < kCheckSamples; ++i)
            if (!sameBits(got[i], expected.at[i])) {
                ++differ;
                worst = std::max(worst, std::abs(got[i] - expected.at[i]) /
                                            std::max(1.0, std::abs(expected.at[i])));
            }
        if (differ)
            std::printf("check %s: %zu of %zu differ from the vector loops (at most %.3g)\n",
                        c.name, differ, kCheckSamples, worst);
        else
            std::printf("check %s: equal to the vector loops bit for bit\n", c.name);
    }
}

// The trig expression as a plain loop through the channel's own vector
// functions, in stretches that stay in the cache: the bound of the channel's
// arithmetic where the fused loop above calls the C library sample by sample.
void loopTrigVector(const Inputs& in, std::vector<double>& out)
{
    constexpr std::size_t kPiece = 1024;
    double s[kPiece];
    double c[kPiece];
    double e[kPiece];
    const double* a = in.a.at.get();
    const double* b = in.b.at.get();
    for (std::size_t done = 0; done < out.size(); done += kPiece) {
        const auto n = static_cast<std::int32_t>(std::min(kPiece, out.size() - done));
        for (std::int32_t i = 0; i < n; ++i)
            e[i] = -a[done + i] * a[done + i];
        lumo::applyVectorFunction(lumo::VectorFunction::Sin, s, a + done, n);
        lumo::applyVectorFunction(lumo::VectorFunction::Cos, c, b + done, n);
        lumo::applyVectorFunction(lumo::VectorFunction::Exp, e, e, n);
        for (std::int32_t i = 0; i < n; ++i)
            out[done + std::size_t(i)] = s[i] * c[i] + e[i];
    }
}

// ---- Signal functions and their plain loops ----

void loopIntegrate(const Inputs& in, std::vector<double>& out)
{
    const double* a = in.a.at.get();
    double sum = 0;
    out[0] = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        sum += (a[i] + a[i - 1]) * 0.5 * kSeconds;
        out[i] = sum;
    }
}

void loopDerivative(const Inputs& in, std::vector<double>& out)
{
    const double* a = in.a.at.get();
    const std::size_t n = out.size();
    out[0] = (a[1] - a[0]) / kSeconds;
    for (std::size_t i = 1; i + 1 < n; ++i)
        out[i] = (a[i + 1] - a[i - 1]) / (2 * kSeconds);
    out[n - 1] = (a[n - 1] - a[n - 2]) / kSeconds;
}

// A windowed-sinc low-pass of `taps` taps (Blackman window) at hz over the
// sample rate, normalised to a gain of 1.
std::vector<double> lowPassKernel(double hz, double rate, int taps)
{
    std::vector<double> kernel(static_cast<std::size_t>(taps));
    const double fc = hz / rate;
    const double m = taps - 1;
    double sum = 0;
    for (int k = 0; k < taps; ++k) {
        const double x = k - m / 2;
        const double sinc =
            x == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * x) / (std::numbers::pi * x);
        const double window = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * k / m) +
                              0.08 * std::cos(4 * std::numbers::pi * k / m);
        kernel[static_cast<std::size_t>(k)] = sinc * window;
        sum += sinc * window;
    }
    for (double& v : kernel)
        v /= sum;
    return kernel;
}

// The direct convolution, zero-padded at both ends.
void loopConvolution(const Inputs& in, std::vector<double>& out)
{
    static const std::vector<double> kernel = lowPassKernel(10, 1000, 51);
    const std::size_t half = kernel.size() / 2;
    const std::size_t n = out.size();
    std::vector<double> padded(n + 2 * half, 0.0);
    std::copy(in.a.at.get(), in.a.at.get() + n, padded.begin() + static_cast<std::ptrdiff_t>(half));
    for (std::size_t i = 0; i < n; ++i)
        out[i] =
            lumo::applyFilterKernel(kernel, std::span<const double>(&padded[i], kernel.size()));
}

struct Signal
{
    const char* name;
    const char* script;
    const char* baseline;
    void (*loop)(const Inputs&, std::vector<double>&);
};

const Signal kSignals[] = {
    {"integrate", "integrate('a')", "Loop", loopIntegrate},
    {"derivative", "derivative('a', 0)", "Loop", loopDerivative},
    {"filter_lp", "filter_lp('a', 10, 51)", "Convolution", loopConvolution},
};

// ---- numpy ----

// The numpy script's best times in seconds by class; empty when numpy
// cannot be run (the reason printed).
std::map<std::string, double> numpySeconds()
{
    std::map<std::string, double> times;
    const char* chosen = std::getenv("KORR_NUMPY_PYTHON");
    const std::string python = chosen && *chosen ? chosen : "/usr/bin/python3";
    const std::string command = "'" + python + "' '" +
                                korr::testing::inBuildTree(KORR_NUMPY_SCRIPT) + "' " +
                                std::to_string(kSamples) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        std::printf("numpy: the script did not start\n");
        return times;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char name[64];
        double ms = 0;
        if (std::sscanf(line, "%63s %lf", name, &ms) == 2 && ms > 0)
            times[name] = ms / 1e3;
        else
            std::printf("numpy: %s", line);
    }
    pclose(pipe);
    return times;
}

// ---- Benchmarks ----

void BM_Channel(benchmark::State& state, const char* script)
{
    std::string error;
    auto channel = compiled(script, error);
    std::vector<double> out(kSamples);
    for (auto _ : state) {
        if (!channel || !readRange(*channel, 0, out.data(), kSamples, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_Numpy(benchmark::State& state, const Class* c)
{
    const Inputs& in = world().in;
    for (auto _ : state) {
        Array out = c->numpy(in);
        benchmark::DoNotOptimize(out.at.get());
        benchmark::ClobberMemory();
    }
}

void BM_Loop(benchmark::State& state, void (*loop)(const Inputs&, std::vector<double>&))
{
    const Inputs& in = world().in;
    std::vector<double> out(kSamples);
    for (auto _ : state) {
        loop(in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The floor of a read through readSamples: the fused linear loop written
// block by block as the typed entries a channel hands out (type byte and
// the double's bytes), then read back to doubles.
void BM_TypedFloor(benchmark::State& state)
{
    const Inputs& in = world().in;
    std::vector<double> out(kSamples);
    lumo::SampleBlock block;
    block.resize(kBlock);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kSamples; done += kBlock) {
            const std::size_t n = std::min(kBlock, kSamples - done);
            for (std::size_t i = 0; i < n; ++i) {
                const double v = fusedLinear(in.a.at[done + i], in.b.at[done + i], 0, 0);
                std::uint8_t* bytes = block.decoded[i].data();
                bytes[0] = std::uint8_t(korr::TypedNumber::kDouble);
                std::memcpy(bytes + 1, &v, sizeof v);
            }
            benchmark::ClobberMemory();
            for (std::size_t i = 0; i < n; ++i)
                std::memcpy(&out[done + i], block.decoded[i].data() + 1, sizeof(double));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The floor of an in-order channel's three reads: the plain integral loop
// written to a value cache of its own (a temporary file beyond 1 MiB) as the
// channel's packed values block by block on the first read, the two reads
// after it copied from the cache; every read decoded to doubles.
void BM_CacheFloor(benchmark::State& state)
{
    const Inputs& in = world().in;
    std::vector<double> values(kSamples);
    std::vector<double> out(kSamples);
    lumo::TypedSampleCache cache;
    cache.resize(kSamples);
    lumo::SampleBlock block;
    block.resize(kBlock);
    auto* packed = reinterpret_cast<lumo::PackedTypedNumber*>(block.decoded.data());
    bool first = true;
    for (auto _ : state) {
        if (first)
            loopIntegrate(in, values);
        for (std::size_t done = 0; done < kSamples; done += kBlock) {
            const auto n = static_cast<std::uint32_t>(std::min(kBlock, kSamples - done));
            const auto at = static_cast<std::uint32_t>(done);
            if (first) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint8_t* bytes = block.decoded[i].data();
                    bytes[0] = std::uint8_t(korr::TypedNumber::kDouble);
                    std::memcpy(bytes + 1, &values[done + i], sizeof(double));
                }
                cache.write(at, packed, n);
            } else if (cache.read(at, packed, n) != n) {
                state.SkipWithError("the cache lost samples");
                return;
            }
            for (std::uint32_t i = 0; i < n; ++i)
                out[done + i] = korr::TypedNumber::unpack(block.decoded[i].data()).toDouble();
        }
        first = false;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// A channel's whole life for one read: compiled, read whole once and
// released, its value cache's file deleted and closed with it.
void BM_ChannelLife(benchmark::State& state, const char* script)
{
    std::vector<double> out(kSamples);
    for (auto _ : state) {
        std::string error;
        auto channel = compiled(script, error);
        if (!channel || !readRange(*channel, 0, out.data(), kSamples, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        channel.reset();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Every class in one script.
const char* const kCompileScript =
    "x = 'a' * 2.5 + 'b'; y = sqrt('a' * 'a' + 'b' * 'b'); "
    "z = sin('a') * cos('b') + exp(-'a' * 'a'); "
    "w = (((('d' * 0.25 - 1.5) * 'd' + 0.75) * 'd' + 2.0) * 'd' - 3.25) * 'd' + 1.125; "
    "x + y + z + w + if('a' > 'b', 'a' - 'b', ('b' - 'a') * 0.5) + "
    "max('a', 'b', 'c') - min('a', 'b', 'c')";

// A new channel's first compile each time; `bind` picks the step timed.
void BM_ColdCompile(benchmark::State& state, bool bind)
{
    for (auto _ : state) {
        auto channel = makeChannel(kCompileScript);
        const lumo::MathStatus status = channel->compile();
        if (!status.ok) {
            state.SkipWithError(status.message.toStdString().c_str());
            break;
        }
        state.SetIterationTime(bind ? channel->bindSeconds : channel->parseSeconds);
    }
}

// One parallel channel, its samples split into disjoint ranges, one thread
// each.
void BM_Threads(benchmark::State& state)
{
    const auto threads = static_cast<std::size_t>(state.range(0));
    std::string error;
    auto channel = compiled(kClasses[2].script, error);
    std::vector<double> out(kSamples);
    for (auto _ : state) {
        if (!channel) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::vector<std::string> errors(threads);
        std::vector<std::thread> running;
        const std::size_t share = kSamples / threads;
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t first = t * share;
            const std::size_t count = t + 1 == threads ? kSamples - first : share;
            running.emplace_back([&, t, first, count] {
                readRange(*channel, static_cast<std::int64_t>(first), out.data() + first, count,
                          errors[t]);
            });
        }
        for (std::thread& t : running)
            t.join();
        for (const std::string& e : errors)
            if (!e.empty()) {
                state.SkipWithError(e.c_str());
                break;
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

std::string nameOf(const char* form, const char* name)
{
    return std::string("BM_") + form + "/" + name;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    checkClasses();
    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    for (const Class& c : kClasses) {
        timed(
            benchmark::RegisterBenchmark(nameOf("Channel", c.name).c_str(), BM_Channel, c.script));
        timed(benchmark::RegisterBenchmark(nameOf("Numpy", c.name).c_str(), BM_Numpy, &c));
        timed(benchmark::RegisterBenchmark(nameOf("Fused", c.name).c_str(), BM_Loop, c.fused));
        timed(benchmark::RegisterBenchmark(nameOf("ReadFloor", c.name).c_str(), c.floor, c.uses));
    }
    timed(benchmark::RegisterBenchmark("BM_TypedFloor/linear", BM_TypedFloor));
    timed(benchmark::RegisterBenchmark("BM_VectorLoop/trig", BM_Loop, loopTrigVector));
    for (const Signal& s : kSignals) {
        timed(
            benchmark::RegisterBenchmark(nameOf("Channel", s.name).c_str(), BM_Channel, s.script));
        timed(benchmark::RegisterBenchmark(nameOf(s.baseline, s.name).c_str(), BM_Loop, s.loop));
    }
    timed(benchmark::RegisterBenchmark("BM_CacheFloor/integrate", BM_CacheFloor));
    timed(benchmark::RegisterBenchmark("BM_ChannelLife/integrate", BM_ChannelLife,
                                       kSignals[0].script));
    for (const bool bind : {false, true})
        benchmark::RegisterBenchmark(nameOf("ColdCompile", bind ? "bind" : "parse").c_str(),
                                     BM_ColdCompile, bind)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(20);
    for (const int threads : {1, 2, 4, 8})
        benchmark::RegisterBenchmark("BM_Threads", BM_Threads)
            ->Arg(threads)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::map<std::string, double> numpy = numpySeconds();

    const auto& s = reporter.seconds;
    const auto seconds = [&](const std::string& name) {
        const auto found = s.find(name);
        return found == s.end() ? 0.0 : found->second;
    };
    const auto rate = [&](const std::string& name) {
        const double t = seconds(name + "/iterations:3");
        return t <= 0 ? 0.0 : static_cast<double>(kSamples) / t / 1e6;
    };

    std::printf("\nM samples/s and speed ratios (aims: channel / numpy at least 1, channel / fused "
                "at least 0.5):\n");
    std::printf("  %-8s %9s %9s %12s %9s %16s %16s\n", "class", "channel", "numpy", "numpy-style",
                "fused", "channel/numpy", "channel/fused");
    for (const Class& c : kClasses) {
        const double channel = rate(nameOf("Channel", c.name));
        const double style = rate(nameOf("Numpy", c.name));
        const double loop = rate(nameOf("Fused", c.name));
        const auto found = numpy.find(c.name);
        const double real = found == numpy.end() ? 0.0 : double(kSamples) / found->second / 1e6;
        if (channel <= 0 || loop <= 0) {
            std::printf("  %-8s not measured\n", c.name);
            continue;
        }
        std::printf("  %-8s %9.1f %9.1f %12.1f %9.1f", c.name, channel, real, style, loop);
        if (real > 0)
            std::printf(" %9.3f %-6s", channel / real, channel / real >= 1 ? "met" : "missed");
        else
            std::printf(" %16s", "no numpy");
        std::printf(" %9.3f %-6s\n", channel / loop, channel / loop >= 0.5 ? "met" : "missed");
    }

    std::printf("  each class's floor (its channels read through cursors, the fused loop, the "
                "typed entries decoded), M samples/s, and channel / floor:\n   ");
    for (const Class& c : kClasses) {
        const double floor = rate(nameOf("ReadFloor", c.name));
        if (floor > 0)
            std::printf(" %s %.1f (%.3f)", c.name, floor, rate(nameOf("Channel", c.name)) / floor);
    }
    std::printf("\n");

    const double floor = rate("BM_TypedFloor/linear");
    if (floor > 0)
        std::printf("  the fused linear loop through typed sample blocks (a read's floor): %.1f M "
                    "samples/s, channel / floor %.3f\n",
                    floor, rate(nameOf("Channel", "linear")) / floor);
    const double trigLoop = rate("BM_VectorLoop/trig");
    if (trigLoop > 0)
        std::printf("  the trig loop through the channel's vector functions (its arithmetic's "
                    "bound): %.1f M samples/s, channel / loop %.3f\n",
                    trigLoop, rate(nameOf("Channel", "trig")) / trigLoop);

    std::printf("\nSignal functions, M samples/s (aim: channel / baseline at least 0.5):\n");
    for (const Signal& sig : kSignals) {
        const double channel = rate(nameOf("Channel", sig.name));
        const double loop = rate(nameOf(sig.baseline, sig.name));
        if (channel <= 0 || loop <= 0) {
            std::printf("  %-10s not measured (see the error above)\n", sig.name);
            continue;
        }
        std::printf("  %-10s channel %8.1f  %-11s %8.1f  ratio %.3f %s\n", sig.name, channel,
                    sig.baseline, loop, channel / loop, channel / loop >= 0.5 ? "met" : "missed");
    }

    const double cacheFloor = rate("BM_CacheFloor/integrate");
    const double integrateLoop = rate(nameOf("Loop", "integrate"));
    if (cacheFloor > 0 && integrateLoop > 0)
        std::printf("  the integral loop through a value cache of its own (an in-order read's "
                    "floor): %.1f M samples/s, floor / loop %.3f, channel / floor %.3f\n",
                    cacheFloor, cacheFloor / integrateLoop,
                    rate(nameOf("Channel", "integrate")) / cacheFloor);
    const double life = seconds("BM_ChannelLife/integrate/iterations:3");
    if (life > 0)
        std::printf("  integrate('a') compiled, read once and released: %.1f ms\n", life * 1e3);

    const double parse = seconds("BM_ColdCompile/parse/iterations:20/manual_time");
    const double bind = seconds("BM_ColdCompile/bind/iterations:20/manual_time");
    std::printf("\nCold compile of one script of every class: parse %.1f us, bind %.1f us\n",
                parse * 1e6, bind * 1e6);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double one = seconds("BM_Threads/1/iterations:3/real_time");
    std::printf("\nThreads over disjoint ranges of one parallel channel (%u cores; aim: "
                "speed-up at least 0.7 x min(threads, cores)):\n",
                cores);
    for (const int threads : {2, 4, 8}) {
        const double t =
            seconds("BM_Threads/" + std::to_string(threads) + "/iterations:3/real_time");
        if (one <= 0 || t <= 0) {
            std::printf("  %d threads: not measured\n", threads);
            continue;
        }
        const double aim = 0.7 * std::min<unsigned>(static_cast<unsigned>(threads), cores);
        std::printf("  %d threads: speed-up %.2f (aim %.1f) %s\n", threads, one / t, aim,
                    one / t >= aim ? "met" : "missed");
    }
    return 0;
}
