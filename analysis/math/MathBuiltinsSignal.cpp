// The signal functions of the math language: the value at the previous
// sample, at another sample or time, differences, derivatives, integrals,
// de-clicking and the FIR filters. They look at other samples than the
// current one by running their call's argument range again there (one
// lane, or up to 64 for the integrators' walks), with the variables saved
// and restored around every such run, and keep what they learnt in the
// call's state: remembered (index, value) pairs, sample caches of values
// and integrals, the window of the last lane and the filter kernel.
//
// Every body leaves lane 0 where the run had it. A re-run that a handler
// stops early (End) stops the body too.
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/LogRate.h"
#include "analysis/logs/SampleCache.h"
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathBuiltinKernels.h"
#include "analysis/math/MathFilterKernels.h"
#include "analysis/math/MathFilterSum.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "core/foundation/values/TypedNumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The widest windows: beyond them one expression would ask unbounded work
// or memory for every sample. declick gathers 4w + 1 values per lane;
// derivative walks 2w steps per lane; a filter convolves its taps.
constexpr std::int64_t kDeclickWidthLimit = 1048576;
constexpr std::int64_t kDerivativeWindowLimit = 100000;
constexpr std::int64_t kFilterTapLimit = 10001;

// A re-run of an argument range stopped by one of its handlers.
struct Stopped
{};

using builtins::secondsBetween;

// The magnitude of an Int's low 32 bits: 0 to 2^31.
std::int64_t lowWordMagnitude(const MathValue& value)
{
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.payload));
    return low < 0 ? -std::int64_t(low) : std::int64_t(low);
}

[[noreturn]] void windowTooWide(std::int64_t limit, const char* function, std::int64_t sample)
{
    throw MathVMException(
        korr::String(korr::translate("Maximum window size of %0 exceeded in %1() at sample %2"))
            .arg(static_cast<long long>(limit))
            .arg(function)
            .arg(static_cast<long long>(sample)));
}

// The program's sample rate in Hz: the one binding found, else (a program
// put together without binding) the time base's own: 0 when off or
// constant, -1 when it has no fixed rate or there is no time base.
double sampleRate(MathProgram& program)
{
    if (program.timeBaseRate() > 0)
        return program.timeBaseRate();
    SampleCursor* timeBase = program.timeBase();
    if (!timeBase)
        return -1.0;
    const LogRate& rate = timeBase->rate();
    if (rate.kind == LogRate::Off || rate.kind == LogRate::Constant)
        return 0.0;
    if (rate.kind != LogRate::Fixed || rate.period.denominator == 0 ||
        (rate.period.numerator > 0) != (rate.period.denominator > 0) || rate.period.numerator == 0)
        return -1.0;
    return rate.frequency();
}

// What one call site keeps between runs.
struct SignalState final : MathCallState
{
    struct Entry
    {
        std::int64_t index = -1;
        double value = 0.0;
    };
    struct Anchor
    {
        bool found = false;
        std::int64_t index = -1;
        TimeValue time = 0;
        double value = 0.0;
    };

    // Remembered (index, value) pairs: random access, the integrators' last
    // sample (value, then integral).
    Entry first;
    Entry second;

    // at_seconds: the last time and layer asked, with the value found.
    bool timeKeySet = false;
    TimeValue timeKey = 0;
    std::int64_t layerKey = 0;
    double timeKeyValue = 0.0;

    // Values and integrals by sample index, sized to the time base.
    TypedSampleCache values;
    bool valuesSized = false;
    SampleCache<double> integrals;
    bool integralsSized = false;

    // The window gathered for the last lane, and the one being gathered.
    bool windowSet = false;
    std::int64_t windowFirst = 0;
    std::vector<double> window;
    std::vector<double> gathering;

    // declick_if: the nearest samples around the last interval where the
    // condition held; `never` once no sample had it false.
    bool intervalSet = false;
    Anchor previous;
    Anchor next;
    bool never = false;

    // The filter kernel with what it was designed for (frequencies as bits,
    // so that a NaN does not redesign it every lane).
    bool kernelSet = false;
    std::int64_t kernelTaps = 0;
    std::uint64_t kernelLow = 0;
    std::uint64_t kernelHigh = 0;
    std::vector<double> kernel;

    bool windowHolds(std::int64_t index) const
    {
        return windowSet && index >= windowFirst &&
               index - windowFirst < static_cast<std::int64_t>(window.size());
    }
    double windowValue(std::int64_t index) const
    {
        return window[static_cast<std::size_t>(index - windowFirst)];
    }
    void keepWindow(std::int64_t first)
    {
        window.swap(gathering);
        windowFirst = first;
        windowSet = true;
    }
};

std::uint64_t cacheSize(MathProgram& program)
{
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(
        program.timeBaseCount(), 0, static_cast<std::int64_t>(SampleCacheBase::kIndexLimit)));
}

template <class Cache>
bool cacheHolds(const Cache& cache, std::int64_t index)
{
    return index >= 0 && static_cast<std::uint64_t>(index) < cache.size();
}

// One body's view of its call: the program, the state, the argument range
// and lane 0's place, put back when the body ends.
class SignalCall
{
public:
    explicit SignalCall(MathVM& vm)
        : vm_(vm), program_(requireProgram(vm)), instruction_(vm.instructionIndex()),
          origin_(vm.laneZeroIndex()), originTime_(vm.laneZeroTime())
    {}
    SignalCall(const SignalCall&) = delete;
    SignalCall& operator=(const SignalCall&) = delete;
    ~SignalCall()
    {
        if (!moved_)
            return;
        try {
            vm_.restorePosition(origin_, originTime_);
        } catch (...) {
            // The run is being abandoned already, or the time base cannot
            // be read: the next run seeks it again.
        }
    }

    MathProgram& program() { return program_; }
    SignalState& state() { return program_.callStateAs<SignalState>(instruction_); }
    std::int64_t origin() const { return origin_; }
    MathRange range() const { return program_.argumentRange(instruction_); }

    // Lane 0 at sample k; false when the time base has no sample there.
    bool moveTo(std::int64_t k)
    {
        moved_ = true;
        return vm_.setPosition(k);
    }

    // Runs a range at sample k with `lanes` lanes and hands `use` the
    // number of values it pushed (the first lies deepest); they are dropped
    // afterwards, and the variables, saved before the run, restored. False
    // when the time base has no sample k.
    template <class Use>
    bool runAt(std::int64_t k, std::int32_t lanes, const MathRange& range, Use use)
    {
        if (!moveTo(k))
            return false;
        const std::size_t before = vm_.depth();
        // The values are used before the variables come back: a value may
        // be a variable assigned by the run.
        vm_.saveVariables();
        struct Restore
        {
            MathVM& vm;
            ~Restore() { vm.restoreVariables(); }
        } restore{vm_};
        if (!vm_.evaluateArgument(range, lanes))
            throw Stopped{};
        // A range that takes more than it gives pushed nothing usable.
        const std::size_t pushed = vm_.depth() > before ? vm_.depth() - before : 0;
        struct Drop
        {
            MathVM& vm;
            std::size_t count;
            ~Drop() { vm.pop(count); }
        } drop{vm_, pushed};
        use(pushed);
        return true;
    }

    // Value `which` (0: the deepest) of those a re-run pushed; null when it
    // pushed fewer.
    MathValueBlock* pushed(std::size_t count, std::size_t which)
    {
        return which < count ? &vm_.top(count - 1 - which) : nullptr;
    }

    // Value `which` of a one-lane run of a range at sample k, as Real;
    // `which` beyond the values pushed gives NaN. Nothing without a sample.
    std::optional<double> realAt(std::int64_t k, const MathRange& range, std::size_t which)
    {
        double value = kNaN;
        const bool ran = runAt(k, 1, range, [&](std::size_t count) {
            if (MathValueBlock* block = pushed(count, which == kLast ? count - 1 : which)) {
                vm_.castReal(*block);
                value = block->lanes[0].realPayload();
            }
        });
        return ran ? std::optional<double>(value) : std::nullopt;
    }
    // The call's first argument at sample k.
    std::optional<double> realAt(std::int64_t k) { return realAt(k, range(), 0); }

    // The first argument's Real value at k, remembered in the value cache.
    std::optional<double> valueAt(std::int64_t k)
    {
        SignalState& s = state();
        prepareValues(s);
        if (cacheHolds(s.values, k)) {
            if (const auto hit = s.values.readOne(static_cast<std::uint32_t>(k)))
                return hit->number().toDouble();
        }
        const std::optional<double> value = realAt(k);
        if (value)
            storeValue(s, k, *value);
        return value;
    }

    void prepareValues(SignalState& s)
    {
        if (!s.valuesSized) {
            s.values.resize(cacheSize(program_));
            s.valuesSized = true;
        }
    }
    void storeValue(SignalState& s, std::int64_t k, double value)
    {
        if (cacheHolds(s.values, k))
            s.values.write(static_cast<std::uint32_t>(k),
                           PackedTypedNumber::of(korr::TypedNumber::fromDouble(value)));
    }

    static constexpr std::size_t kLast = std::numeric_limits<std::size_t>::max();

private:
    static MathProgram& requireProgram(MathVM& vm)
    {
        if (!vm.program())
            throw MathVMException("Unhandled Instruction.");
        return *vm.program();
    }

    MathVM& vm_;
    MathProgram& program_;
    std::size_t instruction_;
    std::int64_t origin_;
    TimeValue originTime_;
    bool moved_ = false;
};

// Runs a body; a re-run stopped inside it makes the handler report "stop"
// with the values of the re-run dropped.
template <class Body>
bool signalBody(MathVM& vm, Body body)
{
    const std::size_t depth = vm.depth();
    try {
        return body();
    } catch (const Stopped&) {
        if (vm.depth() > depth)
            vm.pop(vm.depth() - depth);
        return false;
    }
}

// The lanes of a block (at most 64).
std::int32_t laneCount(const MathValueBlock& block)
{
    return std::clamp<std::int32_t>(block.count, 0, MathValueBlock::kLanes);
}

// The result block: every lane Real.
void finishReal(MathVM& vm, MathValueBlock& result, std::size_t arguments)
{
    result.uniform = true;
    vm.pop(arguments - 1);
}

// ---- Sample access ----

// at_seconds' time of a lane: seconds to nanoseconds, truncated; negative
// times count as 0.
TimeValue requestedTime(double secondsValue)
{
    return std::max<std::int64_t>(realToInt(secondsValue * kNanosecondsPerSecond), 0);
}

// ---- Differences and derivatives ----

bool difference(MathVM& vm, bool magnitude)
{
    vm.requireDepth(1);
    MathValueBlock& block = vm.top();
    vm.castReal(block);
    SignalCall call(vm);
    const std::int64_t n = call.origin();
    const std::int32_t lanes = block.count;
    if (lanes == 0)
        return true;
    double before = block[0].realPayload();
    if (n > 0)
        before = call.valueAt(n - 1).value_or(kNaN);
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        const double value = block[lane].realPayload();
        const double d = value - before;
        before = value;
        block[lane] = MathValue::ofReal(magnitude ? std::fabs(d) : d);
    }
    block.uniform = true;
    return true;
}

bool derivative(MathVM& vm, bool withWindow)
{
    const std::size_t count = withWindow ? 2 : 1;
    vm.requireDepth(count);
    MathValueBlock& block = vm.argument(0, count);
    vm.castReal(block);
    MathValueBlock* window = withWindow ? &vm.argument(1, count) : nullptr;
    if (window)
        vm.castInt(*window);
    const std::int32_t lanes = laneCount(block);
    // The lanes' own times, taken before lane 0 moves.
    std::array<TimeValue, MathValueBlock::kLanes> times{};
    for (std::int32_t lane = 0; lane < lanes; ++lane)
        times[std::size_t(lane)] = vm.laneLayerTime(lane);

    SignalCall call(vm);
    const std::int64_t n0 = call.origin();
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        const std::int64_t n = n0 + lane;
        const std::int64_t w = window ? lowWordMagnitude((*window)[lane]) : 2;
        if (w > kDerivativeWindowLimit)
            windowTooWide(kDerivativeWindowLimit, "derivative", n);
        const std::int64_t below = w == 0 ? 1 : w;
        const std::int64_t first = n < below ? 0 : n - below;
        const std::int64_t last = n + w;
        const double own = block[lane].realPayload();
        const TimeValue ownTime = times[std::size_t(lane)];

        // The value and time at sample k; false past the time base.
        const auto sampleAt = [&](std::int64_t k, double& value, TimeValue& time) {
            if (k == n) {
                value = own;
                time = ownTime;
                return true;
            }
            if (!call.moveTo(k))
                return false;
            const std::optional<double> v = call.valueAt(k);
            if (!v)
                return false;
            value = *v;
            time = vm.laneLayerTime(0);
            return true;
        };

        double sum = 0.0;
        std::int64_t steps = 0;
        double previous = 0.0;
        TimeValue previousTime = 0;
        if (sampleAt(first, previous, previousTime)) {
            for (std::int64_t k = first + 1; k <= last; ++k) {
                double value = 0.0;
                TimeValue time = 0;
                if (!sampleAt(k, value, time))
                    break;
                sum = builtins::addSlope(sum,
                                         (value - previous) / secondsBetween(time, previousTime));
                ++steps;
                previous = value;
                previousTime = time;
            }
        }
        block[lane] = MathValue::ofReal(steps == 0 ? 0.0 : sum / double(steps));
    }
    finishReal(vm, block, count);
    return true;
}

// ---- Integration ----

enum class Integral
{
    Trapezoid, // integrate, integrate_lap
    Rectangle, // integrate_add
    Sum        // integrate_sum
};

double integralStep(Integral kind, double integral, double previous, double value,
                    TimeValue previousTime, TimeValue time, bool reset)
{
    if (time <= previousTime)
        throw MathVMException("Integration time ordering error.");
    if (reset)
        return 0.0;
    switch (kind) {
    case Integral::Trapezoid:
        return builtins::trapezoidStep(integral, secondsBetween(time, previousTime), value,
                                       previous);
    case Integral::Rectangle:
        return integral + secondsBetween(time, previousTime) * value;
    case Integral::Sum:
        return integral + value;
    }
    return integral;
}

enum class Reset
{
    None,
    Argument, // integrate(expr, reset)
    LapStart  // integrate_lap(expr)
};

bool integrate(MathVM& vm, Integral kind, Reset resetBy)
{
    const std::size_t count = resetBy == Reset::Argument ? 2 : 1;
    vm.requireDepth(count);
    MathValueBlock& block = vm.argument(0, count);
    vm.castReal(block);
    if (resetBy == Reset::Argument)
        vm.castBool(vm.argument(1, count));
    const std::int32_t lanes = laneCount(block);

    // The lanes' own times and resets, taken before lane 0 moves.
    std::array<TimeValue, MathValueBlock::kLanes> times{};
    std::array<bool, MathValueBlock::kLanes> resets{};
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        times[std::size_t(lane)] = vm.laneTime(lane);
        if (resetBy == Reset::Argument)
            resets[std::size_t(lane)] = vm.argument(1, count)[lane].payload != 0;
        else if (resetBy == Reset::LapStart)
            resets[std::size_t(lane)] = vm.laneIsLapStart(lane);
    }

    SignalCall call(vm);
    SignalState& state = call.state();
    MathProgram& program = call.program();
    if (!state.integralsSized) {
        state.integrals.resize(cacheSize(program));
        state.integralsSized = true;
    }
    SampleCache<double>& integrals = state.integrals;
    const auto store = [&](std::int64_t k, double integral) {
        if (cacheHolds(integrals, k))
            integrals.write(static_cast<std::uint32_t>(k), integral);
    };
    const MathRange range = call.range();
    const std::int64_t n0 = call.origin();

    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        const std::int64_t n = n0 + lane;
        const double value = block[lane].realPayload();
        const TimeValue time = times[std::size_t(lane)];
        const bool reset = resets[std::size_t(lane)];

        if (cacheHolds(integrals, n)) {
            if (const auto hit = integrals.readOne(static_cast<std::uint32_t>(n))) {
                block[lane] = MathValue::ofReal(*hit);
                continue;
            }
        }
        double integral = 0.0;
        if (reset) {
            store(n, 0.0);
        } else {
            // Where the walk starts: the last sample integrated, else the
            // last one cached, else the first sample (integral 0).
            std::int64_t start = 0;
            bool known = false;
            double previous = 0.0;
            TimeValue previousTime = 0;
            if (n > 0 && state.second.index == n - 1 && state.first.index == n - 1) {
                start = n - 1;
                integral = state.second.value;
                previous = state.first.value;
                previousTime = program.timeAtIndex(start);
                known = true;
            } else {
                const auto below = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(std::uint64_t(n), integrals.size()));
                const std::int64_t cached = integrals.lastFilledBefore(below);
                if (cached >= 0) {
                    start = cached;
                    integral = integrals.readOne(static_cast<std::uint32_t>(cached)).value_or(0.0);
                } else {
                    store(0, 0.0);
                }
            }
            if (start == n) {
                block[lane] = MathValue::ofReal(integral);
                state.first = {n, value};
                state.second = {n, 0.0};
                continue;
            }
            // The samples before n, up to 64 at a time.
            for (std::int64_t at = known ? start + 1 : start; at < n;) {
                const auto run = static_cast<std::int32_t>(
                    std::min<std::int64_t>(MathValueBlock::kLanes, n - at));
                const bool ran = call.runAt(at, run, range, [&](std::size_t pushed) {
                    MathValueBlock* values = call.pushed(pushed, 0);
                    MathValueBlock* resets =
                        resetBy == Reset::Argument ? call.pushed(pushed, 1) : nullptr;
                    if (values)
                        vm.castReal(*values);
                    if (resets)
                        vm.castBool(*resets);
                    for (std::int32_t j = 0; j < run; ++j) {
                        const std::int64_t k = at + j;
                        const double v =
                            values && j < values->count ? (*values)[j].realPayload() : kNaN;
                        const TimeValue t = program.timeAtIndex(k);
                        if (!known) {
                            previous = v;
                            previousTime = t;
                            known = true;
                            continue;
                        }
                        bool r = false;
                        if (resets)
                            r = j < resets->count && (*resets)[j].payload != 0;
                        else if (resetBy == Reset::LapStart)
                            r = vm.laneIsLapStart(j);
                        integral = integralStep(kind, integral, previous, v, previousTime, t, r);
                        store(k, integral);
                        previous = v;
                        previousTime = t;
                    }
                });
                if (!ran)
                    break;
                at += run;
            }
            if (known)
                integral = integralStep(kind, integral, previous, value, previousTime, time, false);
            store(n, integral);
        }
        state.first = {n, value};
        state.second = {n, integral};
        block[lane] = MathValue::ofReal(integral);
    }
    finishReal(vm, block, count);
    return true;
}

// ---- De-clicking ----

struct Edge
{
    std::ptrdiff_t index = -1;
    int direction = 0; // +1 up, -1 down, 0 none
};

// Scans the differences s[i + 1] - s[i] from i = from - 1 down to 0: the
// first jump (magnitude at least the threshold) marks the edge, further
// jumps the same way move it back, one the other way ends the scan; before
// a jump smaller differences are passed over, after one only zeros are.
Edge leadingEdge(const std::vector<double>& s, std::ptrdiff_t from, double threshold)
{
    Edge edge;
    for (std::ptrdiff_t i = from - 1; i >= 0; --i) {
        const double d = s[std::size_t(i) + 1] - s[std::size_t(i)];
        if (std::fabs(d) >= threshold) {
            const int direction = d > 0 ? 1 : -1;
            if (edge.direction == 0)
                edge = {i, direction};
            else if (direction == edge.direction)
                edge.index = i;
            else
                break;
        } else if (edge.direction != 0 && d != 0.0) {
            break;
        }
    }
    return edge;
}

// declick's value at window index j, or nothing when the lane keeps its
// own value.
std::optional<double> declickWindow(const std::vector<double>& s, std::ptrdiff_t j,
                                    double threshold, std::int64_t width, std::ptrdiff_t& leading,
                                    std::ptrdiff_t& trailing)
{
    if (j >= static_cast<std::ptrdiff_t>(s.size()))
        return std::nullopt;
    Edge lead = leadingEdge(s, j, threshold);
    if (lead.direction == 0)
        return std::nullopt;
    std::ptrdiff_t tail = -1;
    const auto end = static_cast<std::ptrdiff_t>(s.size()) - 1;
    for (std::ptrdiff_t k = j + 1; k <= std::min<std::ptrdiff_t>(lead.index + width, end); ++k) {
        const double e = s[std::size_t(k)] - s[std::size_t(k) - 1];
        if (std::fabs(e) >= threshold) {
            const int direction = e > 0 ? 1 : -1;
            if (direction == -lead.direction) {
                tail = k;
                continue;
            }
            if (tail >= 0)
                break;
            // The same way as the leading edge: an earlier leading edge
            // may make this one its trailing edge.
            const Edge earlier = leadingEdge(s, lead.index, threshold);
            if (earlier.direction != 0 && k - earlier.index <= width) {
                lead = earlier;
                if (direction == -lead.direction)
                    tail = k;
            }
        } else if (tail >= 0 && e != 0.0) {
            break;
        }
    }
    if (tail < 0)
        return std::nullopt;
    const double p = s[std::size_t(lead.index)];
    const double v = s[std::size_t(tail)];
    const double own = s[std::size_t(j)];
    // Plausibility: keep a value nearer the window's smooth average than
    // either edge.
    double sum = 0.0;
    std::size_t smooth = 0;
    for (std::size_t k = 1; k < s.size(); ++k) {
        if (std::fabs(s[k] - s[k - 1]) <= threshold) {
            sum += s[k];
            ++smooth;
        }
    }
    if (smooth > 0) {
        const double average = sum / double(smooth);
        const double distance = std::fabs(own - average);
        if (distance < std::fabs(p - average) || distance < std::fabs(v - average))
            return std::nullopt;
    }
    leading = lead.index;
    trailing = tail;
    return p;
}

// Linear interpolation in time between (ta, va) and (tb, vb) at t; va when
// the two times are equal.
double interpolate(TimeValue t, TimeValue ta, double va, TimeValue tb, double vb)
{
    const double span = secondsBetween(tb, ta);
    if (span == 0.0)
        return va;
    return secondsBetween(t, ta) / span * (vb - va) + va;
}

// ---- Filters ----

enum class FilterKind
{
    LowPass,
    HighPass,
    BandStop,
    BandPass,
    Gaussian,
    Average
};

struct FilterSpec
{
    FilterKind kind;
    const char* name;
    std::size_t frequencies;
    std::int64_t defaultTaps;
};

bool filter(MathVM& vm, const FilterSpec& spec)
{
    const std::size_t minimum = 1 + spec.frequencies;
    std::size_t count = vm.callArgumentCount();
    if (count < minimum)
        count = minimum;
    vm.requireDepth(count);
    const bool hasTaps = count > minimum;

    SignalCall call(vm);
    MathProgram& program = call.program();
    const double fs = sampleRate(program);
    if (!(fs > 0))
        throw MathVMException("Cannot filter variable rate maths.  Channels can be resampled to "
                              "enable filtering features.");
    const double nyquist = fs / 2;

    MathValueBlock& block = vm.argument(0, count);
    vm.castReal(block);
    MathValueBlock* frequencies[2] = {nullptr, nullptr};
    for (std::size_t i = 0; i < spec.frequencies; ++i) {
        frequencies[i] = &vm.argument(1 + i, count);
        vm.castReal(*frequencies[i]);
    }
    MathValueBlock* taps = hasTaps ? &vm.argument(count - 1, count) : nullptr;
    if (taps)
        vm.castInt(*taps);

    SignalState& state = call.state();
    const std::int64_t samples = program.timeBaseCount();
    const std::int64_t n0 = call.origin();
    const std::int32_t lanes = laneCount(block);
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        const std::int64_t n = n0 + lane;
        const double own = block[lane].realPayload();
        std::int64_t m = taps ? (*taps)[lane].intPayload() : spec.defaultTaps;
        if (m < 0)
            m = 51;
        if (m % 2 == 0)
            ++m;
        if (m > kFilterTapLimit)
            windowTooWide(kFilterTapLimit, spec.name, n);

        // Pass-through and blocking by the frequencies.
        double low = frequencies[0] ? (*frequencies[0])[lane].realPayload() : 0.0;
        double high = frequencies[1] ? (*frequencies[1])[lane].realPayload() : 0.0;
        if (spec.frequencies == 2 && low > high)
            std::swap(low, high);
        std::optional<double> unfiltered;
        switch (spec.kind) {
        case FilterKind::LowPass:
            if (low >= nyquist || low <= 0)
                unfiltered = own;
            break;
        case FilterKind::HighPass:
            if (low >= nyquist)
                unfiltered = 0.0;
            else if (low <= 0)
                unfiltered = own;
            break;
        case FilterKind::BandStop:
        case FilterKind::BandPass: {
            const bool stop = spec.kind == FilterKind::BandStop;
            if ((low >= nyquist && high > nyquist) || (low < 0 && high < 0))
                unfiltered = stop ? own : 0.0;
            else if (low <= 0 && high >= nyquist)
                unfiltered = stop ? 0.0 : own;
            break;
        }
        case FilterKind::Gaussian:
        case FilterKind::Average:
            break;
        }
        if (unfiltered) {
            block[lane] = MathValue::ofReal(*unfiltered);
            continue;
        }

        // The window centred on n; samples outside the time base are 0.
        // Gathered into a vector of this lane's own: a re-run may come back
        // into this call (prev() runs the whole program).
        const std::int64_t first = n - m / 2;
        const auto slotAt = [&](std::int64_t k) {
            if (k == n)
                return own;
            if (k < 0 || k >= samples)
                return 0.0;
            if (state.windowHolds(k))
                return state.windowValue(k);
            return call.realAt(k).value_or(0.0);
        };
        std::vector<double> window;
        window.swap(state.gathering);
        const auto size = static_cast<std::size_t>(m);
        if (m > 1 && state.windowSet && state.windowFirst == first - 1 &&
            state.window.size() == size) {
            // The window of the sample before, moved on by one: every slot
            // but the last is the one before's, the centre this sample's own.
            window.assign(state.window.begin() + 1, state.window.end());
            window.push_back(slotAt(first + m - 1));
            window[size / 2] = own;
        } else {
            window.resize(size);
            for (std::int64_t i = 0; i < m; ++i)
                window[static_cast<std::size_t>(i)] = slotAt(first + i);
        }
        state.gathering.swap(window);
        state.keepWindow(first);

        const double fa = low / fs;
        const double fb = high / fs;
        if (!state.kernelSet || state.kernelTaps != m ||
            state.kernelLow != std::bit_cast<std::uint64_t>(fa) ||
            state.kernelHigh != std::bit_cast<std::uint64_t>(fb)) {
            switch (spec.kind) {
            case FilterKind::LowPass:
                state.kernel = lowPassKernel(size, fa);
                break;
            case FilterKind::HighPass:
                state.kernel = highPassKernel(size, fa);
                break;
            case FilterKind::BandStop:
                state.kernel = bandStopKernel(size, fa, fb);
                break;
            case FilterKind::BandPass:
                state.kernel = bandPassKernel(size, fa, fb);
                break;
            case FilterKind::Gaussian:
                state.kernel = gaussianKernel(size);
                break;
            case FilterKind::Average:
                state.kernel = averageKernel(size);
                break;
            }
            state.kernelSet = true;
            state.kernelTaps = m;
            state.kernelLow = std::bit_cast<std::uint64_t>(fa);
            state.kernelHigh = std::bit_cast<std::uint64_t>(fb);
        }
        block[lane] = MathValue::ofReal(applyFilterKernel(state.kernel, state.window));
    }
    finishReal(vm, block, count);
    return true;
}

} // namespace

// ---- Previous and other samples ----

bool MathVM::fnPrev1()
{
    return signalBody(*this, [this] {
        requireDepth(1);
        MathValueBlock& block = top();
        resolveReferences(block);
        SignalCall call(*this);
        const std::int64_t n = call.origin();
        for (std::int32_t lane = block.count - 1; lane > 0; --lane)
            block[lane] = block[lane - 1];
        if (block.count > 0) {
            MathValue first = MathValue::ofReal(0.0);
            if (n > 0) {
                call.runAt(n - 1, 1, call.range(), [&](std::size_t pushed) {
                    if (MathValueBlock* earlier = call.pushed(pushed, 0)) {
                        resolveReferences(*earlier);
                        first = earlier->lanes[0];
                    }
                });
            }
            block[0] = first;
        }
        block.uniform = block.lanesAgree();
        return true;
    });
}

bool MathVM::fnPrev0()
{
    return signalBody(*this, [this] {
        SignalCall call(*this);
        SignalState& state = call.state();
        call.prepareValues(state);
        MathValueBlock& block = pushNew();
        const MathRange whole = call.program().argumentRange(0);
        const std::int64_t n0 = call.origin();
        for (std::int32_t lane = 0; lane < block.count; ++lane) {
            const std::int64_t n = n0 + lane;
            double value = 0.0;
            if (n > 0) {
                if (state.first.index == n - 1) {
                    value = state.first.value;
                } else {
                    const auto below = static_cast<std::uint32_t>(
                        std::min<std::uint64_t>(std::uint64_t(n), state.values.size()));
                    const std::int64_t last = state.values.lastFilledBefore(below);
                    const std::optional<PackedTypedNumber> hit =
                        last == n - 1 ? state.values.readOne(static_cast<std::uint32_t>(last))
                                      : std::nullopt;
                    if (hit) {
                        value = hit->number().toDouble();
                    } else {
                        // This channel's own earlier samples, computed forward.
                        for (std::int64_t k = last < 0 ? 0 : last + 1; k < n; ++k) {
                            const std::optional<double> v =
                                call.realAt(k, whole, SignalCall::kLast);
                            if (!v)
                                break;
                            call.storeValue(state, k, *v);
                            state.first = {k, *v};
                            value = *v;
                        }
                    }
                }
            }
            block[lane] = MathValue::ofReal(value);
        }
        block.uniform = true;
        return true;
    });
}

bool MathVM::fnAtSample()
{
    return signalBody(*this, [this] {
        requireDepth(2);
        MathValueBlock& block = argument(0, 2);
        MathValueBlock& sample = argument(1, 2);
        castInt(sample);
        SignalCall call(*this);
        SignalState& state = call.state();
        for (std::int32_t lane = 0; lane < block.count; ++lane) {
            const std::int64_t k = std::max<std::int64_t>(sample[lane].intPayload(), 0);
            double value = kNaN; // past the end of the time base
            if (state.first.index == k) {
                value = state.first.value;
            } else if (const std::optional<double> v = call.realAt(k)) {
                value = *v;
                state.first = {k, value};
            }
            block[lane] = MathValue::ofReal(value);
        }
        finishReal(*this, block, 2);
        return true;
    });
}

bool MathVM::fnAtSeconds()
{
    return signalBody(*this, [this] {
        requireDepth(2);
        MathValueBlock& block = argument(0, 2);
        MathValueBlock& secondsBlock = argument(1, 2);
        castReal(secondsBlock);
        const std::int32_t lanes = laneCount(block);
        std::array<std::int64_t, MathValueBlock::kLanes> layers{};
        for (std::int32_t lane = 0; lane < lanes; ++lane)
            layers[std::size_t(lane)] = scopes_.empty() ? 0 : laneLayer(lane);
        SignalCall call(*this);
        SignalState& state = call.state();
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            const TimeValue time = requestedTime(secondsBlock[lane].realPayload());
            const std::int64_t layer = layers[std::size_t(lane)];
            double value = kNaN;
            if (state.timeKeySet && state.timeKey == time && state.layerKey == layer) {
                value = state.timeKeyValue;
            } else if (const std::optional<double> v =
                           call.realAt(call.program().indexAtTime(time))) {
                value = *v;
                state.timeKeySet = true;
                state.timeKey = time;
                state.layerKey = layer;
                state.timeKeyValue = value;
            }
            block[lane] = MathValue::ofReal(value);
        }
        finishReal(*this, block, 2);
        return true;
    });
}

bool MathVM::fnAtSecondsLerp()
{
    return signalBody(*this, [this] {
        requireDepth(2);
        MathValueBlock& block = argument(0, 2);
        MathValueBlock& secondsBlock = argument(1, 2);
        castReal(secondsBlock);
        SignalCall call(*this);
        SignalState& state = call.state();
        MathProgram& program = call.program();
        // The value at k from either remembered pair, else computed and
        // remembered in `slot`.
        const auto valueAt = [&](std::int64_t k, SignalState::Entry& slot) {
            if (state.first.index == k)
                return std::optional<double>(state.first.value);
            if (state.second.index == k)
                return std::optional<double>(state.second.value);
            const std::optional<double> v = call.realAt(k);
            if (v)
                slot = {k, *v};
            return v;
        };
        for (std::int32_t lane = 0; lane < block.count; ++lane) {
            const TimeValue time = requestedTime(secondsBlock[lane].realPayload());
            const std::int64_t k = program.indexAtTime(time);
            double value = kNaN;
            if (const std::optional<double> a = valueAt(k, state.first)) {
                value = *a;
                // Past the last sample the value holds.
                if (const std::optional<double> b = valueAt(k + 1, state.second))
                    value = interpolate(time, program.timeAtIndex(k), *a,
                                        program.timeAtIndex(k + 1), *b);
            }
            block[lane] = MathValue::ofReal(value);
        }
        finishReal(*this, block, 2);
        return true;
    });
}

// ---- Differences and derivatives ----

bool MathVM::fnDelta()
{
    return signalBody(*this, [this] { return difference(*this, false); });
}

bool MathVM::fnAbsDelta()
{
    return signalBody(*this, [this] { return difference(*this, true); });
}

bool MathVM::fnDerivative1()
{
    return signalBody(*this, [this] { return derivative(*this, false); });
}

bool MathVM::fnDerivative2()
{
    return signalBody(*this, [this] { return derivative(*this, true); });
}

// ---- Integration ----

bool MathVM::fnIntegrate1()
{
    return signalBody(*this, [this] { return integrate(*this, Integral::Trapezoid, Reset::None); });
}

bool MathVM::fnIntegrate2()
{
    return signalBody(*this,
                      [this] { return integrate(*this, Integral::Trapezoid, Reset::Argument); });
}

bool MathVM::fnIntegrateLap()
{
    return signalBody(*this,
                      [this] { return integrate(*this, Integral::Trapezoid, Reset::LapStart); });
}

bool MathVM::fnIntegrateAdd()
{
    return signalBody(*this, [this] { return integrate(*this, Integral::Rectangle, Reset::None); });
}

bool MathVM::fnIntegrateSum()
{
    return signalBody(*this, [this] { return integrate(*this, Integral::Sum, Reset::None); });
}

// ---- De-clicking ----

bool MathVM::fnDeclick()
{
    return signalBody(*this, [this] {
        requireDepth(3);
        MathValueBlock& block = argument(0, 3);
        MathValueBlock& threshold = argument(1, 3);
        MathValueBlock& width = argument(2, 3);
        castInt(width);
        castReal(threshold);
        castReal(block);
        const std::int32_t lanes = laneCount(block);
        std::array<TimeValue, MathValueBlock::kLanes> times{};
        for (std::int32_t lane = 0; lane < lanes; ++lane)
            times[std::size_t(lane)] = laneTime(lane);

        SignalCall call(*this);
        SignalState& state = call.state();
        call.prepareValues(state);
        MathProgram& program = call.program();
        const std::int64_t samples = program.timeBaseCount();
        const std::int64_t n0 = call.origin();
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            const std::int64_t n = n0 + lane;
            const double own = block[lane].realPayload();
            const double t = std::fabs(threshold[lane].realPayload());
            const std::int64_t w = lowWordMagnitude(width[lane]);
            if (w > kDeclickWidthLimit)
                throw MathVMException(
                    korr::String(
                        korr::translate(
                            "Maximum window size of %0 exceeded in declick() at sample %1"))
                        .arg(static_cast<long long>(kDeclickWidthLimit))
                        .arg(static_cast<long long>(n)));
            const std::int64_t first = std::max<std::int64_t>(n - 2 * w, 0);
            const std::int64_t last = std::min<std::int64_t>(n + 2 * w, samples - 1);
            // Gathered into a vector of this lane's own: a re-run may come
            // back into this call (prev() runs the whole program).
            std::vector<double> s;
            s.swap(state.gathering);
            s.clear();
            for (std::int64_t k = first; k <= last; ++k) {
                std::optional<PackedTypedNumber> hit;
                if (k != n && !state.windowHolds(k) && cacheHolds(state.values, k))
                    hit = state.values.readOne(std::uint32_t(k));
                if (k == n) {
                    s.push_back(own);
                } else if (state.windowHolds(k)) {
                    s.push_back(state.windowValue(k));
                } else if (hit) {
                    s.push_back(hit->number().toDouble());
                } else if (const std::optional<double> v = call.realAt(k)) {
                    call.storeValue(state, k, *v);
                    s.push_back(*v);
                } else {
                    break;
                }
            }
            std::ptrdiff_t leading = -1;
            std::ptrdiff_t trailing = -1;
            const std::optional<double> p =
                declickWindow(s, std::ptrdiff_t(n - first), t, w, leading, trailing);
            double value = own;
            if (p)
                value =
                    interpolate(times[std::size_t(lane)], program.timeAtIndex(first + leading), *p,
                                program.timeAtIndex(first + trailing), s[std::size_t(trailing)]);
            state.gathering.swap(s);
            state.keepWindow(first);
            block[lane] = MathValue::ofReal(value);
        }
        finishReal(*this, block, 3);
        return true;
    });
}

bool MathVM::fnDeclickIf()
{
    return signalBody(*this, [this] {
        requireDepth(2);
        MathValueBlock& block = argument(0, 2);
        MathValueBlock& condition = argument(1, 2);
        castBool(condition);
        castReal(block);
        SignalCall call(*this);
        SignalState& state = call.state();
        if (state.never) {
            finishReal(*this, block, 2);
            return true;
        }
        MathProgram& program = call.program();
        const std::int64_t samples = program.timeBaseCount();
        const std::int64_t n0 = call.origin();
        const std::int32_t lanes = laneCount(block);
        // The run's own lanes: values, conditions and times, before any
        // value is changed.
        std::array<double, MathValueBlock::kLanes> values{};
        std::array<bool, MathValueBlock::kLanes> holds{};
        std::array<TimeValue, MathValueBlock::kLanes> times{};
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            values[std::size_t(lane)] = block[lane].realPayload();
            holds[std::size_t(lane)] = lane < condition.count && condition[lane].payload != 0;
            times[std::size_t(lane)] = laneTime(lane);
        }
        // The condition at k is false: the anchor is filled in. False also
        // past the time base (`end` set).
        const auto anchorAt = [&](std::int64_t k, SignalState::Anchor& anchor, bool& end) {
            double value = 0.0;
            bool held = false;
            if (k >= n0 && k < n0 + lanes) {
                value = values[std::size_t(k - n0)];
                held = holds[std::size_t(k - n0)];
            } else {
                const bool ran = call.runAt(k, 1, call.range(), [&](std::size_t pushed) {
                    if (MathValueBlock* v = call.pushed(pushed, 0)) {
                        castReal(*v);
                        value = v->lanes[0].realPayload();
                    }
                    if (MathValueBlock* c = call.pushed(pushed, 1)) {
                        castBool(*c);
                        held = c->lanes[0].payload != 0;
                    }
                });
                if (!ran) {
                    end = true;
                    return false;
                }
            }
            if (held)
                return false;
            anchor = {true, k, program.timeAtIndex(k), value};
            return true;
        };
        for (std::int32_t lane = 0; lane < lanes; ++lane) {
            if (!holds[std::size_t(lane)])
                continue;
            const std::int64_t n = n0 + lane;
            // The samples strictly between the anchors all hold the
            // condition, so the anchors stand for every sample in there.
            const bool covered = state.intervalSet &&
                                 (!state.previous.found || state.previous.index < n) &&
                                 (!state.next.found || n < state.next.index);
            if (!covered) {
                state.previous = {};
                state.next = {};
                bool end = false;
                for (std::int64_t k = n - 1; k >= 0 && !end; --k) {
                    if (anchorAt(k, state.previous, end))
                        break;
                }
                end = false;
                for (std::int64_t k = n + 1; k < samples && !end; ++k) {
                    if (anchorAt(k, state.next, end))
                        break;
                }
                state.intervalSet = true;
                if (!state.previous.found && !state.next.found) {
                    state.never = true;
                    throw MathVMException(
                        "declick_if(): the condition holds at every sample; nothing to "
                        "interpolate from");
                }
            }
            double value = 0.0;
            if (state.previous.found && state.next.found)
                value = interpolate(times[std::size_t(lane)], state.previous.time,
                                    state.previous.value, state.next.time, state.next.value);
            else
                value = state.next.found ? state.next.value : state.previous.value;
            block[lane] = MathValue::ofReal(value);
        }
        finishReal(*this, block, 2);
        return true;
    });
}

// ---- Filters ----

bool MathVM::fnFilterLp()
{
    return signalBody(*this, [this] {
        return filter(*this, {FilterKind::LowPass, "filter_lp", 1, 51});
    });
}

bool MathVM::fnFilterHp()
{
    return signalBody(*this, [this] {
        return filter(*this, {FilterKind::HighPass, "filter_hp", 1, 51});
    });
}

bool MathVM::fnFilterBs()
{
    return signalBody(*this, [this] {
        return filter(*this, {FilterKind::BandStop, "filter_bs", 2, 51});
    });
}

bool MathVM::fnFilterBp()
{
    return signalBody(*this, [this] {
        return filter(*this, {FilterKind::BandPass, "filter_bp", 2, 51});
    });
}

bool MathVM::fnFilterGaussian()
{
    return signalBody(*this, [this] {
        return filter(*this, {FilterKind::Gaussian, "filter_gaussian", 0, 5});
    });
}

bool MathVM::fnFilterAvg()
{
    return signalBody(*this, [this] {
        return filter(*this, {FilterKind::Average, "filter_avg", 0, 5});
    });
}

} // namespace lumo
