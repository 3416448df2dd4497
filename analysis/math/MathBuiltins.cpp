// The bodies of the built-in functions that compute from their arguments
// and the lane context: element-wise mathematics, casts, bits and raw
// values, choice, time, samples, rates, laps, layers, distance, CAN signals,
// GPS distances, noise and the G-sensor correction.
//
// Every body checks that its arguments are on the stack, casts them, writes
// its result lane by lane into the first argument's block (or a new block
// for a function without arguments) and pops the others.
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathBuiltinKernels.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/MathVectorFunctions.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

namespace lumo {

namespace {

using namespace builtins;

constexpr double kNanosecondsPerSecond = 1e9;

// TimeValue counts nanoseconds here. The conversion to double comes before the division, so
// fractions survive: 1500000000 gives 1.5.
double seconds(TimeValue time)
{
    return double(time) / kNanosecondsPerSecond;
}

// Reads the payload's bits as a double without looking at the kind, so the block must have been
// through castReal first.
double realLane(const MathValueBlock& block, std::int32_t lane)
{
    return block[lane].realPayload();
}

// The arguments of a call with a fixed count, each cast to Real.
template <std::size_t N>
struct RealArguments
{
    // Pointers into the VM's stack, valid while the call's arguments are still on it. Index 0 is
    // the first argument, which lies deepest.
    MathValueBlock* blocks[N];

    explicit RealArguments(MathVM& vm)
    {
        // The depth is checked before an argument is addressed, so a call with too few values
        // fails here and not on a block that belongs to something else.
        vm.requireDepth(N);
        for (std::size_t i = 0; i < N; ++i) {
            blocks[i] = &vm.argument(i, N);
            vm.castReal(*blocks[i]);
        }
    }
    double operator()(std::size_t argument, std::int32_t lane) const
    {
        return realLane(*blocks[argument], lane);
    }
    // The result shares its storage with argument 0. A caller has to read lane i of argument 0
    // before it writes lane i of the result.
    MathValueBlock& result() const { return *blocks[0]; }
};

// Real f(x1 .. xN) into the first argument's block.
template <std::size_t N, class F>
bool realFunction(MathVM& vm, F f)
{
    RealArguments<N> args(vm);
    MathValueBlock& result = args.result();
    for (std::int32_t lane = 0; lane < result.count; ++lane) {
        // The N inputs of the lane are copied out first, because storing the result overwrites
        // argument 0 in the same lane.
        std::array<double, N> x;
        for (std::size_t i = 0; i < N; ++i)
            x[i] = args(i, lane);
        result[lane] = MathValue::ofReal(f(x));
    }
    // Each lane now holds a Real, so the lanes agree in kind, which is what the flag records.
    // Their values may still differ.
    result.uniform = true;
    // Drops the arguments above the result, leaving one value for the call. With N = 1 nothing is
    // popped.
    vm.pop(N - 1);
    return true;
}

template <class F>
bool realUnary(MathVM& vm, F f)
{
    // Unpacks the one-element array, so that f can be a plain function of one double.
    return realFunction<1>(vm, [&](std::array<double, 1> x) { return f(x[0]); });
}

// A transcendental function over the whole block at once: each lane gets
// the bits it would get alone (MathVectorFunctions.h).
bool vectorUnary(MathVM& vm, VectorFunction f)
{
    RealArguments<1> args(vm);
    MathValueBlock& result = args.result();
    // The payloads are copied into a plain array because the vector function works on consecutive
    // doubles, while a block keeps a kind beside each payload.
    double x[MathValueBlock::kLanes];
    for (std::int32_t lane = 0; lane < result.count; ++lane)
        x[lane] = args(0, lane);
    // The same array serves as input and output, so the arguments are gone after this call.
    applyVectorFunction(f, x, x, result.count);
    for (std::int32_t lane = 0; lane < result.count; ++lane)
        result[lane] = MathValue::ofReal(x[lane]);
    result.uniform = true;
    return true;
}

template <class F>
bool realBinary(MathVM& vm, F f)
{
    // x[0] is the argument written first in the call, so f receives its parameters in source
    // order.
    return realFunction<2>(vm, [&](std::array<double, 2> x) { return f(x[0], x[1]); });
}

// One cast applied to the one argument in place.
template <void (MathVM::*Cast)(MathValueBlock&)>
bool castFunction(MathVM& vm)
{
    // With one argument the block on top is both input and result, so the cast alone completes the
    // call and nothing is popped.
    vm.requireDepth(1);
    (vm.*Cast)(vm.top());
    return true;
}

// castRaw, then f on the 64 bits of each lane; the kind is kept unless
// `kind` names one.
template <class F>
bool rawUnary(MathVM& vm, F f, MathValueKind kind = MathValueKind::None)
{
    vm.requireDepth(1);
    MathValueBlock& block = vm.top();
    vm.castRaw(block);
    for (std::int32_t lane = 0; lane < block.count; ++lane) {
        MathValue& v = block[lane];
        // f sees and returns bits, not a number. A function that computes a double has to hand
        // back its bit pattern.
        v.payload = f(v.payload);
        // None stands for "leave the kind alone" and therefore cannot be asked for as a result
        // kind.
        if (kind != MathValueKind::None)
            v.kind = kind;
    }
    block.uniform = true;
    return true;
}

// castRaw then castUInt on each of the N arguments; f(x1 .. xN) as UInt,
// or as Real for a function giving a double.
template <std::size_t N, class F>
bool unsignedFunction(MathVM& vm, bool rawFirst, F f)
{
    vm.requireDepth(N);
    MathValueBlock* blocks[N];
    for (std::size_t i = 0; i < N; ++i) {
        blocks[i] = &vm.argument(i, N);
        // Decides what castUInt gets to see: the output of castRaw, or the argument in the kind it
        // arrived with.
        if (rawFirst)
            vm.castRaw(*blocks[i]);
        vm.castUInt(*blocks[i]);
    }
    MathValueBlock& result = *blocks[0];
    for (std::int32_t lane = 0; lane < result.count; ++lane) {
        // As in realFunction, the lane is read completely before result[lane] replaces the first
        // argument's value.
        std::array<std::uint64_t, N> x;
        for (std::size_t i = 0; i < N; ++i)
            x[i] = (*blocks[i])[lane].payload;
        // Spreads the array over f's parameters, so f must accept exactly N unsigned 64-bit
        // values.
        const auto value = std::apply(f, x);
        // `value` is declared const, so its type is const double. Comparing with plain double
        // would never match, and a Real result would be turned into an integer by the other
        // branch.
        if constexpr (std::is_same_v<decltype(value), const double>)
            result[lane] = MathValue::ofReal(value);
        else
            result[lane] = MathValue::ofUInt(value);
    }
    result.uniform = true;
    vm.pop(N - 1);
    return true;
}

// A block of the run's lanes filled by f(lane), for the functions without
// arguments.
template <class F>
bool laneFunction(MathVM& vm, F f)
{
    // The block is pushed before f runs for the first time, so f must take what it needs from the
    // lane context and not from the top of the stack.
    MathValueBlock& block = vm.pushNew();
    for (std::int32_t lane = 0; lane < block.count; ++lane)
        block[lane] = f(lane);
    block.uniform = true;
    return true;
}

// The variadic functions: the call's arguments cast to Real, x1 .. xn
// handed to f per lane.
template <class F>
bool variadicFunction(MathVM& vm, F f)
{
    // The count comes from the call being executed, not from a template parameter as in
    // realFunction.
    const std::size_t n = vm.callArgumentCount();
    // Without arguments there is no block to reuse, so a new one is pushed and the call still
    // leaves one value. Falling through would also make the unsigned n - 1 below wrap around.
    if (n == 0) {
        vm.pushNew();
        return true;
    }
    vm.requireDepth(n);
    for (std::size_t i = 0; i < n; ++i)
        vm.castReal(vm.argument(i, n));
    MathValueBlock& result = vm.argument(0, n);
    for (std::int32_t lane = 0; lane < result.count; ++lane) {
        // x counts from 1, so x(1) is the first argument and x(n) the last. It reads the live
        // blocks, which works because the result lane is stored only after f has returned.
        const auto x = [&](std::size_t k) { return realLane(vm.argument(k - 1, n), lane); };
        result[lane] = MathValue::ofReal(f(x, n));
    }
    result.uniform = true;
    vm.pop(n - 1);
    return true;
}

// The channel of a reference lane on the lane's layer; any other value
// raises the invalid-argument failure of the function.
LogChannelPtr channelOfLane(MathVM& vm, const MathValue& value, std::int32_t lane,
                            const char* function)
{
    MathProgram* program = vm.program();
    // A missing program and a lane that is not a channel reference end in the same exception,
    // which carries the name the user wrote.
    if (!program ||
        (value.kind != MathValueKind::ChannelSlot && value.kind != MathValueKind::Channel))
        throw MathVMInvalidArgument(function);
    // The layer is selected before the lookups below, so that they find this lane's channel and
    // not that of the lane handled before.
    vm.selectLaneLayer(lane);
    if (value.kind == MathValueKind::Channel) {
        SampleCursor* cursor = program->cursorOf(value);
        // A missing cursor gives an empty pointer and no exception. The callers read it as "no
        // channel" and answer 0.
        return cursor ? cursor->channel() : LogChannelPtr();
    }
    return program->channelInLayer(value.payload).channel();
}

// 0 without a channel, -1 for a rate that is not fixed, else the period.
double rateSecondsOf(const LogChannelPtr& channel)
{
    if (!channel)
        return 0.0;
    // Only a Fixed rate has a period to report, so the kind is checked before periodTime is asked
    // for.
    const LogRate rate = channel->rate();
    if (rate.kind != LogRate::Fixed)
        return -1.0;
    return seconds(rate.periodTime());
}

double rateHzOf(const LogChannelPtr& channel)
{
    const double period = rateSecondsOf(channel);
    // Only a positive period is inverted: 0.01 s gives 100 Hz. The markers 0 and -1 pass through
    // unchanged, which also avoids dividing by zero.
    return period > 0 ? 1.0 / period : period;
}

// Applies one of the two rate functions to the time base's channel. Without a program or a time
// base it passes an empty pointer, so the answer is 0.
double timeBaseRate(MathVM& vm, double (*of)(const LogChannelPtr&))
{
    MathProgram* program = vm.program();
    SampleCursor* timeBase = program ? program->timeBase() : nullptr;
    return of(timeBase ? timeBase->channel() : LogChannelPtr());
}

// The channel argument's value per lane.
template <class F>
bool channelFunction(MathVM& vm, const char* function, F f)
{
    // The argument is deliberately not cast: channelOfLane needs the reference itself, and a cast
    // to a number would lose it. Each lane's reference is read before the result takes its place.
    vm.requireDepth(1);
    MathValueBlock& block = vm.top();
    for (std::int32_t lane = 0; lane < block.count; ++lane)
        block[lane] = f(channelOfLane(vm, block[lane], lane, function));
    block.uniform = true;
    return true;
}

// The duration of a lap of the lane's layer in seconds; NaN without a lap
// table or for a number outside it.
double lapDuration(MathVM& vm, std::int32_t lane, std::int64_t lap)
{
    MathProgram* program = vm.program();
    if (!program)
        return std::numeric_limits<double>::quiet_NaN();
    vm.selectLaneLayer(lane);
    const LogDataLapList* laps = program->lapTable();
    // The sign is tested before the conversion to unsigned, since -1 would otherwise become a huge
    // index. With five laps, 0 to 4 are accepted and 5 gives NaN.
    if (!laps || lap < 0 || std::uint64_t(lap) >= laps->size())
        return std::numeric_limits<double>::quiet_NaN();
    return seconds((*laps)[std::size_t(lap)].duration);
}

// The stack order is offset, bit count, four data words, swap flag. Words go through castRaw
// because their bits are the message data, while offset and count are used as numbers.
bool canDecode(MathVM& vm, CanSignalDecoder::ByteOrder order)
{
    constexpr std::size_t n = 7;
    vm.requireDepth(n);
    MathValueBlock& offset = vm.argument(0, n);
    MathValueBlock& nbits = vm.argument(1, n);
    MathValueBlock& swap = vm.argument(6, n);
    vm.castBool(swap);
    for (std::size_t i = 2; i < 6; ++i)
        vm.castRaw(vm.argument(i, n));
    vm.castInt(nbits);
    vm.castInt(offset);
    // One decoder serves the whole block. Words and field are set again for each lane before
    // decode, so nothing carries over from the lane before.
    CanSignalDecoder decoder(order);
    for (std::int32_t lane = 0; lane < offset.count; ++lane) {
        decoder.setWords(vm.argument(2, n)[lane].payload, vm.argument(3, n)[lane].payload,
                         vm.argument(4, n)[lane].payload, vm.argument(5, n)[lane].payload,
                         swap[lane].payload != 0);
        decoder.setField(offset[lane].intPayload(), nbits[lane].intPayload());
        // The decoded bits are stored as Int whatever the byte order. This overwrites the lane's
        // offset, which setField has already consumed.
        offset[lane] = MathValue{MathValueKind::Int, decoder.decode()};
    }
    offset.uniform = true;
    vm.pop(n - 1);
    return true;
}

// Arguments 0 to 2 are the three components, 3 to 5 are cx, cy and cz, and 6 is r. The three
// components are needed even though one axis is returned.
bool gCorrect(MathVM& vm, int axis)
{
    RealArguments<7> args(vm);
    MathValueBlock& result = args.result();
    GCorrection correction;
    for (std::int32_t lane = 0; lane < result.count; ++lane) {
        const double cx = args(3, lane), cy = args(4, lane), cz = args(5, lane);
        const double r = args(6, lane);
        // The parameters are usually the same in neighbouring lanes, so the correction is set up
        // again only when they change. The object lives for one call, so nothing is reused between
        // blocks.
        if (!correction.isFor(cx, cy, cz, r))
            correction.set(cx, cy, cz, r);
        result[lane] = MathValue::ofReal(
            correction.component(args(0, lane), args(1, lane), args(2, lane), axis));
    }
    result.uniform = true;
    vm.pop(6);
    return true;
}

// What gps_haversine_delta keeps for its call site between runs.
struct HaversineDeltaState : MathCallState
{
    // Index of the last lane handled. The start value makes lastPosition + 1 equal -1, which can
    // never match a position above 0, so the coordinates below are not used before they have been
    // set.
    std::int64_t lastPosition = -2; // none yet
    double lastLongitude = 0.0;
    double lastLatitude = 0.0;
};

} // namespace

// ---- Element-wise mathematics ----

bool MathVM::fnSin()
{
    return vectorUnary(*this, VectorFunction::Sin);
}

bool MathVM::fnCos()
{
    return vectorUnary(*this, VectorFunction::Cos);
}

bool MathVM::fnTan()
{
    return vectorUnary(*this, VectorFunction::Tan);
}

bool MathVM::fnAsin()
{
    // Outside -1 to 1 the result is NaN, which the language treats as an invalid value.
    return realUnary(*this, [](double x) { return std::asin(x); });
}

bool MathVM::fnAcos()
{
    return realUnary(*this, [](double x) { return std::acos(x); });
}

bool MathVM::fnAtan()
{
    return realUnary(*this, [](double x) { return std::atan(x); });
}

bool MathVM::fnAtan2()
{
    // The first argument is y and the second x, as in the C library. Swapping them would mirror
    // the angle.
    return realBinary(*this, [](double y, double x) { return std::atan2(y, x); });
}

bool MathVM::fnSinh()
{
    return realUnary(*this, [](double x) { return std::sinh(x); });
}

bool MathVM::fnCosh()
{
    return realUnary(*this, [](double x) { return std::cosh(x); });
}

bool MathVM::fnTanh()
{
    return realUnary(*this, [](double x) { return std::tanh(x); });
}

bool MathVM::fnAsinh()
{
    return realUnary(*this, inverseHyperbolicSine);
}

bool MathVM::fnAcosh()
{
    return realUnary(*this, inverseHyperbolicCosine);
}

bool MathVM::fnAtanh()
{
    return realUnary(*this, inverseHyperbolicTangent);
}

bool MathVM::fnPow()
{
    requireDepth(2);
    // top(1) is the base and receives the result, top(0) is the exponent and is popped. Unlike the
    // Real functions, the operands are handed over without a cast.
    blockPower(top(1), top(0), this);
    pop();
    return true;
}

bool MathVM::fnMod()
{
    requireDepth(2);
    // Same layout as in fnPow: the left operand's block becomes the result, and the operands keep
    // their kinds up to this call.
    blockModulo(top(1), top(0), this);
    pop();
    return true;
}

bool MathVM::fnExp()
{
    return vectorUnary(*this, VectorFunction::Exp);
}

bool MathVM::fnLn()
{
    return vectorUnary(*this, VectorFunction::Ln);
}

bool MathVM::fnLog10()
{
    // Follows the C library at the edges: 0 gives minus infinity and negative values give NaN.
    return realUnary(*this, [](double x) { return std::log10(x); });
}

bool MathVM::fnFloor()
{
    return realUnary(*this, [](double x) { return std::floor(x); });
}

bool MathVM::fnCeil()
{
    return realUnary(*this, [](double x) { return std::ceil(x); });
}

bool MathVM::fnFrac()
{
    return realUnary(*this, fractionalPart);
}

bool MathVM::fnSqr()
{
    return realUnary(*this, [](double x) { return x * x; });
}

bool MathVM::fnSqrt()
{
    return realUnary(*this, [](double x) { return std::sqrt(x); });
}

bool MathVM::fnRound()
{
    return realUnary(*this, roundHalfAway);
}

bool MathVM::fnDegtorad()
{
    return realUnary(*this, [](double x) { return x * 0.017453292519943295; });
}

bool MathVM::fnRadtodeg()
{
    // Multiplies first and divides afterwards. Folding both into one factor could change the last
    // bits of the result.
    return realUnary(*this, [](double x) { return x * 180 / 3.141592653589793; });
}

// ---- Casts and sign ----

bool MathVM::fnInt()
{
    return castFunction<&MathVM::castInt>(*this);
}

bool MathVM::fnUint()
{
    return castFunction<&MathVM::castUInt>(*this);
}

bool MathVM::fnBool()
{
    return castFunction<&MathVM::castBool>(*this);
}

bool MathVM::fnReal()
{
    return castFunction<&MathVM::castReal>(*this);
}

bool MathVM::fnRaw()
{
    return castFunction<&MathVM::castRaw>(*this);
}

bool MathVM::fnAbs()
{
    requireDepth(1);
    MathValueBlock& block = top();
    // References are resolved but no cast is made, so an Int stays an Int and a Real stays a Real.
    // Kinds other than these two pass through unchanged.
    resolveReferences(block);
    for (std::int32_t lane = 0; lane < block.count; ++lane) {
        MathValue& v = block[lane];
        // The payload is unsigned, so the negation wraps instead of overflowing: -5 is stored as
        // 2^64 - 5 and becomes 5. For a Real, clearing the sign bit also turns -0.0 into 0.0 and
        // leaves a NaN a NaN.
        if (v.kind == MathValueKind::Int && v.intPayload() < 0)
            v.payload = 0 - v.payload; // the most negative value stays itself
        else if (v.kind == MathValueKind::Real)
            v.payload &= ~kMathSignBit;
    }
    return true;
}

bool MathVM::fnSgn()
{
    requireDepth(1);
    MathValueBlock& block = top();
    resolveReferences(block);
    for (std::int32_t lane = 0; lane < block.count; ++lane) {
        MathValue& v = block[lane];
        switch (v.kind) {
        case MathValueKind::Real: {
            const double x = v.realPayload();
            // NaN fails both comparisons and so gives 0, as does -0.0.
            v = MathValue::ofInt(x < 0 ? -1 : x > 0 ? 1 : 0);
            break;
        }
        case MathValueKind::Int: {
            const std::int64_t x = v.intPayload();
            v = MathValue::ofInt(x < 0 ? -1 : x > 0 ? 1 : 0);
            break;
        }
        case MathValueKind::UInt:
            v.payload = 0;
            break;
        // A kind that is still not a number after the references were resolved has no sign, so the
        // call fails.
        default:
            throw MathVMInvalidArgument("sgn");
        }
    }
    block.uniform = true;
    return true;
}

// ---- Variadic ----

bool MathVM::fnMax()
{
    return variadicFunction(*this, [](const auto& x, std::size_t n) {
        // Goes from the last argument to the first. A comparison with NaN is false and picks x(k),
        // so a NaN is dropped at the next step unless it is the first argument: max(3, NaN) is 3,
        // max(NaN, 3) is NaN.
        double m = x(n);
        // k is unsigned, so the loop must stop at 1. With a single argument it does not run at
        // all.
        for (std::size_t k = n - 1; k >= 1; --k)
            m = m > x(k) ? m : x(k);
        return m;
    });
}

bool MathVM::fnMin()
{
    return variadicFunction(*this, [](const auto& x, std::size_t n) {
        // Same walk as in fnMax, with the same treatment of NaN: one in the first argument is the
        // result, one elsewhere is passed over.
        double m = x(n);
        for (std::size_t k = n - 1; k >= 1; --k)
            m = m < x(k) ? m : x(k);
        return m;
    });
}

bool MathVM::fnAvg()
{
    return variadicFunction(*this, [](const auto& x, std::size_t n) {
        double sum = 0;
        // Adds from the last argument to the first. Floating-point sums depend on the order, so
        // reversing the loop could change the last bits.
        for (std::size_t k = n; k >= 1; --k)
            sum += x(k);
        return sum / double(n);
    });
}

bool MathVM::fnAvgNonzero()
{
    return variadicFunction(*this, [](const auto& x, std::size_t n) {
        double sum = 0;
        std::size_t counted = 0;
        for (std::size_t k = n; k >= 1; --k) {
            if (x(k) != 0) { // NaN counts as non-zero
                sum += x(k);
                ++counted;
            }
        }
        // The mean is taken over the counted values alone: for 0, 4 and 8 it is 12 / 2 = 6. If
        // each argument is zero the result is 0, not the NaN of 0 / 0.
        return counted == 0 ? 0.0 : sum / double(counted);
    });
}

// ---- Bits and raw values ----

bool MathVM::fnMask1()
{
    return unsignedFunction<1>(*this, false, [](std::uint64_t nbits) { return bitMask(nbits); });
}

bool MathVM::fnMask2()
{
    return unsignedFunction<2>(
        *this, false, [](std::uint64_t nbits, std::uint64_t shl) { return bitMask(nbits, shl); });
}

bool MathVM::fnCombine()
{
    // msb and lsb through castRaw, lsb_bits as it is.
    requireDepth(3);
    // The two data words are reduced to bits here, and the shared helper is then told not to do
    // so. The bit count thus keeps its numeric meaning on the way to castUInt.
    castRaw(argument(0, 3));
    castRaw(argument(1, 3));
    return unsignedFunction<3>(*this, false,
                               [](std::uint64_t msb, std::uint64_t lsb, std::uint64_t bits) {
                                   return combineBits(msb, lsb, bits);
                               });
}

bool MathVM::fnCombine8()
{
    return unsignedFunction<2>(*this, true, [](std::uint64_t msb, std::uint64_t lsb) {
        // The mask stops high bits of lsb from running into msb: 0x12 and 0x34 give 0x1234, and an
        // lsb of 0x1FF counts as 0xFF.
        return shiftLeft64(msb, 8) | (lsb & 0xFF);
    });
}

bool MathVM::fnCombine16()
{
    return unsignedFunction<2>(*this, true, [](std::uint64_t msb, std::uint64_t lsb) {
        // 0x1234 and 0x5678 give 0x12345678. Bits of lsb above the low 16 are ignored.
        return shiftLeft64(msb, 16) | (lsb & 0xFFFF);
    });
}

bool MathVM::fnCombine16Float32()
{
    return unsignedFunction<2>(*this, true, [](std::uint64_t msb, std::uint64_t lsb) {
        return combine16Float32(msb, lsb);
    });
}

bool MathVM::fnReinterpretFloat32()
{
    // rawUnary stores 64-bit patterns, so the floating-point result is handed back as its bits. A
    // plain conversion to an integer would turn 1.5 into 1.
    return rawUnary(
        *this, [](std::uint64_t v) { return std::bit_cast<std::uint64_t>(reinterpretFloat32(v)); },
        MathValueKind::Real);
}

bool MathVM::fnReinterpretFloat64()
{
    // The bits stay as they are and only the kind changes: 0x3FF0000000000000 reads as 1.0.
    return rawUnary(
        *this, [](std::uint64_t v) { return v; }, MathValueKind::Real);
}

bool MathVM::fnReinterpretInt()
{
    // Sixty-four set bits read as -1 here, and as 2^64 - 1 through fnReinterpretUint.
    return rawUnary(
        *this, [](std::uint64_t v) { return v; }, MathValueKind::Int);
}

bool MathVM::fnReinterpretUint()
{
    return rawUnary(
        *this, [](std::uint64_t v) { return v; }, MathValueKind::UInt);
}

bool MathVM::fnComplement()
{
    requireDepth(2);
    MathValueBlock& value = top(1);
    MathValueBlock& nbits = top(0);
    castRaw(value);
    castInt(nbits);
    // The value is taken as raw bits and the width as a number, both per lane, so the width may
    // vary within a block. The result is an Int, since it can be negative.
    for (std::int32_t lane = 0; lane < value.count; ++lane)
        value[lane] = MathValue{MathValueKind::Int,
                                complementBits(value[lane].payload, nbits[lane].intPayload())};
    value.uniform = true;
    pop();
    return true;
}

bool MathVM::fnEswap16()
{
    return rawUnary(*this, endianSwap16);
}

bool MathVM::fnEswap32()
{
    return rawUnary(*this, endianSwap32);
}

bool MathVM::fnEswap64()
{
    return rawUnary(*this, endianSwap64);
}

bool MathVM::fnBitrev8()
{
    return rawUnary(*this, bitReverse8);
}

bool MathVM::fnBitrev16()
{
    return rawUnary(*this, bitReverse16);
}

bool MathVM::fnBitrev32()
{
    return rawUnary(*this, bitReverse32);
}

bool MathVM::fnBitrev64()
{
    return rawUnary(*this, bitReverse64);
}

bool MathVM::fnLog2()
{
    // Works on the lane's raw bits and gives a bit position, so it is not the fractional logarithm
    // that fnLn and fnLog10 would suggest.
    return rawUnary(*this, highestBitIndex);
}

// ---- Validity and choice ----

bool MathVM::fnInvalid()
{
    return laneFunction(*this, [](std::int32_t) {
        // The bit pattern of a quiet NaN, which is the value that fnIsValid reports as 0.
        return MathValue{MathValueKind::Real, 0x7FF8000000000000ull};
    });
}

bool MathVM::fnIsValid()
{
    requireDepth(1);
    MathValueBlock& block = top();
    castReal(block);
    for (std::int32_t lane = 0; lane < block.count; ++lane) {
        const double x = realLane(block, lane);
        // NaN alone counts as invalid. An infinity is valid and gives 1.
        block[lane] = MathValue::ofInt(std::isnan(x) ? 0 : 1);
    }
    block.uniform = true;
    return true;
}

bool MathVM::fnIf()
{
    requireDepth(3);
    MathValueBlock& condition = argument(0, 3);
    const MathValueBlock& whenTrue = argument(1, 3);
    const MathValueBlock& whenFalse = argument(2, 3);
    // Only the condition is resolved, since its value is needed here. The chosen branch is copied
    // as it stands, so a channel reference stays a reference for a function that expects one.
    resolveReferences(condition);
    for (std::int32_t lane = 0; lane < condition.count; ++lane) {
        const MathValue& x = condition[lane];
        // A Real is compared as a double because -0.0 has a non-zero payload and would otherwise
        // count as true. The truth value is settled before the assignment below overwrites x.
        const bool truth =
            x.kind == MathValueKind::Real ? x.realPayload() != 0 : x.payload != 0; // NaN is true
        // Both branches have already been evaluated on the stack, so this is a selection per lane
        // and does not skip any work.
        condition[lane] = truth ? whenTrue[lane] : whenFalse[lane];
    }
    // Lanes may pick branches of different kinds, such as an Int in one and a Real in the next, so
    // the flag has to be lowered then.
    if (!condition.lanesAgree())
        condition.uniform = false;
    pop(2);
    return true;
}

// ---- Time, samples and rates ----

bool MathVM::fnUsecs()
{
    return laneFunction(*this, [this](std::int32_t lane) {
        // The division is done on integers and drops the remainder: 1999 ns gives 1, not 1.999.
        // fnSeconds, by contrast, keeps the fraction.
        return MathValue::ofReal(double(laneTime(lane) / 1000));
    });
}

bool MathVM::fnMsecs()
{
    return laneFunction(*this, [this](std::int32_t lane) {
        // Whole milliseconds, truncated in the same way: 1999999 ns gives 1.
        return MathValue::ofReal(double(laneTime(lane) / 1000000));
    });
}

bool MathVM::fnSeconds()
{
    return laneFunction(
        *this, [this](std::int32_t lane) { return MathValue::ofReal(seconds(laneTime(lane))); });
}

bool MathVM::fnSamplePos()
{
    return laneFunction(*this,
                        [this](std::int32_t lane) { return MathValue::ofInt(laneIndex(lane)); });
}

bool MathVM::fnSampleCount0()
{
    // Read once for the whole block. Without a program the expression counts as having a single
    // sample.
    const std::int64_t count = program() ? program()->timeBaseCount() : 1;
    return laneFunction(*this, [count](std::int32_t) { return MathValue::ofInt(count); });
}

bool MathVM::fnSampleCount1()
{
    return channelFunction(*this, "sample_count", [](const LogChannelPtr& channel) {
        // A reference that leads to no channel gives 0 samples and does not fail.
        return MathValue::ofInt(channel ? std::int64_t(channel->sampleCount()) : 0);
    });
}

bool MathVM::fnRateHz0()
{
    // The time base is the same for the whole block, so its rate is looked up once. The variant
    // with an argument has to ask per lane, because the channel depends on the layer.
    const double rate = timeBaseRate(*this, rateHzOf);
    return laneFunction(*this, [rate](std::int32_t) { return MathValue::ofReal(rate); });
}

bool MathVM::fnRateHz1()
{
    return channelFunction(*this, "rate_hz", [](const LogChannelPtr& channel) {
        return MathValue::ofReal(rateHzOf(channel));
    });
}

bool MathVM::fnRateSeconds0()
{
    const double rate = timeBaseRate(*this, rateSecondsOf);
    return laneFunction(*this, [rate](std::int32_t) { return MathValue::ofReal(rate); });
}

bool MathVM::fnRateSeconds1()
{
    return channelFunction(*this, "rate_seconds", [](const LogChannelPtr& channel) {
        return MathValue::ofReal(rateSecondsOf(channel));
    });
}

// ---- Laps, layers and distance ----

bool MathVM::fnMetresAbs()
{
    return laneFunction(*this,
                        [this](std::int32_t lane) { return MathValue::ofReal(laneMetres(lane)); });
}

bool MathVM::fnLap()
{
    return laneFunction(*this,
                        [this](std::int32_t lane) { return MathValue::ofInt(laneLap(lane)); });
}

bool MathVM::fnLapStartSeconds()
{
    return laneFunction(*this, [this](std::int32_t lane) {
        return MathValue::ofReal(seconds(lapStartTime(lane)));
    });
}

bool MathVM::fnLapEndSeconds()
{
    return laneFunction(
        *this, [this](std::int32_t lane) { return MathValue::ofReal(seconds(lapEndTime(lane))); });
}

bool MathVM::fnLapSeconds()
{
    return laneFunction(*this, [this](std::int32_t lane) {
        // laneLapSeconds gives nanoseconds despite its name, hence the conversion.
        return MathValue::ofReal(seconds(laneLapSeconds(lane)));
    });
}

bool MathVM::fnLapStartMetres()
{
    return laneFunction(
        *this, [this](std::int32_t lane) { return MathValue::ofReal(lapStartMetres(lane)); });
}

bool MathVM::fnLapEndMetres()
{
    return laneFunction(
        *this, [this](std::int32_t lane) { return MathValue::ofReal(lapEndMetres(lane)); });
}

bool MathVM::fnLapMetres()
{
    return laneFunction(
        *this, [this](std::int32_t lane) { return MathValue::ofReal(laneLapMetres(lane)); });
}

bool MathVM::fnLayerSeconds()
{
    return laneFunction(*this, [this](std::int32_t lane) {
        // Here too the lane function's value is in nanoseconds and has to be converted.
        return MathValue::ofReal(seconds(laneLayerSeconds(lane)));
    });
}

bool MathVM::fnLayerMetres()
{
    return laneFunction(
        *this, [this](std::int32_t lane) { return MathValue::ofReal(laneLayerMetres(lane)); });
}

bool MathVM::fnIsLapStart()
{
    return laneFunction(*this, [this](std::int32_t lane) {
        return MathValue::ofInt(laneIsLapStart(lane) ? 1 : 0);
    });
}

bool MathVM::fnLapDurationSeconds0()
{
    return laneFunction(*this, [this](std::int32_t lane) {
        // Looks up the lane's own lap in its layer's table. The result is NaN if that lap is not
        // listed there.
        return MathValue::ofReal(lapDuration(*this, lane, laneLap(lane)));
    });
}

bool MathVM::fnLapDurationSeconds1()
{
    requireDepth(1);
    MathValueBlock& block = top();
    castReal(block);
    for (std::int32_t lane = 0; lane < block.count; ++lane) {
        // NaN names no lap; other values are truncated and saturated, so a
        // huge number never wraps onto a lap of the table.
        const double x = realLane(block, lane);
        // 2.9 asks for lap 2 and -0.5 for lap 0, while -1 is outside the table and gives NaN.
        const double duration = std::isnan(x) ? std::numeric_limits<double>::quiet_NaN()
                                              : lapDuration(*this, lane, realToInt(x));
        block[lane] = MathValue::ofReal(duration);
    }
    block.uniform = true;
    return true;
}

// ---- CAN signals ----

bool MathVM::fnCanDecodeLe()
{
    return canDecode(*this, CanSignalDecoder::ByteOrder::LittleEndian);
}

bool MathVM::fnCanDecodeBe()
{
    return canDecode(*this, CanSignalDecoder::ByteOrder::BigEndian);
}

// ---- GPS ----

bool MathVM::fnGpsHaversineMetres()
{
    // The order is longitude and latitude of the first point, then of the second, matching the
    // call in fnGpsHaversineDelta.
    return realFunction<4>(
        *this, [](std::array<double, 4> x) { return haversineMetres(x[0], x[1], x[2], x[3]); });
}

bool MathVM::fnGpsHaversineDelta()
{
    requireDepth(3);
    MathValueBlock& lon = argument(0, 3);
    MathValueBlock& lat = argument(1, 3);
    MathValueBlock& limit = argument(2, 3);
    castReal(lon);
    castReal(lat);
    castReal(limit);

    // Lane 0's sample index. The other lanes are the samples that follow it, which the state
    // update at the end relies on.
    const std::int64_t position = laneIndex(0);
    HaversineDeltaState scratchState;
    // Without a program there is nowhere to keep state, so a local object stands in and is
    // forgotten on return.
    HaversineDeltaState& state =
        program() ? program()->callStateAs<HaversineDeltaState>(instructionIndex()) : scratchState;

    // The point before the first lane.
    double lastLon = realLane(lon, 0);
    double lastLat = realLane(lat, 0);
    // The starting point is lane 0 itself, which gives distance 0 at the first sample or when the
    // sample before cannot be had. If this block directly follows the last one, the stored point
    // is used: after lanes 100 to 163, a block at 164 needs no re-run.
    if (position > 0 && position == state.lastPosition + 1) {
        lastLon = state.lastLongitude;
        lastLat = state.lastLatitude;
    } else if (position > 0 && program()) {
        // Evaluate the arguments at the sample before.
        const MathRange range = program()->argumentRange(instructionIndex());
        // Marks the stack height, so that whatever the re-run pushes can be removed without
        // touching this call's own arguments.
        const std::size_t before = depth();
        if (setPosition(position - 1)) {
            saveVariables();
            struct Restore
            {
                MathVM& vm;
                std::int64_t position;
                // Runs on leaving the block, also through an exception. The variables and lane 0's
                // position must be back before the program goes on, or later instructions would
                // see the earlier sample.
                ~Restore()
                {
                    vm.restoreVariables();
                    vm.setPosition(position);
                }
            } restore{*this, position};
            evaluateArgument(range, 1);
            // The range pushes longitude, latitude and limit, so longitude is at top(2) and
            // latitude at top(1). With fewer values the starting point stays as it was. The
            // earlier limit is not used.
            if (depth() >= before + 3) {
                MathValueBlock& previousLon = top(2);
                MathValueBlock& previousLat = top(1);
                castReal(previousLon);
                castReal(previousLat);
                lastLon = realLane(previousLon, 0);
                lastLat = realLane(previousLat, 0);
            }
            pop(depth() - before);
        }
    }

    const std::int32_t lanes = lon.count;
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        const double x = realLane(lon, lane);
        const double y = realLane(lat, lane);
        // Measured from the sample directly before, even if that sample's own distance was
        // replaced by 0.
        const double distance = haversineMetres(lastLon, lastLat, x, y);
        // A step longer than the limit counts as a jump and gives 0: with a limit of 50, distances
        // of 10, 80 and 50 give 10, 0 and 50. A NaN limit suppresses nothing.
        lon[lane] = MathValue::ofReal(realLane(limit, lane) < distance ? 0.0 : distance);
        // The point moves on after a jump as well, so the next distance starts from the new place.
        // x is used because lon[lane] now holds the result.
        lastLon = x;
        lastLat = y;
    }
    lon.uniform = true;
    // An empty block leaves the state untouched, as it has no last point to remember.
    if (lanes > 0) {
        state.lastPosition = position + lanes - 1;
        state.lastLongitude = lastLon;
        state.lastLatitude = lastLat;
    }
    pop(2);
    return true;
}

// ---- Noise ----

bool MathVM::fnNoise()
{
    requireDepth(1);
    MathValueBlock& block = top();
    // The argument becomes an integer and its low 32 bits are passed on, so n and n + 2^32 give
    // the same input to the noise function.
    castInt(block);
    for (std::int32_t lane = 0; lane < block.count; ++lane)
        block[lane] = MathValue::ofReal(noise(std::uint32_t(block[lane].payload)));
    block.uniform = true;
    return true;
}

bool MathVM::fnNoiseGaussian()
{
    requireDepth(1);
    MathValueBlock& block = top();
    castInt(block);
    // Takes the low 32 bits of the integer like fnNoise, but passes them to the Gaussian variant.
    for (std::int32_t lane = 0; lane < block.count; ++lane)
        block[lane] = MathValue::ofReal(noiseGaussian(std::uint32_t(block[lane].payload)));
    block.uniform = true;
    return true;
}

// ---- G-sensor correction ----

bool MathVM::fnGCorrectX()
{
    // The axis numbers 0, 1 and 2 select x, y and z. The three functions take the same seven
    // arguments.
    return gCorrect(*this, 0);
}

bool MathVM::fnGCorrectY()
{
    return gCorrect(*this, 1);
}

bool MathVM::fnGCorrectZ()
{
    return gCorrect(*this, 2);
}

} // namespace lumo
