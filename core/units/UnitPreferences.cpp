/*
 * Keeps the unit each named object is shown in and the base unit its raw values count as, and
 * passes both to a definition. Preference files, the session and the attached calibration fill the
 * override maps; baseUnit() picks the first match in scope order, and applyUnits() combines it
 * with a selection into one call on the definition. Files are read through readInto(), which
 * gathers everything in locals before it changes a member, after which loadInto() rereads the
 * calibration's text. Setting a selection or a base unit does not itself pass units to a
 * definition: that takes apply() or applySelection().
 */
#include "core/units/UnitPreferences.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/units/UnitConversion.h"
#include "core/units/UnitFile.h"
#include "core/units/UnitSystem.h"

#include <set>
#include <utility>

namespace korr::units {

namespace {

const wchar_t* const kFileName = L"units.qxu";

// Compares the unit id alone, so the marker counts whatever quantity the reference carries.
bool isBaseMarker(const UnitRef& unit)
{
    return unit.unit == kBaseUnitMarker;
}

// The "unit" elements of a scope, attributes "scalar" and "id", in name
// order. A later element of the same name wins; an element without a name
// keeps its unit under the empty name.
void transferUnitList(Archive& archive, BaseUnitMap& units)
{
    if (archive.loading()) {
        for (ArchiveElementIterator it(L"unit", archive); it.next();) {
            // Declared inside the loop so that no text carries over from the element before. The
            // map itself is not cleared: entries it already holds stay unless an element names
            // them again.
            String name;
            String id;
            transferAttribute(archive, L"scalar", name);
            transferAttribute(archive, L"id", id);
            units[name] = UnitRef::fromScriptId(id);
        }
        return;
    }
    for (const auto& [key, unit] : units) {
        ArchiveElement element(L"unit", archive);
        // The transfer functions serve both directions and so need a modifiable string; the map's
        // key is const and has to be copied.
        String name = key;
        String id = unit.scriptId();
        transferAttribute(archive, L"scalar", name);
        transferAttribute(archive, L"id", id);
    }
}

// The content of "base". Entries without an ECU name or a version text are
// left out when read.
template <class EcuMap>
void transferBase(Archive& archive, BaseUnitMap& global, EcuMap& ecus)
{
    // One helper serves all three levels. Which map a "unit" element lands in depends only on the
    // element open around it: "base" itself, an "ecu" or a "version".
    transferUnitList(archive, global);
    if (archive.loading()) {
        for (ArchiveElementIterator ecu(L"ecu", archive); ecu.next();) {
            String name;
            transferAttribute(archive, L"name", name);
            if (name.empty())
                continue;
            // Two "ecu" elements of one name share this entry and merge. If the first sets A to
            // kPa and B to bar and the second sets A to Pa, the entry ends with A in Pa and B in
            // bar.
            auto& entry = ecus[name];
            transferUnitList(archive, entry.units);
            for (ArchiveElementIterator version(L"version", archive); version.next();) {
                String text;
                transferAttribute(archive, L"version", text);
                if (!text.empty())
                    transferUnitList(archive, entry.versions[text]);
            }
        }
        return;
    }
    // An entry whose maps have been emptied is still written, as an element without units:
    // setBaseUnit() erases overrides but leaves the ECU and version entries standing.
    for (auto& [key, entry] : ecus) {
        ArchiveElement ecu(L"ecu", archive);
        String name = key;
        transferAttribute(archive, L"name", name);
        transferUnitList(archive, entry.units);
        for (auto& [versionKey, units] : entry.versions) {
            ArchiveElement version(L"version", archive);
            String text = versionKey;
            transferAttribute(archive, L"version", text);
            transferUnitList(archive, units);
        }
    }
}

// The selections of "selected": one "item" per selection. Its "length"
// attribute is not trusted; the vector grows by the items found.
void readSelections(Archive& archive, std::vector<UnitSelection>& selections)
{
    // A file without "selected" therefore gives an empty list and not an error.
    selections.clear();
    ArchiveElement selected(L"selected", archive);
    if (!selected)
        return;
    for (ArchiveElementIterator it(L"item", archive); it.next();) {
        UnitSelection selection;
        selection.serialize(archive);
        selections.push_back(std::move(selection));
    }
}

} // namespace

// One path serves loading and saving: the id is filled from the unit beforehand, which saving
// needs, and parsed back into the unit afterwards, which only loading needs.
void UnitSelection::serialize(Archive& archive)
{
    String id = unit.scriptId();
    if (archive.binary()) {
        transfer(archive, name);
        transfer(archive, id);
    } else {
        transferAttribute(archive, L"scalar", name);
        transferAttribute(archive, L"id", id);
    }
    if (archive.loading())
        unit = UnitRef::fromScriptId(id);
}

// projectBaseUnits_ is a working copy of the session's map. setBaseUnit() edits it and hands it
// over whole; the connection brings in changes made elsewhere in the session.
UnitPreferences::UnitPreferences(UnitPreferencesSession& session)
    : session_(session), projectBaseUnits_(session.baseUnits())
{
    session_.baseUnitsChanged().connect(this, &UnitPreferences::onSessionBaseUnitsChanged);
}

UnitPreferences::~UnitPreferences() = default;

void UnitPreferences::onSessionBaseUnitsChanged()
{
    // While updating_ is set, the session is working with a reference to projectBaseUnits_ itself,
    // so assigning to it here would change the map under the running call.
    if (!updating_)
        projectBaseUnits_ = session_.baseUnits();
}

// ---------------------------------------------------------------------------
// Preference files
// ---------------------------------------------------------------------------

String UnitPreferences::userFile()
{
    // Only names the path and creates no folder. save() passes true instead, because the folder
    // must exist before a file can be written into it.
    return combinePath(programFolder(1, false), kFileName);
}

String UnitPreferences::defaultFile()
{
    return combinePath(programFolder(3, false), kFileName);
}

UnitPreferences::LoadResult UnitPreferences::reload(UnitPreferencesCalibration* calibration)
{
    return reload(userFile(), defaultFile(), calibration);
}

UnitPreferences::LoadResult UnitPreferences::reload(const String& userPath,
                                                    const String& defaultPath,
                                                    UnitPreferencesCalibration* calibration)
{
    // The user's file wins by existing, not by its content: if its root is not "units" the result
    // is NotLoaded, and if it does not parse the exception goes out. The default file is not tried
    // in either case.
    if (pathExists(userPath))
        return load(userPath, calibration);
    if (pathExists(defaultPath))
        return load(defaultPath, calibration);
    return LoadResult::NotLoaded;
}

UnitPreferences::LoadResult UnitPreferences::load(const String& path,
                                                  UnitPreferencesCalibration* calibration)
{
    return loadInto(path, calibration, selections_);
}

// The body shared by load() and importFrom(), which differ in the target list: load() gives the
// member, importFrom() a local one. Either way a unit configuration file replaces the global and
// ECU overrides and merges its user units.
UnitPreferences::LoadResult UnitPreferences::loadInto(const String& path,
                                                      UnitPreferencesCalibration* calibration,
                                                      std::vector<UnitSelection>& selections)
{
    calibration_ = calibration;
    LoadResult result = LoadResult::NotLoaded;
    try {
        ArchiveXml archive(path, ArchiveRead);
        archive.reportSignal().connect(
            [this](const String& text) { session_.reportUnitWarning(text); });
        result = readInto(archive, selections);
    } catch (...) {
        // The calibration was switched before the file was opened and stays attached on failure.
        // Without this call calibrationBaseUnits_ would still hold the overrides of the one
        // attached before.
        readCalibrationUnits();
        throw;
    }
    readCalibrationUnits();
    return result;
}

UnitPreferences::LoadResult UnitPreferences::importFrom(const String& path,
                                                        UnitPreferencesCalibration* calibration)
{
    std::vector<UnitSelection> imported;
    const LoadResult result = loadInto(path, calibration, imported);
    if (result != LoadResult::NotLoaded) {
        // The new calibration is attached by now, so the filter goes by its definition. The import
        // only updates: with A in bar and B in rpm here, and A in kPa and C in V in the file, the
        // result is A in kPa and B in rpm; C is not added.
        for (const UnitSelection& selection : selectionsForCalibration(imported))
            for (UnitSelection& existing : selections_)
                if (existing.name == selection.name)
                    existing = selection;
    }
    // Runs after NotLoaded too, since the calibration just attached may bring other overrides than
    // the last.
    if (calibration_)
        if (UnitPreferencesDefinition* definition = calibration_->unitDefinition())
            apply(*definition);
    return result;
}

UnitPreferences::LoadResult UnitPreferences::read(Archive& archive)
{
    return readInto(archive, selections_);
}

UnitPreferences::LoadResult UnitPreferences::readInto(Archive& archive,
                                                      std::vector<UnitSelection>& target)
{
    ArchiveElement root(L"units", archive);
    if (!root)
        return LoadResult::NotLoaded;
    std::int32_t version = 0;
    transferAttribute(archive, L"version", version);

    // Everything is read before anything changes, the user units last: they
    // merge only when they read whole.
    std::vector<UnitSelection> selections;
    readSelections(archive, selections);
    BaseUnitMap global;
    EcuMap ecus;
    {
        // The block closes "base" before "user" is opened. An element stays current as long as its
        // object lives, so otherwise "user" would be looked for inside "base".
        ArchiveElement base(L"base", archive);
        if (base)
            transferBase(archive, global, ecus);
    }
    {
        ArchiveElement user(L"user", archive);
        if (user)
            session_.unitSystem().serializeUserUnits(archive);
    }

    // Only moves are left from here on, so the three members change together or, if something
    // above threw, not at all.
    target = std::move(selections);
    globalBaseUnits_ = std::move(global);
    ecuBaseUnits_ = std::move(ecus);
    // With kUnitFileVersion at 2, versions 2 and 3 give Loaded, while 1 or a missing attribute,
    // which leaves 0, gives LoadedOldVersion. The content is taken over alike in both cases.
    return version >= kUnitFileVersion ? LoadResult::Loaded : LoadResult::LoadedOldVersion;
}

void UnitPreferences::save()
{
    saveTo(combinePath(programFolder(1, true), kFileName));
}

void UnitPreferences::saveTo(const String& path)
{
    writeSelections(path, selections_);
}

void UnitPreferences::exportTo(const String& path)
{
    writeSelections(path, selectionsForCalibration(selections_));
}

// Takes the list by value because saveTo() passes selections_ itself, which the exchange is about
// to replace.
void UnitPreferences::writeSelections(const String& path, std::vector<UnitSelection> selections)
{
    // write() takes the member; the list given stands in for the time.
    std::vector<UnitSelection> kept = std::exchange(selections_, std::move(selections));
    try {
        ArchiveXml archive(path, ArchiveWrite);
        write(archive);
        // Comes last, so a write that throws leaves the target file untouched.
        archive.commit();
    } catch (...) {
        selections_ = std::move(kept);
        throw;
    }
    selections_ = std::move(kept);
}

void UnitPreferences::write(Archive& archive)
{
    ArchiveElement root(L"units", archive);
    std::int32_t version = kUnitFileVersion;
    transferAttribute(archive, L"version", version);
    transferElement(archive, L"selected", selections_);
    {
        // Scoped as in readInto(), so that "user" becomes a sibling of "base" and not its child.
        ArchiveElement base(L"base", archive);
        if (base)
            transferBase(archive, globalBaseUnits_, ecuBaseUnits_);
    }
    ArchiveElement user(L"user", archive);
    if (user)
        session_.unitSystem().serializeUserUnits(archive);
}

// ---------------------------------------------------------------------------
// Calibration
// ---------------------------------------------------------------------------

void UnitPreferences::attachCalibration(UnitPreferencesCalibration* calibration)
{
    calibration_ = calibration;
    readCalibrationUnits();
}

// Clears first, so each early return means no calibration overrides: no calibration, an empty
// text, another root. The units gather in a local map, so a text that fails at its third unit
// leaves none instead of two.
void UnitPreferences::readCalibrationUnits()
{
    calibrationBaseUnits_.clear();
    if (!calibration_)
        return;
    const String text = calibration_->unitText();
    if (text.empty())
        return;
    BaseUnitMap units;
    try {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        ArchiveElement root(L"units", archive);
        if (!root)
            return;
        ArchiveElement base(L"base", archive);
        if (base)
            transferUnitList(archive, units);
    } catch (const Exception&) {
        // A text that does not read keeps no overrides.
        return;
    }
    calibrationBaseUnits_ = std::move(units);
}

void UnitPreferences::writeCalibrationUnits()
{
    if (!calibration_)
        return;
    String text;
    {
        ArchiveXml archive(ArchiveWrite);
        {
            // Both elements must end before the text is taken, so that the document is closed when
            // writeToString() runs; hence the inner block.
            ArchiveElement root(L"units", archive);
            ArchiveElement base(L"base", archive);
            transferUnitList(archive, calibrationBaseUnits_);
        }
        archive.writeToString(text, false);
    }
    // Storing a text marks the calibration as modified, so an identical one is not stored.
    if (text != calibration_->unitText())
        calibration_->setUnitText(text);
}

// Three cases: without a calibration the list comes back unfiltered; with a calibration that has
// no definition nothing is kept; otherwise the selections whose names the definition knows,
// duplicates included.
std::vector<UnitSelection>
UnitPreferences::selectionsForCalibration(const std::vector<UnitSelection>& selections) const
{
    UnitPreferencesDefinition* definition = calibration_ ? calibration_->unitDefinition() : nullptr;
    if (!calibration_)
        return selections;
    std::vector<UnitSelection> kept;
    if (!definition)
        return kept;
    std::set<String> names;
    const int count = definition->unitObjectCount();
    for (int index = 0; index < count; ++index)
        names.insert(definition->unitObjectName(index));
    for (const UnitSelection& selection : selections)
        if (names.count(selection.name))
            kept.push_back(selection);
    return kept;
}

// ---------------------------------------------------------------------------
// Display units
// ---------------------------------------------------------------------------

const UnitSelection* UnitPreferences::findSelection(const String& name) const
{
    // The result points into selections_, so it holds only until the list grows or is replaced.
    for (const UnitSelection& selection : selections_)
        if (selection.name == name)
            return &selection;
    return nullptr;
}

void UnitPreferences::setSelection(const String& name, const UnitRef& unit)
{
    // The cast only removes the const that findSelection() adds; the list itself is modifiable
    // here.
    if (auto* found = const_cast<UnitSelection*>(findSelection(name)))
        found->unit = unit;
    else
        selections_.push_back({name, unit});
}

bool UnitPreferences::setSelectionByName(const String& name, const UnitRef& unit)
{
    const UnitPreferencesDefinition* definition = session_.unitDefinition();
    if (!definition)
        return false;
    const int count = definition->unitObjectCount();
    for (int index = 0; index < count; ++index) {
        if (definition->unitObjectName(index) == name) {
            setSelection(name, unit);
            return true;
        }
    }
    return false;
}

void UnitPreferences::apply(UnitPreferencesDefinition& definition)
{
    const int count = definition.unitObjectCount();
    // An object without a selection is passed over entirely: neither its display unit nor its base
    // override is renewed here, even if its resolved base unit has changed.
    for (int index = 0; index < count; ++index)
        if (const UnitSelection* selection = findSelection(definition.unitObjectName(index)))
            applyUnits(definition, index, selection->unit);
    // Announced after the loop, so listeners find all objects already updated.
    definition.notifyUnitsChanged();
}

void UnitPreferences::applySelection(UnitPreferencesDefinition& definition, int index)
{
    const String name = definition.unitObjectName(index);
    // Walks a copy, because applyUnits() calls into the definition, and a change to selections_
    // made during that call would otherwise invalidate the loop.
    for (const UnitSelection& selection : std::vector<UnitSelection>(selections_))
        if (selection.name == name)
            applyUnits(definition, index, selection.unit);
    definition.notifyUnitsChanged();
}

bool UnitPreferences::isSelectionCompatible(const UnitPreferencesDefinition& definition,
                                            int index) const
{
    const UnitSelection* selection = findSelection(definition.unitObjectName(index));
    if (!selection || selection->unit.isEmpty() || isBaseMarker(selection->unit))
        return true;
    const UnitRef base = baseUnit(definition, index, BaseUnitScope::Resolved);
    // Compared before converting, so a base override that the units model does not know still
    // counts as compatible with itself, although no conversion could be built for it.
    if (selection->unit == base)
        return true;
    try {
        // An exception while building the conversion counts as incompatible, just like a missing
        // conversion.
        return conversion(base, selection->unit).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// Resolves the base unit anew on each call, so a definition gets overrides changed since the last
// one. The marker case calls back at most once, since the inner call receives a unit just checked
// not to be the marker.
void UnitPreferences::applyUnits(UnitPreferencesDefinition& definition, int index,
                                 const UnitRef& display)
{
    const UnitRef base = baseUnit(definition, index, BaseUnitScope::Resolved);
    if (isBaseMarker(display)) {
        // Shows the base unit, unless that is itself only the marker.
        if (!isBaseMarker(base))
            applyUnits(definition, index, base);
        return;
    }
    UnitRef baseOverride;
    // An override is passed only where it differs from the definition. If the object's own unit is
    // bar and kPa is resolved, the override is kPa; if bar is resolved, it stays empty, which the
    // definition takes as its own unit. A resolved base that is empty or the marker also ends as
    // no override.
    if (!isBaseMarker(base) && base != definitionBaseUnit(definition, index))
        baseOverride = base;
    definition.setUnitObjectUnits(index, baseOverride, display);
}

// ---------------------------------------------------------------------------
// Base units
// ---------------------------------------------------------------------------

const BaseUnitMap* UnitPreferences::scopeMap(const UnitPreferencesDefinition& definition,
                                             BaseUnitScope scope) const
{
    // With create false the other overload only looks up, so casting const away changes nothing.
    return const_cast<UnitPreferences*>(this)->scopeMap(definition, scope, false);
}

BaseUnitMap* UnitPreferences::scopeMap(const UnitPreferencesDefinition& definition,
                                       BaseUnitScope scope, bool create)
{
    if (scope == BaseUnitScope::Project)
        return &projectBaseUnits_;
    if (scope == BaseUnitScope::Calibration)
        return &calibrationBaseUnits_;
    if (scope != BaseUnitScope::EcuName && scope != BaseUnitScope::EcuVersion)
        return nullptr;
    // A file keeps no entry without an ECU name or a version text.
    const String name = definition.ecuName().trimmed();
    // Both texts are looked up trimmed, so "E1 " and "E1" lead to the same entry.
    const String version = definition.ecuVersion().trimmed();
    if (name.empty() || (scope == BaseUnitScope::EcuVersion && version.empty()))
        return nullptr;
    auto ecu = ecuBaseUnits_.find(name);
    if (ecu == ecuBaseUnits_.end()) {
        if (!create)
            return nullptr;
        // For EcuVersion this also creates the ECU's entry, with an empty map of its own, because
        // the versions live inside it.
        ecu = ecuBaseUnits_.emplace(name, EcuBaseUnits()).first;
    }
    if (scope == BaseUnitScope::EcuName)
        return &ecu->second.units;
    auto units = ecu->second.versions.find(version);
    if (units == ecu->second.versions.end()) {
        if (!create)
            return nullptr;
        units = ecu->second.versions.emplace(version, BaseUnitMap()).first;
    }
    // The pointer survives the adding of other entries, as std::map does not move its nodes, but
    // not a readInto() that replaces the whole map.
    return &units->second;
}

UnitRef UnitPreferences::baseUnit(const UnitPreferencesDefinition& definition, int index,
                                  BaseUnitScope scope) const
{
    const String name = definition.unitObjectName(index);
    const auto lookUp = [&name](const BaseUnitMap* units) -> const UnitRef* {
        if (!units)
            return nullptr;
        // An entry holding an empty unit counts as absent, so the search goes on to the next scope
        // instead of ending with no unit.
        const auto it = units->find(name);
        return it == units->end() || it->second.isEmpty() ? nullptr : &it->second;
    };
    if (scope != BaseUnitScope::Resolved) {
        const UnitRef* found = lookUp(scopeMap(definition, scope));
        return found ? *found : UnitRef();
    }
    // The first hit wins. With nothing in the calibration, kPa in the project map and bar under
    // the ECU's name, the result is kPa; without the project entry it is bar. A scope that has no
    // map for this ECU comes as null and is passed over by lookUp.
    for (const BaseUnitMap* units :
         {scopeMap(definition, BaseUnitScope::Calibration),
          scopeMap(definition, BaseUnitScope::Project),
          scopeMap(definition, BaseUnitScope::EcuVersion),
          scopeMap(definition, BaseUnitScope::EcuName), &globalBaseUnits_})
        if (const UnitRef* found = lookUp(units))
            return *found;
    // A copy, which normalise() rewrites in place while telling whether the unit is known.
    // Overrides found above come back as stored, without this step.
    UnitRef own = definition.unitObjectUnit(index);
    return unitsModel().normalise(own) ? own : UnitRef();
}

UnitRef UnitPreferences::definitionBaseUnit(const UnitPreferencesDefinition& definition,
                                            int index) const
{
    return unitsModel().resolveUnit(definition.unitObjectUnit(index));
}

void UnitPreferences::setBaseUnit(const UnitPreferencesDefinition& definition, int index,
                                  const UnitRef& unit, BaseUnitScope scope)
{
    const String name = definition.unitObjectName(index);
    // Asks for a new entry only when there is a unit to store. Removing an override for an ECU
    // that has no entry gets null and ends below.
    BaseUnitMap* units = scopeMap(definition, scope, !unit.isEmpty());
    if (!units)
        return;
    if (unit.isEmpty())
        units->erase(name);
    else
        (*units)[name] = unit;
    if (scope == BaseUnitScope::Calibration) {
        writeCalibrationUnits();
        return;
    }
    // ECU overrides stay in memory until the preference file is next written.
    if (scope != BaseUnitScope::Project)
        return;
    // The session announces the change, which would copy its map back.
    updating_ = true;
    try {
        session_.setBaseUnits(projectBaseUnits_);
    } catch (...) {
        // Must be cleared on failure too; left set, it would make onSessionBaseUnitsChanged()
        // ignore every later change and the copy go stale.
        updating_ = false;
        throw;
    }
    updating_ = false;
}

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------

UnitsModel& UnitPreferences::unitsModel() const
{
    return session_.unitSystem().quantities;
}

UnitRef UnitPreferences::resolve(const UnitRef& unit) const
{
    const UnitsModel& model = unitsModel();
    if (unit.unit.empty()) {
        const UnitQuantity* quantity = model.quantity(unit.quantity);
        // The preferred unit is used only if the quantity really has it. A preference naming a
        // unit that is not there returns the reference unchanged.
        if (quantity && !quantity->preferredUnit.empty() &&
            quantity->findUnitExact(quantity->preferredUnit))
            return UnitRef(quantity->preferredUnit, quantity->id);
        return unit;
    }
    // Resolved first, so that the preference is looked up for the normalised reference and not for
    // an alternative spelling.
    return preferredUnit(model, model.resolveUnit(unit));
}

String UnitPreferences::displayText(const UnitRef& unit) const
{
    return unitsModel().displayText(resolve(unit));
}

const UnitDefinition* UnitPreferences::findUnit(const UnitRef& unit) const
{
    return unitsModel().findUnitExact(unit);
}

String UnitPreferences::unitSymbol(const UnitRef& unit) const
{
    const UnitDefinition* found = findUnit(unit);
    return found ? found->displayUnit : unit.unit;
}

std::vector<const UnitDefinition*> UnitPreferences::unitsDerivedFrom(const UnitRef& unit) const
{
    std::vector<const UnitDefinition*> derived;
    const UnitQuantity* quantity = unitsModel().quantity(unit.quantity);
    // An empty id is turned away because it would match every unit whose relativeUnit is empty.
    if (!quantity || unit.unit.empty())
        return derived;
    // Finds direct derivations only: with B defined against A and C against B, asking for A gives
    // B but not C. The pointers lead to the quantity's own entries, so use them before the user
    // units change.
    for (const UnitDefinition& each : quantity->units)
        if (each.relativeUnit == unit.unit)
            derived.push_back(&each);
    return derived;
}

// This and the two methods below change the session's unit system in memory; write() puts the
// result into the file at the next save.
void UnitPreferences::addUserUnit(const UserUnitDefinition& unit)
{
    session_.unitSystem().addUserUnit(unit);
}

void UnitPreferences::replaceUserUnit(const UserUnitDefinition& unit)
{
    session_.unitSystem().replaceUserUnit(unit);
}

bool UnitPreferences::removeUserUnit(const UnitRef& unit)
{
    return session_.unitSystem().removeUserUnit(unit);
}

std::optional<LinearConversion> UnitPreferences::conversion(const UnitRef& from,
                                                            const UnitRef& to) const
{
    const UnitConversion found(unitsModel(), from, to);
    // conversion() is asked only once the units are known to be convertible;
    // isSelectionCompatible() relies on the empty result to tell the other case.
    if (!found.isAvailable())
        return std::nullopt;
    return found.conversion();
}

} // namespace korr::units
