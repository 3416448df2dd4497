#include "app/calmodel/ViewRange.h"

#include "app/settings/UserSettings.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <cmath>

namespace korr {

namespace {

void storeOrdered(double a, double b, double& minimum, double& maximum)
{
    if (a <= b) {
        minimum = a;
        maximum = b;
    } else {
        minimum = b;
        maximum = a;
    }
}

} // namespace

const wchar_t* ViewRange::modeHelpText()
{
    return L"Changes the axis scale limits:\n\nPreferred: Like 'Fixed', switches to 'Auto' if "
           L"there "
           L"are out of range values.\nNone: Uses the full range.\nAuto: Scales to fit.\nFixed: "
           L"The default value, fixed at the range defined in the VDF file, or the full range if "
           L"not defined.\nUser: User defined minimum and maximum.\n";
}

ViewRange::ViewRange() : mode_(RangeMode::defaultMode), defaultMode_(RangeMode::preferred) {}

ViewRange::ViewRange(const ViewRange& other)
{
    *this = other;
}

ViewRange& ViewRange::operator=(const ViewRange& other)
{
    mode_ = other.mode_;
    defaultMode_ = other.defaultMode_;
    minimum_ = other.minimum_;
    maximum_ = other.maximum_;
    userMinimum_ = other.userMinimum_;
    userMaximum_ = other.userMaximum_;
    fullMinimum_ = other.fullMinimum_;
    fullMaximum_ = other.fullMaximum_;
    dataMinimum_ = other.dataMinimum_;
    dataMaximum_ = other.dataMaximum_;
    fixedMinimum_ = other.fixedMinimum_;
    fixedMaximum_ = other.fixedMaximum_;
    // Derived again under the preference of this range's owner.
    stale_ = true;
    return *this;
}

void ViewRange::setPreference(Preference preference)
{
    preference_ = std::move(preference);
    stale_ = true;
}

RangeMode ViewRange::preference() const
{
    return preference_ ? preference_() : RangeMode::defaultMode;
}

void ViewRange::setFullRange(double a, double b)
{
    storeOrdered(a, b, fullMinimum_, fullMaximum_);
    stale_ = true;
}

void ViewRange::setDataRange(double a, double b)
{
    storeOrdered(a, b, dataMinimum_, dataMaximum_);
    stale_ = true;
}

void ViewRange::setFixedRange(double a, double b)
{
    storeOrdered(a, b, fixedMinimum_, fixedMaximum_);
    stale_ = true;
}

void ViewRange::setUserMinimum(double value)
{
    userMinimum_ = value;
    stale_ = true;
}

void ViewRange::setUserMaximum(double value)
{
    userMaximum_ = value;
    stale_ = true;
}

void ViewRange::setMode(RangeMode mode)
{
    mode_ = mode;
    stale_ = true;
}

void ViewRange::setDefaultMode(RangeMode mode)
{
    defaultMode_ = mode;
    stale_ = true;
}

RangeMode ViewRange::effectiveMode() const
{
    if (mode_ != RangeMode::defaultMode)
        return mode_;
    const RangeMode preferred = preference();
    if (preferred != RangeMode::defaultMode)
        return preferred;
    if (defaultMode_ != RangeMode::defaultMode)
        return defaultMode_;
    return RangeMode::automatic;
}

double ViewRange::minimum()
{
    refresh();
    return minimum_;
}

double ViewRange::maximum()
{
    refresh();
    return maximum_;
}

void ViewRange::bounds(double& minimum, double& maximum)
{
    refresh();
    minimum = minimum_;
    maximum = maximum_;
}

void ViewRange::refresh()
{
    if (!stale_)
        return;
    stale_ = false;
    switch (effectiveMode()) {
    case RangeMode::preferred:
        // Fixed, except that data beyond the fixed interval but inside the
        // full one widens it to show that data.
        minimum_ = fixedMinimum_;
        maximum_ = fixedMaximum_;
        if (dataMinimum_ > fullMinimum_ && dataMinimum_ < fixedMinimum_)
            minimum_ = dataMinimum_;
        if (dataMaximum_ < fullMaximum_ && dataMaximum_ > fixedMaximum_)
            maximum_ = dataMaximum_;
        break;
    case RangeMode::none:
        minimum_ = fullMinimum_;
        maximum_ = fullMaximum_;
        break;
    case RangeMode::fixed:
        minimum_ = fixedMinimum_;
        maximum_ = fixedMaximum_;
        break;
    case RangeMode::automatic:
        minimum_ = std::max(dataMinimum_, fullMinimum_);
        maximum_ = std::min(dataMaximum_, fullMaximum_);
        break;
    case RangeMode::user:
        minimum_ = userMinimum_;
        maximum_ = userMaximum_;
        break;
    default:
        // A mode read from a layout that names no rule: keep what was shown.
        break;
    }
}

void ViewRange::widenFixed(double factor)
{
    const double d = std::fabs(fixedMaximum_ - fixedMinimum_) * (factor - 1.0);
    stale_ = true;
    if (std::isnan(d))
        return;
    fixedMaximum_ = std::clamp(fixedMaximum_ + d, fullMinimum_, fullMaximum_);
    fixedMinimum_ = std::clamp(fixedMinimum_ - d, fullMinimum_, fullMaximum_);
}

void ViewRange::widenFixedBy(double amount)
{
    stale_ = true;
    // A scaling that gives no number (NaN) would leave no interval at all.
    if (std::isnan(amount))
        return;
    fixedMaximum_ = std::min(fixedMaximum_ + amount, fullMaximum_);
    fixedMinimum_ = std::max(fixedMinimum_ - amount, fullMinimum_);
}

void ViewRange::fitFixedToObject(vellora::MetaObject* object)
{
    widenFixed(1.1);
    if (!object)
        return;
    const double high = object->realFromRaw(vellora::Var::ofInt32(255)).toDouble();
    const double low = object->realFromRaw(vellora::Var::ofInt32(0)).toDouble();
    widenFixedBy(std::fabs(high - low));
}

void ViewRange::resetCurrentToFixed()
{
    minimum_ = fixedMinimum_;
    maximum_ = fixedMaximum_;
}

} // namespace korr
