#pragma once
// vellora::ParameterTable: a row of live parameters laid out along an axis
// and shown like a table. Each element is one parameter (by its index in
// the definition, negative for none); value operations go to that
// parameter's default element, and an element without a parameter reads
// undefined. Main thread only.
#include "ecu/objects/Axis.h"
#include "ecu/objects/VdfItem.h"

namespace vellora {

class ParameterTable : public VdfItem
{
public:
    ParameterTable() = default;
    ParameterTable(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) { axis_.setVdf(vdf); }
    ParameterTable(const ParameterTable&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<ParameterTable, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<ParameterTable>(*this);
    }
    ParameterTable* asParameterTable() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::ParameterTable; }
    const char* className() const override { return "vellora::ParameterTable"; }

    int axisCount(ICalibration* calibration = nullptr) const override { return 1; }
    int siteCount(ICalibration* calibration = nullptr) const override
    {
        return axis_.siteCount(calibration);
    }
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override
    {
        return index == 0 ? const_cast<Axis*>(&axis_) : nullptr;
    }
    Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) override;
    Var peekRaw(int element, ICalibration* calibration = nullptr) override
    {
        return getRaw(element, nullptr, calibration);
    }
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override;
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override;
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override;
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    Var adjustRaw(const Var& raw, double amount) override;
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override;
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override;
    // The first parameter's; 72 (double) without one.
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override;
    int dependencyCount() const override { return int(indices_.size()) + 2; }
    // 0 or below as VdfItem; 1 the axis's input; 2 + k the parameter of the
    // k-th index (null for a negative index or past the end).
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    void setVdf(Vdf* vdf) override;
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override;

    // Up to V3.34: the name (fixed text of 64); from version id 24 the
    // axis's versioned record (table form), the parameter count (16-bit)
    // and the indices (16-bit); before id 24 the axis start and step
    // (doubles), the count (16-bit), the axis channel (16-bit sign-extended
    // before V3.15, 32-bit from it) and the indices; then the VdfItem part.
    // V4.00: the name (text), the axis's current record, the count
    // (32-bit), the indices and the VdfItem part. A count beyond what the
    // stream still holds is refused as corrupted. Resolves after reading.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;

    // Stores the indices (an empty list clears them) and resolves.
    void setParameters(const std::vector<std::int16_t>& indices);
    const std::vector<std::int16_t>& parameterIndices() const { return indices_; }
    Axis& xAxis() { return axis_; }
    const Axis& xAxis() const { return axis_; }
    // The parameter of an element: by its first axis position; null for a
    // position with bit 15 set or beyond the list.
    Parameter* parameterAt(int element) const;
    // The parameter used for raw and real conversions (element 0 when no
    // element is known).
    Parameter* currentParameter() const { return parameterAt(0); }

private:
    void resolve();

    std::vector<std::int16_t> indices_;
    std::vector<Parameter*> resolved_;
    Axis axis_;
};

} // namespace vellora
