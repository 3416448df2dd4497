#pragma once
// vellora::EcuRegister: one of the six control registers of a definition ("PCTL", "PACK",
// "STAT1", "SCMD1", "SCMD2" and one unnamed); a register whose raw type
// is 0 counts as not defined. Main thread only.
#include "ecu/objects/EcuObject.h"

namespace vellora {

class EcuRegister : public EcuObject
{
public:
    EcuRegister() = default;
    EcuRegister(const korr::String& name, Vdf* vdf) : EcuObject(name, vdf) {}
    EcuRegister(const EcuRegister&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<EcuRegister, EcuObject>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<EcuRegister>(*this);
    }
    VdfObjectId objectId() const override { return VdfObjectId::EcuRegister; }
    const char* className() const override { return "vellora::EcuRegister"; }
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override
    {
        return index > 0 ? nullptr : EcuObject::getDependency(index, calibration);
    }
};

} // namespace vellora
