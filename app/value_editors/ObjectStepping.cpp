/*
 * Reads the value, lets the object work out the stepped one, and writes it back in the form it was
 * read in: scaled for enumerations, raw otherwise.
 */
#include "app/value_editors/ObjectStepping.h"

#include "ecu/objects/MetaObject.h"

#include <cmath>

namespace korr {

namespace {

constexpr std::uint8_t kUserChange = 2;

} // namespace

bool stepObject(vellora::MetaObject& object, double count, vellora::ICalibration* calibration)
{
    // NaN and infinity are turned away before the object is asked to adjust by them.
    if (!std::isfinite(count))
        return false;
    const vellora::SiteIndex site{};
    if (object.enumeration(calibration)) {
        const vellora::Var real = object.readScaled(site, calibration);
        if (real.isUndefined())
            return false;
        // An undefined result ends the step with the value untouched.
        const vellora::Var next = object.adjustReal(real, count);
        if (next.isUndefined())
            return false;
        return next.isIdentical(real) || object.writeScaled(next, site, kUserChange, calibration);
    }
    const vellora::Var raw = object.readRaw(site, calibration);
    if (raw.isUndefined())
        return false;
    const vellora::Var next = object.adjustRaw(raw, count);
    if (next.isUndefined())
        return false;
    return next.isIdentical(raw) || object.writeRaw(next, site, kUserChange, calibration);
}

} // namespace korr
