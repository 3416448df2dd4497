#include "analysis/math/MathProgram.h"

#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"

#include <algorithm>
#include <utility>

namespace lumo {

namespace {

// Layer numbers in messages count from 1.
long long layerNumber(std::int64_t index)
{
    return static_cast<long long>(std::uint64_t(index) + 1);
}

} // namespace

MathProgram::MathProgram() = default;
MathProgram::~MathProgram() = default;

// ---- Instructions ----

std::size_t MathProgram::add(MathOp op, std::uint64_t payload)
{
    instructions_.push_back({MathVM::handlerFor(op), operandOf(op, payload)});
    return instructions_.size() - 1;
}

std::size_t MathProgram::addPush(const MathValue& value)
{
    return add(static_cast<MathOp>(value.kind), value.payload);
}

std::size_t MathProgram::addCall(const MathFunction& function, std::uint32_t argumentCount)
{
    functions_.push_back(function);
    const std::uint64_t payload =
        std::uint64_t(functions_.size() - 1) | (std::uint64_t(argumentCount) << 32);
    MathInstruction instruction{function.implementation, operandOf(MathOp::Call, payload)};
    if (!instruction.handler)
        instruction.handler = MathVM::handlerFor(MathOp::Call);
    instructions_.push_back(instruction);
    return instructions_.size() - 1;
}

void MathProgram::dispatch()
{
    for (MathInstruction& instruction : instructions_) {
        instruction.handler = MathVM::handlerFor(instruction.op());
        if (instruction.op() == MathOp::Call) {
            const MathFunction* function = calledFunction(instruction.operand);
            if (function && function->implementation)
                instruction.handler = function->implementation;
        }
    }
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
    if (entry >= unitFactors_.size())
        return {};
    const std::vector<MathUnitFactors>& list = unitFactors_[entry];
    if (layer >= 0 && std::uint64_t(layer) < list.size())
        return list[std::size_t(layer)];
    return list.empty() ? MathUnitFactors{} : list.front();
}

// ---- Layers ----

MathLayerRecord& MathProgram::addLayer(MathLayerRecord record)
{
    record.slots.resize(channelNames_.size());
    layers_.push_back(std::move(record));
    if (currentLayer_ < 0)
        currentLayer_ = 0;
    return layers_.back();
}

MathLayerRecord& MathProgram::layerRecord(std::int64_t index)
{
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
    layerRecord(index);
    currentLayer_ = index;
}

SampleCursor& MathProgram::channelInLayer(std::uint64_t slot)
{
    MathLayerRecord& record = layerRecord(currentLayer_);
    if (slot < record.slots.size() && record.slots[slot])
        return *record.slots[slot];
    if (!record.source)
        throw MathVMException(korr::String(korr::translate("Layer '%0' has no source"))
                                  .arg(layerNumber(currentLayer_)));
    const korr::String name = slot < channelNames_.size() ? channelNames_[slot] : korr::String();
    LogChannelPtr channel = name.empty() ? LogChannelPtr() : record.source->channelByName(name);
    if (!channel)
        throw MathVMException(
            korr::String(korr::translate("Layer '%0' does not have a channel named '%1'"))
                .arg(layerNumber(currentLayer_))
                .arg(name));
    if (record.slots.size() <= slot)
        record.slots.resize(slot + 1);
    record.slots[slot] = std::make_unique<SampleCursor>(channel);
    return *record.slots[slot];
}

void MathProgram::setLayerChannel(std::size_t layer, std::size_t slot, const LogChannelPtr& channel)
{
    MathLayerRecord& record = layerRecord(std::int64_t(layer));
    if (record.slots.size() <= slot)
        record.slots.resize(slot + 1);
    record.slots[slot] = channel ? std::make_unique<SampleCursor>(channel) : nullptr;
}

const LogDataLapList* MathProgram::lapTable() const
{
    if (currentLayer_ < 0 || std::uint64_t(currentLayer_) >= layers_.size())
        return nullptr;
    const MathLayerRecord& record = layers_[std::size_t(currentLayer_)];
    return record.laps ? &record.laps->laps : nullptr;
}

namespace {

double lapDistance(MathLayerRecord& record, std::vector<double>& cache, std::int64_t lap,
                   bool atEnd)
{
    if (!record.laps || lap < 0 || std::uint64_t(lap) >= record.laps->laps.size())
        return 0.0;
    const auto index = std::size_t(lap);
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
    if (!channel) {
        timeBase_.reset();
        return;
    }
    timeBase_ = std::make_unique<SampleCursor>(channel);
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
    const auto found = callStates_.find(instruction);
    return found == callStates_.end() ? nullptr : found->second.get();
}

void MathProgram::setCallState(std::size_t instruction, std::unique_ptr<MathCallState> state)
{
    callStates_[instruction] = std::move(state);
}

void MathProgram::releaseCaches()
{
    callStates_.clear();
    for (SampleCursor& cursor : boundCursors_)
        cursor.reset();
    for (MathLayerRecord& layer : layers_) {
        for (auto& slot : layer.slots) {
            if (slot)
                slot->reset();
        }
    }
}

// ---- What the math channel asks of a bound program ----

namespace {

template <class Visit>
void forEachReadChannel(const std::deque<SampleCursor>& bound,
                        const std::deque<MathLayerRecord>& layers, Visit&& visit)
{
    for (const SampleCursor& cursor : bound) {
        if (cursor.channel())
            visit(cursor.channel());
    }
    for (const MathLayerRecord& layer : layers) {
        for (const auto& slot : layer.slots) {
            if (slot && slot->channel())
                visit(slot->channel());
        }
    }
}

} // namespace

bool MathProgram::inputsReady() const
{
    bool ready = !(timeBase_ && timeBase_->channel() && timeBase_->channel()->isDirty());
    forEachReadChannel(boundCursors_, layers_, [&](const LogChannelPtr& channel) {
        if (channel->isDirty())
            ready = false;
    });
    return ready;
}

void MathProgram::collectSources(std::vector<LogChannelPtr>& out) const
{
    std::vector<LogChannelPtr> own;
    forEachReadChannel(boundCursors_, layers_, [&](const LogChannelPtr& channel) {
        if (std::find(own.begin(), own.end(), channel) == own.end())
            own.push_back(channel);
    });
    out.insert(out.end(), own.begin(), own.end());
}

bool MathProgram::readsChannel(const LogChannel* channel) const
{
    if (!channel)
        return false;
    if (timeBase_ && timeBase_->channel().get() == channel)
        return true;
    bool found = false;
    forEachReadChannel(boundCursors_, layers_, [&](const LogChannelPtr& read) {
        if (read.get() == channel)
            found = true;
    });
    return found;
}

bool MathProgram::callsFunction(const korr::String& name) const
{
    return std::any_of(functions_.begin(), functions_.end(),
                       [&](const MathFunction& function) { return function.name == name; });
}

std::unique_ptr<MathProgram> MathProgram::clone() const
{
    auto copy = std::make_unique<MathProgram>();
    copy->instructions_ = instructions_;
    copy->channelNames_ = channelNames_;
    copy->variableNames_ = variableNames_;
    copy->functions_ = functions_;
    copy->unitFactors_ = unitFactors_;
    copy->usesLayers_ = usesLayers_;
    copy->alignByDistance_ = alignByDistance_;
    for (const MathLayerRecord& layer : layers_) {
        MathLayerRecord& made = copy->layers_.emplace_back();
        made.time = layer.time;
        made.timeOffset = layer.timeOffset;
        made.distanceOffset = layer.distanceOffset;
        made.startTime = layer.startTime;
        made.laps = layer.laps;
        made.lapStartDistances = layer.lapStartDistances;
        made.lapEndDistances = layer.lapEndDistances;
        made.source = layer.source;
        made.slots.resize(layer.slots.size());
        for (std::size_t i = 0; i < layer.slots.size(); ++i) {
            if (layer.slots[i])
                made.slots[i] = std::make_unique<SampleCursor>(layer.slots[i]->channel(),
                                                               layer.slots[i]->blockSize());
        }
        if (layer.distance.channel())
            made.distance.setChannel(layer.distance.channel());
    }
    copy->currentLayer_ = currentLayer_;
    for (const SampleCursor& cursor : boundCursors_)
        copy->boundCursors_.emplace_back(cursor.channel(), cursor.blockSize());
    if (timeBase_)
        copy->setTimeBase(timeBase_->channel());
    copy->argumentRanges_ = argumentRanges_;
    copy->complex_ = complex_;
    copy->usesLaps_ = usesLaps_;
    copy->referencedChannels_ = referencedChannels_;
    return copy;
}

} // namespace lumo
