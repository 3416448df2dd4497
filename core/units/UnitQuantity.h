#pragma once
// Unit quantities (length, pressure, temperature, ...) and the model that
// lists them.
//
// A quantity is a record of the units model and at the same time a model of
// its own (of its units, one row per unit), so views can show either. Copying
// a quantity copies its data, its units included, and gives the copy a model
// part of its own: new signals without connections.
//
// The units of a quantity form a graph: a unit converts from the quantity's
// root unit, or from the unit it is defined against (its relative unit). A
// conversion between two units walks the path between them and composes the
// step conversions, each forwards or inverted.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/Model.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/models/model/UniqueVector.h"
#include "core/units/LinearConversion.h"
#include "core/units/UnitDefinition.h"
#include "core/units/UnitRef.h"

#include <list>
#include <map>
#include <optional>
#include <vector>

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
    // In row order.
    std::vector<UnitDefinition> units;
    // The id of the unit the user prefers for values of this quantity; empty
    // when there is no preference. Not archived: the user's unit
    // preferences keep their own choices.
    String preferredUnit;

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

    // The unit of a row, or null.
    const UnitDefinition* unitAt(int row) const;
    // The row of the unit with exactly that id, or -1.
    int indexOfUnit(const String& unitId) const;
    // The unit with exactly that id, or null.
    const UnitDefinition* findUnitExact(const String& unitId) const;
    // The unit with that id, else the first whose shown symbol or one of
    // whose aliases is that name; null for an empty name.
    const UnitDefinition* findUnit(const String& name) const;
    // The first predefined unit that is a root unit (isRootUnit), else the
    // first such user unit; null when there is none.
    const UnitDefinition* rootUnit() const;
    // The conversion of values in `from` to values in `to`, both units of
    // this quantity. Throws korr::Exception when a relative unit on the way
    // is not a unit of the quantity or the relative units form a loop.
    LinearConversion conversion(const UnitDefinition& from, const UnitDefinition& to) const;

    // --- Model: one row per unit; the long name (or the id when there is
    // none) as display text, the shown symbol as second text.
    int rowCount(const ModelIndex& = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 1; }
    bool isValidIndex(const ModelIndex& index) const override;
    String text(const ModelIndex& index, int role) const override;

    // The content of a "quantity" element: the attributes "id" and "name",
    // the elements "description" and "attributes" when they are not empty,
    // then one element "unit" per unit. Loading also takes the attribute
    // "override" for a missing or empty "id", gives every unit read this
    // quantity's id, and leaves out (reporting it to the archive) a unit
    // without an id.
    void serialize(Archive& archive);

private:
    // The unit and the units it is defined against, up to the one defined
    // from the root.
    std::vector<const UnitDefinition*> chainToRoot(const UnitDefinition& unit) const;
};

// One column: the quantity's shown name (display and second text); records
// are ordered by that name, ignoring case.
struct UnitQuantityFieldTraits : FieldTraits<UnitQuantity>
{
    UnitQuantityFieldTraits();
    int compare(const UnitQuantity& a, const UnitQuantity& b, int column) const;
};

// A unit found in a model, with its quantity; empty when none was found.
struct UnitLookup
{
    const UnitQuantity* quantity = nullptr;
    const UnitDefinition* unit = nullptr;

    explicit operator bool() const { return unit != nullptr; }
};

// The quantities, owned on the heap by the model. No lookup throws.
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

    // The row of the first quantity with exactly that id, or -1.
    int indexOfQuantity(const String& quantityId) const;
    // That quantity, or null.
    UnitQuantity* quantity(const String& quantityId);
    const UnitQuantity* quantity(const String& quantityId) const;

    // The unit a reference names. With a quantity: the unit of that name in
    // that quantity (UnitQuantity::findUnit), none when the quantity is
    // unknown. Without: the first quantity, in model order, holding a unit
    // with that id, failing that the first holding one with that symbol or
    // alias.
    UnitLookup find(const UnitRef& ref) const;
    const UnitDefinition* findUnit(const UnitRef& ref) const { return find(ref).unit; }
    // As findUnit, matching unit ids only.
    const UnitDefinition* findUnitExact(const UnitRef& ref) const;

    // When the reference names a known unit, its unit and quantity ids become
    // those of that unit (the group stays); false, leaving it, otherwise.
    bool normalise(UnitRef& ref) const;
    bool complete(UnitRef& ref) const { return normalise(ref); }
    bool resolve(UnitRef& ref) const { return normalise(ref); }
    // The normalised copy of the reference.
    UnitRef resolveUnit(const UnitRef& ref) const;
    // The reference's quantity when it names one, else the id of every
    // quantity holding a unit of that name.
    void quantitiesOfUnit(const UnitRef& ref, std::vector<String>& quantityIds) const;

    // The conversion from values in `from` to values in `to` when both
    // units are known and belong to one quantity; none otherwise. A
    // reference without a quantity is looked for in the other's quantity
    // first. Throws korr::Exception when the quantity's unit graph is broken
    // (UnitQuantity::conversion).
    std::optional<LinearConversion> findConversion(const UnitRef& from, const UnitRef& to) const;
    // The same, into `result` (left alone when there is none).
    bool findConversion(const UnitRef& from, const UnitRef& to, LinearConversion& result) const;
    // Whether findConversion finds one; an exception counts as false.
    bool areConvertible(const UnitRef& a, const UnitRef& b) const;

    // The shown symbol of the unit ("°" for "angle:degrees"; its id when it
    // has no symbol), or the reference's unit id when the unit is unknown.
    String displayText(const UnitRef& ref) const;

    // Makes the unit the preferred one of its quantity; a reference to a
    // known quantity without a unit clears the preference. False when
    // neither is known.
    bool setPreferredUnit(const UnitRef& ref);

    // One element "quantity" per quantity. Loading replaces the quantities
    // by those read, then resets; a quantity without an id is left out and
    // reported to the archive ("Loading units: Ignored 'quantity' with empty
    // 'id' attribute").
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
