#pragma once
// The reference to a unit: its id, the id of its quantity and a third part
// (the unit's group). A reference travels as its script id text,
// "quantity:unit" or "quantity:unit:group", or the bare unit id when it names
// neither a quantity nor a group. "unitless:" names the quantity "unitless"
// without a unit, which the channels take for no unit at all.
#include "core/foundation/base/String.h"

namespace korr::units {

struct UnitRef
{
    String unit;
    String quantity;
    String group;

    UnitRef() = default;
    UnitRef(String unitId, String quantityId = String(), String groupText = String())
        : unit(std::move(unitId)), quantity(std::move(quantityId)), group(std::move(groupText))
    {}

    // Neither a unit nor a quantity.
    bool isEmpty() const { return unit.empty() && quantity.empty(); }

    // Splits at ':': the text before the first colon is the quantity, the
    // text up to the next colon the unit, the rest (colons included) the
    // group. A text without a colon is the unit alone.
    static UnitRef fromScriptId(const String& text);
    // The reverse of fromScriptId.
    String scriptId() const;
    void setScriptId(const String& text) { *this = fromScriptId(text); }

    bool operator==(const UnitRef& other) const
    {
        return this == &other ||
               (unit == other.unit && quantity == other.quantity && group == other.group);
    }
    bool operator!=(const UnitRef& other) const { return !(*this == other); }
    // By quantity, then unit, then group.
    bool operator<(const UnitRef& other) const;
};

using UnitID = UnitRef;

} // namespace korr::units
