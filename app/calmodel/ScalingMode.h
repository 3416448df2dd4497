#pragma once
// How a fuel table or map shows its values: as stored, or through one of
// the fuel scalars (pulse width, or injector duty cycle with a cycle factor
// of 0.5, 1 or 2). The numbers are stored in layouts; 0 means "no change".
namespace korr {

enum class ScalingMode : int
{
    Normal = 1,
    PulseWidth = 2,
    DutyCycleHalf = 3,
    DutyCycle = 4,
    DutyCycleDouble = 5,
};

// "Normal", "Pulse Width", "Duty Cycle 1/2", "Duty Cycle 1", "Duty Cycle 2";
// null for any other number.
inline const char* scalingModeName(ScalingMode mode)
{
    static const char* const names[] = {"Normal", "Pulse Width", "Duty Cycle 1/2", "Duty Cycle 1",
                                        "Duty Cycle 2"};
    const int n = static_cast<int>(mode);
    return n >= 1 && n <= 5 ? names[n - 1] : nullptr;
}

} // namespace korr
