#include "core/units/UnitQuantity.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <memory>

namespace korr::units {

// ---------------------------------------------------------------------------
// UnitQuantity
// ---------------------------------------------------------------------------

const UnitDefinition* UnitQuantity::unitAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= units.size())
        return nullptr;
    return &units[static_cast<std::size_t>(row)];
}

int UnitQuantity::indexOfUnit(const String& unitId) const
{
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].id.unit == unitId)
            return static_cast<int>(i);
    return -1;
}

const UnitDefinition* UnitQuantity::findUnitExact(const String& unitId) const
{
    return unitAt(indexOfUnit(unitId));
}

const UnitDefinition* UnitQuantity::findUnit(const String& name) const
{
    if (name.empty())
        return nullptr;
    if (const UnitDefinition* unit = findUnitExact(name))
        return unit;
    for (const UnitDefinition& unit : units) {
        if (unit.displayUnit == name ||
            std::find(unit.aliases.begin(), unit.aliases.end(), name) != unit.aliases.end())
            return &unit;
    }
    return nullptr;
}

const UnitDefinition* UnitQuantity::rootUnit() const
{
    for (bool user : {false, true})
        for (const UnitDefinition& unit : units)
            if (unit.user == user && isRootUnit(unit))
                return &unit;
    return nullptr;
}

std::vector<const UnitDefinition*> UnitQuantity::chainToRoot(const UnitDefinition& unit) const
{
    std::vector<const UnitDefinition*> chain{&unit};
    for (const UnitDefinition* link = &unit; !link->relativeUnit.empty();) {
        const UnitDefinition* base = findUnitExact(UnitRef::fromScriptId(link->relativeUnit).unit);
        if (!base)
            throw Exception(
                String(translate("Unit \"%1\" of quantity \"%2\" is defined against the unknown "
                                 "unit \"%3\"."))
                    .arg(link->id.unit)
                    .arg(id)
                    .arg(link->relativeUnit));
        chain.push_back(base);
        // A chain longer than the quantity's units has passed one unit twice.
        if (chain.size() > units.size() + 1)
            throw Exception(
                String(translate("The units of quantity \"%1\" are defined against each other "
                                 "in a loop."))
                    .arg(id));
        link = base;
    }
    return chain;
}

LinearConversion UnitQuantity::conversion(const UnitDefinition& from,
                                          const UnitDefinition& to) const
{
    const std::vector<const UnitDefinition*> up = chainToRoot(from);
    const std::vector<const UnitDefinition*> down = chainToRoot(to);
    // Where the two chains meet; past their ends they meet at the root.
    std::size_t upEnd = up.size();
    std::size_t downEnd = down.size();
    for (std::size_t i = 0; i < up.size() && upEnd == up.size(); ++i) {
        const auto it = std::find(down.begin(), down.end(), up[i]);
        if (it != down.end()) {
            upEnd = i;
            downEnd = static_cast<std::size_t>(it - down.begin());
        }
    }
    LinearConversion result;
    for (std::size_t i = 0; i < upEnd; ++i)
        result = up[i]->fromParent().inverse().compose(result);
    for (std::size_t i = downEnd; i-- > 0;)
        result = down[i]->fromParent().compose(result);
    return result;
}

int UnitQuantity::rowCount(const ModelIndex&) const
{
    return static_cast<int>(units.size());
}

bool UnitQuantity::isValidIndex(const ModelIndex& index) const
{
    return unitAt(index.row()) != nullptr && index.column() == 0;
}

String UnitQuantity::text(const ModelIndex& index, int role) const
{
    const UnitDefinition* unit = unitAt(index.row());
    if (!unit || index.column() != 0)
        return String();
    if (role == DisplayRole)
        return unit->longName.empty() ? unit->id.unit : unit->longName;
    if (role == SecondTextRole)
        return unit->displayUnit;
    return String();
}

void UnitQuantity::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    transferAttribute(archive, L"id", id);
    if (loading && id.empty())
        transferAttribute(archive, L"override", id);
    transferAttribute(archive, L"name", name);
    if (loading || !description.empty())
        transferElement(archive, L"description", description);
    if (loading || !attributes.empty())
        transferAttributeMap(archive, L"attributes", attributes);
    if (!loading) {
        for (UnitDefinition& unit : units) {
            ArchiveElement element(L"unit", archive);
            if (element)
                unit.serialize(archive);
        }
        return;
    }
    std::vector<UnitDefinition> loaded;
    for (ArchiveElementIterator it(L"unit", archive); it.next();) {
        UnitDefinition unit;
        unit.id.quantity = id;
        unit.serialize(archive);
        if (unit.id.unit.empty()) {
            archive.report(translate("Loading units: Ignored 'unit' with empty 'id' attribute"));
            continue;
        }
        unit.id.quantity = id;
        loaded.push_back(std::move(unit));
    }
    units = std::move(loaded);
}

// ---------------------------------------------------------------------------
// UnitQuantityFieldTraits
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// UnitsModel
// ---------------------------------------------------------------------------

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

int UnitsModel::indexOfQuantity(const String& quantityId) const
{
    for (int row = 0; row < count(); ++row)
        if (at(row).id == quantityId)
            return row;
    return -1;
}

UnitQuantity* UnitsModel::quantity(const String& quantityId)
{
    const int row = indexOfQuantity(quantityId);
    return row < 0 ? nullptr : &at(row);
}

const UnitQuantity* UnitsModel::quantity(const String& quantityId) const
{
    const int row = indexOfQuantity(quantityId);
    return row < 0 ? nullptr : &at(row);
}

UnitLookup UnitsModel::find(const UnitRef& ref) const
{
    if (!ref.quantity.empty()) {
        const UnitQuantity* q = quantity(ref.quantity);
        const UnitDefinition* unit = q ? q->findUnit(ref.unit) : nullptr;
        return unit ? UnitLookup{q, unit} : UnitLookup{};
    }
    if (ref.unit.empty())
        return {};
    for (const UnitQuantity& q : items_)
        if (const UnitDefinition* unit = q.findUnitExact(ref.unit))
            return {&q, unit};
    for (const UnitQuantity& q : items_)
        if (const UnitDefinition* unit = q.findUnit(ref.unit))
            return {&q, unit};
    return {};
}

const UnitDefinition* UnitsModel::findUnitExact(const UnitRef& ref) const
{
    if (!ref.quantity.empty()) {
        const UnitQuantity* q = quantity(ref.quantity);
        return q ? q->findUnitExact(ref.unit) : nullptr;
    }
    for (const UnitQuantity& q : items_)
        if (const UnitDefinition* unit = q.findUnitExact(ref.unit))
            return unit;
    return nullptr;
}

bool UnitsModel::normalise(UnitRef& ref) const
{
    const UnitLookup found = find(ref);
    if (!found)
        return false;
    ref.unit = found.unit->id.unit;
    ref.quantity = found.quantity->id;
    return true;
}

UnitRef UnitsModel::resolveUnit(const UnitRef& ref) const
{
    UnitRef resolved = ref;
    normalise(resolved);
    return resolved;
}

void UnitsModel::quantitiesOfUnit(const UnitRef& ref, std::vector<String>& quantityIds) const
{
    quantityIds.clear();
    if (!ref.quantity.empty()) {
        quantityIds.push_back(ref.quantity);
        return;
    }
    for (const UnitQuantity& q : items_)
        if (q.findUnit(ref.unit))
            quantityIds.push_back(q.id);
}

std::optional<LinearConversion> UnitsModel::findConversion(const UnitRef& from,
                                                           const UnitRef& to) const
{
    UnitLookup a = find(from);
    UnitLookup b = find(to);
    if (!a || !b)
        return std::nullopt;
    if (a.quantity != b.quantity) {
        if (to.quantity.empty()) {
            if (const UnitDefinition* unit = a.quantity->findUnit(to.unit))
                b = {a.quantity, unit};
        } else if (from.quantity.empty()) {
            if (const UnitDefinition* unit = b.quantity->findUnit(from.unit))
                a = {b.quantity, unit};
        }
        if (a.quantity != b.quantity)
            return std::nullopt;
    }
    return a.quantity->conversion(*a.unit, *b.unit);
}

bool UnitsModel::findConversion(const UnitRef& from, const UnitRef& to,
                                LinearConversion& result) const
{
    const std::optional<LinearConversion> found = findConversion(from, to);
    if (found)
        result = *found;
    return found.has_value();
}

bool UnitsModel::areConvertible(const UnitRef& a, const UnitRef& b) const
{
    try {
        return findConversion(a, b).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

String UnitsModel::displayText(const UnitRef& ref) const
{
    const UnitDefinition* unit = findUnit(ref);
    if (!unit)
        return ref.unit;
    return unit->displayUnit.empty() ? unit->id.unit : unit->displayUnit;
}

bool UnitsModel::setPreferredUnit(const UnitRef& ref)
{
    const UnitLookup found = find(ref);
    if (found) {
        // The quantity is one of this model's own records.
        const_cast<UnitQuantity*>(found.quantity)->preferredUnit = found.unit->id.unit;
        return true;
    }
    UnitQuantity* q = ref.unit.empty() ? quantity(ref.quantity) : nullptr;
    if (!q)
        return false;
    q->preferredUnit.clear();
    return true;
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
        if (quantity->id.empty()) {
            archive.report(
                translate("Loading units: Ignored 'quantity' with empty 'id' attribute"));
            continue;
        }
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
