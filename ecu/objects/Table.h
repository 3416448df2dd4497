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
        if (kind == IndexKind::Parameter) {
            axis_.renumberChannel(oldIndex, newIndex);
            if (breakpointInput_ == oldIndex && oldIndex >= 0)
                breakpointInput_ = newIndex < 0 ? -1 : newIndex;
        } else if (kind == IndexKind::Table) {
            axis_.renumberSource(oldIndex, newIndex);
        }
    }
    bool usesInvertedLookup(int axisIndex = 0) const override { return invertedLookup_; }
    void setInvertedLookup(bool on) { invertedLookup_ = on; }

    Axis& xAxis() { return axis_; }

    // Values stored column after column (true) or row after row.
    bool columnDirection() const { return columnDirection_; }
    void setColumnDirection(bool on) { columnDirection_ = on; }
    // A breakpoint table: the parameter that feeds it (-1: none) and the
    // most points it may hold.
    std::int32_t breakpointInput() const { return breakpointInput_; }
    void setBreakpointInput(std::int32_t parameterIndex)
    {
        breakpointInput_ = parameterIndex < 0 ? -1 : parameterIndex;
    }
    std::uint16_t maxPointCount() const { return maxPointCount_; }
    void setMaxPointCount(std::uint16_t count) { maxPointCount_ = count; }

private:
    bool columnDirection_ = false;
    std::int32_t breakpointInput_ = -1;
    std::uint16_t maxPointCount_ = 0;
    Axis axis_;
    bool invertedLookup_ = false;
};

} // namespace vellora
