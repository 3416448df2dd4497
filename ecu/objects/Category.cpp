/*
 * Resolves a category's parent through the definition by index, and keeps that index usable when
 * it is set or when items are renumbered.
 */
#include "ecu/objects/Category.h"

#include "ecu/definition/Vdf.h"

#include <stdexcept>

namespace vellora {

MetaObject* Category::getDependency(int index, ICalibration* calibration) const
{
    if (index == 0)
        return VdfItem::getDependency(0, calibration);
    if (index == 1)
        return parent();
    throw std::out_of_range("Category::getDependency");
}

void Category::setParent(std::int32_t index)
{
    // Without a definition there is no count to test against, so an index of 0 or more is kept as
    // given.
    if (index < -1 || (vdf_ && index >= vdf_->categoryCount()))
        index = -1;
    parent_ = index;
}

Category* Category::parent() const
{
    if (parent_ < 0 || !vdf_)
        return nullptr;
    return vdf_->categoryAt(parent_);
}

void Category::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    VdfItem::renumber(kind, oldIndex, newIndex);
    // The oldIndex test matters for top-level categories: their -1 would otherwise match a call
    // with -1.
    if (kind == IndexKind::Category && parent_ == oldIndex && oldIndex >= 0)
        parent_ = newIndex < 0 ? -1 : newIndex;
}

} // namespace vellora
