#pragma once
// vellora::Table: a row of values along one axis. Main thread only.
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"

namespace vellora {

class Table : public ComType
{
public:
    Table() = default;
    Table(const korr::String& name, Vdf* vdf) : ComType(name, vdf) { axis_.setVdf(vdf); }
    Table(const Table&) = default;

    bool accept(korr::Visitor& visitor) override { return acceptAs<Table, ComType>(this, visitor); }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Table>(*this); }
    Table* asTable() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Table; }
    const char* className() const override { return "vellora::Table"; }
    int axisCount(ICalibration* calibration = nullptr) const override { return 1; }
    MetaObject* axisAt(int index, ICalibration* calibration = nullptr) const override
    {
        return index == 0 ? const_cast<Axis*>(&axis_) : nullptr;
    }
    void setVdf(Vdf* vdf) override
    {
        ComType::setVdf(vdf);
        axis_.setVdf(vdf);
    }
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override
    {
        ComType::renumber(kind, oldIndex, newIndex);
        if (kind == IndexKind::Parameter)
            axis_.renumberChannel(oldIndex, newIndex);
    }
    bool usesInvertedLookup(int axisIndex = 0) const override { return invertedLookup_; }
    void setInvertedLookup(bool on) { invertedLookup_ = on; }

    Axis& xAxis() { return axis_; }

private:
    Axis axis_;
    bool invertedLookup_ = false;
};

} // namespace vellora
