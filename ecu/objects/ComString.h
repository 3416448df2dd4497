#pragma once
// vellora::legacy::ComString: the string value object of old definitions,
// and its conversions to and from vellora::EcuString. Main thread only.
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuString.h"

namespace vellora::legacy {

class ComString : public ComType
{
public:
    ComString() = default;
    ComString(const korr::String& name, Vdf* vdf) : ComType(name, vdf) {}
    ComString(const ComString&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<ComString, ComType>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<ComString>(*this);
    }
    VdfObjectId objectId() const override { return VdfObjectId::Undefined; }
    const char* className() const override { return "vellora::legacy::ComString"; }

    // The versioned ComType record and the function table part; the length
    // follows the ComType record as 16 bits from V3.14 on, and before it
    // travels in the address record's third word (which then reads as -1).
    void serializeRecord(VdfArchive& ar) override;

    std::uint16_t length() const { return length_; }
    void setLength(std::uint16_t length) { length_ = length; }

    // Name, memory reference, read-only and signed flags and length; the
    // target's third address word is cleared.
    static void copyTo(const ComString& source, EcuString& target);
    static void copyTo(const EcuString& source, ComString& target);

private:
    std::uint16_t length_ = 0;
};

} // namespace vellora::legacy
