#pragma once
// txcore::EHLScaledValue: one setting or recorded value of an engine history
// log, kept raw as the image holds it (one or two bytes) and shown in the
// units of the ECU object that scales it. Without an object the value is its
// raw number. A bin width (isWidth) is a difference: its physical value is
// conversion(raw) minus conversion(0), so the object's offset drops out.
//
// txcore::EHLVersionId: the image's format version, 1 ("0.01") or 2
// ("0.02"); 0 when nothing is loaded. Its names are registered once, on
// first use, for the enumeration policy of the property grid.
//
// The object is held by a guarded pointer: once the definition goes the
// value is raw again. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/ChoicePolicies.h"
#include "ecu/values/Var.h"

#include <cstdint>

namespace vellora {
class MetaObject;
}

namespace txcore {

class EHLScaledValue
{
public:
    EHLScaledValue() = default;
    explicit EHLScaledValue(bool width) : isWidth(width) {}

    // The object's name, or the value's display name when the definition
    // names no object.
    korr::String name;
    // The raw value; bound values take the object's raw type.
    vellora::Var value{0, vellora::VarType::UInt8};
    korr::GuardedPtr<vellora::MetaObject> object;
    bool isWidth = false;

    // The display text: the raw number without an object, the physical
    // difference of a width, else the object's text of the raw value.
    korr::String text() const;
    // Reverses text(). korr::Exception when the text does not read; the
    // value is then unchanged. A raw value beyond the image's width (one or
    // two bytes) is held to it.
    void setText(const korr::String& text);
    // The physical value as a number (a difference for a width).
    double scaledNumber() const;

    // Stores the object and converts the raw value to its raw type.
    void bindTo(vellora::MetaObject* target);
    // Stores a raw value of the image: one byte (type code 1) or two (2),
    // converted to the bound object's type when there is one.
    void setRaw8(std::uint8_t raw);
    void setRaw16(std::uint16_t raw);
    // The low 8 or 16 bits of the raw value, as the image stores it.
    std::uint8_t raw8() const;
    std::uint16_t raw16() const;
    // The image's width of this value in bytes (1 or 2).
    int width() const { return width_; }

    // The same raw number (what a change of the settings compares).
    bool sameRaw(const EHLScaledValue& other) const
    {
        return value.payload() == other.value.payload();
    }

private:
    void bindRaw();
    int width_ = 1;
};

enum class EHLVersionId : int
{
    None = 0,
    V1 = 1,
    V2 = 2,
};

void registerEnum(korr::EnumRegistry<EHLVersionId>& registry);

// The name of a version ("0.01", "0.02"); empty for any other.
korr::String ehlVersionName(EHLVersionId version);
// The version of a name; None for a name not in the table.
EHLVersionId ehlVersionOf(const korr::String& name);

} // namespace txcore
