#pragma once
// vellora::Map: a grid of values along two axes; axis 1 varies fastest in
// memory. Main thread only.
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"

namespace vellora {

class Map : public ComType
{
public:
    Map() = default;
    Map(const korr::String& name, Vdf* vdf) : ComType(name, vdf)
    {
        axes_[0].setVdf(vdf);
        axes_[1].setVdf(vdf);
    }
    Map(const Map&) = default;

    bool accept(korr::Visitor& visitor) override { return acceptAs<Map, ComType>(this, visitor); }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Map>(*this); }
    Map* asMap() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Map; }
    const char* className() const override { return "vellora::Map"; }
    int axisCount(ICalibration* calibration = nullptr) const override { return 2; }
    MetaObject* axisAt(int index, ICalibration* calibration = nullptr) const override
    {
        return index == 0 || index == 1 ? const_cast<Axis*>(&axes_[std::size_t(index)]) : nullptr;
    }
    void setVdf(Vdf* vdf) override
    {
        ComType::setVdf(vdf);
        axes_[0].setVdf(vdf);
        axes_[1].setVdf(vdf);
    }
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override
    {
        ComType::renumber(kind, oldIndex, newIndex);
        for (Axis& a : axes_) {
            if (kind == IndexKind::Parameter)
                a.renumberChannel(oldIndex, newIndex);
            else if (kind == IndexKind::Table)
                a.renumberSource(oldIndex, newIndex);
        }
    }

    Axis& axisObject(int index) { return axes_[index == 0 ? 0 : 1]; }

    // Values stored column after column (true) or row after row.
    bool columnDirection() const { return columnDirection_; }
    void setColumnDirection(bool on) { columnDirection_ = on; }

private:
    bool columnDirection_ = false;
    std::array<Axis, 2> axes_;
};

} // namespace vellora
