#include "core/units/UnitQuantity.h"

#include "core/foundation/Archive.h"

#include <memory>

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

void UnitQuantity::serialize(Archive& archive)
{
    transferAttribute(archive, L"id", id);
    transferAttribute(archive, L"name", name);
    if (archive.loading() || !description.empty())
        transferAttribute(archive, L"description", description);
    if (archive.loading() || !attributes.empty())
        transferAttributeMap(archive, L"attributes", attributes);
}

void UnitsModel::serialize(Archive& archive)
{
    if (!archive.loading()) {
        for (UnitQuantity& quantity : items_) {
            ArchiveElement element(L"quantity", archive);
            if (element)
                quantity.serialize(archive);
        }
        return;
    }
    UniqueVector<UnitQuantity> loaded;
    for (ArchiveElementIterator it(L"quantity", archive); it.next();) {
        auto quantity = std::make_unique<UnitQuantity>();
        quantity->serialize(archive);
        loaded.push_back(std::move(quantity));
    }
    items_ = std::move(loaded);
    emitReset();
}

bool transferAttributeMap(Archive& archive, const wchar_t* name,
                          std::map<String, String>& attributes)
{
    return transferElement(archive, name, attributes);
}

bool transferAliases(Archive& archive, std::list<String>& aliases)
{
    return transferElement(archive, L"aliases", aliases);
}

bool transferUnitsModel(Archive& archive, const wchar_t* name, UnitsModel& model)
{
    return transferElement(archive, name, model);
}

} // namespace korr::units
