#include "ecu/objects/UserScalar.h"

#include "ecu/definition/Vdf.h"

namespace vellora {

bool UserScalar::scales() const
{
    return active_ && (!vdf_ || vdf_->userScalarsActive());
}

void UserScalar::changed()
{
    if (vdf_)
        vdf_->userScalarChanged();
}

void UserScalar::setActive(bool on)
{
    if (active_ != on) {
        active_ = on;
        changed();
    }
}

void UserScalar::setScaling(double factor, double offset)
{
    factor_ = factor;
    offset_ = offset;
    changed();
}

void UserScalar::setFloatingPoint(bool on)
{
    floating_ = on;
    changed();
}

void UserScalar::setUnits(const UnitsRecord& units)
{
    units_ = units;
    changed();
}

void UserScalar::setUnitChoices(const UnitsRecord& baseOverride, const UnitsRecord& display)
{
    if (baseOverride_ == baseOverride && display_ == display)
        return;
    baseOverride_ = baseOverride;
    display_ = display;
    changed();
}

Var UserScalar::forward(const Var& real) const
{
    if (real.isUndefined())
        return real;
    return Var::ofDouble(real.toDouble() * factor_ + offset_);
}

Var UserScalar::inverse(const Var& real) const
{
    if (real.isUndefined() || factor_ == 0.0)
        return Var();
    return Var::ofDouble((real.toDouble() - offset_) / factor_);
}

void UserScalar::setSource(std::int32_t index)
{
    if (index >= 0 && vdf_) {
        std::int32_t next = index;
        for (int steps = 0; next >= 0; ++steps) {
            if (steps >= kMaxSourceChain || next == index_)
                throw RecursiveUserScalarException(
                    korr::translate("Recursive user scalar sources"));
            UserScalar* scalar = vdf_->userScalarAt(next);
            next = scalar ? scalar->sourceIndex() : -1;
        }
    }
    source_ = index < 0 ? -1 : index;
    changed();
}

void UserScalar::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    VdfItem::renumber(kind, oldIndex, newIndex);
    if (kind == IndexKind::UserScalar && source_ == oldIndex && oldIndex >= 0)
        source_ = newIndex < 0 ? -1 : newIndex;
}

} // namespace vellora
