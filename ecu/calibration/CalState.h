#pragma once
// The modification state of a calibration value, as the grids colour it and
// as the set-state and select-state commands name it. The numbers are those
// stored with calibrations and passed by the command table.
namespace vellora {

enum class CalState : int
{
    Unchanged = 0,
    Calibrated = 1,
    Changed = 2,
    Calculated = 3,
    Pasted = 4,
    Optimized = 5,
};

} // namespace vellora
