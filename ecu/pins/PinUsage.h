#pragma once
// vellora::PinUsage: what one calibration does with one connector pin: the
// options and used_if conditions that use it (its users), its pull-up or
// pull-down resistor as a value and a text, the errors met while working it
// out, whether more than one user claims it (a conflict) and the colour that
// highlights it.
//
// A usage is computed once (`compute`); later calls do nothing until the
// owner (a pin model or the pinout model) resets it. Formula errors are
// collected in `errorText`, never thrown. A calibration without a definition
// or without an extension leaves the usage uncomputed. Main thread only,
// like the objects it reads.
#include "core/foundation/base/String.h"
#include "ecu/objects/extensions/EcuDefExtension.h"

#include <cstdint>
#include <optional>

namespace vellora {

class ICalibration;
class MetaObject;
class Var;

// A value of an option or object read as a resource number (an A2D input,
// a PWM channel, an output pin, a switch, a timer, a comms location).
//
// Doubles and floats are truncated toward zero. A value that does not name
// a number gives none: the undefined Var, NaN, an infinity, and a double or
// float whose truncation lies outside the signed 32-bit range. A value of
// none counts for no resource (an option holding it uses no pin). Every
// other type gives the low 32 bits of its payload, as a signed number.
std::optional<std::int32_t> pinNumberOf(const Var& value);

class PinUsage
{
public:
    // The highlight colours: 32-bit words with red in the low byte, then
    // green, blue and alpha.
    static constexpr std::uint32_t kErrorColour = 0xFF0000FF;          // red
    static constexpr std::uint32_t kOutputConflictColour = 0xFF007FFF; // orange
    static constexpr std::uint32_t kInputConflictColour = 0xFF00FFFF;  // yellow

    bool computed = false;
    bool conflict = false;
    std::int32_t pullupValue = 0;
    korr::String pullupText;
    korr::String usersText;
    korr::String errorText;
    std::uint32_t colour = 0;

    // Fills the usage for the pin when it has not been computed yet and the
    // calibration has a definition and an extension. Option values are read
    // as resource numbers by pinNumberOf. A pull-up formula's result is
    // truncated toward zero; NaN gives 0 (no resistor) and a result beyond
    // the signed 32-bit range that range's nearest end.
    void compute(ICalibration& calibration, const EcuDefExtension::Pin& pin);
    // The usage of the pin that carries A2D input `number` in the
    // calibration's extension; false when no pin carries it or nothing was
    // computed.
    bool computeForA2D(ICalibration& calibration, std::int32_t number);
    // The usage of the pin whose A2D entry names the channel object as its
    // channel, in the calibration attached to the object's definition;
    // false when there is none.
    bool computeForChannel(MetaObject& object);
    // Back to the uncomputed state: flags false, value 0, texts empty and
    // colour 0 (all four bytes).
    void reset();

    // The text of a pull-up value: "4k7Ω ↑PU", "10kΩ ↓PD"; empty below
    // 1000 ohms. A value of 0 gives "Disabled" when the pin computes its
    // pull-up from a formula, else the empty text.
    static korr::String pullupTextOf(std::int32_t value, bool fromFormula);

private:
    void appendError(const korr::String& message, const korr::String& script);
};

} // namespace vellora
