#pragma once
// vellora::PinNames: the names of the hardware resources of one kind of a
// calibration, which the options of that input kind (ComType's switch input,
// PWM selector, analogue input, output pin) show for their values and read
// back. The pin models implement it, in a library above the ECU model; the
// model finds them through the calibration's PinNameSource, an attachment
// that the calibrations fill when they are made (attachPinNames, beside the
// pin models). Without one the options show and read numbers. Main thread
// only.
#include "core/foundation/base/String.h"
#include "ecu/objects/ICalibration.h"

#include <cstdint>

namespace vellora {

// The input kinds whose values name hardware resources.
enum class PinKind : std::uint8_t
{
    SwitchInput,
    PwmSelector,
    AnalogInput,
    OutputPin,
};

class PinNames
{
public:
    virtual ~PinNames() = default;

    // The text an option of the kind shows for the resource id.
    virtual korr::String textOf(std::int32_t id) const = 0;
    // The id of a text; 0 for a text that names no resource.
    virtual std::int32_t idOf(const korr::String& text) const = 0;
};

// The attachment of a calibration that tells where its pin names come from.
class PinNameSource
{
public:
    using Lookup = PinNames& (*)(ICalibration& calibration, PinKind kind);

    explicit PinNameSource(ICalibration&) {}

    // The names of a kind for the calibration; null until a library sets it.
    Lookup lookup = nullptr;
};

// The calibration's names of a kind, or null when nothing names its pins.
inline PinNames* pinNames(ICalibration& calibration, PinKind kind)
{
    const PinNameSource* source = calibration.findAttachment<PinNameSource>();
    return source && source->lookup ? &source->lookup(calibration, kind) : nullptr;
}

} // namespace vellora
