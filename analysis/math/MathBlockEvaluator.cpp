#include "analysis/math/MathBlockEvaluator.h"

#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathBuiltinKernels.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "core/foundation/values/TypedNumber.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumo {

namespace {

constexpr std::int32_t kPass = MathValueBlock::kLanes;
constexpr std::uint32_t kMaxDepth = 64;

bool isFixed(const SampleCursor& cursor)
{
    return cursor.rate().kind == LogRate::Fixed;
}

double sampleAsReal(const korr::TypedNumber& sample)
{
    return realOfSample(sample).realPayload();
}

double sinOf(double x)
{
    return std::sin(x);
}
double cosOf(double x)
{
    return std::cos(x);
}
double tanOf(double x)
{
    return std::tan(x);
}
double expOf(double x)
{
    return std::exp(x);
}
double lnOf(double x)
{
    return std::log(x);
}
double log10Of(double x)
{
    return std::log10(x);
}
double floorOf(double x)
{
    return std::floor(x);
}
double ceilOf(double x)
{
    return std::ceil(x);
}

// The element-wise functions of one Real argument, by their bodies.
struct UnaryEntry
{
    MathFunction::Handler handler;
    double (*function)(double);
};

const UnaryEntry kUnary[] = {
    {machineOperation<&MathVM::fnSin>, sinOf},     {machineOperation<&MathVM::fnCos>, cosOf},
    {machineOperation<&MathVM::fnTan>, tanOf},     {machineOperation<&MathVM::fnExp>, expOf},
    {machineOperation<&MathVM::fnLn>, lnOf},       {machineOperation<&MathVM::fnLog10>, log10Of},
    {machineOperation<&MathVM::fnFloor>, floorOf}, {machineOperation<&MathVM::fnCeil>, ceilOf},
    {machineOperation<&MathVM::fnSqr>, nullptr},   {machineOperation<&MathVM::fnSqrt>, nullptr},
};

bool isBinaryReal(MathOp op)
{
    return op == MathOp::Add || op == MathOp::Subtract || op == MathOp::Multiply ||
           op == MathOp::Divide || op == MathOp::Power;
}

bool isComparison(MathOp op)
{
    return op >= MathOp::Equal && op <= MathOp::LessEqual;
}

bool isConstOp(MathOp op)
{
    return op >= MathOp::ConstMultiply && op <= MathOp::ConstDivide;
}

// The run-time truth of a value held as a double: a Real by its
// magnitude, an Int (held exactly) by not being 0.
bool truthOf(double x, bool real)
{
    return real ? realIsTrueAtRunTime(x) : x != 0.0;
}

template <class F>
void each(double* a, const double* b, std::int32_t n, F f)
{
    for (std::int32_t i = 0; i < n; ++i)
        a[i] = f(a[i], b[i]);
}

// The arithmetic operators as the machine computes them on Reals.
struct AddOf
{
    double operator()(double x, double y) const { return x + y; }
};
struct SubtractOf
{
    double operator()(double x, double y) const { return x - y; }
};
struct MultiplyOf
{
    double operator()(double x, double y) const { return x * y; }
};
struct DivideOf
{
    double operator()(double x, double y) const
    {
        return y == 0.0 ? std::numeric_limits<double>::infinity() : x / y;
    }
};
struct PowerOf
{
    double operator()(double x, double y) const { return std::pow(x, y); }
};

// f(a, b) for the binary operator op; false for another op.
template <class F>
bool withBinary(MathOp op, F&& f)
{
    switch (op) {
    case MathOp::Add:
        f(AddOf{});
        return true;
    case MathOp::Subtract:
        f(SubtractOf{});
        return true;
    case MathOp::Multiply:
        f(MultiplyOf{});
        return true;
    case MathOp::Divide:
        f(DivideOf{});
        return true;
    case MathOp::Power:
        f(PowerOf{});
        return true;
    default:
        return false;
    }
}

void binary(MathOp op, double* a, const double* b, std::int32_t n)
{
    withBinary(op, [&](auto f) { each(a, b, n, f); });
}

void compare(MathOp op, double* a, const double* b, std::int32_t n)
{
    switch (op) {
    case MathOp::Equal:
        each(a, b, n, [](double x, double y) { return x == y ? 1.0 : 0.0; });
        break;
    case MathOp::NotEqual:
        each(a, b, n, [](double x, double y) { return x != y ? 1.0 : 0.0; });
        break;
    case MathOp::Greater:
        each(a, b, n, [](double x, double y) { return x > y ? 1.0 : 0.0; });
        break;
    case MathOp::Less:
        each(a, b, n, [](double x, double y) { return x < y ? 1.0 : 0.0; });
        break;
    case MathOp::GreaterEqual:
        each(a, b, n, [](double x, double y) { return x >= y ? 1.0 : 0.0; });
        break;
    case MathOp::LessEqual:
        each(a, b, n, [](double x, double y) { return x <= y ? 1.0 : 0.0; });
        break;
    default:
        break;
    }
}

template <class F>
void constEach(double* a, double k, std::int32_t n, F f)
{
    for (std::int32_t i = 0; i < n; ++i)
        a[i] = f(k, a[i]);
}

// The constant forms, k op x.
template <class F>
bool withConst(MathOp op, F&& f)
{
    switch (op) {
    case MathOp::ConstMultiply:
        f([](double c, double x) { return c * x; });
        return true;
    case MathOp::ConstAdd:
        f([](double c, double x) { return c + x; });
        return true;
    case MathOp::ConstSubtract:
        f([](double c, double x) { return c - x; });
        return true;
    case MathOp::ConstDivide:
        f([](double c, double x) { return c / x; });
        return true;
    default:
        return false;
    }
}

void constOperation(MathOp op, double* a, double k, std::int32_t n)
{
    withConst(op, [&](auto f) { constEach(a, k, n, f); });
}

// A binary operator and the constant form after it in one pass: each
// sample gets the same two operations in the same order as in two.
void binaryThenConst(MathOp op, MathOp constOp, double* a, const double* b, double k,
                     std::int32_t n)
{
    withBinary(op, [&](auto f) {
        withConst(constOp, [&](auto g) {
            for (std::int32_t i = 0; i < n; ++i)
                a[i] = g(k, f(a[i], b[i]));
        });
    });
}

// One value of the planning stack.
struct Planned
{
    bool real = true;
};

} // namespace

std::unique_ptr<MathBlockEvaluator> MathBlockEvaluator::plan(const MathProgram& program)
{
    return build(program, false);
}

std::unique_ptr<MathBlockEvaluator> MathBlockEvaluator::planSignal(const MathProgram& program)
{
    return build(program, true);
}

std::unique_ptr<MathBlockEvaluator> MathBlockEvaluator::build(const MathProgram& program,
                                                              bool signal)
{
    if (program.usesLayers() || !program.variableNames().empty())
        return nullptr;
    std::unique_ptr<MathBlockEvaluator> made(new MathBlockEvaluator());
    std::vector<Planned> stack;
    const auto need = [&](std::size_t count) { return stack.size() >= count; };
    const auto push = [&](bool real) {
        stack.push_back({real});
        made->depth_ = std::max<std::uint32_t>(made->depth_, std::uint32_t(stack.size()));
        return std::uint32_t(stack.size() - 1);
    };

    const std::vector<MathInstruction>& instructions = program.instructions();
    bool ended = false;
    for (std::size_t pc = 0; pc < instructions.size() && !ended; ++pc) {
        const MathInstruction& instruction = instructions[pc];
        const MathOp op = instruction.op();
        Step step;
        switch (op) {
        case MathOp::ProgramEnd:
            ended = true;
            continue;
        case MathOp::PushReal:
            step.code = Code::Fill;
            step.k = instruction.operand.realPayload();
            step.target = push(true);
            break;
        case MathOp::PushInt: {
            // Held exactly as a double, or left to the machine.
            const std::int64_t value = instruction.operand.intPayload();
            if (value < -(std::int64_t(1) << 53) || value > (std::int64_t(1) << 53))
                return nullptr;
            step.code = Code::Fill;
            step.k = double(value);
            step.target = push(false);
            break;
        }
        case MathOp::PushChannel:
            step.code = Code::Channel;
            step.payload = instruction.operand.payload;
            step.target = push(true);
            break;
        case MathOp::Negate:
            if (!need(1))
                return nullptr;
            step.code = Code::Negate;
            step.realTruth[0] = stack.back().real;
            step.target = std::uint32_t(stack.size() - 1);
            break;
        case MathOp::LogicalNot:
            if (!need(1))
                return nullptr;
            step.code = Code::Not;
            step.realTruth[0] = stack.back().real;
            step.target = std::uint32_t(stack.size() - 1);
            stack.back().real = false;
            break;
        case MathOp::LogicalAnd:
        case MathOp::LogicalOr:
            if (!need(2))
                return nullptr;
            step.code = Code::Logical;
            step.op = op;
            step.realTruth[0] = stack[stack.size() - 2].real;
            step.realTruth[1] = stack.back().real;
            stack.pop_back();
            stack.back().real = false;
            step.target = std::uint32_t(stack.size() - 1);
            break;
        case MathOp::Call: {
            const auto count = std::uint32_t(instruction.operand.payload >> 32);
            const MathFunction::Handler handler = instruction.handler;
            if (!handler || !program.calledFunction(instruction.operand))
                return nullptr;
            const bool integral = handler == machineOperation<&MathVM::fnIntegrate1>;
            const bool derivative = handler == machineOperation<&MathVM::fnDerivative1> ||
                                    handler == machineOperation<&MathVM::fnDerivative2>;
            if (integral || derivative) {
                // The whole program, the argument the only value before it.
                if (!signal || pc + 1 >= instructions.size() ||
                    instructions[pc + 1].op() != MathOp::ProgramEnd || stack.size() != count)
                    return nullptr;
                made->signal_ = integral ? Signal::Integral : Signal::Derivative;
                made->window_ = 2;
                if (count == 2) {
                    // The window: a whole constant, its low 32 bits' magnitude (a
                    // Real one small and whole, so that any cast keeps it).
                    const MathInstruction& pushed = instructions[pc - 1];
                    if (!derivative || made->steps_.empty())
                        return nullptr;
                    if (pushed.op() == MathOp::PushInt) {
                        const auto low = static_cast<std::int32_t>(
                            static_cast<std::uint32_t>(pushed.operand.payload));
                        made->window_ = low < 0 ? -std::int64_t(low) : std::int64_t(low);
                    } else if (pushed.op() == MathOp::PushReal) {
                        const double w = std::fabs(pushed.operand.realPayload());
                        if (!(w <= double(kRun)) || std::floor(w) != w)
                            return nullptr;
                        made->window_ = std::int64_t(w);
                    } else {
                        return nullptr;
                    }
                    if (made->window_ > kRun)
                        return nullptr;
                    made->steps_.pop_back();
                    stack.pop_back();
                } else if (count != 1) {
                    return nullptr;
                }
                stack.back().real = true;
                continue;
            }
            const auto unary =
                std::find_if(std::begin(kUnary), std::end(kUnary),
                             [&](const UnaryEntry& e) { return e.handler == handler; });
            if (unary != std::end(kUnary)) {
                if (count != 1 || !need(1))
                    return nullptr;
                step.code = Code::Unary;
                step.function = unary->function;
                // sqr and sqrt have no function: told apart by the handler.
                step.op =
                    handler == machineOperation<&MathVM::fnSqrt> ? MathOp::Power : MathOp::Multiply;
                step.target = std::uint32_t(stack.size() - 1);
                stack.back().real = true;
            } else if (handler == machineOperation<&MathVM::fnMax> ||
                       handler == machineOperation<&MathVM::fnMin>) {
                if (count == 0 || !need(count))
                    return nullptr;
                step.code = Code::MaxMin;
                step.op =
                    handler == machineOperation<&MathVM::fnMax> ? MathOp::Greater : MathOp::Less;
                step.count = count;
                stack.resize(stack.size() - count + 1);
                stack.back().real = true;
                step.target = std::uint32_t(stack.size() - 1);
            } else if (handler == machineOperation<&MathVM::fnIf>) {
                if (count != 3 || !need(3))
                    return nullptr;
                // Lanes of mixed kinds are the machine's.
                if (stack[stack.size() - 1].real != stack[stack.size() - 2].real)
                    return nullptr;
                const bool real = stack.back().real;
                step.code = Code::Choose;
                stack.resize(stack.size() - 2);
                stack.back().real = real;
                step.target = std::uint32_t(stack.size() - 1);
            } else {
                return nullptr;
            }
            break;
        }
        default:
            if (isBinaryReal(op) || isComparison(op)) {
                if (!need(2))
                    return nullptr;
                step.code = isComparison(op) ? Code::Compare : Code::Binary;
                step.op = op;
                stack.pop_back();
                stack.back().real = !isComparison(op);
                step.target = std::uint32_t(stack.size() - 1);
            } else if (isConstOp(op)) {
                if (!need(1))
                    return nullptr;
                step.code = Code::Const;
                step.op = op;
                step.k = instruction.operand.realPayload();
                stack.back().real = true;
                step.target = std::uint32_t(stack.size() - 1);
            } else {
                return nullptr;
            }
            break;
        }
        made->steps_.push_back(step);
        if (made->depth_ > kMaxDepth)
            return nullptr;
    }
    // One value left, read from a channel at some point: a constant program
    // is not evaluated per sample.
    if (!ended || stack.empty() || signal != (made->signal_ != Signal::None))
        return nullptr;
    const bool readsChannel = std::any_of(made->steps_.begin(), made->steps_.end(),
                                          [](const Step& s) { return s.code == Code::Channel; });
    if (!readsChannel)
        return nullptr;
    made->intResult_ = !stack.back().real;
    made->fuseSteps();
    made->buffers_.resize(made->depth_);
    for (std::vector<double>& buffer : made->buffers_)
        buffer.resize(kRun);
    made->times_.resize(kRun);
    return made;
}

void MathBlockEvaluator::readChannel(MathProgram& program, const Step& step, double* out,
                                     std::int32_t count)
{
    SampleCursor* cursor = program.cursorOf(MathValue{MathValueKind::Channel, step.payload});
    if (!cursor) {
        std::fill(out, out + count, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    SampleCursor* timeBase = program.timeBase();
    const bool atTimeBaseIndexes =
        cursor->channel() == timeBase->channel() ||
        (isFixed(*timeBase) && isFixed(*cursor) && cursor->period() == timeBase->period());
    if (!atTimeBaseIndexes) {
        alignTimes(program, count);
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = sampleAsReal(cursor->valueAt(times_[std::size_t(i)]));
        return;
    }
    // The lane indexes of every pass, from the time base's index at its
    // first lane.
    const auto laneIndex = [&](std::int32_t i) {
        return passStarts_[std::size_t(i / kPass)] + i % kPass;
    };
    if (!cursor->conversion().isIdentity()) {
        for (std::int32_t i = 0; i < count; ++i) {
            cursor->seekIndex(laneIndex(i));
            out[i] = sampleAsReal(cursor->currentEntry());
        }
        return;
    }
    std::int32_t i = 0;
    // Plain doubles whose lane indexes follow on over the whole run: read
    // straight into the buffer.
    const bool followOn =
        passStarts_.front() >= 0 && std::all_of(passStarts_.begin(), passStarts_.end(),
                                                [&, p = std::int64_t(0)](std::int64_t s) mutable {
                                                    return s == passStarts_.front() + kPass * p++;
                                                });
    if (followOn && cursor->readsPlainDoubles()) {
        const std::size_t got =
            cursor->readDoubles(passStarts_.front(), std::size_t(count), out, nullptr);
        i = std::int32_t(std::min<std::size_t>(got, std::size_t(count)));
    }
    while (i < count) {
        const std::int64_t index = laneIndex(i);
        cursor->seekIndex(index);
        if (cursor->index() != index) {
            out[i] = sampleAsReal(cursor->currentEntry());
            ++i;
            continue;
        }
        const SampleBlock& samples = cursor->currentBlock();
        const std::size_t held = std::min(samples.count(), samples.decoded.size());
        std::size_t at = cursor->position();
        if (at >= held) {
            out[i] = sampleAsReal(cursor->currentEntry());
            ++i;
            continue;
        }
        // Up to the end of the cursor's block or of the pass, whose next
        // lane index may not follow on.
        const std::int32_t passEnd = std::min(count, (i / kPass + 1) * kPass);
        for (; i < passEnd && at < held; ++i, ++at) {
            const std::uint8_t* bytes = samples.decoded[at].data();
            if (bytes[0] == korr::TypedNumber::kDouble) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, bytes + 1, sizeof bits);
                out[i] = std::bit_cast<double>(bits);
            } else {
                out[i] = sampleAsReal(korr::TypedNumber::unpack(bytes));
            }
        }
    }
}

void MathBlockEvaluator::alignTimes(MathProgram& program, std::int32_t count)
{
    if (timesAligned_)
        return;
    timesAligned_ = true;
    SampleCursor* timeBase = program.timeBase();
    const bool fixed = isFixed(*timeBase);
    const TimeValue period = timeBase->period();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t pass = std::size_t(i / kPass);
        const std::int32_t lane = i % kPass;
        if (lane == 0)
            times_[std::size_t(i)] = passTimes_[pass];
        else if (fixed)
            times_[std::size_t(i)] = passTimes_[pass] + TimeValue(lane) * period;
        else
            times_[std::size_t(i)] = program.timeAtIndex(passStarts_[pass] + lane);
    }
}

void MathBlockEvaluator::fuseSteps()
{
    std::vector<Step> fused;
    fused.reserve(steps_.size());
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        if (step.code == Code::Binary && i + 1 < steps_.size() &&
            steps_[i + 1].code == Code::Const && steps_[i + 1].target == step.target) {
            Step both = step;
            both.code = Code::BinaryConst;
            both.constOp = steps_[i + 1].op;
            both.k = steps_[i + 1].k;
            fused.push_back(both);
            ++i;
            continue;
        }
        fused.push_back(step);
    }
    steps_.swap(fused);
}

void MathBlockEvaluator::run(MathProgram& program, std::int32_t count)
{
    timesAligned_ = false;
    for (const Step& step : steps_) {
        double* a = buffers_[step.target].data();
        switch (step.code) {
        case Code::Channel:
            readChannel(program, step, a, count);
            break;
        case Code::Fill:
            std::fill(a, a + count, step.k);
            break;
        case Code::Binary:
            binary(step.op, a, buffers_[step.target + 1].data(), count);
            break;
        case Code::BinaryConst:
            binaryThenConst(step.op, step.constOp, a, buffers_[step.target + 1].data(), step.k,
                            count);
            break;
        case Code::Compare:
            compare(step.op, a, buffers_[step.target + 1].data(), count);
            break;
        case Code::Logical: {
            const double* b = buffers_[step.target + 1].data();
            const bool and_ = step.op == MathOp::LogicalAnd;
            for (std::int32_t i = 0; i < count; ++i) {
                const bool x = truthOf(a[i], step.realTruth[0]);
                const bool y = truthOf(b[i], step.realTruth[1]);
                a[i] = (and_ ? (x && y) : (x || y)) ? 1.0 : 0.0;
            }
            break;
        }
        case Code::Negate:
            if (step.realTruth[0]) {
                for (std::int32_t i = 0; i < count; ++i)
                    a[i] = -a[i];
            } else {
                // An Int stays an Int, exact as a double and never -0.
                for (std::int32_t i = 0; i < count; ++i)
                    a[i] = 0.0 - a[i];
            }
            break;
        case Code::Not:
            for (std::int32_t i = 0; i < count; ++i)
                a[i] = truthOf(a[i], step.realTruth[0]) ? 0.0 : 1.0;
            break;
        case Code::Const:
            constOperation(step.op, a, step.k, count);
            break;
        case Code::Unary:
            if (step.function) {
                for (std::int32_t i = 0; i < count; ++i)
                    a[i] = step.function(a[i]);
            } else if (step.op == MathOp::Power) {
                for (std::int32_t i = 0; i < count; ++i)
                    a[i] = std::sqrt(a[i]);
            } else {
                for (std::int32_t i = 0; i < count; ++i)
                    a[i] = a[i] * a[i];
            }
            break;
        case Code::MaxMin: {
            // From the last argument to the first, as the machine folds.
            double* last = buffers_[step.target + step.count - 1].data();
            if (step.count > 1) {
                const bool max = step.op == MathOp::Greater;
                for (std::uint32_t k = step.count - 1; k >= 1; --k) {
                    const double* x = buffers_[step.target + k - 1].data();
                    if (max)
                        each(last, x, count, [](double m, double v) { return m > v ? m : v; });
                    else
                        each(last, x, count, [](double m, double v) { return m < v ? m : v; });
                }
                std::memcpy(a, last, std::size_t(count) * sizeof(double));
            }
            break;
        }
        case Code::Choose: {
            const double* whenTrue = buffers_[step.target + 1].data();
            const double* whenFalse = buffers_[step.target + 2].data();
            for (std::int32_t i = 0; i < count; ++i)
                a[i] = a[i] != 0.0 ? whenTrue[i] : whenFalse[i]; // NaN is true
            break;
        }
        }
    }
}

// ---- Signal programs ----

bool MathBlockEvaluator::readsAtTimeBaseIndexes(MathProgram& program) const
{
    SampleCursor* timeBase = program.timeBase();
    return std::all_of(steps_.begin(), steps_.end(), [&](const Step& step) {
        if (step.code != Code::Channel)
            return true;
        SampleCursor* cursor = program.cursorOf(MathValue{MathValueKind::Channel, step.payload});
        return cursor && (cursor->channel() == timeBase->channel() ||
                          (isFixed(*cursor) && cursor->period() == timeBase->period()));
    });
}

void MathBlockEvaluator::argumentAt(MathProgram& program, std::int64_t from, std::int32_t count)
{
    passStarts_.clear();
    passTimes_.clear();
    for (std::int32_t i = 0; i < count; i += kPass) {
        passStarts_.push_back(from + i);
        passTimes_.push_back(program.timeAtIndex(from + i));
    }
    run(program, count);
}

std::int64_t MathBlockEvaluator::evaluateSignal(MathProgram& program, std::int64_t first,
                                                std::int64_t n, double* out)
{
    SampleCursor* timeBase = program.timeBase();
    if (signal_ == Signal::None || !timeBase || n <= 0 || first < 0 || !isFixed(*timeBase) ||
        timeBase->isConstant() || timeBase->period() <= 0 || !readsAtTimeBaseIndexes(program))
        return 0;
    return signal_ == Signal::Integral ? integral(program, first, n, out)
                                       : derivative(program, first, n, out);
}

// The machine's trapezoid sum from the first sample, walked from the
// nearest place known before `first`.
std::int64_t MathBlockEvaluator::integral(MathProgram& program, std::int64_t first, std::int64_t n,
                                          double* out)
{
    const std::int64_t count = program.timeBaseCount();
    if (first >= count)
        return 0;
    n = std::min(n, count - first);
    IntegralState state;
    if (last_.next <= first)
        state = last_;
    if (auto at = checkpoints_.upper_bound(first); at != checkpoints_.begin()) {
        --at;
        if (at->second.next > state.next)
            state = at->second;
    }
    const std::int64_t end = first + n;
    const double* x = buffers_.front().data();
    while (state.next < end) {
        const std::int64_t from = state.next;
        const std::int64_t to = std::min(end, (from / kRun + 1) * kRun);
        argumentAt(program, from, std::int32_t(to - from));
        // A fixed rate: the run's times a period apart from its first one,
        // so every step after the first spans the same seconds.
        const TimeValue start = program.timeAtIndex(from);
        const auto timeAt = [&](std::int64_t k) {
            return TimeValue(std::uint64_t(start) +
                             std::uint64_t(k - from) * std::uint64_t(program.timeBase()->period()));
        };
        std::int64_t k = from;
        if (k == 0) {
            state.integral = 0.0;
        } else {
            if (start <= state.previousTime)
                throw MathVMException("Integration time ordering error.");
            state.integral = builtins::trapezoidStep(
                state.integral, builtins::secondsBetween(start, state.previousTime), x[0],
                state.previous);
        }
        state.previous = x[0];
        if (k >= first)
            out[k - first] = state.integral;
        ++k;
        if (k < to) {
            const double seconds = builtins::secondsBetween(timeAt(k), start);
            double integral = state.integral;
            double previous = state.previous;
            for (; k < to; ++k) {
                const double value = x[k - from];
                integral = builtins::trapezoidStep(integral, seconds, value, previous);
                previous = value;
                if (k >= first)
                    out[k - first] = integral;
            }
            state.integral = integral;
            state.previous = previous;
        }
        state.previousTime = timeAt(to - 1);
        state.next = to;
        if (to % kRun == 0)
            checkpoints_[to] = state;
    }
    last_ = state;
    return n;
}

// The machine's mean of the slopes from below the sample (w samples, one
// for a window of 0, fewer at the start) to w samples after it; only where
// the time base holds the whole window.
std::int64_t MathBlockEvaluator::derivative(MathProgram& program, std::int64_t first,
                                            std::int64_t n, double* out)
{
    const std::int64_t w = window_;
    const std::int64_t below = w == 0 ? 1 : w;
    const std::int64_t count = program.timeBaseCount();
    if (first + w >= count)
        return 0;
    n = std::min(n, count - w - first);
    const std::int64_t lo = std::max<std::int64_t>(0, first - below);
    const std::int64_t hi = first + n + w;
    values_.resize(std::size_t(hi - lo));
    slopes_.resize(std::size_t(hi - lo));
    for (std::int64_t from = lo; from < hi; from += kRun) {
        const auto m = std::int32_t(std::min<std::int64_t>(kRun, hi - from));
        argumentAt(program, from, m);
        std::memcpy(&values_[std::size_t(from - lo)], buffers_.front().data(),
                    std::size_t(m) * sizeof(double));
    }
    // A fixed rate: every step spans the same seconds.
    if (lo + 1 < hi) {
        const TimeValue start = program.timeAtIndex(lo);
        const auto next =
            TimeValue(std::uint64_t(start) + std::uint64_t(program.timeBase()->period()));
        const double seconds = builtins::secondsBetween(next, start);
        for (std::size_t j = 1; j < std::size_t(hi - lo); ++j)
            slopes_[j] = (values_[j] - values_[j - 1]) / seconds;
    }
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t at = first + i;
        const std::int64_t from = at < below ? 0 : at - below;
        const std::int64_t last = at + w;
        double sum = 0.0;
        for (std::int64_t k = from + 1; k <= last; ++k)
            sum = builtins::addSlope(sum, slopes_[std::size_t(k - lo)]);
        const std::int64_t steps = last - from;
        // A sum divided by 1 is the sum, bit for bit: one division a sample
        // fewer for a window of 0.
        out[i] = steps == 0 ? 0.0 : steps == 1 ? sum : sum / double(steps);
    }
    return n;
}

namespace {

// Whether the time base has sample `index`. A channel that reads plain
// doubles is asked for that one sample: a seek would fill the cursor's
// block of samples from there, in the packed form nobody reads here.
bool holdsSample(MathProgram& program, SampleCursor& timeBase, std::int64_t index)
{
    if (timeBase.readsPlainDoubles()) {
        double value = 0;
        return timeBase.readDoubles(index, 1, &value, nullptr) == 1;
    }
    return program.seekTimeBase(index) && timeBase.index() == index;
}

} // namespace

std::int64_t MathBlockEvaluator::evaluate(MathProgram& program, SampleBlock& block, std::int64_t n,
                                          const std::function<bool()>& stop)
{
    SampleCursor* timeBase = program.timeBase();
    if (!timeBase || n <= 0)
        return 0;
    const std::int64_t first = block.firstIndex;
    const bool fixed = isFixed(*timeBase);
    const std::vector<double>& result = buffers_.front();

    std::int64_t done = 0;
    while (done < n) {
        if (stop && stop())
            return -1;
        // The passes of the run, each where the machine would start one;
        // the run ends at the first pass without a time base sample.
        const auto want = std::int32_t(std::min<std::int64_t>(n - done, kRun));
        passStarts_.clear();
        passTimes_.clear();
        std::int32_t count = 0;
        if (fixed && !timeBase->isConstant()) {
            // A fixed rate holds every sample from its first to its last:
            // when the last pass has its sample, so does every pass before,
            // at its own index and time (one seek per run, not per pass).
            const std::int64_t start = first + done;
            const std::int64_t last = start + (want - 1) / kPass * kPass;
            if (start >= 0 && holdsSample(program, *timeBase, last)) {
                for (std::int64_t at = start; at <= last; at += kPass) {
                    passStarts_.push_back(at);
                    passTimes_.push_back(program.timeAtIndex(at));
                }
                count = want;
            }
        }
        while (count < want) {
            if (!program.seekTimeBase(first + done + count))
                break;
            passStarts_.push_back(std::max<std::int64_t>(timeBase->index(), 0));
            passTimes_.push_back(timeBase->currentTime());
            count = std::min(want, count + kPass);
        }
        if (count == 0)
            break;
        run(program, count);

        auto* out = block.decoded.data() + done;
        if (intResult_) {
            for (std::int32_t i = 0; i < count; ++i)
                out[i] = korr::TypedNumber::fromInt64(std::int64_t(result[std::size_t(i)])).pack();
        } else {
            static_assert(std::endian::native == std::endian::little);
            for (std::int32_t i = 0; i < count; ++i) {
                std::uint8_t* bytes = out[i].data();
                bytes[0] = std::uint8_t(korr::TypedNumber::kDouble);
                std::memcpy(bytes + 1, &result[std::size_t(i)], sizeof(double));
            }
        }
        if (!block.times.empty()) {
            for (std::int32_t i = 0; i < count; ++i)
                block.times[std::size_t(done + i)] = program.timeAtIndex(first + done + i);
        }
        done += count;
        if (count < want)
            break;
    }
    return done;
}

} // namespace lumo
