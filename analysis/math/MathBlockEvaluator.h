#pragma once
// The block evaluation of plain math programs: each instruction runs over a
// run of up to kRun consecutive samples at once, in buffers of doubles that
// are kept from run to run, instead of the machine's 64 lanes of tagged
// values per pass.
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
// constants).
//
// A plan belongs to one thread at a time, with the program it was made for.
#include "analysis/logs/TimeValue.h"
#include "analysis/math/MathOp.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace lumo {

class MathProgram;
class SampleBlock;
class SampleCursor;

class MathBlockEvaluator
{
public:
    // Samples of one run: a multiple of the machine's 64 lanes.
    static constexpr std::int32_t kRun = 2048;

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
    enum class Code : std::uint8_t
    {
        Channel, // buffer <- the samples of the bound channel `payload`
        Fill,    // buffer <- k
        Binary,  // buffer <- buffer op buffer+1
        // buffer <- k constOp (buffer op buffer+1): a Binary and the Const
        // on its result, in one pass
        BinaryConst,
        Compare, // buffer <- (buffer op buffer+1) as 0 or 1
        Logical, // buffer <- truth(buffer) op truth(buffer+1)
        Negate,  // buffer <- -buffer
        Not,     // buffer <- !truth(buffer)
        Const,   // buffer <- k op buffer
        Unary,   // buffer <- f(buffer)
        MaxMin,  // buffer <- max or min of `count` buffers, from the last
        Choose,  // buffer <- buffer != 0 ? buffer+1 : buffer+2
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
        std::uint32_t count = 0;
        std::uint64_t payload = 0;
        double k = 0;
        double (*function)(double) = nullptr;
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
    // Joins each Binary with the Const on its result that follows it.
    void fuseSteps();
    // Whether every channel the argument reads is read at the time base's
    // own indexes.
    bool readsAtTimeBaseIndexes(MathProgram& program) const;
    // The argument over samples from to from + count - 1 (count at most
    // kRun) into the first buffer.
    void argumentAt(MathProgram& program, std::int64_t from, std::int32_t count);
    std::int64_t integral(MathProgram& program, std::int64_t first, std::int64_t n, double* out);
    std::int64_t derivative(MathProgram& program, std::int64_t first, std::int64_t n, double* out);

    void readChannel(MathProgram& program, const Step& step, double* out, std::int32_t count);
    // The lane times of the run, once per run and only when a channel is
    // read by time.
    void alignTimes(MathProgram& program, std::int32_t count);
    void run(MathProgram& program, std::int32_t count);

    std::vector<Step> steps_;
    std::uint32_t depth_ = 0;
    bool intResult_ = false;
    std::vector<std::vector<double>> buffers_;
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
