#pragma once
// vellora::Vdf: an ECU definition. It owns its items, one collection per
// kind (parameters, options, tables, maps, ECU strings, user scalars,
// enumerations, parameter tables, profiles, log maps, categories, regions),
// the single data stream, the six ECU registers "PCTL", "PACK", "STAT1",
// "SCMD1", "SCMD2" and one unnamed, the six security characters, its
// identity, protocol records, system constants and text records.
//
// Items are created in memory with create* (which give each item its index
// within its kind) and removed with remove* (index -1 does nothing), which
// renumber the rest and tell every item, so that items holding an index
// (scaling sources, enumerations, categories, parameters of parameter
// tables, dynamic name sources) follow. Lookups by name go through one name
// index per kind (constant time), lookups by address through one address
// index (logarithmic); both are rebuilt lazily after a change.
//
// `scalingRevision` is 1 when the definition is built and grows by one with
// every user scalar created or changed; objects compare it to drop cached
// conversions. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/units/UnitPreferences.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/EcuItemCollection.h"
#include "ecu/definition/ProtocolSpec.h"
#include "ecu/definition/Security.h"
#include "ecu/definition/VdfAddressIndex.h"
#include "ecu/definition/XcpTransportSettings.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/values/EndianMode.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace korr::units {
class UnitSystem;
}

namespace korr {
class BytePack;
}

namespace vellora {

class ExtensionFileSource;

class DataStream;
class EcuLogBuffer;
class EcuRegister;
class SecurityChar;
class VdfArchive;

// One "BLOB" text record of a definition.
struct BlobEntry
{
    korr::String name;
    std::uint32_t size = 0;
    std::uint32_t number = 0;
};

// The XCP settings of a definition (filled by the A2L import): the address
// offset, the protocol-layer time-outs T1 to T7 in milliseconds and the
// blocks of XCP on CAN (56 bytes; byte 40 pads frames to the largest DLC),
// on TCP and on UDP (112 bytes each): the images of the A2L transport
// records (ecu/definition/XcpTransportSettings.h).
struct VdfXcpBlock
{
    std::int32_t addressOffset = 0;
    std::array<std::uint32_t, 7> timeouts{};
    std::array<std::uint8_t, 56> can{};
    std::array<std::uint8_t, 112> tcp{};
    std::array<std::uint8_t, 112> udp{};
    bool operator==(const VdfXcpBlock&) const = default;
};

// The XCP settings an A2L import gives a definition, beside the fixed block
// above: the transport records as read (none when the file has no such
// block), and the names of the seed-and-key libraries the file gives
// (SEED_AND_KEY_EXTERNAL_FUNCTION, in file order; none when it gives none)
// with the folder they load from (empty: the XCP master's default folder).
// The XCP master loads the libraries itself, from that folder only, when it
// first unlocks a resource. Records are shared, never changed after the
// import; copies of a definition share them.
struct VdfXcpSettings
{
    std::shared_ptr<const A2L::XcpCanSettings> can;
    std::shared_ptr<const A2L::XcpEthernetSettings> tcp;
    std::shared_ptr<const A2L::XcpEthernetSettings> udp;
    std::vector<korr::String> seedAndKeyLibraries;
    korr::String seedAndKeyFolder;
};

class Vdf : public korr::GuardedObject, public korr::units::UnitPreferencesDefinition
{
public:
    // Lookup flags: without kIgnoreCase names compare exactly; kOldNames
    // also searches old names; kExactDisplayName compares display names
    // exactly and skips old names.
    static constexpr unsigned kIgnoreCase = 1;
    static constexpr unsigned kOldNames = 2;
    static constexpr unsigned kExactDisplayName = 256;
    static constexpr std::uint32_t kDefaultCoProImageSize = 401408;

    Vdf();
    // A complete copy: every item cloned and bound to the copy, the same
    // identity; no calibration attached, no signal connections.
    Vdf(const Vdf& other);
    Vdf& operator=(const Vdf&) = delete;
    ~Vdf() override;

    // ---- Name, version and identity ----
    const korr::String& name() const { return name_; }
    void setName(const korr::String& name) { name_ = name; }
    // The version text: set explicitly, else taken once from the identity.
    korr::String version() const;
    void setVersion(const korr::String& version);
    const EcuIdentity& identity() const { return identity_; }
    void setIdentity(const EcuIdentity& identity);
    const korr::String& filePath() const { return filePath_; }
    void setFilePath(const korr::String& path) { filePath_ = path; }
    // LittleEndian unless set; a loaded file gives one of the four orders.
    EndianMode endianMode() const { return endianMode_; }
    void setEndianMode(EndianMode mode) { endianMode_ = mode; }

    // ---- Items by kind ----
    Parameter* createParameter();
    Option* createOption();
    Table* createTable();
    Map* createMap();
    EcuString* createEcuString();
    UserScalar* createUserScalar();
    Enumeration* createEnumeration();
    ParameterTable* createParameterTable();
    Profile* createProfile();
    LogMap* createLogMap();
    Category* createCategory();
    Region* createRegion();
    // The single data stream, made on first call.
    DataStream* createDataStream();

    void removeParameter(std::int32_t index);
    void removeOption(std::int32_t index);
    void removeTable(std::int32_t index);
    void removeMap(std::int32_t index);
    void removeParameterTable(std::int32_t index);
    void removeLogMap(std::int32_t index);
    void removeUserScalar(std::int32_t index);

    // Each answers null for a negative or out-of-range index.
    Parameter* parameterAt(std::int64_t index) const;
    Option* optionAt(std::int64_t index) const;
    Table* tableAt(std::int64_t index) const;
    Map* mapAt(std::int64_t index) const;
    EcuString* ecuStringAt(std::int64_t index) const;
    UserScalar* userScalarAt(std::int64_t index) const;
    Enumeration* enumerationAt(std::int64_t index) const;
    ParameterTable* parameterTableAt(std::int64_t index) const;
    ParameterTable* channelTableAt(std::int64_t index) const { return parameterTableAt(index); }
    Profile* profileAt(std::int64_t index) const;
    LogMap* logMapAt(std::int64_t index) const;
    // The target of the log map at the index.
    LogMapTarget* logMapTargetAt(std::int64_t index) const;
    Category* categoryAt(std::int64_t index) const;
    Region* regionAt(std::int64_t index) const;
    // Every value object (parameters, options, tables, maps, the data
    // stream) in creation order.
    ComType* valueObjectAt(std::int64_t index) const;
    DataStream* dataStream() const { return dataStream_.get(); }
    EcuRegister* registerAt(std::int64_t index) const;
    SecurityChar* securityCharAt(std::int64_t index) const;
    Security& security() { return security_; }
    const Security& security() const { return security_; }
    // The object of the ECU's internal log buffer.
    EcuLogBuffer* logBuffer() const { return logBuffer_.get(); }

    int parameterCount() const { return int(parameters_.count()); }
    int optionCount() const { return int(options_.count()); }
    int tableCount() const { return int(tables_.count()); }
    int mapCount() const { return int(maps_.count()); }
    int ecuStringCount() const { return int(ecuStrings_.count()); }
    int userScalarCount() const { return int(userScalars_.count()); }
    int enumerationCount() const { return int(enumerations_.count()); }
    int parameterTableCount() const { return int(parameterTables_.count()); }
    int profileCount() const { return int(profiles_.count()); }
    int logMapCount() const { return int(logMaps_.count()); }
    int categoryCount() const { return int(categories_.count()); }
    int regionCount() const { return int(regions_.count()); }
    int valueObjectCount() const { return int(valueObjects_.size()); }
    static constexpr int kRegisterCount = 6;
    static constexpr int kSecurityCharCount = 6;

    // Calls `visit` for every item: each kind in the order above, then the
    // data stream, the registers and the security characters.
    void forEachItem(const std::function<void(VdfItem&)>& visit) const;
    // Every ECU object (value objects, ECU strings, registers, security
    // characters) in definition order.
    std::vector<EcuObject*> ecuObjects() const;

    // ---- Lookups by name ----
    // The item of a kind (7 to 11 and 13 to 19; other kinds find nothing).
    VdfItem* find(VdfObjectId kind, const korr::String& name, unsigned flags = 0) const;
    // Any kind, in the order of forEachItem.
    VdfItem* findItem(const korr::String& name, unsigned flags = 0) const;
    Parameter* findParameter(const korr::String& name, bool exactCase = true,
                             bool withOldNames = false) const;
    Parameter* findParameterNoCase(const korr::String& name) const
    {
        return findParameter(name, false, false);
    }
    Option* findOption(const korr::String& name, bool exactCase = true,
                       bool withOldNames = false) const;
    Table* findTable(const korr::String& name, bool exactCase = true,
                     bool withOldNames = false) const;
    Map* findMap(const korr::String& name, bool exactCase = true, bool withOldNames = false) const;
    UserScalar* findUserScalar(const korr::String& name, bool exactCase = true) const;
    Category* findCategory(const korr::String& name) const;
    LogMap* findLogMap(const korr::String& name, bool exactCase = true,
                       bool withOldNames = false) const;
    // A value object of any kind (parameter, option, table, map).
    ComType* findValueObject(const korr::String& name, unsigned flags = 0) const;
    // The ECU object of a kind (options, parameters, tables, maps, strings).
    EcuObject* findObject(VdfObjectId kind, const korr::String& name, unsigned flags = 0) const;
    // The index of the item of that kind and name, or -1.
    std::int32_t indexOf(VdfObjectId kind, const korr::String& name, unsigned flags = 0) const;
    // The injection scale factor: the option "mspb", "microsec/bit" or
    // "inj microsec/bit", in that order.
    Option* findMspb() const;
    // The object that holds the ECU's serial number ("SERIAL_OEM", any
    // kind) when it has an address, else none.
    EcuObject* serialNumberObject() const;

    // An item was renamed: its kind's name index is rebuilt before the next
    // lookup.
    void reindex(VdfItem* item);

    // Dynamic (value-dependent) names of items.
    bool dynamicNamesEnabled() const { return dynamicNames_; }
    void setDynamicNamesEnabled(bool on) { dynamicNames_ = on; }

    // ---- Lookups by address ----
    // The ECU objects whose memory shares a byte with the reference, in
    // definition order.
    std::vector<EcuObject*> objectsOverlapping(const EcuDataRef& ref) const;
    // The other objects sharing the object's memory.
    std::vector<EcuObject*> overlappingObjects(const EcuObject& object) const;
    // Whether any two ECU objects share a byte of memory.
    bool hasOverlappingObjects() const;
    // The same into `out` (emptied first), for callers that ask often.
    void overlappingObjects(const EcuObject& object, std::vector<EcuObject*>& out) const;
    // The first object whose memory holds the address.
    EcuObject* objectAtAddress(std::uint32_t address, std::uint16_t page = 0) const;
    // The objects whose whole memory equals the reference.
    std::vector<EcuObject*> objectsAt(const EcuDataRef& ref) const;
    // The first ECU object whose own comms code (of its whole memory)
    // equals the code; none for a code without a size or an invalid one.
    EcuObject* objectWithComCode(const EcuComCode& code) const;
    // The first parameter whose whole memory equals the reference.
    Parameter* parameterAtDataRef(const EcuDataRef& ref) const;
    // The code of the bytes the pack selects (byte 0 the least significant)
    // of the value the code covers, under the definition's byte order; the
    // flags stay. Throws korr::Exception "Invalid byte count." unless the
    // selection is one run of 1, 2, 4 or 8 bytes within the pack's size, and
    // "Unsupported Endian Mode" for an order other than plain little- or
    // big-endian.
    EcuComCode adjustComCode(const EcuComCode& code, const korr::BytePack& pack) const;
    // The object set or an object's memory changed.
    void objectsChanged();

    // ---- Regions ----
    // The address lies in a region (size not 0, start <= address < end).
    bool isInRegion(std::uint32_t address) const;
    // The address lies in no region, or in one of kind 5 or 8 (live data).
    bool isLiveAddress(std::uint32_t address) const;
    Region* regionContaining(std::uint32_t address) const;
    // Whether a calibration accepts reads and writes of a range that lies
    // outside its regions: any range with an address that does not run past
    // the 32-bit address space.
    bool isWritableRange(const EcuDataRef& range) const;
    // Whether a changed range counts as calibration memory: it starts in a
    // region that does not hold live data. Anything else is volatile.
    bool isCalibrationMemory(const EcuDataRef& range) const;

    // ---- Calibration and scaling ----
    void attachCalibration(ICalibration* calibration) { calibration_ = calibration; }
    ICalibration* calibration() const { return calibration_; }
    std::int32_t scalingRevision() const { return scalingRevision_; }
    // A user scalar of the definition changed.
    void userScalarChanged();
    bool userScalarsActive() const { return userScalarsActive_; }
    void setUserScalarsActive(bool on);

    // ---- Units ----
    // The system that turns units records into the user's preferred units
    // (none: records show their own unit).
    void setUnitSystem(std::shared_ptr<korr::units::UnitSystem> system);
    const std::shared_ptr<korr::units::UnitSystem>& unitSystem() const { return unitSystem_; }
    korr::String unitsText(const UnitsRecord& record) const;
    korr::Signal<> unitsChanged;

    // Emitted with the definition from its destructor, so that models let go
    // of its objects. Shared: a holder of a weak reference can tell whether
    // the signal (and so the definition) still exists. A copy has its own.
    const std::shared_ptr<korr::Signal<Vdf*>>& releaseSignal() const { return releaseSignal_; }

    // korr::units::UnitPreferencesDefinition over the user scalars.
    korr::String ecuName() const override { return name_; }
    korr::String ecuVersion() const override { return version(); }
    int unitObjectCount() const override { return userScalarCount(); }
    korr::String unitObjectName(int index) const override;
    korr::units::UnitRef unitObjectUnit(int index) const override;
    void setUnitObjectUnits(int index, const korr::units::UnitRef& baseOverride,
                            const korr::units::UnitRef& display) override;
    void notifyUnitsChanged() override { unitsChanged(); }

    // ---- Comms data ----
    const ProtocolSpec& defaultProtocol() const { return defaultProtocol_; }
    void setDefaultProtocol(const ProtocolSpec& protocolRecord)
    {
        defaultProtocol_ = protocolRecord;
    }
    void setProtocolForPort(const korr::String& portTypeName, const ProtocolSpec& protocolRecord);
    // The record of the port type when there is one whose kind is not -1,
    // else the default.
    ProtocolSpec protocolSpecForPort(const korr::String& portTypeName) const;

    // ---- Definition extensions ----
    // The extension files installed with the definition; a calibration parses
    // them before its own when it builds its extension.
    const std::vector<std::shared_ptr<const ExtensionFileSource>>& extensionSources() const
    {
        return extensionSources_;
    }
    void setExtensionSources(std::vector<std::shared_ptr<const ExtensionFileSource>> sources)
    {
        extensionSources_ = std::move(sources);
    }

    // ---- System constants, string lists and text records ----
    // Rows of texts, the first the constant's name.
    void addSystemConstant(std::vector<korr::String> row);
    const std::vector<korr::String>* findSystemConstant(const korr::String& name) const;
    // The output pin configuration: the second text of the system constant
    // "pin_config"; empty when there is none or it has no second text.
    korr::String pinConfig() const;
    const std::vector<std::vector<korr::String>>& systemConstants() const
    {
        return systemConstants_;
    }
    // Named lists of texts, the first entry the list's name ("_srcfiles").
    std::vector<korr::String>& stringList(const korr::String& name);
    const std::vector<korr::String>* findStringList(const korr::String& name) const;
    // Fixed-width text records: the first 32 characters name the record.
    void addTextRecord(const korr::String& record) { textRecords_.push_back(record); }
    // A record of four 32-character fields, each text blank-padded or cut
    // to its field: ("BLOB", name, size, number) or ("BLOB_RW_SIZE", port
    // type, read chunk, write chunk).
    void addTextRecord(const korr::String& kind, const korr::String& first,
                       const korr::String& second, const korr::String& third);
    // The "BLOB" records of at least 128 characters: name at character 32,
    // size at 64 and number at 96, both decimal.
    std::vector<BlobEntry> blobs() const;
    // The blob transfer chunks (read, write) of the "BLOB_RW_SIZE" record
    // for a port type: the record whose port-type field (at character 32)
    // equals the name, else the one with an empty field; the two decimal
    // sizes at characters 64 and 96. (0, 0) when there is none.
    std::pair<std::uint32_t, std::uint32_t> blobRwSize(const korr::String& portTypeName) const;

    // Entry 1 of "COPRO_ISP_MAX_SIZE_BYTES" read as a decimal number when
    // the constant has two entries and it reads, else 401408.
    std::uint32_t maxCoProImageSize() const;
    // The name ends with "CPB" or the constant "COPRO_BOOTLOADER" exists.
    bool isBootloaderDefinition() const;
    // False without the constant "CUSTOMER_VDF"; true when its value reads
    // as true, is missing or is not a readable boolean.
    bool isPartial() const;
    // One 256-byte page per page number listed in "UNSECURE_PAGES" (the
    // entries after the name, each possibly a list separated by commas or
    // blanks, numbers in any base the number reader detects).
    std::vector<EcuDataRef> unsecurePages() const;

    // ---- Descriptions ----
    // The descriptions document (XML) that loadDescriptions reads.
    void setDescriptionsDocument(const korr::String& xml)
    {
        descriptionsXml_ = xml;
        descriptionsLoaded_ = false;
    }
    // Once per document: under the root "descriptions" each child element
    // names a kind ("param" 8, "option" 7, "table" 9, "map" 10, "logmap" 17,
    // "logtarget" 19, "paramtable" 15) and an object by its attribute
    // "name"; its inner markup (as the XML writer writes it, a space beside
    // markup kept as "&nbsp;") becomes the object's description and its
    // attribute "tip" the tool tip. Other elements, and names that find no
    // object, are skipped. False when the document does not read as XML or
    // its root is not "descriptions".
    bool loadDescriptions();

    // ---- Flags ----
    bool isChannelsOnly = false;
    bool isFirmwareOnly = false;
    bool isFromA2l = false;
    // The digest text of the file the definition was loaded from: the
    // installation's "FileSha1", else the file's lower-case SHA-1.
    std::string fileSha1;
    bool noDefaultValues = false;
    // Legacy flag about modifier channels.
    bool newModifiers = false;
    // The unit accepts only in-system programming.
    bool restrictedToIsp = false;
    // 1 for single-byte writes only, 2 when the unit accepts larger writes.
    std::uint32_t writeMode = 1;
    std::uint16_t logBufferSize = 0;
    std::uint16_t calibrationNameSize = 0;
    // Bytes of the ECU's logging memory (0: none given).
    std::uint64_t loggingSize = 0;
    // The definition's own description text.
    korr::String description;

    // ---- What the ECU information shows ----
    // The ECU's product ID is read from the object of this name ("UNIQUE_ID",
    // the ECU value shown as the product ID beside "SERIAL_OEM"); empty:
    // none. Definition files carry neither the calibration-name address nor
    // a compilation date (only the calibration-name size): both stay at
    // "none" for a file read, and an importer or the program sets them in
    // memory.
    korr::String productIdName = korr::String("UNIQUE_ID");
    // The ECU object of that name when it has an address, else none.
    EcuObject* productIdObject() const;
    // The calibration-name area: this address and calibrationNameSize bytes.
    std::uint32_t calibrationNameAddress = EcuDataRef::kNoAddress;
    bool hasCalibrationNameArea() const
    {
        return calibrationNameAddress != EcuDataRef::kNoAddress && calibrationNameSize != 0;
    }
    // When the definition was compiled, as a file time; 0: unknown.
    std::int64_t compilationTime = 0;
    // The named properties, each a name and then its parts (entry 0 the
    // name, entry 1 the value): the system constants, then the name/value
    // pairs of the "SYSTEM_CONSTANTS" string list (an A2L file's system
    // constants).
    std::vector<std::vector<korr::String>> properties() const;
    // The XCP block; its address offset is the calibration offset
    // (ECU_CALIBRATION_OFFSET of an A2L file).
    VdfXcpBlock xcp;
    VdfXcpSettings xcpSettings;
    std::int32_t calibrationOffset() const { return xcp.addressOffset; }
    void setCalibrationOffset(std::int32_t offset) { xcp.addressOffset = offset; }

    // ---- Files ----
    // The version id of the file it was read from (the latest for a new
    // definition); the writer saves in it unless told otherwise.
    std::int32_t fileVersion() const { return fileVersion_; }
    void setFileVersion(std::int32_t id) { fileVersion_ = id; }
    // The file it was read from had the fixed V3.06 layout (which keeps less
    // than the versioned V3.06 form: write it back with the fixed layout's
    // writer to keep what it held).
    bool fileHasFixedLayout() const { return fileHasFixedLayout_; }
    // Reads or writes the whole definition after the header and digest
    // (ecu/definition/FORMAT.md); a writer gets every report of what its
    // version loses on the archive's warnings signal. Loading expects a
    // new, empty definition. `fixedLayout` writes a V3.06 archive in the
    // fixed layout of the oldest records; a reader finds the layout in the
    // file.
    void serialize(VdfArchive& ar, bool fixedLayout = false);
    // Writes the whole file into a writer opened in a file version (header,
    // digest slot, definition); the caller saves it (VdfArchive::save).
    // False for a version no file has.
    bool save(VdfArchive& writer);
    // After loading or an import: the name indexes and the address index
    // are rebuilt on next use, categories' parents checked, parameter
    // tables resolved, every item refreshed and the axes linked.
    void finishLoading();
    // Attaches every axis of the tables, maps and parameter tables to the
    // definition and tells each table whether an axis of another object can
    // take its values from it (Table::usedAsAxisTable), in one pass.
    void linkAxes();
    // While the tables section of a file loads into an empty definition:
    // whether an indirect axis of a table loaded before `table` takes its
    // values from it, the answer of walking every item (Table::usedAsAxisTable)
    // without the walk; nothing at other times, or once an axis chose its
    // table through an option.
    std::optional<bool> loadingAxisUse(const Table& table) const;
    // Whether an axis of an item other than the table itself takes its
    // values from the table (what Table::usedAsAxisTable asks), from a set
    // of such tables made by one walk over every item's axes. The set is
    // kept until an object is created, removed, renumbered or renamed, an
    // axis's source or an enumeration's entries change, or a table's
    // caches are reset; then the next question walks again.
    bool isAxisSourceTable(const Table& table) const;
    void dropAxisSourceTables() const { axisSourceTables_.reset(); }
    // While one lives (tests), loadingAxisUse answers nothing: loads walk
    // every item, the straightforward way its answers are checked against.
    class AxisWalkWhileLoading
    {
    public:
        AxisWalkWhileLoading() { ++walkWhileLoading_; }
        ~AxisWalkWhileLoading() { --walkWhileLoading_; }
        AxisWalkWhileLoading(const AxisWalkWhileLoading&) = delete;
        AxisWalkWhileLoading& operator=(const AxisWalkWhileLoading&) = delete;
    };
    const std::vector<korr::String>& textRecords() const { return textRecords_; }
    const std::map<korr::String, ProtocolSpec>& portProtocols() const { return portProtocols_; }
    const std::vector<std::vector<korr::String>>& stringLists() const { return stringLists_; }

private:
    template <class T>
    T* createIn(EcuItemCollection& collection, IndexKind kind, bool isValueObject);
    void removeFrom(EcuItemCollection& collection, IndexKind kind, std::int32_t index);
    void notifyRenumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex);
    EcuItemCollection* collectionOf(VdfObjectId kind) const;
    EcuItemCollection* collectionOf(IndexKind kind) const;
    void buildAddressIndex() const;
    // The enumerations, user scalars, parameters, options, tables and maps
    // of a V3.06 file in the fixed layout.
    void serializeFixedLayoutSections(VdfArchive& ar);
    void initialiseFixedObjects();
    // The tables section of a file (above): loadingTable records the table
    // loaded last, ends with endLoadingTables.
    void beginLoadingTables();
    void noteLoadedTable();
    void endLoadingTables();

    std::shared_ptr<korr::Signal<Vdf*>> releaseSignal_ = std::make_shared<korr::Signal<Vdf*>>();
    korr::String name_;
    korr::String explicitVersion_;
    mutable korr::String cachedVersion_;
    mutable bool versionCached_ = false;
    EcuIdentity identity_;
    korr::String filePath_;
    EndianMode endianMode_ = EndianMode::LittleEndian;

    // Mutable: lookups rebuild their indexes lazily.
    mutable EcuItemCollection parameters_;
    mutable EcuItemCollection options_;
    mutable EcuItemCollection tables_;
    mutable EcuItemCollection maps_;
    mutable EcuItemCollection ecuStrings_;
    mutable EcuItemCollection userScalars_;
    mutable EcuItemCollection enumerations_;
    mutable EcuItemCollection parameterTables_;
    mutable EcuItemCollection profiles_;
    mutable EcuItemCollection logMaps_;
    mutable EcuItemCollection categories_;
    mutable EcuItemCollection regions_;
    std::unique_ptr<DataStream> dataStream_;
    std::array<std::unique_ptr<EcuRegister>, kRegisterCount> registers_;
    Security security_;
    std::unique_ptr<EcuLogBuffer> logBuffer_;
    std::int32_t fileVersion_ = 35;
    bool fileHasFixedLayout_ = false;
    // (kind, index) of every value object in creation order.
    std::vector<std::pair<IndexKind, std::int32_t>> valueObjects_;

    mutable VdfAddressIndex addressIndex_;
    bool dynamicNames_ = true;
    ICalibration* calibration_ = nullptr;
    std::int32_t scalingRevision_ = 1;
    bool userScalarsActive_ = true;
    std::shared_ptr<korr::units::UnitSystem> unitSystem_;

    ProtocolSpec defaultProtocol_;
    std::map<korr::String, ProtocolSpec> portProtocols_;
    std::vector<std::vector<korr::String>> systemConstants_;
    std::vector<std::vector<korr::String>> stringLists_;
    std::vector<korr::String> textRecords_;
    korr::String descriptionsXml_;
    bool descriptionsLoaded_ = false;
    std::vector<std::shared_ptr<const ExtensionFileSource>> extensionSources_;
    // While the tables of a file load: the table indices the indirect axes of
    // the tables loaded so far read from, and whether one went through an
    // option (then the walk answers).
    struct LoadingAxisSources
    {
        std::unordered_set<std::int32_t> tables;
        bool throughOption = false;
        std::size_t noted = 0;
    };
    std::unique_ptr<LoadingAxisSources> loadingAxisSources_;
    // The tables an axis of another item takes its values from; none until
    // asked (isAxisSourceTable).
    mutable std::unique_ptr<std::unordered_set<const Table*>> axisSourceTables_;
    static inline std::atomic<int> walkWhileLoading_{0};
};

// Suspends dynamic names for its lifetime and restores them at its end only
// when they were on.
class DynamicNamesSuspension
{
public:
    explicit DynamicNamesSuspension(Vdf& vdf) : vdf_(vdf), wasOn_(vdf.dynamicNamesEnabled())
    {
        vdf_.setDynamicNamesEnabled(false);
    }
    ~DynamicNamesSuspension()
    {
        if (wasOn_)
            vdf_.setDynamicNamesEnabled(true);
    }
    DynamicNamesSuspension(const DynamicNamesSuspension&) = delete;
    DynamicNamesSuspension& operator=(const DynamicNamesSuspension&) = delete;

private:
    Vdf& vdf_;
    bool wasOn_;
};

} // namespace vellora
