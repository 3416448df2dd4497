#pragma once
// A compiled math program as the VM runs it. The parser builds it through
// the builder operations (names, constants, calls and units resolved as
// they arrive, every one that does not resolve kept as an error entry);
// binding ties it to its layers and channels and ends with the unit pass,
// handler dispatch and the argument ranges.
//
// The program holds the instructions in postfix order with their handlers,
// the tables the operands index (channel names of the slots, variable
// names, the called functions, unit factors), the layers the program reads
// its channel slots on, its time base, and the services the machine asks of
// it (layer selection, the channel of a slot on the current layer, times of
// the time base, laps and lap distances, argument ranges, per-call state).
//
// Operands of the instructions that index tables:
//   - PushChannelSlot: the slot number (channelNames);
//   - PushChannel: the number of a channel bound to the program
//     (bindChannel), read through the program's cursor on it;
//   - PushVariable: the variable number (variableNames);
//   - Call: the index of the called function in the low 32 bits, the
//     number of arguments given in the high 32 bits;
//   - ConvertUnits and ConvertUnitsPerLayer: an entry of the unit factors
//     (one scale and offset, or one per layer); kNoUnitFactors for a unit
//     that only labels its value;
//   - Units: the unit text's index in unitTexts;
//   - Reserved (an error entry): the index of its status in errors.
//
// A program belongs to one thread at a time (a math channel runs clones on
// other threads); it holds no lock.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogDataLapInfo.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/TimeDistanceMap.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/MathValue.h"
#include "analysis/logs/TimeValue.h"
#include "analysis/math/IMathProgramBuilder.h"
#include "analysis/math/MathOp.h"
#include "analysis/math/MathStatus.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace lumo {

class LayerEntry;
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
    // The layer's time, time offset and distance offset (metres). Once a
    // program that uses distance is bound, the distance offset is the
    // layer's distance origin: its distance at the reference time plus the
    // offset it was given.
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

class MathProgram : public IMathProgramBuilder
{
public:
    // A program without math information: unit texts are looked up in the
    // program-wide unit system, calls resolve to nothing.
    MathProgram();
    // A program compiled for the context (may be empty).
    explicit MathProgram(MathInfoPtr mathInfo);
    MathProgram(const MathProgram&) = delete;
    MathProgram& operator=(const MathProgram&) = delete;
    ~MathProgram() override;

    // An independent copy for another thread: instructions, source, names,
    // unit texts, errors, unit factors, flags, time-base rate, name sets
    // and layer records, with the bound channels entered again (the
    // internal time-base channel made anew from the same description), so
    // that every Channel and conversion operand names the copy's own
    // entries. Call states and cursor caches are not copied.
    std::unique_ptr<MathProgram> clone() const;

    const MathInfoPtr& mathInfo() const { return mathInfo_; }

    // ---- Building (the parser's calls) ----
    //
    // Each appends one instruction without a handler (dispatch gives it
    // one). A name, unit or call that cannot be resolved appends an error
    // entry instead: a status in errors() and a Reserved instruction whose
    // payload is its index; the first one in program order is thrown by
    // the unit pass.

    void setSource(const korr::String& text) override;
    void reset() override;
    void pushOperator(MathOp op) override;
    void pushInteger(std::int64_t value) override;
    void pushUnsigned(std::uint64_t value) override;
    void pushReal(double value) override;
    void pushChannel(const korr::String& name, std::int32_t position,
                     const MathInfoPtr& mathInfo) override;
    void pushUnits(const korr::String& text, std::int32_t position,
                   const MathInfoPtr& mathInfo) override;
    void pushVariable(const korr::String& name, std::int32_t position,
                      const MathInfoPtr& mathInfo) override;
    // Without math information there is no function library: the call is
    // recorded as an undefined function ("Undefined function: '%0'."), which
    // names what is wrong, rather than as an arity mismatch against an
    // expected count of 0 that no library gave.
    void pushFunction(const korr::String& name, std::int32_t argumentCount, std::int32_t position,
                      const MathInfoPtr& mathInfo) override;
    void pushIdentifier(const korr::String& name, std::int32_t position,
                        const MathInfoPtr& mathInfo) override;

    const korr::String& source() const { return source_; }
    // The text of every bracketed unit, one entry per occurrence.
    const std::vector<korr::String>& unitTexts() const { return unitTexts_; }
    const std::vector<MathStatus>& errors() const { return errors_; }
    // The names given to pushFunction.
    const std::set<korr::String>& calledFunctions() const { return calledFunctions_; }
    bool callsFunction(const korr::String& name) const { return calledFunctions_.count(name) != 0; }

    // Values an instruction of the opcode takes from the stack, less one
    // for the value it leaves (so 1 for a unary operator, 2 for a binary
    // one, 0 for a push); MathVMException "MathProgram::getArity unhandled
    // instruction type" for End, Call, ProgramEnd and the codes that are
    // no instructions.
    static std::int32_t getArity(MathOp op);
    // The arity of an instruction: a Call's is its argument count.
    std::int32_t arity(std::size_t instruction) const;

    // ---- Binding ----

    // Compiles a channel the program reads (LogChannel::compile of the
    // math channels) and answers whether it is usable. The math channel
    // installs its own, which also guards against longer cycles of
    // references; without one every channel counts as compiled.
    using ChannelCompiler = std::function<bool(LogChannel& channel)>;
    void setChannelCompiler(ChannelCompiler compiler);

    // Ties the parsed program to its layers (one record per entry, in
    // order), the channel behind every name and its time base, then runs
    // the unit pass, dispatch and the argument ranges. `owner` is the math
    // channel being compiled (may be null), `alignment` 1 to align layers
    // by distance, anything else by time. False, without a message of its
    // own, when a channel it reads did not compile, or when there are no
    // layers but the program reads a channel. Throws MathVMException:
    // "Recursive channel reference [%0]", "Layer '%0' has no source",
    // "Layer '%0' does not have a channel named '%1'", "Invalid distance
    // channel on layer %0", a resample interval out of range, and every
    // failure of the passes. Bind a program once per parse.
    bool bind(const std::vector<LayerEntry>& layerEntries, LogChannel* owner,
              std::int32_t alignment);

    // The name of the internal fixed-rate time base.
    static const char* const kTimeBaseChannelName;
    // The resample interval a math channel may ask for, in milliseconds.
    static constexpr double kMinResampleMs = 0.001;
    static constexpr double kMaxResampleMs = 86'400'000.0;
    // The resample interval in nanoseconds; MathVMException "Resample
    // interval of %0 ms is outside the range %1 ms to %2 ms" for one that
    // is not finite or lies outside the bounds above.
    static TimeValue resampleInterval(double resampleMs);
    // The interval of an internal time base over the channels: the finest
    // of 0.1 ms and their mean sample spacing, rounded to a power of ten;
    // 1 ms when that gives nothing.
    static TimeValue derivedInterval(const std::vector<LogChannelPtr>& channels);

    // The channel being compiled; null before bind.
    LogChannel* owner() const { return owner_; }
    // The names of the channels resolved at binding.
    const std::set<korr::String>& referencedChannels() const { return referencedChannels_; }
    void copyReferencedChannels(std::set<korr::String>& out) const;
    // The internal fixed-rate time base; null when bind made none.
    const LogChannelPtr& timeBaseChannel() const { return timeBaseChannel_; }
    // The own source's distance channel; null when distance is not used.
    SampleCursor* distance() { return distance_.get(); }
    // Every channel the bound program reads (time base and distance
    // included), each once.
    std::vector<LogChannelPtr> boundChannels() const;
    // No channel read (time base included) waits for a recompute.
    bool inputsReady() const;
    // Appends every bound channel.
    void collectSources(std::vector<LogChannelPtr>& out) const;
    // The channel is the time base or a bound channel.
    bool readsChannel(const LogChannel* channel) const;

    // ---- The passes that end a bind ----

    // Works out the unit of every value: throws the first error entry,
    // "Invalid Unit Reference [%0]", "Cannot convert between quantities:
    // [%0] and [%1]", "Cannot convert from [%0] to [%1].  Source unit
    // scaling is not defined in this project." and "Unhandled
    // Instruction."; every Units instruction becomes ConvertUnits or
    // ConvertUnitsPerLayer.
    void unitPass();
    // Fills every handler from its opcode (see MathVM::handlerFor); a call
    // takes its function's own. MathVMException "Unresolved function call"
    // for a call of a function that has none.
    void dispatch();
    // Enters the argument range of every call of a stateful function with
    // arguments, and the range of the whole program under its first
    // instruction.
    void enterArgumentRanges();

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

    // ---- Tables ----

    std::vector<korr::String>& channelNames() { return channelNames_; }
    const std::vector<korr::String>& channelNames() const { return channelNames_; }
    std::vector<korr::String>& variableNames() { return variableNames_; }
    const std::vector<korr::String>& variableNames() const { return variableNames_; }
    // The index of the name in variableNames(), -1 when absent.
    std::int64_t variableIndex(const korr::String& name) const;
    // The name of a variable; its number as text when it has none.
    korr::String variableName(std::uint64_t variable) const;
    // The called function of a Call operand; null for an index beyond the
    // table.
    const MathFunction* calledFunction(const MathValue& operand) const;
    std::size_t addUnitFactors(std::vector<MathUnitFactors> factors);
    // The payload of a ConvertUnits that only labels its value: no entry.
    static constexpr std::uint64_t kNoUnitFactors = ~std::uint64_t(0);
    // The factors of an entry; null for kNoUnitFactors or beyond the table.
    const std::vector<MathUnitFactors>* unitFactorTable(std::uint64_t entry) const
    {
        return entry < unitFactors_.size() ? &unitFactors_[std::size_t(entry)] : nullptr;
    }
    // The factors of an entry for a layer: the layer's own, else the
    // entry's first, else the identity.
    MathUnitFactors unitFactors(std::uint64_t entry, std::int64_t layer) const;

    // The program contains layer scopes and reads channels through slots.
    bool usesLayers() const { return usesLayers_; }
    void setUsesLayers(bool on) { usesLayers_ = on; }
    // A called function needs laps, distance (or the program has a layer
    // scope), a fixed-rate time base.
    bool usesLaps() const { return usesLaps_; }
    bool usesDistance() const { return usesDistance_; }
    bool needsFixedRate() const { return needsFixedRate_; }
    // Set by bind: the program keeps state, reads laps, distance or
    // layers, or is long; its math channel then evaluates it in order.
    bool isComplex() const { return complex_; }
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
    // The frequency of the time base in Hz: 0 for a constant or off
    // channel, -1 without a time base or when it has no fixed rate.
    double timeBaseRate() const { return timeBaseRate_; }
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

private:
    // A channel already resolved on the main layer whose name equals the
    // name without regard to case; null when there is none.
    LogChannelPtr resolvedOnMainLayer(const korr::String& name) const;
    // Appends the error entry: the message translated, then %0, %1, %2
    // replaced.
    void addError(std::int32_t position, std::int32_t length, const korr::String& message);
    std::size_t append(MathOp op, std::uint64_t payload);
    const korr::units::UnitsModel& unitSystem() const;

    MathInfoPtr mathInfo_;
    korr::String source_;
    std::vector<MathInstruction> instructions_;
    std::vector<korr::String> unitTexts_;
    std::vector<korr::String> channelNames_;
    std::vector<korr::String> variableNames_;
    std::vector<MathStatus> errors_;
    std::vector<MathFunction> functions_;
    std::vector<std::vector<MathUnitFactors>> unitFactors_;
    std::set<korr::String> calledFunctions_;
    bool usesLayers_ = false;
    bool usesLaps_ = false;
    bool usesDistance_ = false;
    bool needsFixedRate_ = false;
    bool complex_ = false;
    bool alignByDistance_ = false;

    std::deque<MathLayerRecord> layers_;
    std::int64_t currentLayer_ = -1;

    std::deque<SampleCursor> boundCursors_;
    std::unique_ptr<SampleCursor> timeBase_;
    // The internal fixed-rate time base, when bind made one.
    LogChannelPtr timeBaseChannel_;
    // Over the own layer's distance channel, when distance is used.
    std::unique_ptr<SampleCursor> distance_;
    double timeBaseRate_ = -1.0;
    LogChannel* owner_ = nullptr;
    std::set<korr::String> referencedChannels_;
    ChannelCompiler channelCompiler_;

    std::unordered_map<std::size_t, MathRange> argumentRanges_;
    std::unordered_map<std::size_t, std::unique_ptr<MathCallState>> callStates_;
};

} // namespace lumo
