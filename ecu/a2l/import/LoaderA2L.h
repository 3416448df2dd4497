#pragma once
// vellora::LoaderA2L: imports the first MODULE of a parsed A2L file into a new
// ECU definition (vellora::Vdf): identity, the four fixed categories, XCP
// settings, byte order, module parameters and memory segments, then every
// MEASUREMENT, AXIS_PTS, CHARACTERISTIC, FUNCTION and GROUP in that order, the
// "_srcfiles" list and, when asked, the region passes.
//
// A loader is made for one file: the caller loads the file into document
// (whose reporter is the loader), then calls load() once; the definition
// outlives the loader. importA2lFile / importA2lBuffer (ImportA2l.h) do both.
//
// Messages. report() receives the parser's messages and the loader's own: it
// keeps the last one and passes it to Options::reporter; without a reporter
// an error (code 1 to 3999) raises A2L::ReporterError and anything else is
// dropped. reportAt() makes the loader's own messages (2005 undeclared
// identifier, 3010 required object, 4004 feature not supported, 4007 invalid
// format string) with the place of an A2L object; without a reporter it does
// nothing at all. None of these stops the import: what cannot be mapped is
// reported and skipped.
//
// Errors that end the import: a document whose load result is an error
// raises korr::ArchiveException "Failed to load A2L file: ..."; a number that
// does not fit (A2L::bad_numeric_cast) and an empty list element
// (A2L::NullOptionalError) pass out of load().
//
// Objects. MEASUREMENT, AXIS_PTS and CHARACTERISTIC objects are imported at
// most once each, by name, through find-or-import: the name's map entry is
// made (null) before the object's import starts, so a reference back to an
// object being imported finds null and ends there; the entry keeps the new
// object, or null when the import refused it. The frame gives every new
// object the property "_f" ("<file index>,<line>") and its fixed category;
// the kind hooks (importMeasurement, importAxisPts, importCharacteristic,
// importFunction, importGroup) map one A2L object each.
//
// Look-ups of module objects by name (conversions, tables, record layouts,
// units, measurements, characteristics, axis points, functions, groups) go
// through per-module hash indexes that keep the first object of a name, as a
// scan in file order would find it; Options::moduleIndexes off makes them
// scans again (the baseline of the benchmark). Single-threaded.
#include "core/foundation/base/String.h"
#include "core/foundation/base/Visitor.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/import/A2lAddress.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/A2lModuleLookup.h"
#include "ecu/a2l/import/A2lObjectReferences.h"
#include "ecu/a2l/import/A2lSourcePositions.h"
#include "core/units/UnitRef.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korr::units {
class UnitSystem;
} // namespace korr::units

namespace vellora {

class A2lConversions;
class Axis;
class Category;
class ComType;
class DataRangeList;
class EcuObject;
class Enumeration;
class Map;
class Option;
class Parameter;
class ParameterTable;
class LogMap;
class Table;
class UserScalar;
class Vdf;
class VdfItem;

class A2lFunctionImporter;
class A2lModuleParameters;

class LoaderA2L : public A2L::Reporter, private A2lObjectReferences
{
public:
    struct Options
    {
        // Where messages go; null: errors raise A2L::ReporterError.
        A2L::Reporter* reporter = nullptr;
        // Quantities and units used to name unit user scalars.
        std::shared_ptr<korr::units::UnitSystem> units;
        // MEMORY_SEGMENTs become regions.
        bool importMemorySegments = true;
        // Always run the region-building pass.
        bool createRegions = false;
        // Run it when the module has a MOD_PAR without any MEMORY_SEGMENT.
        bool createRegionsIfNoSegments = false;
        // Take regions holding no characteristic out of the calibration.
        bool excludeEmptyRegions = false;
        // Segments whose regions are never part of the calibration.
        std::set<std::string> excludedSegments{"BSW_Cals"};
        // The folder seed-and-key libraries load from, kept in the
        // definition; empty: the XCP master's default seed-and-key folder.
        korr::String seedAndKeyFolder;
        // Hash indexes for look-ups by name (off: scans in file order).
        bool moduleIndexes = true;
    };

    // Removes an object that failed after it was created from its definition.
    class DeleteVisitor : public korr::Visitor,
                          public korr::VTarget<Option>,
                          public korr::VTarget<Parameter>,
                          public korr::VTarget<Table>,
                          public korr::VTarget<Map>,
                          public korr::VTarget<ParameterTable>,
                          public korr::VTarget<LogMap>,
                          public korr::VTarget<UserScalar>,
                          public korr::VTarget<VdfItem>
    {
    public:
        explicit DeleteVisitor(Vdf& vdf) : vdf_(vdf) {}
        bool visit(Option* object) override;
        bool visit(Parameter* object) override;
        bool visit(Table* object) override;
        bool visit(Map* object) override;
        bool visit(ParameterTable* object) override;
        bool visit(LogMap* object) override;
        bool visit(UserScalar* object) override;
        // Any other item: korr::InternalException "DeleteVisitor: unhandled
        // type".
        bool visit(VdfItem* object) override;

    private:
        Vdf& vdf_;
    };

    explicit LoaderA2L(const Options& options);
    ~LoaderA2L() override;
    LoaderA2L(const LoaderA2L&) = delete;
    LoaderA2L& operator=(const LoaderA2L&) = delete;

    // The document to load the file into before load().
    A2L::File& file() { return document; }

    // Runs the import. `parseStatus` is the document's load result,
    // `fileSha1` the SHA-1 of the parsed bytes as 40 lower-case hex digits.
    std::shared_ptr<Vdf> load(const korr::String& path, int parseStatus,
                              const std::string& fileSha1);

    // A2L::Reporter.
    void report(const A2L::Message& message) override;
    // The loader's own message, at `object` when given.
    void reportAt(int code, const std::string& text, const A2L::Object* object = nullptr);
    const A2L::Message& lastReportedMessage() const { return messages.lastMessage(); }

    // ---- Services of the frame for the kind hooks ----

    Vdf& vdf() const { return *definition; }
    const A2L::MODULE& currentModule() const { return *module; }
    const Options& loaderOptions() const { return options; }

    // Find-or-import of one object, and of a reference by name (null when
    // the module has no object of that kind and name, or its import failed or
    // is under way).
    EcuObject* measurement(const A2L::MEASUREMENT& object);
    EcuObject* characteristic(const A2L::CHARACTERISTIC& object);
    EcuObject* axisPts(const A2L::AXIS_PTS& object);
    EcuObject* measurementNamed(std::string_view name);
    EcuObject* characteristicNamed(std::string_view name);
    EcuObject* axisPtsNamed(std::string_view name);

    // Module objects by name (first of that name; null when none). The
    // conversion look-up keeps the document's rules: "NO_COMPU_METHOD" gives
    // null silently, an unknown name reports 2005 at the identifier.
    A2L::COMPU_METHOD* findConversion(const A2L::Object& at, const A2L::Identifier& name);
    A2L::RECORD_LAYOUT* findRecordLayout(const A2L::Object& at, const A2L::Identifier& name);
    A2L::COMPU_TAB* findCompuTab(std::string_view name);
    A2L::COMPU_VTAB* findCompuVtab(std::string_view name);
    A2L::COMPU_VTAB_RANGE* findCompuVtabRange(std::string_view name);
    A2L::UNIT* findUnit(std::string_view name);
    A2L::MEASUREMENT* findMeasurementObject(std::string_view name);
    A2L::CHARACTERISTIC* findCharacteristicObject(std::string_view name);
    A2L::AXIS_PTS* findAxisPtsObject(std::string_view name);
    A2L::FUNCTION* findFunctionObject(std::string_view name);
    A2L::GROUP* findGroupObject(std::string_view name);

    // The definition byte order of an A2L byte order: LITTLE_ENDIAN and
    // MSB_LAST 1, BIG_ENDIAN and MSB_FIRST 2, MSB_FIRST_MSW_LAST 3,
    // MSB_LAST_MSW_FIRST 4, anything else 0.
    static int byteOrderCode(const A2L::ByteOrder& order);
    // Absent or ABSOLUTE: true. Any other mode reports 4004 "DEPOSIT mode
    // other than ABSOLUTE is not supported" at the keyword: false.
    bool checkDeposit(const A2L::DEPOSIT* deposit);
    // Sets "_f" from the object's first token.
    void setSourcePosition(VdfItem& item, const A2L::Object& object);
    // Removes a created object through DeleteVisitor.
    void removeObject(VdfItem& item);
    // The data ranges of every imported characteristic with their axes.
    void collectCharacteristicRanges(DataRangeList& ranges) const;

protected:
    // ---- Kind hooks, one source file each ----
    // Each maps one object and returns the new definition object, or null
    // when the object was refused (after its message).
    EcuObject* importMeasurement(const A2L::MEASUREMENT& object);
    EcuObject* importAxisPts(const A2L::AXIS_PTS& object);
    EcuObject* importCharacteristic(const A2L::CHARACTERISTIC& object);

    // ---- Frame ----
    void createCategories();
    void importModule();
    void importModuleContents(const A2L::MODULE& module);
    void buildRegionsFromCharacteristics();
    void excludeEmptyRegions();
    // The source files met so far, by index.
    const std::vector<std::string>& sourceFiles() const { return positions.sourceFiles(); }

    template <class T>
    EcuObject* findOrImport(std::map<std::string, EcuObject*, std::less<>>& imported,
                            const T& object, EcuObject* (LoaderA2L::*import)(const T&),
                            Category* category);

    // Members in the order of the import's data model.
    A2L::File document;
    std::shared_ptr<Vdf> definition;
    Options options;
    std::shared_ptr<korr::units::UnitSystem> units;
    const A2L::MODULE* module = nullptr;
    std::map<std::string, EcuObject*, std::less<>> characteristics;
    std::map<std::string, EcuObject*, std::less<>> measurements;
    std::map<std::string, EcuObject*, std::less<>> axisPoints;
    // Where messages go, the source files met and the module's look-ups.
    A2lImportMessages messages;
    A2lSourcePositions positions;
    A2lModuleLookup lookup;
    Category* categoryA2l = nullptr;
    Category* categoryMeasurements = nullptr;
    Category* categoryCharacteristics = nullptr;
    Category* categoryAxisPoints = nullptr;

    // ---- Members of the kind hooks (conversions, units, formats,
    // annotations) go below this line ----

    // The find-or-import of references by name under the names the kind
    // imports use.
    EcuObject* findMeasurement(std::string_view name) override { return measurementNamed(name); }
    EcuObject* findCharacteristic(std::string_view name) override
    {
        return characteristicNamed(name);
    }
    EcuObject* findAxisPoints(std::string_view name) override { return axisPtsNamed(name); }

    // Conversions, units and display formats (made on first use).
    A2lConversions& conversions();

    // ---- Measurements ----
    A2lAddress measurementAddress(const A2L::MEASUREMENT& measurement) const;
    // A parameter, table or map by MATRIX_DIM and ARRAY_SIZE; null (after
    // 4004) for more than two dimensions.
    EcuObject* objectForMeasurement(const A2L::MEASUREMENT& measurement);

    // ---- Characteristics and record layouts ----
    static bool recordLayoutSupported(const A2L::RECORD_LAYOUT& layout);
    A2lAddress characteristicAddress(const A2L::CHARACTERISTIC& characteristic,
                                     const A2L::RECORD_LAYOUT& layout) const;
    EcuObject* objectForCharacteristic(const A2L::CHARACTERISTIC& characteristic);

    // ---- Axes and axis points ----
    bool importAxes(ComType& object, const A2L::MEASUREMENT& measurement);
    bool importCharacteristicAxes(ComType& object, const A2L::CHARACTERISTIC& characteristic,
                                  const A2L::RECORD_LAYOUT& layout);
    bool importAxisDescr(Axis& axis, const A2L::AXIS_DESCR& axisDescr,
                         const A2L::CHARACTERISTIC& characteristic);
    // The measurement an axis takes its input from; null for
    // "NO_INPUT_QUANTITY", and after 2005 or 3010 when there is no such
    // parameter.
    Parameter* resolveInputQuantity(const A2L::Identifier& identifier);
    bool setMatrixAxes(ComType& object, const A2L::MATRIX_DIM& matrix);
    void bindBreakpointInput(Table& table, Parameter* input, const A2L::Identifier& inputQuantity,
                             const A2L::Object& reference);

    // ---- What the object kinds share ----
    void setDataReference(EcuObject& object, const A2lAddress& address, std::uint8_t typeCode);
    void setTypeFlags(EcuObject& object, std::uint8_t typeCode);
    void setNames(EcuObject& object, std::string_view name, std::string_view longIdentifier,
                  const A2L::DISPLAY_IDENTIFIER* displayIdentifier);
    void startConversion(ComType& object);
    void applyConversionNamed(ComType& object, const A2L::Object& owner,
                              const A2L::Identifier& conversion, std::string_view name);
    void applyUnitAndFormat(ComType& object, const A2L::PHYS_UNIT* unit,
                            const A2L::FORMAT* format);
    // Physical limits to the raw range (through the conversion) and the
    // physical range.
    void applyLimits(ComType& object, double lower, double upper);
    void applyExtendedLimits(ComType& object, const A2L::EXTENDED_LIMITS* limits);
    void applyLinks(EcuObject& object, const A2L::SYMBOL_LINK* symbol,
                    const A2L::MODEL_LINK* model);
    void applyCalibrationAccess(EcuObject& object, const A2L::CALIBRATION_ACCESS* access);
    // IF_DATA "KORR": BASE HEX or BINARY, FORMAT "text".
    void applyDisplayBase(ComType& object, const A2L::List<A2L::IF_DATA>& ifData);
    void reportIgnored(std::string_view name, const A2L::Object& at,
                       std::initializer_list<std::pair<bool, const char*>> keywords);
    // The product of the object's axis sizes is at most kMaxA2lElements;
    // else 4004 at `at` and false.
    bool checkElementCount(EcuObject& object, std::string_view name, const A2L::Object& at);
    // 4004 "<name>: Too many elements (more than <limit>)" at `at`.
    void reportElementCount(std::string_view name, const A2L::Object& at,
                            std::uint64_t limit = kMaxA2lElements);

    // ---- Functions, groups and annotations ----
    std::unique_ptr<A2lFunctionImporter> functions_;
    // ---- Module parameters, memory segments and XCP settings ----
    std::unique_ptr<A2lModuleParameters> moduleParameters_;

    std::unique_ptr<A2lConversions> conversions_;
};

} // namespace vellora
