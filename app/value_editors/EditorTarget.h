#pragma once
// korr::EditorTarget: the binding of an editor control to one element of an
// ECU object, copied by value into the signal connections that use it. It
// writes a new value into the calibration only when it differs from the
// current one (Var equality: a numerically equal value of another type, an
// integer 5 against a double 5.0, is unchanged), so choosing the entry a
// combo already shows or committing an equal CAN identifier writes nothing
// and leaves no undo step. Writes use write flags 2; a write the calibration
// refuses leaves the value as it was, without a message.
//
// The object is held weakly: a target whose object died, or that never had
// one, is unbound and does nothing. A null calibration is the one holding the
// object. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"

#include <cstdint>

namespace vellora {
class ICalibration;
}

namespace korr {

struct EditorTarget
{
    GuardedPtr<vellora::MetaObject> object;
    vellora::SiteIndex element;
    vellora::ICalibration* calibration = nullptr;

    bool isBound() const { return object.get() != nullptr; }
    // Writes the raw value when it differs from the element's current one.
    void setRawValue(const vellora::Var& value) const;
    // Parses the text with the object's text conversion for the element and
    // writes it as setRawValue does; a text that does not parse writes nothing.
    void setText(const String& text) const;
    // A CAN identifier as an unsigned 32-bit value in the object's raw type,
    // through setRawValue.
    void setCanId(std::uint32_t id) const;
};

} // namespace korr
