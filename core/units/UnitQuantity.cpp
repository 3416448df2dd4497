#include "core/units/UnitQuantity.h"

namespace korr::units {

UnitQuantityFieldTraits::UnitQuantityFieldTraits()
{
    addField(translate("Quantity")).displayTextFunction = [](const UnitQuantity& q) {
        return q.shownName();
    };
}

int UnitQuantityFieldTraits::compare(const UnitQuantity& a, const UnitQuantity& b, int) const
{
    return a.shownName().CmpNoCase(b.shownName());
}

UnitsModel::UnitsModel(const UnitsModel& other)
{
    items_ = other.items_;
}

UnitsModel& UnitsModel::operator=(const UnitsModel& other)
{
    if (this != &other)
        items_ = other.items_;
    return *this;
}

} // namespace korr::units
