/*
 * Drives a unit selector's edit, completion popup and selection dialog, and writes an HTML
 * overview of the units. In UnitSelectorModel a chosen row and a committed known text both end in
 * setUnit, which lets show resolve the reference and set the texts, then emits unitChanged if the
 * result differs. The completion rows hold raw pointers into units_, so new units must come in
 * through setUnits, which clears the rows first. UnitSelectorDialogModel keeps a selection of its
 * own and points into a units model it does not own, which must outlive it.
 */
#include "analysis/math/UnitSelectorModel.h"

#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/foundation/xml/XmlText.h"

namespace lumo {

using korr::String;
using korr::units::UnitDefinition;
using korr::units::UnitQuantity;
using korr::units::UnitRef;
using korr::units::UnitsModel;

namespace {

// Only the text is lowered here; the caller must pass a prefix that is lower case already, or
// nothing with a capital in it would match.
bool startsWithNoCase(const String& text, const String& lowerPrefix)
{
    return text.lower().startsWith(lowerPrefix);
}

// The unit's reference with its quantity, which the records of a model
// normally carry already.
UnitRef ownReference(const korr::units::UnitLookup& found)
{
    UnitRef ref = found.unit->id;
    if (ref.quantity.empty() && found.quantity)
        ref.quantity = found.quantity->id;
    return ref;
}

} // namespace

// A quantity "length" with unit "m", display unit "m" and long name "Metre" gives "length:m [m,
// Metre]".
String unitToolTipText(const UnitQuantity& quantity, const UnitDefinition& unit)
{
    return String(L"%0:%1 [%2, %3]")
        .arg(quantity.id)
        .arg(unit.id.unit)
        .arg(unit.displayUnit)
        .arg(unit.longName);
}

String UnitsAutoCompleteModelItem::displayText() const
{
    if (!unit || !quantity)
        return String();
    return unitToolTipText(*quantity, *unit);
}

bool UnitsAutoCompleteModelItem::matches(const String& typed) const
{
    if (!unit || typed.empty())
        return true;
    // Lowered once for the three comparisons below. The quantity may be null in a row, so it is
    // checked before its id is read.
    const String prefix = typed.lower();
    return startsWithNoCase(unit->id.unit, prefix) ||
           (quantity && startsWithNoCase(quantity->id, prefix)) ||
           startsWithNoCase(unit->longName, prefix);
}

UnitsAutoCompleteModelTraits::UnitsAutoCompleteModelTraits()
{
    addField(String()).displayTextFunction = [](const UnitsAutoCompleteModelItem& item) {
        return item.displayText();
    };
}

// --- UnitSelectorModel ------------------------------------------------------

UnitSelectorModel::UnitSelectorModel(const UnitRef& initial)
    : UnitSelectorModel(initial, korr::units::UnitSystem::instance())
{}

UnitSelectorModel::UnitSelectorModel(const UnitRef& initial, const UnitsModel& units)
    : dialogTitle_(korr::translate("Select Units")), units_(units)
{
    // The filter is still empty at this point, so the rows cover every quantity. show is called
    // directly because setUnit would emit unitChanged for the initial unit.
    rebuildCompletion();
    show(initial);
}

// Stores the resolved reference and derives both texts from it, without emitting anything. setUnit
// adds the signal; commitText relies on the silence to restore the edit.
void UnitSelectorModel::show(const UnitRef& ref)
{
    current_ = units_.resolveUnit(ref);

    if (current_.unit.empty() && current_.quantity.empty() && current_.group.empty()) {
        editText_.clear();
        toolTip_ = korr::translate("No Selection");
        return;
    }
    const korr::units::UnitLookup shown = units_.find(current_);
    // Reached with only a group set: the edit stays empty, but this does not count as "No
    // Selection".
    if (current_.unit.empty() && current_.quantity.empty())
        editText_.clear();
    else if (shown)
        editText_ = String(L"%0 [%1]").arg(shown.unit->longName).arg(shown.unit->displayUnit);
    else
        editText_ = current_.scriptId();
    toolTip_ = shown && shown.quantity ? unitToolTipText(*shown.quantity, *shown.unit) : String();
}

void UnitSelectorModel::setUnit(const UnitRef& ref)
{
    // A copy, since show overwrites current_. The comparison uses resolved references, so a
    // different spelling that resolves to the same unit emits nothing. The signal comes last, when
    // a handler already reads the new texts.
    const UnitRef before = current_;
    show(ref);
    if (current_ != before)
        unitChanged(current_);
}

void UnitSelectorModel::setMathInfoProvider(const MathInfoProvider* provider)
{
    provider_ = provider;
    if (provider_) {
        const MathInfoPtr info = provider_->mathInfo();
        if (info && info->units()) {
            // setUnits rebuilds the rows itself, hence the return; without units from the provider
            // the existing copy stays and only the rows are rebuilt.
            setUnits(*info->units());
            return;
        }
    }
    rebuildCompletion();
}

void UnitSelectorModel::setUnitSystem(const korr::units::UnitSystem& system)
{
    setUnits(system);
}

// Replaces the copy and the rows made from it. The current reference and its texts are not
// touched.
void UnitSelectorModel::setUnits(const UnitsModel& units)
{
    // The rows point into the units: none may outlive them.
    completionItems_->emitAboutToReset();
    completionItems_->items().clear();
    completionItems_->emitStructureReset();
    units_ = units;
    rebuildCompletion();
}

void UnitSelectorModel::setQuantityFilter(const String& quantityId)
{
    if (quantityId == quantityFilter_)
        return;
    // Stored before the rebuild, which reads it.
    quantityFilter_ = quantityId;
    rebuildCompletion();
}

// Fills a local deque and moves it in between the two reset signals, so views never see half a
// list. With two quantities of 2 and 3 units, row 0 is the empty row, rows 1 and 2 belong to the
// first quantity and rows 3 to 5 to the second; a filter on the second leaves 4 rows.
void UnitSelectorModel::rebuildCompletion()
{
    std::deque<UnitsAutoCompleteModelItem> rows;
    if (offerNone_)
        rows.emplace_back();
    for (const UnitQuantity& quantity : units_.items()) {
        if (!quantityFilter_.empty() && quantity.id != quantityFilter_)
            continue;
        for (const UnitDefinition& unit : quantity.units)
            rows.push_back({&quantity, &unit});
    }
    completionItems_->emitAboutToReset();
    completionItems_->items() = std::move(rows);
    completionItems_->emitStructureReset();
}

// The numbers are rows of the full model, not positions in the filtered list, so they can go
// straight to chooseRow. The empty row matches any text and is therefore in every result.
std::vector<int> UnitSelectorModel::matchingRows(const String& typed) const
{
    std::vector<int> rows;
    const auto& items = completionItems_->items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].matches(typed))
            rows.push_back(static_cast<int>(i));
    return rows;
}

void UnitSelectorModel::chooseRow(int row)
{
    if (row < 0 || row >= completionItems_->count())
        return;
    const UnitsAutoCompleteModelItem& item =
        completionItems_->items()[static_cast<std::size_t>(row)];
    if (item.isEmptyRow())
        setUnit(UnitRef());
    else
        setUnit(ownReference({item.quantity, item.unit}));
}

void UnitSelectorModel::commitText(const String& text)
{
    if (text.empty()) {
        setUnit(UnitRef());
        return;
    }
    const UnitRef typed = UnitRef::fromScriptId(text);
    // Tested before anything changes: an unknown text must not replace the selection, so show only
    // writes the current unit's text back into the edit.
    if (units_.find(typed))
        setUnit(units_.resolveUnit(typed));
    else
        show(current_);
}

UnitRef UnitSelectorModel::dialogUnit() const
{
    // Works on a copy; the default quantity is a starting point for the dialog and never becomes
    // the current unit here.
    UnitRef ref = current_;
    if (ref.unit.empty() && ref.quantity.empty())
        ref.quantity = defaultQuantity_;
    return ref;
}

// --- UnitSelectorDialogModel -----------------------------------------------

UnitSelectorDialogModel::UnitSelectorDialogModel(const UnitsModel& units, String quantityFilter)
    : units_(units), quantityFilter_(std::move(quantityFilter))
{
    // With a filter there is no quantity list to pick from, so the quantity is set here and
    // pickUnit can work before setUnit is called.
    if (!hasQuantityList())
        currentQuantity_ = units_.quantity(quantityFilter_);
}

void UnitSelectorDialogModel::pickQuantity(int row)
{
    if (row < 0 || row >= units_.count())
        return;
    const UnitQuantity& quantity = units_.items()[static_cast<std::size_t>(row)];
    selectedQuantity_ = row;
    highlightedQuantity_ = row;
    currentQuantity_ = &quantity;
    // Drops the unit chosen under the previous quantity. The first unit is highlighted below but
    // not selected, so chosen() names no unit until pickUnit runs.
    chosen_ = UnitRef(String(), quantity.id);
    selectedUnit_ = -1;
    highlightedUnit_ = quantity.units.empty() ? -1 : 0;
}

void UnitSelectorDialogModel::pickUnit(int row)
{
    if (!currentQuantity_ || row < 0 || row >= static_cast<int>(currentQuantity_->units.size()))
        return;
    const UnitDefinition& unit = currentQuantity_->units[static_cast<std::size_t>(row)];
    selectedUnit_ = row;
    highlightedUnit_ = row;
    chosen_ = unit.id;
    // Keeps the chosen reference complete when the unit's own record names no quantity.
    if (chosen_.quantity.empty())
        chosen_.quantity = currentQuantity_->id;
}

void UnitSelectorDialogModel::setUnit(const UnitRef& requested)
{
    UnitRef ref = requested;
    // A reference outside the filter loses its unit as well: with filter "length", a request for
    // "time:s" becomes "length" alone.
    if (!quantityFilter_.empty() && ref.quantity != quantityFilter_)
        ref = UnitRef(String(), quantityFilter_);

    const int row = units_.indexOfQuantity(ref.quantity);
    if (row < 0) {
        selectedQuantity_ = -1;
        // An unknown quantity only highlights the first row of the quantity list, if there is one;
        // nothing is picked.
        highlightedQuantity_ = hasQuantityList() && units_.count() > 0 ? 0 : -1;
        selectedUnit_ = -1;
        highlightedUnit_ = -1;
        return;
    }
    if (hasQuantityList()) {
        pickQuantity(row);
    } else {
        // Same effect as pickQuantity, except that no quantity row is selected and no first unit
        // is highlighted.
        const UnitQuantity& quantity = units_.items()[static_cast<std::size_t>(row)];
        currentQuantity_ = &quantity;
        chosen_ = UnitRef(String(), quantity.id);
        selectedUnit_ = -1;
        highlightedUnit_ = -1;
    }
    // Both branches have set currentQuantity_, so it is not null here. A unit the quantity lacks
    // leaves just the quantity chosen.
    const int unitRow = currentQuantity_->indexOfUnit(ref.unit);
    if (unitRow >= 0)
        pickUnit(unitRow);
}

// --- The units overview -----------------------------------------------------

namespace {

// The core XML text escaping, every apostrophe written as "&apos;" (the
// HTML view reads that entity back).
String pageText(const String& value)
{
    String text = korr::XmlWriterOptions::escapeText(value);
    // Must follow the escaping, which would otherwise turn the ampersand of "&apos;" into "&amp;".
    text.Replace(L"'", L"&apos;");
    return text;
}

String systemColourText(int entry)
{
    korr::RgbaColour colour = korr::ui::systemColour(entry);
    // Forces full opacity, whatever alpha the system colour carries.
    colour.alpha = 255;
    return korr::colourHexText(colour);
}

// The flag adds or omits colour attributes only; text and table structure are the same in both
// versions. Each value taken from the model or the caller passes through pageText, so markup
// characters in a name cannot break the page.
String overviewPage(const UnitsModel& units, const String& applicationName, bool coloured)
{
    String page = L"<html><body";
    if (coloured) {
        page += L" bgcolor=\"" + systemColourText(5) + L"\" text=\"" + systemColourText(8) +
                L"\" link=\"" + systemColourText(13) + L"\"";
    }
    page += L">";
    page += L"<h2>Units Overview</h2>";
    page += L"<h3>" + pageText(applicationName) + L"</h3>";
    const String border = coloured ? systemColourText(16) : String();
    for (const UnitQuantity& quantity : units.items()) {
        // A quantity without a display name is headed by its id.
        const String& name = quantity.displayName.empty() ? quantity.id : quantity.displayName;
        page += L"<p>";
        page += L"<b>" + pageText(name) + L" Units</b><br>";
        page += L"<table width=\"100%\" border=\"1\" cellpadding=\"5\" cellspacing=\"0\"";
        if (coloured) {
            page += L" bordercolor =\"" + border + L"\" bordercolorlight=\"" + border +
                    L"\" bordercolordark=\"" + border + L"\"";
        }
        page += L">";
        page += L"<tr>";
        page += L"<th width=\"50%\" align=\"left\">Name</th><th width=\"20%\" "
                L"align=\"left\">Unit</th><th width=\"30%\" align=\"left\">Math/Script Name</th>";
        page += L"</tr>";
        for (const UnitDefinition& unit : quantity.units) {
            page += L"<tr>";
            page += L"<td valign=\"top\">" + pageText(unit.longName) + L"</td>";
            page += L"<td valign=\"top\">" + pageText(unit.displayUnit) + L"</td>";
            page += L"<td valign=\"top\">" + pageText(quantity.id) + L":" + pageText(unit.id.unit);
            if (!unit.aliases.empty()) {
                page += L"<br><br><i>Aliases:</i>";
                for (const String& alias : unit.aliases)
                    page += L"<br>" + pageText(alias);
            }
            page += L"</td>";
            page += L"</tr>";
        }
        page += L"</table>";
        page += L"</p>";
        page += L"<br><br>";
    }
    page += L"</body></html>";
    return page;
}

} // namespace

UnitsOverviewPages unitsOverviewPages(const UnitsModel& units, const String& applicationName)
{
    return {overviewPage(units, applicationName, true),
            overviewPage(units, applicationName, false)};
}

String unitsOverviewTitle(const String& applicationName)
{
    // The pattern is translated before the name goes in, so the lookup does not depend on the
    // application.
    return String(korr::translate("Unit Info - %1")).arg(applicationName);
}

} // namespace lumo
