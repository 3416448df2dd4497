#pragma once
// vellora::EcuLogBuffer: the ECU object of the internal log buffer, with one
// 16-bit word kept with its record. Main thread only.
#include "ecu/objects/EcuObject.h"

namespace vellora {

class EcuLogBuffer : public EcuObject
{
public:
    EcuLogBuffer() = default;
    EcuLogBuffer(const korr::String& name, Vdf* vdf) : EcuObject(name, vdf) {}
    EcuLogBuffer(const EcuLogBuffer&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<EcuLogBuffer, EcuObject>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<EcuLogBuffer>(*this);
    }
    EcuLogBuffer* asEcuLogBuffer() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::EcuLogBuffer; }
    const char* className() const override { return "vellora::EcuLogBuffer"; }
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override
    {
        return index > 0 ? nullptr : EcuObject::getDependency(index, calibration);
    }

    // The EcuObject record, then the 16-bit word.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;

    std::uint16_t word() const { return word_; }
    void setWord(std::uint16_t word) { word_ = word; }

private:
    std::uint16_t word_ = 0;
};

} // namespace vellora
