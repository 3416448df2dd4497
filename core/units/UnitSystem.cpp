/*
 * Keeps the user's quantities and units in `custom` and mirrors them into `quantities`, which
 * starts as a copy of the predefined table. The adding, changing and removing methods check their
 * input first, then edit both models, and signal last, so that listeners find the two in step.
 * Loading goes through a temporary model and is merged only once the archive has been read. The
 * merge uses indexes of pointers and row numbers, which relies on quantities staying at their
 * addresses and on units being replaced or appended but not erased meanwhile.
 */
#include "core/units/UnitSystem.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"

#include <map>
#include <memory>

namespace korr::units {

namespace {

// Each quantity is its own heap object handed to the model. Callers keep the returned reference or
// its address while further quantities are appended.
UnitQuantity& appendQuantity(UnitsModel& model, const UnitQuantityData& data)
{
    model.items().push_back(std::make_unique<UnitQuantity>(data));
    return model.items().back();
}

// The flag and the quantity id are set here whatever the description carries, so a stored user
// unit agrees with the quantity it sits in.
UnitDefinition userUnit(const UserUnitDefinition& description, const String& quantityId)
{
    UnitDefinition unit(description);
    unit.user = true;
    unit.id.quantity = quantityId;
    return unit;
}

// Replaces the unit of the same id, or appends it.
void putUnit(UnitQuantity& quantity, const UnitDefinition& unit)
{
    const int row = quantity.indexOfUnit(unit.id.unit);
    if (row < 0)
        quantity.units.push_back(unit);
    else
        quantity.units[static_cast<std::size_t>(row)] = unit;
}

// The rows of a quantity's units by id, for putting many units.
class UnitRows
{
public:
    // emplace keeps the first row when an id occurs twice. The rows stay right only as long as
    // nothing is erased from or inserted into the middle of the quantity's units.
    explicit UnitRows(const UnitQuantity& quantity)
    {
        for (std::size_t row = 0; row < quantity.units.size(); ++row)
            rows_.emplace(quantity.units[row].id.unit, row);
    }
    // Replaces the unit of the same id, or appends it.
    void put(UnitQuantity& quantity, const UnitDefinition& unit)
    {
        // The current size is the row a new unit will get: with 5 units, an unknown id is noted as
        // row 5 and push_back puts it there. For a known id emplace changes nothing and hands back
        // the existing row.
        const auto [it, added] = rows_.emplace(unit.id.unit, quantity.units.size());
        if (added)
            quantity.units.push_back(unit);
        else
            quantity.units[it->second] = unit;
    }

private:
    std::map<String, std::size_t> rows_;
};

} // namespace

std::shared_ptr<UnitSystem> UnitSystem::createDefault()
{
    auto system = std::make_shared<UnitSystem>();
    system->predefined = predefinedUnits();
    // A copy, so user units added to `quantities` later leave the predefined table as it is.
    system->quantities = system->predefined;
    return system;
}

UnitSystem& UnitSystem::instance()
{
    static const std::shared_ptr<UnitSystem> system = createDefault();
    return *system;
}

UnitQuantity& UnitSystem::mergedQuantity(const String& quantityId)
{
    if (UnitQuantity* quantity = quantities.quantity(quantityId))
        return *quantity;
    UnitQuantityData data;
    // The predefined quantity goes before the user's of the same id, since a user quantity made
    // for a predefined one has only the user's units. When neither exists, the result is an empty
    // quantity with just the id.
    if (const UnitQuantity* base = predefined.quantity(quantityId))
        data = *base;
    else if (const UnitQuantity* user = custom.quantity(quantityId))
        data = *user;
    data.id = quantityId;
    return appendQuantity(quantities, data);
}

bool UnitSystem::addUserQuantity(const UnitQuantityData& quantity)
{
    if (quantity.id.empty() || custom.quantity(quantity.id))
        return false;
    UnitQuantityData data = quantity;
    data.units.clear();
    appendQuantity(custom, data);
    // For the id of a quantity already in `quantities`, such as a predefined one, this adds
    // nothing and keeps its name and units.
    mergedQuantity(data.id);
    custom.emitReset();
    quantities.emitReset();
    changed();
    return true;
}

void UnitSystem::addUserUnit(const UserUnitDefinition& description)
{
    const String quantityId = description.id.quantity;
    UnitQuantity* user = custom.quantity(quantityId);
    const UnitQuantity* base = predefined.quantity(quantityId);
    // This and the two checks below come before the first change, so a throw leaves all three
    // models as they were.
    if (!user && !base)
        throw Exception(String(translate("Can't add user unit to a new quantity without adding "
                                         "the new quantity (%0) first."))
                            .arg(quantityId));
    const String& unitId = description.id.unit;
    const UnitQuantity* merged = quantities.quantity(quantityId);
    if ((user && user->findUnitExact(unitId)) || (base && base->findUnitExact(unitId)) ||
        (merged && merged->findUnitExact(unitId)))
        throw Exception(String(translate("addUserUnit: Unit with ID \"%0\" already exists."))
                            .arg(description.id.scriptId()));
    // A unit defined against one its quantity does not have could never be
    // converted: refused now rather than at the first conversion.
    if (!description.relativeUnit.empty()) {
        // Only the unit part is compared, so "distance:m" and "m" both look for m within this
        // unit's own quantity.
        const String baseId = UnitRef::fromScriptId(description.relativeUnit).unit;
        if (!(user && user->findUnitExact(baseId)) && !(base && base->findUnitExact(baseId)) &&
            !(merged && merged->findUnitExact(baseId)))
            throw Exception(
                String(translate("Unit \"%1\" of quantity \"%2\" is defined against the unknown "
                                 "unit \"%3\"."))
                    .arg(unitId)
                    .arg(quantityId)
                    .arg(description.relativeUnit));
    }
    // `base` is not null here, because the first check threw if both were missing. The predefined
    // units are not copied, so that `custom` keeps the user's units alone.
    if (!user) {
        UnitQuantityData data;
        data.id = base->id;
        data.name = base->name;
        user = &appendQuantity(custom, data);
    }
    const UnitDefinition unit = userUnit(description, quantityId);
    user->units.push_back(unit);
    UnitQuantity& inModel = mergedQuantity(quantityId);
    inModel.units.push_back(unit);

    // The signals wait until both models hold the unit: first the models, which may have gained a
    // quantity, then the two quantities whose unit lists grew.
    custom.emitReset();
    quantities.emitReset();
    user->emitReset();
    inModel.emitReset();
    changed();
}

void UnitSystem::changeUserUnit(const UserUnitDefinition& description)
{
    const String quantityId = description.id.quantity;
    UnitQuantity* user = custom.quantity(quantityId);
    if (!user)
        throw Exception(
            String(translate("Can't change user unit: quantity (%0) not found.")).arg(quantityId));
    const int row = user->indexOfUnit(description.id.unit);
    if (row < 0)
        throw Exception(String(translate("Can't change user unit: unit (%0) not found."))
                            .arg(description.id.scriptId()));
    const UnitDefinition unit = userUnit(description, quantityId);
    user->units[static_cast<std::size_t>(row)] = unit;
    // putUnit appends the unit if the quantity in `quantities` does not have it, so both models
    // hold the new definition afterwards.
    UnitQuantity& inModel = mergedQuantity(quantityId);
    putUnit(inModel, unit);

    user->emitReset();
    inModel.emitReset();
    changed();
}

bool UnitSystem::removeUserUnit(const UnitRef& ref)
{
    UnitQuantity* user = nullptr;
    int row = -1;
    if (!ref.quantity.empty()) {
        user = custom.quantity(ref.quantity);
        row = user ? user->indexOfUnit(ref.unit) : -1;
    } else {
        for (UnitQuantity& quantity : custom.items()) {
            row = quantity.indexOfUnit(ref.unit);
            if (row >= 0) {
                user = &quantity;
                break;
            }
        }
    }
    if (!user || row < 0)
        return false;
    user->units.erase(user->units.begin() + row);
    // Takes the id from the quantity found, since the reference may have named none. The user
    // quantity itself stays, even without units.
    UnitQuantity* inModel = quantities.quantity(user->id);
    if (inModel) {
        const int modelRow = inModel->indexOfUnit(ref.unit);
        // The flag keeps a predefined unit of the same id from being erased along with the user's.
        if (modelRow >= 0 && inModel->units[static_cast<std::size_t>(modelRow)].user)
            inModel->units.erase(inModel->units.begin() + modelRow);
    }

    user->emitReset();
    if (inModel)
        inModel->emitReset();
    changed();
    return true;
}

void UnitSystem::serializeUserUnits(Archive& archive)
{
    if (!archive.loading()) {
        custom.serialize(archive);
        return;
    }
    // Reading into a separate model means that an exception halfway through the archive leaves the
    // system unchanged and signals nothing.
    UnitsModel loaded;
    loaded.serialize(archive);

    // Files can be large: quantities and units are found through indexes
    // built once, not by searching the lists for each unit read.
    using QuantityIndex = std::map<String, UnitQuantity*>;
    // If a model holds an id twice, emplace keeps the first quantity.
    const auto indexOf = [](UnitsModel& model) {
        QuantityIndex index;
        for (UnitQuantity& quantity : model.items())
            index.emplace(quantity.id, &quantity);
        return index;
    };
    QuantityIndex users = indexOf(custom);
    QuantityIndex inModels = indexOf(quantities);
    const QuantityIndex bases = indexOf(predefined);
    // Row indexes are built on the first unit put into a quantity, so quantities that get no units
    // cost nothing.
    std::map<const UnitQuantity*, UnitRows> rows;
    const auto put = [&rows](UnitQuantity& quantity, const UnitDefinition& unit) {
        auto it = rows.find(&quantity);
        if (it == rows.end())
            it = rows.emplace(&quantity, UnitRows(quantity)).first;
        it->second.put(quantity, unit);
    };

    for (const UnitQuantity& quantity : loaded.items()) {
        // A reference into the map: assigning it below also enters the new quantity into the
        // index, so a second quantity of the same id in the file merges into the first.
        UnitQuantity*& user = users[quantity.id];
        if (!user) {
            UnitQuantityData data = quantity;
            data.units.clear();
            user = &appendQuantity(custom, data);
        } else {
            // Empty texts in the file do not wipe what the system already has. Attributes are
            // merged by key: those in the file win, the others stay.
            if (!quantity.name.empty())
                user->name = quantity.name;
            if (!quantity.description.empty())
                user->description = quantity.description;
            for (const auto& [key, value] : quantity.attributes)
                user->attributes[key] = value;
        }
        const auto base = bases.find(quantity.id);
        const UnitQuantity* predefinedQuantity = base == bases.end() ? nullptr : base->second;
        UnitQuantity*& inModel = inModels[quantity.id];
        if (!inModel)
            inModel = &mergedQuantity(quantity.id);
        // A quantity of the user's own shows the merged texts in `quantities` too; a predefined
        // one keeps the program's name, description and attributes.
        if (!predefinedQuantity) {
            inModel->name = user->name;
            inModel->description = user->description;
            inModel->attributes = user->attributes;
        }
        // Iterates by value because the flag and the quantity id are changed before the unit is
        // stored.
        for (UnitDefinition unit : quantity.units) {
            if (predefinedQuantity && predefinedQuantity->findUnitExact(unit.id.unit))
                continue;
            unit.user = true;
            unit.id.quantity = quantity.id;
            put(*user, unit);
            put(*inModel, unit);
        }
    }

    // Signalled once after the whole merge, so a file with many units gives a single `changed`.
    custom.emitReset();
    quantities.emitReset();
    for (UnitQuantity& quantity : custom.items())
        quantity.emitReset();
    for (UnitQuantity& quantity : quantities.items())
        quantity.emitReset();
    changed();
}

} // namespace korr::units
