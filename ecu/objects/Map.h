#pragma once
// vellora::Map: a grid of values along two axes; axis 1 varies fastest in
// memory. The map code (0 to 127) and three further words come from the
// definition and are carried unchanged. A map is a fuel object when it has
// the attribute "fuel" or its display name is "fuel" or "fuel throttle" in
// any letter case. Main thread only.
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"

#include <array>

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
    int dependencyCount() const override
    {
        return 3 + axes_[0].dependencyCount() + axes_[1].dependencyCount();
    }
    // 0 to 2 as ComType; then axis X's kinds, then axis Y's.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    void setVdf(Vdf* vdf) override
    {
        ComType::setVdf(vdf);
        axes_[0].setVdf(vdf);
        axes_[1].setVdf(vdf);
    }
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override
    {
        ComType::renumber(kind, oldIndex, newIndex);
        for (Axis& a : axes_)
            a.renumber(kind, oldIndex, newIndex);
    }

    bool isFuelObject() { return isFuelMap(); }
    std::uint8_t mapCode() const { return mapCode_; }
    // Stores codes below 128; refuses others (false, the code unchanged).
    bool setMapCode(std::uint32_t code)
    {
        if (code >= 128)
            return false;
        mapCode_ = std::uint8_t(code);
        return true;
    }
    const std::array<std::int32_t, 3>& carriedWords() const { return carried_; }
    void setCarriedWords(const std::array<std::int32_t, 3>& words) { carried_ = words; }

    Axis& axisObject(int index) { return axes_[index == 0 ? 0 : 1]; }
    const Axis& axisObject(int index) const { return axes_[index == 0 ? 0 : 1]; }

    // Versioned: the ComType record, both axes (map form), the carried
    // words, the map code (byte), both axes' user scalars (i16 each), the
    // function table part. Current: the ComType record, the map code (u16),
    // both axes' current records, the carried words.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;
    // The fixed V3.06 layout: the export record, 3 zero bytes, per axis i32
    // count, i32 kind, singles start and step, u16 channel; the carried
    // words, the map code (byte), as i32 the scaling source and both axes'
    // user scalars (low 16 bits sign-extended, also when read), the function
    // table part.
    void serializeV306Record(VdfArchive& ar) override;

    // Values stored column after column (true) or row after row.
    bool columnDirection() const { return columnDirection_; }
    void setColumnDirection(bool on) { columnDirection_ = on; }

private:
    std::uint8_t mapCode_ = 0;
    bool columnDirection_ = false;
    std::array<Axis, 2> axes_;
    std::array<std::int32_t, 3> carried_{};
};

} // namespace vellora
