#pragma once
// The fuel scalars: user scalars built on the fly (not read from the
// definition) that show a fuel table or map, whose raw values are injector
// opening times in the ECU's units, as pulse width in milliseconds or as
// injector duty cycle in percent. A view lends one to the fuel object as its
// temporary scaling.
//
// The injector time base k (microseconds per raw bit) is the value of the
// option "mspb", else "microsec/bit", else "inj microsec/bit" (1.0 when
// there is none; a fuel object in "ms" needs none). The option "LD0MPC"
// holds a load-zero correction b: unless b is 0 or 255, the row i of d + 1
// load breakpoints is multiplied by ((d - i) / d) x (b / 256) + i / d, so
// the first load row is scaled by b / 256 and the last by 1.
//
//   pulse width (ms) = raw x correction x k / 1000
//   duty cycle (%)   = rpm x pulse width / 600 x cycle factor
// with rpm the first axis's value at the element.
//
// Decisions where the arithmetic has no answer:
// - one load breakpoint (d = 0), or a fuel object without a second axis:
//   the single row is the first row, scaled by b / 256;
// - zero engine speed: the duty cycle reads 0 % (rpm x ... is 0), and the
//   inverse gives 0.0, as it does for a time base of 0.
//
// Texts: in display mode 0 a value strictly between -1e-7 and 1e-7 shows
// "-inf" below 0 and "+inf" otherwise (every other value shows as the
// scaled object's numbers do); mode 1 shows the value rounded to a whole
// number in base 16, mode 2 in base 2; any other mode shows "Error".
// Main thread only.
#include "ecu/objects/UserScalar.h"

namespace vellora {

class FuelScalarBase : public UserScalar
{
public:
    FuelScalarBase(Vdf* vdf, MetaObject* fuelObject);
    FuelScalarBase(const FuelScalarBase& other);

    MetaObject* fuelObject() const { return fuelObject_; }
    MetaObject* timeBaseOption() const { return timeBaseOption_; }
    MetaObject* loadCorrectionOption() const { return loadCorrectionOption_; }
    bool fuelInMilliseconds() const { return fuelInMilliseconds_; }
    std::int32_t displayMode() const { return displayMode_; }
    void setDisplayMode(std::int32_t mode) { displayMode_ = mode; }
    std::optional<korr::String> modeText(const Var& value) const override;

    int dependencyCount() const override { return 7; }
    // Below 5 as a user scalar; 5 the time base option, 6 the load
    // correction option; null above.
    MetaObject* getDependency(int kind, ICalibration* calibration = nullptr) const override;
    // Finds the fuel object (by name) and the options again in `vdf`.
    void setVdf(Vdf* vdf) override;

protected:
    // The time base k (1.0 without the option).
    double timeBase(ICalibration* calibration) const;
    // The load correction factor at the element; false when none applies.
    bool loadCorrection(int site, ICalibration* calibration, double& factor) const;
    // The engine speed of the element's row.
    double engineSpeed(int site, ICalibration* calibration) const;
    void findOptions();

    MetaObject* fuelObject_ = nullptr;
    MetaObject* timeBaseOption_ = nullptr;
    MetaObject* loadCorrectionOption_ = nullptr;
    bool fuelInMilliseconds_ = false;
    std::int32_t displayMode_ = 0;
};

class PulseWidthScalar : public FuelScalarBase
{
public:
    PulseWidthScalar(Vdf* vdf, MetaObject* fuelObject);
    PulseWidthScalar(const PulseWidthScalar&) = default;

    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<PulseWidthScalar>(*this);
    }
    Var apply(const Var& raw, int site = -1, ICalibration* calibration = nullptr) const override;
    Var applyInverse(const Var& value, int site = -1,
                     ICalibration* calibration = nullptr) const override;
};

class DutyCycleScalar : public FuelScalarBase
{
public:
    DutyCycleScalar(double cycleFactor, Vdf* vdf, MetaObject* fuelObject);
    DutyCycleScalar(const DutyCycleScalar&) = default;

    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<DutyCycleScalar>(*this);
    }
    double cycleFactor() const { return cycleFactor_; }
    Var apply(const Var& raw, int site = -1, ICalibration* calibration = nullptr) const override;
    Var applyInverse(const Var& value, int site = -1,
                     ICalibration* calibration = nullptr) const override;

private:
    double cycleFactor_ = 1.0;
};

} // namespace vellora
