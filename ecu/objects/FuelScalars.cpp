/*
 * Converts the raw values of a fuel table to pulse width or duty cycle and back. The base class
 * finds the definition's options and supplies the three inputs that depend on the calibration:
 * time base, load correction and engine speed. Both scalars combine these in apply() and undo them
 * in applyInverse(), so a change to one direction needs the matching change in the other. Options
 * and axes are read anew on each call; only the pointers and the unit flag are kept.
 */
#include "ecu/objects/FuelScalars.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/values/ValueTexts.h"

#include <algorithm>
#include <cmath>

namespace vellora {
namespace fuel_scalars_detail {

// Reads element 0, as the options hold a single value. A null object gives 0.0, so timeBase()
// tests for null itself to get its neutral 1.0.
double valueOf(MetaObject* object, ICalibration* calibration)
{
    return object ? object->getReal(0, calibration).toDouble() : 0.0;
}

// The element's index along one axis of the fuel object (0 when unknown).
int axisIndexOf(MetaObject* object, int site, int axisIndex, ICalibration* calibration)
{
    AxisPositions positions;
    if (!object || site < 0 || !object->positionsOf(site, positions, calibration))
        return 0;
    return axisIndex < positions.count ? int(positions.index[std::size_t(axisIndex)]) : 0;
}

} // namespace fuel_scalars_detail
using namespace fuel_scalars_detail;

FuelScalarBase::FuelScalarBase(Vdf* vdf, MetaObject* fuelObject)
    : UserScalar(korr::String(), vdf), fuelObject_(fuelObject)
{
    plainApply_ = false;
    setScaled(true);
    setFloatingPoint(true);
    storeScalingFlag(false);
    findOptions();
    fuelInMilliseconds_ =
        fuelObject_ && fuelObject_->unitsRecord().unit.lower() == korr::String("ms");
}

FuelScalarBase::FuelScalarBase(const FuelScalarBase& other)
    : UserScalar(other), fuelObject_(other.fuelObject_), timeBaseOption_(other.timeBaseOption_),
      loadCorrectionOption_(other.loadCorrectionOption_),
      fuelInMilliseconds_(other.fuelInMilliseconds_), displayMode_(other.displayMode_)
{}

// No text means that the caller formats the number itself. In mode 0 exactly 0.0 gives the
// positive infinity text, while NaN fails both comparisons and gets no text.
std::optional<korr::String> FuelScalarBase::modeText(const Var& value) const
{
    using namespace valuetext;
    const double v = value.toDouble();
    switch (displayMode_) {
    case 0:
        if (v > -kInfinityBand && v < kInfinityBand)
            return korr::String(v < 0.0 ? kNegativeInfinityText : kPositiveInfinityText);
        return std::nullopt;
    case 1:
    case 2: {
        if (!std::isfinite(v))
            return korr::String(kErrorText);
        // The clamp keeps llround within the int64 range, which ends near 9.22e18; beyond it the
        // result would be unspecified. For example 10.6 becomes 11 before the base conversion.
        // Values that are already integers pass through unrounded and unclamped.
        const Var whole =
            value.isFloating() ? Var::ofInt64(std::llround(std::clamp(v, -9.2e18, 9.2e18))) : value;
        return displayMode_ == 1 ? whole.toHexString() : whole.toBinaryString();
    }
    default:
        return korr::String(kErrorText);
    }
}

void FuelScalarBase::findOptions()
{
    timeBaseOption_ = vdf_ ? vdf_->findMspb() : nullptr;
    VdfItem* correction = vdf_ ? vdf_->findItem("LD0MPC", Vdf::kExactDisplayName) : nullptr;
    loadCorrectionOption_ = correction ? correction->asEcuObject() : nullptr;
}

void FuelScalarBase::setVdf(Vdf* vdf)
{
    // The name is read from the old object, so that object must still be alive here. If the new
    // definition has no item of that name, the pointer becomes null and the axis lookups fall back
    // to index 0 and speed 0.
    if (fuelObject_ && vdf) {
        VdfItem* again = vdf->findItem(fuelObject_->name());
        fuelObject_ = again;
    }
    UserScalar::setVdf(vdf);
    // Comes after the base call because findOptions() searches vdf_, not the argument.
    findOptions();
}

MetaObject* FuelScalarBase::getDependency(int kind, ICalibration* calibration) const
{
    if (kind < 5)
        return UserScalar::getDependency(kind, calibration);
    if (kind == 5)
        return timeBaseOption_;
    if (kind == 6)
        return loadCorrectionOption_;
    return nullptr;
}

double FuelScalarBase::timeBase(ICalibration* calibration) const
{
    return timeBaseOption_ ? valueOf(timeBaseOption_, calibration) : 1.0;
}

// `factor` is written only when the result is true, so callers may preset it to 1.0.
bool FuelScalarBase::loadCorrection(int site, ICalibration* calibration, double& factor) const
{
    if (!loadCorrectionOption_)
        return false;
    const double raw = valueOf(loadCorrectionOption_, calibration);
    const std::int64_t b = truncateToInt64(raw);
    // The option's value is truncated first, so 255.9 also counts as 255. Letting 0 through would
    // make the first row's factor 0, by which the inverses divide.
    if (b == 0 || b == 255)
        return false;
    MetaObject* loadAxis = fuelObject_ ? fuelObject_->axis(1, calibration) : nullptr;
    const int n = loadAxis ? loadAxis->siteCount(calibration) : 1;
    const double d = double(n - 1);
    // An unknown element, such as the default site -1, counts as row 0 and so takes the first
    // row's factor.
    const double i = double(axisIndexOf(fuelObject_, site, 1, calibration));
    // Also catches an axis that reports no sites (d = -1), and keeps the division by d below from
    // dividing by zero.
    if (d <= 0.0) {
        factor = double(b) / 256.0;
        return true;
    }
    // With 16 breakpoints (d = 15) and b = 128, row 0 gives 0.5, row 5 gives 10/15 x 0.5 + 5/15 =
    // 0.667 and row 15 gives 1.
    factor = ((d - i) / d) * (double(b) / 256.0) + i / d;
    return true;
}

double FuelScalarBase::engineSpeed(int site, ICalibration* calibration) const
{
    MetaObject* speedAxis = fuelObject_ ? fuelObject_->axis(0, calibration) : nullptr;
    if (!speedAxis)
        return 0.0;
    return speedAxis->getReal(axisIndexOf(fuelObject_, site, 0, calibration), calibration)
        .toDouble();
}

// ---- Pulse width ----

PulseWidthScalar::PulseWidthScalar(Vdf* vdf, MetaObject* fuelObject)
    : FuelScalarBase(vdf, fuelObject)
{
    name_ = korr::String("Pulse Width");
    setUnits(UnitsRecord("ms"));
}

Var PulseWidthScalar::apply(const Var& raw, int site, ICalibration* calibration) const
{
    double factor = 1.0;
    const bool corrected = loadCorrection(site, calibration, factor);
    // With nothing to convert, the Var goes back as it came and keeps its type instead of becoming
    // a double.
    if (!corrected && fuelInMilliseconds_)
        return raw;
    double x = raw.toDouble();
    if (corrected)
        x *= factor;
    // Raw 500 with factor 0.5 and k = 8 gives 500 x 0.5 x 8 / 1000 = 2 ms.
    if (!fuelInMilliseconds_)
        x = x * timeBase(calibration) / 1000.0;
    return Var::ofDouble(x);
}

Var PulseWidthScalar::applyInverse(const Var& value, int site, ICalibration* calibration) const
{
    const double k = timeBase(calibration);
    if (k == 0.0)
        return Var::ofDouble(0.0);
    double factor = 1.0;
    const bool corrected = loadCorrection(site, calibration, factor);
    if (!corrected && fuelInMilliseconds_)
        return value;
    // Undoes the steps of apply() in reverse: 2 ms with k = 8 gives 250, and dividing by the
    // factor 0.5 restores raw 500.
    double x = value.toDouble();
    if (!fuelInMilliseconds_)
        x = x * 1000.0 / k;
    if (corrected)
        x /= factor;
    return Var::ofDouble(x);
}

// ---- Duty cycle ----

DutyCycleScalar::DutyCycleScalar(double cycleFactor, Vdf* vdf, MetaObject* fuelObject)
    : FuelScalarBase(vdf, fuelObject), cycleFactor_(cycleFactor)
{
    name_ = korr::String("Duty Cycle");
    setUnits(UnitsRecord("%"));
    storeScalingFlag(false);
}

Var DutyCycleScalar::apply(const Var& raw, int site, ICalibration* calibration) const
{
    double x = raw.toDouble();
    double factor = 1.0;
    if (loadCorrection(site, calibration, factor))
        x *= factor;
    if (!fuelInMilliseconds_)
        x = x * timeBase(calibration) / 1000.0;
    const double rpm = engineSpeed(site, calibration);
    // A revolution lasts 60000 / rpm ms, so the open share in percent is rpm x ms / 600. At 6000
    // rpm it lasts 10 ms, and a 10 ms pulse with cycle factor 1 reads 100 %.
    return Var::ofDouble(rpm * x / 600.0 * cycleFactor_);
}

Var DutyCycleScalar::applyInverse(const Var& value, int site, ICalibration* calibration) const
{
    const double k = timeBase(calibration);
    if (k == 0.0)
        return Var::ofDouble(0.0);
    double x = value.toDouble();
    if (!fuelInMilliseconds_)
        x = x * 1000.0 / k;
    const double rpm = engineSpeed(site, calibration);
    // Both are divisors below; at zero speed every raw value shows 0 %, so there is no single raw
    // value to recover.
    if (rpm == 0.0 || cycleFactor_ == 0.0)
        return Var::ofDouble(0.0);
    // 100 % at 6000 rpm with k = 8 and cycle factor 1: x is 12500, and 12500 x 600 / 6000 gives
    // raw 1250, which is 10 ms again.
    double raw = x * 600.0 / rpm / cycleFactor_;
    double factor = 1.0;
    if (loadCorrection(site, calibration, factor))
        raw /= factor;
    return Var::ofDouble(raw);
}

} // namespace vellora
