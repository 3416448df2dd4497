/*
 * Runs a compiled program as a stack machine whose slots are blocks of lanes, so that one
 * instruction works on several samples of the time base at once. execute sets up the lane context
 * and lets run walk the instructions; handlers take their operands from the top of the stack and
 * leave the answer there. Channels and variables are pushed as references and read late, through
 * the program's cursors and the layer selected for the lane. evaluateArgument re-enters run for a
 * part of the program and puts the context back afterwards. Variables outlast a run, while the
 * stack and the layer scopes start empty.
 */
#include "analysis/math/MathVM.h"

#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogRate.h"
#include "analysis/math/MathArithmetic.h"
#include "analysis/math/MathVMException.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

// A request for 0 or fewer lanes runs with one, and a request above kLanes is cut to kLanes, the
// size of a block.
std::int32_t clampLanes(std::int32_t lanes)
{
    return std::clamp<std::int32_t>(lanes, 1, MathValueBlock::kLanes);
}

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
    // Sample 4 of the time base is index 5 on a cursor that alone has the leading sample, 3 when
    // the time base alone has it, and 4 when both or neither do.
    return index + (cursor.hasLeadingSample() ? 1 : 0) - (timeBase.hasLeadingSample() ? 1 : 0);
}

// The value type code of a channel's samples: 0 when they carry their own.
std::uint32_t valueTypeCode(const SampleCursor& cursor)
{
    // Without a channel or a description the code is 0, which rawOfSample answers with a Real.
    if (!cursor.channel())
        return 0;
    const LogChannelInfoPtr description = cursor.channel()->description();
    return description ? std::uint32_t(description->rawField.raw_type) : 0;
}

// A sample read raw, by the channel's value type code: UInt for unsigned
// 64-bit channels, Real for floating ones and for samples that carry their
// own type, Int for every other integer channel (floating samples
// truncated).
MathValue rawOfSample(const korr::TypedNumber& sample, std::uint32_t code)
{
    // An unset sample goes this way whatever the channel's code is, and so becomes NaN; an integer
    // kind could not express the gap.
    if (code == 0 || code == korr::TypedNumber::kDouble || code == korr::TypedNumber::kFloat ||
        !sample.isSet())
        return realOfSample(sample);
    const bool floating = sample.isFloating();
    if (code == 8)
        return MathValue::ofUInt(floating ? realToUInt(realOfSample(sample).realPayload())
                                          : sample.value);
    // Integer samples keep their 64 bits as they are. Going through double would round values
    // beyond 2^53.
    return floating ? MathValue::ofInt(realToInt(realOfSample(sample).realPayload()))
                    : MathValue{MathValueKind::Int, sample.value};
}

[[noreturn]] void fail(const char* message)
{
    throw MathVMException(message);
}

} // namespace

// Turns the stored bits of a sample into a double according to the sample's own type, not the
// channel's. An unset sample gives NaN.
MathValue realOfSample(const korr::TypedNumber& sample)
{
    if (!sample.isSet())
        return MathValue::ofReal(std::numeric_limits<double>::quiet_NaN());
    // The type code is in the low 8 bits; higher bits of the type must not take part in the
    // comparisons below.
    const std::uint32_t code = sample.type & 0xFF;
    if (code == korr::TypedNumber::kDouble)
        return MathValue::ofReal(std::bit_cast<double>(sample.value));
    // A float sits in the low 32 bits of the value, so the value is narrowed before its bits are
    // reinterpreted.
    if (code == korr::TypedNumber::kFloat)
        return MathValue::ofReal(std::bit_cast<float>(std::uint32_t(sample.value)));
    // The sign bit of the code decides how the same bits are read: with all 64 bits set the sample
    // is -1 here and about 1.8e19 below.
    if ((code & korr::TypedNumber::kSigned) != 0)
        return MathValue::ofReal(static_cast<double>(std::int64_t(sample.value)));
    return MathValue::ofReal(static_cast<double>(sample.value));
}

MathVM::MathVM() = default;
MathVM::~MathVM() = default;

// ---- Dispatch ----

MathVM::Handler MathVM::handlerFor(MathOp op)
{
    // Choosing a handler does not fail. An opcode without a case, MathOp::Call among them, gets
    // opUnhandled, which throws when the instruction is run.
    switch (op) {
    case MathOp::End:
        return machineOperation<&MathVM::opEnd>;
    case MathOp::Negate:
        return machineOperation<&MathVM::opNegate>;
    case MathOp::LogicalNot:
        return machineOperation<&MathVM::opLogicalNot>;
    case MathOp::BitNot:
        return machineOperation<&MathVM::opBitNot>;
    case MathOp::Add:
        return machineOperation<&MathVM::opAdd>;
    case MathOp::Subtract:
        return machineOperation<&MathVM::opSubtract>;
    case MathOp::Multiply:
        return machineOperation<&MathVM::opMultiply>;
    case MathOp::Divide:
        return machineOperation<&MathVM::opDivide>;
    case MathOp::ShiftLeft:
        return machineOperation<&MathVM::opShiftLeft>;
    case MathOp::ShiftRight:
        return machineOperation<&MathVM::opShiftRight>;
    case MathOp::Modulo:
        return machineOperation<&MathVM::opModulo>;
    case MathOp::Power:
        return machineOperation<&MathVM::opPower>;
    case MathOp::BitAnd:
        return machineOperation<&MathVM::opBitAnd>;
    case MathOp::BitOr:
        return machineOperation<&MathVM::opBitOr>;
    case MathOp::BitXor:
        return machineOperation<&MathVM::opBitXor>;
    case MathOp::LogicalAnd:
        return machineOperation<&MathVM::opLogicalAnd>;
    case MathOp::LogicalOr:
        return machineOperation<&MathVM::opLogicalOr>;
    case MathOp::Equal:
        return machineOperation<&MathVM::opEqual>;
    case MathOp::NotEqual:
        return machineOperation<&MathVM::opNotEqual>;
    case MathOp::Greater:
        return machineOperation<&MathVM::opGreater>;
    case MathOp::Less:
        return machineOperation<&MathVM::opLess>;
    case MathOp::GreaterEqual:
        return machineOperation<&MathVM::opGreaterEqual>;
    case MathOp::LessEqual:
        return machineOperation<&MathVM::opLessEqual>;
    // One handler serves all six pushes, because the operand already carries its kind.
    case MathOp::PushInt:
    case MathOp::PushUInt:
    case MathOp::PushReal:
    case MathOp::PushChannelSlot:
    case MathOp::PushChannel:
    case MathOp::PushVariable:
        return machineOperation<&MathVM::opPush>;
    // Units must have been replaced by a conversion before the program runs; an instruction still
    // of this kind throws.
    case MathOp::Units:
        return machineOperation<&MathVM::opUnresolvedUnits>;
    case MathOp::ConstMultiply:
        return machineOperation<&MathVM::opConstMultiply>;
    case MathOp::ConstAdd:
        return machineOperation<&MathVM::opConstAdd>;
    case MathOp::ConstSubtract:
        return machineOperation<&MathVM::opConstSubtract>;
    case MathOp::ConstDivide:
        return machineOperation<&MathVM::opConstDivide>;
    case MathOp::Assign:
        return machineOperation<&MathVM::opAssign>;
    case MathOp::AddAssign:
        return machineOperation<&MathVM::opAddAssign>;
    case MathOp::SubtractAssign:
        return machineOperation<&MathVM::opSubtractAssign>;
    case MathOp::MultiplyAssign:
        return machineOperation<&MathVM::opMultiplyAssign>;
    case MathOp::DivideAssign:
        return machineOperation<&MathVM::opDivideAssign>;
    case MathOp::ShiftLeftAssign:
        return machineOperation<&MathVM::opShiftLeftAssign>;
    case MathOp::ShiftRightAssign:
        return machineOperation<&MathVM::opShiftRightAssign>;
    case MathOp::ModuloAssign:
        return machineOperation<&MathVM::opModuloAssign>;
    case MathOp::BitAndAssign:
        return machineOperation<&MathVM::opBitAndAssign>;
    case MathOp::BitOrAssign:
        return machineOperation<&MathVM::opBitOrAssign>;
    case MathOp::BitXorAssign:
        return machineOperation<&MathVM::opBitXorAssign>;
    case MathOp::ConvertUnits:
        return machineOperation<&MathVM::opConvertUnits>;
    case MathOp::ConvertUnitsPerLayer:
        return machineOperation<&MathVM::opConvertUnitsPerLayer>;
    case MathOp::LayerBegin:
        return machineOperation<&MathVM::opLayerBegin>;
    case MathOp::LayerEnd:
        return machineOperation<&MathVM::opLayerEnd>;
    case MathOp::ProgramEnd:
        return machineOperation<&MathVM::opProgramEnd>;
    default:
        return machineOperation<&MathVM::opUnhandled>;
    }
}

// ---- Running ----

void MathVM::execute(MathValueBlock& result, MathProgram& program, std::int32_t lanes)
{
    multiLayer_ = program.usesLayers();
    lanes_ = clampLanes(lanes);
    if (stack_.empty())
        growStack();
    // A previous run that ended inside a layer scope must not choose the layers of this one.
    scopes_.clear();
    top_ = 0;
    // Only the saves made during this run are undone on failure; those already there belong to the
    // caller.
    const std::size_t savedDepth = savedVariables_.size();

    program_ = &program;
    SampleCursor* timeBase = program.timeBase();
    lane0Time_ = timeBase ? timeBase->currentTime() : 0;
    // Before the first sample the cursor's index is negative; lane 0 then counts as sample 0.
    lane0Index_ = timeBase ? std::max<std::int64_t>(timeBase->index(), 0) : 0;

    try {
        const std::vector<MathInstruction>& instructions = program.instructions();
        // An empty program has to be skipped: size() - 1 would wrap round to the largest index.
        if (!instructions.empty())
            run(0, instructions.size() - 1);
        if (top_ == 0) {
            result.clear();
        } else {
            // References are read while program_ is still set, since the cursors come from it. The
            // caller gets values that no longer depend on the program's position.
            resolveReferences(top());
            result = top();
        }
    } catch (...) {
        // Assignments made inside an argument that was being re-evaluated
        // do not outlive the failed run.
        while (savedVariables_.size() > savedDepth)
            restoreVariables();
        // After a failure the machine must not keep a pointer to a program that its owner may
        // destroy.
        program_ = nullptr;
        instruction_ = nullptr;
        scopes_.clear();
        throw;
    }
    program_ = nullptr;
    instruction_ = nullptr;
}

// Runs the instructions from first to last, both included. True means that a handler asked to
// stop, and instruction_ then still points at the instruction that did; false means that the range
// was run to its end.
bool MathVM::run(std::size_t first, std::size_t last)
{
    const std::vector<MathInstruction>& instructions = program_->instructions();
    // The counter is a member, so a handler that re-enters run overwrites it. evaluateArgument
    // restores it, otherwise the outer loop would go on from the wrong place.
    for (pc_ = first; pc_ <= last && pc_ < instructions.size(); ++pc_) {
        instruction_ = &instructions[pc_];
        // An instruction without a handler fails like an unknown opcode instead of calling through
        // a null pointer.
        const Handler handler =
            instruction_->handler ? instruction_->handler : machineOperation<&MathVM::opUnhandled>;
        if (!(this->*handler)())
            return true;
    }
    return false;
}

// Runs a part of the current program again, in the middle of a handler, at the position the time
// base has now. What it computes stays on the stack. Returns false when an instruction stopped the
// range early, true otherwise, also when there is no program.
bool MathVM::evaluateArgument(const MathRange& range, std::int32_t lanes)
{
    if (!program_)
        return true;
    // Puts the outer run's context back in its destructor, so that this also happens when the
    // argument throws. The time base cursor is not part of it: a caller that moved it uses
    // restorePosition.
    struct Restore
    {
        MathVM& vm;
        std::int32_t lanes;
        const MathInstruction* instruction;
        std::size_t pc;
        TimeValue lane0Time;
        std::int64_t lane0Index;
        ~Restore()
        {
            vm.lanes_ = lanes;
            vm.instruction_ = instruction;
            vm.pc_ = pc;
            vm.lane0Time_ = lane0Time;
            vm.lane0Index_ = lane0Index;
        }
    } restore{*this, lanes_, instruction_, pc_, lane0Time_, lane0Index_};

    lanes_ = clampLanes(lanes);
    // The lane context is taken afresh because the caller may have moved the time base, for
    // example to evaluate the argument at another sample.
    if (SampleCursor* timeBase = program_->timeBase()) {
        lane0Time_ = timeBase->currentTime();
        lane0Index_ = std::max<std::int64_t>(timeBase->index(), 0);
    } else {
        lane0Time_ = 0;
        lane0Index_ = 0;
    }
    if (!run(range.first, range.last))
        return true;
    // instruction_ still names the instruction that stopped the range, as the restore runs only on
    // leaving. The program's end inside an argument is an error; another stop is passed on as
    // false.
    if (instruction_->op() == MathOp::ProgramEnd)
        fail("Unexpected program termination");
    return false;
}

void MathVM::evaluateArgumentInto(const MathRange& range, MathValueBlock& block, std::int32_t lanes)
{
    // The depth is compared so that an argument that pushes nothing clears the block instead of
    // taking a value that belongs to the caller.
    const std::size_t before = top_;
    evaluateArgument(range, lanes);
    if (top_ > before)
        popInto(block);
    else
        block.clear();
}

// Moves the time base and lane 0 together. On false the lane context is as it was.
bool MathVM::setPosition(std::int64_t index)
{
    SampleCursor* timeBase = program_ ? program_->timeBase() : nullptr;
    if (!timeBase || !program_->seekTimeBase(index))
        return false;
    lane0Index_ = index;
    lane0Time_ = timeBase->currentTime();
    return true;
}

// The counterpart of setPosition. The given time is stored rather than read from the cursor, so
// lane 0 gets back exactly what it had even if the seek fails.
void MathVM::restorePosition(std::int64_t index, TimeValue time)
{
    lane0Index_ = index;
    lane0Time_ = time;
    if (program_)
        program_->seekTimeBase(index);
}

// Saves a copy of all variables. Copies stack up, so re-evaluations can be nested; each
// restoreVariables takes back the latest one, and one too many does nothing.
void MathVM::saveVariables()
{
    savedVariables_.push_back(variables_);
}

void MathVM::restoreVariables()
{
    if (savedVariables_.empty())
        return;
    variables_ = std::move(savedVariables_.back());
    savedVariables_.pop_back();
}

// ---- Variables ----

void MathVM::assignVariable(std::size_t variable, const MathValue& value, std::int32_t lane)
{
    if (lane < 0 || lane >= MathValueBlock::kLanes)
        return;
    if (variables_.size() <= variable)
        variables_.resize(variable + 1);
    MathValueBlock& block = variables_[variable];
    block.lanes[lane] = value;
    // The count can only grow here: storing lane 0 of a variable that has 4 lanes leaves it with
    // 4.
    block.count = std::max(block.count, lane + 1);
    block.uniform = block.lanesAgree();
}

// Null for a number beyond the table and for a variable without lanes, so that a caller can test
// for a value without the exception variableLane throws.
const MathValueBlock* MathVM::variable(std::size_t variable) const
{
    if (variable >= variables_.size() || variables_[variable].count == 0)
        return nullptr;
    return &variables_[variable];
}

// Throws unless the variable has a value in this very lane: one stored with 4 lanes can be read in
// lanes 0 to 3, and lane 4 fails. The message uses the program's name for it, or the bare number
// without a program.
const MathValue& MathVM::variableLane(std::uint64_t variable, std::int32_t lane) const
{
    if (variable >= variables_.size() || lane >= variables_[variable].count) {
        const korr::String name =
            program_ ? program_->variableName(variable)
                     : korr::String("%0").arg(static_cast<unsigned long long>(variable));
        throw MathVMException(
            korr::String(korr::translate("Variable '%0' does not have a value")).arg(name));
    }
    return variables_[variable].lanes[lane];
}

// ---- Stack ----

void MathVM::growStack()
{
    if (stack_.size() >= kStackLimit)
        fail("Stack overflow error");
    for (std::size_t i = 0; i < kStackGrowth; ++i)
        stack_.push_back(std::make_unique<MathValueBlock>());
}

// Hands out the next slot with whatever an earlier use left in it; the caller must overwrite it.
MathValueBlock& MathVM::pushSlot()
{
    if (stack_.empty())
        growStack();
    MathValueBlock& block = *stack_[top_];
    ++top_;
    // The stack grows as soon as its last slot is taken, so there is a free slot at top_ for the
    // next push.
    if (top_ == stack_.size()) {
        try {
            growStack();
        } catch (...) {
            // The push is undone when there is no room to grow, so top_ stays within the stack.
            --top_;
            throw;
        }
    }
    return block;
}

// Repeats the value in the lanes of this run, so a constant and a sampled operand can be combined
// lane by lane.
void MathVM::push(const MathValue& value)
{
    pushSlot().fill(value, lanes_);
}

void MathVM::pushBlock(const MathValueBlock& block)
{
    pushSlot() = block;
}

MathValueBlock& MathVM::pushNew()
{
    MathValueBlock& block = pushSlot();
    block.fill(MathValue::ofReal(0.0), lanes_);
    return block;
}

void MathVM::pop(std::size_t count)
{
    // Popping more than is there empties the stack; top_ is unsigned and would wrap otherwise.
    top_ -= std::min(count, top_);
}

void MathVM::popInto(MathValueBlock& block)
{
    requireDepth(1);
    block = top();
    pop();
}

void MathVM::requireDepth(std::size_t count) const
{
    if (top_ < count)
        fail("Stack underflow error");
}

// Null outside a run and while the current instruction is not a call, so a library function can
// use it to learn which record it was called through.
const MathFunction* MathVM::calledFunction() const
{
    if (!program_ || !instruction_ || instruction_->op() != MathOp::Call)
        return nullptr;
    return program_->calledFunction(instruction_->operand);
}

std::uint32_t MathVM::callArgumentCount() const
{
    if (!instruction_ || instruction_->op() != MathOp::Call)
        return 0;
    // The upper half of a call's payload is the argument count: 0x0000000200000007 means 2
    // arguments.
    return std::uint32_t(instruction_->operand.payload >> 32);
}

SampleCursor& MathVM::channelOfOperand(const MathValue& operand, std::int32_t lane)
{
    if (program_) {
        // The lane's layer is selected first, because a slot stands for a different cursor on each
        // layer.
        selectLaneLayer(lane);
        if (operand.kind == MathValueKind::ChannelSlot)
            return program_->channelInLayer(operand.payload);
        if (SampleCursor* cursor = program_->cursorOf(operand))
            return *cursor;
    }
    fail("Failure to get channel from non-channel instruction");
}

// Buffers are kept between calls to save allocations. They still hold the last user's numbers and
// size, so a caller has to set both.
std::vector<double>& MathVM::scratch(std::size_t which)
{
    if (scratch_.size() <= which)
        scratch_.resize(which + 1);
    return scratch_[which];
}

// ---- Resolution ----

void MathVM::resolveReferences(MathValueBlock& block)
{
    if (block.uniform && block.count > 0 && block.lanes[0].isNumeric())
        return;
    if (resolveConsecutive(block, false)) {
        block.uniform = block.lanesAgree();
        return;
    }
    bool changed = false;
    for (std::int32_t i = 0; i < block.count; ++i) {
        if (block.lanes[i].isReference()) {
            block.lanes[i] = resolveLane(block.lanes[i], i, false);
            changed = true;
        }
    }
    // uniform describes the lanes, so it has to be worked out again once they have been replaced.
    if (changed)
        block.uniform = block.lanesAgree();
}

// Takes the same steps as resolveReferences, but integer channels keep an integer kind, so their
// bits are not rounded through double.
void MathVM::resolveRaw(MathValueBlock& block)
{
    if (block.uniform && block.count > 0 && block.lanes[0].isNumeric())
        return;
    if (resolveConsecutive(block, true)) {
        block.uniform = block.lanesAgree();
        return;
    }
    bool changed = false;
    for (std::int32_t i = 0; i < block.count; ++i) {
        if (block.lanes[i].isReference()) {
            block.lanes[i] = resolveLane(block.lanes[i], i, true);
            changed = true;
        }
    }
    if (changed)
        block.uniform = block.lanesAgree();
}

// Reads a channel that is sampled at the time base's own indexes directly from decoded blocks,
// without a search for each lane. False means that it does not apply, and the block is then
// untouched.
bool MathVM::resolveConsecutive(MathValueBlock& block, bool raw)
{
    if (!block.uniform || block.count < 2 || block.lanes[0].kind != MathValueKind::Channel ||
        !program_)
        return false;
    SampleCursor* cursor = program_->cursorOf(block.lanes[0]);
    SampleCursor* timeBase = program_->timeBase();
    // Samples are taken here as decoded, so a channel with a conversion to apply is left to the
    // read lane by lane.
    if (!cursor || !timeBase || !cursor->conversion().isIdentity())
        return false;
    // Index arithmetic is valid for the time base's channel itself, or when both have a fixed rate
    // with equal periods. Elsewhere sample n of one is not at the time of sample n of the other.
    const bool atTimeBaseIndexes =
        cursor->channel() == timeBase->channel() ||
        (isFixed(*timeBase) && isFixed(*cursor) && cursor->period() == timeBase->period());
    if (!atTimeBaseIndexes)
        return false;
    const std::uint32_t code = raw ? valueTypeCode(*cursor) : 0;
    // Copied because lane 0 is overwritten in the loop while later lanes may still need the
    // reference.
    const MathValue reference = block.lanes[0];
    std::int32_t lane = 0;
    // Each pass seeks to a lane's sample and copies until the decoded block or the lanes run out.
    // With 8 lanes and 3 samples left in the block, lanes 0 to 2 are copied and the next pass
    // seeks for lane 3.
    while (lane < block.count) {
        const std::int64_t index = cursorIndex(*cursor, *timeBase, laneIndex(lane));
        cursor->seekIndex(index);
        const SampleBlock& samples = cursor->currentBlock();
        // The smaller number counts: a block may announce more samples than were decoded.
        const std::size_t held = std::min(samples.count(), samples.decoded.size());
        std::size_t at = cursor->position();
        if (cursor->index() != index || at >= held) {
            // No sample there, a channel that maps every index to one
            // sample, or a block whose decoder left this sample out: the
            // lane on its own.
            block.lanes[lane] = resolveLane(reference, lane, raw);
            ++lane;
            continue;
        }
        for (; lane < block.count && at < held; ++lane, ++at) {
            const korr::TypedNumber sample = korr::TypedNumber::unpack(samples.decoded[at].data());
            block.lanes[lane] = raw ? rawOfSample(sample, code) : realOfSample(sample);
        }
    }
    // The cursor ends where the lane-by-lane reads leave it.
    cursor->seekIndex(cursorIndex(*cursor, *timeBase, laneIndex(block.count - 1)));
    return true;
}

// Gives the value of a single lane; a value that is already a number comes back unchanged. A
// channel without a cursor, or a slot without a program, gives NaN rather than an error.
MathValue MathVM::resolveLane(const MathValue& value, std::int32_t lane, bool raw)
{
    switch (value.kind) {
    case MathValueKind::Channel: {
        SampleCursor* cursor = program_ ? program_->cursorOf(value) : nullptr;
        if (!cursor)
            return MathValue::ofReal(std::numeric_limits<double>::quiet_NaN());
        const korr::TypedNumber sample = channelSample(*cursor, lane);
        return raw ? rawOfSample(sample, valueTypeCode(*cursor)) : realOfSample(sample);
    }
    case MathValueKind::ChannelSlot: {
        if (!program_)
            return MathValue::ofReal(std::numeric_limits<double>::quiet_NaN());
        // The layer has to be selected before the slot is looked up, and the cursor is read at the
        // time that corresponds on that layer.
        selectLaneLayer(lane);
        SampleCursor& cursor = program_->channelInLayer(value.payload);
        const korr::TypedNumber sample = cursor.valueAt(laneLayerTime(lane));
        return raw ? rawOfSample(sample, valueTypeCode(cursor)) : realOfSample(sample);
    }
    case MathValueKind::Variable: {
        MathValue stored = variableLane(value.payload, lane);
        // A variable that holds another variable is read once more; what
        // it holds then is resolved raw (a further variable stays as it
        // is, and the cast that asked fails on it).
        if (stored.kind == MathValueKind::Variable)
            stored = variableLane(stored.payload, lane);
        if (stored.kind == MathValueKind::Channel || stored.kind == MathValueKind::ChannelSlot)
            return resolveLane(stored, lane, true);
        return stored;
    }
    default:
        return value;
    }
}

// Finds the sample of a channel that belongs to a lane: by index where the indexes match the time
// base's, otherwise by time. It expects a program to be set.
korr::TypedNumber MathVM::channelSample(SampleCursor& cursor, std::int32_t lane)
{
    SampleCursor* timeBase = program_->timeBase();
    if (timeBase && cursor.channel() == timeBase->channel()) {
        // The time base itself: its sample at the lane's index.
        cursor.seekIndex(cursorIndex(cursor, *timeBase, laneIndex(lane)));
        return cursor.currentEntry();
    }
    if (timeBase && isFixed(*timeBase)) {
        // With equal periods the index is used rather than the time, which gives the same samples
        // as resolveConsecutive.
        if (isFixed(cursor) && cursor.period() == timeBase->period()) {
            cursor.seekIndex(cursorIndex(cursor, *timeBase, laneIndex(lane)));
            return cursor.currentEntry();
        }
        // On a fixed rate the lane's time follows from lane 0: time 1000 and a period of 10 put
        // lane 3 at 1030, with no look-up in the time base.
        return cursor.valueAt(lane0Time_ + TimeValue(lane) * timeBase->period());
    }
    return cursor.valueAt(laneTime(lane));
}

// ---- Lane context ----

TimeValue MathVM::laneTime(std::int32_t lane)
{
    // Lane 0 uses the time stored with the position; other lanes ask the program for the time of
    // their index.
    if (lane == 0)
        return lane0Time_;
    if (!program_ || !program_->timeBase())
        return 0;
    return program_->timeAtIndex(laneIndex(lane));
}

// Tells which layer a lane must be read on. True means that layer is binding; false means that the
// program's current layer stays as it is.
bool MathVM::scopeLayer(std::int32_t lane, std::int64_t& layer) const
{
    if (!scopes_.empty()) {
        const LayerScope& scope = scopes_.back();
        // The innermost scope decides. A lane beyond those it was opened with uses the layer of
        // its lane 0, and a scope without lanes means layer 0.
        layer = scope.count <= 0 ? 0 : scope.layers[lane < scope.count ? lane : 0];
        return true;
    }
    // Outside a scope a program that uses layers reads layer 0, whatever layer an earlier lane
    // left selected.
    layer = 0;
    return multiLayer_;
}

std::int64_t MathVM::laneLayer(std::int32_t lane) const
{
    std::int64_t layer = 0;
    if (scopeLayer(lane, layer))
        return layer;
    // A program without a selected layer has a negative index and counts as layer 0.
    return program_ ? std::max<std::int64_t>(program_->currentLayerIndex(), 0) : 0;
}

void MathVM::selectLaneLayer(std::int32_t lane)
{
    std::int64_t layer = 0;
    // Switches only when the layer differs. The selection is left in place afterwards, so code
    // that depends on the layer has to select it for its own lane.
    if (program_ && scopeLayer(lane, layer) && layer != program_->currentLayerIndex())
        program_->selectLayer(layer);
}

// Needs a program, which callers check first. Selecting the layer comes before the index is read,
// so the record belongs to this lane.
MathLayerRecord& MathVM::laneRecord(std::int32_t lane)
{
    selectLaneLayer(lane);
    return program_->layerRecord(std::max<std::int64_t>(program_->currentLayerIndex(), 0));
}

// Converts a time on the main layer to the matching time on the lane's layer, by equal distance or
// by a fixed time offset. Without layers the time comes back unchanged.
TimeValue MathVM::layerTime(TimeValue time, std::int32_t lane)
{
    if (!multiLayer_ || !program_)
        return time;
    MathLayerRecord& record = laneRecord(lane);
    if (program_->alignByDistance()) {
        MathLayerRecord& main = program_->layerRecord(0);
        if (!main.hasDistance())
            fail("Invalid distance channel on main layer");
        // The distance covered on the main layer is carried over to the other one. At 1500 on the
        // main layer, with offsets 1000 there and 200 here, it is 700: 500 past the offset on
        // both.
        const double distance = main.distance.distanceAtTime(time + main.timeOffset) -
                                main.distanceOffset + record.distanceOffset;
        // The message counts layers from 1, so index 1 is reported as layer 2.
        if (!record.hasDistance())
            throw MathVMException(
                korr::String(korr::translate("Invalid distance channel on layer %0"))
                    .arg(static_cast<long long>(program_->currentLayerIndex() + 1)));
        return record.distance.timeAtDistance(distance);
    }
    return time + record.timeOffset;
}

TimeValue MathVM::laneLayerTime(std::int32_t lane)
{
    return layerTime(laneTime(lane), lane);
}

// Distance on the lane's layer at the lane's time there, not counted from the layer's offset.
// Without a program or layers it is 0.
double MathVM::laneMetres(std::int32_t lane)
{
    const TimeValue time = laneLayerTime(lane);
    if (!program_ || program_->layerCount() == 0)
        return 0.0;
    return laneRecord(lane).distance.distanceAtTime(time);
}

TimeValue MathVM::laneLayerSeconds(std::int32_t lane)
{
    // With layers the time is counted from the start of the lane's layer; without them it is the
    // plain time of the lane.
    if (!multiLayer_ || !program_)
        return laneTime(lane);
    const TimeValue time = laneLayerTime(lane);
    return time - laneRecord(lane).startTime;
}

double MathVM::laneLayerMetres(std::int32_t lane)
{
    const double metres = laneMetres(lane);
    // The layer's distance offset is subtracted only when the program uses layers, as
    // laneLayerSeconds does with the start time.
    if (!multiLayer_ || !program_)
        return metres;
    return metres - laneRecord(lane).distanceOffset;
}

// Finds the lap that holds the lane's time on its layer; the other lap methods are built on it.
// Null, with index -1, when there is no program, no lap table or no lap at that time.
const LogDataLap* MathVM::laneLapRecord(std::int32_t lane, std::int64_t* lapIndex)
{
    if (lapIndex)
        *lapIndex = -1;
    if (!program_)
        return nullptr;
    const TimeValue time = laneLayerTime(lane);
    // Without layers laneLayerTime returns before it selects one, so the layer of an open scope
    // has to be selected here before the lap table is read.
    selectLaneLayer(lane);
    const LogDataLapList* laps = program_->lapTable();
    if (!laps || laps->empty())
        return nullptr;
    const std::int32_t index = lapIndexAt(*laps, time);
    if (index < 0 || std::size_t(index) >= laps->size())
        return nullptr;
    if (lapIndex)
        *lapIndex = index;
    return &(*laps)[std::size_t(index)];
}

std::int64_t MathVM::laneLap(std::int32_t lane)
{
    std::int64_t index = -1;
    laneLapRecord(lane, &index);
    return index;
}

TimeValue MathVM::laneLapSeconds(std::int32_t lane)
{
    const LogDataLap* lap = laneLapRecord(lane);
    // Outside a lap the time is counted from 0, so the layer time itself comes back.
    return laneLayerTime(lane) - (lap ? lap->start : 0);
}

double MathVM::laneLapMetres(std::int32_t lane)
{
    // Outside a lap the start counts as 0, so this is the distance on the layer.
    return laneMetres(lane) - lapStartMetres(lane);
}

TimeValue MathVM::lapStartTime(std::int32_t lane)
{
    const LogDataLap* lap = laneLapRecord(lane);
    return lap ? lap->start : 0;
}

TimeValue MathVM::lapEndTime(std::int32_t lane)
{
    const LogDataLap* lap = laneLapRecord(lane);
    return lap ? lap->end : 0;
}

double MathVM::lapStartMetres(std::int32_t lane)
{
    const std::int64_t lap = laneLap(lane);
    // A lap number of 0 or more proves that there is a program, as laneLapRecord gives -1 without
    // one. It has also selected the layer whose laps are asked for.
    return lap < 0 ? 0.0 : program_->lapStartMetres(lap);
}

double MathVM::lapEndMetres(std::int32_t lane)
{
    const std::int64_t lap = laneLap(lane);
    return lap < 0 ? 0.0 : program_->lapEndMetres(lap);
}

// True for the first sample in a lap, even when no sample falls exactly on its start. With a lap
// from 1000 and samples at 900, 1200 and 1500, the one at 1200 qualifies, because its predecessor
// lies before 1000.
bool MathVM::laneIsLapStart(std::int32_t lane)
{
    std::int64_t index = -1;
    const LogDataLap* lap = laneLapRecord(lane, &index);
    if (!lap)
        return false;
    const TimeValue time = laneLayerTime(lane);
    // Time 0 in the first lap qualifies even when that lap's recorded start is another time.
    if ((time == 0 && index == 0) || time == lap->start)
        return true;
    const std::int64_t previous = laneIndex(lane) - 1;
    // The first sample of the time base has no predecessor to compare with and counts as a start.
    if (previous < 0)
        return true;
    // The predecessor's time is converted with the same lane, so that both times are on the same
    // layer.
    return layerTime(program_->timeAtIndex(previous), lane) < lap->start;
}

// ---- Handlers ----

bool MathVM::opUnhandled()
{
    fail("Unhandled Instruction.");
}

bool MathVM::opUnresolvedUnits()
{
    fail("Unresolved Units.");
}

// Returning false ends run. Inside an argument this is an early stop that evaluateArgument reports
// as false, whereas opProgramEnd there is an error.
bool MathVM::opEnd()
{
    return false;
}

bool MathVM::opProgramEnd()
{
    return false;
}

bool MathVM::opPush()
{
    // Channels and variables go on the stack as references. An assignment needs the variable
    // itself, and reading late lets each lane use its own layer.
    push(instruction_->operand);
    return true;
}

// Works in place on the top slot, so the depth does not change. The machine is passed along with
// the block.
bool MathVM::unary(MathOp op)
{
    requireDepth(1);
    blockUnaryOperation(op, top(), this);
    return true;
}

bool MathVM::binary(MathOp op)
{
    requireDepth(2);
    // The operand pushed first is top(1). The pop drops top(0), so the slot below is the one that
    // stays as the answer.
    blockOperation(op, top(1), top(0), this);
    pop();
    return true;
}

// This and the following operator handlers only name their opcode; the depth check and the work on
// the stack are in unary and binary.
bool MathVM::opNegate()
{
    return unary(MathOp::Negate);
}

bool MathVM::opLogicalNot()
{
    return unary(MathOp::LogicalNot);
}

bool MathVM::opBitNot()
{
    return unary(MathOp::BitNot);
}

bool MathVM::opAdd()
{
    return binary(MathOp::Add);
}

bool MathVM::opSubtract()
{
    return binary(MathOp::Subtract);
}

bool MathVM::opMultiply()
{
    return binary(MathOp::Multiply);
}

bool MathVM::opDivide()
{
    return binary(MathOp::Divide);
}

bool MathVM::opShiftLeft()
{
    return binary(MathOp::ShiftLeft);
}

bool MathVM::opShiftRight()
{
    return binary(MathOp::ShiftRight);
}

bool MathVM::opModulo()
{
    return binary(MathOp::Modulo);
}

bool MathVM::opPower()
{
    return binary(MathOp::Power);
}

bool MathVM::opBitAnd()
{
    return binary(MathOp::BitAnd);
}

bool MathVM::opBitOr()
{
    return binary(MathOp::BitOr);
}

bool MathVM::opBitXor()
{
    return binary(MathOp::BitXor);
}

// Both operands are on the stack by now, so the right side has been evaluated whatever the left
// one is.
bool MathVM::opLogicalAnd()
{
    return binary(MathOp::LogicalAnd);
}

bool MathVM::opLogicalOr()
{
    return binary(MathOp::LogicalOr);
}

bool MathVM::opEqual()
{
    return binary(MathOp::Equal);
}

bool MathVM::opNotEqual()
{
    return binary(MathOp::NotEqual);
}

bool MathVM::opGreater()
{
    return binary(MathOp::Greater);
}

bool MathVM::opLess()
{
    return binary(MathOp::Less);
}

bool MathVM::opGreaterEqual()
{
    return binary(MathOp::GreaterEqual);
}

bool MathVM::opLessEqual()
{
    return binary(MathOp::LessEqual);
}

namespace {

// Applies op with the constant as left operand. The lanes must have been cast to Real before,
// since their payload is read as a double.
template <class Op>
void constOperation(MathValueBlock& block, double k, Op op)
{
    for (std::int32_t i = 0; i < block.count; ++i)
        block.lanes[i] = MathValue::ofReal(op(k, block.lanes[i].realPayload()));
}

} // namespace

// The constant comes with the instruction, so this needs one stack slot where opMultiply needs
// two.
bool MathVM::opConstMultiply()
{
    requireDepth(1);
    castReal(top());
    constOperation(top(), instruction_->operand.realPayload(),
                   [](double k, double x) { return k * x; });
    return true;
}

bool MathVM::opConstAdd()
{
    requireDepth(1);
    castReal(top());
    constOperation(top(), instruction_->operand.realPayload(),
                   [](double k, double x) { return k + x; });
    return true;
}

bool MathVM::opConstSubtract()
{
    requireDepth(1);
    castReal(top());
    // The constant is the minuend: constant 10 and value 3 give 7. x - 10 cannot be expressed with
    // this instruction except as adding -10.
    constOperation(top(), instruction_->operand.realPayload(),
                   [](double k, double x) { return k - x; });
    return true;
}

bool MathVM::opConstDivide()
{
    requireDepth(1);
    castReal(top());
    // The constant is the dividend: constant 10 and value 4 give 2.5.
    constOperation(top(), instruction_->operand.realPayload(),
                   [](double k, double x) { return k / x; });
    return true;
}

bool MathVM::opAssign()
{
    requireDepth(2);
    MathValueBlock& target = top(1);
    MathValueBlock& value = top(0);
    // Targets are checked before anything is stored, so a bad one leaves the variables as they
    // were.
    for (std::int32_t i = 0; i < target.count; ++i) {
        if (target.lanes[i].kind != MathValueKind::Variable)
            fail("operator=: assignment to a non-variable is not allowed.");
    }
    // Read every right-hand variable before any lane is stored.
    for (std::int32_t i = 0; i < value.count; ++i) {
        // Copying the variable's present value means that a later change to it does not show
        // through the new one. Channel references are stored as references and read when the
        // variable is used.
        if (value.lanes[i].kind == MathValueKind::Variable)
            value.lanes[i] = variableLane(value.lanes[i].payload, i);
    }
    for (std::int32_t i = 0; i < target.count; ++i) {
        const std::uint64_t number = target.lanes[i].payload;
        // A first assignment to a number makes room for it here.
        if (variables_.size() <= number)
            variables_.resize(std::size_t(number) + 1);
        variables_[std::size_t(number)].lanes[i] = value.lanes[i];
    }
    // A second pass, because lanesAgree has to see the lanes stored by the whole first pass.
    for (std::int32_t i = 0; i < target.count; ++i) {
        MathValueBlock& stored = variables_[std::size_t(target.lanes[i].payload)];
        stored.count = lanes_;
        stored.uniform = stored.lanesAgree();
    }
    // Drops the value and leaves the target, so an assignment can be an operand itself: with b = 3
    // on the right of another assignment, the outer one finds b and reads 3.
    pop();
    return true;
}

bool MathVM::compoundAssign(MathOp op)
{
    requireDepth(2);
    MathValueBlock& target = top(1);
    MathValueBlock& right = top(0);
    for (std::int32_t i = 0; i < target.count; ++i) {
        if (target.lanes[i].kind != MathValueKind::Variable)
            fail("Internal error: assigning to non-variable.");
    }
    // The old values go into a copy, because the target slot must keep its references: they say
    // where to store, and they stay on the stack as the result.
    MathValueBlock left = target;
    for (std::int32_t i = 0; i < left.count; ++i)
        left.lanes[i] = variableLane(target.lanes[i].payload, i);
    left.uniform = left.lanesAgree();

    // The four arithmetic forms work in Real, even on two integers; shifts, remainder and bit
    // operations first cast both sides to integers.
    const bool inReal = op == MathOp::AddAssign || op == MathOp::SubtractAssign ||
                        op == MathOp::MultiplyAssign || op == MathOp::DivideAssign;
    if (inReal) {
        castReal(left);
        castReal(right);
    } else {
        castInt(left);
        castInt(right);
    }
    for (std::int32_t i = 0; i < left.count; ++i) {
        MathValue& a = left.lanes[i];
        const MathValue& b = right.lanes[i];
        // Both readings of the payload are taken up front, though a case uses only the one that
        // matches the cast above.
        const double x = a.realPayload();
        const double y = b.realPayload();
        const std::int64_t p = a.intPayload();
        const std::int64_t q = b.intPayload();
        switch (op) {
        case MathOp::AddAssign:
            a = MathValue::ofReal(x + y);
            break;
        case MathOp::SubtractAssign:
            a = MathValue::ofReal(x - y);
            break;
        case MathOp::MultiplyAssign:
            a = MathValue::ofReal(x * y);
            break;
        case MathOp::DivideAssign:
            // A zero divisor gives positive infinity whatever the dividend, so -3 and 0 do so too,
            // where plain division would give negative infinity and NaN.
            a = MathValue::ofReal(y == 0.0 ? std::numeric_limits<double>::infinity() : x / y);
            break;
        case MathOp::ShiftLeftAssign:
            // Changes the bits only, so the lane keeps the kind that the cast gave it.
            a.payload = shiftLeft64(a.payload, std::uint32_t(b.payload));
            break;
        case MathOp::ShiftRightAssign:
            a = MathValue::ofInt(shiftRightArithmetic64(p, std::uint32_t(b.payload)));
            break;
        case MathOp::ModuloAssign:
            a = MathValue::ofInt(signedRemainder(p, q));
            break;
        case MathOp::BitAndAssign:
            a.payload &= b.payload;
            break;
        case MathOp::BitOrAssign:
            a.payload |= b.payload;
            break;
        case MathOp::BitXorAssign:
            a.payload ^= b.payload;
            break;
        default:
            fail("Unhandled Instruction.");
        }
    }
    for (std::int32_t i = 0; i < target.count; ++i) {
        // The table needs no growing here: variableLane has already read these variables.
        MathValueBlock& stored = variables_[std::size_t(target.lanes[i].payload)];
        stored.lanes[i] = left.lanes[i];
    }
    for (std::int32_t i = 0; i < target.count; ++i) {
        MathValueBlock& stored = variables_[std::size_t(target.lanes[i].payload)];
        stored.count = lanes_;
        stored.uniform = stored.lanesAgree();
    }
    pop();
    return true;
}

bool MathVM::opAddAssign()
{
    return compoundAssign(MathOp::AddAssign);
}

bool MathVM::opSubtractAssign()
{
    return compoundAssign(MathOp::SubtractAssign);
}

bool MathVM::opMultiplyAssign()
{
    return compoundAssign(MathOp::MultiplyAssign);
}

bool MathVM::opDivideAssign()
{
    return compoundAssign(MathOp::DivideAssign);
}

bool MathVM::opShiftLeftAssign()
{
    return compoundAssign(MathOp::ShiftLeftAssign);
}

bool MathVM::opShiftRightAssign()
{
    return compoundAssign(MathOp::ShiftRightAssign);
}

bool MathVM::opModuloAssign()
{
    return compoundAssign(MathOp::ModuloAssign);
}

bool MathVM::opBitAndAssign()
{
    return compoundAssign(MathOp::BitAndAssign);
}

bool MathVM::opBitOrAssign()
{
    return compoundAssign(MathOp::BitOrAssign);
}

bool MathVM::opBitXorAssign()
{
    return compoundAssign(MathOp::BitXorAssign);
}

// Uses one pair of factors, that of the current layer, for the whole block.
bool MathVM::opConvertUnits()
{
    requireDepth(1);
    MathValueBlock& block = top();
    castReal(block);
    const MathUnitFactors f =
        program_->unitFactors(instruction_->operand.payload, program_->currentLayerIndex());
    for (std::int32_t i = 0; i < block.count; ++i)
        block.lanes[i] = MathValue::ofReal(block.lanes[i].realPayload() * f.scale + f.offset);
    return true;
}

bool MathVM::opConvertUnitsPerLayer()
{
    requireDepth(1);
    MathValueBlock& block = top();
    castReal(block);
    for (std::int32_t i = 0; i < block.count; ++i) {
        // Lanes may lie on different layers, so the layer is selected before its factors are
        // fetched. opConvertUnits saves this look-up where one layer is enough.
        selectLaneLayer(i);
        const MathUnitFactors f =
            program_->unitFactors(instruction_->operand.payload, program_->currentLayerIndex());
        block.lanes[i] = MathValue::ofReal(block.lanes[i].realPayload() * f.scale + f.offset);
    }
    return true;
}

// Takes the layer numbers from the stack and makes them the innermost scope, one layer for each
// lane, until the matching opLayerEnd.
bool MathVM::opLayerBegin()
{
    requireDepth(1);
    MathValueBlock& block = top();
    castInt(block);
    LayerScope scope;
    scope.count = block.count;
    for (std::int32_t i = 0; i < block.count; ++i)
        scope.layers[i] = std::int64_t(block.lanes[i].payload - 1);
    pop();
    scopes_.push_back(scope);
    return true;
}

bool MathVM::opLayerEnd()
{
    // The result is read before its scope goes; a slot reference left over would later be read on
    // another layer.
    if (top_ > 0)
        resolveReferences(top());
    if (scopes_.empty())
        return true;
    scopes_.pop_back();
    // Closing the outermost scope goes back to layer 0 for what follows. After an inner one
    // nothing is selected here, as the enclosing scope chooses the layer at the next lane read.
    if (scopes_.empty() && program_->layerCount() > 0 && program_->currentLayerIndex() != 0)
        program_->selectLayer(0);
    return true;
}

} // namespace lumo
