#include "ecu/calibration/CalibrationFileIO.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/AttributeXmlWriter.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "platform/zephrin5/Zephrin5.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

namespace vellora {

using namespace calfile;

namespace calfile_io {

ZP5_Item* appendItem(ZP5_Item* parent, std::uint16_t tid)
{
    if (ZP5_appendItems(parent, tid, 1) != ZP5_OK)
        throw korr::Exception(korr::String(ZP5_lastErrorString(ZP5_getItemSession(parent))));
    return ZP5_getItem(parent, tid, ZP5_getItemCount(parent, tid) - 1);
}

void check(ZP5_Item* item, int result)
{
    if (result != ZP5_OK)
        throw korr::Exception(korr::String(ZP5_lastErrorString(ZP5_getItemSession(item))));
}

void putText(ZP5_Item* item, std::uint16_t vid, const korr::String& text)
{
    const std::u16string units = text.toUtf16();
    check(item, ZP5_setUtf16(item, vid, units.c_str()));
}

void putUInt32(ZP5_Item* item, std::uint16_t vid, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                   std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    check(item, ZP5_setValue(item, vid, bytes, 4));
}

void putData(ZP5_Item* item, const void* data, std::size_t size)
{
    static const std::uint8_t none = 0;
    ZP5_DataSource source{};
    source.kind = ZP5_DATA_MEMORY;
    source.size = size;
    source.data = size ? data : &none;
    check(item, ZP5_insertData(item, &source, 0, size));
}

void storeUInt32LE(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

// The low five bits of each state byte, eight bytes at a time.
void maskStates(const std::uint8_t* states, std::uint8_t* out, std::size_t size)
{
    constexpr std::uint64_t kLowFiveBits = 0x1F1F1F1F1F1F1F1Full;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, states + i, 8);
        word &= kLowFiveBits;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < size; ++i)
        out[i] = states[i] & 0x1F;
}

std::uint32_t getUInt32LE(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The length of the item's data block when its declared size (1066) equals
// the size of the stored bytes; -1 otherwise (also for no item).
std::int64_t checkedDataLength(ZP5_Item* item)
{
    const std::int64_t declared = CalibrationFile::declaredDataSize(item);
    if (declared < 0 || std::uint64_t(declared) != ZP5_getValueSize(item, VID_DATA))
        return -1;
    return declared;
}

// Reads `size` bytes of the item's data block from `offset` straight into
// `out`; false when fewer came. Region blocks are read this way, without a
// copy of the whole block in between.
bool readDataRange(ZP5_Item* item, std::uint64_t offset, void* out, std::uint64_t size)
{
    if (size == 0)
        return true;
    ZP5_Value* value = ZP5_valueHandle(item, VID_DATA);
    return value && ZP5_readValue(ZP5_getItemSession(item), value, offset, out, size) == size;
}

// An address range of the region mapping: [start, end) of one extension.
struct Span
{
    std::uint16_t extension = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

std::uint64_t fullAddress(std::uint16_t extension, std::uint64_t address)
{
    return std::uint64_t(extension) << 48 | address;
}

// Takes [start, end) of the extension out of every span of the list.
void removeSpan(std::vector<Span>& list, std::uint16_t extension, std::uint64_t start,
                std::uint64_t end)
{
    std::vector<Span> kept;
    for (const Span& span : list) {
        if (span.extension != extension || span.end <= start || end <= span.start) {
            kept.push_back(span);
            continue;
        }
        if (span.start < start)
            kept.push_back({span.extension, span.start, start});
        if (end < span.end)
            kept.push_back({span.extension, end, span.end});
    }
    list = std::move(kept);
}

korr::String hexAddress(std::uint16_t extension, std::uint64_t address)
{
    const std::uint64_t value = fullAddress(extension, address);
    int digits = 2;
    if (extension != 0)
        digits = 16;
    else if (value > 0xFFFF)
        digits = 8;
    else if (value >= 256)
        digits = 4;
    char text[32];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return korr::String(text);
}

bool readNotes(ZP5_Item* root, korr::String& notes)
{
    ZP5_Item* item = CalibrationFile::itemAt(root, TID_NOTES, 0);
    if (!CalibrationFile::isValid(item))
        return false;
    ZP5_Item* block = CalibrationFile::itemAt(item, TID_DATA, 0);
    if (!CalibrationFile::isValid(block))
        block = item;
    std::vector<std::uint8_t> bytes;
    if (!CalibrationFile::checkedDataBlock(block, bytes))
        return false;
    if (const auto nul = std::find(bytes.begin(), bytes.end(), 0); nul != bytes.end())
        bytes.erase(nul, bytes.end());
    std::uint8_t utf8 = 0;
    const bool isUtf8 = ZP5_getValue(item, VID_NOTES_UTF8, &utf8, 1) == 1 && utf8 != 0;
    if (isUtf8) {
        notes = korr::String::fromUtf8(bytes);
    } else {
        // Narrow text of the system code page: Latin-1 here.
        std::u16string units(bytes.begin(), bytes.end());
        notes = korr::String::fromUtf16(units.data(), units.size());
    }
    return true;
}

} // namespace calfile_io

using namespace calfile_io;

std::uint8_t targetTypeByte(std::uint32_t typeCode)
{
    switch (typeCode) {
    case 1: return 11;
    case 2: return 7;
    case 3: return 24;
    case 4: return 3;
    case 8: return 20;
    case 17: return 35;
    case 34: return 27;
    case 35: return 28;
    case 36: return 29;
    case 68: return 1;
    case 72: return 0;
    case 129: return 10;
    case 130: return 9;
    case 131: return 26;
    case 132: return 5;
    case 136: return 22;
    default: return 255;
    }
}

std::uint8_t assumedTargetTypeByte(std::uint32_t typeCode)
{
    return (typeCode & 0x80) ? 9 : 7;
}

// ---- Save ----

bool Calibration::writeTo(Zephrin5::Session& session, std::vector<korr::String>& warnings)
{
    updateChecksums();
    session.reset();
    ZP5_Item* root = ZP5_getRoot(session.handle());
    const CalibrationWriterStrings& program = programStrings();
    putText(root, VID_PROGRAM_VERSION, program.version);
    putText(root, VID_PRODUCT, program.product);
    putText(root, VID_VENDOR, program.vendor);
    putText(root, VID_FILE_KIND, korr::String(aspect_ ? "aspect" : "cal"));

    ZP5_Item* identity =
        appendItem(root, program.vendor == korr::String("JEV") ? TID_IDENTITY_ALT : TID_IDENTITY);
    const std::string json = vdf_->identity().empty() ? std::string() : vdf_->identity().toJson();
    check(identity, ZP5_setUtf8(identity, VID_TEXT, json.c_str()));
    const std::string name = vdf_->name().toUtf8().substr(0, 8);
    check(identity, ZP5_setUtf8(identity, VID_NAME, name.c_str()));
    std::string version = vdf_->version().toUtf8().substr(0, 5);
    version.resize(5, '\0');
    check(identity, ZP5_setValue(identity, VID_VERSION, version.data(), 5));

    if (aspect_)
        aspect_->writeRecord(appendItem(root, TID_ASPECT));
    if (!layout_.empty()) {
        const std::string text = layout_.toUtf8();
        putData(appendItem(root, TID_ASPECT_TEXT), text.data(), text.size());
    }

    // One buffer for the masked states of every region.
    std::vector<std::uint8_t> masked;
    for (const Block& block : blocks_) {
        if (!block.dataRegion)
            continue;
        const Region* region = vdf_->regionAt(block.region);
        ZP5_Item* item = appendItem(root, TID_REGION);
        putText(item, VID_NAME, region ? region->name() : korr::String());
        putUInt32(item, VID_ADDRESS, block.start);
        putUInt32(item, VID_ADDRESS_EXT, block.page);
        putUInt32(item, VID_SIZE, std::uint32_t(block.data.size()));
        putData(appendItem(item, TID_DATA), block.data.data(), block.data.size());
        masked.resize(block.states.size());
        maskStates(block.states.data(), masked.data(), masked.size());
        putData(appendItem(item, TID_STATE), masked.data(), masked.size());
        putData(appendItem(item, TID_STATE_FULL), block.states.data(), block.states.size());
    }

    if (!description_.empty())
        putText(appendItem(root, TID_DESCRIPTION), VID_TEXT, description_);

    writeLogMaps(root, warnings);

    if (!notes_.empty()) {
        ZP5_Item* notes = appendItem(root, TID_NOTES);
        const std::uint8_t utf8 = 1;
        check(notes, ZP5_setValue(notes, VID_NOTES_UTF8, &utf8, 1));
        const std::string text = notes_.toUtf8();
        putData(notes, text.c_str(), text.size() + 1);
    }

    if (!targets_.empty()) {
        check(root, ZP5_appendItems(root, TID_TARGET_ENTRY, std::uint32_t(targets_.size())));
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            ZP5_Item* entry = ZP5_getItem(root, TID_TARGET_ENTRY, std::uint32_t(i));
            putText(entry, VID_NAME, targets_[i].first);
            putText(entry, VID_VALUE, targets_[i].second);
        }
    }
    for (const auto& [key, value] : settings_) {
        ZP5_Item* setting = appendItem(root, TID_FILE_SETTING);
        putText(setting, VID_NAME, key);
        putText(setting, VID_VALUE, value.toString());
    }
    for (const CalibrationConstant& constant : constants_) {
        ZP5_Item* item = appendItem(root, TID_SYSTEM_CONSTANT);
        putText(item, VID_CONSTANT_NAME, constant.name());
        check(item, ZP5_setUtf8(item, VID_CONSTANT_TYPE, constant.typeText().c_str()));
        putData(item, constant.bytes().data(), constant.bytes().size());
    }
    return true;
}

void Calibration::writeLogMaps(ZP5_Item* root, std::vector<korr::String>& warnings)
{
    if (logMaps_.empty())
        return;
    // The definition's log maps in order, then the user log maps with a store.
    std::vector<const LogMap*> order;
    for (int i = 0; i < vdf_->logMapCount(); ++i)
        if (const LogMap* logMap = vdf_->logMapAt(i))
            order.push_back(logMap);
    for (const auto& user : userLogMaps_)
        if (logMaps_.count(user.get()))
            order.push_back(user.get());
    if (order.size() > 65535)
        throw std::overflow_error("numeric overflow: more than 65535 log maps");
    // The definition texts go straight into one buffer of UTF-16 units; a
    // log map that serialises into more than elements and attributes takes
    // the XML archive.
    AttributeXmlWriter writer;
    std::vector<std::uint8_t> cells;
    std::vector<std::uint8_t> mod;
    for (const LogMap* logMap : order) {
        const LogMapStore& store = storeFor(*logMap);
        ZP5_Item* item = appendItem(root, TID_LOGMAP);
        putText(item, VID_NAME, logMap->name());
        try {
            writer.reset();
            if (writer.beginElement(L"logmap")) {
                const_cast<LogMap*>(logMap)->serialize(static_cast<korr::Archive&>(writer));
                writer.endElement();
            }
            if (!writer.unsupported()) {
                check(item, ZP5_setUtf16(item, VID_TEXT, writer.text().c_str()));
            } else {
                korr::ArchiveXml archive(korr::ArchiveWrite);
                if (archive.beginElement(L"logmap")) {
                    const_cast<LogMap*>(logMap)->serialize(static_cast<korr::Archive&>(archive));
                    archive.endElement();
                }
                korr::String text;
                archive.writeToString(text, false);
                if (!text.empty())
                    putText(item, VID_TEXT, text);
            }
        } catch (const korr::Exception& error) {
            warnings.push_back(error.message());
        } catch (const std::exception& error) {
            warnings.push_back(korr::String::fromUtf8(error.what()));
        }
        if (!store.cells.empty()) {
            cells.resize(store.cells.size() * 8);
            std::uint8_t* cell = cells.data();
            for (const auto& [value, weight] : store.cells) {
                std::uint32_t bits = 0;
                std::memcpy(&bits, &value, 4);
                storeUInt32LE(cell, bits);
                // The file keeps whole readings: a fraction gathered live
                // is dropped.
                const std::int32_t count =
                    weight > -2147483520.0f && weight < 2147483520.0f ? std::int32_t(weight) : 0;
                storeUInt32LE(cell + 4, std::uint32_t(count));
                cell += 8;
            }
            putData(appendItem(item, TID_DATA), cells.data(), cells.size());
            putData(appendItem(item, TID_STATE), store.states.data(), store.states.size());
        }
        // The calibration keeps targets for every log map not mapped onto
        // another object.
        if (!store.mapped && !store.target.empty()) {
            ZP5_Item* target = appendItem(item, TID_LOGMAP_TARGET);
            ZP5_Item* data = appendItem(target, TID_DATA);
            putData(data, store.target.data(), store.target.size());
            const std::uint8_t type = targetTypeByte(store.targetType);
            check(data, ZP5_setValue(data, VID_TARGET_TYPE, &type, 1));
            mod.resize(store.mod.size() * 4);
            for (std::size_t c = 0; c < store.mod.size(); ++c)
                storeUInt32LE(mod.data() + c * 4, std::uint32_t(store.mod[c]));
            putData(appendItem(target, TID_STATE), mod.data(), mod.size());
        }
    }
}

int Calibration::saveToPath(const korr::String& path, std::vector<korr::String>& warnings)
{
    namespace fs = std::filesystem;
    try {
        const fs::path target(path.toUtf8());
        std::error_code error;
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        if (!fs::is_directory(folder, error))
            return 5;
        const fs::file_status status = fs::status(target, error);
        if (fs::exists(status) && fs::is_regular_file(status) &&
            (status.permissions() &
             (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
                fs::perms::none)
            return 3;
        Zephrin5::Session session;
        if (!writeTo(session, warnings))
            return 4;
        // The store writes a new file beside the target, flushes it and
        // renames it over the target.
        if (session.save(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
            return 4;
        return 0;
    } catch (...) {
        return 4;
    }
}

int Calibration::saveToBuffer(std::vector<std::uint8_t>& bytes,
                              std::vector<korr::String>& warnings)
{
    try {
        Zephrin5::Session session;
        if (!writeTo(session, warnings))
            return 4;
        return session.saveToMemory(bytes) ? 0 : 4;
    } catch (...) {
        return 4;
    }
}

// ---- Load ----

bool Calibration::checkContainer(CalibrationFile& file) const
{
    if (file.isXml())
        throw BadCalibration(
            korr::String(korr::translate("This file does not appear to be a %0 calibration file"))
                .arg(programStrings().product));
    return file.root() != nullptr;
}

bool Calibration::load(CalibrationFile& file, std::vector<korr::String>& warnings)
{
    if (!checkContainer(file))
        return false;
    ZP5_Item* root = file.root();
    writerStrings_.product = CalibrationFile::utf16Value(root, VID_PRODUCT);
    writerStrings_.version = CalibrationFile::utf16Value(root, VID_PROGRAM_VERSION);
    writerStrings_.vendor = CalibrationFile::utf16Value(root, VID_VENDOR);

    if (aspect_) {
        if (ZP5_Item* record = CalibrationFile::itemAt(root, TID_ASPECT, 0);
            CalibrationFile::isValid(record))
            aspect_->readRecord(record);
    }
    if (ZP5_Item* text = CalibrationFile::itemAt(root, TID_ASPECT_TEXT, 0);
        CalibrationFile::isValid(text) && CalibrationFile::declaredDataSize(text) > 0) {
        std::vector<std::uint8_t> bytes;
        if (CalibrationFile::checkedDataBlock(text, bytes))
            layout_ = korr::String::fromUtf8(bytes);
    }

    loadRegions(root, warnings, RegionParts::All);

    description_.clear();
    if (ZP5_Item* description = CalibrationFile::itemAt(root, TID_DESCRIPTION, 0);
        CalibrationFile::isValid(description))
        description_ = CalibrationFile::utf16Value(description, VID_TEXT);

    loadLogMaps(root, warnings);

    readNotes(root, notes_);

    const std::uint32_t entries = CalibrationFile::itemCount(root, TID_TARGET_ENTRY);
    for (std::uint32_t i = 0; i < entries; ++i) {
        ZP5_Item* entry = CalibrationFile::itemAt(root, TID_TARGET_ENTRY, i);
        if (CalibrationFile::isValid(entry))
            setTarget(CalibrationFile::utf16Value(entry, VID_NAME),
                      CalibrationFile::utf16Value(entry, VID_VALUE));
    }
    const std::uint32_t settings = CalibrationFile::itemCount(root, TID_FILE_SETTING);
    for (std::uint32_t i = 0; i < settings; ++i) {
        ZP5_Item* setting = CalibrationFile::itemAt(root, TID_FILE_SETTING, i);
        if (!CalibrationFile::isValid(setting))
            continue;
        const korr::String key = CalibrationFile::utf16Value(setting, VID_NAME);
        if (!key.empty())
            settings_[key] = korr::Variant(CalibrationFile::utf16Value(setting, VID_VALUE));
    }
    constants_.clear();
    const std::uint32_t constants = CalibrationFile::itemCount(root, TID_SYSTEM_CONSTANT);
    for (std::uint32_t i = 0; i < constants; ++i) {
        ZP5_Item* item = CalibrationFile::itemAt(root, TID_SYSTEM_CONSTANT, i);
        std::vector<std::uint8_t> bytes;
        if (!CalibrationFile::isValid(item) || !CalibrationFile::checkedDataBlock(item, bytes))
            continue;
        constants_.emplace_back(std::move(bytes), CalibrationFile::utf16Value(item, VID_CONSTANT_NAME),
                                CalibrationFile::utf8Value(item, VID_CONSTANT_TYPE));
    }
    rebuildExtension();
    filePath_ = file.path();

    dataHash_.clear();
    ++changeCount_;
    const std::vector<ChangeDetail> none;
    calChanged(none);
    changed(none);
    return true;
}

bool Calibration::loadRegionData(CalibrationFile& file, std::vector<korr::String>& warnings)
{
    if (!checkContainer(file))
        return false;
    for (Block& block : blocks_)
        std::fill(block.data.begin(), block.data.end(), std::uint8_t(0));
    loadRegions(file.root(), warnings, RegionParts::DataOnly);
    dataHash_.clear();
    ++changeCount_;
    return true;
}

void Calibration::loadRegions(ZP5_Item* root, std::vector<korr::String>& warnings,
                              RegionParts parts)
{
    bool allAddressed = true;
    const std::uint32_t regionItems = CalibrationFile::itemCount(root, TID_REGION);
    for (std::uint32_t i = 0; i < regionItems; ++i) {
        ZP5_Item* item = CalibrationFile::itemAt(root, TID_REGION, i);
        if (CalibrationFile::isValid(item) && ZP5_valueHandle(item, VID_ADDRESS) == nullptr)
            allAddressed = false;
    }
    if (allAddressed)
        loadRegionsByAddress(root, warnings, parts);
    else
        loadRegionsByName(root, warnings, parts);
}

void Calibration::loadRegionsByAddress(ZP5_Item* root, std::vector<korr::String>& warnings,
                                       RegionParts parts)
{
    const bool all = parts == RegionParts::All;
    std::vector<Span> wanted;
    std::vector<Span> found;
    for (const Block& block : blocks_)
        if (block.dataRegion)
            wanted.push_back({block.page, block.start, std::uint64_t(block.start) + block.size});

    const std::uint32_t count = CalibrationFile::itemCount(root, TID_REGION);
    for (std::uint32_t i = 0; i < count; ++i) {
        ZP5_Item* item = CalibrationFile::itemAt(root, TID_REGION, i);
        if (!CalibrationFile::isValid(item))
            continue;
        const std::uint64_t start = CalibrationFile::uint32Value(item, VID_ADDRESS, 0);
        const std::uint16_t extension =
            std::uint16_t(CalibrationFile::uint32Value(item, VID_ADDRESS_EXT, 0) & 0xFFFF);
        ZP5_Item* dataItem = CalibrationFile::itemAt(item, TID_DATA, 0);
        const std::int64_t dataLength = checkedDataLength(dataItem);
        if (dataLength < 0)
            continue;
        ZP5_Item* stateItem = nullptr;
        if (all) {
            stateItem = CalibrationFile::itemAt(item, TID_STATE_FULL, 0);
            if (!CalibrationFile::isValid(stateItem))
                stateItem = CalibrationFile::itemAt(item, TID_STATE, 0);
        }
        const std::int64_t stateLength =
            CalibrationFile::isValid(stateItem) ? checkedDataLength(stateItem) : -1;
        const bool haveStates = stateLength >= 0;
        const std::uint64_t end = start + std::uint64_t(dataLength);
        if (end > start)
            found.push_back({extension, start, end});
        for (Block& block : blocks_) {
            if (!block.dataRegion || block.page != extension)
                continue;
            const std::uint64_t blockEnd = std::uint64_t(block.start) + block.size;
            const std::uint64_t from = std::max<std::uint64_t>(start, block.start);
            const std::uint64_t to = std::min(end, blockEnd);
            if (from >= to)
                continue;
            const Region* region = vdf_->regionAt(block.region);
            const korr::String name = region ? region->name() : korr::String();
            const std::uint64_t length = to - from;
            const std::uint64_t into = from - block.start;
            const std::uint64_t out = from - start;
            if (into + length > block.data.size()) {
                warnings.push_back(
                    korr::String(korr::translate("Region #%0 unexpected data overrun (program error)."))
                        .arg(name));
            } else if (readDataRange(dataItem, out, block.data.data() + into, length) &&
                       haveStates) {
                if (into + length > block.states.size() ||
                    out + length > std::uint64_t(stateLength) ||
                    !readDataRange(stateItem, out, block.states.data() + into, length))
                    warnings.push_back(
                        korr::String(korr::translate(
                                         "Region #%0 unexpected state overrun (program error)."))
                            .arg(name));
            }
            removeSpan(wanted, extension, from, to);
            removeSpan(found, extension, from, to);
        }
    }
    if (all)
        for (Block& block : blocks_)
            if (block.dataRegion)
                block.baseline = block.data;
    for (const Span& span : wanted)
        warnings.push_back(
            korr::String(korr::translate(
                             "Region data missing (uninitialized) for address range [x%0..x%1). %2 "
                             "bytes."))
                .arg(hexAddress(span.extension, span.start))
                .arg(hexAddress(span.extension, span.end))
                .arg(korr::String(std::to_string(span.end - span.start))));
    for (const Span& span : found)
        warnings.push_back(
            korr::String(korr::translate(
                             "Un-assigned (dropped) calibration data for address range [x%0..x%1). "
                             "%2 bytes."))
                .arg(hexAddress(span.extension, span.start))
                .arg(hexAddress(span.extension, span.end))
                .arg(korr::String(std::to_string(span.end - span.start))));
}

void Calibration::loadRegionsByName(ZP5_Item* root, std::vector<korr::String>& warnings,
                                    RegionParts parts)
{
    const bool all = parts == RegionParts::All;
    std::map<korr::String, std::size_t> byName;
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (const Region* region = vdf_->regionAt(std::int64_t(i)))
            byName.emplace(region->name(), i);

    // Reads one region item into block `index`; `named` picks the warning.
    const auto readRegion = [&](ZP5_Item* item, std::size_t index, bool named) {
        Block& block = blocks_[index];
        ZP5_Item* dataItem = CalibrationFile::itemAt(item, TID_DATA, 0);
        const std::int64_t dataLength = checkedDataLength(dataItem);
        if (dataLength < 0)
            return;
        if (std::uint64_t(dataLength) != block.data.size()) {
            const Region* region = vdf_->regionAt(std::int64_t(index));
            if (named)
                warnings.push_back(
                    korr::String(korr::translate(
                                     "Region #%0 (%1) size in calibration file does not match size "
                                     "defined in VDF."))
                        .arg(korr::String(std::to_string(index)))
                        .arg(region ? region->name() : korr::String()));
            else
                warnings.push_back(
                    korr::String(korr::translate(
                                     "Region #%0 size in calibration file does not match size "
                                     "defined in VDF."))
                        .arg(korr::String(std::to_string(index))));
        }
        const std::uint64_t length = std::min<std::uint64_t>(std::uint64_t(dataLength),
                                                             block.data.size());
        readDataRange(dataItem, 0, block.data.data(), length);
        if (!all)
            return;
        block.baseline = block.data;
        ZP5_Item* stateItem = CalibrationFile::itemAt(item, TID_STATE_FULL, 0);
        if (!CalibrationFile::isValid(stateItem))
            stateItem = CalibrationFile::itemAt(item, TID_STATE, 0);
        if (checkedDataLength(stateItem) == std::int64_t(block.states.size()))
            readDataRange(stateItem, 0, block.states.data(), block.states.size());
    };

    const std::uint32_t count = CalibrationFile::itemCount(root, TID_REGION);
    for (std::uint32_t i = 0; i < count; ++i) {
        ZP5_Item* item = CalibrationFile::itemAt(root, TID_REGION, i);
        if (!CalibrationFile::isValid(item))
            continue;
        const korr::String name = CalibrationFile::utf16Value(item, VID_NAME);
        std::size_t index = blocks_.size();
        if (const auto hit = byName.find(name); !name.empty() && hit != byName.end())
            index = hit->second;
        else if (i < blocks_.size())
            index = i;
        if (index >= blocks_.size()) {
            warnings.push_back(
                korr::String(korr::translate("Region not found in ECU definition: (%0)")).arg(name));
            continue;
        }
        if (!blocks_[index].data.empty())
            readRegion(item, index, true);
    }
    for (std::size_t i = 0; i < blocks_.size() && i < count; ++i) {
        if (blocks_[i].data.empty())
            continue;
        ZP5_Item* item = CalibrationFile::itemAt(root, TID_REGION, std::uint32_t(i));
        if (!CalibrationFile::isValid(item))
            continue;
        const korr::String fileName = CalibrationFile::utf16Value(item, VID_NAME);
        const Region* region = vdf_->regionAt(std::int64_t(i));
        const korr::String defName = region ? region->name() : korr::String();
        if (fileName != defName)
            warnings.push_back(korr::String(korr::translate("Region name mismatch (%0 vs %1)"))
                                   .arg(fileName)
                                   .arg(defName));
        if (blocks_[i].dataRegion)
            readRegion(item, i, false);
    }
}

void Calibration::loadLogMaps(ZP5_Item* root, std::vector<korr::String>& warnings)
{
    const std::uint32_t count = CalibrationFile::itemCount(root, TID_LOGMAP);
    for (std::uint32_t i = 0; i < count; ++i) {
        ZP5_Item* item = CalibrationFile::itemAt(root, TID_LOGMAP, i);
        if (!CalibrationFile::isValid(item))
            continue;
        const korr::String name = CalibrationFile::utf16Value(item, VID_NAME);
        const LogMap* logMap = nullptr;
        if (name.empty()) {
            if (std::int64_t(i) < vdf_->logMapCount())
                logMap = vdf_->logMapAt(i);
        } else {
            logMap = vdf_->findLogMap(name);
            if (!logMap)
                logMap = findUserLogMap(name);
            if (!logMap) {
                korr::String text = CalibrationFile::utf16Value(item, VID_TEXT);
                if (ZP5_valueHandle(item, VID_TEXT) == nullptr)
                    text = CalibrationFile::utf16Value(item, VID_VALUE);
                if (!text.empty()) {
                    try {
                        logMap = addUserLogMap(text);
                    } catch (const korr::Exception& error) {
                        warnings.push_back(error.message());
                    } catch (const std::exception& error) {
                        warnings.push_back(korr::String::fromUtf8(error.what()));
                    }
                }
            }
        }
        if (!logMap)
            continue;
        LogMapStore& store = storeFor(*logMap);
        const auto warn = [&](const char* text) {
            warnings.push_back(korr::String(korr::translate(text)).arg(name));
        };

        std::vector<std::uint8_t> bytes;
        if (!CalibrationFile::checkedDataBlock(CalibrationFile::itemAt(item, TID_DATA, 0), bytes) ||
            bytes.size() != store.cells.size() * 8) {
            warn("Log Map %0: Data size in calibration file does not match ECU definition file.");
            continue;
        }
        for (std::size_t c = 0; c < store.cells.size(); ++c) {
            const std::uint32_t bits = getUInt32LE(bytes.data() + c * 8);
            float value = 0;
            std::memcpy(&value, &bits, 4);
            store.cells[c] = {value, float(std::int32_t(getUInt32LE(bytes.data() + c * 8 + 4)))};
        }
        if (ZP5_Item* states = CalibrationFile::itemAt(item, TID_STATE, 0);
            CalibrationFile::isValid(states)) {
            if (!CalibrationFile::checkedDataBlock(states, bytes) ||
                bytes.size() != store.states.size()) {
                warn("Log Map %0: State size in calibration file does not match ECU definition "
                     "file.");
                continue;
            }
            store.states = bytes;
        }
        ZP5_Item* target = CalibrationFile::itemAt(item, TID_LOGMAP_TARGET, 0);
        if (store.mapped || store.target.empty() || !CalibrationFile::isValid(target))
            continue;
        ZP5_Item* targetData = CalibrationFile::itemAt(target, TID_DATA, 0);
        if (!CalibrationFile::checkedDataBlock(targetData, bytes) ||
            bytes.size() != store.target.size()) {
            warn("Log Map %0: Target size in calibration file does not match ECU definition file.");
            continue;
        }
        std::uint8_t type = 0;
        if (ZP5_getValue(targetData, VID_TARGET_TYPE, &type, 1) != 1)
            type = assumedTargetTypeByte(store.targetType);
        if (type != targetTypeByte(store.targetType)) {
            warn("Log Map %0: Data type in calibration file does not match ECU definition file.");
            continue;
        }
        store.target = bytes;
        if (ZP5_Item* mod = CalibrationFile::itemAt(target, TID_STATE, 0);
            CalibrationFile::isValid(mod)) {
            if (!CalibrationFile::checkedDataBlock(mod, bytes) ||
                bytes.size() != store.mod.size() * 4) {
                warn("Log Map %0: Mod map size in calibration file does not match ECU definition "
                     "file.");
                continue;
            }
            for (std::size_t c = 0; c < store.mod.size(); ++c)
                store.mod[c] = std::int32_t(getUInt32LE(bytes.data() + c * 4));
        }
    }
}

// ---- Free functions ----

namespace calfile_io {

// BadCalibration for an XML file; for a file of another identity
// IncorrectCalibration, or false with `tryOnly`.
bool matchesDefinition(const CalibrationFile& file, const Vdf& definition, bool tryOnly,
                       const EcuServicesPtr& services)
{
    if (file.isXml())
        throw BadCalibration(
            korr::String(korr::translate("This file does not appear to be a %0 calibration file"))
                .arg(servicesOrDefaults(services)->programStrings.product));
    const EcuIdentity fileIdentity =
        file.identities().empty() ? EcuIdentity() : file.identities().front();
    if (EcuIdentity::matches(fileIdentity, definition.identity()))
        return true;
    if (tryOnly)
        return false;
    throw IncorrectCalibration(
        korr::String(korr::translate("Incorrect Calibration: loading %0 for %1"))
            .arg(fileIdentity.displayNameOrUnknown())
            .arg(definition.identity().displayNameOrUnknown()));
}

// The calibration shares `shared` when given (an installed definition, which
// the loaded calibration can then be attached to), else holds a copy of the
// definition; it is made with the services.
std::unique_ptr<Calibration> loadMatching(CalibrationFile& file, const Vdf& definition,
                                          std::vector<korr::String>& warnings, bool tryOnly,
                                          const EcuServicesPtr& services,
                                          std::shared_ptr<Vdf> shared = nullptr)
{
    if (!matchesDefinition(file, definition, tryOnly, services))
        return nullptr;
    auto calibration = shared ? std::make_unique<Calibration>(std::move(shared), services)
                              : std::make_unique<Calibration>(definition, services);
    if (!calibration->load(file, warnings))
        throw BadCalibration(
            korr::String(korr::translate("Failed to load calibration: \"%1\"")).arg(file.path()));
    return calibration;
}

} // namespace calfile_io

using namespace calfile_io;

std::unique_ptr<Calibration> loadCalibrationFile(const korr::String& path, const Vdf& definition,
                                                 std::vector<korr::String>& warnings,
                                                 const EcuServicesPtr& services)
{
    CalibrationFile file;
    file.open(path);
    return loadMatching(file, definition, warnings, false, services);
}

std::unique_ptr<Calibration> tryLoadCalibrationFile(const korr::String& path, const Vdf& definition,
                                                    std::vector<korr::String>& warnings,
                                                    const EcuServicesPtr& services)
{
    CalibrationFile file;
    file.open(path);
    return loadMatching(file, definition, warnings, true, services);
}

std::unique_ptr<Calibration> loadCalibrationBuffer(const std::uint8_t* buffer, std::size_t length,
                                                   const Vdf& definition,
                                                   std::vector<korr::String>& warnings,
                                                   const EcuServicesPtr& services)
{
    CalibrationFile file;
    file.openBuffer(buffer, length);
    return loadMatching(file, definition, warnings, false, services);
}

std::unique_ptr<Calibration> loadCalibrationFileAnyDefinition(const korr::String& path,
                                                              std::shared_ptr<Vdf>& definition,
                                                              std::vector<korr::String>& warnings,
                                                              const EcuServicesPtr& services)
{
    CalibrationFile file;
    file.open(path);
    const EcuIdentity fileIdentity =
        file.identities().empty() ? EcuIdentity() : file.identities().front();
    if (!definition || !EcuIdentity::matches(fileIdentity, definition->identity())) {
        std::shared_ptr<Vdf> installed =
            findInstalledDefinition(*servicesOrDefaults(services), file.identities());
        if (!installed)
            return nullptr;
        definition = std::move(installed);
    }
    return loadMatching(file, *definition, warnings, false, services, definition);
}

std::unique_ptr<Calibration> loadCalibrationBufferAnyDefinition(const std::uint8_t* buffer,
                                                                std::size_t length,
                                                                std::vector<korr::String>& warnings,
                                                                const EcuServicesPtr& services)
{
    CalibrationFile file;
    file.openBuffer(buffer, length);
    const std::shared_ptr<Vdf> installed =
        findInstalledDefinition(*servicesOrDefaults(services), file.identities());
    if (!installed)
        return nullptr;
    return loadMatching(file, *installed, warnings, false, services, installed);
}

CalibrationDataReader::CalibrationDataReader(const Vdf& definition,
                                             const EcuServicesPtr& services)
    : calibration_(std::make_unique<Calibration>(definition, services))
{}

CalibrationDataReader::~CalibrationDataReader() = default;

const Calibration& CalibrationDataReader::readFile(const korr::String& path,
                                                   std::vector<korr::String>& warnings)
{
    CalibrationFile file;
    file.open(path);
    return read(file, warnings);
}

const Calibration& CalibrationDataReader::readBuffer(const std::uint8_t* buffer,
                                                     std::size_t length,
                                                     std::vector<korr::String>& warnings)
{
    CalibrationFile file;
    file.openBuffer(buffer, length);
    return read(file, warnings);
}

const Calibration& CalibrationDataReader::read(CalibrationFile& file,
                                               std::vector<korr::String>& warnings)
{
    matchesDefinition(file, *calibration_->vdf(), false, calibration_->servicesPtr());
    if (!calibration_->loadRegionData(file, warnings))
        throw BadCalibration(
            korr::String(korr::translate("Failed to load calibration: \"%1\"")).arg(file.path()));
    return *calibration_;
}

std::unique_ptr<Calibration> copyCalibration(ICalibration& source, const EcuServicesPtr& services)
{
    if (Calibration* own = fileCalibration(source))
        return own->clone();
    const Vdf* vdf = source.vdf();
    if (!vdf)
        return nullptr;
    const std::shared_ptr<Vdf> installed =
        findInstalledDefinition(*servicesOrDefaults(services), {vdf->identity()});
    if (!installed)
        return nullptr;
    auto copy = std::make_unique<Calibration>(*installed, services);
    copy->copyFrom(source);
    return copy;
}

bool readCalibrationIdentity(const korr::String& path, EcuIdentityList& identities)
{
    try {
        CalibrationFile file;
        file.open(path);
        if (!file.isContainer() || file.identities().empty() || file.identities().front().empty())
            return false;
        identities = file.identities();
        return true;
    } catch (...) {
        return false;
    }
}

korr::String readCalibrationNotes(const korr::String& path)
{
    if (path.empty())
        return {};
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in)
        return korr::String(korr::translate("Cannot read from file."));
    char header[9] = {};
    in.read(header, 9);
    if (in.gcount() != 9 || std::memcmp(header, "ZEPHRIN v", 9) != 0)
        return {};
    in.close();
    try {
        Zephrin5::Session session;
        if (session.open(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
            return korr::String(korr::translate("Error opening file:\r\n")) + path;
        korr::String notes;
        readNotes(ZP5_getRoot(session.handle()), notes);
        return notes;
    } catch (const korr::Exception& error) {
        return korr::String(korr::translate("Error reading file:\r\n")) + error.message();
    } catch (const std::exception& error) {
        return korr::String(korr::translate("Error reading file:\r\n")) +
               korr::String::fromUtf8(error.what());
    }
}

std::unique_ptr<Calibration> newCalibration(const Vdf& definition, const EcuServicesPtr& services)
{
    return std::make_unique<Calibration>(definition, services);
}

} // namespace vellora
