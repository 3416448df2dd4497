#pragma once
// A compiled math program as the VM runs it: the instructions in postfix
// order with their handlers, the tables the operands index (channel names
// of the slots, variable names, the called functions, unit factors), the
// layers the program reads its channel slots on, its time base, and the
// services the machine asks of it (layer selection, the channel of a slot
// on the current layer, times of the time base, laps and lap distances,
// argument ranges, per-call state).
//
// Operands of the instructions that index tables:
//   - PushChannelSlot: the slot number (channelNames);
//   - PushChannel: the number of a channel bound to the program
//     (bindChannel), read through the program's cursor on it;
//   - PushVariable: the variable number (variableNames);
//   - Call: the index of the called function in the low 32 bits, the
//     number of arguments given in the high 32 bits;
//   - ConvertUnits and ConvertUnitsPerLayer: an entry of the unit factors
//     (one scale and offset, or one per layer).
//
// A program belongs to one thread at a time (a math channel runs clones on
// other threads); it holds no lock.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogDataLapInfo.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/MathValue.h"
#include "analysis/logs/TimeValue.h"
#include "analysis/math/MathOp.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace lumo {

class MathVM;

// One instruction: the operation to run and its operand, whose kind word
// is the opcode.
struct MathInstruction
{
    using Handler = MathFunction::Handler;

    Handler handler = nullptr;
    MathValue operand;

    MathOp op() const { return opcodeOf(operand); }
};

// A range of instructions, both ends included.
struct MathRange
{
    std::size_t first = 0;
    std::size_t last = 0;

    friend bool operator==(const MathRange&, const MathRange&) = default;
};

// x * scale + offset.
struct MathUnitFactors
{
    double scale = 1.0;
    double offset = 0.0;
};

// What a stateful built-in keeps for one call site between runs.
class MathCallState
{
public:
    virtual ~MathCallState() = default;
};

// One layer the program runs over: where it lies against the main layer,
// its laps, its data source and the channels read on it.
struct MathLayerRecord
{
    // The layer's time, time offset and distance offset (metres).
    TimeValue time = 0;
    TimeValue timeOffset = 0;
    double distanceOffset = 0.0;
    // The layer's start (its time once aligned).
    TimeValue startTime = 0;
    LogDataLapInfoPtr laps;
    // One per lap, -1 until worked out.
    std::vector<double> lapStartDistances;
    std::vector<double> lapEndDistances;
    // None for a layer without data.
    LogDataSourcePtr source;
    // One cursor per channel slot, none until resolved.
    std::vector<std::unique_ptr<SampleCursor>> slots;
    // Over the layer's distance channel; without one it has no channel.
    TimeDistanceMap distance;

    bool hasDistance() const { return bool(distance.channel()); }
};

class MathProgram
{
public:
    MathProgram();
    MathProgram(const MathProgram&) = delete;
    MathProgram& operator=(const MathProgram&) = delete;
    ~MathProgram();

    // ---- Instructions ----

    std::vector<MathInstruction>& instructions() { return instructions_; }
    const std::vector<MathInstruction>& instructions() const { return instructions_; }
    // Appends an instruction with the handler its opcode dispatches to;
    // returns its index.
    std::size_t add(MathOp op, std::uint64_t payload = 0);
    // A push of the value: the opcode is the value's kind.
    std::size_t addPush(const MathValue& value);
    // A call of a copy of the function with that many arguments; the
    // handler is the function's own.
    std::size_t addCall(const MathFunction& function, std::uint32_t argumentCount);
    // Fills every handler from its opcode; calls take their function's.
    void dispatch();

    // ---- Tables ----

    std::vector<korr::String>& channelNames() { return channelNames_; }
    const std::vector<korr::String>& channelNames() const { return channelNames_; }
    std::vector<korr::String>& variableNames() { return variableNames_; }
    const std::vector<korr::String>& variableNames() const { return variableNames_; }
    // The name of a variable; its number as text when it has none.
    korr::String variableName(std::uint64_t variable) const;
    // The called function of a Call operand; null for an index beyond the
    // table.
    const MathFunction* calledFunction(const MathValue& operand) const;
    std::size_t addUnitFactors(std::vector<MathUnitFactors> factors);
    // The factors of an entry for a layer: the layer's own, else the
    // entry's first, else the identity.
    MathUnitFactors unitFactors(std::uint64_t entry, std::int64_t layer) const;

    // The program contains layer scopes and reads channels through slots.
    bool usesLayers() const { return usesLayers_; }
    void setUsesLayers(bool on) { usesLayers_ = on; }
    // Layers aligned by distance (else by time).
    bool alignByDistance() const { return alignByDistance_; }
    void setAlignByDistance(bool on) { alignByDistance_ = on; }

    // ---- Layers ----

    // Appends a layer; its slot table is sized to the channel names. The
    // first layer added becomes current.
    MathLayerRecord& addLayer(MathLayerRecord record = {});
    std::size_t layerCount() const { return layers_.size(); }
    // Throws "Invalid layer: '%0'" (index + 1) beyond the layers.
    MathLayerRecord& layerRecord(std::int64_t index);
    // Makes the layer current; a negative index throws "Invalid layer
    // '%0'." (index + 1), one beyond the layers as layerRecord.
    void selectLayer(std::int64_t index);
    // -1 before a layer was selected.
    std::int64_t currentLayerIndex() const { return currentLayer_; }
    // The cursor of a slot on the current layer, found on first use in the
    // layer's data source: "Layer '%0' has no source", "Layer '%0' does
    // not have a channel named '%1'" (layer numbers from 1).
    SampleCursor& channelInLayer(std::uint64_t slot);
    // Binds a slot of a layer to a channel directly.
    void setLayerChannel(std::size_t layer, std::size_t slot, const LogChannelPtr& channel);
    // The current layer's laps; null without a layer or lap information.
    const LogDataLapList* lapTable() const;
    // The distance at the start or end of a lap of the current layer,
    // worked out once through its distance channel; 0 beyond the laps.
    double lapStartMetres(std::int64_t lap);
    double lapEndMetres(std::int64_t lap);

    // ---- Channels bound directly ----

    // A Channel value reading the channel through a cursor of the program
    // (one per channel).
    MathValue bindChannel(const LogChannelPtr& channel);
    // The cursor of a Channel value; null for any other value, or a number
    // that names no bound channel.
    SampleCursor* cursorOf(const MathValue& value);

    // ---- Time base ----

    void setTimeBase(const LogChannelPtr& channel);
    // Null without a time base.
    SampleCursor* timeBase() { return timeBase_.get(); }
    // 0 without a time base.
    TimeValue timeAtIndex(std::int64_t index);
    std::int64_t indexAtTime(TimeValue time);
    // 1 without a time base.
    std::int64_t timeBaseCount() const;
    // False without a time base or a sample there.
    bool seekTimeBase(std::int64_t index);

    // ---- Calls ----

    // The instructions of the arguments of a call (for the first
    // instruction: the whole program but its ProgramEnd, unless set).
    MathRange argumentRange(std::size_t instruction) const;
    void setArgumentRange(std::size_t instruction, MathRange range);
    // The state of a call site; null until set.
    MathCallState* callState(std::size_t instruction) const;
    void setCallState(std::size_t instruction, std::unique_ptr<MathCallState> state);
    // The state of a call site as T, made when absent (or of another type).
    template <class T>
    T& callStateAs(std::size_t instruction)
    {
        auto* state = dynamic_cast<T*>(callState(instruction));
        if (!state) {
            auto made = std::make_unique<T>();
            state = made.get();
            setCallState(instruction, std::move(made));
        }
        return *state;
    }
    // Drops every call state and the blocks of every cursor.
    void releaseCaches();

    // ---- What the math channel asks of a bound program ----

    // Evaluated in order by one machine (its results depend on earlier
    // samples).
    bool isComplex() const { return complex_; }
    void setComplex(bool on) { complex_ = on; }
    // Reads the laps of the log.
    bool usesLaps() const { return usesLaps_; }
    void setUsesLaps(bool on) { usesLaps_ = on; }
    // The channel names the program referred to while it was bound (filled
    // in as binding went, so also when it failed).
    std::set<korr::String>& referencedChannels() { return referencedChannels_; }
    void copyReferencedChannels(std::set<korr::String>& out) const { out = referencedChannels_; }
    // Neither the time base nor a channel read is waiting for a recompute.
    bool inputsReady() const;
    // Appends every channel the program reads (each once).
    void collectSources(std::vector<LogChannelPtr>& out) const;
    // The channel is the time base or read by the program.
    bool readsChannel(const LogChannel* channel) const;
    // A function of that name is called.
    bool callsFunction(const korr::String& name) const;
    // A program of its own for another thread: the same instructions,
    // tables, layers and flags, with cursors of its own on the same
    // channels and no call state.
    std::unique_ptr<MathProgram> clone() const;

private:
    std::vector<MathInstruction> instructions_;
    std::vector<korr::String> channelNames_;
    std::vector<korr::String> variableNames_;
    std::vector<MathFunction> functions_;
    std::vector<std::vector<MathUnitFactors>> unitFactors_;
    bool usesLayers_ = false;
    bool alignByDistance_ = false;

    std::deque<MathLayerRecord> layers_;
    std::int64_t currentLayer_ = -1;

    std::deque<SampleCursor> boundCursors_;
    std::unique_ptr<SampleCursor> timeBase_;

    std::unordered_map<std::size_t, MathRange> argumentRanges_;
    std::unordered_map<std::size_t, std::unique_ptr<MathCallState>> callStates_;

    bool complex_ = false;
    bool usesLaps_ = false;
    std::set<korr::String> referencedChannels_;
};

} // namespace lumo
