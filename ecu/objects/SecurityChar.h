#pragma once
// vellora::SecurityChar: one of the six password characters of a definition's
// security block. Main thread only.
#include "ecu/objects/EcuObject.h"

namespace vellora {

class SecurityChar : public EcuObject
{
public:
    SecurityChar() = default;
    SecurityChar(const korr::String& name, Vdf* vdf) : EcuObject(name, vdf) {}
    SecurityChar(const SecurityChar&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<SecurityChar, EcuObject>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<SecurityChar>(*this);
    }
    VdfObjectId objectId() const override { return VdfObjectId::Undefined; }
    const char* className() const override { return "vellora::SecurityChar"; }
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override
    {
        return index > 0 ? nullptr : EcuObject::getDependency(index, calibration);
    }
};

} // namespace vellora
