/*
 * Holds the fields of a dialog that creates, edits or shows a unit, and turns them into a user
 * unit record. The setters refuse changes while the model is read-only, and those that affect the
 * conversion rebuild the info text at once. The quantity has to be chosen before the source unit,
 * since showing a quantity clears the source row. validate() builds the record with buildUnit()
 * when a stored unit is edited and follows its source units. Every text stored as the unit ID has
 * passed the character rule, so validate() does not test characters again.
 */
#include "analysis/math/CreateUnitModel.h"

#include "core/units/LinearConversion.h"

#include <list>
#include <set>

namespace lumo {

using korr::String;
using korr::units::UnitDefinition;
using korr::units::UnitQuantity;
using korr::units::UnitRef;
using korr::units::UserUnitDefinition;

namespace {

// The test and the repair share this one rule, so a repaired ID passes isAcceptableUnitId(). A
// blank (32) and '~' (126) are still allowed.
bool isReservedIdCharacter(wchar_t ch)
{
    return ch < 32 || ch > 126 || ch == L':' || ch == L'[' || ch == L']' || ch == L'#';
}

} // namespace

String derivedUnitId(const String& text)
{
    // These symbols become several letters, so they are replaced before the loop, which can only
    // swap one character for another. "µg/m³" becomes "ug/m3", and "k" followed by U+2126 becomes
    // "kohm".
    String id = text;
    id.Replace(L"\u2126", L"ohm");
    id.Replace(L"\u00B0", L"deg");
    id.Replace(L"\u03BB", L"LA");
    std::wstring out = id.toStdWString();
    for (wchar_t& ch : out) {
        if (!isReservedIdCharacter(ch))
            continue;
        switch (ch) {
        case L'\u00B5':
            ch = L'u';
            break;
        case L'\u00B2':
            ch = L'2';
            break;
        case L'\u00B3':
            ch = L'3';
            break;
        default:
            ch = L'_';
            break;
        }
    }
    return String(out);
}

// An empty text passes, since no character fails; validate() rejects an empty ID separately.
bool isAcceptableUnitId(const String& text)
{
    for (const wchar_t ch : text.toStdWString())
        if (isReservedIdCharacter(ch))
            return false;
    return true;
}

// editIdName() ignores the answer and relies on the repair in place, so the text has to be
// acceptable after either return.
int validateIdName(String& text)
{
    if (isAcceptableUnitId(text))
        return kIdNameAcceptable;
    text = derivedUnitId(text);
    return kIdNameInvalid;
}

void repairIdName(String& text)
{
    text = derivedUnitId(text);
}

// --- CreateUnitModel --------------------------------------------------------

CreateUnitModel::CreateUnitModel(const korr::units::UnitsModel& units, const String& title)
    : units_(units), title_(title.empty() ? korr::translate("Create Unit") : title),
      cancelLabel_(korr::translate("Cancel"))
{
    // Replaces the initial info text, so a new model already reports that no source unit is
    // selected.
    updateInfo();
}

const UnitQuantity* CreateUnitModel::selectedQuantity() const
{
    if (quantityRow_ < 0 || quantityRow_ >= units_.count())
        return nullptr;
    // Points into the list of the units model, not to a copy.
    return &units_.items()[static_cast<std::size_t>(quantityRow_)];
}

UnitDefinition CreateUnitModel::sourceUnit() const
{
    const UnitQuantity* quantity = selectedQuantity();
    if (!quantity)
        return UnitDefinition();
    const UnitDefinition* unit = quantity->unitAt(sourceRow_);
    return unit ? *unit : UnitDefinition();
}

void CreateUnitModel::selectQuantity(int row)
{
    if (!readOnly_)
        showQuantity(row);
}

// Has no read-only test, so loadUnit() can show a quantity even in a model that is already
// read-only.
void CreateUnitModel::showQuantity(int row)
{
    quantityRow_ = row >= 0 && row < units_.count() ? row : -1;
    // Source rows count within one quantity, so the old row could name an unrelated unit.
    sourceRow_ = -1;
    updateInfo();
}

void CreateUnitModel::selectQuantity(const String& quantityId)
{
    selectQuantity(units_.indexOfQuantity(quantityId));
}

void CreateUnitModel::setLongName(const String& text)
{
    if (!readOnly_)
        longName_ = text;
}

void CreateUnitModel::setDisplayUnit(const String& text)
{
    if (readOnly_)
        return;
    displayUnit_ = text;
    updateInfo();
    if (!idEdited_)
        idName_ = derivedUnitId(displayUnit_);
}

void CreateUnitModel::editIdName(const String& text)
{
    if (readOnly_)
        return;
    idName_ = text;
    validateIdName(idName_);
    // Clearing the field also lets the ID follow again, but it stays empty until the display unit
    // is next set. With the display unit "m³", typing "m3" resumes following, while "vol" stops
    // it.
    idEdited_ = !idName_.empty();
    if (idName_ == derivedUnitId(displayUnit_))
        idEdited_ = false;
}

void CreateUnitModel::setAliases(const String& text)
{
    if (!readOnly_)
        aliases_ = text;
}

void CreateUnitModel::setDescription(const String& text)
{
    if (!readOnly_)
        description_ = text;
}

void CreateUnitModel::selectSourceUnit(int row)
{
    if (readOnly_)
        return;
    const UnitQuantity* quantity = selectedQuantity();
    sourceRow_ = quantity && quantity->unitAt(row) ? row : -1;
    updateInfo();
}

void CreateUnitModel::setMultiplier(double value)
{
    if (readOnly_)
        return;
    multiplier_ = value;
    updateInfo();
}

void CreateUnitModel::setOffset(double value)
{
    if (readOnly_)
        return;
    offset_ = value;
    updateInfo();
}

void CreateUnitModel::presetSourceUnit(const UnitRef& ref)
{
    String quantityId = ref.quantity;
    if (quantityId.empty()) {
        const korr::units::UnitLookup found = units_.find(ref);
        if (found.quantity)
            quantityId = found.quantity->id;
    }
    // The quantity comes first because selecting it clears the source row. A row without a unit
    // then becomes -1 in selectSourceUnit().
    selectQuantity(quantityId);
    if (const UnitQuantity* quantity = selectedQuantity())
        selectSourceUnit(quantity->indexOfUnit(ref.unit));
}

void CreateUnitModel::updateInfo()
{
    const UnitDefinition source = sourceUnit();
    if (source.displayUnit.empty()) {
        infoText_ = rootMode_ ? korr::translate("{Root Unit}")
                              : korr::translate("Error: no source unit selected.");
        return;
    }
    const String shown = displayUnit_.empty() ? String(L"???") : displayUnit_;
    const double m = multiplier_;
    const double b = offset_;
    // The new unit is y = m * x + b for x in the source unit, shown here for x = 1. The second
    // line inverts it for y = 1. With m = 1.8 and b = 32 from °C to °F, 1 °C gives 33.8 °F and 1
    // °F gives about -17.22 °C.
    infoText_ = L"1 " + source.displayUnit + L" = " + korr::toString(m + b) + L" " + shown + L"\n";
    // The inverse divides by m, so a zero multiplier gets a message in place of the second line.
    if (m == 0.0)
        infoText_ += korr::translate("Error: zero multipler.");
    else
        infoText_ +=
            L"1 " + shown + L" = " + korr::toString(1.0 / m - b / m) + L" " + source.displayUnit;
}

bool CreateUnitModel::loadUnit(const UnitDefinition& unit, bool readOnly)
{
    // Set before the quantity is looked up, so edit mode, the key and the locked quantity remain
    // when the load returns false.
    editMode_ = true;
    editedKey_ = unit.id;
    quantityEnabled_ = false;
    showQuantity(units_.indexOfQuantity(unit.id.quantity));
    const UnitQuantity* quantity = selectedQuantity();
    if (!quantity)
        return false;

    rootMode_ = korr::units::isRootUnit(unit);
    sourceEnabled_ = !rootMode_;
    if (rootMode_) {
        sourceRow_ = -1;
    } else {
        String sourceId = unit.relativeUnit;
        // A stored unit that names no source is taken as relative to the root unit of its
        // quantity.
        if (sourceId.empty()) {
            const UnitDefinition* root = quantity->rootUnit();
            sourceId = root ? root->id.unit : String();
        }
        sourceRow_ = quantity->indexOfUnit(sourceId);
    }

    longName_ = unit.longName;
    // Keeps a later change of the display unit from overwriting the stored ID.
    idEdited_ = true;
    displayUnit_ = unit.displayUnit;
    // editedKey_ keeps the stored spelling. If the ID rule changes it here, validate() treats the
    // unit as renamed and tests the new ID for uniqueness.
    idName_ = derivedUnitId(unit.id.unit);
    aliases_ = korr::join(unit.aliases, L";");
    description_ = unit.description;
    // A root unit has no source, so both values stay as they were: 1 and 0 in a new model, which
    // passes the zero test in validate().
    if (!rootMode_) {
        multiplier_ = unit.relM;
        offset_ = unit.relC;
    }

    if (readOnly) {
        readOnly_ = true;
        cancelLabel_ = korr::translate("Close");
        title_ = korr::translate("Unit Information (Read Only)");
    }
    // showQuantity() built the text before the other fields were filled, so it has to be built
    // again.
    updateInfo();
    return true;
}

void CreateUnitModel::buildUnit(UserUnitDefinition& record) const
{
    const UnitQuantity* quantity = selectedQuantity();
    if (!quantity)
        return;
    const UnitDefinition source = sourceUnit();
    // m and c combine the typed scaling with the source's own conversion at this moment, while
    // relM and relC keep the typed values relative to the source.
    const korr::units::LinearConversion conversion =
        korr::units::composeScaling({multiplier_, offset_}, source.fromRoot());

    record.id = UnitRef(idName_.trimmed(), quantity->id, String());
    record.longName = longName_;
    record.displayUnit = displayUnit_;
    record.m = conversion.m;
    record.c = conversion.c;
    record.relativeUnit = source.id.unit;
    record.relM = multiplier_;
    record.relC = offset_;
    record.description = description_;
    std::list<String> pieces;
    korr::split(pieces, aliases_, L';', false);
    record.aliases.clear();
    for (const String& piece : pieces)
        record.aliases.push_back(piece.trimmed());
}

bool CreateUnitModel::sourceChainLoops(const UnitQuantity& quantity,
                                       const UserUnitDefinition& record) const
{
    // The edited unit is the record, under its old ID or its new one.
    std::set<String> passed{record.id.unit, editedKey_.unit};
    // Stored source ids may be script ids; the graph reads their unit part.
    String next = UnitRef::fromScriptId(record.relativeUnit).unit;
    // Each pass adds a new name to the set, so the walk ends. If A is given the source B, and B is
    // stored with the source A, B is added, then A is already present and the loop is found.
    while (!next.empty()) {
        if (!passed.insert(next).second)
            return true;
        const UnitDefinition* unit = quantity.findUnitExact(next);
        // A source that the quantity does not hold ends the chain and does not count as a loop.
        if (!unit)
            return false;
        next = UnitRef::fromScriptId(unit->relativeUnit).unit;
    }
    return false;
}

String CreateUnitModel::validate() const
{
    // Trimmed as in buildUnit(), so the ID tested is the ID stored; an ID of blanks alone counts
    // as empty.
    const String id = idName_.trimmed();
    const UnitQuantity* selected = selectedQuantity();
    if (!selected)
        return korr::translate("No quantity selected.");
    if (sourceRow_ < 0 && !rootMode_)
        return korr::translate("No source unit selected.");
    if (multiplier_ == 0.0)
        return korr::translate("Invalid multipler (must not be zero).");
    if (displayUnit_.empty())
        return korr::translate("No display unit defined.");
    if (longName_.empty())
        return korr::translate("No long name defined.");
    if (id.empty())
        return korr::translate("No unit ID defined.");
    const UnitQuantity* quantity = units_.quantity(selected->id);
    if (!quantity)
        return korr::translate("Can't get units for the selected quantity.");

    const auto idTaken = [&] { return quantity->findUnitExact(id) != nullptr; };
    const String notUnique =
        korr::translate("Units ID name is not unique for the selected quantity.");
    // A new unit needs only a free ID. The tests below are for a stored unit, which other units
    // may already use as their source.
    if (!editMode_)
        return idTaken() ? notUnique : String();

    UserUnitDefinition record;
    buildUnit(record);
    if (record.relativeUnit == record.id.unit)
        return korr::translate("Cannot use self as source unit.");
    int roots = 0;
    for (const UnitDefinition& unit : quantity->units)
        if (korr::units::isRootUnit(unit))
            ++roots;
    // One root unit does not rule out a loop beside it: the source chain of
    // the record must reach a unit without a source.
    if (roots != 1 || sourceChainLoops(*quantity, record))
        return korr::translate("Circular source unit detected.");
    // An unchanged ID is found in the quantity as the edited unit itself, so the uniqueness test
    // applies only after a rename.
    if (record.id == editedKey_)
        return String();
    return idTaken() ? notUnique : String();
}

} // namespace lumo
