#pragma once
// The math virtual machine: a stack machine whose entries are blocks of 64
// lanes, one per sample of a run, so that one pass over a program's
// instructions computes up to 64 consecutive samples of its time base.
//
// execute runs a whole program; handlers (operators, pushes and the
// built-in functions, which are member operations of the machine) read
// their operands from the top of the stack and leave their result there:
// the first argument lies deepest, a binary operator's result replaces its
// left operand. The stack holds 32 blocks after the first run and grows by
// 32 up to 512 blocks, so at most 511 values are on it at once.
//
// Variables keep their values from one run to the next (state carried from
// sample to sample); a variable that was never assigned cannot be read.
// Layer scopes select, per lane, the layer on which channel slots are read.
//
// Every failure throws MathVMException; the run is abandoned and the
// machine stays usable (stack and variables kept). A machine is used by
// one thread at a time.
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/MathValue.h"
#include "analysis/logs/TimeValue.h"
#include "analysis/math/MathOp.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathValueBlock.h"
#include "core/foundation/values/TypedNumber.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

class SampleCursor;
struct MathLayerRecord;

class MathVM : public MathMachine, public MathReferenceResolver
{
public:
    using Handler = MathInstruction::Handler;

    static constexpr std::size_t kStackGrowth = 32;
    static constexpr std::size_t kStackLimit = 512;

    // Idle: one lane, no program.
    MathVM();
    MathVM(const MathVM&) = delete;
    MathVM& operator=(const MathVM&) = delete;
    virtual ~MathVM();

    // The handler of an opcode: the operators and the pushes one to one,
    // Units the "Unresolved Units." handler, every other opcode (Call
    // included: a call takes its function's handler) the "Unhandled
    // Instruction." handler.
    static Handler handlerFor(MathOp op);

    // Runs the program for `lanes` samples (1 to 64) from the time base's
    // current sample and copies the value of its last statement, resolved,
    // into `result` (the empty block when nothing is left on the stack).
    void execute(MathValueBlock& result, MathProgram& program, std::int32_t lanes);

    // Stores a value into one lane of a variable (the variable and its
    // block grow to hold it).
    void assignVariable(std::size_t variable, const MathValue& value, std::int32_t lane);
    // The block of a variable; null when it was never assigned.
    const MathValueBlock* variable(std::size_t variable) const;

    // ---- Stack access for handlers ----

    // Lanes of the current run.
    std::int32_t lanes() const { return lanes_; }
    // Values on the stack.
    std::size_t depth() const { return top_; }
    // The value `fromTop` places below the top (0: the top, the last
    // argument). Not checked: callers stay within depth().
    MathValueBlock& top(std::size_t fromTop = 0) { return *stack_[top_ - 1 - fromTop]; }
    // Argument `index` (0: the first) of a call with `count` arguments.
    MathValueBlock& argument(std::size_t index, std::size_t count)
    {
        return *stack_[top_ - count + index];
    }
    // The value replicated into lanes() lanes, uniform.
    void push(const MathValue& value);
    // A copy of the block.
    void pushBlock(const MathValueBlock& block);
    // A new block of lanes() lanes of Real 0, uniform, for a body to fill.
    MathValueBlock& pushNew();
    // Drops values from the top.
    void pop(std::size_t count = 1);
    void popInto(MathValueBlock& block);
    // Throws MathVMException "Stack underflow error" when fewer values are
    // on the stack.
    void requireDepth(std::size_t count) const;

    // ---- The instruction being run ----

    const MathInstruction* instruction() const { return instruction_; }
    std::size_t instructionIndex() const { return pc_; }
    // Of the current Call: its function (null when there is none) and the
    // number of arguments given.
    const MathFunction* calledFunction() const;
    std::uint32_t callArgumentCount() const;
    // The program being run; null outside a run.
    MathProgram* program() const { return program_; }

    // ---- Argument re-evaluation ----

    // Runs the instructions of a range with `lanes` lanes at the time base's
    // current position (see setPosition), leaving the values on the stack.
    // Reaching ProgramEnd fails with "Unexpected program termination".
    // False when another handler stopped the sub-run early (End).
    bool evaluateArgument(const MathRange& range, std::int32_t lanes);
    void evaluateArgumentInto(const MathRange& range, MathValueBlock& block, std::int32_t lanes);
    // Seeks the time base to a sample: lane-0 index becomes `index` and
    // lane-0 time the time base's time there. False without a time base or
    // a sample there.
    bool setPosition(std::int64_t index);
    // Puts lane 0 back where laneZeroIndex and laneZeroTime were before a
    // setPosition, the time base sought there too.
    void restorePosition(std::int64_t index, TimeValue time);
    // Push and pop a copy of every variable.
    void saveVariables();
    void restoreVariables();

    // ---- Resolution and casts (references read for the lanes of the run) ----

    void resolveReferences(MathValueBlock& block) override;
    void resolveRaw(MathValueBlock& block) override;
    void castBool(MathValueBlock& block) { lumo::castBool(block, this); }
    void castRaw(MathValueBlock& block) { lumo::castRaw(block, this); }
    void castInt(MathValueBlock& block) { lumo::castInt(block, this); }
    void castUInt(MathValueBlock& block) { lumo::castUInt(block, this); }
    void castReal(MathValueBlock& block) { lumo::castReal(block, this); }

    // ---- Lane context ----

    TimeValue laneZeroTime() const { return lane0Time_; }
    std::int64_t laneZeroIndex() const { return lane0Index_; }
    // Lane-0 index + lane.
    std::int64_t laneIndex(std::int32_t lane) const { return lane0Index_ + lane; }
    // Lane 0: lane-0 time; others the time base's time of laneIndex; 0
    // without a time base.
    TimeValue laneTime(std::int32_t lane);
    // The lane's time taken to its layer: unchanged without layer scopes;
    // by distance ("Invalid distance channel on main layer", "Invalid
    // distance channel on layer %0") or by the layer's time offset.
    TimeValue laneLayerTime(std::int32_t lane);
    // The layer's distance at laneLayerTime.
    double laneMetres(std::int32_t lane);
    // Multi-layer programs: laneLayerTime minus the layer's start; others
    // laneTime.
    TimeValue laneLayerSeconds(std::int32_t lane);
    // Multi-layer programs: laneMetres minus the layer's distance offset.
    double laneLayerMetres(std::int32_t lane);
    // The lap of the lane's layer that holds laneLayerTime; -1 without laps.
    std::int64_t laneLap(std::int32_t lane);
    TimeValue laneLapSeconds(std::int32_t lane);
    double laneLapMetres(std::int32_t lane);
    // Times and distances of the lane's lap (0 without one).
    TimeValue lapStartTime(std::int32_t lane);
    TimeValue lapEndTime(std::int32_t lane);
    double lapStartMetres(std::int32_t lane);
    double lapEndMetres(std::int32_t lane);
    // The lane's sample is the first at or after the start of its lap, or
    // lies at time 0 in lap 0.
    bool laneIsLapStart(std::int32_t lane);
    // Switches the program to the lane's layer: the innermost scope's for
    // that lane, layer 0 in a multi-layer program without scopes; nothing
    // in other programs.
    void selectLaneLayer(std::int32_t lane);
    // The layer a lane is evaluated on: the innermost scope's for that lane,
    // else 0 in a multi-layer program, else the program's current layer.
    std::int64_t laneLayer(std::int32_t lane) const;

    // The channel an argument lane names, with the program's cursor on it:
    // a Channel value's own, a ChannelSlot's on the lane's layer; any other
    // kind throws "Failure to get channel from non-channel instruction".
    SampleCursor& channelOfOperand(const MathValue& operand, std::int32_t lane);

    // Reusable vectors for the bodies (tables, filters); `which` from 0.
    std::vector<double>& scratch(std::size_t which);

    // ---- Handlers ----

    bool opUnhandled();
    bool opUnresolvedUnits();
    bool opEnd();
    bool opNegate();
    bool opLogicalNot();
    bool opBitNot();
    bool opAdd();
    bool opSubtract();
    bool opMultiply();
    bool opDivide();
    bool opShiftLeft();
    bool opShiftRight();
    bool opModulo();
    bool opPower();
    bool opBitAnd();
    bool opBitOr();
    bool opBitXor();
    bool opLogicalAnd();
    bool opLogicalOr();
    bool opEqual();
    bool opNotEqual();
    bool opGreater();
    bool opLess();
    bool opGreaterEqual();
    bool opLessEqual();
    bool opPush();
    bool opConstMultiply();
    bool opConstAdd();
    bool opConstSubtract();
    bool opConstDivide();
    bool opAssign();
    bool opAddAssign();
    bool opSubtractAssign();
    bool opMultiplyAssign();
    bool opDivideAssign();
    bool opShiftLeftAssign();
    bool opShiftRightAssign();
    bool opModuloAssign();
    bool opBitAndAssign();
    bool opBitOrAssign();
    bool opBitXorAssign();
    bool opConvertUnits();
    bool opConvertUnitsPerLayer();
    bool opLayerBegin();
    bool opLayerEnd();
    bool opProgramEnd();

    // The table query of a library function whose body is a table
    // (MathTableFunction.h): "No parameters given to lookup table query"
    // without arguments, and a failure when the arguments are not one per
    // axis.
    bool fnLookupTable();

    // ---- Built-in functions ----

#include "analysis/math/MathBuiltinDecls.inc"

private:
    struct LayerScope
    {
        std::int32_t count = 0;
        std::int64_t layers[MathValueBlock::kLanes] = {};
    };

    // The layer the lane must be switched to; false when it needs no
    // switch (no scope open in a program that is not multi-layer).
    bool scopeLayer(std::int32_t lane, std::int64_t& layer) const;
    // Runs instructions from `first` while they lie at or before `last`;
    // true when a handler stopped the run (pc_ then names it).
    bool run(std::size_t first, std::size_t last);
    void growStack();
    MathValueBlock& pushSlot();
    // The operator on the top value, or on the two top values.
    bool unary(MathOp op);
    bool binary(MathOp op);
    // A compound assignment: the variable of the left operand combined with
    // the right one.
    bool compoundAssign(MathOp op);
    // The sample of a channel for a lane, as a typed number.
    korr::TypedNumber channelSample(SampleCursor& cursor, std::int32_t lane);
    korr::TypedNumber slotSample(std::uint64_t slot, std::int32_t lane);
    // Reads the references of one lane; raw keeps integer samples.
    MathValue resolveLane(const MathValue& value, std::int32_t lane, bool raw);
    // A block whose lanes all name one channel read at the time base's own
    // indexes: its samples are consecutive entries of the cursor's blocks,
    // taken without a seek per lane. False when the block is not of that
    // form (nothing is then resolved).
    bool resolveConsecutive(MathValueBlock& block, bool raw);
    const MathValue& variableLane(std::uint64_t variable, std::int32_t lane) const;
    void restoreTimeBase();
    TimeValue layerTime(TimeValue time, std::int32_t lane);
    // The record of the lane's layer.
    MathLayerRecord& laneRecord(std::int32_t lane);
    const LogDataLap* laneLapRecord(std::int32_t lane, std::int64_t* lapIndex = nullptr);

    std::vector<std::unique_ptr<MathValueBlock>> stack_;
    std::size_t top_ = 0;
    std::vector<LayerScope> scopes_;
    TimeValue lane0Time_ = 0;
    std::int64_t lane0Index_ = 0;
    std::int32_t lanes_ = 1;
    MathProgram* program_ = nullptr;
    bool multiLayer_ = false;
    const MathInstruction* instruction_ = nullptr;
    std::size_t pc_ = 0;
    std::vector<MathValueBlock> variables_;
    std::vector<std::vector<MathValueBlock>> savedVariables_;
    std::vector<std::vector<double>> scratch_;
};

// A sample read from a channel as Real: doubles and floats as they are,
// signed codes as signed integers, other codes as unsigned ones; a missing
// sample (no value) is NaN.
MathValue realOfSample(const korr::TypedNumber& sample);

// A member operation of the VM as the operation of an instruction or a
// function record.
template <bool (MathVM::*Operation)()>
inline constexpr MathFunction::Handler
    machineOperation = static_cast<MathFunction::Handler>(Operation);

} // namespace lumo
