// The program as the parser builds it, and the passes that end a bind: the
// unit pass, handler dispatch and the argument ranges of stateful calls.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/math/MathConstants.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathTableFunction.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace lumo {

namespace {

std::int32_t textLength(const korr::String& text)
{
    return std::int32_t(
        std::min<std::size_t>(text.length(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// ---- Building ----

std::size_t MathProgram::append(MathOp op, std::uint64_t payload)
{
    instructions_.push_back({nullptr, operandOf(op, payload)});
    return instructions_.size() - 1;
}

void MathProgram::addError(std::int32_t position, std::int32_t length, const korr::String& message)
{
    MathStatus status;
    status.ok = false;
    status.position = position;
    status.length = length;
    status.message = message;
    errors_.push_back(std::move(status));
    append(MathOp::Reserved, errors_.size() - 1);
}

void MathProgram::setSource(const korr::String& text)
{
    source_ = text;
}

void MathProgram::reset()
{
    instructions_.clear();
    unitTexts_.clear();
    errors_.clear();
    functions_.clear();
    unitFactors_.clear();
    boundCursors_.clear();
    calledFunctions_.clear();
    timeBase_.reset();
    timeBaseChannel_.reset();
    distance_.reset();
    timeBaseRate_ = -1.0;
    usesLaps_ = false;
    usesDistance_ = false;
    usesLayers_ = false;
    needsFixedRate_ = false;
    complex_ = false;
    argumentRanges_.clear();
    callStates_.clear();
    for (MathLayerRecord& layer : layers_) {
        for (auto& slot : layer.slots)
            slot.reset();
        layer.distance.setChannel(nullptr);
    }
}

void MathProgram::pushOperator(MathOp op)
{
    append(op, 0);
    if (op == MathOp::LayerBegin)
        usesLayers_ = true;
}

void MathProgram::pushInteger(std::int64_t value)
{
    append(MathOp::PushInt, std::uint64_t(value));
}

void MathProgram::pushUnsigned(std::uint64_t value)
{
    append(MathOp::PushUInt, value);
}

void MathProgram::pushReal(double value)
{
    append(MathOp::PushReal, MathValue::ofReal(value).payload);
}

void MathProgram::pushChannel(const korr::String& name, std::int32_t, const MathInfoPtr&)
{
    auto found = std::find(channelNames_.begin(), channelNames_.end(), name);
    if (found == channelNames_.end())
        found = channelNames_.insert(channelNames_.end(), name);
    append(MathOp::PushChannelSlot, std::uint64_t(found - channelNames_.begin()));
}

void MathProgram::pushVariable(const korr::String& name, std::int32_t, const MathInfoPtr&)
{
    auto found = std::find(variableNames_.begin(), variableNames_.end(), name);
    if (found == variableNames_.end())
        found = variableNames_.insert(variableNames_.end(), name);
    append(MathOp::PushVariable, std::uint64_t(found - variableNames_.begin()));
}

void MathProgram::pushUnits(const korr::String& text, std::int32_t position,
                            const MathInfoPtr& mathInfo)
{
    const std::size_t entry = unitTexts_.size();
    unitTexts_.push_back(text);
    if (mathInfo) {
        const korr::units::UnitsModel& units =
            mathInfo->units() ? *mathInfo->units() : unitSystem();
        if (!units.find(korr::units::UnitRef::fromScriptId(text))) {
            addError(position, textLength(text),
                     korr::String(korr::translate("Undefined units: '%0'.")).arg(text));
            return;
        }
    }
    append(MathOp::Units, entry);
}

void MathProgram::pushFunction(const korr::String& name, std::int32_t argumentCount,
                               std::int32_t position, const MathInfoPtr& mathInfo)
{
    calledFunctions_.insert(name);
    const std::int32_t count = std::max(argumentCount, 0);
    ArityReport report;
    const MathFunction* function =
        mathInfo ? findFunction(mathInfo->functionModel(), name, count, &report) : nullptr;
    if (function) {
        functions_.push_back(*function);
        append(MathOp::Call,
               std::uint64_t(functions_.size() - 1) | (std::uint64_t(std::uint32_t(count)) << 32));
        return;
    }
    korr::String message;
    if (!mathInfo || report.notFound)
        message = korr::String(korr::translate("Undefined function: '%0'.")).arg(name);
    else if (report.minArity == report.maxArity)
        message = korr::String(korr::translate(
                                   "Invalid number of arguments for function: '%0'. %1 expected."))
                      .arg(name)
                      .arg(report.minArity);
    else
        message = korr::String(korr::translate("Invalid number of arguments for function: '%0'. "
                                               "Between %1 and %2 arguments expected."))
                      .arg(name)
                      .arg(report.minArity)
                      .arg(report.maxArity);
    addError(position, textLength(name), message);
}

void MathProgram::pushIdentifier(const korr::String& name, std::int32_t position,
                                 const MathInfoPtr& mathInfo)
{
    const MathConstant* constant = mathInfo ? mathInfo->findSymbol(name) : nullptr;
    if (!constant)
        constant = findMathConstant(name);
    if (!constant) {
        addError(position, textLength(name),
                 korr::String(korr::translate("Undefined constant: '%0'.")).arg(name));
        return;
    }
    append(static_cast<MathOp>(constant->value.kind), constant->value.payload);
}

std::int64_t MathProgram::variableIndex(const korr::String& name) const
{
    const auto found = std::find(variableNames_.begin(), variableNames_.end(), name);
    return found == variableNames_.end() ? -1 : std::int64_t(found - variableNames_.begin());
}

// ---- Arity ----

std::int32_t MathProgram::getArity(MathOp op)
{
    const auto code = static_cast<std::int32_t>(op);
    if ((code >= 3 && code <= 5) || code == 30 || (code >= 33 && code <= 36) ||
        (code >= 48 && code <= 50))
        return 1;
    if ((code >= 6 && code <= 24) || (code >= 37 && code <= 47))
        return 2;
    if ((code >= 25 && code <= 29) || code == 31 || code == 51)
        return 0;
    throw MathVMException(korr::translate("MathProgram::getArity unhandled instruction type"));
}

std::int32_t MathProgram::arity(std::size_t instruction) const
{
    const MathValue& operand = instructions_.at(instruction).operand;
    if (opcodeOf(operand) == MathOp::Call)
        return std::int32_t(operand.payload >> 32);
    return getArity(opcodeOf(operand));
}

// ---- The unit pass ----

const korr::units::UnitsModel& MathProgram::unitSystem() const
{
    if (mathInfo_ && mathInfo_->units())
        return *mathInfo_->units();
    return korr::units::UnitSystem::instance();
}

namespace {

using korr::units::UnitRef;
using korr::units::UnitsModel;

// The unit of one value on one layer; none when empty.
using ValueUnit = std::optional<UnitRef>;
// One per layer (one for a program without layer scopes).
using ValueUnits = std::vector<ValueUnit>;

// A unit text (a bracketed unit or a channel's unit) as the unit system
// knows it: the unit's own reference; a known quantity named without a unit
// is a unit without scaling; anything else none.
ValueUnit lookUpUnit(const UnitsModel& units, const UnitRef& ref)
{
    if (ref.isEmpty())
        return std::nullopt;
    if (units.find(ref))
        return units.resolveUnit(ref);
    if (ref.unit.empty() && ref.quantity != "unitless" && units.quantity(ref.quantity))
        return ref;
    return std::nullopt;
}

ValueUnit channelUnit(const UnitsModel& units, const LogChannelPtr& channel)
{
    const LogChannelInfoPtr description = channel ? channel->description() : nullptr;
    return description ? lookUpUnit(units, description->unitForValues()) : std::nullopt;
}

class UnitStack
{
public:
    explicit UnitStack(std::size_t layers) : layers_(layers) {}

    void push(ValueUnits units) { stack_.push_back(std::move(units)); }
    void pushNone() { stack_.push_back(ValueUnits(layers_)); }
    // A malformed program may take more values than it pushed: the
    // missing ones have no unit.
    ValueUnits pop()
    {
        if (stack_.empty())
            return ValueUnits(layers_);
        ValueUnits top = std::move(stack_.back());
        stack_.pop_back();
        return top;
    }
    ValueUnits& top()
    {
        if (stack_.empty())
            pushNone();
        return stack_.back();
    }

private:
    std::size_t layers_;
    std::vector<ValueUnits> stack_;
};

// The unit of an arithmetic result: the left's, the right's when the left
// has none, none when both have different ones.
void combine(ValueUnits& left, const ValueUnits& right)
{
    for (std::size_t layer = 0; layer < left.size(); ++layer) {
        if (!left[layer])
            left[layer] = right[layer];
        else if (right[layer] && *left[layer] != *right[layer])
            left[layer].reset();
    }
}

// The factors converting a value in `from` into `to`; throws when there
// are none.
MathUnitFactors conversionOf(const UnitsModel& units, const UnitRef& from, const UnitRef& to)
{
    if (from.unit.empty())
        throw MathVMException(
            korr::String(korr::translate("Cannot convert from [%0] to [%1].  Source unit "
                                         "scaling is not defined in this project."))
                .arg(units.displayText(from).empty() ? from.quantity : units.displayText(from))
                .arg(to.unit));
    if (from.quantity != to.quantity)
        throw MathVMException(
            korr::String(korr::translate("Cannot convert between quantities: [%0] and [%1]"))
                .arg(from.quantity)
                .arg(to.quantity));
    korr::units::LinearConversion pair; // scale 1, offset 0
    try {
        if (!units.findConversion(from, to, pair))
            throw MathVMException(
                korr::String(korr::translate("Cannot convert between quantities: [%0] and [%1]"))
                    .arg(from.quantity)
                    .arg(to.quantity));
    } catch (const MathVMException&) {
        throw;
    } catch (const korr::Exception& error) {
        // A broken unit graph fails the compile like any unit error.
        throw MathVMException(korr::String(error.what()));
    }
    return {pair.m, pair.c};
}

} // namespace

void MathProgram::unitPass()
{
    const UnitsModel& units = unitSystem();
    const std::size_t layerUnits = usesLayers_ ? std::max<std::size_t>(layers_.size(), 1) : 1;
    const std::int64_t savedLayer = currentLayer_;
    UnitStack stack(layerUnits);

    for (MathInstruction& instruction : instructions_) {
        const MathOp op = instruction.op();
        const std::int32_t code = static_cast<std::int32_t>(op);
        switch (op) {
        case MathOp::Reserved: {
            const std::uint64_t entry = instruction.operand.payload;
            if (entry < errors_.size())
                throw MathVMException(errors_[std::size_t(entry)].message);
            throw MathVMException(korr::translate("Unhandled Instruction."));
        }
        case MathOp::LayerBegin:
            // The layer number is taken from the stack: its unit goes with
            // it, so that the units stay beside the values they belong to.
            stack.pop();
            continue;
        case MathOp::PushInt:
        case MathOp::PushUInt:
        case MathOp::PushReal:
        case MathOp::PushVariable:
            stack.pushNone();
            continue;
        case MathOp::PushChannel: {
            SampleCursor* cursor = cursorOf(instruction.operand);
            const ValueUnit unit = cursor ? channelUnit(units, cursor->channel()) : std::nullopt;
            stack.push(ValueUnits(layerUnits, unit));
            continue;
        }
        case MathOp::PushChannelSlot: {
            ValueUnits perLayer(layerUnits);
            if (usesLayers_ && !layers_.empty()) {
                for (std::size_t layer = 0; layer < layers_.size(); ++layer) {
                    selectLayer(std::int64_t(layer));
                    perLayer[layer] =
                        channelUnit(units, channelInLayer(instruction.operand.payload).channel());
                }
                selectLayer(savedLayer < 0 ? 0 : savedLayer);
            } else if (!layers_.empty()) {
                const std::int64_t layer = currentLayer_ < 0 ? 0 : currentLayer_;
                selectLayer(layer);
                perLayer.assign(
                    layerUnits,
                    channelUnit(units, channelInLayer(instruction.operand.payload).channel()));
            }
            stack.push(std::move(perLayer));
            continue;
        }
        case MathOp::Call: {
            const auto count = std::uint32_t(instruction.operand.payload >> 32);
            if (count == 0) {
                stack.pushNone();
                continue;
            }
            for (std::uint32_t i = 1; i < count; ++i)
                stack.pop();
            stack.top().assign(layerUnits, std::nullopt);
            continue;
        }
        case MathOp::Units: {
            const std::uint64_t entry = instruction.operand.payload;
            const korr::String text =
                entry < unitTexts_.size() ? unitTexts_[std::size_t(entry)] : korr::String();
            const UnitRef ref = UnitRef::fromScriptId(text);
            if (!units.find(ref))
                throw MathVMException(
                    korr::String(korr::translate("Invalid Unit Reference [%0]")).arg(text));
            const UnitRef target = units.resolveUnit(ref);
            ValueUnits& top = stack.top();
            const bool anyUnit = std::any_of(top.begin(), top.end(), [](const ValueUnit& unit) {
                return unit && !unit->isEmpty();
            });
            if (!anyUnit) {
                instruction.operand = operandOf(MathOp::ConvertUnits, kNoUnitFactors);
            } else if (!usesLayers_) {
                const std::size_t factors =
                    addUnitFactors({conversionOf(units, *top.front(), target)});
                instruction.operand = operandOf(MathOp::ConvertUnits, factors);
            } else {
                std::vector<MathUnitFactors> table;
                for (const ValueUnit& unit : top)
                    table.push_back(unit && !unit->isEmpty() ? conversionOf(units, *unit, target)
                                                             : MathUnitFactors{});
                const std::size_t factors = addUnitFactors(std::move(table));
                instruction.operand = operandOf(MathOp::ConvertUnitsPerLayer, factors);
            }
            top.assign(layerUnits, target);
            continue;
        }
        default:
            break;
        }
        if ((code >= 3 && code <= 5) || (code >= 33 && code <= 36) || (code >= 48 && code <= 52))
            continue;
        if ((code >= 6 && code <= 11) || (code >= 13 && code <= 16)) {
            const ValueUnits right = stack.pop();
            combine(stack.top(), right);
            continue;
        }
        if (code == 12 || (code >= 17 && code <= 24) || (code >= 37 && code <= 47)) {
            stack.pop();
            stack.top().assign(layerUnits, std::nullopt);
            continue;
        }
        throw MathVMException(korr::translate("Unhandled Instruction."));
    }
}

// ---- Dispatch and argument ranges ----

void MathProgram::dispatch()
{
    for (MathInstruction& instruction : instructions_) {
        if (instruction.op() != MathOp::Call) {
            instruction.handler = MathVM::handlerFor(instruction.op());
            continue;
        }
        const MathFunction* function = calledFunction(instruction.operand);
        if (function && function->implementation)
            instruction.handler = function->implementation;
        else if (function && tableBodyOf(*function))
            instruction.handler = machineOperation<&MathVM::fnLookupTable>;
        else
            throw MathVMException(korr::translate("Unresolved function call"));
    }
}

void MathProgram::enterArgumentRanges()
{
    argumentRanges_.clear();
    for (std::size_t call = 0; call < instructions_.size(); ++call) {
        const MathValue& operand = instructions_[call].operand;
        if (opcodeOf(operand) != MathOp::Call)
            continue;
        const MathFunction* function = calledFunction(operand);
        const auto count = std::uint32_t(operand.payload >> 32);
        if (!function || !(function->flags & MathFunctionFlags::Stateful) || function->arity <= 0 ||
            count == 0 || call == 0)
            continue;
        // Walk back over `count` complete sub-expressions. A layer
        // expression (n LayerBegin expr LayerEnd) is one: its LayerEnd
        // stands for the expression and the layer number still to come.
        std::size_t first = call;
        for (std::uint32_t argument = 0; argument < count; ++argument) {
            std::int64_t needed = 1;
            while (needed > 0) {
                if (first == 0)
                    throw MathVMException(korr::translate("Stack underflow error"));
                --first;
                needed += instructions_[first].op() == MathOp::LayerEnd ? 1 : arity(first) - 1;
            }
        }
        argumentRanges_[call] = {first, call - 1};
    }
    if (instructions_.size() >= 2)
        argumentRanges_[0] = {0, instructions_.size() - 2};
}

} // namespace lumo
