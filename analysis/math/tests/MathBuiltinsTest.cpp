// The built-in functions run by the VM: small programs made by hand (values
// pushed, then the call found through the registry) give the value of each
// function's edge cases, with its kind, and the failures they raise.
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace mathbuiltinstest {

using namespace lumo;

// One step of a program in postfix order: a value to push, a call of a
// built-in with its argument count, or an operator.
struct Call
{
    // Looked up in the registry together with the count when the program is built, so one name can
    // have forms with different numbers of arguments.
    const char* name;
    // Independent of how many values were pushed before the call; some tests make the two differ
    // on purpose.
    std::uint32_t count;
};
using Step = std::variant<MathValue, Call, MathOp>;

// The three short helpers fix the kind of a value explicitly, since i(3), u(3) and r(3) are
// different values to the VM and many built-ins answer with a kind that depends on their
// argument's.
MathValue i(std::int64_t v)
{
    return MathValue::ofInt(v);
}
MathValue u(std::uint64_t v)
{
    return MathValue::ofUInt(v);
}
MathValue r(double v)
{
    return MathValue::ofReal(v);
}

// Appends the steps in order, so arguments must stand before their call. It returns void because
// ASSERT_NE needs that. A failed lookup only leaves this function: the caller carries on with a
// program that stops before the unknown call.
void build(MathProgram& program, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        if (const MathValue* value = std::get_if<MathValue>(&step)) {
            program.addPush(*value);
        } else if (const Call* call = std::get_if<Call>(&step)) {
            const MathFunction* function =
                findFunction(builtinFunctionModel(), call->name, std::int32_t(call->count));
            ASSERT_NE(function, nullptr) << call->name;
            // The count goes into the call as well, because a variadic function has to know how
            // many stack values belong to it.
            program.addCall(*function, call->count);
        } else {
            program.add(std::get<MathOp>(step));
        }
    }
}

// Runs the steps in a new program and a new VM, without a time base, so nothing carries over
// between cases. Exceptions pass through to the caller, which the failure test relies on.
MathValueBlock run(const std::vector<Step>& steps, std::int32_t lanes = 1)
{
    MathProgram program;
    build(program, steps);
    MathVM vm;
    MathValueBlock result;
    vm.execute(result, program, lanes);
    return result;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// A marker that is recognised by its exact bits. They differ from 0x7FF8000000000000, which the
// invalid() case expects literally, so that case is not mistaken for the marker.
const MathValue kAnyNaN{MathValueKind::Real, 0x7FF0000000000001ull}; // any NaN will do
// -2^63 has no positive counterpart in 64 bits, so abs has to give it back unchanged.
const std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();

struct Case
{
    const char* what;
    std::vector<Step> steps;
    // Both kind and value count, except for kAnyNaN, which accepts any NaN of kind Real.
    MathValue expected;
};

// Prints the kind's number, the raw payload and the payload read as a double. Only the part that
// suits the kind is meaningful: an integer 1 shows 0.000000 in the brackets.
std::string describe(const MathValue& v)
{
    return std::to_string(int(v.kind)) + ":" + std::to_string(v.payload) + " (" +
           std::to_string(v.realPayload()) + ")";
}

TEST(Builtins, edgeCases)
{
    // The variadic rows follow from the fold's direction. max(1, invalid(), 5) starts at 5, a
    // comparison with NaN takes the NaN, and the next one takes 1, so 5 is lost; max(invalid(), 1)
    // ends on the NaN. avg_nonzero(2, 0, 4) divides by the two non-zero values and gives 3, and
    // with no such value the result is 0. A NaN condition counts as true in if. The seed of noise
    // is cut to 32 bits, so 2^32 gives the value of 0. Byte swaps keep the kind of their argument.
    const Case cases[] = {
        // Element-wise mathematics.
        {"round(2.5)", {r(2.5), Call{"round", 1}}, r(3)},
        {"round(-2.5)", {r(-2.5), Call{"round", 1}}, r(-3)},
        {"round(-0.2)", {r(-0.2), Call{"round", 1}}, r(0.0)},
        {"frac(-1.25)", {r(-1.25), Call{"frac", 1}}, r(-0.25)},
        {"log10(0)", {i(0), Call{"log10", 1}}, r(-kInf)},
        {"log10(100)", {i(100), Call{"log10", 1}}, r(2)},
        {"log(100)", {i(100), Call{"log", 1}}, r(2)},
        {"ln(1)", {i(1), Call{"ln", 1}}, r(0)},
        {"sqrt(-1)", {i(-1), Call{"sqrt", 1}}, kAnyNaN},
        {"sqr(3)", {i(3), Call{"sqr", 1}}, r(9)},
        {"atan2(1, 0)", {i(1), i(0), Call{"atan2", 2}}, r(std::atan2(1.0, 0.0))},
        {"degtorad(180)", {i(180), Call{"degtorad", 1}}, r(180 * 0.017453292519943295)},
        {"radtodeg(1)", {i(1), Call{"radtodeg", 1}}, r(180 / 3.141592653589793)},
        {"mod(7.5, 2)", {r(7.5), i(2), Call{"mod", 2}}, r(1.5)},
        {"asinh(inf)", {r(kInf), Call{"asinh", 1}}, r(kInf)},
        {"atanh(1)", {i(1), Call{"atanh", 1}}, r(kInf)},
        // Variadic: the fold starts at the last argument.
        {"max(1, invalid())", {i(1), Call{"invalid", 0}, Call{"max", 2}}, r(1)},
        {"max(invalid(), 1)", {Call{"invalid", 0}, i(1), Call{"max", 2}}, kAnyNaN},
        {"max(1, invalid(), 5)", {i(1), Call{"invalid", 0}, i(5), Call{"max", 3}}, r(1)},
        {"max()", {Call{"max", 0}}, r(0)},
        // Without a time base a program has one sample, which integrates to 0.
        {"integrate(1)", {i(1), Call{"integrate", 1}}, r(0)},
        {"avg()", {Call{"avg", 0}}, r(0)},
        {"min(3, 1, 2)", {i(3), i(1), i(2), Call{"min", 3}}, r(1)},
        {"avg(1, 2, 3, 4)", {i(1), i(2), i(3), i(4), Call{"avg", 4}}, r(2.5)},
        {"avg_nonzero(0, 0)", {i(0), i(0), Call{"avg_nonzero", 2}}, r(0)},
        {"avg_nonzero(2, 0, 4)", {i(2), i(0), i(4), Call{"avg_nonzero", 3}}, r(3)},
        // Casts and sign.
        {"sgn(-3.5)", {r(-3.5), Call{"sgn", 1}}, i(-1)},
        {"sgn(uint(5))", {u(5), Call{"sgn", 1}}, u(0)},
        {"sgn(invalid())", {Call{"invalid", 0}, Call{"sgn", 1}}, i(0)},
        {"sgn(-7)", {i(-7), Call{"sgn", 1}}, i(-1)},
        {"abs(most negative)", {i(kMinInt), Call{"abs", 1}}, i(kMinInt)},
        {"abs(-0.0)", {r(-0.0), Call{"abs", 1}}, r(0.0)},
        {"abs(-3)", {i(-3), Call{"abs", 1}}, i(3)},
        {"abs(uint)", {u(~0ull), Call{"abs", 1}}, u(~0ull)},
        {"int(2.7)", {r(2.7), Call{"int", 1}}, i(2)},
        {"int(NaN)", {r(kNaN), Call{"int", 1}}, i(0)},
        {"real(3)", {i(3), Call{"real", 1}}, r(3)},
        {"raw(-2.9)", {r(-2.9), Call{"raw", 1}}, i(-2)},
        // Bits and raw values.
        {"mask(4)", {i(4), Call{"mask", 1}}, u(0xF)},
        {"mask(0)", {i(0), Call{"mask", 1}}, u(0xFFFFFFFF)},
        {"mask(4, 4)", {i(4), i(4), Call{"mask", 2}}, u(0xF0)},
        {"combine(1, 0xFF, 4)", {i(1), i(0xFF), i(4), Call{"combine", 3}}, u(0x1F)},
        {"combine8(0x12, 0x34)", {i(0x12), i(0x34), Call{"combine8", 2}}, u(0x1234)},
        {"combine16(0x12, 0x34)", {i(0x12), i(0x34), Call{"combine16", 2}}, u(0x120034)},
        {"combine16_float32(0x3F80, 0)", {i(0x3F80), i(0), Call{"combine16_float32", 2}}, r(1.0)},
        {"reinterpret_float32(0x40490FDB)",
         {i(0x40490FDB), Call{"reinterpret_float32", 1}},
         r(double(3.14159274f))},
        {"reinterpret_float64", {u(0x3FF0000000000000), Call{"reinterpret_float64", 1}}, r(1)},
        {"reinterpret_int", {u(~0ull), Call{"reinterpret_int", 1}}, i(-1)},
        {"reinterpret_uint", {i(-1), Call{"reinterpret_uint", 1}}, u(~0ull)},
        {"complement(0xFF, 8)", {i(0xFF), i(8), Call{"complement", 2}}, i(-1)},
        {"complement(5, 0)", {i(5), i(0), Call{"complement", 2}}, i(5)},
        {"eswap16(0x1234)", {i(0x1234), Call{"eswap16", 1}}, i(0x3412)},
        {"eswap16 of a UInt", {u(0x1234), Call{"eswap16", 1}}, u(0x3412)},
        {"bitrev8(1)", {i(1), Call{"bitrev8", 1}}, i(0x80)},
        {"bitrev16(1)", {i(1), Call{"bitrev16", 1}}, i(0x8000)},
        {"log2(0x100000000)", {i(0x100000000), Call{"log2", 1}}, i(32)},
        {"log2(-1)", {i(-1), Call{"log2", 1}}, i(63)},
        // Validity and choice.
        {"invalid()", {Call{"invalid", 0}}, MathValue{MathValueKind::Real, 0x7FF8000000000000ull}},
        {"is_valid(invalid())", {Call{"invalid", 0}, Call{"is_valid", 1}}, i(0)},
        {"is_valid(1/0)", {i(1), i(0), MathOp::Divide, Call{"is_valid", 1}}, i(1)},
        {"if(invalid(), 1, 2)", {Call{"invalid", 0}, i(1), i(2), Call{"if", 3}}, i(1)},
        {"if(0.0, 1, 2)", {r(0.0), i(1), i(2), Call{"if", 3}}, i(2)},
        {"if(0.5, 1.5, 2)", {r(0.5), r(1.5), i(2), Call{"if", 3}}, r(1.5)},
        {"if(uint, 1, 2)", {u(0x8000000000000000), i(1), i(2), Call{"if", 3}}, i(1)},
        // CAN signals.
        {"can_decode_le(0, 8, 0x1234, 0, 0, 0, 0)",
         {i(0), i(8), i(0x1234), i(0), i(0), i(0), i(0), Call{"can_decode_le", 7}},
         i(0x34)},
        {"can_decode_le(0, 8, 0x1234, 0, 0, 0, 1)",
         {i(0), i(8), i(0x1234), i(0), i(0), i(0), i(1), Call{"can_decode_le", 7}},
         i(0x12)},
        {"can_decode_le(8, 16, 0x1234, 0x5678, 0, 0, 0)",
         {i(8), i(16), i(0x1234), i(0x5678), i(0), i(0), i(0), Call{"can_decode_le", 7}},
         i(0x7812)},
        {"can_decode_be(7, 8, 0x1234, 0, 0, 0, 0)",
         {i(7), i(8), i(0x1234), i(0), i(0), i(0), i(0), Call{"can_decode_be", 7}},
         i(0x34)},
        // GPS, noise and the G-sensor correction.
        {"gps_haversine_metres(0, 0, 0, 0)",
         {i(0), i(0), i(0), i(0), Call{"gps_haversine_metres", 4}},
         r(0)},
        {"gps_haversine_delta on the first sample",
         {r(0.1), r(0.2), i(1), Call{"gps_haversine_delta", 3}},
         r(0)},
        {"noise(0)", {i(0), Call{"noise", 1}}, r(-0.2817909838631749)},
        {"noise(2^32)", {i(0x100000000), Call{"noise", 1}}, r(-0.2817909838631749)},
        {"g_correct_z(0, 0, 1, 0, 0, 1, 0.7)",
         {i(0), i(0), i(1), i(0), i(0), i(1), r(0.7), Call{"g_correct_z", 7}},
         r(1)},
        {"g_correct_x(0.25, 0.5, 1, 0, 0, 1, 0)",
         {r(0.25), r(0.5), i(1), i(0), i(0), i(1), i(0), Call{"g_correct_x", 7}},
         r(0.25)},
        // Laps and samples of a program without a time base or laps.
        {"lap()", {Call{"lap", 0}}, i(-1)},
        {"lap_duration_seconds()", {Call{"lap_duration_seconds", 0}}, kAnyNaN},
        {"lap_duration_seconds(-1)", {i(-1), Call{"lap_duration_seconds", 1}}, kAnyNaN},
        {"lap_duration_seconds(NaN)", {r(kNaN), Call{"lap_duration_seconds", 1}}, kAnyNaN},
        {"is_lap_start()", {Call{"is_lap_start", 0}}, i(0)},
        {"sample_count()", {Call{"sample_count", 0}}, i(1)},
        {"sample_pos()", {Call{"sample_pos", 0}}, i(0)},
        {"rate_hz()", {Call{"rate_hz", 0}}, r(0)},
        {"rate_seconds()", {Call{"rate_seconds", 0}}, r(0)},
        {"usecs()", {Call{"usecs", 0}}, r(0)},
        {"seconds()", {Call{"seconds", 0}}, r(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MathValueBlock result = run(c.steps);
        // Checked with ASSERT because the next step reads lane 0.
        ASSERT_EQ(result.count, 1);
        const MathValue& got = result[0];
        if (c.expected == kAnyNaN) {
            // The kind is checked first, since the payload may be read as a double only for a
            // Real.
            EXPECT_EQ(got.kind, MathValueKind::Real);
            EXPECT_TRUE(std::isnan(got.realPayload())) << describe(got);
        } else {
            // The invalid() row arrives here with a NaN of fixed bits, so equality has to go by
            // kind and payload; compared as doubles, two NaNs would never match.
            EXPECT_EQ(got, c.expected) << describe(got) << " expected " << describe(c.expected);
        }
    }
}

TEST(Builtins, workLaneByLaneOverTheBlock)
{
    // sample_pos() gives 0 .. 3 over four lanes.
    const MathValueBlock choice =
        run({Call{"sample_pos", 0}, i(1), MathOp::Subtract, r(1.5), i(2), Call{"if", 3}}, 4);
    // Subtracting 1 from the positions makes the conditions -1, 0, 1 and 2, so only lane 1 takes
    // the second choice. The choices are Real and Int, which gives the block mixed kinds.
    ASSERT_EQ(choice.count, 4);
    EXPECT_EQ(choice[0], r(1.5)); // -1 is true
    EXPECT_EQ(choice[1], i(2));   // 0 is false
    EXPECT_EQ(choice[2], r(1.5));
    // Lanes of different kinds: no longer uniform.
    EXPECT_FALSE(choice.uniform);

    // The conditions are now 0, 1, 2 and 3, so only lane 0 is false.
    const MathValueBlock same = run({Call{"sample_pos", 0}, i(1), i(2), Call{"if", 3}}, 4);
    EXPECT_EQ(same[0], i(2));
    EXPECT_EQ(same[3], i(1));
    // Uniform refers to the kind and not the value: the lanes hold 2 and 1, but all are Int.
    EXPECT_TRUE(same.uniform);

    const MathValueBlock positions = run({Call{"sample_pos", 0}}, 3);
    EXPECT_EQ(positions[2], i(2));

    // The constants are the same in every lane while the position varies, so the maximum is 2
    // until the position passes it in lane 3. The results are Real although all arguments are Int.
    const MathValueBlock maxima = run({Call{"sample_pos", 0}, i(2), i(1), Call{"max", 3}}, 4);
    EXPECT_EQ(maxima[0], r(2));
    EXPECT_EQ(maxima[3], r(3));

    // Within a block each lane's previous point is the lane before.
    const MathValueBlock delta = run({Call{"sample_pos", 0}, r(0.001), MathOp::Multiply, i(0),
                                      i(100000), Call{"gps_haversine_delta", 3}},
                                     3);
    // Lane 0 has no earlier point in this run, so its distance is 0.
    EXPECT_EQ(delta[0], r(0));
    // The longitude grows by 0.001 rad per lane at latitude 0, which is 6371.072 m each time and
    // below the limit of 100000.
    EXPECT_NEAR(delta[1].realPayload(), 6371.072, 1e-3);
    EXPECT_NEAR(delta[2].realPayload(), 6371.072, 1e-3);
    const MathValueBlock limited = run({Call{"sample_pos", 0}, r(0.001), MathOp::Multiply, i(0),
                                        i(1000), Call{"gps_haversine_delta", 3}},
                                       3);
    EXPECT_EQ(limited[1], r(0)); // a jump larger than the limit
}

TEST(Builtins, failures)
{
    struct Failure
    {
        std::vector<Step> steps;
        const char* message;
    };
    // An integer where a channel reference belongs; the program has no channel bound, so the
    // number cannot refer to one.
    const MathValue slot{MathValueKind::Int, 1};
    // Each call must exist in the registry with the given count, or build would record a failure
    // of its own; layer is found and fails only after that. In the last two rows fewer values are
    // pushed than the call takes, which build does not check.
    const Failure failures[] = {
        {{r(kNaN), Call{"asinh", 1}}, "Invalid value passed to asinh function"},
        {{r(0.5), Call{"acosh", 1}}, "Invalid value passed to acosh function"},
        {{i(2), Call{"atanh", 1}}, "Invalid value passed to atanh function"},
        {{i(0), i(65), i(1), i(0), i(0), i(0), i(0), Call{"can_decode_le", 7}},
         "Invalid CAN bit count (65)"},
        {{i(0), i(0), i(1), i(0), i(0), i(0), i(0), Call{"can_decode_be", 7}},
         "Invalid CAN bit count (0)"},
        {{slot, Call{"sample_count", 1}}, "Invalid argument passed to sample_count"},
        {{r(1), Call{"rate_hz", 1}}, "Invalid argument passed to rate_hz"},
        {{r(1), Call{"rate_seconds", 1}}, "Invalid argument passed to rate_seconds"},
        {{i(1), Call{"layer", 1}}, "Unhandled Instruction."},
        // Without a time base there is no fixed rate to filter at.
        {{i(1), i(5), Call{"filter_avg", 2}},
         "Cannot filter variable rate maths.  Channels can be resampled to enable filtering "
         "features."},
        // A call with fewer values on the stack than it takes.
        {{i(1), Call{"atan2", 2}}, "Stack underflow error"},
        {{Call{"if", 3}}, "Stack underflow error"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message);
        try {
            // The result is dropped, as only the exception matters.
            run(f.steps);
            ADD_FAILURE() << "no failure";
        } catch (const MathVMException& e) {
            // The whole text is compared, so rewording a message means changing it here too. An
            // exception of another type is not caught and fails the test.
            EXPECT_EQ(e.message(), f.message);
        }
    }
}

TEST(Builtins, theVariadicCountComesFromTheCall)
{
    // Five values on the stack, a call of max with two: only the top two
    // count and the three below stay.
    MathProgram program;
    build(program, {i(100), i(100), i(100), i(1), i(2), Call{"max", 2}});
    MathVM vm;
    MathValueBlock result;
    vm.execute(result, program, 1);
    // A max over the whole stack would give 100. The result is the value on top, even with others
    // left below it.
    EXPECT_EQ(result[0], r(2));
}

// ---- With a time base ----

struct TimeBase : ::testing::Test
{
    // A variable-rate time base whose second sample is at 1.0000009 s.
    LogChannelPtr timed =
        mathtest::timedChannel("timed", {0, 1'000'000'900, 2'000'000'000}, {0.0, 1.0, 2.0});
    // 10 ms, three samples of longitude.
    LogChannelPtr fixed =
        mathtest::fixedChannel("lon", mathtest::doubles({0.0, 0.001, 0.003}), 10'000'000, 72);

    // The position is a sample index. Each call makes a new VM, so a function that looks back
    // cannot use anything an earlier VM kept. The seek is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    MathValue runAt(MathProgram& program, std::int64_t position)
    {
        EXPECT_TRUE(program.seekTimeBase(position));
        MathVM vm;
        MathValueBlock result;
        vm.execute(result, program, 1);
        return result[0];
    }
    // Sets the time base, lets the caller add the steps, and seeks last, through the overload
    // above.
    MathValue runAt(const LogChannelPtr& base, std::int64_t position,
                    const std::function<void(MathProgram&)>& make)
    {
        MathProgram program;
        program.setTimeBase(base);
        make(program);
        return runAt(program, position);
    }
};

TEST_F(TimeBase, timesSamplesAndRates)
{
    struct Case
    {
        const char* name;
        MathValue expected;
    };
    // Sample 1 is at 1000000900 ns, which is 1000000.9 microseconds and 1000.0009 milliseconds;
    // both lose their fraction, while seconds keeps it. With unevenly spaced samples there is no
    // rate, and -1 says so, unlike the 0 returned when there is no time base.
    const Case cases[] = {
        {"usecs", r(1000000.0)}, // truncated
        {"msecs", r(1000.0)},    {"seconds", r(1.0000009)}, {"sample_pos", i(1)},
        {"sample_count", i(3)},  {"rate_hz", r(-1)}, // not a fixed rate
        {"rate_seconds", r(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runAt(timed, 1,
                        [&](MathProgram& p) {
                            build(p, {Call{c.name, 0}});
                        }),
                  c.expected);
    }
    // A sample every 10,000,000 ns makes 100 per second.
    EXPECT_EQ(runAt(fixed, 0, [&](MathProgram& p) { build(p, {Call{"rate_hz", 0}}); }), r(100));

    // The one-argument forms read the referenced channel.
    const auto ofChannel = [&](const char* name) {
        // The time base is the variable-rate channel and the argument the fixed-rate one, so a
        // rate of 100 can only come from the argument; the time base would give -1.
        return runAt(timed, 0, [&](MathProgram& p) {
            // Binding registers the channel with the program and gives the value that refers to
            // it, which the call then finds on the stack.
            p.addPush(p.bindChannel(fixed));
            build(p, {Call{name, 1}});
        });
    };
    EXPECT_EQ(ofChannel("rate_hz"), r(100));
    EXPECT_EQ(ofChannel("rate_seconds"), r(0.01));
    EXPECT_EQ(ofChannel("sample_count"), i(3));
}

TEST_F(TimeBase, haversineDeltaReadsThePreviousSample)
{
    MathProgram program;
    program.setTimeBase(fixed);
    program.addPush(program.bindChannel(fixed)); // lon
    program.addPush(i(0));                       // lat
    program.addPush(i(100000));                  // limit
    build(program, {Call{"gps_haversine_delta", 3}});
    // The call is instruction 3, after the pushes 0 to 2 that produce its arguments. The range
    // tells the VM which instructions to run again at the previous sample.
    program.setArgumentRange(3, {0, 2});

    // The first run at sample 2 evaluates the arguments at sample 1.
    const double metresPerMilliradian = 6371.072;
    // The longitudes at samples 1 and 2 are 0.001 and 0.003, so the step is two milliradians,
    // about 12742.144 m.
    EXPECT_NEAR(runAt(program, 2).realPayload(), 2 * metresPerMilliradian, 1e-3);
    // A run that follows the previous one takes its last point.
    MathProgram again;
    again.setTimeBase(fixed);
    again.addPush(again.bindChannel(fixed));
    again.addPush(i(0));
    again.addPush(i(100000));
    build(again, {Call{"gps_haversine_delta", 3}});
    again.setArgumentRange(3, {0, 2});
    // One VM and one program serve both runs below, because the second has to continue from the
    // first.
    MathVM vm;
    MathValueBlock result;
    ASSERT_TRUE(again.seekTimeBase(0));
    vm.execute(result, again, 1);
    EXPECT_EQ(result[0], r(0)); // the log's first sample
    ASSERT_TRUE(again.seekTimeBase(1));
    vm.execute(result, again, 1);
    // From longitude 0.0 at sample 0 to 0.001 at sample 1 is one milliradian.
    EXPECT_NEAR(result[0].realPayload(), metresPerMilliradian, 1e-3);
}

} // namespace mathbuiltinstest
