// The signal functions (other samples, differences, derivatives, integrals,
// de-clicking and filters) run by the VM over channels held in memory:
// every sample of a program is evaluated in runs of several lane counts,
// and at random, and compared with the same quantity worked out here in
// plain loops.
#include "analysis/logdata/LogDataLapInfo.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace mathsignaltest {

using namespace lumo;

const double kPi = 3.14159265358979323846;
// Doubles as a marker in expected series: expectSeries asks for a NaN wherever the expected value
// is NaN, since no tolerance comparison with NaN can succeed.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Makes an integer operand; r() makes a real one. The tables below keep the kinds apart: sample
// numbers and window widths go through i(), while seconds, thresholds and frequencies go through
// r().
MathValue i(std::int64_t v)
{
    return MathValue::ofInt(v);
}
MathValue r(double v)
{
    return MathValue::ofReal(v);
}

// Appends a call of a built-in whose arguments are the instructions from
// `first` to the last one added.
std::size_t call(MathProgram& program, const char* name, std::uint32_t count, std::size_t first)
{
    const MathFunction* function = findFunction(builtinFunctionModel(), name, std::int32_t(count));
    EXPECT_NE(function, nullptr) << name;
    // Read before the call is added, so that end - 1 is the last argument's instruction. With a
    // channel and one constant pushed, end is 2 and the range becomes {0, 1}, both ends included.
    const std::size_t end = program.instructions().size();
    const std::size_t at = program.addCall(*function, count);
    // A call without arguments gets no range. For prev() as the first instruction of a program,
    // end is 0 and end - 1 would wrap to the largest size_t.
    if (count > 0)
        program.setArgumentRange(at, {first, end - 1});
    return at;
}

// f(x, constants...) over the channel x, which is also the time base.
struct Program
{
    MathProgram program;
    LogChannelPtr x;

    // Lays the program out as channel, constants, call, end. The channel is instruction 0, so the
    // argument range starts there and the count is one more than the constants: declick with a
    // threshold and a width is a call of three arguments.
    Program(const LogChannelPtr& channel, const char* name, std::vector<MathValue> constants)
        : x(channel)
    {
        program.setTimeBase(channel);
        program.addPush(program.bindChannel(channel));
        for (const MathValue& c : constants)
            program.addPush(c);
        call(program, name, std::uint32_t(1 + constants.size()), 0);
        program.add(MathOp::ProgramEnd);
    }
};

std::int64_t sampleCount(MathProgram& program)
{
    return program.timeBaseCount();
}

// Every sample in runs of `lanes` lanes, from the first.
std::vector<double> series(MathProgram& program, std::int32_t lanes, MathVM& vm)
{
    std::vector<double> out;
    const std::int64_t n = sampleCount(program);
    for (std::int64_t at = 0; at < n; at += lanes) {
        // Each run seeks to its own start, so the loop does not rely on where the previous run
        // left the time base.
        EXPECT_TRUE(program.seekTimeBase(at));
        MathValueBlock result;
        // The last run is shortened to what is left: 70 samples at 64 lanes give runs of 64 and 6.
        // Lanes past the run are not read from the result.
        const auto run = std::int32_t(std::min<std::int64_t>(lanes, n - at));
        vm.execute(result, program, run);
        for (std::int32_t lane = 0; lane < run; ++lane)
            out.push_back(result[lane].realPayload());
        // Because the next pass seeks again, a time base left at another sample would not show in
        // the values; it has to be checked here, straight after each run.
        EXPECT_EQ(program.timeBase()->index(), at) << "the time base is put back";
    }
    return out;
}

// Uses a VM of its own for the whole series. Callers that care about what a VM carries from one
// evaluation to the next pass theirs to the other overload.
std::vector<double> series(MathProgram& program, std::int32_t lanes)
{
    MathVM vm;
    return series(program, lanes, vm);
}

// One sample, one lane.
double at(MathProgram& program, std::int64_t n, MathVM& vm)
{
    EXPECT_TRUE(program.seekTimeBase(n));
    MathValueBlock result;
    vm.execute(result, program, 1);
    return result[0].realPayload();
}

// Every sample one lane at a time, the last first.
std::vector<double> backwards(MathProgram& program)
{
    // One VM serves the whole descending walk, so a result that leaned on something remembered
    // from a later sample would differ from the forward series.
    MathVM vm;
    const std::int64_t n = sampleCount(program);
    // Sized in advance so that each value is stored at its own sample index; the result is in
    // ascending order although it is computed from the end.
    std::vector<double> out(static_cast<std::size_t>(n));
    for (std::int64_t k = n - 1; k >= 0; --k)
        out[std::size_t(k)] = at(program, k, vm);
    return out;
}

using mathtest::failureOf;

// Compares two series sample by sample. The tolerance is absolute, so tests whose arithmetic
// magnifies rounding pass a wider one.
void expectSeries(const std::vector<double>& actual, const std::vector<double>& expected,
                  double tolerance = 1e-9)
{
    // A fatal check, because the loop below indexes both vectors by the same k. It leaves this
    // helper only; the calling test carries on with its next case.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (std::isnan(expected[k]))
            EXPECT_TRUE(std::isnan(actual[k])) << "sample " << k;
        else
            EXPECT_NEAR(actual[k], expected[k], tolerance) << "sample " << k;
    }
}

// Turns an argument list into a label for a failure trace. Whatever is not Real is read as an
// integer, which fits the values built by i() and r().
std::string describe(const std::vector<MathValue>& arguments)
{
    std::string text;
    for (const MathValue& v : arguments)
        text += (v.kind == MathValueKind::Real ? std::to_string(v.realPayload())
                                               : std::to_string(v.intPayload())) +
                " ";
    return text;
}

// A wavy signal at irregular times (seconds).
struct Signal
{
    std::vector<TimeValue> times;
    std::vector<double> values;

    // Sample 0 is at time 0. Irregular gaps cycle through 10, 12.5 and 15 ms, giving times of 0,
    // 10, 22.5 and 37.5 ms; otherwise every gap is 10 ms, a rate of 100 Hz.
    explicit Signal(int n, bool irregular = true)
    {
        TimeValue t = 0;
        for (int k = 0; k < n; ++k) {
            times.push_back(t);
            values.push_back(std::sin(k * 0.3) * 10 + k * 0.25);
            t += irregular ? 10'000'000 + (k % 3) * 2'500'000 : 10'000'000;
        }
    }
    // Times are whole nanoseconds, hence the division by 1e9. The reference calculations use this
    // to get their intervals in seconds.
    double seconds(std::size_t k) const { return double(times[k]) / 1e9; }
    LogChannelPtr channel() const { return mathtest::timedChannel("x", times, values); }
    // The same values spaced 10 ms apart, whatever the times vector holds. The positions agree
    // with times only for a signal built with irregular set to false.
    LogChannelPtr fixed() const
    {
        std::vector<korr::TypedNumber> typed;
        for (double v : values)
            typed.push_back(korr::TypedNumber::fromDouble(v));
        return mathtest::fixedChannel("x", typed, 10'000'000, 72);
    }
};

// ---- Other samples ----

TEST(SignalSamples, prevOfAnExpression)
{
    // With 70 samples and 64 lanes, the second run starts at sample 64, and its first lane needs
    // sample 63, which belongs to the run before.
    const Signal s(70);
    for (std::int32_t lanes : {1, 5, 64}) {
        Program p(s.channel(), "prev", {});
        // Sample 0 has no predecessor and gives 0; from there the series is the input shifted by
        // one.
        std::vector<double> expected{0.0};
        expected.insert(expected.end(), s.values.begin(), s.values.end() - 1);
        expectSeries(series(p.program, lanes), expected);
        // The program that has just been run forwards is reused here, so whatever it keeps from
        // that pass must not disturb the descending one.
        expectSeries(backwards(p.program), expected);
    }
}

TEST(SignalSamples, prevOfThisChannelComputesItsOwnRecursion)
{
    // y = 0.5 * prev() + x: an exponential smoother of x.
    const Signal s(150);
    // Without arguments, prev() yields the program's own result at the sample before, and 0 ahead
    // of the first. The instructions work out to y(n) = 0.5 * y(n - 1) + x(n), which the plain
    // loop below repeats.
    const auto make = [&](MathProgram& program) {
        program.setTimeBase(s.channel());
        call(program, "prev", 0, 0);
        // The constant travels as the bit pattern of the double, not as a number converted to an
        // integer.
        program.add(MathOp::ConstMultiply, std::bit_cast<std::uint64_t>(0.5));
        program.addPush(program.bindChannel(s.channel()));
        program.add(MathOp::Add);
        program.add(MathOp::ProgramEnd);
    };
    std::vector<double> expected;
    double y = 0;
    for (double v : s.values) {
        y = 0.5 * y + v;
        expected.push_back(y);
    }
    // At 64 lanes most lanes need the result of the lane just before them in the same run, so the
    // lanes are not independent; 150 samples also carry the recursion across two run boundaries.
    for (std::int32_t lanes : {1, 64}) {
        MathProgram program;
        make(program);
        expectSeries(series(program, lanes), expected);
    }
    // A fresh program asked for a late sample first walks up to it.
    MathProgram fresh;
    make(fresh);
    MathVM vm;
    EXPECT_NEAR(at(fresh, 120, vm), expected[120], 1e-9);
    // Going back from 120 to 3 on the same VM and program must give y(3) itself, not a value
    // carried on from the later sample.
    EXPECT_NEAR(at(fresh, 3, vm), expected[3], 1e-9);
    EXPECT_NEAR(at(fresh, 0, vm), expected[0], 1e-9);
}

TEST(SignalSamples, atSampleClampsBelowAndIsNaNPastTheEnd)
{
    const Signal s(10);
    struct Case
    {
        std::int64_t sample;
        double expected;
    };
    // The two ends behave differently: -5 is pulled up to sample 0, while 10, the first index past
    // a log of ten samples, gives NaN. Index 9 is the last one that still has a value.
    for (const Case& c : {Case{3, s.values[3]}, Case{-5, s.values[0]}, Case{9, s.values[9]},
                          Case{10, kNaN}, Case{1'000'000, kNaN}}) {
        SCOPED_TRACE(c.sample);
        Program p(s.channel(), "at_sample", {i(c.sample)});
        // The target sample is a constant, so the same value is expected at each of the ten
        // samples, whichever one is being evaluated.
        expectSeries(series(p.program, 64), std::vector<double>(10, c.expected));
    }
}

TEST(SignalSamples, atSecondsAndItsInterpolation)
{
    // Samples at 0, 0.5 and 1.5 s.
    const auto x = mathtest::timedChannel("x", {0, 500'000'000, 1'500'000'000}, {1.0, 3.0, 7.0});
    struct Case
    {
        const char* name;
        double seconds;
        double expected;
    };
    // Plain at_seconds holds the latest sample: 0.7 s lies after the one at 0.5 s and gives 3. The
    // lerp form at 1.0 s is halfway from 0.5 to 1.5 s, so 3 + 0.5 * (7 - 3) = 5. A time of 1e300 s
    // is far more nanoseconds than 64 bits can hold and must still end up at the last sample.
    const Case cases[] = {
        {"at_seconds", 0.7, 3.0},       {"at_seconds", -1.0, 1.0},
        {"at_seconds", 1.5, 7.0},       {"at_seconds", 1e300, 7.0},
        {"at_seconds_lerp", 1.0, 5.0},  {"at_seconds_lerp", 0.25, 2.0},
        {"at_seconds_lerp", -1.0, 1.0}, {"at_seconds_lerp", 2.0, 7.0}, // holds past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.seconds));
        Program p(x, c.name, {r(c.seconds)});
        expectSeries(series(p.program, 3), {c.expected, c.expected, c.expected});
        expectSeries(backwards(p.program), {c.expected, c.expected, c.expected});
    }
}

// ---- Differences and derivatives ----

TEST(SignalDifferences, deltaAndAbsDelta)
{
    // 140 samples make runs of 64, 64 and 12, so differences are also taken across run boundaries.
    const Signal s(140);
    for (const bool magnitude : {false, true}) {
        std::vector<double> expected{0.0};
        for (std::size_t k = 1; k < s.values.size(); ++k) {
            const double d = s.values[k] - s.values[k - 1];
            expected.push_back(magnitude ? std::fabs(d) : d);
        }
        for (std::int32_t lanes : {1, 5, 64}) {
            SCOPED_TRACE(lanes);
            Program p(s.channel(), magnitude ? "abs_delta" : "delta", {});
            expectSeries(series(p.program, lanes), expected);
            expectSeries(backwards(p.program), expected);
        }
    }
}

// The mean of the difference quotients from n - below to n + w, within the
// log.
std::vector<double> referenceDerivative(const Signal& s, std::int64_t w)
{
    const auto n = std::int64_t(s.values.size());
    std::vector<double> out;
    for (std::int64_t k = 0; k < n; ++k) {
        // A window of 0 means the plain backward difference, so it still looks one sample back but
        // none ahead. At k = 10, w = 2 covers samples 8 to 12, four quotients; w = 0 covers 9 to
        // 10, one quotient.
        const std::int64_t below = w == 0 ? 1 : w;
        const std::int64_t first = std::max<std::int64_t>(k - below, 0);
        const std::int64_t last = std::min<std::int64_t>(k + w, n - 1);
        double total = 0;
        int steps = 0;
        // Each quotient joins j - 1 and j, so the loop starts one after the first sample. The
        // quotients are averaged without weighting by their intervals, which on uneven times
        // differs from the slope between the window's two ends.
        for (std::int64_t j = first + 1; j <= last; ++j) {
            total += (s.values[std::size_t(j)] - s.values[std::size_t(j - 1)]) /
                     (s.seconds(std::size_t(j)) - s.seconds(std::size_t(j - 1)));
            ++steps;
        }
        // No quotient exists at sample 0 with a window of 0, nor in a log of a single sample; the
        // result is then 0 and the division is skipped.
        out.push_back(steps ? total / steps : 0.0);
    }
    return out;
}

TEST(SignalDifferences, derivativeOverItsWindow)
{
    const Signal s(100);
    struct Case
    {
        std::vector<MathValue> window;
        std::int64_t width;
    };
    // Leaving the window out means 2, and a negative window counts by its size. The last case has
    // bit 32 set above a 4 and must behave as a window of 4.
    const Case cases[] = {
        {{}, 2},
        {{i(0)}, 0},
        {{i(1)}, 1},
        {{i(3)}, 3},
        {{i(-3)}, 3},
        // Only the low 32 bits count.
        {{i((std::int64_t(1) << 32) + 4)}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<double> expected = referenceDerivative(s, c.width);
        for (std::int32_t lanes : {1, 7, 64}) {
            Program p(s.channel(), "derivative", c.window);
            // The quotients divide by steps of 10 to 15 ms, which magnifies rounding differences,
            // hence a tolerance wider than the default.
            expectSeries(series(p.program, lanes), expected, 1e-6);
        }
        Program p(s.channel(), "derivative", c.window);
        expectSeries(backwards(p.program), expected, 1e-6);
    }
}

TEST(SignalDifferences, derivativeOfALine)
{
    // x = 2t at 10 ms: every window gives 2, up to the ends of the log;
    // the backward difference has nothing to look back on at sample 0.
    std::vector<korr::TypedNumber> line;
    for (int k = 0; k < 20; ++k)
        line.push_back(korr::TypedNumber::fromDouble(2 * k * 0.01));
    const auto x = mathtest::fixedChannel("x", line, 10'000'000, 72);
    std::vector<double> expected(20, 2.0);
    // The default window also looks ahead, so sample 0 still has the quotients of its first two
    // steps and gives the full slope.
    Program averaged(x, "derivative", {});
    expectSeries(series(averaged.program, 64), expected, 1e-9);
    expected[0] = 0;
    Program backward(x, "derivative", {i(0)});
    expectSeries(series(backward.program, 64), expected, 1e-9);
}

TEST(SignalDifferences, derivativeWindowsAreCapped)
{
    const Signal s(5);
    struct Case
    {
        std::int64_t window;
        const char* failure;
    };
    // The limit itself is accepted with either sign, even though the log has just five samples,
    // because the window is cut to the log. Both 2^31 and the smallest 32-bit integer have the
    // same low 32 bits, a value whose size does not fit a signed 32-bit integer; it must be
    // reported as too large, not slip through as a negative number.
    const Case cases[] = {
        {100000, "no failure"},
        {-100000, "no failure"},
        {100001, "Maximum window size of 100000 exceeded in derivative() at sample 0"},
        {std::int64_t(1) << 31,
         "Maximum window size of 100000 exceeded in derivative() at sample 0"},
        {std::numeric_limits<std::int32_t>::min(),
         "Maximum window size of 100000 exceeded in derivative() at sample 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Program p(s.channel(), "derivative", {i(c.window)});
        EXPECT_EQ(failureOf([&] { series(p.program, 64); }), c.failure);
    }
}

// ---- Integration ----

TEST(SignalIntegrals, ofAConstantOverUnevenSamples)
{
    // 2 at 0, 0.5 and 1.5 s.
    const auto x = mathtest::timedChannel("x", {0, 500'000'000, 1'500'000'000}, {2, 2, 2});
    struct Case
    {
        const char* name;
        std::vector<double> expected;
    };
    // Both time integrals add 0.5 * 2 = 1 and then 1 * 2 = 2, because on a constant the trapezoid
    // and the rectangle agree. The sum ignores time and adds 2 per sample. In every form sample 0
    // gives 0, so its own value is not counted.
    const Case cases[] = {
        {"integrate", {0, 1, 3}},
        {"integrate_add", {0, 1, 3}},
        {"integrate_sum", {0, 2, 4}},
        {"integrate_lap", {0, 1, 3}}, // no laps: no resets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::int32_t lanes : {1, 2, 3}) {
            // A new program for each lane count keeps a total reached in one pass from helping the
            // next.
            Program p(x, c.name, {});
            expectSeries(series(p.program, lanes), c.expected);
        }
        Program p(x, c.name, {});
        expectSeries(backwards(p.program), c.expected);
    }
}

TEST(SignalIntegrals, longWalksAgreeWithThePlainRules)
{
    const Signal s(300);
    // The three rules start at 0. The trapezoid takes the mean of both ends of an interval, the
    // rectangle takes the value at its later end, and the total leaves the interval out
    // altogether.
    std::vector<double> trapezoid{0}, rectangle{0}, total{0};
    for (std::size_t k = 1; k < s.values.size(); ++k) {
        const double dt = s.seconds(k) - s.seconds(k - 1);
        trapezoid.push_back(trapezoid.back() + dt * (s.values[k] + s.values[k - 1]) * 0.5);
        rectangle.push_back(rectangle.back() + dt * s.values[k]);
        total.push_back(total.back() + s.values[k]);
    }
    struct Case
    {
        const char* name;
        const std::vector<double>& expected;
    };
    for (const Case& c : {Case{"integrate", trapezoid}, Case{"integrate_add", rectangle},
                          Case{"integrate_sum", total}}) {
        SCOPED_TRACE(c.name);
        for (std::int32_t lanes : {1, 13, 64}) {
            Program p(s.channel(), c.name, {});
            expectSeries(series(p.program, lanes), c.expected, 1e-9);
        }
        // A fresh program asked for late samples walks there 64 at a time.
        Program p(s.channel(), c.name, {});
        MathVM vm;
        EXPECT_NEAR(at(p.program, 299, vm), c.expected[299], 1e-9);
        // The order 299, 150, 200 asks first for a step back from a total that already covers
        // later samples, then for a step forward from there. Each answer must match the plain walk
        // from sample 0.
        EXPECT_NEAR(at(p.program, 150, vm), c.expected[150], 1e-9);
        EXPECT_NEAR(at(p.program, 200, vm), c.expected[200], 1e-9);
    }
}

TEST(SignalIntegrals, resetAtOneNotAtAHalf)
{
    // integrate(x, r) with x = 2 every 0.5 s.
    const std::vector<double> resets{0, 0.5, 0, 1, 0, 0, -1, 0};
    std::vector<TimeValue> times;
    for (std::size_t k = 0; k < resets.size(); ++k)
        times.push_back(TimeValue(k) * 500'000'000);
    const auto x = mathtest::timedChannel("x", times, std::vector<double>(resets.size(), 2.0));
    const auto reset = mathtest::timedChannel("r", times, resets);
    std::vector<double> expected{0};
    // At a resetting sample the total is 0, so the interval that leads up to it is dropped; the
    // next sample adds its 0.5 * 2 = 1 again.
    for (std::size_t k = 1; k < resets.size(); ++k)
        expected.push_back(std::fabs(resets[k]) >= 1 ? 0 : expected.back() + 0.5 * 2);
    // Checks the expectation itself against values written out by hand, so that a slip in the loop
    // above cannot pass unnoticed.
    EXPECT_EQ(expected, (std::vector<double>{0, 1, 2, 0, 1, 2, 0, 1}));
    for (std::int32_t lanes : {1, 3, 64}) {
        MathProgram program;
        program.setTimeBase(x);
        program.addPush(program.bindChannel(x));
        program.addPush(program.bindChannel(reset));
        call(program, "integrate", 2, 0);
        program.add(MathOp::ProgramEnd);
        expectSeries(series(program, lanes), expected);
        expectSeries(backwards(program), expected);
    }
}

TEST(SignalIntegrals, lapStartsReset)
{
    // x = 1 every second; laps start at 0, 3.5 s and 6 s.
    std::vector<TimeValue> times;
    for (int k = 0; k < 9; ++k)
        times.push_back(TimeValue(k) * 1'000'000'000);
    const auto x = mathtest::timedChannel("x", times, std::vector<double>(9, 1.0));
    // Builds the same program from scratch each time, so that every lane count, and the backward
    // walk, starts without a total left by another pass.
    const auto make = [&](MathProgram& program) {
        program.setTimeBase(x);
        MathLayerRecord layer;
        layer.laps = LogDataLapInfoPtr(new LogDataLapInfo);
        // The laps adjoin: each one ends at the instant the next starts. The boundary at 3.5 s
        // falls between two samples and the one at 6 s exactly on a sample.
        for (const auto& [start, end] : {std::pair<TimeValue, TimeValue>{0, 3'500'000'000},
                                         {3'500'000'000, 6'000'000'000},
                                         {6'000'000'000, 9'000'000'000}}) {
            LogDataLap lap;
            lap.start = start;
            lap.end = end;
            lap.duration = end - start;
            layer.laps->laps.push_back(lap);
        }
        program.addLayer(std::move(layer));
        program.addPush(program.bindChannel(x));
        call(program, "integrate_lap", 1, 0);
        program.add(MathOp::ProgramEnd);
    };
    // Sample 4 (4 s) is the first of the second lap, sample 6 of the third.
    const std::vector<double> expected{0, 1, 2, 3, 0, 1, 0, 1, 2};
    // With 4 lanes the second lap's first sample opens a run; with 64 lanes both resets happen
    // inside a single run. Sample 4 reads 0 and not 0.5, so the part of the interval after 3.5 s
    // is not credited to the new lap.
    for (std::int32_t lanes : {1, 4, 64}) {
        MathProgram program;
        make(program);
        expectSeries(series(program, lanes), expected);
    }
    MathProgram program;
    make(program);
    expectSeries(backwards(program), expected);
}

TEST(SignalIntegrals, timesThatDoNotIncreaseFail)
{
    const auto x = mathtest::timedChannel("x", {0, 500'000'000, 500'000'000}, {2, 2, 2});
    // The sum is listed too: it must reject samples 1 and 2 sharing a time, although its result
    // does not depend on the length of an interval.
    for (const char* name : {"integrate", "integrate_add", "integrate_sum", "integrate_lap"}) {
        SCOPED_TRACE(name);
        Program p(x, name, {});
        EXPECT_EQ(failureOf([&] { series(p.program, 3); }), "Integration time ordering error.");
        // The second program is asked for sample 2 straight away, so the error has to come from
        // the walk up to it and not from a run that covers all three samples.
        Program q(x, name, {});
        MathVM vm;
        EXPECT_EQ(failureOf([&] { at(q.program, 2, vm); }), "Integration time ordering error.");
    }
}

// ---- De-clicking ----

std::vector<double> declicked(const std::vector<double>& values, double threshold,
                              std::int64_t width, std::int32_t lanes,
                              std::vector<TimeValue> times = {})
{
    // Without times the samples are spaced 10 ms apart. The parameter is taken by value so that it
    // can be filled in here.
    if (times.empty())
        for (std::size_t k = 0; k < values.size(); ++k)
            times.push_back(TimeValue(k) * 10'000'000);
    Program p(mathtest::timedChannel("x", times, values), "declick", {r(threshold), i(width)});
    return series(p.program, lanes);
}

TEST(SignalDeclick, spikesGoAndStepsStay)
{
    const std::vector<double> flat(12, 0.0);
    std::vector<double> spike = flat;
    spike[5] = 10;
    std::vector<double> wide = flat;
    wide[5] = wide[6] = 10;
    std::vector<double> step = flat;
    std::fill(step.begin() + 5, step.end(), 10.0);
    std::vector<double> down = flat;
    down[4] = -8;
    struct Case
    {
        const char* what;
        const std::vector<double>& values;
        double threshold;
        std::int64_t width;
        std::vector<double> expected;
    };
    // Two conditions are told apart here. The jump must exceed the threshold, so +10 goes at 5 and
    // stays at 20; and the signal must come back within the width, so two raised samples go at
    // width 3 and stay at width 1. A step does not come back and is kept whole.
    const Case cases[] = {
        {"a spike of +10 over 5", spike, 5, 3, flat},
        {"a spike of +10 under 20", spike, 20, 3, spike},
        {"a two-sample spike", wide, 5, 3, flat},
        {"a two-sample spike wider than the window", wide, 5, 1, wide},
        {"a step", step, 5, 3, step},
        {"a downward spike", down, 5, 3, flat},
        {"a negative threshold counts by its size", spike, -5, 3, flat},
        {"a negative width counts by its size", spike, 5, -3, flat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t lanes : {1, 4, 64})
            expectSeries(declicked(c.values, c.threshold, c.width, lanes), c.expected);
    }
}

TEST(SignalDeclick, interpolatesInTimeOnARamp)
{
    // A ramp of 1 per sample with a spike at sample 4; sample 5 comes late.
    const std::vector<double> values{0, 1, 2, 3, 14, 5, 6, 7, 8};
    const std::vector<TimeValue> times{0, 10, 20, 30, 40, 60, 70, 80, 90};
    std::vector<double> expected = values;
    // The bridge runs from sample 3 to sample 5 by time: 3 + 10 / 30 * 2, about 3.67. Halfway by
    // sample number would be 4, so the late sample 5 shows which of the two is used.
    expected[4] = 3 + (40.0 - 30.0) / (60.0 - 30.0) * (5 - 3);
    for (std::int32_t lanes : {1, 64})
        expectSeries(declicked(values, 5, 3, lanes, times), expected);
}

TEST(SignalDeclick, theWindowIsCapped)
{
    const std::vector<double> values(4, 1.0);
    // One above the limit fails, and so does the smallest 32-bit integer, whose size cannot be
    // written as a positive 32-bit number. The limit itself is accepted below and, on a constant
    // signal, leaves the values as they are.
    EXPECT_EQ(failureOf([&] { declicked(values, 5, 1048577, 4); }),
              "Maximum window size of 1048576 exceeded in declick() at sample 0");
    EXPECT_EQ(failureOf([&] { declicked(values, 5, std::numeric_limits<std::int32_t>::min(), 4); }),
              "Maximum window size of 1048576 exceeded in declick() at sample 0");
    expectSeries(declicked(values, 5, 1048576, 4), values);
}

std::vector<double> declickedIf(const std::vector<double>& values,
                                const std::vector<double>& condition, std::int32_t lanes,
                                const std::vector<TimeValue>& times, MathVM& vm)
{
    // The condition channel is given the same times as the signal, so sample k of one decides
    // about sample k of the other.
    const auto x = mathtest::timedChannel("x", times, values);
    const auto c = mathtest::timedChannel("c", times, condition);
    MathProgram program;
    program.setTimeBase(x);
    program.addPush(program.bindChannel(x));
    program.addPush(program.bindChannel(c));
    call(program, "declick_if", 2, 0);
    program.add(MathOp::ProgramEnd);
    return series(program, lanes, vm);
}

TEST(SignalDeclick, declickIfInterpolatesAcrossTheCondition)
{
    const std::vector<double> values{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<TimeValue> times{0, 10, 20, 30, 40, 50, 80, 90};
    struct Case
    {
        const char* what;
        std::vector<double> condition;
        std::vector<double> expected;
    };
    // A stretch where the condition holds is replaced by a line between the nearest samples
    // outside it. In the uneven case that line runs from 4 at time 30 to 7 at time 80, giving 4.6
    // and 5.2. With no sample outside on one side, the other side's value is held: 4 at the start,
    // 6 at the end. In the last case the samples already lie on those lines, so the output equals
    // the input.
    const Case cases[] = {
        {"none", {0, 0, 0, 0, 0, 0, 0, 0}, values},
        {"the first three samples", {1, 1, 1, 0, 0, 0, 0, 0}, {4, 4, 4, 4, 5, 6, 7, 8}},
        {"inside, across an uneven gap",
         {0, 0, 0, 0, 1, 1, 0, 0},
         {1, 2, 3, 4, 4 + 3 * 10.0 / 50, 4 + 3 * 20.0 / 50, 7, 8}},
        {"0.5 is false", {0, 0.5, 0, 0, 0, 0, 0, 0}, values},
        {"the end", {0, 0, 0, 0, 0, 0, 1, 1}, {1, 2, 3, 4, 5, 6, 6, 6}},
        {"two intervals", {0, 1, 0, 1, 1, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t lanes : {1, 3, 64}) {
            // A new VM for each run, so that no outcome remembered from one case or lane count
            // reaches the next.
            MathVM vm;
            expectSeries(declickedIf(values, c.condition, lanes, times, vm), c.expected);
        }
    }
}

TEST(SignalDeclick, declickIfFailsOnceWhenTheConditionAlwaysHolds)
{
    const std::vector<double> values{1, 2, 3};
    const auto x = mathtest::timedChannel("x", {0, 10, 20}, values);
    // The condition holds at every sample, so there is no sample left from which to interpolate.
    const auto c = mathtest::timedChannel("c", {0, 10, 20}, {1, 1, 1});
    MathProgram program;
    program.setTimeBase(x);
    program.addPush(program.bindChannel(x));
    program.addPush(program.bindChannel(c));
    call(program, "declick_if", 2, 0);
    program.add(MathOp::ProgramEnd);
    // The same program and VM serve both evaluations, because the second one depends on the first
    // having already failed.
    MathVM vm;
    EXPECT_NE(failureOf([&] { at(program, 1, vm); }), "no failure");
    // Then every value passes unchanged.
    expectSeries(series(program, 3, vm), values);
}

// ---- Filters ----

// The zero-padded convolution of the values with a kernel, centred.
std::vector<double> convolve(const std::vector<double>& values, const std::vector<double>& kernel)
{
    const auto m = std::int64_t(kernel.size());
    std::vector<double> out;
    for (std::int64_t n = 0; n < std::int64_t(values.size()); ++n) {
        double y = 0;
        for (std::int64_t j = 0; j < m; ++j) {
            // Places the kernel's middle tap on sample n. With three taps at n = 0 the indices are
            // -1, 0 and 1; the first lies outside the log and adds nothing, which is the zero
            // padding.
            const std::int64_t k = n - m / 2 + j;
            if (k >= 0 && k < std::int64_t(values.size()))
                y += values[std::size_t(k)] * kernel[std::size_t(m - 1 - j)];
        }
        out.push_back(y);
    }
    return out;
}

// The reference low-pass kernel of m taps, with f as the cutoff divided by the sample rate, so 10
// Hz at 100 Hz is 0.1. It needs m above 1, since the window divides by m - 1.
std::vector<double> windowedSinc(int m, double f)
{
    std::vector<double> h;
    double sum = 0;
    for (int k = 0; k < m; ++k) {
        const double x = k - (m - 1) / 2.0;
        // The Blackman window, which tapers the sinc to nearly nothing at both ends of the kernel.
        const double w =
            0.42 - 0.5 * std::cos(2 * kPi * k / (m - 1)) + 0.08 * std::cos(4 * kPi * k / (m - 1));
        // At the centre the sinc is 0 / 0, so its limit 2f is used. With an odd m, x is exactly 0
        // at the middle tap and the comparison is exact.
        h.push_back((x == 0 ? 2 * f : std::sin(2 * kPi * f * x) / (kPi * x)) * w);
        sum += h.back();
    }
    // Scaled to a sum of 1, so that a constant signal keeps its level away from the ends of the
    // log.
    for (double& c : h)
        c /= sum;
    return h;
}

// Turns a low-pass into the matching high-pass: the input, as a single centre tap of 1, minus the
// low-passed input. It needs an odd length, so that size / 2 is the centre, and taps that sum to
// 1, so that a constant is cancelled.
std::vector<double> highPassOf(std::vector<double> h)
{
    for (double& c : h)
        c = -c;
    h[h.size() / 2] += 1;
    return h;
}

TEST(SignalFilters, againstADirectConvolution)
{
    // 100 Hz.
    const Signal s(200, false);
    const std::vector<double> low = windowedSinc(31, 10.0 / 100);
    const std::vector<double> low51 = windowedSinc(51, 10.0 / 100);
    std::vector<double> stop(31);
    const std::vector<double> high20 = highPassOf(windowedSinc(31, 20.0 / 100));
    double stopSum = 0;
    // The band-stop is the low-pass at the lower edge plus the high-pass at the upper edge, tap by
    // tap. The chained assignment stores each tap and adds it to the sum used for scaling.
    for (std::size_t k = 0; k < 31; ++k)
        stopSum += stop[k] = low[k] + high20[k];
    for (double& c : stop)
        c /= stopSum;
    // The band-pass is the input minus the band-stop, made like the high-pass above; 15 is the
    // centre of 31 taps.
    std::vector<double> pass = stop;
    for (double& c : pass)
        c = -c;
    pass[15] += 1;
    std::vector<double> gauss;
    double gaussSum = 0;
    // Five taps with weights of about 0.011, 0.325, 1, 0.325 and 0.011 before they are scaled to a
    // sum of 1.
    for (int k = -2; k <= 2; ++k)
        gaussSum += gauss.emplace_back(std::exp(-0.5 * (k * 1.5) * (k * 1.5)));
    for (double& c : gauss)
        c /= gaussSum;

    struct Case
    {
        const char* name;
        std::vector<MathValue> arguments;
        std::vector<double> kernel;
    };
    // Apart from the plain cases, this fixes how widths are read: a missing low-pass width is 51,
    // a missing Gaussian width is 5, and an even width goes up to the next odd one, so 30 gives 31
    // taps and a Gaussian of 4 gives 5.
    const Case cases[] = {
        {"filter_lp", {r(10), i(31)}, low},
        {"filter_lp", {r(10)}, low51},
        {"filter_lp", {r(10), i(-7)}, low51}, // negative: 51
        {"filter_lp", {r(10), i(30)}, low},   // even: raised
        {"filter_hp", {r(10), i(31)}, highPassOf(low)},
        {"filter_bs", {r(10), r(20), i(31)}, stop},
        {"filter_bs", {r(20), r(10), i(31)}, stop}, // the band's ends in either order
        {"filter_bp", {r(10), r(20), i(31)}, pass},
        {"filter_gaussian", {}, gauss},
        {"filter_gaussian", {i(4)}, gauss},
        {"filter_avg", {i(3)}, {1 / 3.0, 1 / 3.0, 1 / 3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.arguments.size()));
        const std::vector<double> expected = convolve(s.values, c.kernel);
        for (std::int32_t lanes : {1, 64}) {
            Program p(s.fixed(), c.name, c.arguments);
            expectSeries(series(p.program, lanes), expected, 1e-9);
        }
        Program p(s.fixed(), c.name, c.arguments);
        expectSeries(backwards(p.program), expected, 1e-9);
    }
}

TEST(SignalFilters, averageFallsTowardZeroAtTheEnds)
{
    std::vector<korr::TypedNumber> constant(10, korr::TypedNumber::fromDouble(3.0));
    // The default average has five taps and still divides by five where some fall outside the log:
    // 3 * 3 / 5 = 1.8 at the first sample and 4 * 3 / 5 = 2.4 at the second.
    Program p(mathtest::fixedChannel("x", constant, 10'000'000, 72), "filter_avg", {});
    expectSeries(series(p.program, 64), {1.8, 2.4, 3, 3, 3, 3, 3, 3, 2.4, 1.8}, 1e-12);
}

TEST(SignalFilters, passThroughBlockingAndOneTap)
{
    // 100 Hz: half the rate is 50 Hz.
    const Signal s(20, false);
    const std::vector<double> zero(20, 0.0);
    struct Case
    {
        const char* name;
        std::vector<MathValue> arguments;
        bool passes; // else every value is 0
    };
    // A low-pass cutoff at or above half the rate passes the input, and so does one at or below 0.
    // A band wholly outside 0 to 50 Hz has nothing to stop or pass, while the band from 0 to 50 Hz
    // covers everything, so the band-stop gives 0 and the band-pass gives the input. With one tap
    // the low-pass weight is 1, and subtracting it from the input leaves the high-pass 0.
    const Case cases[] = {
        {"filter_lp", {r(50)}, true},
        {"filter_lp", {r(80)}, true},
        {"filter_lp", {r(0)}, true},
        {"filter_lp", {r(-3)}, true},
        {"filter_hp", {r(50)}, false},
        {"filter_hp", {r(0)}, true},
        {"filter_bs", {r(50), r(60)}, true},
        {"filter_bs", {r(-1), r(-2)}, true},
        {"filter_bs", {r(0), r(50)}, false},
        {"filter_bs", {r(50), r(0)}, false},
        {"filter_bp", {r(50), r(60)}, false},
        {"filter_bp", {r(-1), r(-2)}, false},
        {"filter_bp", {r(0), r(50)}, true},
        // One tap: the window's 0 / 0 is 1.
        {"filter_lp", {r(10), i(0)}, true},
        {"filter_hp", {r(10), i(0)}, false},
        {"filter_bs", {r(10), r(20), i(0)}, true},
        {"filter_bp", {r(10), r(20), i(0)}, false},
        {"filter_gaussian", {i(1)}, true},
        {"filter_avg", {i(0)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + describe(c.arguments));
        Program p(s.fixed(), c.name, c.arguments);
        // Passing or blocking involves no convolution rounding worth allowing for, so the
        // tolerance is much tighter than for the real kernels.
        expectSeries(series(p.program, 64), c.passes ? s.values : zero, 1e-12);
    }
}

TEST(SignalFilters, needAFixedRateAndABoundedKernel)
{
    const Signal s(10);
    for (const char* name : {"filter_lp", "filter_hp", "filter_gaussian", "filter_avg"}) {
        SCOPED_TRACE(name);
        const bool withHz = std::string(name) == "filter_lp" || std::string(name) == "filter_hp";
        // The irregular channel is used on purpose. The two filters with a cutoff need one
        // argument more than the others, because functions are looked up by name and argument
        // count.
        Program p(s.channel(), name,
                  withHz ? std::vector<MathValue>{r(10)} : std::vector<MathValue>{});
        EXPECT_EQ(failureOf([&] { series(p.program, 64); }),
                  "Cannot filter variable rate maths.  Channels can be resampled to enable "
                  "filtering features.");
    }
    for (const char* name : {"filter_bs", "filter_bp"}) {
        Program p(s.channel(), name, {r(10), r(20)});
        EXPECT_EQ(failureOf([&] { series(p.program, 64); }),
                  "Cannot filter variable rate maths.  Channels can be resampled to enable "
                  "filtering features.");
    }
    struct Case
    {
        const char* name;
        std::vector<MathValue> arguments;
        const char* failure;
    };
    // Rounding up to odd comes before the limit, so 10000 becomes 10001 and is just allowed, even
    // on ten samples. The low 32 bits of 2^40 are all zero, yet it is refused: unlike the
    // derivative's window, these widths are compared in full.
    const Case cases[] = {
        {"filter_lp", {r(10), i(10000)}, "no failure"}, // raised to 10001
        {"filter_lp",
         {r(10), i(10002)},
         "Maximum window size of 10001 exceeded in filter_lp() at sample 0"},
        {"filter_bp",
         {r(10), r(20), i(std::int64_t(1) << 40)},
         "Maximum window size of 10001 exceeded in filter_bp() at sample 0"},
        {"filter_avg",
         {i(std::numeric_limits<std::int64_t>::max())},
         "Maximum window size of 10001 exceeded in filter_avg() at sample 0"},
        // Even a filter that passes its input is refused.
        {"filter_lp",
         {r(80), i(20000)},
         "Maximum window size of 10001 exceeded in filter_lp() at sample 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        Program p(s.fixed(), c.name, c.arguments);
        EXPECT_EQ(failureOf([&] { series(p.program, 64); }), c.failure);
    }
}

// ---- Re-runs ----

TEST(SignalReruns, variablesAssignedInAnArgumentDoNotLeak)
{
    // delta($v = x + 0): the re-run at n - 1 assigns $v = x(n - 1).
    const Signal s(8);
    MathProgram program;
    program.setTimeBase(s.channel());
    program.variableNames() = {"v"};
    program.addPush(MathValue::ofVariable(0));
    program.addPush(program.bindChannel(s.channel()));
    program.addPush(r(0));
    program.add(MathOp::Add);
    program.add(MathOp::Assign);
    // The range starts at instruction 0, so the assignment is part of the argument and is carried
    // out again whenever delta evaluates its argument at another sample.
    call(program, "delta", 1, 0);
    program.add(MathOp::ProgramEnd);
    MathVM vm;
    EXPECT_NEAR(at(program, 5, vm), s.values[5] - s.values[4], 1e-12);
    // The variable must hold the value of sample 5, the one asked for, although working out the
    // difference also assigned it the value of sample 4.
    EXPECT_EQ(vm.variable(0)->lanes[0], r(s.values[5]));
}

// A function that stops a run everywhere but at sample 3.
struct StoppingVM : MathVM
{
    // Returning false without pushing anything is what stops a run. At sample 3 it pushes 1, so
    // the first evaluation of the argument succeeds and a later one at another sample does not.
    bool stopAwayFromThree()
    {
        if (laneZeroIndex() != 3)
            return false;
        push(MathValue::ofReal(1.0));
        return true;
    }
};

TEST(SignalReruns, aStoppedRerunStopsTheFunction)
{
    const Signal s(8, false);
    // The cast lets a handler of the derived class be stored as one of MathVM's. That is valid
    // only when it is called on an object that really is a StoppingVM, which is why the program
    // below runs on one.
    const MathFunction stopper("stopper", "stopper()",
                               static_cast<MathVM::Handler>(&StoppingVM::stopAwayFromThree), 0, "");
    struct Case
    {
        const char* name;
        std::vector<MathValue> extra;
    };
    // Each of these functions evaluates its argument at samples other than the current one, and
    // the extra operands are just enough to make the call complete.
    for (const Case& c :
         {Case{"delta", {}}, Case{"integrate", {}}, Case{"derivative", {}},
          Case{"at_sample", {i(1)}}, Case{"filter_avg", {}}, Case{"declick", {r(1), i(2)}}}) {
        SCOPED_TRACE(c.name);
        MathProgram program;
        // A fixed-rate channel, because filter_avg refuses a variable rate before it looks at any
        // other sample.
        program.setTimeBase(s.fixed());
        program.addCall(stopper, 0);
        for (const MathValue& v : c.extra)
            program.addPush(v);
        call(program, c.name, std::uint32_t(1 + c.extra.size()), 0);
        // Not reached when the call stops: the result keeps the call's
        // first argument.
        program.add(MathOp::ConstAdd, std::bit_cast<std::uint64_t>(100.0));
        program.add(MathOp::ProgramEnd);
        StoppingVM vm;
        const double result = at(program, 3, vm);
        // The stopper left 1 as the first argument. Staying below 100 shows that the addition
        // placed after the call was not carried out.
        EXPECT_LT(result, 100.0);
        // The time base has to return to the requested sample even when the function was cut short
        // in the middle of its visits elsewhere.
        EXPECT_EQ(program.timeBase()->index(), 3);
    }
}

} // namespace mathsignaltest
