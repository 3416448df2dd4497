#pragma once
// The user's unit preferences for the objects of ECU definitions.
//
// Some objects of a definition are scalings that many ECU values share; the
// user chooses, by the object's name, the unit its values are shown in (a
// selection, valid for every definition that has an object of that name) and
// may correct the unit its raw scaling produces (a base unit override). The
// overrides live at several scopes, consulted in this order: the attached
// calibration's, the session's own (kept with the project layout), those of the ECU's name and
// version, those of the ECU's name, and global ones that only a preference file brings; failing
// all, the object's own unit counts.
//
// The selections and the overrides by ECU are kept in the unit configuration
// file "units.qxu" together with the user's units (UnitFile.h): the root
// element "units" (attribute "version") holds "selected" (one "item" per
// selection, attributes "scalar" and "id", the unit's script id), "base" (the
// global "unit" elements, attributes "scalar" and "id", then one "ecu" per
// ECU name, attribute "name", holding its "unit" elements and one "version"
// per version text, attribute "version", holding that version's) and "user".
//
// The session and the definition are reached through the two interfaces
// below, which they implement. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/units/LinearConversion.h"
#include "core/units/UnitRef.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace korr {
class Archive;
}

namespace korr::units {

class UnitSystem;
struct UnitDefinition;
struct UserUnitDefinition;
class UnitsModel;

// The unit id that stands for the resolved base unit of the object concerned.
inline constexpr const wchar_t* kBaseUnitMarker = L"@Base";

// Base unit choices by object name.
using BaseUnitMap = std::map<String, UnitRef>;

// One display choice: the unit the values of the named object are shown in;
// an empty unit shows the base unit, and so does the base marker.
struct UnitSelection
{
    String name;
    UnitRef unit;

    // Text archives: the attributes "scalar" (the name) and "id" (the unit's
    // script id); binary archives: the two texts in that order.
    void serialize(Archive& archive);

    bool operator==(const UnitSelection&) const = default;
};

// The scopes of base unit overrides.
enum class BaseUnitScope : std::int32_t
{
    Resolved = 0,    // every scope in order, then the object's own unit
    EcuName = 2,     // per ECU name, in the preference file
    EcuVersion = 3,  // per ECU name and version, in the preference file
    Calibration = 4, // in the attached calibration, as its unit text
    Project = 5,     // the session's, kept with the project layout
};

// What the unit preferences need of an ECU definition: the ECU it describes
// and the objects whose units the user chooses, by index in definition order.
class UnitPreferencesDefinition
{
public:
    virtual ~UnitPreferencesDefinition() = default;

    // The ECU's name and the definition's version text.
    virtual String ecuName() const = 0;
    virtual String ecuVersion() const = 0;

    virtual int unitObjectCount() const = 0;
    virtual String unitObjectName(int index) const = 0;
    // The unit the object's raw scaling produces as the definition says.
    virtual UnitRef unitObjectUnit(int index) const = 0;
    // Takes the unit the object's raw scaling is to be taken as producing
    // instead of its own (empty: its own) and the unit its values are shown
    // in (empty: that base unit). A value that did not change changes nothing.
    virtual void setUnitObjectUnits(int index, const UnitRef& baseOverride,
                                    const UnitRef& display) = 0;
    // Tells the definition's listeners that units of its objects changed.
    virtual void notifyUnitsChanged() = 0;
};

// What the unit preferences need of a calibration: the text in which it
// keeps its base unit overrides (a document "units" holding "base" and its
// "unit" elements, attributes "scalar" and "id") and the definition it
// belongs to. The owner detaches a calibration (load with another, or
// attachCalibration(nullptr)) before it goes.
class UnitPreferencesCalibration
{
public:
    virtual ~UnitPreferencesCalibration() = default;

    virtual String unitText() const = 0;
    // Stores a changed text; the calibration counts as modified.
    virtual void setUnitText(const String& text) = 0;
    // The definition whose objects the calibration holds; null when none.
    virtual UnitPreferencesDefinition* unitDefinition() = 0;
};

// What the unit preferences need of the session that owns them. The session
// outlives its preferences.
class UnitPreferencesSession
{
public:
    virtual ~UnitPreferencesSession() = default;

    // The units the preferences look up and into which a preference file's
    // user units merge.
    virtual UnitSystem& unitSystem() = 0;
    // The base units kept with the project layout.
    virtual const BaseUnitMap& baseUnits() const = 0;
    // Takes changed base units over; an equal map changes nothing, any other
    // is stored and announced through baseUnitsChanged.
    virtual void setBaseUnits(const BaseUnitMap& units) = 0;
    virtual Signal<>& baseUnitsChanged() = 0;
    // Shows a text that reading a preference file reported (a part left out).
    virtual void reportUnitWarning(const String& text) = 0;
    // The definition the session works on; null when it has none.
    virtual UnitPreferencesDefinition* unitDefinition() { return nullptr; }
};

class UnitPreferences : public GuardedObject
{
public:
    enum class LoadResult : std::int32_t
    {
        NotLoaded = 0,        // no file, or not a unit configuration file
        Loaded = 1,           // the current version
        LoadedOldVersion = 2, // the version missing or older
    };

    // Takes the session's base units and follows their changes.
    explicit UnitPreferences(UnitPreferencesSession& session);
    ~UnitPreferences() override;
    UnitPreferences(const UnitPreferences&) = delete;
    UnitPreferences& operator=(const UnitPreferences&) = delete;

    // ---- Preference files ---------------------------------------------------

    // "units.qxu" in the program's folder below the user's roaming data
    // folder, and below the all-users data folder (the default the program
    // is installed with).
    static String userFile();
    static String defaultFile();

    // Reads the user's file when it exists, else the default file; NotLoaded,
    // with nothing read and the calibration attached before kept, when
    // neither exists.
    LoadResult reload(UnitPreferencesCalibration* calibration = nullptr);
    LoadResult reload(const String& userPath, const String& defaultPath,
                      UnitPreferencesCalibration* calibration = nullptr);
    // Attaches the calibration (also a null one), reads the file at `path` as
    // read() does and then, whatever the file held, the calibration's
    // overrides. Texts that the reading reports go to the session as
    // warnings. Throws korr::ArchiveException when the file does not open or
    // is not XML.
    LoadResult load(const String& path, UnitPreferencesCalibration* calibration = nullptr);
    // Reads the file at `path` as load() does, but takes over only the units
    // of selections that already exist (of objects of the calibration's
    // definition, when one is attached); then applies the selections to that
    // definition.
    LoadResult importFrom(const String& path, UnitPreferencesCalibration* calibration);
    // The document of a loading archive. A unit configuration file replaces
    // the selections and the overrides of the global and ECU scopes and
    // merges its user units into the session's unit system; NotLoaded, with
    // nothing changed, when the root is not "units". Throws the archive's
    // exceptions for values that do not read, leaving everything as it was.
    LoadResult read(Archive& archive);

    // Writes the file into the user's folder (created when missing).
    void save();
    // Writes the current version of the file: through a temporary file,
    // flushed and renamed over `path`; a failure leaves the old file as it
    // was and throws korr::ArchiveException.
    void saveTo(const String& path);
    void write(Archive& archive);
    // Writes the file as saveTo() does, with only the selections of
    // selectionsForCalibration().
    void exportTo(const String& path);

    // ---- Calibration --------------------------------------------------------

    UnitPreferencesCalibration* calibration() const { return calibration_; }
    // Attaches the calibration and reads its overrides (none for a null one,
    // or a text that is empty or does not read).
    void attachCalibration(UnitPreferencesCalibration* calibration);
    // The selections of objects of the attached calibration's definition, in
    // order; all of them without a calibration.
    std::vector<UnitSelection>
    selectionsForCalibration(const std::vector<UnitSelection>& selections) const;

    // ---- Display units ------------------------------------------------------

    const std::vector<UnitSelection>& selections() const { return selections_; }
    // The first selection of that name, or null.
    const UnitSelection* findSelection(const String& name) const;
    // Replaces the unit of the first selection of that name, or adds one.
    // Neither applies nor saves.
    void setSelection(const String& name, const UnitRef& unit);
    // setSelection for an object of that name in the session's definition;
    // false, with nothing changed, without a definition or such an object.
    bool setSelectionByName(const String& name, const UnitRef& unit);

    // Applies the first selection of each object's name, if any, to that
    // object, in definition order, then lets the definition announce the
    // change once. The object's base unit override becomes its resolved base
    // unit (none when that is its own unit) and its display unit the
    // selection; the base marker shows the resolved base unit.
    void apply(UnitPreferencesDefinition& definition);
    void applyAll(UnitPreferencesDefinition& definition) { apply(definition); }
    // Applies every selection of the object's name in order (the last one
    // takes effect), then lets the definition announce the change.
    void applySelection(UnitPreferencesDefinition& definition, int index);
    // Whether the object's selection can be shown: none, empty or the base
    // marker, the resolved base unit itself, or a unit it converts into.
    bool isSelectionCompatible(const UnitPreferencesDefinition& definition, int index) const;

    // ---- Base units ---------------------------------------------------------

    // The override of the object at `index` in that scope (empty when there
    // is none), or, for Resolved, the first override found in scope order,
    // failing that the object's own unit as the units know it (empty when
    // they do not). An override that is an empty unit counts as none.
    UnitRef baseUnit(const UnitPreferencesDefinition& definition, int index,
                     BaseUnitScope scope) const;
    // The object's own unit, normalised by the units (UnitsModel::normalise).
    UnitRef definitionBaseUnit(const UnitPreferencesDefinition& definition, int index) const;
    // Sets the object's override in the scope; an empty unit removes it
    // (creating no ECU or version entry). The project scope's overrides go to
    // the session at once. Resolved changes nothing, and so do the ECU scopes
    // for a definition without an ECU name (or, for EcuVersion, without a
    // version text), which the file could not keep.
    // The calibration scope's overrides go into the attached calibration,
    // whose text changes only when they do.
    void setBaseUnit(const UnitPreferencesDefinition& definition, int index, const UnitRef& unit,
                     BaseUnitScope scope);
    void setBaseUnitOverride(const UnitPreferencesDefinition& definition, int index,
                             const UnitRef& unit, BaseUnitScope scope)
    {
        setBaseUnit(definition, index, unit, scope);
    }

    // ---- Units --------------------------------------------------------------

    UnitsModel& unitsModel() const;
    // The unit preferred for the quantity of the unit (preferredUnit): a
    // reference to a quantity alone gets the quantity's preferred unit. A
    // known unit comes back normalised, an unknown one as it is.
    UnitRef resolve(const UnitRef& unit) const;
    // The display text of the resolved unit (UnitsModel::displayText).
    String displayText(const UnitRef& unit) const;
    // The unit the reference names exactly, or null.
    const UnitDefinition* findUnit(const UnitRef& unit) const;
    // That unit's shown symbol, or the reference's unit id when it is unknown.
    String unitSymbol(const UnitRef& unit) const;
    // The units of the reference's quantity defined against its unit: while
    // there are any, the unit may not be deleted.
    std::vector<const UnitDefinition*> unitsDerivedFrom(const UnitRef& unit) const;
    // The user's own units, in the session's unit system.
    void addUserUnit(const UserUnitDefinition& unit);
    void replaceUserUnit(const UserUnitDefinition& unit);
    bool removeUserUnit(const UnitRef& unit);
    // The conversion of values in `from` into `to`; none when the units are
    // unknown, of different quantities or their unit graph is broken.
    std::optional<LinearConversion> conversion(const UnitRef& from, const UnitRef& to) const;

private:
    struct EcuBaseUnits
    {
        BaseUnitMap units;
        std::map<String, BaseUnitMap> versions;
    };
    using EcuMap = std::map<String, EcuBaseUnits>;

    // The map of a scope for the definition's ECU; null when there is none
    // and `create` is false, or for Resolved.
    BaseUnitMap* scopeMap(const UnitPreferencesDefinition& definition, BaseUnitScope scope,
                          bool create);
    const BaseUnitMap* scopeMap(const UnitPreferencesDefinition& definition,
                                BaseUnitScope scope) const;
    void applyUnits(UnitPreferencesDefinition& definition, int index, const UnitRef& display);
    LoadResult readInto(Archive& archive, std::vector<UnitSelection>& selections);
    LoadResult loadInto(const String& path, UnitPreferencesCalibration* calibration,
                        std::vector<UnitSelection>& selections);
    void writeSelections(const String& path, std::vector<UnitSelection> selections);
    void readCalibrationUnits();
    void writeCalibrationUnits();
    void onSessionBaseUnitsChanged();

    UnitPreferencesSession& session_;
    std::vector<UnitSelection> selections_;
    BaseUnitMap globalBaseUnits_;
    EcuMap ecuBaseUnits_;
    BaseUnitMap projectBaseUnits_;
    BaseUnitMap calibrationBaseUnits_;
    UnitPreferencesCalibration* calibration_ = nullptr;
    // Set while the project overrides go to the session, which echoes them.
    bool updating_ = false;
};

} // namespace korr::units
