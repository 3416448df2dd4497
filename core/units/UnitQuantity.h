#pragma once
// Unit quantities (length, pressure, temperature, ...) and the model that
// lists them.
//
// A quantity is a record of the units model and at the same time a model of
// its own (of its units), so views can show either. Copying a quantity copies
// its data and gives the copy a model part of its own: new signals without
// connections.
#include "core/foundation/String.h"
#include "core/models/FieldTraits.h"
#include "core/models/Model.h"
#include "core/models/RandomAccessModel.h"
#include "core/models/UniqueVector.h"

#include <list>
#include <map>

namespace korr {
class Archive;
}

namespace korr::units {

// The data of a quantity.
struct UnitQuantityData
{
    String id;
    String name;
    // Shown instead of the name when set.
    String displayName;
    String description;
    std::map<String, String> attributes;

    // The display name, or the name when there is none.
    const String& shownName() const { return displayName.empty() ? name : displayName; }
};

class UnitQuantity : public Model, public UnitQuantityData
{
public:
    UnitQuantity() = default;
    explicit UnitQuantity(const UnitQuantityData& data) : UnitQuantityData(data) {}
    // A fresh model part and a copy of the data.
    UnitQuantity(const UnitQuantity& other) : Model(), UnitQuantityData(other) {}
    // Copies the data; the model part (signals and connections) stays.
    UnitQuantity& operator=(const UnitQuantity& other)
    {
        UnitQuantityData::operator=(other);
        return *this;
    }

    // The content of a "quantity" element: the attributes "id", "name" and
    // "description" and the element "attributes"; the description and the
    // attributes are written only when they are not empty.
    void serialize(Archive& archive);
};

// One column: the quantity's shown name (display and second text); records
// are ordered by that name, ignoring case.
struct UnitQuantityFieldTraits : FieldTraits<UnitQuantity>
{
    UnitQuantityFieldTraits();
    int compare(const UnitQuantity& a, const UnitQuantity& b, int column) const;
};

// The quantities, owned on the heap by the model.
class UnitsModel
    : public RandomAccessModel<UnitQuantity, UniqueVector<UnitQuantity>, UnitQuantityFieldTraits>
{
public:
    UnitsModel() = default;
    // A fresh model part holding copies of the other's quantities. No signal.
    UnitsModel(const UnitsModel& other);
    // Replaces the quantities by copies of the other's; the model part stays.
    // No signal. Assigning a model to itself changes nothing.
    UnitsModel& operator=(const UnitsModel& other);

    // One element "quantity" per quantity. Loading replaces the quantities
    // by those read, then resets.
    void serialize(Archive& archive);
};

// The archived forms of unit records, each an element that is neither
// written nor read by a binary archive; a missing element leaves the value.
// Each answers whether the element was there.
//
// A quantity's or unit's attribute map in the element `name` ("attributes").
bool transferAttributeMap(Archive& archive, const wchar_t* name,
                          std::map<String, String>& attributes);
// A unit's aliases in the element "aliases".
bool transferAliases(Archive& archive, std::list<String>& aliases);
// A units model in the element `name` ("units" in the units file).
bool transferUnitsModel(Archive& archive, const wchar_t* name, UnitsModel& model);

} // namespace korr::units
