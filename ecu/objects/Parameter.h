#pragma once
// vellora::Parameter: a scalar value of the ECU (a channel), with the
// extremes of its value recorded while it is watched. Main thread only.
#include "ecu/objects/ComType.h"
#include "platform/hooks/GlobalHook.h"

namespace vellora {

class Parameter : public ComType
{
public:
    Parameter() = default;
    Parameter(const korr::String& name, Vdf* vdf) : ComType(name, vdf) { resetMinMax(); }
    Parameter(const Parameter&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Parameter, ComType>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<Parameter>(*this);
    }
    Parameter* asParameter() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Parameter; }
    const char* className() const override { return "vellora::Parameter"; }
    int dependencyCount() const override { return 4; }
    // 0 to 2 as ComType; 3 the modifier map; std::out_of_range
    // "Channel::getDependency" above.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override;
    // The ComType record, the modifier-map number (16-bit), then (versioned
    // form) the function table part.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;

    // The map this parameter modifies, by the 16-bit number of its record:
    // 0 none, n the map at index n - 1.
    std::uint16_t modifierMap() const { return modifierMap_; }
    void setModifierMap(std::uint16_t number) { modifierMap_ = number; }
    bool isModifier() const { return modifierMap_ != 0; }
    // Folds this modifier into its map at the engine's operating point,
    // through the programmer the program installs (MapProgrammerHook: it
    // holds the ECU mediator and the session, reports what stops it and
    // starts the map-programming transaction). Without a programmer there is
    // no ECU: "Invalid ECU." is reported and nothing runs. True when the
    // transaction was handed over.
    bool programMap();

    // Minimum set to the largest value of the raw type and maximum to the
    // smallest (1e10 and -1e10 for floating types), so that the first
    // recorded value sets both.
    void resetMinMax();
    void recordValue(const Var& value);
    const Var& recordedMinimum() const { return recordedMin_; }
    const Var& recordedMaximum() const { return recordedMax_; }

private:
    std::uint16_t modifierMap_ = 0;
    Var recordedMin_, recordedMax_;
};

struct MapProgrammerTag;
// The program's map programmer of modifiers (see Parameter::programMap).
using MapProgrammerHook = korr::GlobalHook<MapProgrammerTag, bool(Parameter& modifier)>;

} // namespace vellora
