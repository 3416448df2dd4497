/*
 * Reads, writes and packs archives that hold definition files as items. An archive is a header, a
 * block with the identities as JSON followed by the item table, and then the stored bytes of the
 * items. Opening one checks the block against the header's SHA-256 and validates the table
 * entries, so that the later item reads can rely on the offsets and sizes; each item has a digest
 * of its own, checked when it is read. The writer lays out the same fields in the same order, so a
 * change to either side needs the matching change in the other. Packing collects files, their
 * kinds and identities, and hands them to the writer.
 */
#include "ecu/install/EcuDefArchive.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/crypto/Aes.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/files/FileHash.h"
#include "core/runtime/files/ReplacingFile.h"
#include "core/runtime/settings/Settings.h"
#include "core/foundation/base/Logger.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/CipherBlockWriter.h"
#include "ecu/install/DefinitionFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace vellora {
namespace {

constexpr char kMagic[8] = {'K', 'O', 'R', 'R', 'E', 'C', 'U', 'D'};
// The fixed fields of a table entry: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 16 + 32 + 2 = 86 bytes. The last
// two hold the length of the name that follows.
constexpr std::size_t kEntryFixedSize = 86;
constexpr std::uint16_t kItemEncrypted = 0x1;

// The built-in material of the default key (id 1), used unless the setting
// EcuDefArchive::kDefaultKeySetting gives other material.
constexpr EcuDefKey kDefaultKeyMaterial = {
    0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x48, 0xB6, 0x1D, 0x7F, 0x20, 0xC4, 0x93, 0x5E, 0x0B, 0xA8, 0x66,
    0xD1, 0x34, 0x8F, 0x72, 0x19, 0xCE, 0x45, 0xB0, 0x6A, 0xF3, 0x27, 0x9D, 0x02, 0x81, 0xEC, 0x58};

std::array<std::uint8_t, 32> sha256Of(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, 32> out{};
    korr::sha256::sha256(data, size, out.data());
    return out;
}

// Copies the bytes instead of casting the pointer, because the fields are not aligned: the 64-bit
// offset, for one, stands at byte 12 of an entry.
template <class T>
T readLe(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The width of the written field is the size of the argument's type, which is why callers cast
// their values. A changed type would shift all the fields after it.
template <class T>
void appendLe(ArchiveBytes& out, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// A memory stream over bytes the caller keeps.
std::unique_ptr<korr::TStream> memoryStream(const std::uint8_t* data, std::size_t size)
{
    // The stream takes a 32-bit size, so a larger block is refused before the cast could cut it.
    if (size > 0xFFFFFFFFu)
        throw korr::ArchiveException(korr::translate("Archive too large"));
    return std::make_unique<korr::TConstMemRefStream>(data, std::uint32_t(size));
}

} // namespace

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

EcuDefArchive::EcuDefArchive(const korr::String& path, const EcuDefKeys& keys)
    : name_(path), keys_(keyRing(keys))
{
    try {
        stream_ = std::make_unique<korr::TFileStream>(path, korr::TFileStream::ModeShare |
                                                                korr::TFileStream::ModeOpenRead);
    } catch (const korr::Exception& e) {
        throw korr::ArchiveInvalidFileException(
            korr::String(korr::translate("Failed to open \"%1\" for reading")).arg(path),
            e.message());
    }
    // Called outside the try block, so errors in the content keep their own type and are not
    // reported as a failure to open the file.
    open();
}

EcuDefArchive::EcuDefArchive(const std::uint8_t* data, std::size_t size, const korr::String& name,
                             const EcuDefKeys& keys)
    : name_(name), keys_(keyRing(keys)), stream_(memoryStream(data, size))
{
    open();
}

EcuDefArchive::~EcuDefArchive() = default;

// Does not return: it throws with the archive's name, so the code after a failed check is not
// reached.
void EcuDefArchive::damaged(const char* detail) const
{
    throw korr::corruptedArchive(name_, korr::translate(detail));
}

// Reads the header, then the block, then the entries, and checks each stage before the next one
// uses its values. The order matters, as the header's lengths decide how much memory is allocated.
void EcuDefArchive::open()
{
    size_ = stream_->size();
    if (size_ < kHeaderSize)
        damaged("The archive is shorter than its header.");
    std::uint8_t header[kHeaderSize];
    stream_->seek(0, korr::TStream::FromStart);
    stream_->read(header, kHeaderSize);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0)
        damaged("The file is not an ECU definition archive.");
    if (readLe<std::uint16_t>(header + 8) != kFormatVersion)
        damaged("The archive has a format version this program does not read.");
    const std::uint32_t count = readLe<std::uint32_t>(header + 12);
    const std::uint32_t identityLength = readLe<std::uint32_t>(header + 16);
    defaultKeyId_ = readLe<std::uint32_t>(header + 20);
    const std::uint64_t tableLength = readLe<std::uint64_t>(header + 24);
    // The lengths are compared by subtracting from the room left, since adding two large values
    // from the file could wrap around. With 300 bytes of room and 40 of identities, the table may
    // take 260, and a table of 172 bytes allows at most 2 entries.
    const std::uint64_t room = size_ - kHeaderSize;
    if (identityLength > room || tableLength > room - identityLength ||
        count > tableLength / kEntryFixedSize)
        damaged("The archive's table does not fit the file.");

    ArchiveBytes block(std::size_t(identityLength + tableLength));
    if (!block.empty())
        stream_->read(block.data(), std::uint32_t(block.size()));
    // One digest covers the identities and the table together, so nothing in the block is parsed
    // until it matches.
    if (sha256Of(block.data(), block.size()) !=
        *reinterpret_cast<const std::array<std::uint8_t, 32>*>(header + 32))
        damaged("The archive's table does not match its digest.");

    const std::string json(block.begin(), block.begin() + identityLength);
    identities_.clear();
    if (!json.empty())
        EcuIdentity::parseList(json, identities_);

    // The first byte after the table; an item may not begin before it and so cannot overlap the
    // header or the table.
    const std::uint64_t dataStart = kHeaderSize + identityLength + tableLength;
    const std::uint8_t* p = block.data() + identityLength;
    const std::uint8_t* end = block.data() + block.size();
    items_.clear();
    items_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The count checked above allows for the fixed fields only. Names vary in length, so the
        // rest of the block is measured again before each entry and each name.
        if (std::size_t(end - p) < kEntryFixedSize)
            damaged("The archive's table does not fit the file.");
        EcuDefItem item;
        item.kind = readLe<std::uint16_t>(p);
        const std::uint16_t flags = readLe<std::uint16_t>(p + 2);
        item.encrypted = (flags & kItemEncrypted) != 0;
        item.index = readLe<std::uint32_t>(p + 4);
        item.keyId = readLe<std::uint32_t>(p + 8);
        item.offset = readLe<std::uint64_t>(p + 12);
        item.plainSize = readLe<std::uint64_t>(p + 20);
        item.storedSize = readLe<std::uint64_t>(p + 28);
        std::memcpy(item.iv.data(), p + 36, 16);
        std::memcpy(item.digest.data(), p + 52, 32);
        const std::uint16_t nameLength = readLe<std::uint16_t>(p + 84);
        p += kEntryFixedSize;
        if (std::size_t(end - p) < nameLength)
            damaged("The archive's table does not fit the file.");
        item.name =
            korr::String::fromUtf8(std::string_view(reinterpret_cast<const char*>(p), nameLength));
        p += nameLength;
        // The offset is compared with the file size first, so that the subtraction after it cannot
        // wrap below zero.
        if (item.offset < dataStart || item.offset > size_ || item.storedSize > size_ - item.offset)
            damaged("An item of the archive lies outside the file.");
        // Padding adds 1 to 16 bytes and ends on a block boundary: 20 plain bytes are stored as
        // 32, and 16 plain bytes also as 32. An item that is not enciphered has equal sizes.
        // decipher() depends on the minimum of 16 stored bytes.
        const bool sizesFit = item.encrypted ? item.storedSize >= 16 && item.storedSize % 16 == 0 &&
                                                   item.plainSize < item.storedSize &&
                                                   item.storedSize - item.plainSize <= 16
                                             : item.storedSize == item.plainSize;
        if (!sizesFit)
            damaged("An item of the archive has sizes that do not agree.");
        items_.push_back(std::move(item));
    }
}

ArchiveBytes EcuDefArchive::readStored(const EcuDefItem& item) const
{
    ArchiveBytes stored(std::size_t(item.storedSize));
    stream_->seek(std::int64_t(item.offset), korr::TStream::FromStart);
    std::size_t done = 0;
    while (done < stored.size()) {
        // The stream reads at most a 32-bit count at a time, so a large item is fetched in pieces
        // of up to 1 GiB.
        const std::uint32_t n =
            std::uint32_t(std::min<std::size_t>(stored.size() - done, 1u << 30));
        stream_->read(stored.data() + done, n);
        done += n;
    }
    return stored;
}

// Gives the plain bytes in `out` and tells whether they are right. It returns false when the
// cipher refuses, when the padding is wrong or when the digest differs; `out` may then hold
// unusable bytes, so callers must look at the result first.
bool EcuDefArchive::decipher(const EcuDefItem& item, const EcuDefKey& key, ArchiveBytes& out) const
{
    out = readStored(item);
    if (item.encrypted) {
        korr::aes::Context ctx;
        korr::aes::setKey(ctx, key.data(), item.iv.data(), korr::aes::Aes256);
        if (!korr::aes::decryptCbc(ctx, out.data(), out.data(), out.size()))
            return false;
        // open() made sure that at least 16 bytes are stored, so there is a last byte and the
        // subtraction stays in range. For 20 plain bytes stored as 32, the pad must be 12 and the
        // last 12 bytes must all have the value 12.
        const std::uint8_t pad = out.back();
        if (pad == 0 || pad > 16 || out.size() - pad != item.plainSize)
            return false;
        for (std::size_t i = out.size() - pad; i < out.size(); ++i)
            if (out[i] != pad)
                return false;
        out.resize(std::size_t(item.plainSize));
    }
    // The digest is that of the plain content, so the check comes after the padding is removed and
    // applies to items stored in the clear as well.
    return sha256Of(out.data(), out.size()) == item.digest;
}

// Tries a key by reading and deciphering the whole item, so it costs as much as readItem(). For an
// item that is not enciphered the key plays no part, and the answer depends on the digest alone.
bool EcuDefArchive::keyOpens(std::size_t index, const EcuDefKey& key) const
{
    if (index >= items_.size())
        return false;
    ArchiveBytes plain;
    return decipher(items_[index], key, plain);
}

ArchiveBytes EcuDefArchive::readItem(std::size_t index) const
{
    if (index >= items_.size())
        throw korr::ArchiveException(korr::translate("No such item in the archive"));
    const EcuDefItem& item = items_[index];
    // A missing key is reported by its id before anything is read. Otherwise it would end as a
    // digest mismatch and look like a damaged archive.
    if (item.encrypted && !hasKey(item.keyId))
        throw korr::ArchiveException(korr::String(korr::translate("No key %1 to open \"%2\""))
                                         .arg(item.keyId)
                                         .arg(item.name));
    return readItem(index, item.encrypted ? key(item.keyId) : EcuDefKey{});
}

ArchiveBytes EcuDefArchive::readItem(std::size_t index, const EcuDefKey& key) const
{
    if (index >= items_.size())
        throw korr::ArchiveException(korr::translate("No such item in the archive"));
    ArchiveBytes plain;
    // A wrong key and altered bytes cannot be told apart here; both end in the same error.
    if (!decipher(items_[index], key, plain))
        damaged("An item of the archive does not match its digest.");
    return plain;
}

void EcuDefArchive::copyItemToFile(std::size_t index, const korr::String& path) const
{
    // The item is read and verified in full before the destination is opened, so an item that
    // fails to open leaves the file at that path untouched.
    const ArchiveBytes plain = readItem(index);
    korr::ReplacingFileStream out;
    out.openFor(path, korr::TFileStream::ModeCreate);
    if (!plain.empty())
        out.write(plain.data(), std::uint32_t(plain.size()));
    out.commit();
}

std::array<std::uint8_t, 32> EcuDefArchive::itemSha256(std::size_t index) const
{
    // The digest is computed from content that was read and checked, so this throws for an item
    // that cannot be opened instead of repeating the value from the table.
    const ArchiveBytes plain = readItem(index);
    return sha256Of(plain.data(), plain.size());
}

std::array<std::uint8_t, 20> EcuDefArchive::fileSha1(const korr::String& path)
{
    return korr::FileHash::sha1File(path);
}

// Starts with the built-in key and lets the caller's keys replace or extend it. A caller who
// passes material for kDefaultKeyId overrides the built-in one, and an empty map still leaves that
// id available.
EcuDefKeys EcuDefArchive::keyRing(const EcuDefKeys& keys)
{
    EcuDefKeys ring{{kDefaultKeyId, kDefaultKeyMaterial}};
    for (const auto& [id, material] : keys)
        ring[id] = material;
    return ring;
}

const wchar_t* const EcuDefArchive::kDefaultKeySetting = L"ecudef/default_key";

// Carries the key setting over into the services. Returns false only for text that is not a valid
// key, and the services then stay unchanged.
bool EcuDefArchive::applyKeySetting(const korr::ISettings& settings, EcuServices& services)
{
    const std::string text = settings.value(kDefaultKeySetting).toString().toUtf8();
    // Without a setting the entry is removed, not emptied, so that keyRing() falls back to the
    // built-in material.
    if (text.empty()) {
        services.definitionArchiveKeys.erase(kDefaultKeyId);
        return true;
    }
    EcuDefKey material{};
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // The length is tested first and the loop runs only while the text is valid, so the index
    // cannot pass the end of the text.
    bool valid = text.size() == material.size() * 2;
    for (std::size_t i = 0; valid && i < material.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        valid = high >= 0 && low >= 0;
        // The digits "3A" give 3 * 16 + 10 = 58. After a bad digit the byte is meaningless, but
        // the material is then dropped.
        material[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    if (!valid) {
        // The text itself is secret material: it is never logged.
        korr::logging::logWarning("EcuDefArchive: the setting ", korr::String(kDefaultKeySetting),
                                  " is not 64 hexadecimal digits; the key stays as it was");
        return false;
    }
    services.definitionArchiveKeys[kDefaultKeyId] = material;
    return true;
}

// An unknown id gives a value-initialized key and no error, so callers have to ask hasKey() first,
// as readItem() does.
EcuDefKey EcuDefArchive::key(std::uint32_t id) const
{
    auto it = keys_.find(id);
    return it == keys_.end() ? EcuDefKey{} : it->second;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

void EcuDefArchiveWriter::addItem(EcuDefItemKind kind, const korr::String& name, ArchiveBytes bytes,
                                  bool encrypt)
{
    // The order of the calls is kept: it becomes the order of the table and of the stored bytes,
    // and it decides the index of each item within its kind.
    items_.push_back({kind, name, std::move(bytes), encrypt});
}

// Builds the whole archive in memory. The items are enciphered first, then the table is laid out
// with empty offsets, then the offsets are filled in, and the digest and header come last, because
// each step needs sizes or bytes from the one before.
ArchiveBytes EcuDefArchiveWriter::bytes() const
{
    const std::string json =
        identities_.empty() ? std::string() : EcuIdentity::listToText(identities_);
    const auto found = keys_.find(keyId_);
    const EcuDefKey key = found == keys_.end() ? EcuDefKey{} : found->second;

    // The stored bytes of every item first, to know their sizes.
    std::vector<EcuDefItem> entries;
    std::vector<ArchiveBytes> stored;
    std::map<std::uint16_t, std::uint32_t> perKind;
    for (const Pending& p : items_) {
        EcuDefItem e;
        e.kind = std::uint16_t(p.kind);
        e.name = p.name;
        // Counts from 0 within each kind: a definition, an image and another definition get the
        // indexes 0, 0 and 1.
        e.index = perKind[e.kind]++;
        // Taken from the plain bytes, since decipher() compares it after deciphering. The chaining
        // value below is derived from it too, so it has to be computed first.
        e.digest = sha256Of(p.bytes.data(), p.bytes.size());
        e.encrypted = p.encrypt;
        e.keyId = p.encrypt ? keyId_ : 0;
        e.plainSize = p.bytes.size();
        if (p.encrypt) {
            // The chaining value: the first 16 bytes of the HMAC of the
            // content's digest under the key (the same content gives the same
            // archive).
            std::array<std::uint8_t, 32> mac{};
            korr::sha256::Context ctx;
            korr::sha256::HmacKeyState state;
            korr::sha256::hmacKey(ctx, key.data(), key.size(), state);
            korr::sha256::update(ctx, e.digest.data(), e.digest.size());
            korr::sha256::hmacFinal(ctx, state, mac.data());
            // The chaining value must be in the entry before setKey(), which receives it together
            // with the key; the reader takes the same 16 bytes back from the table.
            std::memcpy(e.iv.data(), mac.data(), 16);
            korr::aes::Context aes;
            korr::aes::setKey(aes, key.data(), e.iv.data(), korr::aes::Aes256);
            korr::TStdStringStream out;
            CipherBlockWriter writer(out, aes);
            writer.write(p.bytes.data(), p.bytes.size());
            writer.finish();
            const std::string& s = out.str();
            stored.emplace_back(s.begin(), s.end());
        } else {
            stored.push_back(p.bytes);
        }
        e.storedSize = stored.back().size();
        entries.push_back(std::move(e));
    }

    ArchiveBytes table;
    std::vector<std::size_t> offsetFields;
    for (const EcuDefItem& e : entries) {
        appendLe(table, e.kind);
        appendLe(table, std::uint16_t(e.encrypted ? kItemEncrypted : 0));
        appendLe(table, e.index);
        appendLe(table, e.keyId);
        // The offset depends on the length of the finished table, which is not known yet. The
        // place of the field is noted and a zero of the same width holds it open.
        offsetFields.push_back(table.size());
        appendLe(table, std::uint64_t(0));
        appendLe(table, e.plainSize);
        appendLe(table, e.storedSize);
        table.insert(table.end(), e.iv.begin(), e.iv.end());
        table.insert(table.end(), e.digest.begin(), e.digest.end());
        // The length field has 16 bits, so the name is limited to 65535 bytes; the size written
        // below is that of the limited name.
        const std::string name = e.name.toUtf8().substr(0, 0xFFFF);
        appendLe(table, std::uint16_t(name.size()));
        table.insert(table.end(), name.begin(), name.end());
    }
    // Items follow the table without gaps. With 40 bytes of identities and a table of 200, the
    // first item begins 240 bytes after the header; if it is stored in 32 bytes, the next begins
    // at 272.
    std::uint64_t offset = EcuDefArchive::kHeaderSize + json.size() + table.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(table.data() + offsetFields[i], &offset, 8);
        offset += stored[i].size();
    }

    ArchiveBytes block(json.begin(), json.end());
    block.insert(block.end(), table.begin(), table.end());
    ArchiveBytes out(kMagic, kMagic + sizeof kMagic);
    // From here the fields must land where open() looks for them: version at 8, a zero at 10,
    // count at 12, identity length at 16, key id at 20, table length at 24 and the digest at 32.
    appendLe(out, EcuDefArchive::kFormatVersion);
    appendLe(out, std::uint16_t(0));
    appendLe(out, std::uint32_t(entries.size()));
    appendLe(out, std::uint32_t(json.size()));
    appendLe(out, keyId_);
    appendLe(out, std::uint64_t(table.size()));
    // Computed after the offsets were filled in, as it covers them; the block has the identities
    // before the table, just as open() reads it.
    const auto digest = sha256Of(block.data(), block.size());
    out.insert(out.end(), digest.begin(), digest.end());
    out.insert(out.end(), block.begin(), block.end());
    for (const ArchiveBytes& s : stored)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

// Writes the archive to a temporary file and then gives that file its final name through a hard
// link, so the target name does not appear before the content is complete.
void EcuDefArchiveWriter::saveNew(const korr::String& path) const
{
    const std::filesystem::path target(path.toStdWString());
    // An early refusal that saves building the archive. The link below is what decides when
    // another file appears in between.
    if (std::filesystem::exists(target))
        throw korr::Exception(
            korr::String(korr::translate("The file \"%1\" already exists")).arg(path));
    const ArchiveBytes data = bytes();
    // The temporary file goes into the target's own folder because a hard link cannot reach across
    // volumes.
    const korr::String temp = korr::GenerateTemporaryFileName("ecd", korr::parentPath(path));
    try {
        korr::TFileStream out(temp, korr::TFileStream::ModeCreate);
        std::size_t done = 0;
        while (done < data.size()) {
            const std::uint32_t n =
                std::uint32_t(std::min<std::size_t>(data.size() - done, 1u << 30));
            out.write(data.data() + done, n);
            done += n;
        }
        // The data are flushed and the file is closed before the link is made, so whoever opens
        // the target finds all the bytes.
        out.flush();
        out.close();
        // A link fails when the target appeared meanwhile: nothing is replaced.
        std::filesystem::create_hard_link(std::filesystem::path(temp.toStdWString()), target);
    } catch (const std::exception& e) {
        // The temporary file is removed on failure as well, before the error is passed on with the
        // target's path in its text.
        korr::deleteFile(temp);
        if (const auto* k = dynamic_cast<const korr::Exception*>(&e))
            throw korr::Exception(korr::String(korr::translate("Could not write \"%1\": %2"))
                                      .arg(path)
                                      .arg(k->message()));
        throw korr::Exception(
            korr::String(korr::translate("Could not write \"%1\": %2")).arg(path).arg(e.what()));
    }
    // After the link the content has two names; deleting the temporary one leaves it under the
    // target name.
    korr::deleteFile(temp);
}

// ---------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------

namespace {

// Goes by the extension alone, in any letter case. Files of unknown kinds are not refused but
// stored as Other.
EcuDefItemKind kindOfFile(const korr::String& path)
{
    const korr::String ext = korr::extensionText(path).lower();
    if (ext == "vdf")
        return EcuDefItemKind::Definition;
    if (ext == "a2l")
        return EcuDefItemKind::A2l;
    if (ext == "fin" || ext == "finx" || ext == "bin")
        return EcuDefItemKind::FirmwareImage;
    return EcuDefItemKind::Other;
}

ArchiveBytes wholeFile(const korr::String& path)
{
    try {
        korr::TFileStream in(path, korr::TFileStream::ModeShare | korr::TFileStream::ModeOpenRead);
        ArchiveBytes bytes(std::size_t(in.size()));
        if (!bytes.empty())
            in.read(bytes.data(), std::uint32_t(bytes.size()));
        // An empty file gives an empty vector and is not an error.
        return bytes;
    } catch (const korr::Exception& e) {
        throw korr::Exception(
            korr::String(korr::translate("Could not read \"%1\": %2")).arg(path).arg(e.message()));
    }
}

} // namespace

// Packs one .vdf file, or the regular files directly inside a folder, into a new archive. The
// items and identities are gathered in memory and the destination is written by the last call, so
// a failure on the way leaves no file behind.
void packDefinitionArchive(const korr::String& source, const korr::String& destination,
                           const EcuServices& services)
{
    if (korr::pathExists(destination))
        throw korr::Exception(
            korr::String(korr::translate("The file \"%1\" already exists")).arg(destination));
    std::vector<korr::String> files;
    if (korr::isDirectory(source)) {
        // A folder that cannot be opened sets ec and gives no entries instead of throwing; the
        // empty list then ends in the error for a source without a definition. Subfolders are not
        // entered.
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(source.toStdWString()), ec))
            if (entry.is_regular_file(ec))
                files.push_back(korr::String(entry.path().wstring()));
        // The file system lists entries in no fixed order. Sorting makes the same folder give the
        // same item order and the same indexes.
        std::sort(files.begin(), files.end());
    } else if (korr::isRegularFile(source) && isVdfFile(source)) {
        files.push_back(source);
    } else {
        throw korr::Exception(
            korr::String(korr::translate("\"%1\" is neither a definition file nor a folder"))
                .arg(source));
    }

    EcuDefArchiveWriter writer(EcuDefArchive::kDefaultKeyId, services.definitionArchiveKeys);
    EcuIdentityList identities;
    bool hasDefinition = false;
    for (const korr::String& file : files) {
        const EcuDefItemKind kind = kindOfFile(file);
        ArchiveBytes bytes = wholeFile(file);
        if (kind == EcuDefItemKind::Definition) {
            // The definition is loaded just to get its identity; what goes into the archive is the
            // file's bytes as they were read. A file that fails to load stops the packing.
            std::unique_ptr<Vdf> vdf = loadVdfBytes(bytes.data(), bytes.size());
            identities.push_back(vdf->identity());
            hasDefinition = true;
        } else if (kind == EcuDefItemKind::A2l) {
            for (EcuIdentity& identity : identitiesOfFile(file, services))
                identities.push_back(std::move(identity));
            // Set even when the A2L file gives no identities: its presence is enough for the
            // archive to be made.
            hasDefinition = true;
        }
        // Definitions and A2L descriptions are enciphered, while firmware images and other files
        // are stored in the clear.
        const bool encrypt = kind == EcuDefItemKind::Definition || kind == EcuDefItemKind::A2l;
        writer.addItem(kind, korr::fileName(file), std::move(bytes), encrypt);
    }
    // A folder with nothing but firmware images, for example, is refused here, before anything is
    // written.
    if (!hasDefinition)
        throw korr::Exception(
            korr::String(korr::translate("\"%1\" holds no ECU definition")).arg(source));
    writer.setIdentities(std::move(identities));
    writer.saveNew(destination);
}

} // namespace vellora
