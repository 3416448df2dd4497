/*
 * Answers questions about one definition item from its own fields, and goes through the owning
 * definition where an index must become an object or a name change must reach the indexes.
 * Categories and the dynamic name source are held as numbers, so renumber has to run when those
 * index spaces shift. The dynamic name and the units text are cached, and compared with the
 * current raw value and units record before reuse. An item without a definition falls back to its
 * stored name and the plain unit. Type names come from a separate table shared by all items.
 */
#include "ecu/objects/VdfItem.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <map>
#include <typeindex>
#include <utility>

namespace vellora {
namespace {

// Built on first use, so registration works whatever the order in which static objects are
// initialised.
std::map<std::type_index, korr::String>& objectTypeNames()
{
    static std::map<std::type_index, korr::String> names;
    return names;
}

} // namespace

void registerObjectTypeName(const std::type_info& type, const korr::String& name)
{
    objectTypeNames()[std::type_index(type)] = name;
}

// The pointer stays valid while further types register, because map nodes do not move and no entry
// is erased.
const korr::String* registeredObjectTypeName(const std::type_info& type)
{
    const auto& names = objectTypeNames();
    auto it = names.find(std::type_index(type));
    return it == names.end() ? nullptr : &it->second;
}

bool VdfItem::accept(korr::Visitor& visitor)
{
    return acceptAs<VdfItem, MetaObject>(this, visitor);
}

korr::String VdfItem::text(TextKind kind) const
{
    switch (kind) {
    case TextKind::DisplayName:
        // displayName may refresh its cache, so even this const call can change the item.
        return const_cast<VdfItem*>(this)->displayName(nullptr);
    case TextKind::Description:
        return description_;
    case TextKind::TypeName:
        return typeName();
    case TextKind::Name:
        return name();
    case TextKind::ValueAttribute:
        return attribute("_v");
    default:
        return korr::String();
    }
}

Var VdfItem::getRaw(int element, std::uint8_t* status, ICalibration* calibration)
{
    if (status)
        *status = ICalibration::kNoDataState;
    return Var();
}

MetaObject* VdfItem::getDependency(int index, ICalibration* calibration) const
{
    if (index != 0 || !vdf_ || dynamicNameSource_ < 0)
        return nullptr;
    return vdf_->valueObjectAt(dynamicNameSource_);
}

void VdfItem::setName(const korr::String& text)
{
    // The name must be stored first, so that the definition re-indexes the item under the new
    // text.
    name_ = text;
    if (vdf_)
        vdf_->reindex(this);
}

korr::String VdfItem::units(ICalibration* calibration)
{
    const UnitsRecord& record = unitsRecord(calibration);
    // The flag covers the first call, when a record equal to the default one would otherwise
    // return the still empty text.
    if (!unitsCached_ || !(record == unitsCache_)) {
        unitsCache_ = record;
        unitsText_ = vdf_ ? vdf_->unitsText(record) : record.unit;
        unitsCached_ = true;
    }
    return unitsText_;
}

bool VdfItem::isInCategory(const Category* category) const
{
    if (!category || category->vdfIndex() < 0)
        return false;
    return std::find(categories_.begin(), categories_.end(), category->vdfIndex()) !=
           categories_.end();
}

Category* VdfItem::category(int index) const
{
    if (!vdf_ || index < 0 || index >= int(categories_.size()))
        return nullptr;
    return vdf_->categoryAt(categories_[std::size_t(index)]);
}

korr::String VdfItem::oldName(int index) const
{
    return index >= 0 && index < int(oldNames_.size()) ? oldNames_[std::size_t(index)]
                                                       : korr::String();
}

// A missing key and an empty value look the same here; hasAttribute tells them apart.
korr::String VdfItem::attribute(const korr::String& key) const
{
    auto it = attributes_.find(key);
    return it == attributes_.end() ? korr::String() : it->second;
}

korr::String VdfItem::displayName(ICalibration* calibration)
{
    if (dynamicNameSource_ < 0 || !vdf_ || !vdf_->dynamicNamesEnabled())
        return name();
    ICalibration* cal = resolve(calibration);
    if (!cal)
        return name();
    if (ComType* source = vdf_->valueObjectAt(dynamicNameSource_)) {
        const Var raw = source->getRaw(0, nullptr, cal);
        // An empty cached text is not reused, so the lookup is repeated even when the raw value
        // has not changed.
        if (!(raw.isIdentical(dynamicNameValue_) && !dynamicNameCache_.empty())) {
            dynamicNameValue_ = raw;
            if (Enumeration* e = source->enumeration(cal))
                dynamicNameCache_ = e->textOf(raw);
        }
    }
    // A text of "-" counts as no name, and the stored name is shown instead.
    if (!dynamicNameCache_.empty() && dynamicNameCache_ != "-")
        return dynamicNameCache_;
    return name();
}

ICalibration* VdfItem::calibration() const
{
    return vdf_ ? vdf_->calibration() : nullptr;
}

// The item's own index plays no part here: {3, 5} gives false, {3, -1} gives true.
bool VdfItem::matchesFilter(const std::vector<std::int32_t>& indices) const
{
    return indices.empty() || std::find(indices.begin(), indices.end(), -1) != indices.end() ||
           std::find(indices.begin(), indices.end(), -2) != indices.end();
}

// When several entries shift down, the calls must run in ascending order. After entry 3 is removed
// that means 3 to -1, 4 to 3, 5 to 4; with 5 to 4 ahead of 4 to 3, an item holding 5 would end at
// 3.
void VdfItem::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    if (kind == IndexKind::ValueObject && dynamicNameSource_ == oldIndex) {
        dynamicNameSource_ = newIndex;
        dynamicNameCache_ = korr::String();
        dynamicNameValue_ = Var();
    } else if (kind == IndexKind::Category) {
        replaceCategory(oldIndex, newIndex);
    }
}

void VdfItem::setAttribute(const korr::String& key, korr::String value)
{
    attributes_.insert_or_assign(key, std::move(value));
    // Runs after the value is stored, so an override of refresh can read it.
    refresh();
}

void VdfItem::setIdentifiers(korr::String identifier, korr::String longIdentifier,
                             korr::String displayIdentifier)
{
    // Swapped in: the old texts leave with the arguments.
    identifier_.swap(identifier);
    longIdentifier_.swap(longIdentifier);
    displayIdentifier_.swap(displayIdentifier);
}

bool VdfItem::matchesName(const korr::String& text) const
{
    const korr::String wanted = text.lower();
    if (name().lower() == wanted)
        return true;
    return std::any_of(oldNames_.begin(), oldNames_.end(),
                       [&](const korr::String& n) { return n.lower() == wanted; });
}

void VdfItem::addCategory(std::int32_t index)
{
    if (index < 0 || std::find(categories_.begin(), categories_.end(), index) != categories_.end())
        return;
    categories_.push_back(index);
}

void VdfItem::replaceCategory(std::int32_t oldIndex, std::int32_t newIndex)
{
    auto it = std::find(categories_.begin(), categories_.end(), oldIndex);
    if (it == categories_.end())
        return;
    // Keeps the list free of negatives and duplicates, as addCategory does. With {2, 5, 7}, moving
    // 5 to 4 gives {2, 4, 7}, while moving 5 to 7 or to -1 gives {2, 7}.
    if (newIndex < 0 ||
        std::find(categories_.begin(), categories_.end(), newIndex) != categories_.end())
        categories_.erase(it);
    else
        *it = newIndex;
}

void VdfItem::setDynamicNameSource(std::int32_t index)
{
    dynamicNameSource_ = index < 0 ? -1 : index;
    // The cached text and value belong to the previous source; clearing both forces a fresh
    // lookup.
    dynamicNameCache_ = korr::String();
    dynamicNameValue_ = Var();
    if (vdf_)
        vdf_->reindex(this);
}

korr::String VdfItem::typeName() const
{
    // typeid on the dereferenced object gives its dynamic class, so a subclass is found under its
    // own registration.
    if (const korr::String* registered = registeredObjectTypeName(typeid(*this)))
        return *registered;
    return korr::String(className());
}

bool VdfItem::isFuelMap()
{
    if (hasAttribute("fuel"))
        return true;
    const korr::String shown = displayName(nullptr).lower();
    return shown == "fuel" || shown == "fuel throttle";
}

} // namespace vellora
