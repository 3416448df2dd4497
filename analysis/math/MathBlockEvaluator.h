#pragma once
// The block evaluation of plain math programs: each instruction runs over a
// run of consecutive samples at once (up to kReadRun for a read, kRun for
// a signal's argument), in buffers of doubles that are kept from run to
// run, instead of the machine's 64 lanes of tagged values per pass. Each
// channel is read once a run, however often the program pushes it; then
// every other step runs a stretch of kStretch samples at a time, so that
// its buffers stay in the first-level cache from step to step, and a read's
// results are packed stretch by stretch. The loops are written for vector
// instructions: the base ones of x86-64, or AVX2 where the processor has
// it (never fused multiply-adds, which round once for two operations).
//
// It takes the programs that only combine channels bound directly, real
// and integer constants, the arithmetic and comparison operators, the
// logical operators, the constant forms and the element-wise functions
// (sin, cos, tan, exp, ln, log10, floor, ceil, sqr, sqrt, max, min, if); a
// program with anything else (variables, units, layers, other calls) gets
// no plan and is left to the machine. The results are those of the machine
// bit for bit: the same operations in the same order on the same values,
// every channel sample read as the machine reads it (the same cursor calls
// and the same lane times, 64 lanes from the first sample of a read), and
// the same kind for every value (Real, or Int for truth values and integer
// constants). Where two NaNs meet in + or *, the left one is kept, as the
// machine's operation written out keeps it.
//
// A plan belongs to one thread at a time, with the program it was made for.
#include "analysis/logs/TimeValue.h"
#include "analysis/math/MathOp.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace lumo {

class MathProgram;
class SampleBlock;
class SampleCursor;

// While one lives, block plans compute with the vector instructions every
// x86-64 processor has, never wider ones the processor may have (a
// comparison of the two); the setting before it comes back with its end.
class BaseVectorEvaluation
{
public:
    BaseVectorEvaluation();
    ~BaseVectorEvaluation();
    BaseVectorEvaluation(const BaseVectorEvaluation&) = delete;
    BaseVectorEvaluation& operator=(const BaseVectorEvaluation&) = delete;

    static bool active();

private:
    bool previous_;
};

class MathBlockEvaluator
{
public:
    // Samples of one run: a multiple of the machine's 64 lanes.
    static constexpr std::int32_t kRun = 2048;
    // Samples of one run of a plain program's read: a multiple of kRun, so
    // that each channel is read in longer pieces.
    static constexpr std::int32_t kReadRun = 4 * kRun;
    // Samples of one stretch of a run's arithmetic.
    static constexpr std::int32_t kStretch = 256;

    // Its buffers point into one block of its own.
    MathBlockEvaluator(const MathBlockEvaluator&) = delete;
    MathBlockEvaluator& operator=(const MathBlockEvaluator&) = delete;

    // The plan of a bound program; null when it holds anything not covered.
    static std::unique_ptr<MathBlockEvaluator> plan(const MathProgram& program);

    // The plan of a bound program that is one call of integrate(x),
    // derivative(x) or derivative(x, w) with w a whole constant up to kRun,
    // x a program plan() covers; null for any other. Such a program runs in
    // order: its plan keeps where the integral got to, and the integral at
    // the start of every kRun samples it walked past.
    static std::unique_ptr<MathBlockEvaluator> planSignal(const MathProgram& program);

    // Samples first to first + n - 1 of a signal plan's program as Reals,
    // those of the machine bit for bit, for a time base at a fixed rate and
    // an argument whose channels are read at the time base's indexes. The
    // number computed from `first`: fewer where the time base ends before
    // a derivative's window, 0 where the machine has to compute them.
    // Throws as the machine does.
    std::int64_t evaluateSignal(MathProgram& program, std::int64_t first, std::int64_t n,
                                double* out);

    // Samples block.firstIndex to block.firstIndex + n - 1 into the block's
    // decoded values (and its times when it has them), run by run; stops
    // where the time base has no sample at the start of a 64-lane pass, as
    // the machine does. The number written, or -1 when `stop` answers true
    // before a run.
    std::int64_t evaluate(MathProgram& program, SampleBlock& block, std::int64_t n,
                          const std::function<bool()>& stop);

private:
    // Each step reads its operands from buffers and writes one buffer: a
    // stack position's own buffer, or one that holds a channel's samples
    // (read once per run however often the program pushes the channel) or
    // a constant (filled once, when the plan is made). A value pushed and
    // not yet changed stays where it is read from.
    enum class Code : std::uint8_t
    {
        Channel, // buffer <- the samples of the bound channel `payload`
        Binary,  // buffer <- x op y
        // buffer <- k constOp (x op y): a Binary and the Const on its
        // result, in one pass
        BinaryConst,
        // buffer <- k2 constOp (k op x): two Consts in one pass
        ConstConst,
        Compare, // buffer <- (x op y) as 0 or 1
        Logical, // buffer <- truth(x) op truth(y)
        Negate,  // buffer <- -x
        Not,     // buffer <- !truth(x)
        Const,   // buffer <- k op x
        Unary,   // buffer <- f(x)
        MaxMin,  // buffer <- x > y ? x : y, or x < y ? x : y
        // buffer <- the same of (the same of x and y) and z: two MaxMins,
        // the second on the first's result, in one pass
        MaxMin3,
        // buffer <- x op (a MaxMin3 of y, z and w), op - or /: a MaxMin3
        // and the Binary on its result as the right operand, in one pass
        BinaryMaxMin3,
        Choose, // buffer <- x != 0 ? y : z
    };

    struct Step
    {
        Code code;
        MathOp op = MathOp::Invalid;
        MathOp constOp = MathOp::Invalid;
        // Per operand, whether it is a Real rather than an Int: the truth
        // test of Logical and Not, the form of Negate.
        bool realTruth[2] = {false, false};
        std::uint32_t target = 0;
        // The buffers of x, y, z and w.
        std::uint32_t in[4] = {0, 0, 0, 0};
        std::uint64_t payload = 0;
        double k = 0;
        double k2 = 0;
        double (*function)(double) = nullptr;
        // A Unary step's VectorFunction, or -1.
        std::int8_t vector = -1;
    };

    enum class Signal : std::uint8_t
    {
        None,
        Integral,
        Derivative,
    };

    // Where an integral walk stands: the next sample, the integral and the
    // argument's value and time at the sample before it.
    struct IntegralState
    {
        std::int64_t next = 0;
        double integral = 0;
        double previous = 0;
        TimeValue previousTime = 0;
    };

    MathBlockEvaluator() = default;

    static std::unique_ptr<MathBlockEvaluator> build(const MathProgram& program, bool signal);
    // Joins a step with the one after it that works on its result: a
    // Binary or a Const with a Const after it, two folds of one max or
    // min, a three-way max or min with a - or / that takes it as its right
    // operand. Whether it joined any: joined steps may join again.
    bool fuseSteps();
    // Whether every channel the argument reads is read at the time base's
    // own indexes.
    bool readsAtTimeBaseIndexes(MathProgram& program) const;
    // The argument over samples from to from + count - 1 (count at most
    // kRun) into the result buffer.
    void argumentAt(MathProgram& program, std::int64_t from, std::int32_t count);
    std::int64_t integral(MathProgram& program, std::int64_t first, std::int64_t n, double* out);
    std::int64_t derivative(MathProgram& program, std::int64_t first, std::int64_t n, double* out);

    void readChannel(MathProgram& program, const Step& step, double* out, std::int32_t count);
    // The lane times of the run, once per run and only when a channel is
    // read by time.
    void alignTimes(MathProgram& program, std::int32_t count);
    // The channels of the run, then every other step a stretch of kStretch
    // samples at a time (its buffers stay in the first-level cache from
    // step to step); `packed`, when not null, gets the results as the
    // block's entries stretch by stretch.
    void run(MathProgram& program, std::int32_t count, std::array<std::uint8_t, 9>* packed);
    void compute(const Step& step, std::int32_t from, std::int32_t n);
    // The step over n samples of its buffers, in the processor's widest
    // vector instructions that keep each operation as it is (no fused
    // multiply-add), and in those every x86-64 processor has.
    static void computeWide(const Step& step, double* out, const double* x, const double* y,
                            const double* z, const double* w, std::int32_t n);
    static void computeNarrow(const Step& step, double* out, const double* x, const double* y,
                              const double* z, const double* w, std::int32_t n);
    static void computeBody(bool wide, const Step& step, double* out, const double* x,
                            const double* y, const double* z, const double* w, std::int32_t n);
    const double* result() const { return buffers_[result_]; }

    // Channel reads first, then the rest; firstCompute_ the first of the
    // rest.
    std::vector<Step> steps_;
    std::size_t firstCompute_ = 0;
    std::uint32_t depth_ = 0;
    std::uint32_t result_ = 0;
    bool intResult_ = false;
    // A run's values, kReadRun a buffer, in one block.
    static constexpr std::size_t kBufferPad = 72;
    static constexpr std::size_t kBufferStride = std::size_t(kReadRun) + kBufferPad;
    std::vector<double> arena_;
    std::vector<double*> buffers_;
    // The lane times of one run (lane 0 of each pass the time base's own).
    std::vector<TimeValue> times_;
    bool timesAligned_ = false;
    std::vector<std::int64_t> passStarts_;
    std::vector<TimeValue> passTimes_;

    Signal signal_ = Signal::None;
    std::int64_t window_ = 0;
    IntegralState last_;
    // By sample index, multiples of kRun only.
    std::map<std::int64_t, IntegralState> checkpoints_;
    std::vector<double> values_;
    std::vector<double> slopes_;
};

} // namespace lumo
