#pragma once
// What the unit selector and its selection dialog decide, apart from their
// windows: the completion rows of the edit and their filter, the texts the
// edit and its tooltip show, committing a typed text, the selection rules of
// the dialog's quantity and unit lists, and the units overview page.
//
// The selector keeps a copy of a unit system's quantities (at construction
// the program-wide one); the completion rows point into that copy and are
// rebuilt whenever it is replaced. Everything runs on the main thread.
#include "analysis/logs/MathInfoProvider.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitRef.h"
#include "core/units/UnitSystem.h"

#include <vector>

namespace lumo {

// One row of the completion popup: a unit with its quantity, or the empty
// row (both null) that stands for no unit.
struct UnitsAutoCompleteModelItem
{
    const korr::units::UnitQuantity* quantity = nullptr;
    const korr::units::UnitDefinition* unit = nullptr;

    bool isEmptyRow() const { return unit == nullptr; }
    // The unit's tooltip text; empty for the empty row.
    korr::String displayText() const;
    // Whether the row is offered for the typed text: the empty row always;
    // a unit row when the text starts its unit id, its quantity id or its
    // long name, letter case ignored. An empty text matches every row.
    bool matches(const korr::String& typed) const;
};

// One column: the display text of the row.
struct UnitsAutoCompleteModelTraits : korr::FieldTraits<UnitsAutoCompleteModelItem>
{
    UnitsAutoCompleteModelTraits();
};

using UnitsAutoCompleteModel =
    korr::DequeModel<UnitsAutoCompleteModelItem, UnitsAutoCompleteModelTraits>;

// "quantity:unit [display unit, long name]".
korr::String unitToolTipText(const korr::units::UnitQuantity& quantity,
                             const korr::units::UnitDefinition& unit);

class UnitSelectorModel
{
public:
    // Shows the initial unit (no unitChanged) against a copy of the
    // program-wide unit system.
    explicit UnitSelectorModel(const korr::units::UnitRef& initial = korr::units::UnitRef());
    // The same against a copy of the given quantities.
    UnitSelectorModel(const korr::units::UnitRef& initial, const korr::units::UnitsModel& units);
    UnitSelectorModel(const UnitSelectorModel&) = delete;
    UnitSelectorModel& operator=(const UnitSelectorModel&) = delete;

    // Shows the unit; emits unitChanged with the shown reference when it
    // differs from the one before (all three parts compared).
    void setUnit(const korr::units::UnitRef& ref);
    const korr::units::UnitRef& unit() const { return current_; }

    // With a provider whose math information holds units, those units
    // replace the copy; the completion rows are rebuilt either way. The
    // provider is not owned.
    void setMathInfoProvider(const MathInfoProvider* provider);
    const MathInfoProvider* mathInfoProvider() const { return provider_; }
    void setUnitSystem(const korr::units::UnitSystem& system);
    void setUnits(const korr::units::UnitsModel& units);
    const korr::units::UnitsModel& units() const { return units_; }
    // Restricts the completion and the dialog to one quantity (empty: all);
    // rebuilds the rows when the filter changes.
    void setQuantityFilter(const korr::String& quantityId);
    const korr::String& quantityFilter() const { return quantityFilter_; }
    void setDefaultQuantity(const korr::String& quantityId) { defaultQuantity_ = quantityId; }
    const korr::String& defaultQuantity() const { return defaultQuantity_; }
    void setDialogTitle(const korr::String& title) { dialogTitle_ = title; }
    const korr::String& dialogTitle() const { return dialogTitle_; }

    // The edit's text: "long name [display unit]" for a known unit, the
    // script id for an unknown one, empty without a selection.
    const korr::String& editText() const { return editText_; }
    // "No Selection", the unit's tooltip text, or empty for an unknown unit.
    const korr::String& toolTip() const { return toolTip_; }

    // The rows of the completion popup, the empty row first.
    const UnitsAutoCompleteModel& completionItems() const { return *completionItems_; }
    // The same model, shared with the completion popup.
    const korr::RCPtr<UnitsAutoCompleteModel>& completionModel() const { return completionItems_; }
    // The rows offered for the typed text, in row order.
    std::vector<int> matchingRows(const korr::String& typed) const;
    // Selects the unit of a row (the empty row: no unit); no effect for a
    // row outside the list.
    void chooseRow(int row);
    // Commits the edit's text: empty selects no unit; a script id of a known
    // unit selects it; any other text shows the current unit again.
    void commitText(const korr::String& text);

    // The unit the dialog opens on: the current one, or the default
    // quantity when nothing names a unit or a quantity.
    korr::units::UnitRef dialogUnit() const;

    korr::Signal<korr::units::UnitRef> unitChanged;

private:
    void show(const korr::units::UnitRef& ref);
    void rebuildCompletion();

    korr::units::UnitRef current_;
    korr::String dialogTitle_;
    korr::units::UnitsModel units_;
    korr::RCPtr<UnitsAutoCompleteModel> completionItems_{new UnitsAutoCompleteModel};
    const MathInfoProvider* provider_ = nullptr;
    korr::String quantityFilter_;
    korr::String defaultQuantity_;
    korr::String editText_;
    korr::String toolTip_;
    // The empty row comes first; never cleared.
    bool offerNone_ = true;
};

// The quantity and unit lists of the selection dialog. Rows of the quantity
// list are those of the units model; rows of the unit list those of the
// current quantity. Without a quantity filter the dialog shows both lists,
// with one only the unit list.
class UnitSelectorDialogModel
{
public:
    UnitSelectorDialogModel(const korr::units::UnitsModel& units, korr::String quantityFilter);

    bool hasQuantityList() const { return quantityFilter_.empty(); }
    // Device-independent pixels: 450 x 350 with the quantity list, else
    // 300 x 350.
    int initialWidth() const { return hasQuantityList() ? 450 : 300; }
    int initialHeight() const { return 350; }

    // Picking a quantity row: it becomes the current quantity, the chosen
    // reference names only it, and the unit list highlights its first row.
    void pickQuantity(int row);
    // Picking a unit row of the current quantity: it becomes the chosen unit.
    void pickUnit(int row);
    // Selects the reference's quantity and unit in the lists.
    void setUnit(const korr::units::UnitRef& ref);

    // The reference OK returns.
    const korr::units::UnitRef& chosen() const { return chosen_; }
    const korr::units::UnitQuantity* currentQuantity() const { return currentQuantity_; }
    // Selected and highlighted rows, -1 for none.
    int selectedQuantityRow() const { return selectedQuantity_; }
    int highlightedQuantityRow() const { return highlightedQuantity_; }
    int selectedUnitRow() const { return selectedUnit_; }
    int highlightedUnitRow() const { return highlightedUnit_; }

private:
    const korr::units::UnitsModel& units_;
    korr::String quantityFilter_;
    korr::units::UnitRef chosen_;
    const korr::units::UnitQuantity* currentQuantity_ = nullptr;
    int selectedQuantity_ = -1;
    int highlightedQuantity_ = -1;
    int selectedUnit_ = -1;
    int highlightedUnit_ = -1;
};

// The two versions of the units overview page: the first in the current
// system colours, the second without colour attributes.
struct UnitsOverviewPages
{
    korr::String coloured;
    korr::String plain;
};

// The overview of every quantity and unit of the model, headed by the
// application's name.
UnitsOverviewPages unitsOverviewPages(const korr::units::UnitsModel& units,
                                      const korr::String& applicationName);
// "Unit Info - <application name>".
korr::String unitsOverviewTitle(const korr::String& applicationName);

} // namespace lumo
