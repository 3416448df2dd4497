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
// The loader is the frame of the import: it owns the document, the
// definition and the options, runs the passes in order and composes the
// parts that do the work, each with its own state:
// - A2lImportMessages: where messages go, and the last one;
// - A2lSourcePositions: the source files met, and "_f" of new objects;
// - A2lModuleLookup: the module's objects by name;
// - A2lModuleParameters: XCP settings, MOD_PAR, memory segments;
// - A2lConversions: conversion methods, units, display formats, user scalars;
// - A2lObjectFields: what the object kinds share;
// - A2lFunctionImporter: FUNCTION and GROUP categories, annotations;
// - A2lAxisImporter: the axes of tables and maps;
// - A2lMeasurementImporter, A2lAxisPointsImporter, A2lCharacteristicImporter:
//   the object kinds, each with the objects it has imported.
// The parts that depend on the definition are made by load(); the loader
// answers their references between kinds (A2lObjectReferences).
//
// Messages. report() receives the parser's messages and the loader's own: it
// keeps the last one and passes it to Options::reporter; without a reporter
// an error (code 1 to 3999) raises A2L::ReporterError and anything else goes
// to the trace log. reportAt() makes the loader's own messages (2005
// undeclared identifier, 3010 required object, 4004 feature not supported,
// 4007 invalid format string) with the place of an A2L object; without a
// reporter they go to the trace log (A2lImportMessages.h). None of these
// stops the import: what cannot be mapped is reported and skipped, and
// refusedObjects() counts the module's objects that were skipped, so that a
// module whose objects were all refused is told from an empty one.
//
// Errors that end the import: a document whose load result is an error
// raises korr::ArchiveException "Failed to load A2L file: ..."; so does a
// document without PROJECT (an empty input or one that is not A2L: 2001
// "Expected PROJECT") or whose PROJECT has no MODULE (3010), after the
// message went to the reporter (without one, A2L::ReporterError is raised
// for it, as for a parse error). A definition whose present regions are
// too large for a calibration to keep (checkRegionSizes, Region.h) raises
// VdfRegionTooLargeException, an ArchiveException. A number that does not fit
// (A2L::bad_numeric_cast) and an empty list element (A2L::NullOptionalError)
// pass out of load().
//
// A module without MOD_COMMON is imported with the defaults of what
// MOD_COMMON sets (BYTE_ORDER MSB_LAST, DEPOSIT ABSOLUTE) after the warning
// 4000 "<module>: No MOD_COMMON; ...". Objects of the kinds the import does
// not map are reported one by one (4004), never dropped silently; a
// reference to an object that was declared but refused is reported as such
// (3010, A2lAxisImporter.h), not as undeclared.
//
// Objects. MEASUREMENT, AXIS_PTS and CHARACTERISTIC objects are imported at
// most once each, by name, through find-or-import (A2lImportedObjects): a
// reference back to an object being imported finds null and ends there. Every
// new object gets the property "_f" ("<file index>,<line>") and its fixed
// category.
//
// Look-ups of module objects by name go through per-module hash indexes
// that keep the first object of a name, as a scan in file order would find
// it; Options::moduleIndexes off makes them scans again (the baseline of the
// benchmark). Single-threaded.
#include "core/foundation/base/String.h"
#include "core/foundation/base/Visitor.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/Reporter.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/A2lModuleLookup.h"
#include "ecu/a2l/import/A2lObjectReferences.h"
#include "ecu/a2l/import/A2lSourcePositions.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/values/EndianMode.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korr::units {
class UnitSystem;
} // namespace korr::units

namespace vellora {

class A2lImportedObjects;
class Category;
class DataRangeList;
class EcuObject;
class LogMap;
class Map;
class Option;
class Parameter;
class ParameterTable;
class Table;
class UserScalar;
class Vdf;
class VdfItem;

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
    // After load(): how many of the module's data objects became no ECU
    // object. A MEASUREMENT, AXIS_PTS or CHARACTERISTIC counts when no object
    // of its name was imported (refused, removed when its axes failed, or
    // never reached because the module's DEPOSIT is not supported); every
    // BLOB and INSTANCE counts, as the import maps neither. 0 before load().
    std::size_t refusedObjects() const;

    // ---- Steps and look-ups of the import ----

    Vdf& vdf() const { return *definition; }
    const A2L::MODULE& currentModule() const { return *module; }
    const Options& loaderOptions() const { return options; }

    // Find-or-import of one object, and of a reference by name (null when
    // the module has no object of that kind and name, or its import failed or
    // is under way, or before load()).
    EcuObject* measurement(const A2L::MEASUREMENT& object);
    EcuObject* characteristic(const A2L::CHARACTERISTIC& object);
    EcuObject* axisPts(const A2L::AXIS_PTS& object);
    EcuObject* measurementNamed(std::string_view name);
    EcuObject* characteristicNamed(std::string_view name);
    EcuObject* axisPtsNamed(std::string_view name);

    // Module objects by name (A2lModuleLookup.h).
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

    // The definition byte order of an A2L byte order (a2lEndianMode):
    // LITTLE_ENDIAN and MSB_LAST LittleEndian, BIG_ENDIAN and MSB_FIRST
    // BigEndian, MSB_FIRST_MSW_LAST and MSB_LAST_MSW_FIRST their word-swapped
    // orders, anything else Unset.
    static EndianMode byteOrderCode(const A2L::ByteOrder& order);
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
    // ---- Frame ----
    void createCategories();
    void importModule();
    void importModuleContents(const A2L::MODULE& module);
    // 4004 "<name>: <KIND> not supported" for each object of a kind the
    // import does not map (BLOB, FRAME, INSTANCE, TRANSFORMER, USER_RIGHTS,
    // VARIANT_CODING).
    void reportObjectsNotImported(const A2L::MODULE& module);
    void buildRegionsFromCharacteristics();
    void excludeEmptyRegions();

    // The characteristics imported so far, by name (after load()).
    A2lImportedObjects& characteristics();
    // The source files met so far, by index.
    const std::vector<std::string>& sourceFiles() const { return positions.sourceFiles(); }

    // A2lObjectReferences: the find-or-import by name of the kind importers.
    EcuObject* findMeasurement(std::string_view name) override;
    EcuObject* findCharacteristic(std::string_view name) override;
    EcuObject* findAxisPoints(std::string_view name) override;
    bool wasRefused(Kind kind, std::string_view name) const override;

    // Members in the order of the import's data model; the parts keep the
    // rest (the imported objects, categories, enumerations, units and scalar
    // names).
    A2L::File document;
    std::shared_ptr<Vdf> definition;
    Options options;
    std::shared_ptr<korr::units::UnitSystem> units;
    const A2L::MODULE* module = nullptr;
    A2lImportMessages messages;
    A2lSourcePositions positions;
    A2lModuleLookup lookup;
    Category* categoryA2l = nullptr;
    Category* categoryMeasurements = nullptr;
    Category* categoryCharacteristics = nullptr;
    Category* categoryAxisPoints = nullptr;

private:
    // korr::ArchiveException "Failed to load A2L file: <name of code>\n<file>
    // (<line>)\n<text>" from the last message.
    [[noreturn]] void throwLoadFailure(int code) const;
    // An input without PROJECT (empty, or not A2L) reports 2001, a PROJECT
    // without MODULE 3010; either then ends the load as a failed parse does.
    void checkProjectAndModule(const korr::String& path);

    // The parts that work on the definition, made by load().
    struct Importers;
    std::unique_ptr<Importers> importers_;
};

// The identity facts of a parsed document: PROJECT's name, long identifier
// and HEADER VERSION, the first MODULE's name and long identifier and its
// MOD_PAR's EPK, ECU, VERSION and first ADDR_EPK, each when given.
EcuIdentity::A2lSource a2lIdentitySource(const A2L::File& file);

} // namespace vellora
