#include "analysis/math/MathBlockEvaluator.h"

#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathBuiltinKernels.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/MathVectorFunctions.h"
#include "core/foundation/values/TypedNumber.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace lumo {

namespace {

constexpr std::int32_t kPass = MathValueBlock::kLanes;
constexpr std::uint32_t kMaxDepth = 64;

bool isFixed(const SampleCursor& cursor)
{
    return cursor.rate().kind == LogRate::Fixed;
}

// The index on `cursor`, a cursor on the time base's channel or on one
// sampled at the time base's indexes, of the time base's sample `index`:
// one more when the cursor has the leading sample at time 0 that the time
// base, which counts the channel's own samples, has not.
std::int64_t cursorIndex(const SampleCursor& cursor, const SampleCursor& timeBase,
                         std::int64_t index)
{
    return index + (cursor.hasLeadingSample() ? 1 : 0) - (timeBase.hasLeadingSample() ? 1 : 0);
}

double sampleAsReal(const korr::TypedNumber& sample)
{
    return realOfSample(sample).realPayload();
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

// The element-wise functions of one Real argument, by their bodies: the
// transcendental ones run as vectors (MathVectorFunctions.h, as the machine
// computes them), log10, floor and ceil through the library, the square and the
// root in the loops below.
struct UnaryEntry
{
    MathFunction::Handler handler;
    double (*function)(double);
    std::int8_t vector; // a VectorFunction, or -1
};

constexpr std::int8_t vectorOf(VectorFunction f)
{
    return static_cast<std::int8_t>(f);
}

const UnaryEntry kUnary[] = {
    {machineOperation<&MathVM::fnSin>, nullptr, vectorOf(VectorFunction::Sin)},
    {machineOperation<&MathVM::fnCos>, nullptr, vectorOf(VectorFunction::Cos)},
    {machineOperation<&MathVM::fnTan>, nullptr, vectorOf(VectorFunction::Tan)},
    {machineOperation<&MathVM::fnExp>, nullptr, vectorOf(VectorFunction::Exp)},
    {machineOperation<&MathVM::fnLn>, nullptr, vectorOf(VectorFunction::Ln)},
    {machineOperation<&MathVM::fnLog10>, log10Of, -1},
    {machineOperation<&MathVM::fnFloor>, floorOf, -1},
    {machineOperation<&MathVM::fnCeil>, ceilOf, -1},
    {machineOperation<&MathVM::fnSqr>, nullptr, -1},
    {machineOperation<&MathVM::fnSqrt>, nullptr, -1},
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

// The loops below work four samples at a time, each four read before any
// is written: the target may be one of the operands, and so the compiler
// can use vector instructions for the four without checking how the
// buffers overlap. Each sample gets the same operations either way.
template <class F>
[[gnu::always_inline]] inline void map1(double* out, const double* x, std::int32_t n, F f)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double t0 = f(x[i]);
        const double t1 = f(x[i + 1]);
        const double t2 = f(x[i + 2]);
        const double t3 = f(x[i + 3]);
        out[i] = t0;
        out[i + 1] = t1;
        out[i + 2] = t2;
        out[i + 3] = t3;
    }
    for (; i < n; ++i)
        out[i] = f(x[i]);
}

template <class F>
[[gnu::always_inline]] inline void map2(double* out, const double* x, const double* y,
                                        std::int32_t n, F f)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double t0 = f(x[i], y[i]);
        const double t1 = f(x[i + 1], y[i + 1]);
        const double t2 = f(x[i + 2], y[i + 2]);
        const double t3 = f(x[i + 3], y[i + 3]);
        out[i] = t0;
        out[i + 1] = t1;
        out[i + 2] = t2;
        out[i + 3] = t3;
    }
    for (; i < n; ++i)
        out[i] = f(x[i], y[i]);
}

template <class F>
[[gnu::always_inline]] inline void map3(double* out, const double* x, const double* y,
                                        const double* z, std::int32_t n, F f)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double t0 = f(x[i], y[i], z[i]);
        const double t1 = f(x[i + 1], y[i + 1], z[i + 1]);
        const double t2 = f(x[i + 2], y[i + 2], z[i + 2]);
        const double t3 = f(x[i + 3], y[i + 3], z[i + 3]);
        out[i] = t0;
        out[i + 1] = t1;
        out[i + 2] = t2;
        out[i + 3] = t3;
    }
    for (; i < n; ++i)
        out[i] = f(x[i], y[i], z[i]);
}

template <class F>
[[gnu::always_inline]] inline void map4(double* out, const double* x, const double* y,
                                        const double* z, const double* w, std::int32_t n, F f)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double t0 = f(x[i], y[i], z[i], w[i]);
        const double t1 = f(x[i + 1], y[i + 1], z[i + 1], w[i + 1]);
        const double t2 = f(x[i + 2], y[i + 2], z[i + 2], w[i + 2]);
        const double t3 = f(x[i + 3], y[i + 3], z[i + 3], w[i + 3]);
        out[i] = t0;
        out[i + 1] = t1;
        out[i + 2] = t2;
        out[i + 3] = t3;
    }
    for (; i < n; ++i)
        out[i] = f(x[i], y[i], z[i], w[i]);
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
[[gnu::always_inline]] inline bool withBinary(MathOp op, F&& f)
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

// f(x, y) for the comparison op, as 1 or 0.
template <class F>
[[gnu::always_inline]] inline bool withCompare(MathOp op, F&& f)
{
    switch (op) {
    case MathOp::Equal:
        f([](double x, double y) { return x == y ? 1.0 : 0.0; });
        return true;
    case MathOp::NotEqual:
        f([](double x, double y) { return x != y ? 1.0 : 0.0; });
        return true;
    case MathOp::Greater:
        f([](double x, double y) { return x > y ? 1.0 : 0.0; });
        return true;
    case MathOp::Less:
        f([](double x, double y) { return x < y ? 1.0 : 0.0; });
        return true;
    case MathOp::GreaterEqual:
        f([](double x, double y) { return x >= y ? 1.0 : 0.0; });
        return true;
    case MathOp::LessEqual:
        f([](double x, double y) { return x <= y ? 1.0 : 0.0; });
        return true;
    default:
        return false;
    }
}

// The constant forms, k op x.
template <class F>
[[gnu::always_inline]] inline bool withConst(MathOp op, F&& f)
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

// Square roots, two at a time where the processor has the instruction: a
// correctly rounded root is the same double however it is computed, and
// a negative or NaN argument gets the NaN the one-at-a-time instruction
// gives (the library function returns that instruction's result too).
[[gnu::always_inline]] inline void squareRoots(double* out, const double* x, std::int32_t n)
{
    std::int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(out + i, _mm_sqrt_pd(_mm_loadu_pd(x + i)));
#endif
    for (; i < n; ++i)
        out[i] = std::sqrt(x[i]);
}

// + and * over buffers, with a constant form on each result or none.
// The compiler takes both as commutative and may put either operand first
// in the instruction, and of two NaNs the instruction keeps the first one:
// so the instructions are written out here, the left operand first, as
// the machine's one-at-a-time operation runs them.
enum class Post : std::uint8_t
{
    None,
    Multiply,
    Add,
    Subtract,
    Divide,
};

#if defined(__x86_64__) && defined(__GNUC__)

template <bool Multiply, Post P>
void orderedBase(double* out, const double* x, const double* y, std::int32_t n, double k)
{
    const __m128d kk = _mm_set1_pd(k);
    const auto post = [&](__m128d r) {
        if constexpr (P == Post::Multiply)
            return _mm_mul_pd(kk, r);
        else if constexpr (P == Post::Add)
            return _mm_add_pd(kk, r);
        else if constexpr (P == Post::Subtract)
            return _mm_sub_pd(kk, r);
        else if constexpr (P == Post::Divide)
            return _mm_div_pd(kk, r);
        else
            return r;
    };
    std::int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        __m128d a = _mm_loadu_pd(x + i);
        const __m128d b = _mm_loadu_pd(y + i);
        if constexpr (Multiply)
            asm("mulpd %1, %0" : "+x"(a) : "x"(b));
        else
            asm("addpd %1, %0" : "+x"(a) : "x"(b));
        _mm_storeu_pd(out + i, post(a));
    }
    for (; i < n; ++i) {
        __m128d a = _mm_load_sd(x + i);
        const __m128d b = _mm_load_sd(y + i);
        if constexpr (Multiply)
            asm("mulsd %1, %0" : "+x"(a) : "x"(b));
        else
            asm("addsd %1, %0" : "+x"(a) : "x"(b));
        _mm_store_sd(out + i, post(a));
    }
}

template <bool Multiply, Post P>
[[gnu::target("avx2")]] void orderedWide(double* out, const double* x, const double* y,
                                         std::int32_t n, double k)
{
    const __m256d kk = _mm256_set1_pd(k);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d a = _mm256_loadu_pd(x + i);
        const __m256d b = _mm256_loadu_pd(y + i);
        __m256d r;
        if constexpr (Multiply)
            asm("vmulpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
        else
            asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
        if constexpr (P == Post::Multiply)
            r = _mm256_mul_pd(kk, r);
        else if constexpr (P == Post::Add)
            r = _mm256_add_pd(kk, r);
        else if constexpr (P == Post::Subtract)
            r = _mm256_sub_pd(kk, r);
        else if constexpr (P == Post::Divide)
            r = _mm256_div_pd(kk, r);
        _mm256_storeu_pd(out + i, r);
    }
    // The rest one at a time, in the same encoding: the base function's
    // older one would wait for the wide registers' upper halves.
    const __m128d k1 = _mm_set_sd(k);
    for (; i < n; ++i) {
        const __m128d a = _mm_load_sd(x + i);
        const __m128d b = _mm_load_sd(y + i);
        __m128d r;
        if constexpr (Multiply)
            asm("vmulsd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
        else
            asm("vaddsd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
        if constexpr (P == Post::Multiply)
            r = _mm_mul_sd(k1, r);
        else if constexpr (P == Post::Add)
            r = _mm_add_sd(k1, r);
        else if constexpr (P == Post::Subtract)
            r = _mm_sub_sd(k1, r);
        else if constexpr (P == Post::Divide)
            r = _mm_div_sd(k1, r);
        _mm_store_sd(out + i, r);
    }
}

#else

template <bool Multiply, Post P>
void orderedBase(double* out, const double* x, const double* y, std::int32_t n, double k)
{
    for (std::int32_t i = 0; i < n; ++i) {
        double r = Multiply ? x[i] * y[i] : x[i] + y[i];
        if constexpr (P == Post::Multiply)
            r = k * r;
        else if constexpr (P == Post::Add)
            r = k + r;
        else if constexpr (P == Post::Subtract)
            r = k - r;
        else if constexpr (P == Post::Divide)
            r = k / r;
        out[i] = r;
    }
}

template <bool Multiply, Post P>
void orderedWide(double* out, const double* x, const double* y, std::int32_t n, double k)
{
    orderedBase<Multiply, P>(out, x, y, n, k);
}

#endif

template <bool Multiply, Post P>
void ordered(bool wide, double* out, const double* x, const double* y, std::int32_t n, double k)
{
    if (wide)
        orderedWide<Multiply, P>(out, x, y, n, k);
    else
        orderedBase<Multiply, P>(out, x, y, n, k);
}

// x op y, then k constOp on it unless constOp is Invalid; false for an op
// other than + and *.
bool orderedStep(bool wide, MathOp op, MathOp constOp, double* out, const double* x,
                 const double* y, std::int32_t n, double k)
{
    if (op != MathOp::Add && op != MathOp::Multiply)
        return false;
    const bool multiply = op == MathOp::Multiply;
    const auto run = [&](auto post) {
        constexpr Post P = decltype(post)::value;
        if (multiply)
            ordered<true, P>(wide, out, x, y, n, k);
        else
            ordered<false, P>(wide, out, x, y, n, k);
    };
    switch (constOp) {
    case MathOp::ConstMultiply:
        run(std::integral_constant<Post, Post::Multiply>{});
        return true;
    case MathOp::ConstAdd:
        run(std::integral_constant<Post, Post::Add>{});
        return true;
    case MathOp::ConstSubtract:
        run(std::integral_constant<Post, Post::Subtract>{});
        return true;
    case MathOp::ConstDivide:
        run(std::integral_constant<Post, Post::Divide>{});
        return true;
    default:
        run(std::integral_constant<Post, Post::None>{});
        return true;
    }
}

// Buffers of values pushed unchanged (channels, constants) while planning:
// numbered after the stack's own once the plan knows its depth.
constexpr std::uint32_t kSourceBuffer = 0x8000'0000u;

// One value of the planning stack: its kind and the buffer that holds it.
struct Planned
{
    bool real = true;
    std::uint32_t buffer = 0;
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
    // The channels read (by payload) and the constants, in the order of
    // their source buffers.
    struct Source
    {
        bool channel = false;
        std::uint64_t payload = 0;
        double k = 0;
    };
    std::vector<Source> sources;
    const auto need = [&](std::size_t count) { return stack.size() >= count; };
    const auto pushSource = [&](bool real, std::uint32_t source) {
        stack.push_back({real, kSourceBuffer | source});
        made->depth_ = std::max<std::uint32_t>(made->depth_, std::uint32_t(stack.size()));
    };
    // The stack position `back` from the top (0 the top one) and the buffer
    // that holds its value.
    const auto position = [&](std::size_t back) { return std::uint32_t(stack.size() - 1 - back); };
    const auto buffer = [&](std::size_t back) { return stack[stack.size() - 1 - back].buffer; };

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
            sources.push_back({false, 0, instruction.operand.realPayload()});
            pushSource(true, std::uint32_t(sources.size() - 1));
            continue;
        case MathOp::PushInt: {
            // Held exactly as a double, or left to the machine.
            const std::int64_t value = instruction.operand.intPayload();
            if (value < -(std::int64_t(1) << 53) || value > (std::int64_t(1) << 53))
                return nullptr;
            sources.push_back({false, 0, double(value)});
            pushSource(false, std::uint32_t(sources.size() - 1));
            continue;
        }
        case MathOp::PushChannel: {
            // Read once a run, however often the program pushes it.
            const std::uint64_t payload = instruction.operand.payload;
            const auto read = std::find_if(sources.begin(), sources.end(), [&](const Source& s) {
                return s.channel && s.payload == payload;
            });
            if (read != sources.end()) {
                pushSource(true, std::uint32_t(read - sources.begin()));
                continue;
            }
            sources.push_back({true, payload, 0});
            pushSource(true, std::uint32_t(sources.size() - 1));
            step.code = Code::Channel;
            step.payload = payload;
            step.target = stack.back().buffer;
            break;
        }
        case MathOp::Negate:
            if (!need(1))
                return nullptr;
            step.code = Code::Negate;
            step.realTruth[0] = stack.back().real;
            step.in[0] = buffer(0);
            step.target = position(0);
            break;
        case MathOp::LogicalNot:
            if (!need(1))
                return nullptr;
            step.code = Code::Not;
            step.realTruth[0] = stack.back().real;
            step.in[0] = buffer(0);
            step.target = position(0);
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
            step.in[0] = buffer(1);
            step.in[1] = buffer(0);
            stack.pop_back();
            stack.back().real = false;
            step.target = position(0);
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
                    if (!derivative)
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
                    // The window's constant is no value of the argument.
                    sources.pop_back();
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
                step.vector = unary->vector;
                // sqr and sqrt have neither: told apart by the handler.
                step.op =
                    handler == machineOperation<&MathVM::fnSqrt> ? MathOp::Power : MathOp::Multiply;
                step.in[0] = buffer(0);
                step.target = position(0);
                stack.back().real = true;
            } else if (handler == machineOperation<&MathVM::fnMax> ||
                       handler == machineOperation<&MathVM::fnMin>) {
                if (count == 0 || !need(count))
                    return nullptr;
                // From the last argument to the first, as the machine folds;
                // the folds before the last one into the last argument's
                // own position, the last one into the first's.
                const MathOp fold =
                    handler == machineOperation<&MathVM::fnMax> ? MathOp::Greater : MathOp::Less;
                std::uint32_t folded = buffer(0);
                for (std::uint32_t k = count - 1; k >= 1; --k) {
                    Step each;
                    each.code = Code::MaxMin;
                    each.op = fold;
                    each.in[0] = folded;
                    each.in[1] = buffer(count - k);
                    each.target = k == 1 ? position(count - 1) : position(0);
                    folded = each.target;
                    made->steps_.push_back(each);
                }
                stack.resize(stack.size() - count + 1);
                stack.back() = {true, folded};
                continue;
            } else if (handler == machineOperation<&MathVM::fnIf>) {
                if (count != 3 || !need(3))
                    return nullptr;
                // Lanes of mixed kinds are the machine's.
                if (stack[stack.size() - 1].real != stack[stack.size() - 2].real)
                    return nullptr;
                const bool real = stack.back().real;
                step.code = Code::Choose;
                step.in[0] = buffer(2);
                step.in[1] = buffer(1);
                step.in[2] = buffer(0);
                stack.resize(stack.size() - 2);
                stack.back().real = real;
                step.target = position(0);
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
                step.in[0] = buffer(1);
                step.in[1] = buffer(0);
                stack.pop_back();
                stack.back().real = !isComparison(op);
                step.target = position(0);
            } else if (isConstOp(op)) {
                if (!need(1))
                    return nullptr;
                step.code = Code::Const;
                step.op = op;
                step.k = instruction.operand.realPayload();
                step.in[0] = buffer(0);
                stack.back().real = true;
                step.target = position(0);
            } else {
                return nullptr;
            }
            break;
        }
        // The step's value is in its target's own buffer now.
        if (step.code != Code::Channel)
            stack.back().buffer = step.target;
        made->steps_.push_back(step);
        if (made->depth_ > kMaxDepth)
            return nullptr;
    }
    // One value left, read from a channel at some point: a constant program
    // is not evaluated per sample.
    if (!ended || stack.empty() || signal != (made->signal_ != Signal::None))
        return nullptr;
    const bool readsChannel =
        std::any_of(sources.begin(), sources.end(), [](const Source& s) { return s.channel; });
    if (!readsChannel)
        return nullptr;
    made->intResult_ = !stack.back().real;

    // The source buffers after the stack's own; the channel reads first.
    const auto resolve = [&](std::uint32_t& b) {
        if (b & kSourceBuffer)
            b = made->depth_ + (b & ~kSourceBuffer);
    };
    for (Step& step : made->steps_) {
        resolve(step.target);
        for (std::uint32_t& b : step.in)
            resolve(b);
    }
    made->result_ = stack.back().buffer;
    resolve(made->result_);
    made->firstCompute_ =
        std::size_t(std::stable_partition(made->steps_.begin(), made->steps_.end(),
                                          [](const Step& s) { return s.code == Code::Channel; }) -
                    made->steps_.begin());
    while (made->fuseSteps()) {
    }
    // All buffers in one block, each kBufferPad doubles after the one
    // before: buffers a whole number of pages apart would meet in the same
    // cache sets, and a store to one would seem to the processor to hit a
    // load from another at the same offset.
    const std::size_t count = made->depth_ + sources.size();
    made->arena_.assign(count * kBufferStride, 0.0);
    made->buffers_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        made->buffers_[i] = made->arena_.data() + i * kBufferStride;
        if (i >= made->depth_ && !sources[i - made->depth_].channel)
            std::fill_n(made->buffers_[i], kReadRun, sources[i - made->depth_].k);
    }
    made->times_.resize(kReadRun);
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
    // The lane indexes of every pass on the cursor, from the time base's
    // index at its first lane.
    const auto laneIndex = [&](std::int32_t i) {
        return cursorIndex(*cursor, *timeBase, passStarts_[std::size_t(i / kPass)] + i % kPass);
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
        const std::size_t got = cursor->readDoubles(laneIndex(0), std::size_t(count), out, nullptr);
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

bool MathBlockEvaluator::fuseSteps()
{
    std::vector<Step> fused;
    fused.reserve(steps_.size());
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        if (i < firstCompute_ || i + 1 == steps_.size()) {
            fused.push_back(step);
            continue;
        }
        // The next step, when it writes where this one does and reads its
        // result: the value between the two is never stored.
        const Step& next = steps_[i + 1];
        // Two folds of one max or min: the first into the last argument's
        // position, which is popped after the second.
        if (step.code == Code::MaxMin && next.code == Code::MaxMin && next.op == step.op &&
            next.in[0] == step.target && next.in[1] != step.target && step.target > next.target) {
            Step both = step;
            both.code = Code::MaxMin3;
            both.in[2] = next.in[1];
            both.target = next.target;
            fused.push_back(both);
            ++i;
            continue;
        }
        // A MaxMin3 into the position above the next step's target, that
        // step a - or / taking it as its right operand: the position is
        // popped there, so nothing reads it after.
        if (step.code == Code::MaxMin3 && next.code == Code::Binary &&
            (next.op == MathOp::Subtract || next.op == MathOp::Divide) &&
            next.in[1] == step.target && next.in[0] != step.target &&
            step.target == next.target + 1) {
            Step both = next;
            both.code = Code::BinaryMaxMin3;
            both.constOp = step.op;
            both.in[1] = step.in[0];
            both.in[2] = step.in[1];
            both.in[3] = step.in[2];
            fused.push_back(both);
            ++i;
            continue;
        }
        const bool onResult = next.target == step.target && next.in[0] == step.target;
        Step both = step;
        if (!onResult) {
            fused.push_back(step);
            continue;
        }
        if (next.code == Code::Const && (step.code == Code::Binary || step.code == Code::Const)) {
            both.code = step.code == Code::Binary ? Code::BinaryConst : Code::ConstConst;
            both.constOp = next.op;
            (step.code == Code::Binary ? both.k : both.k2) = next.k;
        } else {
            fused.push_back(step);
            continue;
        }
        both.target = next.target;
        fused.push_back(both);
        ++i;
    }
    const bool joined = fused.size() < steps_.size();
    steps_.swap(fused);
    return joined;
}

namespace {

std::atomic<bool> baseVectorsOnly{false};

} // namespace

BaseVectorEvaluation::BaseVectorEvaluation()
    : previous_(baseVectorsOnly.exchange(true, std::memory_order_acq_rel))
{}

BaseVectorEvaluation::~BaseVectorEvaluation()
{
    baseVectorsOnly.store(previous_, std::memory_order_release);
}

bool BaseVectorEvaluation::active()
{
    return baseVectorsOnly.load(std::memory_order_acquire);
}

namespace {

// Whether the processor has AVX2: its 256-bit instructions do four of the
// same operations at once, each rounded as one at a time would be.
bool hasWideVectors()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

} // namespace

void MathBlockEvaluator::compute(const Step& step, std::int32_t from, std::int32_t n)
{
    double* out = buffers_[step.target] + from;
    const double* x = buffers_[step.in[0]] + from;
    const double* y = buffers_[step.in[1]] + from;
    const double* z = buffers_[step.in[2]] + from;
    const double* w = buffers_[step.in[3]] + from;
    if (hasWideVectors() && !BaseVectorEvaluation::active())
        computeWide(step, out, x, y, z, w, n);
    else
        computeNarrow(step, out, x, y, z, w, n);
}

// The visitors of computeBody's operators are inlined too, so that their
// loops are compiled for the instructions of the function they are in.
#define KORR_INLINE __attribute__((always_inline))

// The same body compiled twice: for AVX2 (without FMA, so that a multiply
// and an add stay two roundings), and for the base instruction set.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]]
#endif
void MathBlockEvaluator::computeWide(const Step& step, double* out, const double* x,
                                     const double* y, const double* z, const double* w, std::int32_t n)
{
    computeBody(true, step, out, x, y, z, w, n);
}

void MathBlockEvaluator::computeNarrow(const Step& step, double* out, const double* x,
                                       const double* y, const double* z, const double* w,
                                       std::int32_t n)
{
    computeBody(false, step, out, x, y, z, w, n);
}

[[gnu::always_inline]] inline void MathBlockEvaluator::computeBody(bool wide, const Step& step,
                                                                   double* out, const double* x,
                                                                   const double* y, const double* z,
                                                                   const double* w, std::int32_t n)
{
    switch (step.code) {
    case Code::Channel:
        break;
    case Code::Binary:
        if (!orderedStep(wide, step.op, MathOp::Invalid, out, x, y, n, 0.0))
            withBinary(step.op, [&](auto f) KORR_INLINE { map2(out, x, y, n, f); });
        break;
    case Code::BinaryConst:
        if (orderedStep(wide, step.op, step.constOp, out, x, y, n, step.k))
            break;
        withBinary(step.op, [&](auto f) KORR_INLINE {
            withConst(step.constOp, [&](auto g) KORR_INLINE {
                const double k = step.k;
                map2(out, x, y, n, [&](double u, double v) { return g(k, f(u, v)); });
            });
        });
        break;
    case Code::ConstConst:
        withConst(step.op, [&](auto f) KORR_INLINE {
            withConst(step.constOp, [&](auto g) KORR_INLINE {
                const double k = step.k;
                const double k2 = step.k2;
                map1(out, x, n, [&](double u) { return g(k2, f(k, u)); });
            });
        });
        break;
    case Code::Compare:
        withCompare(step.op, [&](auto f) KORR_INLINE { map2(out, x, y, n, f); });
        break;
    case Code::Logical: {
        const bool and_ = step.op == MathOp::LogicalAnd;
        const bool realX = step.realTruth[0];
        const bool realY = step.realTruth[1];
        for (std::int32_t i = 0; i < n; ++i) {
            const bool p = truthOf(x[i], realX);
            const bool q = truthOf(y[i], realY);
            out[i] = (and_ ? (p && q) : (p || q)) ? 1.0 : 0.0;
        }
        break;
    }
    case Code::Negate:
        if (step.realTruth[0])
            map1(out, x, n, [](double u) { return -u; });
        else // An Int stays an Int, exact as a double and never -0.
            map1(out, x, n, [](double u) { return 0.0 - u; });
        break;
    case Code::Not:
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = truthOf(x[i], step.realTruth[0]) ? 0.0 : 1.0;
        break;
    case Code::Const:
        withConst(step.op, [&](auto f) KORR_INLINE {
            const double k = step.k;
            map1(out, x, n, [&](double u) { return f(k, u); });
        });
        break;
    case Code::Unary:
        // The transcendental functions in the processor's widest vectors,
        // whatever the plan's own instructions: the bits are the machine's.
        if (step.vector >= 0) {
            applyVectorFunction(static_cast<VectorFunction>(step.vector), out, x, n);
        } else if (step.function) {
            for (std::int32_t i = 0; i < n; ++i)
                out[i] = step.function(x[i]);
        } else if (step.op == MathOp::Power) {
            squareRoots(out, x, n);
        } else {
            map1(out, x, n, [](double u) { return u * u; });
        }
        break;
    case Code::MaxMin:
        if (step.op == MathOp::Greater)
            map2(out, x, y, n, [](double m, double v) { return m > v ? m : v; });
        else
            map2(out, x, y, n, [](double m, double v) { return m < v ? m : v; });
        break;
    case Code::MaxMin3: {
        if (step.op == MathOp::Greater)
            map3(out, x, y, z, n, [](double u, double v, double t) {
                const double m = u > v ? u : v;
                return m > t ? m : t;
            });
        else
            map3(out, x, y, z, n, [](double u, double v, double t) {
                const double m = u < v ? u : v;
                return m < t ? m : t;
            });
        break;
    }
    case Code::BinaryMaxMin3: {
        const auto fold = [&](auto f) KORR_INLINE {
            if (step.op == MathOp::Subtract)
                map4(out, x, y, z, w, n,
                     [&](double u, double a, double b, double c) { return u - f(a, b, c); });
            else
                map4(out, x, y, z, w, n, [&](double u, double a, double b, double c) {
                    return DivideOf{}(u, f(a, b, c));
                });
        };
        if (step.constOp == MathOp::Greater)
            fold([](double u, double v, double t) {
                const double m = u > v ? u : v;
                return m > t ? m : t;
            });
        else
            fold([](double u, double v, double t) {
                const double m = u < v ? u : v;
                return m < t ? m : t;
            });
        break;
    }
    case Code::Choose:
        // Both values read for every sample: a choice without a branch.
        map3(out, x, y, z, n,
             [](double c, double t, double f) { return c != 0.0 ? t : f; }); // NaN is true
        break;
    }
}

void MathBlockEvaluator::run(MathProgram& program, std::int32_t count,
                             std::array<std::uint8_t, 9>* packed)
{
    timesAligned_ = false;
    for (std::size_t s = 0; s < firstCompute_; ++s)
        readChannel(program, steps_[s], buffers_[steps_[s].target], count);
    const double* values = result();
    for (std::int32_t from = 0; from < count; from += kStretch) {
        const std::int32_t n = std::min(kStretch, count - from);
        for (std::size_t s = firstCompute_; s < steps_.size(); ++s)
            compute(steps_[s], from, n);
        if (!packed)
            continue;
        std::array<std::uint8_t, 9>* out = packed + from;
        if (intResult_) {
            for (std::int32_t i = 0; i < n; ++i)
                out[i] = korr::TypedNumber::fromInt64(std::int64_t(values[from + i])).pack();
        } else {
            static_assert(std::endian::native == std::endian::little);
            for (std::int32_t i = 0; i < n; ++i) {
                std::uint8_t* bytes = out[i].data();
                bytes[0] = std::uint8_t(korr::TypedNumber::kDouble);
                std::memcpy(bytes + 1, &values[from + i], sizeof(double));
            }
        }
    }
}

#undef KORR_INLINE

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
    run(program, count, nullptr);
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
    const double* x = result();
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
        std::memcpy(&values_[std::size_t(from - lo)], result(), std::size_t(m) * sizeof(double));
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

    std::int64_t done = 0;
    while (done < n) {
        if (stop && stop())
            return -1;
        // The passes of the run, each where the machine would start one;
        // the run ends at the first pass without a time base sample.
        const auto want = std::int32_t(std::min<std::int64_t>(n - done, kReadRun));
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
        run(program, count, block.decoded.data() + done);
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
