#include "analysis/logs/StfFormat.h"

#include "core/foundation/compression/Compression.h"
#include "core/runtime/crypto/Blowfish.h"
#include "core/runtime/crypto/Digest.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"

#include <algorithm>
#include <exception>

namespace lumo::stf {

namespace {

constexpr std::size_t kVersionBytes = 5;
// Deflate may grow incompressible bytes a little; a packed definition beyond
// this cannot inflate to an acceptable one and is not read at all.
constexpr std::uint64_t kMaxPackedDefinitionSize =
    kMaxEmbeddedDefinitionSize + kMaxEmbeddedDefinitionSize / 256 + 4096;

} // namespace

// ---- Format settings ---------------------------------------------------------------

const std::string& stfDefinitionKey()
{
    static const std::string key = "{8C3E5A17-64B2-4F0D-9E81-2A7C5D03B9F6}";
    return key;
}

const std::string& stfPasswordTextA()
{
    static const std::string text = "{D47A90E2-1B5C-4836-A3F9-6E0B27C8D415}";
    return text;
}

const std::string& stfPasswordTextB()
{
    static const std::string text = "{3F61C8B0-A92D-47E5-8C14-B5D7E0392A6C}";
    return text;
}

std::string stfStorePassword()
{
    korr::sha1::Context context;
    korr::sha1::init(context);
    korr::sha1::update(context, stfPasswordTextA().data(), stfPasswordTextA().size());
    korr::sha1::update(context, stfPasswordTextB().data(), stfPasswordTextB().size());
    std::uint8_t digest[korr::sha1::kDigestSize];
    korr::sha1::final(context, digest);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * sizeof digest);
    for (std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// ---- Values --------------------------------------------------------------------------

Zephrin5::Item attachedChild(const Zephrin5::Item& parent, std::uint16_t tid, std::uint32_t index)
{
    if (parent.isDetached())
        return Zephrin5::Item();
    const Zephrin5::Item child = parent.childAt(tid, index);
    return child.isDetached() ? Zephrin5::Item() : child;
}

Zephrin5::Item childOrAppend(const Zephrin5::Item& parent, std::uint16_t tid, std::uint32_t index)
{
    if (parent.isDetached())
        return Zephrin5::Item();
    const std::uint32_t count = parent.childCount(tid);
    if (count <= index && parent.appendChildren(tid, index + 1 - count) != ZP5_OK)
        return Zephrin5::Item();
    return attachedChild(parent, tid, index);
}

bool hasValue(const Zephrin5::Item& item, std::uint16_t vid)
{
    return !item.isDetached() && item.hasValue(vid);
}

void eraseValue(const Zephrin5::Item& item, std::uint16_t vid)
{
    if (!item.isDetached())
        ZP5_deleteValue(item.handle(), vid);
}

std::optional<korr::String> readUtf16(const Zephrin5::Item& item, std::uint16_t vid)
{
    if (!hasValue(item, vid))
        return std::nullopt;
    const std::u16string text = item.utf16(vid);
    return korr::String::fromUtf16(text.data(), text.size());
}

korr::String utf16Or(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& fallback)
{
    std::optional<korr::String> text = readUtf16(item, vid);
    return text ? *text : fallback;
}

bool writeUtf16(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& text)
{
    if (item.isDetached())
        return false;
    if (text.empty()) {
        const int result = ZP5_deleteValue(item.handle(), vid);
        return result == ZP5_OK || result == ZP5_E_NOT_FOUND;
    }
    return item.setUtf16(vid, text.toUtf16()) == ZP5_OK;
}

std::optional<std::string> readUtf8(const Zephrin5::Item& item, std::uint16_t vid)
{
    if (!hasValue(item, vid))
        return std::nullopt;
    std::string text(ZP5_getUtf8(item.handle(), vid, nullptr, 0), '\0');
    if (!text.empty() && ZP5_getUtf8(item.handle(), vid, text.data(), text.size()) > text.size())
        text.clear();
    if (const std::size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return text;
}

std::optional<std::string> readNarrow(const Zephrin5::Item& item, std::uint16_t vid,
                                      std::size_t limit)
{
    if (!hasValue(item, vid))
        return std::nullopt;
    const std::uint64_t size = ZP5_getValueSize(item.handle(), vid);
    std::string text(std::size_t(std::min<std::uint64_t>(size, limit)), '\0');
    if (!text.empty())
        ZP5_getValue(item.handle(), vid, text.data(), text.size());
    if (const std::size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return text;
}

bool readStoreString(const Zephrin5::Item& item, std::string& text)
{
    text.clear();
    if (!hasValue(item, VID_IDENTITY))
        return false;
    const std::uint64_t size = ZP5_getValueSize(item.handle(), VID_IDENTITY);
    if (size == 0)
        return true;
    text = readNarrow(item, VID_IDENTITY).value_or(std::string());
    return true;
}

bool writeNarrow(const Zephrin5::Item& item, std::uint16_t vid, const std::string& text)
{
    if (item.isDetached())
        return false;
    if (text.empty()) {
        const int result = ZP5_deleteValue(item.handle(), vid);
        return result == ZP5_OK || result == ZP5_E_NOT_FOUND;
    }
    return item.setBytes(vid, text.data(), text.size()) == ZP5_OK;
}

std::optional<std::vector<std::uint8_t>> readBytes(const Zephrin5::Item& item, std::uint16_t vid)
{
    if (!hasValue(item, vid))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(std::size_t(ZP5_getValueSize(item.handle(), vid)));
    if (!bytes.empty() &&
        ZP5_getValue(item.handle(), vid, bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    return bytes;
}

// ---- The logger root -------------------------------------------------------------

Zephrin5::Item findLoggerRoot(const Zephrin5::Item& root)
{
    for (std::uint16_t tid = kFirstLoggerType; tid <= kLastLoggerType; ++tid) {
        if (tid == TID_INPUT_GROUP)
            continue;
        if (const Zephrin5::Item item = attachedChild(root, tid); item.handle())
            return item;
    }
    return Zephrin5::Item();
}

korr::RationalU64 readTimeUnit(const Zephrin5::Item& loggerRoot)
{
    const korr::RationalU64 unit{
        valueOr<std::uint64_t>(loggerRoot, VID_TIME_UNIT_NUMERATOR, 1),
        valueOr<std::uint64_t>(loggerRoot, VID_TIME_UNIT_DENOMINATOR, 1000)};
    if (unit.numerator == 0 || unit.denominator == 0)
        return korr::RationalU64{1, 1000};
    return unit;
}

bool writeTimeUnit(const Zephrin5::Item& loggerRoot, const korr::RationalU64& unit)
{
    if (unit.numerator == 0 || unit.denominator == 0 || loggerRoot.isDetached())
        return false;
    return writeExact<std::uint64_t>(loggerRoot, VID_TIME_UNIT_NUMERATOR, unit.numerator) &&
           writeExact<std::uint64_t>(loggerRoot, VID_TIME_UNIT_DENOMINATOR, unit.denominator);
}

LoggerRootValues readLoggerRoot(const Zephrin5::Item& loggerRoot)
{
    LoggerRootValues values;
    if (loggerRoot.isDetached())
        return values;
    values.loggerType = ZP5_getTid(loggerRoot.handle(), nullptr);
    values.runTime = valueOr<std::uint32_t>(loggerRoot, VID_RUN_TIME, 0);
    values.text = utf16Or(loggerRoot, VID_LOGGER_TEXT, korr::String());
    values.lapMarkerKind = valueOr<std::uint8_t>(loggerRoot, VID_LAP_MARKER_KIND, 0);
    values.ecuLog = hasValue(loggerRoot, VID_ECU_LOG);
    values.importedData = hasValue(loggerRoot, VID_IMPORTED_DATA);
    values.timeUnit = readTimeUnit(loggerRoot);
    return values;
}

// ---- ECU information -----------------------------------------------------------------

bool readEcuInfo(const Zephrin5::Item& loggerRoot, vellora::EcuIdentityList& identities)
{
    const Zephrin5::Item info = attachedChild(loggerRoot, TID_ECU_INFO);
    if (!info.handle())
        return false;
    if (const std::optional<std::string> text = readUtf8(info, VID_TEXT);
        text && vellora::EcuIdentity::parseList(*text, identities))
        return true;
    const korr::String name = utf16Or(info, VID_NAME, korr::String());
    std::string version(kVersionBytes, '\0');
    if (ZP5_getValue(info.handle(), VID_VERSION, version.data(), version.size()) != kVersionBytes)
        version.clear();
    if (const std::size_t end = version.find('\0'); end != std::string::npos)
        version.resize(end);
    if (!name.empty() || !version.empty())
        identities.push_back(vellora::EcuIdentity::legacy(name, korr::String::fromUtf8(version)));
    return true;
}

// ---- Notes -------------------------------------------------------------------------------

NotesTexts readNotes(const Zephrin5::Item& root)
{
    NotesTexts notes;
    const Zephrin5::Item user = attachedChild(root, TID_NOTES);
    notes.user = utf16Or(user, VID_TEXT, korr::String());
    notes.document = utf16Or(attachedChild(user, TID_NOTES), VID_TEXT, korr::String());
    return notes;
}

bool writeNotes(const Zephrin5::Item& root, const NotesTexts& notes)
{
    const Zephrin5::Item user = childOrAppend(root, TID_NOTES);
    const Zephrin5::Item document = childOrAppend(user, TID_NOTES);
    if (!user.handle() || !document.handle())
        return false;
    const bool userWritten = writeUtf16(user, VID_TEXT, notes.user);
    return writeUtf16(document, VID_TEXT, notes.document) && userWritten;
}

// ---- Header ------------------------------------------------------------------------------

std::optional<std::string> readHeaderText(const Zephrin5::Item& root)
{
    return readNarrow(attachedChild(root, TID_HEADER), VID_IDENTITY);
}

bool writeHeaderText(const Zephrin5::Item& root, const std::string& text)
{
    return writeNarrow(childOrAppend(root, TID_HEADER), VID_IDENTITY, text);
}

// ---- Embedded ECU definition ---------------------------------------------------------------

bool unpackEmbeddedDefinition(std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& image)
{
    image.clear();
    if (packed.empty() || packed.size() % korr::Blowfish::kBlockSize != 0)
        return false;
    korr::Blowfish cipher;
    cipher.setKey(stfDefinitionKey().data(), stfDefinitionKey().size());
    cipher.decryptInPlace(packed.data(), packed.size());
    return korr::zlibDecompress(packed.data(), packed.size(), image, kMaxEmbeddedDefinitionSize);
}

std::optional<std::vector<std::uint8_t>> readEmbeddedImage(const Zephrin5::Item& root)
{
    const Zephrin5::Item item = attachedChild(root, TID_ECU_DEFINITION);
    if (!item.handle() || ZP5_getValueSize(item.handle(), VID_DATA) > kMaxPackedDefinitionSize)
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> packed = readBytes(item, VID_DATA);
    std::vector<std::uint8_t> image;
    if (!packed || !unpackEmbeddedDefinition(*packed, image))
        return std::nullopt;
    return image;
}

std::unique_ptr<vellora::Vdf> loadEmbeddedDefinition(const Zephrin5::Item& root)
{
    const std::optional<std::vector<std::uint8_t>> image = readEmbeddedImage(root);
    if (!image)
        return nullptr;
    try {
        return vellora::loadVdfBytes(image->data(), image->size());
    } catch (const std::exception&) {
        // A definition that does not load is ignored; the log stays usable.
        return nullptr;
    }
}

// ---- Markers -------------------------------------------------------------------------------

std::uint16_t markerYear(std::uint16_t stored)
{
    if (stored < 80)
        return std::uint16_t(2000 + stored);
    if (stored < 100)
        return std::uint16_t(1900 + stored);
    return stored;
}

MarkerRecord readMarker(const Zephrin5::Item& item)
{
    MarkerRecord record;
    if (item.isDetached())
        return record;
    readExact(item, VID_MARKER_MILLISECONDS, record.milliseconds);
    readExact(item, VID_MARKER_SECOND, record.second);
    readExact(item, VID_MARKER_MINUTE, record.minute);
    readExact(item, VID_MARKER_HOUR, record.hour);
    readExact(item, VID_MARKER_DAY, record.day);
    readExact(item, VID_MARKER_MONTH, record.month);
    record.year = markerYear(valueOr<std::uint16_t>(item, VID_MARKER_YEAR, 0));
    readExact(item, VID_MARKER_KIND, record.kind);
    if (const std::optional<std::uint8_t> kind =
            optionalValue<std::uint8_t>(item, VID_MARKER_KIND_OVERRIDE))
        record.kindOverride = *kind;
    readExact(item, VID_RUN_TIME, record.timeSinceStart);
    record.flag1 = valueOr<std::uint8_t>(item, VID_MARKER_FLAG_1, record.kind < 3 ? 0 : 1);
    readExact(item, VID_MARKER_FLAG_2, record.flag2);
    readExact(item, VID_MARKER_FLAG_3, record.flag3);
    record.name = utf16Or(item, VID_NAME, korr::String());
    record.description = utf16Or(item, VID_TEXT, korr::String());
    record.bookmark = ZP5_createBookmark(item.handle());
    return record;
}

bool writeMarker(const Zephrin5::Item& item, const MarkerRecord& record)
{
    if (item.isDetached())
        return false;
    bool ok = writeExact(item, VID_MARKER_MILLISECONDS, record.milliseconds) &&
              writeExact(item, VID_MARKER_SECOND, record.second) &&
              writeExact(item, VID_MARKER_MINUTE, record.minute) &&
              writeExact(item, VID_MARKER_HOUR, record.hour) &&
              writeExact(item, VID_MARKER_DAY, record.day) &&
              writeExact(item, VID_MARKER_MONTH, record.month) &&
              writeExact(item, VID_MARKER_YEAR, record.year) &&
              writeExact(item, VID_MARKER_KIND, record.kind) &&
              writeExact(item, VID_RUN_TIME, record.timeSinceStart) &&
              writeExact(item, VID_MARKER_FLAG_1, record.flag1) &&
              writeExact(item, VID_MARKER_FLAG_2, record.flag2) &&
              writeExact(item, VID_MARKER_FLAG_3, record.flag3);
    if (record.kindOverride >= 0 && record.kindOverride <= 0xFF)
        ok = writeExact(item, VID_MARKER_KIND_OVERRIDE, std::uint8_t(record.kindOverride)) && ok;
    else
        ZP5_deleteValue(item.handle(), VID_MARKER_KIND_OVERRIDE);
    ok = writeUtf16(item, VID_NAME, record.name) && ok;
    return writeUtf16(item, VID_TEXT, record.description) && ok;
}

} // namespace lumo::stf
