/*
 * Holds a bound program's instructions, side tables, layers and cursors, and answers the running
 * machine's questions about them. Instructions carry no pointers into the tables, only indices in
 * their operands, so entries are appended and never reordered here. The selected layer is shared
 * state: slot lookups, laps and lap distances read whichever layer selectLayer last made current.
 * Channel cursors, lap distances and call states are filled on first use and kept between runs, so
 * methods that look like plain reads may change the program.
 */
#include "analysis/math/MathProgram.h"

#include "analysis/logdata/NullChannel.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"

#include <utility>

namespace lumo {

namespace {

// Layer numbers in messages count from 1.
long long layerNumber(std::int64_t index)
{
    // The addition is done unsigned so that no index can overflow it: 0 gives 1, and the "no
    // layer" index -1 wraps to 0.
    return static_cast<long long>(std::uint64_t(index) + 1);
}

} // namespace

MathProgram::MathProgram() = default;
MathProgram::MathProgram(MathInfoPtr mathInfo) : mathInfo_(std::move(mathInfo)) {}
MathProgram::~MathProgram() = default;

// Operands are copied as they stand, so each table must keep its order and length in the copy.
// Cursors hold a reading position and are therefore built anew from their channels. Call states
// and the channel compiler start out empty.
std::unique_ptr<MathProgram> MathProgram::clone() const
{
    auto copy = std::make_unique<MathProgram>(mathInfo_);
    copy->source_ = source_;
    copy->instructions_ = instructions_;
    copy->unitTexts_ = unitTexts_;
    copy->channelNames_ = channelNames_;
    copy->variableNames_ = variableNames_;
    copy->errors_ = errors_;
    copy->functions_ = functions_;
    copy->unitFactors_ = unitFactors_;
    copy->calledFunctions_ = calledFunctions_;
    copy->referencedChannels_ = referencedChannels_;
    copy->usesLayers_ = usesLayers_;
    copy->usesLaps_ = usesLaps_;
    copy->usesDistance_ = usesDistance_;
    copy->needsFixedRate_ = needsFixedRate_;
    copy->complex_ = complex_;
    copy->alignByDistance_ = alignByDistance_;
    copy->timeBaseRate_ = timeBaseRate_;
    copy->owner_ = owner_;
    // Ranges are keyed by instruction index and hold for the copy because its instructions are the
    // same, in the same order.
    copy->argumentRanges_ = argumentRanges_;

    // The internal time base is the copy's own channel of the same
    // description; every other channel is shared, read through the copy's
    // own cursors.
    if (timeBaseChannel_)
        copy->timeBaseChannel_ = LogChannelPtr(new NullChannel(timeBaseChannel_->description()));
    // Swaps the original's internal time base for the copy's own and passes any other channel
    // through. It needs copy->timeBaseChannel_ to be set already, so it must stay below that step.
    const auto own = [&](const LogChannelPtr& channel) {
        return channel && channel == timeBaseChannel_ ? copy->timeBaseChannel_ : channel;
    };
    // Entered one by one in the original order, without bindChannel's search for duplicates, so
    // that a PushChannel payload of 2 still names the third cursor.
    for (const SampleCursor& cursor : boundCursors_)
        copy->boundCursors_.emplace_back(own(cursor.channel()));
    if (timeBase_)
        copy->setTimeBase(own(timeBase_->channel()));
    if (distance_)
        copy->distance_ = std::make_unique<SampleCursor>(distance_->channel());

    for (const MathLayerRecord& layer : layers_) {
        // Built field by field because the slots are unique_ptrs, which makes the record
        // impossible to copy as a whole.
        MathLayerRecord record;
        record.time = layer.time;
        record.timeOffset = layer.timeOffset;
        record.distanceOffset = layer.distanceOffset;
        record.startTime = layer.startTime;
        record.laps = layer.laps;
        record.lapStartDistances = layer.lapStartDistances;
        record.lapEndDistances = layer.lapEndDistances;
        record.source = layer.source;
        // Unresolved slots are kept as null entries; leaving them out would shift the later ones
        // away from their slot numbers.
        for (const auto& slot : layer.slots)
            record.slots.push_back(slot ? std::make_unique<SampleCursor>(slot->channel())
                                        : nullptr);
        if (layer.distance.channel())
            record.distance.setChannel(layer.distance.channel());
        copy->layers_.push_back(std::move(record));
    }
    // Set directly, since the layers were pushed without addLayer, which would have made the first
    // one current.
    copy->currentLayer_ = currentLayer_;
    return copy;
}

// ---- Instructions ----

std::size_t MathProgram::add(MathOp op, std::uint64_t payload)
{
    instructions_.push_back({MathVM::handlerFor(op), operandOf(op, payload)});
    return instructions_.size() - 1;
}

std::size_t MathProgram::addPush(const MathValue& value)
{
    // Relies on the push opcodes having the same numbers as the value kinds; a change to either
    // enumeration must keep them in step.
    return add(static_cast<MathOp>(value.kind), value.payload);
}

std::size_t MathProgram::addCall(const MathFunction& function, std::uint32_t argumentCount)
{
    functions_.push_back(function);
    // Function index in the low half, argument count in the high half: the third function (index
    // 2) called with 3 arguments gives 0x0000000300000002.
    const std::uint64_t payload =
        std::uint64_t(functions_.size() - 1) | (std::uint64_t(argumentCount) << 32);
    MathInstruction instruction{function.implementation, operandOf(MathOp::Call, payload)};
    // A function without an implementation of its own gets the general handler for calls, so that
    // the handler is not simply left null.
    if (!instruction.handler)
        instruction.handler = MathVM::handlerFor(MathOp::Call);
    instructions_.push_back(instruction);
    return instructions_.size() - 1;
}

// ---- Tables ----

korr::String MathProgram::variableName(std::uint64_t variable) const
{
    if (variable < variableNames_.size() && !variableNames_[variable].empty())
        return variableNames_[variable];
    return korr::String("%0").arg(static_cast<unsigned long long>(variable));
}

const MathFunction* MathProgram::calledFunction(const MathValue& operand) const
{
    // The cast drops the argument count held in the high 32 bits and leaves the table index.
    const auto index = std::uint32_t(operand.payload);
    return index < functions_.size() ? &functions_[index] : nullptr;
}

std::size_t MathProgram::addUnitFactors(std::vector<MathUnitFactors> factors)
{
    unitFactors_.push_back(std::move(factors));
    return unitFactors_.size() - 1;
}

MathUnitFactors MathProgram::unitFactors(std::uint64_t entry, std::int64_t layer) const
{
    // kNoUnitFactors, being the largest 64-bit value, also ends here and yields scale 1 and offset
    // 0, which leaves a value unchanged.
    if (entry >= unitFactors_.size())
        return {};
    const std::vector<MathUnitFactors>& list = unitFactors_[entry];
    // An entry with one pair serves every layer: with a list of size 1, layer 3 falls through to
    // the first pair, as does layer -1.
    if (layer >= 0 && std::uint64_t(layer) < list.size())
        return list[std::size_t(layer)];
    return list.empty() ? MathUnitFactors{} : list.front();
}

// ---- Layers ----

MathLayerRecord& MathProgram::addLayer(MathLayerRecord record)
{
    // Sized from the names known now; channelInLayer and setLayerChannel grow the table if a
    // higher slot is used later.
    record.slots.resize(channelNames_.size());
    layers_.push_back(std::move(record));
    if (currentLayer_ < 0)
        currentLayer_ = 0;
    return layers_.back();
}

MathLayerRecord& MathProgram::layerRecord(std::int64_t index)
{
    // The sign is tested first because a negative index would turn into a huge one in the unsigned
    // comparison's cast.
    if (index < 0 || std::uint64_t(index) >= layers_.size())
        throw MathVMException(
            korr::String(korr::translate("Invalid layer: '%0'")).arg(layerNumber(index)));
    return layers_[std::size_t(index)];
}

void MathProgram::selectLayer(std::int64_t index)
{
    if (index < 0)
        throw MathVMException(
            korr::String(korr::translate("Invalid layer '%0'.")).arg(layerNumber(index)));
    // Called only for its range check: it throws before currentLayer_ changes, so a failed
    // selection leaves the previous layer current.
    layerRecord(index);
    currentLayer_ = index;
}

SampleCursor& MathProgram::channelInLayer(std::uint64_t slot)
{
    // With no layer selected the index is -1 and this throws, naming layer 0.
    MathLayerRecord& record = layerRecord(currentLayer_);
    if (slot < record.slots.size() && record.slots[slot])
        return *record.slots[slot];
    if (!record.source)
        throw MathVMException(korr::String(korr::translate("Layer '%0' has no source"))
                                  .arg(layerNumber(currentLayer_)));
    // A slot without a name is not looked up in the source; it is reported as a missing channel
    // with an empty name.
    const korr::String name = slot < channelNames_.size() ? channelNames_[slot] : korr::String();
    LogChannelPtr channel = name.empty() ? LogChannelPtr() : record.source->channelByName(name);
    if (!channel)
        throw MathVMException(
            korr::String(korr::translate("Layer '%0' does not have a channel named '%1'"))
                .arg(layerNumber(currentLayer_))
                .arg(name));
    if (record.slots.size() <= slot)
        record.slots.resize(slot + 1);
    // Kept for later reads, so the lookup by name happens once per layer and slot.
    record.slots[slot] = std::make_unique<SampleCursor>(channel);
    return *record.slots[slot];
}

void MathProgram::setLayerChannel(std::size_t layer, std::size_t slot, const LogChannelPtr& channel)
{
    MathLayerRecord& record = layerRecord(std::int64_t(layer));
    if (record.slots.size() <= slot)
        record.slots.resize(slot + 1);
    // A null channel empties the slot, and the next channelInLayer on it searches the layer's
    // source by name again.
    record.slots[slot] = channel ? std::make_unique<SampleCursor>(channel) : nullptr;
}

const LogDataLapList* MathProgram::lapTable() const
{
    if (currentLayer_ < 0 || std::uint64_t(currentLayer_) >= layers_.size())
        return nullptr;
    const MathLayerRecord& record = layers_[std::size_t(currentLayer_)];
    // The list belongs to the layer's lap information; the pointer is good only as long as the
    // record holds that.
    return record.laps ? &record.laps->laps : nullptr;
}

namespace {

double lapDistance(MathLayerRecord& record, std::vector<double>& cache, std::int64_t lap,
                   bool atEnd)
{
    if (!record.laps || lap < 0 || std::uint64_t(lap) >= record.laps->laps.size())
        return 0.0;
    const auto index = std::size_t(lap);
    // A cache of the wrong size, such as the empty one of a new record, is refilled with the -1
    // marker, which discards distances worked out for another number of laps.
    if (cache.size() != record.laps->laps.size())
        cache.assign(record.laps->laps.size(), -1.0);
    if (cache[index] == -1.0) {
        const LogDataLap& entry = record.laps->laps[index];
        cache[index] = record.distance.distanceAtTime(atEnd ? entry.end : entry.start);
    }
    return cache[index];
}

} // namespace

double MathProgram::lapStartMetres(std::int64_t lap)
{
    if (currentLayer_ < 0 || std::uint64_t(currentLayer_) >= layers_.size())
        return 0.0;
    MathLayerRecord& record = layers_[std::size_t(currentLayer_)];
    return lapDistance(record, record.lapStartDistances, lap, false);
}

double MathProgram::lapEndMetres(std::int64_t lap)
{
    if (currentLayer_ < 0 || std::uint64_t(currentLayer_) >= layers_.size())
        return 0.0;
    MathLayerRecord& record = layers_[std::size_t(currentLayer_)];
    return lapDistance(record, record.lapEndDistances, lap, true);
}

// ---- Channels bound directly ----

MathValue MathProgram::bindChannel(const LogChannelPtr& channel)
{
    // Reusing the cursor means two pushes of the same channel share one reading position. The
    // cursors live in a deque, so appending here leaves pointers from cursorOf valid.
    for (std::size_t i = 0; i < boundCursors_.size(); ++i) {
        if (boundCursors_[i].channel() == channel)
            return {MathValueKind::Channel, i};
    }
    boundCursors_.emplace_back(channel);
    return {MathValueKind::Channel, boundCursors_.size() - 1};
}

SampleCursor* MathProgram::cursorOf(const MathValue& value)
{
    if (value.kind != MathValueKind::Channel || value.payload >= boundCursors_.size())
        return nullptr;
    return &boundCursors_[std::size_t(value.payload)];
}

// ---- Time base ----

void MathProgram::setTimeBase(const LogChannelPtr& channel)
{
    // Only the cursor is dropped or replaced; timeBaseRate_ is not touched, here or below.
    if (!channel) {
        timeBase_.reset();
        return;
    }
    // The math channel's samples are the time base channel's own: no
    // leading sample at time 0 in front of a channel that starts later.
    timeBase_ = std::make_unique<SampleCursor>();
    timeBase_->setLeadingSampleAllowed(false);
    timeBase_->setChannel(channel);
    timeBase_->seekIndex(0);
}

TimeValue MathProgram::timeAtIndex(std::int64_t index)
{
    return timeBase_ ? timeBase_->timeAtIndex(index) : 0;
}

std::int64_t MathProgram::indexAtTime(TimeValue time)
{
    return timeBase_ ? timeBase_->indexAtTime(time) : 0;
}

std::int64_t MathProgram::timeBaseCount() const
{
    return timeBase_ ? timeBase_->sampleCount() : 1;
}

bool MathProgram::seekTimeBase(std::int64_t index)
{
    // Rejects a negative index before seeking; an index past the end is found out by the cursor
    // having no current sample after the seek.
    if (!timeBase_ || index < 0)
        return false;
    timeBase_->seekIndex(index);
    return timeBase_->hasCurrent();
}

// ---- Calls ----

MathRange MathProgram::argumentRange(std::size_t instruction) const
{
    const auto found = argumentRanges_.find(instruction);
    if (found != argumentRanges_.end())
        return found->second;
    if (instruction == 0 && !instructions_.empty()) {
        std::size_t last = instructions_.size() - 1;
        // ProgramEnd is left out: five instructions ending in it give 0 to 3. The test for last >
        // 0 keeps the unsigned index from wrapping below 0.
        if (instructions_[last].op() == MathOp::ProgramEnd && last > 0)
            --last;
        return {0, last};
    }
    // Runs nothing: the first lies after the last.
    return {1, 0};
}

void MathProgram::setArgumentRange(std::size_t instruction, MathRange range)
{
    argumentRanges_[instruction] = range;
}

MathCallState* MathProgram::callState(std::size_t instruction) const
{
    // The program keeps ownership; the pointer dies when the state is replaced by setCallState or
    // dropped by releaseCaches.
    const auto found = callStates_.find(instruction);
    return found == callStates_.end() ? nullptr : found->second.get();
}

void MathProgram::setCallState(std::size_t instruction, std::unique_ptr<MathCallState> state)
{
    callStates_[instruction] = std::move(state);
}

void MathProgram::releaseCaches()
{
    // Stateful calls lose what they had accumulated, and callStateAs makes a fresh state on the
    // next use. Cursors are reset but kept, so channel numbers and resolved slots stay valid.
    callStates_.clear();
    for (SampleCursor& cursor : boundCursors_)
        cursor.reset();
    // The time base keeps its position: the machine reads it at the start
    // of every run.
    if (distance_)
        distance_->reset();
    for (MathLayerRecord& layer : layers_) {
        for (auto& slot : layer.slots) {
            if (slot)
                slot->reset();
        }
    }
}

} // namespace lumo
