// Binding a parsed program to its layers, the channels it names and its
// time base, and the services a bound program offers its math channel.
#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/NullChannel.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/math/MathOptimizer.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVMException.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace lumo {

const char* const MathProgram::kTimeBaseChannelName = "{8D858F0F-7FFD-4c9f-B6EB-94B76740F91A}";

namespace {

long long layerNumberOf(std::size_t index)
{
    return static_cast<long long>(index) + 1;
}

bool isFixedRate(const LogChannelPtr& channel)
{
    return channel->rate().kind == LogRate::Fixed;
}

// The time-base candidate rule: the first channel with data that are not
// constant, then one with more samples, or a fixed rate over one without;
// between two fixed rates the faster.
bool betterTimeBase(const LogChannelPtr& channel, const LogChannelPtr& candidate)
{
    if (!candidate)
        return true;
    const bool fixed = isFixedRate(channel);
    const bool candidateFixed = isFixedRate(candidate);
    if (fixed && candidateFixed)
        return channel->rate().fasterThan(candidate->rate());
    if (fixed && !candidateFixed)
        return true;
    return channel->sampleCount() > candidate->sampleCount();
}

TimeValue channelEnd(const LogChannelPtr& channel)
{
    TimeValue end = 0;
    channel->endTime(end);
    return end;
}

} // namespace

void MathProgram::setChannelCompiler(ChannelCompiler compiler)
{
    channelCompiler_ = std::move(compiler);
}

TimeValue MathProgram::resampleInterval(double resampleMs)
{
    // The interval is refused outside one microsecond to one day: a finer
    // one asks for unbounded samples of the time base, and a huge one
    // overflows the nanoseconds.
    if (!std::isfinite(resampleMs) || resampleMs < kMinResampleMs || resampleMs > kMaxResampleMs)
        throw MathVMException(
            korr::String(korr::translate("Resample interval of %0 ms is outside the range "
                                         "%1 ms to %2 ms"))
                .arg(resampleMs)
                .arg(kMinResampleMs)
                .arg(kMaxResampleMs));
    return TimeValue(std::llround(resampleMs * 1'000'000.0));
}

TimeValue MathProgram::derivedInterval(const std::vector<LogChannelPtr>& channels)
{
    double figure = 100000.0;
    for (const LogChannelPtr& channel : channels) {
        const std::uint64_t count = channel->sampleCount();
        if (count != 0)
            figure = std::min(figure, double(channelEnd(channel)) / double(count));
    }
    if (!(figure > 0.0))
        return 1'000'000;
    const double interval = std::pow(10.0, std::round(std::log10(figure / 1e9))) * 1e9;
    if (!(interval > 0.0) || !std::isfinite(interval))
        return 1'000'000;
    // Whole nanoseconds, at least one.
    return std::max<TimeValue>(1, TimeValue(std::llround(interval)));
}

bool MathProgram::bind(const std::vector<LayerEntry>& layerEntries, LogChannel* owner,
                       std::int32_t alignment)
{
    // 1. Owner, alignment and the layer records.
    owner_ = owner;
    alignByDistance_ = alignment == 1;
    currentLayer_ = -1;
    layers_.clear();
    boundCursors_.clear();
    timeBase_.reset();
    timeBaseChannel_.reset();
    distance_.reset();
    timeBaseRate_ = -1.0;
    usesLaps_ = false;
    usesDistance_ = false;
    needsFixedRate_ = false;
    complex_ = false;
    callStates_.clear();
    for (const LayerEntry& entry : layerEntries) {
        MathLayerRecord record;
        record.time = entry.reference.time;
        record.timeOffset = entry.reference.timeOffset;
        record.distanceOffset = entry.reference.distanceOffset;
        record.startTime = entry.reference.referenceTime();
        record.laps = entry.laps;
        record.lapStartDistances = entry.lapStartDistances;
        record.lapEndDistances = entry.lapEndDistances;
        record.source = entry.source;
        addLayer(std::move(record));
    }
    currentLayer_ = -1;

    // 2.
    if (!layers_.empty())
        currentLayer_ = 0;
    referencedChannels_.clear();

    bool positionDependent = false;
    bool stateful = false;
    if (layers_.empty()) {
        // 3. Without layers only a program that reads no channel binds.
        for (const MathInstruction& instruction : instructions_) {
            if (instruction.op() == MathOp::PushChannelSlot) {
                argumentRanges_.clear();
                return false;
            }
            if (instruction.op() == MathOp::LayerBegin)
                usesDistance_ = usesLayers_ = true;
            if (instruction.op() == MathOp::Call) {
                const MathFunction* function = calledFunction(instruction.operand);
                if (function && (function->flags & MathFunctionFlags::Stateful))
                    stateful = true;
            }
        }
    } else {
        // 4. The flags of the calls, and the channel behind every name on
        // the main layer.
        LogChannelPtr candidate;
        for (MathInstruction& instruction : instructions_) {
            switch (instruction.op()) {
            case MathOp::LayerBegin:
                usesDistance_ = usesLayers_ = true;
                break;
            case MathOp::Call: {
                const MathFunction* function = calledFunction(instruction.operand);
                const std::uint32_t flags = function ? function->flags : 0;
                positionDependent |= (flags & MathFunctionFlags::Position) != 0;
                stateful |= (flags & MathFunctionFlags::Stateful) != 0;
                usesLaps_ |= (flags & MathFunctionFlags::UsesLaps) != 0;
                usesDistance_ |= (flags & MathFunctionFlags::UsesDistance) != 0;
                needsFixedRate_ |= (flags & MathFunctionFlags::NeedsFixedRate) != 0;
                break;
            }
            case MathOp::PushChannelSlot: {
                const std::uint64_t slot = instruction.operand.payload;
                const korr::String name =
                    slot < channelNames_.size() ? channelNames_[std::size_t(slot)] : korr::String();
                LogChannelPtr channel = resolvedOnMainLayer(name);
                const auto& slots = layers_.front().slots;
                const bool inSlot = slot < slots.size() && slots[std::size_t(slot)] &&
                                    slots[std::size_t(slot)]->channel() == channel;
                if (channel && !inSlot)
                    setLayerChannel(0, std::size_t(slot), channel);
                else if (!channel)
                    channel = channelInLayer(slot).channel();
                referencedChannels_.insert(name);
                if (channel.get() == owner)
                    throw MathVMException(
                        korr::String(korr::translate("Recursive channel reference [%0]"))
                            .arg(name));
                if (channelCompiler_ && !channelCompiler_(*channel)) {
                    argumentRanges_.clear();
                    return false;
                }
                if (!usesLayers_)
                    instruction.operand =
                        operandOf(MathOp::PushChannel, bindChannel(channel).payload);
                const LogChannelInfoPtr description = channel->description();
                const bool constant = description && description->rate().kind == LogRate::Constant;
                if (!constant && betterTimeBase(channel, candidate))
                    candidate = channel;
                break;
            }
            default:
                break;
            }
        }
        if (candidate)
            setTimeBase(candidate);

        LogDataSource* ownSource =
            owner && owner->source() ? owner->source() : layers_.front().source.get();

        // 5. Distance: each layer's distance channel and origin, then the
        // own source's distance channel.
        if (usesDistance_) {
            const TimeValue mainTime = layerEntries.front().reference.time;
            for (std::size_t index = 0; index < layers_.size(); ++index) {
                MathLayerRecord& record = layers_[index];
                if (!record.source)
                    continue;
                const LayerReference& reference = layerEntries[index].reference;
                if (LogChannelPtr distance = record.source->distanceChannel())
                    record.distance.setChannel(distance);
                const TimeValue referenceTime = reference.referenceTime();
                const double atReference =
                    record.hasDistance() ? record.distance.distanceAtTime(referenceTime) : 0.0;
                record.distanceOffset = atReference + reference.distanceOffset;
                if (reference.distanceOffset == 0.0) {
                    record.startTime = referenceTime;
                } else {
                    if (!record.hasDistance())
                        throw MathVMException(
                            korr::String(korr::translate("Invalid distance channel on layer %0"))
                                .arg(layerNumberOf(index)));
                    record.startTime =
                        record.distance.timeAtDistance(atReference + reference.distanceOffset);
                }
                record.timeOffset = record.startTime - mainTime;
            }
            if (ownSource) {
                if (LogChannelPtr distance = ownSource->distanceChannel()) {
                    distance_ = std::make_unique<SampleCursor>(distance);
                    bindChannel(distance);
                }
            }
        }

        // 6.
        const std::vector<LogChannelPtr> bound = boundChannels();
        bool anyVariable = false;
        if (needsFixedRate_) {
            for (const LogChannelPtr& channel : bound)
                anyVariable |= !isFixedRate(channel);
        }

        // 7. The internal fixed-rate time base.
        const LogChannelInfoPtr ownerDescription = owner ? owner->description() : nullptr;
        const bool resample =
            ownerDescription && (ownerDescription->flags & LogChannelInfo::kResample);
        if (resample || (needsFixedRate_ && anyVariable)) {
            const TimeValue interval = resample && ownerDescription->resampleMs != 0.0
                                           ? resampleInterval(ownerDescription->resampleMs)
                                           : derivedInterval(bound);
            TimeValue duration = 0;
            for (const LogChannelPtr& channel : bound)
                duration = std::max(duration, channelEnd(channel));
            if (bound.empty() && ownSource) {
                if (const LogDataLapInfoPtr laps = ownSource->lapInfo())
                    duration = laps->duration;
            }
            LogChannelInfoPtr description = ownerDescription
                                                ? ownerDescription->cloneWithoutSensor()
                                                : LogChannelInfo::create();
            description->name = kTimeBaseChannelName;
            description->flags &=
                ~(LogChannelInfo::kMathChannel | (1u << 5) | (1u << 18) | (1u << 19));
            description->setRate(
                LogRate(LogRate::Fixed, korr::RationalS64{interval, 1'000'000'000}));
            description->setSampleCount(std::uint64_t(std::max<TimeValue>(duration, 0) / interval));
            timeBaseChannel_ = LogChannelPtr(new NullChannel(description));
            bindChannel(timeBaseChannel_);
            setTimeBase(timeBaseChannel_);
        }

        // 8. Else the distance, or the own source's densest channel for a
        // program that depends on the position.
        if (!timeBase_) {
            if (distance_) {
                setTimeBase(distance_->channel());
            } else if (positionDependent && ownSource) {
                std::vector<LogChannelPtr> channels;
                ownSource->allChannels(channels);
                LogChannelPtr best;
                for (const LogChannelPtr& channel : channels) {
                    const LogChannelInfoPtr description =
                        channel ? channel->description() : nullptr;
                    if (!description || !(description->flags & LogChannelInfo::kEnabled) ||
                        (description->flags & LogChannelInfo::kMathChannel) ||
                        description->rate().kind == LogRate::Constant ||
                        channel->sampleCount() == 0)
                        continue;
                    if (!best || channel->sampleCount() > best->sampleCount() ||
                        (channel->sampleCount() == best->sampleCount() &&
                         channel->rate().fasterThan(best->rate())))
                        best = channel;
                }
                if (best)
                    setTimeBase(best);
            }
        }
    }

    // 9.
    complex_ = stateful || usesLaps_ || usesDistance_ || usesLayers_ || instructions_.size() >= 33;

    // 10.
    if (timeBase_) {
        const LogRate rate = timeBase_->channel()->rate();
        if (rate.kind == LogRate::Constant || rate.kind == LogRate::Off) {
            timeBaseRate_ = 0.0;
        } else {
            // A fixed rate without a positive period has no frequency.
            try {
                timeBaseRate_ = rate.frequency();
            } catch (const std::domain_error&) {
                timeBaseRate_ = -1.0;
            }
        }
    }

    // 11. The passes.
    unitPass();
    instructions_.resize(optimizeMathProgram(*this));
    dispatch();
    enterArgumentRanges();
    return true;
}

LogChannelPtr MathProgram::resolvedOnMainLayer(const korr::String& name) const
{
    if (layers_.empty())
        return nullptr;
    for (const auto& slot : layers_.front().slots) {
        if (slot && slot->channel() && slot->channel()->name().CmpNoCase(name) == 0)
            return slot->channel();
    }
    return nullptr;
}

// ---- Services for the math channel ----

std::vector<LogChannelPtr> MathProgram::boundChannels() const
{
    std::vector<LogChannelPtr> channels;
    const auto add = [&](const LogChannelPtr& channel) {
        if (channel && std::find(channels.begin(), channels.end(), channel) == channels.end())
            channels.push_back(channel);
    };
    for (const SampleCursor& cursor : boundCursors_)
        add(cursor.channel());
    for (const MathLayerRecord& layer : layers_) {
        for (const auto& slot : layer.slots) {
            if (slot)
                add(slot->channel());
        }
    }
    if (distance_)
        add(distance_->channel());
    if (timeBase_)
        add(timeBase_->channel());
    return channels;
}

bool MathProgram::inputsReady() const
{
    for (const LogChannelPtr& channel : boundChannels()) {
        if (channel->isDirty())
            return false;
    }
    return true;
}

void MathProgram::collectSources(std::vector<LogChannelPtr>& out) const
{
    for (const LogChannelPtr& channel : boundChannels())
        out.push_back(channel);
}

bool MathProgram::readsChannel(const LogChannel* channel) const
{
    if (!channel)
        return false;
    for (const LogChannelPtr& bound : boundChannels()) {
        if (bound.get() == channel)
            return true;
    }
    return false;
}

void MathProgram::copyReferencedChannels(std::set<korr::String>& out) const
{
    out = referencedChannels_;
}

} // namespace lumo
