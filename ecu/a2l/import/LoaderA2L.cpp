#include "ecu/a2l/import/LoaderA2L.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"
#include "ecu/a2l/CodeName.h"
#include "ecu/a2l/Symbol.h"
#include "ecu/a2l/TokenList.h"
#include "ecu/a2l/import/A2lAddress.h"
#include "ecu/a2l/import/A2lAxisImporter.h"
#include "ecu/a2l/import/A2lAxisPointsImporter.h"
#include "ecu/a2l/import/A2lCharacteristicImporter.h"
#include "ecu/a2l/import/A2lConversions.h"
#include "ecu/a2l/import/A2lFunctionImporter.h"
#include "ecu/a2l/import/A2lImportedObjects.h"
#include "ecu/a2l/import/A2lMeasurementImporter.h"
#include "ecu/a2l/import/A2lMessage.h"
#include "ecu/a2l/import/A2lModuleParameters.h"
#include "ecu/a2l/import/A2lObjectFields.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vellora {

namespace {

korr::String loaderText(std::string_view utf8)
{
    return korr::String::fromUtf8(std::string(utf8));
}

// Imports the objects of a list in order, the positions of their first
// tokens read ahead a batch at a time (TokenList::viewPositions: the records
// of tokens far apart miss the caches, and a pass of reads alone waits for
// many at once where the import between two objects waits for each in
// turn).
// `tokens` is the list of the objects' document (null: none is read ahead).
template <class T, class Import>
void importInOrder(const A2L::List<T>& objects, const A2L::TokenList* tokens,
                   A2lSourcePositions& positions, Import&& import)
{
    constexpr std::size_t kBatch = 32;
    const T* batch[kBatch];
    std::uint32_t indices[kBatch];
    std::uint32_t read[kBatch];
    const std::size_t count = objects.size();
    for (std::size_t start = 0; start < count; start += kBatch) {
        const std::size_t n = std::min(kBatch, count - start);
        // The names' first bytes are read too (each object is looked up by
        // name first), summed so the reads are made.
        unsigned touched = 0;
        for (std::size_t k = 0; k < n; ++k) {
            batch[k] = &objects[start + k];
            indices[k] = batch[k]->tokenIndex();
            const std::string_view name = batch[k]->Name.value();
            touched += name.empty() ? 0u : static_cast<unsigned char>(name.front());
        }
        asm volatile("" : : "r"(touched));
        if (tokens)
            tokens->viewPositions(indices, n, read);
        for (std::size_t k = 0; k < n; ++k) {
            if (tokens)
                positions.expect(batch[k], read[k]);
            import(*batch[k]);
        }
    }
    positions.expect(nullptr, 0);
}

} // namespace

EcuIdentity::A2lSource a2lIdentitySource(const A2L::File& file)
{
    EcuIdentity::A2lSource source;
    const A2L::PROJECT* project = file.PROJECT.object();
    if (!project)
        return source;
    source.projectName = std::string(project->Name.value());
    source.projectLongId = std::string(project->LongIdentifier.value());
    if (const A2L::HEADER* header = project->HEADER.object())
        if (const A2L::VERSION* version = header->VERSION.object())
            source.projectVersion = std::string(version->VersionIdentifier.value());
    if (project->MODULE.empty())
        return source;
    const A2L::MODULE& module = project->MODULE[0];
    source.hasModule = true;
    source.moduleName = std::string(module.Name.value());
    source.moduleLongId = std::string(module.LongIdentifier.value());
    if (const A2L::MOD_PAR* modPar = module.MOD_PAR.object()) {
        if (const A2L::EPK* epk = modPar->EPK.object())
            source.epk = std::string(epk->Identifier.value());
        if (const A2L::ECU* ecu = modPar->ECU.object())
            source.ecu = std::string(ecu->ControlUnit.value());
        if (const A2L::VERSION* version = modPar->VERSION.object())
            source.moduleVersion = std::string(version->VersionIdentifier.value());
        if (!modPar->ADDR_EPK.empty())
            source.addrEpk = modPar->ADDR_EPK[0].Address.value;
    }
    return source;
}

// ---- DeleteVisitor ----

namespace {
std::int32_t deleteIndex(const VdfItem* item)
{
    const int index = item->vdfIndex();
    return index < 0 ? -1 : index;
}
} // namespace

bool LoaderA2L::DeleteVisitor::visit(Option* object)
{
    vdf_.removeOption(deleteIndex(object));
    return true;
}

bool LoaderA2L::DeleteVisitor::visit(Parameter* object)
{
    vdf_.removeParameter(deleteIndex(object));
    return true;
}

bool LoaderA2L::DeleteVisitor::visit(Table* object)
{
    vdf_.removeTable(deleteIndex(object));
    return true;
}

bool LoaderA2L::DeleteVisitor::visit(Map* object)
{
    vdf_.removeMap(deleteIndex(object));
    return true;
}

bool LoaderA2L::DeleteVisitor::visit(ParameterTable* object)
{
    vdf_.removeParameterTable(deleteIndex(object));
    return true;
}

bool LoaderA2L::DeleteVisitor::visit(LogMap* object)
{
    vdf_.removeLogMap(deleteIndex(object));
    return true;
}

bool LoaderA2L::DeleteVisitor::visit(UserScalar* object)
{
    vdf_.removeUserScalar(deleteIndex(object));
    return true;
}

bool LoaderA2L::DeleteVisitor::visit(VdfItem*)
{
    throw korr::InternalException(korr::String("DeleteVisitor: unhandled type"));
}

// ---- The parts that work on the definition ----

// In the order they are made: each is given the parts made before it; the
// references between the object kinds go through the loader.
struct LoaderA2L::Importers
{
    explicit Importers(LoaderA2L& loader);

    A2lConversions conversions;
    A2lObjectFields fields;
    A2lFunctionImporter functions;
    A2lModuleParameters moduleParameters;
    A2lAxisImporter axes;
    A2lMeasurementImporter measurements;
    A2lAxisPointsImporter axisPoints;
    A2lCharacteristicImporter characteristics;
};

LoaderA2L::Importers::Importers(LoaderA2L& loader)
    : conversions(
          *loader.definition, loader.units,
          [&messages = loader.messages](int code, const std::string& text, const A2L::Object* at) {
              messages.reportAt(code, text, at);
          },
          A2lConversions::Lookups{
              [&lookup = loader.lookup](std::string_view name) -> const A2L::COMPU_TAB* {
                  return lookup.findCompuTab(name);
              },
              [&lookup = loader.lookup](std::string_view name) -> const A2L::COMPU_VTAB* {
                  return lookup.findCompuVtab(name);
              },
              [&lookup = loader.lookup](std::string_view name) -> const A2L::COMPU_VTAB_RANGE* {
                  return lookup.findCompuVtabRange(name);
              }}),
      fields(*loader.definition, loader.messages, loader.lookup, conversions),
      functions(*loader.definition, loader.messages, loader),
      moduleParameters(*loader.definition,
                       {loader.options.importMemorySegments, loader.options.excludedSegments,
                        loader.options.seedAndKeyFolder}),
      axes(*loader.definition, loader.messages, fields, conversions, loader),
      measurements({*loader.definition, loader.messages, loader.lookup, fields, conversions,
                    functions, axes, loader.positions, loader.categoryMeasurements}),
      axisPoints({*loader.definition, loader.messages, loader.lookup, fields, conversions,
                  functions, loader.positions, loader.categoryAxisPoints}),
      characteristics({*loader.definition, loader.messages, loader.lookup, fields, conversions,
                       functions, axes, loader.positions, loader.categoryCharacteristics})
{}

// ---- Loader ----

LoaderA2L::LoaderA2L(const Options& loaderOptions)
    : options(loaderOptions), units(loaderOptions.units), messages(options.reporter),
      lookup(messages)
{
    document.document().setReporter(this);
}

LoaderA2L::~LoaderA2L() = default;

void LoaderA2L::report(const A2L::Message& message)
{
    messages.report(message);
}

void LoaderA2L::reportAt(int code, const std::string& text, const A2L::Object* object)
{
    messages.reportAt(code, text, object);
}

void LoaderA2L::throwLoadFailure(int code) const
{
    const A2L::Message& lastMessage = messages.lastMessage();
    const korr::String where =
        korr::String("%0 (%1)").arg(loaderText(lastMessage.file)).arg(lastMessage.line);
    throw korr::ArchiveException(korr::String("Failed to load A2L file: %0\n%1\n%2")
                                     .arg(A2L::codeName(code))
                                     .arg(where)
                                     .arg(loaderText(lastMessage.text)));
}

void LoaderA2L::checkProjectAndModule(const korr::String& path)
{
    const A2L::PROJECT* project = document.PROJECT.object();
    if (!project) {
        // Reading stops at the first text that does not begin an A2L root
        // keyword: that is the place of the error; an input that holds no
        // such text has none.
        A2L::Location place;
        for (A2L::Token t = document.unreadToken(); t; t = t.next())
            if (!A2L::isTrivia(t.kind())) {
                place = document.document().location(t);
                break;
            }
        if (place.file.empty())
            place.file = path.toUtf8();
        report(
            A2L::Message("No PROJECT in the input: it is empty or not an A2L file", 2001, place));
        throwLoadFailure(2001);
    }
    if (project->MODULE.empty()) {
        report(A2L::Message(a2lMessage("PROJECT %0 has no MODULE", project->Name.value()), 3010,
                            project->location()));
        throwLoadFailure(3010);
    }
}

std::shared_ptr<Vdf> LoaderA2L::load(const korr::String& path, int parseStatus,
                                     const std::string& fileSha1)
{
    if (parseStatus >= 1 && parseStatus <= 3999)
        throwLoadFailure(parseStatus);
    checkProjectAndModule(path);
    definition = std::make_shared<Vdf>();
    Vdf& vdf = *definition;
    vdf.setFilePath(path);
    vdf.setDefaultProtocol(protocolSpecForKind(ProtocolKind::Xcp));
    vdf.setEndianMode(EndianMode::LittleEndian);
    vdf.isFromA2l = true;

    const EcuIdentity identity = EcuIdentity::fromA2l(path, a2lIdentitySource(document), fileSha1);
    vdf.setName(loaderText(identity.name()));
    vdf.setVersion(loaderText(identity.version()));
    vdf.setIdentity(identity);

    createCategories();
    importers_ = std::make_unique<Importers>(*this);
    importModule();
    vdf.setUserScalarsActive(true);
    return definition;
}

void LoaderA2L::createCategories()
{
    struct Fixed
    {
        const char* name;
        const char* title;
        Category** slot;
    };
    const Fixed fixed[] = {
        {"A2L", "A2L", &categoryA2l},
        {"A2L.Measurements", "Measurements", &categoryMeasurements},
        {"A2L.Characteristics", "Characteristics", &categoryCharacteristics},
        {"A2L.AxisPoints", "Axis Points", &categoryAxisPoints},
    };
    for (const Fixed& f : fixed) {
        Category* category = definition->createCategory();
        category->setName(korr::String(f.name));
        category->setTitle(korr::String(f.title));
        if (categoryA2l)
            category->setParent(categoryA2l->vdfIndex());
        *f.slot = category;
    }
}

void LoaderA2L::importModule()
{
    const A2L::PROJECT* project = document.PROJECT.object();
    if (project && !project->MODULE.empty()) {
        if (project->MODULE.size() > 1)
            reportAt(4004,
                     "Multiple MODULEs are not supported; Only the first module will be loaded.",
                     &project->MODULE[1]);
        importModuleContents(project->MODULE[0]);
    }

    positions.addSourceFileList(*definition);

    const A2L::MOD_PAR* modPar = module ? module->MOD_PAR.object() : nullptr;
    if (options.createRegions)
        buildRegionsFromCharacteristics();
    else if (options.createRegionsIfNoSegments && modPar && modPar->MEMORY_SEGMENT.empty())
        buildRegionsFromCharacteristics();
    if (options.excludeEmptyRegions)
        excludeEmptyRegions();
    checkRegionSizes(*definition);
    definition->finishLoading();
}

void LoaderA2L::importModuleContents(const A2L::MODULE& moduleToImport)
{
    module = &moduleToImport;
    lookup.setModule(moduleToImport, options.moduleIndexes);
    Importers& parts = *importers_;
    parts.conversions.addUnits(moduleToImport.UNIT);

    parts.moduleParameters.readXcpIfData(moduleToImport);

    // MOD_COMMON is optional: without it the module takes the defaults of
    // what it would set, the byte order MSB_LAST (the definition's default
    // already) and DEPOSIT ABSOLUTE; the alignments are not used here.
    if (const A2L::MOD_COMMON* common = moduleToImport.MOD_COMMON.object()) {
        if (const A2L::BYTE_ORDER* order = common->BYTE_ORDER.object())
            definition->setEndianMode(a2lEndianMode(order->ByteOrder));
        if (!checkDeposit(common->DEPOSIT.object()))
            return;
    } else {
        reportAt(4000,
                 a2lMessage("%0: No MOD_COMMON; the defaults BYTE_ORDER MSB_LAST and DEPOSIT "
                            "ABSOLUTE are used",
                            moduleToImport.Name.value()),
                 &moduleToImport);
    }

    parts.moduleParameters.readModPar(moduleToImport);
    definition->setName(loaderText(moduleToImport.Name.value()));

    parts.measurements.imported().reserve(moduleToImport.MEASUREMENT.size());
    parts.axisPoints.imported().reserve(moduleToImport.AXIS_PTS.size());
    parts.characteristics.imported().reserve(moduleToImport.CHARACTERISTIC.size());
    const A2L::Document* document = moduleToImport.ownerDocument();
    const A2L::TokenList* tokens = document ? &document->tokens() : nullptr;
    importInOrder(
        moduleToImport.MEASUREMENT, tokens, positions,
        [&](const A2L::MEASUREMENT& object) { parts.measurements.importMeasurement(object); });
    importInOrder(moduleToImport.AXIS_PTS, tokens, positions,
                  [&](const A2L::AXIS_PTS& object) { parts.axisPoints.importAxisPoints(object); });
    importInOrder(moduleToImport.CHARACTERISTIC, tokens, positions,
                  [&](const A2L::CHARACTERISTIC& object) {
                      parts.characteristics.importCharacteristic(object);
                  });
    for (const A2L::FUNCTION& object : moduleToImport.FUNCTION)
        parts.functions.importFunction(object);
    for (const A2L::GROUP& object : moduleToImport.GROUP)
        parts.functions.importGroup(object);
    reportObjectsNotImported(moduleToImport);
}

void LoaderA2L::reportObjectsNotImported(const A2L::MODULE& moduleToImport)
{
    // One warning per object, kind by kind (in the order of their names)
    // and in file order within a kind. Type definitions are reached only
    // through INSTANCEs, each of which is reported with the type it names.
    const auto notSupported = [this](std::string_view name, const char* keyword,
                                     const A2L::Object& object) {
        reportAt(4004, a2lMessage("%0: %1 not supported", name, keyword), &object);
    };
    for (const A2L::BLOB& object : moduleToImport.BLOB)
        notSupported(object.Name.value(), "BLOB", object);
    for (const A2L::FRAME& object : moduleToImport.FRAME)
        notSupported(object.Name.value(), "FRAME", object);
    for (const A2L::INSTANCE& object : moduleToImport.INSTANCE)
        reportAt(4004,
                 a2lMessage("%0: INSTANCE of %1 not supported", object.Name.value(),
                            object.TypedefName.value()),
                 &object);
    for (const A2L::TRANSFORMER& object : moduleToImport.TRANSFORMER)
        notSupported(object.Name.value(), "TRANSFORMER", object);
    for (const A2L::USER_RIGHTS& object : moduleToImport.USER_RIGHTS)
        notSupported(object.UserLevelId.value(), "USER_RIGHTS", object);
    if (const A2L::VARIANT_CODING* coding = moduleToImport.VARIANT_CODING.object())
        reportAt(4004, "VARIANT_CODING not supported", coding);
}

// ---- Find-or-import ----

EcuObject* LoaderA2L::measurement(const A2L::MEASUREMENT& object)
{
    return importers_ ? importers_->measurements.importMeasurement(object) : nullptr;
}

EcuObject* LoaderA2L::characteristic(const A2L::CHARACTERISTIC& object)
{
    return importers_ ? importers_->characteristics.importCharacteristic(object) : nullptr;
}

EcuObject* LoaderA2L::axisPts(const A2L::AXIS_PTS& object)
{
    return importers_ ? importers_->axisPoints.importAxisPoints(object) : nullptr;
}

EcuObject* LoaderA2L::measurementNamed(std::string_view name)
{
    return findMeasurement(name);
}

EcuObject* LoaderA2L::characteristicNamed(std::string_view name)
{
    return findCharacteristic(name);
}

EcuObject* LoaderA2L::axisPtsNamed(std::string_view name)
{
    return findAxisPoints(name);
}

EcuObject* LoaderA2L::findMeasurement(std::string_view name)
{
    return importers_ ? importers_->measurements.findMeasurement(name) : nullptr;
}

EcuObject* LoaderA2L::findCharacteristic(std::string_view name)
{
    return importers_ ? importers_->characteristics.findCharacteristic(name) : nullptr;
}

EcuObject* LoaderA2L::findAxisPoints(std::string_view name)
{
    return importers_ ? importers_->axisPoints.findAxisPoints(name) : nullptr;
}

bool LoaderA2L::wasRefused(Kind kind, std::string_view name) const
{
    if (!importers_)
        return false;
    switch (kind) {
    case Kind::Measurement:
        return importers_->measurements.imported().refused(name);
    case Kind::Characteristic:
        return importers_->characteristics.imported().refused(name);
    case Kind::AxisPoints:
        return importers_->axisPoints.imported().refused(name);
    }
    return false;
}

std::size_t LoaderA2L::refusedObjects() const
{
    if (!module || !importers_)
        return 0;
    std::size_t refused = 0;
    const auto countRefused = [&refused](const auto& objects, const A2lImportedObjects& imported) {
        for (const auto& object : objects) {
            const std::optional<EcuObject*> entry = imported.find(object.Name.value());
            if (!entry || !*entry)
                ++refused;
        }
    };
    countRefused(module->MEASUREMENT, importers_->measurements.imported());
    countRefused(module->AXIS_PTS, importers_->axisPoints.imported());
    countRefused(module->CHARACTERISTIC, importers_->characteristics.imported());
    return refused + module->BLOB.size() + module->INSTANCE.size();
}

A2lImportedObjects& LoaderA2L::characteristics()
{
    return importers_->characteristics.imported();
}

// ---- Look-ups ----

A2L::COMPU_METHOD* LoaderA2L::findConversion(const A2L::Object& at, const A2L::Identifier& name)
{
    return lookup.findConversion(at, name);
}

A2L::RECORD_LAYOUT* LoaderA2L::findRecordLayout(const A2L::Object& at, const A2L::Identifier& name)
{
    return lookup.findRecordLayout(at, name);
}

A2L::COMPU_TAB* LoaderA2L::findCompuTab(std::string_view name)
{
    return lookup.findCompuTab(name);
}

A2L::COMPU_VTAB* LoaderA2L::findCompuVtab(std::string_view name)
{
    return lookup.findCompuVtab(name);
}

A2L::COMPU_VTAB_RANGE* LoaderA2L::findCompuVtabRange(std::string_view name)
{
    return lookup.findCompuVtabRange(name);
}

A2L::UNIT* LoaderA2L::findUnit(std::string_view name)
{
    return lookup.findUnit(name);
}

A2L::MEASUREMENT* LoaderA2L::findMeasurementObject(std::string_view name)
{
    return lookup.findMeasurementObject(name);
}

A2L::CHARACTERISTIC* LoaderA2L::findCharacteristicObject(std::string_view name)
{
    return lookup.findCharacteristicObject(name);
}

A2L::AXIS_PTS* LoaderA2L::findAxisPtsObject(std::string_view name)
{
    return lookup.findAxisPtsObject(name);
}

A2L::FUNCTION* LoaderA2L::findFunctionObject(std::string_view name)
{
    return lookup.findFunctionObject(name);
}

A2L::GROUP* LoaderA2L::findGroupObject(std::string_view name)
{
    return lookup.findGroupObject(name);
}

// ---- Shared steps ----

EndianMode LoaderA2L::byteOrderCode(const A2L::ByteOrder& order)
{
    return a2lEndianMode(order);
}

bool LoaderA2L::checkDeposit(const A2L::DEPOSIT* deposit)
{
    return A2lObjectFields::checkDeposit(deposit, messages);
}

void LoaderA2L::setSourcePosition(VdfItem& item, const A2L::Object& object)
{
    positions.setSourcePosition(item, object);
}

void LoaderA2L::removeObject(VdfItem& item)
{
    DeleteVisitor remover(*definition);
    item.accept(remover);
}

void LoaderA2L::collectCharacteristicRanges(DataRangeList& ranges) const
{
    if (importers_)
        importers_->characteristics.collectRanges(ranges);
}

// ---- Region passes ----

void LoaderA2L::buildRegionsFromCharacteristics()
{
    DataRangeList ranges;
    collectCharacteristicRanges(ranges);
    const int existing = definition->regionCount();
    for (int i = 0; i < existing; ++i) {
        const Region* region = definition->regionAt(i);
        if (region->kind() != 5)
            ranges.removeRange({region->start(), region->size(), region->addressExtension()});
    }
    for (const DataRange& range : ranges.ranges()) {
        Region* region = definition->createRegion();
        region->setKind(2);
        region->setRange(range.start, range.length);
        region->setAddressExtension(range.extension);
        region->setPage(1);
        char hex[17];
        std::snprintf(
            hex, sizeof hex, "%016llX",
            static_cast<unsigned long long>((std::uint64_t(range.extension) << 48) + range.start));
        region->setName(korr::String("__rgn_%0_%1").arg(korr::String(hex)).arg(range.length));
    }
}

void LoaderA2L::excludeEmptyRegions()
{
    DataRangeList ranges;
    collectCharacteristicRanges(ranges);
    for (int i = 0; i < definition->regionCount(); ++i) {
        Region* region = definition->regionAt(i);
        if (!ranges.overlaps(
                DataRange{region->start(), region->size(), region->addressExtension()}))
            region->setPresent(false);
    }
}

} // namespace vellora
