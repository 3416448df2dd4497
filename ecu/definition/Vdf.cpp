/*
 * Holds the objects of an ECU definition in one collection per kind and finds them by index, name
 * or address. Creation and removal go through createIn and removeFrom, which keep the indexes and
 * the flat value-object list in step and end in objectsChanged, which drops the address index; the
 * next overlap query builds it again. Lookups by name come together in find. The rest reads
 * settings out of constants, string lists and fixed-width text records, and spreads the
 * descriptions document over the items it names.
 */
#include "ecu/definition/Vdf.h"

#include "core/foundation/values/BytePack.h"

#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/xml/Dom.h"
#include "core/units/UnitConversion.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/PaddedArg.h"
#include "ecu/definition/Region.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <algorithm>
#include <optional>

namespace vellora {
namespace {

// The place in this array becomes the register's index, and the sixth register has an empty name.
const char* const kRegisterNames[Vdf::kRegisterCount] = {"PCTL",  "PACK",  "STAT1",
                                                         "SCMD1", "SCMD2", ""};

// The casts of the object classes, cheaper than dynamic_cast on every lookup.
Parameter* castItem(VdfItem* item, Parameter*)
{
    return item ? item->asParameter() : nullptr;
}
Option* castItem(VdfItem* item, Option*)
{
    return item ? item->asOption() : nullptr;
}
Table* castItem(VdfItem* item, Table*)
{
    return item ? item->asTable() : nullptr;
}
Map* castItem(VdfItem* item, Map*)
{
    return item ? item->asMap() : nullptr;
}
UserScalar* castItem(VdfItem* item, UserScalar*)
{
    return item ? item->asUserScalar() : nullptr;
}
Category* castItem(VdfItem* item, Category*)
{
    return item ? item->asCategory() : nullptr;
}
LogMap* castItem(VdfItem* item, LogMap*)
{
    return item ? item->asLogMap() : nullptr;
}

template <class T>
T* itemAs(VdfItem* item)
{
    // The null pointer is never read; its type alone picks the castItem overload. A class without
    // an overload fails to compile, and a null item comes back as null.
    return castItem(item, static_cast<T*>(nullptr));
}

} // namespace

// Security passes this pointer on to its characters while the definition is still being built, so
// at that point they may keep it but must not read members through it.
Vdf::Vdf() : security_(this)
{
    initialiseFixedObjects();
}

void Vdf::initialiseFixedObjects()
{
    // The default constructor alone comes through here. The copy constructor clones the other
    // definition's registers and log buffer instead, so a new fixed object has to be added in both
    // places.
    for (int i = 0; i < kRegisterCount; ++i) {
        registers_[std::size_t(i)] =
            std::make_unique<EcuRegister>(korr::String(kRegisterNames[i]), this);
        registers_[std::size_t(i)]->setVdfIndex(i);
    }
    logBuffer_ = std::make_unique<EcuLogBuffer>(korr::String(), this);
}

// Plain values are copied in the initialiser list, owned objects in the body, where each copy is
// bound to this definition. valueObjects_ can be copied as it is because it holds kinds and
// indexes, not pointers. The address index is left out on purpose of correctness: its entries
// point at the other definition's objects. The cached version text is left out too and is made
// again on demand. A new member has to be added here by hand, or copies lose it.
Vdf::Vdf(const Vdf& other)
    : korr::GuardedObject(other), korr::units::UnitPreferencesDefinition(other), name_(other.name_),
      explicitVersion_(other.explicitVersion_), identity_(other.identity_),
      filePath_(other.filePath_), endianMode_(other.endianMode_), security_(other.security_),
      fileVersion_(other.fileVersion_), valueObjects_(other.valueObjects_),
      dynamicNames_(other.dynamicNames_), scalingRevision_(other.scalingRevision_),
      userScalarsActive_(other.userScalarsActive_), unitSystem_(other.unitSystem_),
      defaultProtocol_(other.defaultProtocol_), portProtocols_(other.portProtocols_),
      systemConstants_(other.systemConstants_), stringLists_(other.stringLists_),
      textRecords_(other.textRecords_), descriptionsXml_(other.descriptionsXml_),
      descriptionsLoaded_(other.descriptionsLoaded_), extensionSources_(other.extensionSources_)
{
    fileHasFixedLayout_ = other.fileHasFixedLayout_;
    isChannelsOnly = other.isChannelsOnly;
    isFirmwareOnly = other.isFirmwareOnly;
    isFromA2l = other.isFromA2l;
    noDefaultValues = other.noDefaultValues;
    newModifiers = other.newModifiers;
    restrictedToIsp = other.restrictedToIsp;
    writeMode = other.writeMode;
    logBufferSize = other.logBufferSize;
    calibrationNameSize = other.calibrationNameSize;
    loggingSize = other.loggingSize;
    description = other.description;
    productIdName = other.productIdName;
    calibrationNameAddress = other.calibrationNameAddress;
    compilationTime = other.compilationTime;
    xcp = other.xcp;
    xcpSettings = other.xcpSettings;
    // Copying the descriptor leaves its characters without this definition, so they are bound
    // here.
    security_.setVdf(this);
    logBuffer_ = std::make_unique<EcuLogBuffer>(*other.logBuffer_);
    logBuffer_->setVdf(this);
    other.parameters_.copyTo(parameters_, this);
    other.options_.copyTo(options_, this);
    other.tables_.copyTo(tables_, this);
    other.maps_.copyTo(maps_, this);
    other.ecuStrings_.copyTo(ecuStrings_, this);
    other.userScalars_.copyTo(userScalars_, this);
    other.enumerations_.copyTo(enumerations_, this);
    other.parameterTables_.copyTo(parameterTables_, this);
    other.profiles_.copyTo(profiles_, this);
    other.logMaps_.copyTo(logMaps_, this);
    other.categories_.copyTo(categories_, this);
    other.regions_.copyTo(regions_, this);
    // The data stream is optional, unlike the registers and the log buffer, which are dereferenced
    // without a test.
    if (other.dataStream_) {
        dataStream_ = std::make_unique<DataStream>(*other.dataStream_);
        dataStream_->setVdf(this);
    }
    for (int i = 0; i < kRegisterCount; ++i) {
        registers_[std::size_t(i)] =
            std::make_unique<EcuRegister>(*other.registers_[std::size_t(i)]);
        registers_[std::size_t(i)]->setVdf(this);
    }
}

// The call runs in the destructor body, so the members still exist when receivers get the pointer;
// they are destroyed after it returns.
Vdf::~Vdf()
{
    (*releaseSignal_)(this);
}

korr::String Vdf::version() const
{
    // An explicit version wins over the identity's. Setting an empty one therefore brings the
    // identity's version back.
    if (!explicitVersion_.empty())
        return explicitVersion_;
    // The identity's text is converted once and kept. This const method writes the cache, so two
    // threads must not make the first call together.
    if (!versionCached_) {
        cachedVersion_ = korr::String::fromUtf8(identity_.version());
        versionCached_ = true;
    }
    return cachedVersion_;
}

void Vdf::setVersion(const korr::String& version)
{
    // The cache needs no reset here, since it holds just the identity's text and is not consulted
    // while an explicit version is set.
    explicitVersion_ = version;
}

void Vdf::setIdentity(const EcuIdentity& identity)
{
    identity_ = identity;
    // Without this, version() would go on returning the text of the previous identity.
    versionCached_ = false;
}

// ---- Creation and removal ----

template <class T>
T* Vdf::createIn(EcuItemCollection& collection, IndexKind kind, bool isValueObject)
{
    // The raw pointer is taken before the move, which leaves the unique_ptr empty; the collection
    // owns the item from then on. Adding has to come before the value-object entry, because that
    // entry records the index the item has within its collection. With two parameters present, the
    // first table gets the entry (Table, 0) at flat position 2.
    auto item = std::make_unique<T>(korr::String(), this);
    T* raw = item.get();
    collection.add(std::move(item));
    if (isValueObject)
        valueObjects_.emplace_back(kind, raw->vdfIndex());
    objectsChanged();
    return raw;
}

Parameter* Vdf::createParameter()
{
    return createIn<Parameter>(parameters_, IndexKind::Parameter, true);
}

Option* Vdf::createOption()
{
    return createIn<Option>(options_, IndexKind::Option, true);
}

Table* Vdf::createTable()
{
    return createIn<Table>(tables_, IndexKind::Table, true);
}

Map* Vdf::createMap()
{
    return createIn<Map>(maps_, IndexKind::Map, true);
}

EcuString* Vdf::createEcuString()
{
    // With the last argument false, createIn ignores the kind, so ValueObject has no effect here
    // and no value-object entry is made. The same goes for profiles and regions.
    return createIn<EcuString>(ecuStrings_, IndexKind::ValueObject, false);
}

UserScalar* Vdf::createUserScalar()
{
    UserScalar* scalar = createIn<UserScalar>(userScalars_, IndexKind::UserScalar, false);
    // A new user scalar can change how values are scaled, so the scaling revision moves as well as
    // the object caches.
    userScalarChanged();
    return scalar;
}

Enumeration* Vdf::createEnumeration()
{
    return createIn<Enumeration>(enumerations_, IndexKind::Enumeration, false);
}

ParameterTable* Vdf::createParameterTable()
{
    return createIn<ParameterTable>(parameterTables_, IndexKind::ParameterTable, false);
}

Profile* Vdf::createProfile()
{
    return createIn<Profile>(profiles_, IndexKind::ValueObject, false);
}

LogMap* Vdf::createLogMap()
{
    return createIn<LogMap>(logMaps_, IndexKind::LogMap, false);
}

Category* Vdf::createCategory()
{
    return createIn<Category>(categories_, IndexKind::Category, false);
}

Region* Vdf::createRegion()
{
    return createIn<Region>(regions_, IndexKind::ValueObject, false);
}

DataStream* Vdf::createDataStream()
{
    // At most one data stream exists: a second call returns the first object and adds no second
    // entry.
    if (!dataStream_) {
        dataStream_ = std::make_unique<DataStream>(korr::String("Data Stream"), this);
        dataStream_->setVdfIndex(0);
        // The kind ValueObject marks this entry as the data stream, which is how valueObjectAt
        // recognises it. The -1 is no position, as the stream lives in no collection.
        valueObjects_.emplace_back(IndexKind::ValueObject, -1);
        objectsChanged();
    }
    return dataStream_.get();
}

void Vdf::notifyRenumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    // Tells all items that an index of the given kind has changed, so that they can correct
    // references they hold. A new index of -1 means that the object is gone.
    dropAxisSourceTables();
    forEachItem([&](VdfItem& item) { item.renumber(kind, oldIndex, newIndex); });
}

void Vdf::removeFrom(EcuItemCollection& collection, IndexKind kind, std::int32_t index)
{
    // Removes one item and closes the gap in two numberings, that of its collection and the flat
    // value-object list. Take the list P0, P1, T0, P2 and remove parameter 1: the list becomes P0,
    // T0, P2, its old positions 2 and 3 are announced as 1 and 2, the entry P2 is rewritten to P1,
    // and parameter 2 is announced as parameter 1. An index out of range changes nothing.
    if (index < 0 || std::uint32_t(index) >= collection.count())
        return;
    collection.removeAt(std::uint32_t(index));
    // The value-object list first: its positions follow the removed entry.
    auto it = std::find(valueObjects_.begin(), valueObjects_.end(), std::make_pair(kind, index));
    // Kinds such as log maps or user scalars have no entry in the list, so for them this part is
    // skipped.
    if (it != valueObjects_.end()) {
        const std::int32_t position = std::int32_t(it - valueObjects_.begin());
        valueObjects_.erase(it);
        notifyRenumber(IndexKind::ValueObject, position, -1);
        // Upwards, so that each number moves into a place just vacated. Downwards, a reference to
        // 3 would become 2 and then be moved again to 1.
        for (std::int32_t p = position; p < std::int32_t(valueObjects_.size()); ++p)
            notifyRenumber(IndexKind::ValueObject, p + 1, p);
    }
    // The entries hold collection indexes, and those behind the removed item have just dropped by
    // one.
    for (auto& entry : valueObjects_)
        if (entry.first == kind && entry.second > index)
            --entry.second;
    // The -1 has to go out before the shifts below. Otherwise the next item, once renumbered to
    // this index, would be taken for the removed one.
    notifyRenumber(kind, index, -1);
    for (std::int32_t i = index; i < std::int32_t(collection.count()); ++i)
        notifyRenumber(kind, i + 1, i);
    // Cached pointers to the removed item (comms-code targets) must go.
    forEachItem([](VdfItem& item) { item.resetCache(); });
    // The address index holds raw pointers and must not outlive the removed item.
    objectsChanged();
}

void Vdf::removeParameter(std::int32_t index)
{
    removeFrom(parameters_, IndexKind::Parameter, index);
}

void Vdf::removeOption(std::int32_t index)
{
    removeFrom(options_, IndexKind::Option, index);
}

void Vdf::removeTable(std::int32_t index)
{
    removeFrom(tables_, IndexKind::Table, index);
}

void Vdf::removeMap(std::int32_t index)
{
    removeFrom(maps_, IndexKind::Map, index);
}

void Vdf::removeParameterTable(std::int32_t index)
{
    removeFrom(parameterTables_, IndexKind::ParameterTable, index);
}

void Vdf::removeLogMap(std::int32_t index)
{
    removeFrom(logMaps_, IndexKind::LogMap, index);
}

void Vdf::removeUserScalar(std::int32_t index)
{
    // Decided before the removal, because the count changes with it: after taking index 2 of
    // three, the count is 2 and the same test would say that nothing was removed.
    const bool removed = index >= 0 && std::uint32_t(index) < userScalars_.count();
    removeFrom(userScalars_, IndexKind::UserScalar, index);
    if (removed)
        userScalarChanged();
}

// ---- Access by index ----

Parameter* Vdf::parameterAt(std::int64_t index) const
{
    // The cast is unchecked and relies on parameters_ holding nothing but Parameter objects, as
    // createParameter fills it. The accessors below rely on the same rule for their own
    // collections.
    return static_cast<Parameter*>(parameters_.at(index));
}

Option* Vdf::optionAt(std::int64_t index) const
{
    return static_cast<Option*>(options_.at(index));
}

Table* Vdf::tableAt(std::int64_t index) const
{
    return static_cast<Table*>(tables_.at(index));
}

Map* Vdf::mapAt(std::int64_t index) const
{
    return static_cast<Map*>(maps_.at(index));
}

EcuString* Vdf::ecuStringAt(std::int64_t index) const
{
    return static_cast<EcuString*>(ecuStrings_.at(index));
}

UserScalar* Vdf::userScalarAt(std::int64_t index) const
{
    return static_cast<UserScalar*>(userScalars_.at(index));
}

Enumeration* Vdf::enumerationAt(std::int64_t index) const
{
    return static_cast<Enumeration*>(enumerations_.at(index));
}

ParameterTable* Vdf::parameterTableAt(std::int64_t index) const
{
    return static_cast<ParameterTable*>(parameterTables_.at(index));
}

Profile* Vdf::profileAt(std::int64_t index) const
{
    return static_cast<Profile*>(profiles_.at(index));
}

LogMap* Vdf::logMapAt(std::int64_t index) const
{
    return static_cast<LogMap*>(logMaps_.at(index));
}

LogMapTarget* Vdf::logMapTargetAt(std::int64_t index) const
{
    // A target is part of its log map and has no collection of its own, so it shares the map's
    // index.
    LogMap* map = logMapAt(index);
    return map ? &map->target() : nullptr;
}

Category* Vdf::categoryAt(std::int64_t index) const
{
    return static_cast<Category*>(categories_.at(index));
}

Region* Vdf::regionAt(std::int64_t index) const
{
    return static_cast<Region*>(regions_.at(index));
}

EcuItemCollection* Vdf::collectionOf(IndexKind kind) const
{
    // Covers the kinds whose collections have an index numbering of their own. ValueObject falls
    // to the default and gives null, so callers must test the result.
    switch (kind) {
    case IndexKind::Parameter:
        return &parameters_;
    case IndexKind::Option:
        return &options_;
    case IndexKind::Table:
        return &tables_;
    case IndexKind::Map:
        return &maps_;
    case IndexKind::UserScalar:
        return &userScalars_;
    case IndexKind::Enumeration:
        return &enumerations_;
    case IndexKind::Category:
        return &categories_;
    case IndexKind::ParameterTable:
        return &parameterTables_;
    case IndexKind::LogMap:
        return &logMaps_;
    default:
        return nullptr;
    }
}

ComType* Vdf::valueObjectAt(std::int64_t index) const
{
    // Turns a flat number into an object in two steps: the entry gives a kind and a position, and
    // the collection of that kind gives the item. With the entries (Parameter, 0) and (Table, 0),
    // number 1 is the first table.
    if (index < 0 || std::uint64_t(index) >= valueObjects_.size())
        return nullptr;
    const auto& [kind, position] = valueObjects_[std::size_t(index)];
    // The data stream has to be caught before collectionOf, which knows no collection for this
    // kind.
    if (kind == IndexKind::ValueObject)
        return dataStream_.get();
    EcuItemCollection* collection = collectionOf(kind);
    VdfItem* item = collection ? collection->at(position) : nullptr;
    return item ? item->asComType() : nullptr;
}

EcuRegister* Vdf::registerAt(std::int64_t index) const
{
    return index >= 0 && index < kRegisterCount ? registers_[std::size_t(index)].get() : nullptr;
}

SecurityChar* Vdf::securityCharAt(std::int64_t index) const
{
    return security_.charAt(index);
}

void Vdf::forEachItem(const std::function<void(VdfItem&)>& visit) const
{
    // The visitor must not create or remove items, since the collections are being iterated. Log
    // map targets and the log buffer are not visited on their own. A new collection has to be
    // listed here, or its items miss renumbering and cache resets.
    for (const EcuItemCollection* collection :
         {&parameters_, &options_, &tables_, &maps_, &ecuStrings_, &userScalars_, &enumerations_,
          &parameterTables_, &profiles_, &logMaps_, &categories_, &regions_})
        for (const auto& item : *collection)
            visit(*item);
    if (dataStream_)
        visit(*dataStream_);
    for (const auto& reg : registers_)
        visit(*reg);
    for (int i = 0; i < kSecurityCharCount; ++i)
        visit(*security_.charAt(i));
}

std::vector<EcuObject*> Vdf::ecuObjects() const
{
    // The order is fixed, and buildAddressIndex numbers its entries by it: parameters, options,
    // tables and maps, then the data stream, strings, registers and password characters. Changing
    // it changes the order numbers in the index.
    std::vector<EcuObject*> objects;
    for (const EcuItemCollection* collection : {&parameters_, &options_, &tables_, &maps_})
        for (const auto& item : *collection)
            objects.push_back(item->asEcuObject());
    if (dataStream_)
        objects.push_back(dataStream_.get());
    for (const auto& item : ecuStrings_)
        objects.push_back(item->asEcuObject());
    for (const auto& reg : registers_)
        objects.push_back(reg.get());
    for (int i = 0; i < kSecurityCharCount; ++i)
        objects.push_back(security_.charAt(i));
    return objects;
}

// ---- Lookups by name ----

EcuItemCollection* Vdf::collectionOf(VdfObjectId kind) const
{
    // The counterpart by object id, used for names, also reaches strings and profiles. Regions
    // report the id Undefined and so end in the default, which is why findItem searches them
    // separately.
    switch (kind) {
    case VdfObjectId::Option:
        return &options_;
    case VdfObjectId::Parameter:
        return &parameters_;
    case VdfObjectId::Table:
        return &tables_;
    case VdfObjectId::Map:
        return &maps_;
    case VdfObjectId::EcuString:
        return &ecuStrings_;
    case VdfObjectId::UserScalar:
        return &userScalars_;
    case VdfObjectId::Enumeration:
        return &enumerations_;
    case VdfObjectId::ParameterTable:
        return &parameterTables_;
    case VdfObjectId::Profile:
        return &profiles_;
    case VdfObjectId::LogMap:
        return &logMaps_;
    case VdfObjectId::Category:
        return &categories_;
    default:
        return nullptr;
    }
}

VdfItem* Vdf::find(VdfObjectId kind, const korr::String& name, unsigned flags) const
{
    // Exact case is the default, and kIgnoreCase switches it off.
    const bool exactCase = !(flags & kIgnoreCase);
    const bool oldNames = (flags & kOldNames) != 0;
    const bool exactDisplay = (flags & kExactDisplayName) != 0;
    // Targets have no collection, so the log maps are walked instead. kOldNames plays no part
    // here, and kExactDisplayName forces an exact comparison even together with kIgnoreCase.
    if (kind == VdfObjectId::LogMapTarget) {
        for (int i = 0; i < logMapCount(); ++i) {
            LogMapTarget* target = logMapTargetAt(i);
            const korr::String shown = target->name();
            if (exactCase || exactDisplay ? shown == name : shown.lower() == name.lower())
                return target;
        }
        return nullptr;
    }
    EcuItemCollection* collection = collectionOf(kind);
    return collection ? collection->find(name, exactCase, oldNames, exactDisplay) : nullptr;
}

VdfItem* Vdf::findItem(const korr::String& name, unsigned flags) const
{
    // When items of different kinds share a name, this order decides: a parameter hides a table of
    // the same name. Log map targets, registers and password characters are not searched.
    for (VdfObjectId kind : {VdfObjectId::Parameter, VdfObjectId::Option, VdfObjectId::Table,
                             VdfObjectId::Map, VdfObjectId::EcuString, VdfObjectId::UserScalar,
                             VdfObjectId::Enumeration, VdfObjectId::ParameterTable,
                             VdfObjectId::Profile, VdfObjectId::LogMap, VdfObjectId::Category})
        if (VdfItem* item = find(kind, name, flags))
            return item;
    // Regions and the data stream are compared exactly, whatever the flags say.
    for (const EcuItemCollection* collection : {&regions_})
        for (const auto& item : *collection)
            if (item->name() == name)
                return item.get();
    if (dataStream_ && dataStream_->name() == name)
        return dataStream_.get();
    return nullptr;
}

static unsigned findFlags(bool exactCase, bool withOldNames)
{
    // The sense of the first argument turns round: exact case without old names gives 0, ignoring
    // case sets the flag.
    return (exactCase ? 0u : Vdf::kIgnoreCase) | (withOldNames ? Vdf::kOldNames : 0u);
}

Parameter* Vdf::findParameter(const korr::String& name, bool exactCase, bool withOldNames) const
{
    return itemAs<Parameter>(
        find(VdfObjectId::Parameter, name, findFlags(exactCase, withOldNames)));
}

Option* Vdf::findOption(const korr::String& name, bool exactCase, bool withOldNames) const
{
    return itemAs<Option>(find(VdfObjectId::Option, name, findFlags(exactCase, withOldNames)));
}

Table* Vdf::findTable(const korr::String& name, bool exactCase, bool withOldNames) const
{
    return itemAs<Table>(find(VdfObjectId::Table, name, findFlags(exactCase, withOldNames)));
}

Map* Vdf::findMap(const korr::String& name, bool exactCase, bool withOldNames) const
{
    return itemAs<Map>(find(VdfObjectId::Map, name, findFlags(exactCase, withOldNames)));
}

UserScalar* Vdf::findUserScalar(const korr::String& name, bool exactCase) const
{
    return itemAs<UserScalar>(find(VdfObjectId::UserScalar, name, findFlags(exactCase, false)));
}

Category* Vdf::findCategory(const korr::String& name) const
{
    // Categories are the exception among these finders: case is ignored and old names count in
    // every call.
    return itemAs<Category>(find(VdfObjectId::Category, name, kIgnoreCase | kOldNames));
}

LogMap* Vdf::findLogMap(const korr::String& name, bool exactCase, bool withOldNames) const
{
    return itemAs<LogMap>(find(VdfObjectId::LogMap, name, findFlags(exactCase, withOldNames)));
}

ComType* Vdf::findValueObject(const korr::String& name, unsigned flags) const
{
    // The data stream is not found by name here, although it has a value-object entry.
    for (VdfObjectId kind :
         {VdfObjectId::Parameter, VdfObjectId::Option, VdfObjectId::Table, VdfObjectId::Map})
        if (VdfItem* item = find(kind, name, flags))
            return item->asComType();
    return nullptr;
}

EcuObject* Vdf::findObject(VdfObjectId kind, const korr::String& name, unsigned flags) const
{
    VdfItem* item = find(kind, name, flags);
    return item ? item->asEcuObject() : nullptr;
}

std::int32_t Vdf::indexOf(VdfObjectId kind, const korr::String& name, unsigned flags) const
{
    VdfItem* item = find(kind, name, flags);
    // The index counts within the item's own collection and is not the flat value-object number;
    // -1 means not found.
    return item ? item->vdfIndex() : -1;
}

Option* Vdf::findMspb() const
{
    // Tried in this order, so an option named "mspb" wins even if the others exist too.
    for (const char* name : {"mspb", "microsec/bit", "inj microsec/bit"})
        if (Option* option = findOption(korr::String(name)))
            return option;
    return nullptr;
}

EcuObject* Vdf::serialNumberObject() const
{
    VdfItem* item = findItem(korr::String("SERIAL_OEM"));
    EcuObject* object = item ? item->asEcuObject() : nullptr;
    // An object without an address is treated as missing, so callers get either null or an object
    // that has a base address.
    return object && object->baseAddress() != EcuDataRef::kNoAddress ? object : nullptr;
}

EcuObject* Vdf::productIdObject() const
{
    // A definition that names no product id object has none; the search is not made with an empty
    // name.
    if (productIdName.empty())
        return nullptr;
    VdfItem* item = findItem(productIdName);
    EcuObject* object = item ? item->asEcuObject() : nullptr;
    return object && object->baseAddress() != EcuDataRef::kNoAddress ? object : nullptr;
}

void Vdf::reindex(VdfItem* item)
{
    if (!item)
        return;
    // An axis that picks its table by name may now find another.
    dropAxisSourceTables();
    // The collection's name lookup is out of date once a name has changed, so it is marked stale.
    // For a region collectionOf gives null, and just the axis tables are dropped.
    if (EcuItemCollection* collection = collectionOf(item->objectId()))
        collection->markStale();
}

// ---- Lookups by address ----

void Vdf::objectsChanged()
{
    // Both caches depend on which objects exist and where they lie. They are dropped here and not
    // rebuilt, so a long run of creations does not pay for an index each time.
    dropAxisSourceTables();
    addressIndex_.clear();
}

void Vdf::buildAddressIndex() const
{
    // Page and address are joined into one key, so a range becomes a half-open interval from key
    // to key + size: four bytes cover key to key + 3. The lookups calling this are const, yet the
    // first one after a change writes the index, so they must not run on several threads at once.
    std::vector<VdfAddressIndex::Entry> entries;
    std::uint32_t order = 0;
    for (EcuObject* object : ecuObjects()) {
        const EcuDataRef ref = object->wholeDataRef();
        // Counted before the skip, so the number is the object's place in ecuObjects(), starting
        // at 1, even when objects before it have no address.
        ++order;
        // Without an address or with size 0 an object covers no byte and can overlap nothing.
        if (!ref.hasAddress() || ref.size == 0)
            continue;
        const std::uint64_t key = VdfAddressIndex::keyOf(ref.page, ref.address);
        entries.push_back(VdfAddressIndex::Entry{key, key + ref.size, order, object});
    }
    addressIndex_.build(std::move(entries));
}

std::vector<EcuObject*> Vdf::objectsOverlapping(const EcuDataRef& ref) const
{
    if (!addressIndex_.isBuilt())
        buildAddressIndex();
    std::vector<EcuObject*> found;
    addressIndex_.overlapping(ref, found);
    return found;
}

std::vector<EcuObject*> Vdf::overlappingObjects(const EcuObject& object) const
{
    std::vector<EcuObject*> found = objectsOverlapping(object.wholeDataRef());
    // An object overlaps its own range, so it is taken out of the result.
    found.erase(std::remove(found.begin(), found.end(), &object), found.end());
    return found;
}

bool Vdf::hasOverlappingObjects() const
{
    if (!addressIndex_.isBuilt())
        buildAddressIndex();
    return addressIndex_.hasOverlaps();
}

void Vdf::overlappingObjects(const EcuObject& object, std::vector<EcuObject*>& out) const
{
    // Earlier contents of out are discarded. Callers that ask for many objects can pass the same
    // vector and reuse its storage.
    out.clear();
    if (!addressIndex_.isBuilt())
        buildAddressIndex();
    addressIndex_.overlapping(object.wholeDataRef(), out);
    out.erase(std::remove(out.begin(), out.end(), &object), out.end());
}

EcuObject* Vdf::objectAtAddress(std::uint32_t address, std::uint16_t page) const
{
    // Asks for a range of one byte. Where several objects cover it, the first one the index
    // delivers is returned.
    const std::vector<EcuObject*> found = objectsOverlapping(EcuDataRef{address, 1, page});
    return found.empty() ? nullptr : found.front();
}

std::vector<EcuObject*> Vdf::objectsAt(const EcuDataRef& ref) const
{
    // The index narrows the candidates first; then an exact match of the whole reference is
    // demanded. A table that merely contains the range is dropped.
    std::vector<EcuObject*> found = objectsOverlapping(ref);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](EcuObject* o) { return !(o->wholeDataRef() == ref); }),
                found.end());
    return found;
}

EcuObject* Vdf::objectWithComCode(const EcuComCode& code) const
{
    if (!code.isValid() || code.sizeCode() == 0)
        return nullptr;
    // Overlap alone is not enough: the object's own range is turned into a comms code, and address
    // and size code must both agree. Objects whose size cannot be expressed as a code are passed
    // over. The flags are left out of the comparison.
    for (EcuObject* object : objectsOverlapping(code.toDataRef())) {
        const EcuDataRef ref = object->wholeDataRef();
        EcuComCode own(ref.address, 0);
        if (own.setSize(ref.size) && own.address() == code.address() &&
            own.sizeCode() == code.sizeCode())
            return object;
    }
    return nullptr;
}

EcuComCode Vdf::adjustComCode(const EcuComCode& code, const korr::BytePack& pack) const
{
    // Narrows a code to the bytes a pack selects. One address and one size describe a single run,
    // so the bytes must be contiguous and number 1, 2, 4 or 8.
    const int count = pack.count();
    if (!pack.isContiguous() || !(count == 1 || count == 2 || count == 4 || count == 8))
        throw korr::Exception(korr::translate("Invalid byte count."));
    const std::uint32_t low = std::uint32_t(pack.lowest());
    std::uint32_t offset;
    switch (endianMode_) {
    case EndianMode::LittleEndian:
        offset = low;
        break;
    case EndianMode::BigEndian:
        // In big endian the lowest byte has the highest address, so the offset is counted from the
        // other end. Byte 0 of a pack of 4 lies at 4 - 0 - 1 = 3, where little endian gives 0;
        // bytes 2 and 3 together lie at offset 0. The width is the pack's, not the size in the
        // code.
        offset = std::uint32_t(pack.size()) - low - std::uint32_t(count);
        break;
    default:
        // An unset byte order ends here too, since no offset can be chosen without one.
        throw korr::Exception(korr::translate("Unsupported Endian Mode"));
    }
    EcuComCode adjusted(code.address() + offset, code.flags());
    // The flags are carried over by the constructor, and the size is then set to the selected
    // bytes.
    adjusted.setSize(std::uint32_t(count));
    return adjusted;
}

Parameter* Vdf::parameterAtDataRef(const EcuDataRef& ref) const
{
    // Scans in index order and returns the first parameter whose whole reference is equal, without
    // using the address index.
    for (const auto& item : parameters_)
        if (item->asEcuObject()->wholeDataRef() == ref)
            return static_cast<Parameter*>(item.get());
    return nullptr;
}

// ---- Regions ----

Region* Vdf::regionContaining(std::uint32_t address) const
{
    // Where regions overlap, the one with the lowest index wins. Page and address extension are
    // not compared, and regions that are not present count as well.
    for (const auto& item : regions_) {
        Region* region = static_cast<Region*>(item.get());
        if (region->contains(address))
            return region;
    }
    return nullptr;
}

bool Vdf::isInRegion(std::uint32_t address) const
{
    return regionContaining(address) != nullptr;
}

bool Vdf::isLiveAddress(std::uint32_t address) const
{
    Region* region = regionContaining(address);
    // An address outside the described regions counts as live. isCalibrationMemory gives the
    // opposite answer for the same address, so the two must be changed together.
    return !region || region->isLiveKind();
}

bool Vdf::isWritableRange(const EcuDataRef& range) const
{
    // Tests the address space and asks no region. The bound is 2^32, which needs the 64-bit
    // literal.
    return range.hasAddress() && range.end() <= 0x100000000ull;
}

bool Vdf::isCalibrationMemory(const EcuDataRef& range) const
{
    // The range's first address decides.
    Region* region = regionContaining(range.address);
    return region && !region->isLiveKind();
}

// ---- Scaling and units ----

void Vdf::userScalarChanged()
{
    // Moves when a user scalar is created or removed and when user scalars are switched on or off.
    ++scalingRevision_;
}

void Vdf::setUserScalarsActive(bool on)
{
    // Setting the state it already has leaves the revision alone.
    if (userScalarsActive_ != on) {
        userScalarsActive_ = on;
        userScalarChanged();
    }
}

void Vdf::setUnitSystem(std::shared_ptr<korr::units::UnitSystem> system)
{
    // The system is shared: copies of this definition point to the same object.
    unitSystem_ = std::move(system);
}

korr::String Vdf::unitsText(const UnitsRecord& record) const
{
    // Without a unit system nothing can be converted, so the record's own unit text is returned as
    // it stands.
    if (!unitSystem_ || record.isEmpty())
        return record.unit;
    return korr::units::displayText(unitSystem_->quantities, record);
}

korr::String Vdf::unitObjectName(int index) const
{
    // The unit objects of the preferences interface are the user scalars, under the same index. An
    // index without a scalar gives an empty name, an empty unit, and no effect when set.
    UserScalar* scalar = userScalarAt(index);
    return scalar ? scalar->name() : korr::String();
}

korr::units::UnitRef Vdf::unitObjectUnit(int index) const
{
    UserScalar* scalar = userScalarAt(index);
    return scalar ? scalar->ownUnitsRecord() : korr::units::UnitRef();
}

void Vdf::setUnitObjectUnits(int index, const korr::units::UnitRef& baseOverride,
                             const korr::units::UnitRef& display)
{
    if (UserScalar* scalar = userScalarAt(index))
        scalar->setUnitChoices(baseOverride, display);
}

// ---- Comms data ----

void Vdf::setProtocolForPort(const korr::String& portTypeName, const ProtocolSpec& protocolRecord)
{
    // A second record for the same port type replaces the first.
    portProtocols_[portTypeName] = protocolRecord;
}

ProtocolSpec Vdf::protocolSpecForPort(const korr::String& portTypeName) const
{
    auto it = portProtocols_.find(portTypeName);
    // A port recorded as Invalid is handled like a port with no record: both get the default
    // protocol.
    if (it != portProtocols_.end() && protocolKind(it->second) != ProtocolKind::Invalid)
        return it->second;
    return defaultProtocol_;
}

// ---- Constants, lists and records ----

void Vdf::addSystemConstant(std::vector<korr::String> row)
{
    // The first text of a row is its name and the values follow, so a row without any text could
    // not be found.
    if (!row.empty())
        systemConstants_.push_back(std::move(row));
}

const std::vector<korr::String>* Vdf::findSystemConstant(const korr::String& name) const
{
    // The first row wins when a name occurs twice.
    for (const auto& row : systemConstants_)
        if (!row.empty() && row.front() == name)
            return &row;
    return nullptr;
}

korr::String Vdf::pinConfig() const
{
    const std::vector<korr::String>* row = findSystemConstant(korr::String("pin_config"));
    return row && row->size() >= 2 ? (*row)[1] : korr::String();
}

std::vector<std::vector<korr::String>> Vdf::properties() const
{
    std::vector<std::vector<korr::String>> rows = systemConstants_;
    // The list starts with its own name, so the pairs begin at 1. From SYSTEM_CONSTANTS, A, 1, B
    // the pair A and 1 is added, and B is dropped because it has no partner.
    if (const std::vector<korr::String>* list = findStringList(korr::String("SYSTEM_CONSTANTS")))
        for (std::size_t i = 1; i + 1 < list->size(); i += 2)
            rows.push_back({(*list)[i], (*list)[i + 1]});
    return rows;
}

std::vector<korr::String>& Vdf::stringList(const korr::String& name)
{
    for (auto& list : stringLists_)
        if (!list.empty() && list.front() == name)
            return list;
    // The new list begins with its name, which is what lets the next call find it. Callers must
    // leave that first entry in place and add after it.
    stringLists_.push_back({name});
    return stringLists_.back();
}

const std::vector<korr::String>* Vdf::findStringList(const korr::String& name) const
{
    for (const auto& list : stringLists_)
        if (!list.empty() && list.front() == name)
            return &list;
    return nullptr;
}

void Vdf::addTextRecord(const korr::String& kind, const korr::String& first,
                        const korr::String& second, const korr::String& third)
{
    // Left-aligned fields: the blanks follow the text.
    constexpr int kField = -32;
    // The innermost call fills the first field. Each text is padded or cut to 32 characters,
    // giving a record of 128, the length that blobs() and blobRwSize() demand before they take it
    // apart.
    const korr::String format("%1%2%3%4");
    textRecords_.push_back(paddedArg(
        paddedArg(paddedArg(paddedArg(format, kind, kField), first, kField), second, kField), third,
        kField));
}

std::vector<BlobEntry> Vdf::blobs() const
{
    std::vector<BlobEntry> entries;
    for (const korr::String& record : textRecords_) {
        // The fields start at 0, 32, 64 and 96. The trimmed kind has to equal BLOB, so
        // BLOB_RW_SIZE records are not taken for blobs.
        if (record.length() < 128 || record.mid(0, 32).trimmed() != "BLOB")
            continue;
        BlobEntry entry;
        entry.name = record.mid(32, 32).trimmed();
        bool sizeOk = false;
        bool numberOk = false;
        entry.size = record.mid(64, 32).trimmed().toUInt(&sizeOk, 10);
        entry.number = record.mid(96, 32).trimmed().toUInt(&numberOk, 10);
        // An entry counts when both numbers can be read as decimal; otherwise the record is
        // skipped without an error.
        if (sizeOk && numberOk)
            entries.push_back(entry);
    }
    return entries;
}

std::pair<std::uint32_t, std::uint32_t> Vdf::blobRwSize(const korr::String& portTypeName) const
{
    // Holds the first record with a blank port, as a fallback. It is not returned at once because
    // a record for the wanted port may still follow.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> general;
    for (const korr::String& record : textRecords_) {
        if (record.length() < 128 || record.mid(0, 32).trimmed() != "BLOB_RW_SIZE")
            continue;
        bool readOk = false, writeOk = false;
        const std::uint32_t read = record.mid(64, 32).trimmed().toUInt(&readOk, 10);
        const std::uint32_t write = record.mid(96, 32).trimmed().toUInt(&writeOk, 10);
        if (!readOk || !writeOk)
            continue;
        // Here the second field is the port type, followed by the read and write sizes. With
        // neither a matching nor a blank port the result is 0 and 0.
        const korr::String port = record.mid(32, 32).trimmed();
        if (port == portTypeName)
            return {read, write};
        if (port.empty() && !general)
            general = std::make_pair(read, write);
    }
    return general.value_or(std::make_pair(0u, 0u));
}

std::uint32_t Vdf::maxCoProImageSize() const
{
    const auto* row = findSystemConstant("COPRO_ISP_MAX_SIZE_BYTES");
    // A missing constant, one without a value and one whose value is no decimal number lead to the
    // same default.
    if (!row || row->size() < 2)
        return kDefaultCoProImageSize;
    bool ok = false;
    const std::uint32_t size = (*row)[1].trimmed().toUInt(&ok, 10);
    return ok ? size : kDefaultCoProImageSize;
}

bool Vdf::isBootloaderDefinition() const
{
    // The mere presence of the constant is enough; its value is not looked at.
    return name_.endsWith("CPB") || findSystemConstant("COPRO_BOOTLOADER") != nullptr;
}

bool Vdf::isPartial() const
{
    const auto* row = findSystemConstant("CUSTOMER_VDF");
    if (!row)
        return false;
    // Presence means partial unless the value clearly says false: a missing or unreadable value
    // still gives true.
    if (row->size() < 2)
        return true;
    bool ok = false;
    const bool value = korr::parseBool((*row)[1], &ok);
    return !ok || value;
}

std::vector<EcuDataRef> Vdf::unsecurePages() const
{
    std::vector<EcuDataRef> pages;
    const auto* row = findSystemConstant("UNSECURE_PAGES");
    if (!row)
        return pages;
    for (std::size_t i = 1; i < row->size(); ++i) {
        // An entry may list several page numbers, parted by blanks or commas. Commas become blanks
        // so that one split handles both.
        korr::String entry = (*row)[i];
        entry.Replace(L",", L" ");
        std::list<korr::String> parts;
        korr::split(parts, entry, L' ', false);
        for (const korr::String& part : parts) {
            bool ok = false;
            const std::uint32_t page = part.trimmed().toUInt(&ok, -1);
            // A page is 256 bytes, so page 16 starts at address 4096. The limit keeps the product
            // within 32 bits: 0xFFFFFF gives 0xFFFFFF00, while 0x1000000 would wrap to 0.
            if (ok && page <= 0xFFFFFF)
                pages.push_back(EcuDataRef{page * 256u, 256, 0});
        }
    }
    return pages;
}

// ---- Descriptions ----

bool Vdf::loadDescriptions()
{
    // Once the document has been read, later calls return true without touching the items. After a
    // failure the flag stays false, and the next call parses again.
    if (descriptionsLoaded_)
        return true;
    korr::Dom dom;
    if (!dom.parse(descriptionsXml_))
        return false;
    korr::DomElement* root = dom.rootElement();
    if (!root || root->name() != "descriptions")
        return false;
    // Set as soon as the root is accepted. Elements skipped below do not make the load fail.
    descriptionsLoaded_ = true;
    static const std::pair<const char*, VdfObjectId> kKinds[] = {
        {"param", VdfObjectId::Parameter},
        {"option", VdfObjectId::Option},
        {"table", VdfObjectId::Table},
        {"map", VdfObjectId::Map},
        {"logmap", VdfObjectId::LogMap},
        {"logtarget", VdfObjectId::LogMapTarget},
        {"paramtable", VdfObjectId::ParameterTable}};
    for (korr::DomNode* node = root->firstChild(); node; node = node->nextSibling()) {
        // Nodes that are not elements, such as the text between them, are passed over.
        korr::DomElement* element = node->asElement();
        if (!element)
            continue;
        const VdfObjectId* kind = nullptr;
        for (const auto& entry : kKinds)
            if (element->name() == entry.first)
                kind = &entry.second;
        if (!kind)
            continue;
        bool hasName = false;
        const korr::String& name = element->attribute("name", &hasName);
        // The flag tells a missing attribute from an empty one.
        if (!hasName)
            continue;
        VdfItem* item = find(*kind, name);
        // The document may describe items this definition does not have.
        if (!item)
            continue;
        item->setDescription(element->childrenToString());
        bool hasTip = false;
        const korr::String& tip = element->attribute("tip", &hasTip);
        // Without a tip attribute the item keeps the tool tip it has, whereas the description is
        // replaced in any case.
        if (hasTip)
            item->setToolTip(tip);
    }
    return true;
}

} // namespace vellora
