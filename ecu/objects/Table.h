#pragma once
// vellora::Table: a row of values along one axis. Its versioned record
// carries the axis in the table form (count and kind as 16-bit values).
//
// A table read from value to position (an inverted lookup) is one that
// serves as an axis: the attribute "invert_lookup" decides when present
// (a boolean word or a number; any other text counts as true), else whether
// some other object's axis takes its values from this table (by index, or
// through an indirect-table option whose enumeration names it, whichever
// table the option's value chooses now). Both answers are cached once known;
// the definition sets the first for every table when it finishes loading.
// Main thread only.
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
    int dependencyCount() const override { return 3 + axis_.dependencyCount(); }
    // 0 to 2 as ComType; from 3 the axis's kind - 3.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    void setVdf(Vdf* vdf) override
    {
        ComType::setVdf(vdf);
        axis_.setVdf(vdf);
    }
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override
    {
        ComType::renumber(kind, oldIndex, newIndex);
        axis_.renumber(kind, oldIndex, newIndex);
        if (kind == IndexKind::Parameter && breakpointInput_ == oldIndex && oldIndex >= 0)
            breakpointInput_ = newIndex < 0 ? -1 : newIndex;
        usedAsAxis_ = -1;
    }
    bool hasInvertLookup(ICalibration* calibration = nullptr) const override;
    bool usesInvertedLookup(int axisIndex = 0) const override { return hasInvertLookup(); }
    void resetCache() override;

    // Whether an axis of another object of the definition can take its
    // values from this table (cached).
    bool usedAsAxisTable() const;
    // The answer above, known from a pass over every axis.
    void setUsedAsAxisTable(bool on) const { usedAsAxis_ = on ? 1 : 0; }
    // The axis's channel index as the axis reports it.
    std::int32_t axisChannel() const;
    bool hasIndirectAxisOptions() const
    {
        return axis_.indirectChannelOption() >= 0 || axis_.indirectTableOption() >= 0;
    }
    // After the definition's attributes are applied: "axis_x_param_cc" names
    // the object whose index becomes the indirect-channel option (-1 when
    // the name matches none).
    void applyAttributes();
    // After loading: the attribute hook, and the caches start again.
    void refresh() override;

    Axis& xAxis() { return axis_; }
    const Axis& xAxis() const { return axis_; }

    // Versioned: the ComType record, the axis (table form), the axis's user
    // scalar (i16), the function table part. Current: the ComType record
    // and the axis's current record.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;
    // The fixed V3.06 layout: the export record, 3 zero bytes, the axis
    // (u16 count and kind, singles start and step, u16 channel), the axis's
    // user scalar twice as i32 (its low 16 bits sign-extended, then whole;
    // reading takes the second), the function table part.
    void serializeV306Record(VdfArchive& ar) override;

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
    mutable std::int32_t usedAsAxis_ = -1;
    mutable std::int32_t invertLookup_ = -1;
};

} // namespace vellora
