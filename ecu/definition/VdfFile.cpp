#include "ecu/definition/VdfFile.h"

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
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <cstring>
#include <exception>
#include <future>
#include <system_error>

namespace vellora {
namespace {

using vdfversion::kCurrent;
using vdfversion::v3;

// The fixed size of the records of value objects and log maps before V3.16.
constexpr std::uint32_t kLegacyRecordSize = 128;

// Bits of the definition's flag word.
constexpr std::uint32_t kFlagChannelsOnly = 0x01;
constexpr std::uint32_t kFlagFirmwareOnly = 0x02;
constexpr std::uint32_t kFlagFromA2l = 0x04;
constexpr std::uint32_t kFlagNoDefaultValues = 0x08;
constexpr std::uint32_t kFlagNewModifiers = 0x10;
constexpr std::uint32_t kFlagRestrictedToIsp = 0x20;
// A V3.06 file whose value objects, enumerations and user scalars have the
// records of the oldest fixed layout.
constexpr std::uint32_t kFlagFixedLayout = 0x40;
constexpr std::uint32_t kNoFlag = 0;
constexpr std::int32_t kFixedLayoutVersion = v3(6);
// The least bytes of a record in the fixed layout: the export record of a
// value object, an enumeration's name and count, a user scalar's fields.
constexpr std::size_t kExportRecordSize = 20 + 6 + 12 + 8 + 4 + 2 + 8 + 4 + 1 + 16;
constexpr std::size_t kOldestEnumerationSize = 20 + 2;
constexpr std::size_t kOldestUserScalarSize = 20 + 6 + 8 + 3;

// The text's UTF-8 bytes cut to at most `width` bytes, never inside a
// character.
std::string cutUtf8(const korr::String& text, std::size_t width)
{
    std::string utf8 = text.toUtf8();
    if (utf8.size() <= width)
        return utf8;
    std::size_t end = width;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    utf8.resize(end);
    return utf8;
}

// A fixed field of `width` bytes holding UTF-8 text, zero-padded; reading
// ends at the first zero byte.
void utf8Field(VdfArchive& ar, korr::String& text, std::size_t width)
{
    std::string bytes(width, '\0');
    if (!ar.loading()) {
        const std::string cut = cutUtf8(text, width);
        bytes.replace(0, cut.size(), cut);
    }
    ar.bytes(bytes.data(), width);
    if (ar.loading()) {
        const std::size_t end = bytes.find('\0');
        text = korr::String::fromUtf8(std::string_view(bytes).substr(0, end));
    }
}

void transferProtocol(VdfArchive& ar, ProtocolSpec& protocolRecord)
{
    auto kind = std::int32_t(protocolRecord.kind);
    std::uint32_t readLength = protocolRecord.readLength;
    std::uint32_t writeLength = protocolRecord.writeLength;
    ar.int32(kind);
    ar.uint32(readLength);
    ar.uint32(writeLength);
    if (ar.loading()) {
        protocolRecord = protocolSpecForKind(ProtocolKind(kind));
        protocolRecord.readLength = readLength;
        protocolRecord.writeLength = writeLength;
    }
}

void transferRows(VdfArchive& ar, std::vector<std::vector<korr::String>>& rows)
{
    std::uint32_t n = std::uint32_t(rows.size());
    ar.count(n, 4);
    if (ar.loading())
        rows.assign(n, {});
    for (auto& row : rows)
        ar.textList(row);
}

// One section of items of a kind: a count, then each record from its start.
template <class Create, class Each>
void transferSection(VdfArchive& ar, std::uint32_t existing, std::size_t minimumRecord,
                     std::uint32_t legacySize, Create create, Each each)
{
    std::uint32_t n = existing;
    ar.count(n, minimumRecord);
    for (std::uint32_t i = 0; i < n; ++i) {
        VdfItem* item = ar.loading() ? create() : each(i);
        ar.beginRecord();
        ar.setLegacyRecordSize(legacySize);
        item->serializeRecord(ar);
    }
    ar.setLegacyRecordSize(0);
}

void reportLost(VdfArchive& ar, bool condition, const char* text)
{
    if (condition)
        ar.warn(korr::translate(text));
}

} // namespace

// One section of value objects in the fixed layout: a count, then each
// object's V3.06 record.
template <class Create, class Each>
void transferFixedSection(VdfArchive& ar, std::uint32_t existing, Create create, Each each)
{
    std::uint32_t n = existing;
    ar.count(n, kExportRecordSize);
    for (std::uint32_t i = 0; i < n; ++i) {
        ComType* object = ar.loading() ? create() : each(i);
        ar.beginRecord();
        object->serializeV306Record(ar);
    }
}

void Vdf::serialize(VdfArchive& ar, bool fixedLayout)
{
    const std::int32_t id = ar.version();
    const bool loading = ar.loading();
    const bool current = id >= kCurrent;
    if (!loading && fixedLayout && id != kFixedLayoutVersion)
        throw VdfArchiveVersionNotSupportedException(korr::String::fromUtf8(vdfVersionNumber(id)));

    // ---- The definition block ----
    korr::String versionText = loading ? korr::String() : version();
    if (current) {
        ar.text(name_);
        ar.text(versionText);
    } else {
        utf8Field(ar, name_, 8);
        utf8Field(ar, versionText, 5);
    }
    std::uint8_t endian = std::uint8_t(endianMode_);
    ar.byte(endian);
    std::uint32_t flags = (isChannelsOnly ? kFlagChannelsOnly : kNoFlag) |
                          (isFirmwareOnly ? kFlagFirmwareOnly : kNoFlag) |
                          (isFromA2l ? kFlagFromA2l : kNoFlag) |
                          (noDefaultValues ? kFlagNoDefaultValues : kNoFlag) |
                          (newModifiers ? kFlagNewModifiers : kNoFlag) |
                          (restrictedToIsp ? kFlagRestrictedToIsp : kNoFlag) |
                          (fixedLayout ? kFlagFixedLayout : kNoFlag);
    ar.uint32(flags);
    // The layout flag counts in V3.06 files only.
    const bool fixed = id == kFixedLayoutVersion && (flags & kFlagFixedLayout) != 0;
    std::uint8_t writeFlag = std::uint8_t(writeMode > 1 ? writeMode - 1 : 0);
    ar.byte(writeFlag);
    ar.uint16(logBufferSize);
    ar.uint16(calibrationNameSize);
    transferProtocol(ar, defaultProtocol_);

    const bool report = !loading && ar.reportDowngrade();
    if (id >= v3(17)) {
        std::uint32_t n = std::uint32_t(portProtocols_.size());
        ar.count(n, 16);
        if (loading) {
            for (std::uint32_t i = 0; i < n; ++i) {
                korr::String port;
                ProtocolSpec protocolRecord;
                ar.text(port);
                transferProtocol(ar, protocolRecord);
                portProtocols_[port] = protocolRecord;
            }
        } else {
            for (auto& [port, protocolRecord] : portProtocols_) {
                korr::String name = port;
                ProtocolSpec copy = protocolRecord;
                ar.text(name);
                transferProtocol(ar, copy);
            }
        }
    } else if (report) {
        reportLost(ar, !portProtocols_.empty(),
                   "Port protocol records cannot be stored in Vdf file versions < 3.17");
    }
    ar.textList(textRecords_);
    if (id >= v3(19)) {
        ar.uint64(loggingSize);
        transferRows(ar, systemConstants_);
        transferRows(ar, stringLists_);
    } else if (report) {
        reportLost(ar, loggingSize != 0,
                   "Logging memory size cannot be stored in Vdf file versions < 3.19");
        reportLost(ar, !systemConstants_.empty(),
                   "System constants cannot be stored in Vdf file versions < 3.19");
        reportLost(ar, !stringLists_.empty(),
                   "String lists cannot be stored in Vdf file versions < 3.19");
    }
    if (id >= vdfversion::kFirstUtf8)
        ar.text(description);
    else if (report)
        reportLost(ar, !description.empty(),
                   "Definition description cannot be stored in Vdf file versions < 3.23");
    std::string identityJson = identity_.empty() ? std::string() : identity_.toJson();
    if (id >= v3(25)) {
        korr::String json = korr::String::fromUtf8(identityJson);
        ar.text(json);
        identityJson = json.toUtf8();
    } else if (report) {
        const EcuIdentity legacy = EcuIdentity::legacy(name_, version());
        reportLost(ar, !identity_.empty() && !(identity_ == legacy),
                   "Definition identity cannot be stored in Vdf file versions < 3.25");
    }
    bool xcpLost = !(xcp == VdfXcpBlock());
    if (id > v3(29)) {
        ar.int32(xcp.addressOffset);
        for (std::uint32_t& t : xcp.timeouts)
            ar.uint32(t);
        ar.bytes(xcp.can.data(), xcp.can.size());
        ar.bytes(xcp.tcp.data(), xcp.tcp.size());
        ar.bytes(xcp.udp.data(), xcp.udp.size());
    } else if (report) {
        for (const auto& item : regions_)
            if (const Region* region = item->asRegion();
                region && region->xcpMapping() != Region::XcpMapping{})
                xcpLost = true;
        reportLost(ar, xcpLost, "XCP settings cannot be stored in Vdf file versions < 3.30");
    }

    // ---- The fixed objects ----
    std::uint32_t registerCount = kRegisterCount;
    ar.uint32(registerCount);
    if (registerCount > std::uint32_t(kRegisterCount))
        VdfArchive::corrupted();
    for (std::uint32_t i = 0; i < registerCount; ++i)
        registers_[i]->serializeRecord(ar);
    security_.serialize(ar);
    logBuffer_->serializeRecord(ar);

    // ---- The sections of items ----
    transferSection(
        ar, regionCount(), 40, 0, [&] { return createRegion(); },
        [&](std::uint32_t i) { return regionAt(i); });
    if (id >= v3(16)) {
        profiles_.readWriteProfiles(ar, this);
    } else if (report) {
        reportLost(ar, profileCount() > 0, "Profiles cannot be stored in Vdf file versions < 3.16");
    }
    if (id >= v3(22)) {
        categories_.readWriteCategories(ar, this);
    } else if (report) {
        reportLost(ar, categoryCount() > 0,
                   "Categories cannot be stored in Vdf file versions < 3.22");
    }
    if (fixed) {
        serializeFixedLayoutSections(ar);
    } else {
        transferSection(
            ar, enumerationCount(), 4, 0, [&] { return createEnumeration(); },
            [&](std::uint32_t i) { return enumerationAt(i); });
        transferSection(
            ar, userScalarCount(), 4, 0, [&] { return createUserScalar(); },
            [&](std::uint32_t i) { return userScalarAt(i); });
        transferSection(
            ar, parameterCount(), 40, kLegacyRecordSize, [&] { return createParameter(); },
            [&](std::uint32_t i) { return parameterAt(i); });
        transferSection(
            ar, optionCount(), 40, kLegacyRecordSize, [&] { return createOption(); },
            [&](std::uint32_t i) { return optionAt(i); });
        if (loading)
            beginLoadingTables();
        try {
            transferSection(
                ar, tableCount(), 40, kLegacyRecordSize,
                [&] {
                    noteLoadedTable();
                    return createTable();
                },
                [&](std::uint32_t i) { return tableAt(i); });
        } catch (...) {
            endLoadingTables();
            throw;
        }
        endLoadingTables();
        transferSection(
            ar, mapCount(), 40, kLegacyRecordSize, [&] { return createMap(); },
            [&](std::uint32_t i) { return mapAt(i); });
    }
    transferSection(
        ar, ecuStringCount(), 40, kLegacyRecordSize, [&] { return createEcuString(); },
        [&](std::uint32_t i) { return ecuStringAt(i); });
    transferSection(
        ar, parameterTableCount(), 6, 0, [&] { return createParameterTable(); },
        [&](std::uint32_t i) { return parameterTableAt(i); });
    bool hasStream = dataStream_ != nullptr;
    ar.flag(hasStream);
    if (hasStream) {
        DataStream* stream = loading ? createDataStream() : dataStream_.get();
        ar.beginRecord();
        ar.setLegacyRecordSize(kLegacyRecordSize);
        stream->serializeRecord(ar);
        ar.setLegacyRecordSize(0);
    }
    transferSection(
        ar, logMapCount(), 40, kLegacyRecordSize, [&] { return createLogMap(); },
        [&](std::uint32_t i) { return logMapAt(i); });

    if (!loading)
        return;
    endianMode_ = endian >= 2 && endian <= 4 ? EndianMode(endian) : EndianMode::LittleEndian;
    isChannelsOnly = flags & kFlagChannelsOnly;
    isFirmwareOnly = flags & kFlagFirmwareOnly;
    isFromA2l = flags & kFlagFromA2l;
    noDefaultValues = flags & kFlagNoDefaultValues;
    newModifiers = flags & kFlagNewModifiers;
    restrictedToIsp = flags & kFlagRestrictedToIsp;
    writeMode = std::uint32_t(writeFlag) + 1;
    fileVersion_ = current ? vdfversion::kLatest : id;
    fileHasFixedLayout_ = fixed;
    EcuIdentity identity;
    if (!identityJson.empty())
        identity = EcuIdentity::fromJson(identityJson);
    if (identity.empty())
        identity = EcuIdentity::legacy(name_, versionText);
    setIdentity(identity);
    if (!identity.stringValue("Version") || identity.version().empty())
        setVersion(versionText);
}

void Vdf::serializeFixedLayoutSections(VdfArchive& ar)
{
    // Enumerations: the name in 20 bytes, then the oldest record.
    std::uint32_t n = std::uint32_t(enumerationCount());
    ar.count(n, kOldestEnumerationSize);
    for (std::uint32_t i = 0; i < n; ++i) {
        Enumeration* e = ar.loading() ? createEnumeration() : enumerationAt(i);
        ar.beginRecord();
        korr::String name = e->name();
        ar.fixedText(name, 20);
        if (ar.loading())
            e->setName(name);
        e->serializeOldestRecord(ar);
    }
    n = std::uint32_t(userScalarCount());
    ar.count(n, kOldestUserScalarSize);
    for (std::uint32_t i = 0; i < n; ++i) {
        UserScalar* u = ar.loading() ? createUserScalar() : userScalarAt(i);
        ar.beginRecord();
        u->serializeOldestRecord(ar);
    }
    transferFixedSection(
        ar, parameterCount(), [&] { return createParameter(); },
        [&](std::uint32_t i) { return parameterAt(i); });
    transferFixedSection(
        ar, optionCount(), [&] { return createOption(); },
        [&](std::uint32_t i) { return optionAt(i); });
    transferFixedSection(
        ar, tableCount(), [&] { return createTable(); },
        [&](std::uint32_t i) { return tableAt(i); });
    transferFixedSection(
        ar, mapCount(), [&] { return createMap(); }, [&](std::uint32_t i) { return mapAt(i); });
}

bool Vdf::save(VdfArchive& writer)
{
    if (writer.loading() || !vdfHeaderText(writer.version()) || writer.version() >= kCurrent)
        return false;
    writer.writeHeader();
    if (writer.version() >= vdfversion::kFirstSigned)
        writer.zeroFill(VdfArchive::kSignatureSize);
    serialize(writer);
    return true;
}

void Vdf::finishLoading()
{
    for (EcuItemCollection* collection :
         {&parameters_, &options_, &tables_, &maps_, &ecuStrings_, &userScalars_, &enumerations_,
          &parameterTables_, &profiles_, &logMaps_, &categories_, &regions_})
        collection->markStale();
    for (const auto& item : categories_)
        if (Category* category = item->asCategory())
            category->setParent(category->parentIndex());
    for (const auto& item : parameterTables_)
        if (ParameterTable* table = item->asParameterTable())
            table->setParameters(table->parameterIndices());
    objectsChanged();
    forEachItem([](VdfItem& item) { item.refresh(); });
    linkAxes();
}

void Vdf::beginLoadingTables()
{
    loadingAxisSources_.reset();
    // Only a fresh definition: then the tables are the only items with axes
    // so far (the fixed objects have none).
    if (walkWhileLoading_ == 0 && tables_.count() == 0 && maps_.count() == 0 &&
        parameterTables_.count() == 0 && logMaps_.count() == 0 && !dataStream_)
        loadingAxisSources_ = std::make_unique<LoadingAxisSources>();
}

void Vdf::noteLoadedTable()
{
    LoadingAxisSources* sources = loadingAxisSources_.get();
    if (!sources)
        return;
    for (; sources->noted < tables_.count(); ++sources->noted) {
        const Table* table = tableAt(std::int64_t(sources->noted));
        const Axis& axis = table->xAxis();
        if (!axis.isIndirect() || !axis.vdf())
            continue;
        if (axis.indirectTableOption() >= 0)
            sources->throughOption = true;
        else
            sources->tables.insert(axis.channelIndex());
    }
}

void Vdf::endLoadingTables()
{
    loadingAxisSources_.reset();
}

std::optional<bool> Vdf::loadingAxisUse(const Table& table) const
{
    const LoadingAxisSources* sources = loadingAxisSources_.get();
    // The table asking is the one loading: the last one, not yet noted.
    if (!sources || sources->throughOption || tables_.count() != sources->noted + 1 ||
        tableAt(std::int64_t(sources->noted)) != &table)
        return std::nullopt;
    return sources->tables.count(std::int32_t(sources->noted)) != 0;
}

bool Vdf::isAxisSourceTable(const Table& table) const
{
    if (!axisSourceTables_) {
        auto sources = std::make_unique<std::unordered_set<const Table*>>();
        forEachItem([&sources](VdfItem& item) {
            for (int i = 0; i < item.axisCount(); ++i) {
                MetaObject* a = item.axis(i);
                const Axis* axis = a ? a->asAxis() : nullptr;
                if (!axis)
                    continue;
                axis->forEachSourceTable([axis, &sources](Table& source) {
                    // A table's own axis does not make it an axis table.
                    if (&source.xAxis() != axis)
                        sources->insert(&source);
                });
            }
        });
        axisSourceTables_ = std::move(sources);
    }
    return axisSourceTables_->count(&table) != 0;
}

void Vdf::linkAxes()
{
    dropAxisSourceTables();
    for (const auto& item : tables_)
        if (const Table* table = item->asTable())
            table->setUsedAsAxisTable(false);
    forEachItem([this](VdfItem& item) {
        for (int i = 0; i < item.axisCount(); ++i) {
            MetaObject* a = item.axis(i);
            Axis* axis = a ? a->asAxis() : nullptr;
            if (!axis)
                continue;
            axis->setVdf(this);
            axis->forEachSourceTable([axis](Table& table) {
                // A table's own axis does not make it an axis table.
                if (&table.xAxis() != axis)
                    table.setUsedAsAxisTable(true);
            });
        }
    });
}

// ---------------------------------------------------------------------------

namespace {

void skipDigestSlot(VdfArchive& ar)
{
    if (ar.version() >= vdfversion::kFirstSigned)
        ar.zeroFill(VdfArchive::kSignatureSize);
}

std::unique_ptr<Vdf> readDefinition(VdfArchive& ar)
{
    auto vdf = std::make_unique<Vdf>();
    vdf->serialize(ar);
    checkRegionSizes(*vdf);
    vdf->finishLoading();
    return vdf;
}

// Files from this size on are read while another thread checks their
// digest, which takes about a sixth of the time of reading the definition;
// smaller ones are checked first, where the thread would cost more than it
// saves.
constexpr std::size_t kCheckBesideReadingBytes = std::size_t(1) << 20;

// The header, the digest slot and the definition. What is read is kept only
// when the digest matches: when it does not, the signature error is raised
// whatever the reading gave, as when the check comes first.
std::unique_ptr<Vdf> readCheckedDefinition(VdfArchive& ar)
{
    if (ar.size() < kCheckBesideReadingBytes) {
        ar.readHeader();
        skipDigestSlot(ar);
        return readDefinition(ar);
    }
    ar.readHeaderUnchecked();
    std::future<bool> matches;
    if (ar.checksSignature()) {
        const std::uint8_t* data = ar.data();
        const std::size_t size = ar.size();
        try {
            matches = std::async(std::launch::async,
                                 [data, size] { return VdfArchive::signatureMatches(data, size); });
        } catch (const std::system_error&) {
            ar.verifySignature();
        }
    }
    std::unique_ptr<Vdf> vdf;
    std::exception_ptr failure;
    try {
        skipDigestSlot(ar);
        vdf = readDefinition(ar);
    } catch (...) {
        failure = std::current_exception();
    }
    if (matches.valid() && !matches.get())
        throw VdfArchiveSignatureException();
    if (failure)
        std::rethrow_exception(failure);
    return vdf;
}

VdfBytes writeDefinition(const Vdf& vdf, std::int32_t version, std::vector<korr::String>* reports,
                         bool reportDowngrade, bool fixedLayout = false)
{
    VdfArchive ar(version);
    ar.setReportDowngrade(reportDowngrade);
    if (reports)
        ar.warnings().connect([reports](const korr::String& text) { reports->push_back(text); });
    // Records take some 100 to 250 bytes each.
    ar.reserve(4096 + std::size_t(vdf.valueObjectCount()) * 256);
    ar.writeHeader();
    skipDigestSlot(ar);
    const_cast<Vdf&>(vdf).serialize(ar, fixedLayout);
    ar.sign();
    return VdfBytes(ar.data(), ar.data() + ar.size());
}

} // namespace

std::unique_ptr<Vdf> loadVdfBytes(const std::uint8_t* data, std::size_t size, std::int32_t mode)
{
    VdfArchive ar;
    ar.resetForReading(data, size, mode);
    return readCheckedDefinition(ar);
}

std::unique_ptr<Vdf> loadVdfFile(const korr::String& path, std::int32_t mode)
{
    VdfArchive ar(path, mode | VdfArchive::kReading);
    std::unique_ptr<Vdf> vdf = readCheckedDefinition(ar);
    vdf->setFilePath(path);
    return vdf;
}

VdfBytes vdfFileBytes(const Vdf& vdf, std::int32_t version, std::vector<korr::String>* reports,
                      bool reportDowngrade)
{
    if (!vdfHeaderText(version) || version >= kCurrent)
        throw VdfArchiveVersionNotSupportedException(
            korr::String::fromUtf8(vdfVersionNumber(version)));
    return writeDefinition(vdf, version, reports, reportDowngrade);
}

std::vector<korr::String> saveVdfFile(const Vdf& vdf, const korr::String& path,
                                      std::int32_t version, bool reportDowngrade)
{
    if (!vdfHeaderText(version) || version >= kCurrent)
        throw VdfArchiveVersionNotSupportedException(
            korr::String::fromUtf8(vdfVersionNumber(version)));
    std::vector<korr::String> reports;
    VdfArchive ar(version);
    ar.setReportDowngrade(reportDowngrade);
    ar.warnings().connect([&reports](const korr::String& text) { reports.push_back(text); });
    ar.reserve(4096 + std::size_t(vdf.valueObjectCount()) * 256);
    ar.writeHeader();
    skipDigestSlot(ar);
    const_cast<Vdf&>(vdf).serialize(ar);
    ar.save(path);
    return reports;
}

VdfBytes vdfFixedLayoutBytes(const Vdf& vdf, std::vector<korr::String>* reports,
                             bool reportDowngrade)
{
    return writeDefinition(vdf, kFixedLayoutVersion, reports, reportDowngrade, true);
}

std::vector<korr::String> saveVdfFixedLayoutFile(const Vdf& vdf, const korr::String& path,
                                                 bool reportDowngrade)
{
    std::vector<korr::String> reports;
    VdfArchive ar(kFixedLayoutVersion);
    ar.setReportDowngrade(reportDowngrade);
    ar.warnings().connect([&reports](const korr::String& text) { reports.push_back(text); });
    ar.reserve(4096 + std::size_t(vdf.valueObjectCount()) * 128);
    ar.writeHeader();
    const_cast<Vdf&>(vdf).serialize(ar, true);
    ar.save(path);
    return reports;
}

VdfBytes vdfImageBytes(const Vdf& vdf)
{
    return writeDefinition(vdf, kCurrent, nullptr, false);
}

std::unique_ptr<Vdf> loadVdfImage(const std::uint8_t* data, std::size_t size, std::int32_t mode)
{
    VdfArchive ar;
    ar.resetForReading(data, size, mode);
    const std::string expected = *vdfHeaderText(kCurrent);
    if (size < VdfArchive::kHeaderSize ||
        std::memcmp(data, expected.data(), expected.size()) != 0) {
        const std::size_t shown = std::min<std::size_t>(size, 19);
        throw VdfArchiveVersionNotSupportedException(vdfHeaderString(data, shown));
    }
    ar.setVersion(kCurrent);
    ar.verifySignature();
    ar.setPosition(VdfArchive::kHeaderSize);
    skipDigestSlot(ar);
    return readDefinition(ar);
}

EcuIdentity readVdfFileIdentity(const korr::String& path)
{
    try {
        return loadVdfFile(path)->identity();
    } catch (const korr::Exception&) {
        return EcuIdentity();
    }
}

} // namespace vellora
