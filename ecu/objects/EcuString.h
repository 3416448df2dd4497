#pragma once
// vellora::EcuString: a text kept in ECU memory, `length` elements long.
// Element size 1 holds UTF-8 bytes, element size 2 UTF-16 units (each unit
// byte-swapped when the object's byte order is 2); the text ends at the
// first NUL. Writing pads with spaces to the length (state 31, option 0);
// a text longer than the field is cut before the first character that does
// not fit whole (a UTF-8 sequence or a surrogate pair is never split).
// Without an address, a length or a calibration nothing is read or
// written. Main thread only.
#include "ecu/objects/EcuObject.h"

namespace vellora {

class EcuString : public EcuObject
{
public:
    EcuString() = default;
    EcuString(const korr::String& name, Vdf* vdf) : EcuObject(name, vdf) {}
    EcuString(const EcuString&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<EcuString, EcuObject>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<EcuString>(*this);
    }
    EcuString* asEcuString() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::EcuString; }
    const char* className() const override { return "vellora::EcuString"; }

    // Definition files up to V3.34 hold ECU strings as legacy string
    // records (ComString); V4.00 images the EcuObject part and the length
    // (16-bit).
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;

    std::uint16_t length() const { return length_; }
    void setLength(std::uint16_t length) { length_ = length; }

    // False when nothing could be read; `state` gets the first byte's state.
    virtual bool readText(korr::String& text, std::uint8_t* state = nullptr,
                          ICalibration* calibration = nullptr) const;
    virtual bool writeText(const korr::String& text, ICalibration* calibration = nullptr);
    korr::String value(ICalibration* calibration = nullptr) const;
    bool setValue(const korr::String& text, ICalibration* calibration = nullptr)
    {
        return writeText(text, calibration);
    }

private:
    std::uint16_t length_ = 0;
};

} // namespace vellora
