#pragma once
// vellora::EcuDefArchive: an ECU definition archive (.ecudef): the ECU
// identities it serves and a table of items (definition files, A2L files,
// firmware images, other files), each stored plain or enciphered with
// AES-256 under a key named by its id. The layout is in
// ecu/definition/FORMAT.md.
//
// Opening reads and checks the header, the identities and the item table
// (their digest, every count and range against the file's size); items are
// read on demand, deciphered with the key ring's key of their key id and
// checked against their SHA-256. A damaged archive or item raises
// korr::ArchiveCorruptedException naming the archive; a file that does not
// open raises korr::ArchiveInvalidFileException; an item whose key the ring
// lacks raises korr::ArchiveException. Item names are only texts: a caller
// that extracts an item chooses the path itself.
//
// An archive's key ring is the built-in default key (id 1) with the keys
// the caller gives (the ECU services' definition archive keys) in place of
// or beside it; the application may replace the default key's material from
// a setting. An archive object belongs to one thread at a time.
#include "core/foundation/streams/Stream.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/services/EcuServices.h"

#include <array>
#include <memory>
#include <vector>

namespace korr {
class ISettings;
}

namespace vellora {

using ArchiveBytes = std::vector<std::uint8_t>;

enum class EcuDefItemKind : std::uint16_t
{
    Definition = 1,
    A2l = 2,
    FirmwareImage = 3,
    Other = 4,
};

struct EcuDefItem
{
    std::uint16_t kind = 0;
    korr::String name;
    // The item's place among the items of its kind.
    std::uint32_t index = 0;
    // SHA-256 of the plain bytes.
    std::array<std::uint8_t, 32> digest{};
    bool encrypted = false;
    std::uint32_t keyId = 0;
    std::uint64_t offset = 0;
    std::uint64_t plainSize = 0;
    std::uint64_t storedSize = 0;
    std::array<std::uint8_t, 16> iv{};
};

class EcuDefArchive
{
public:
    static constexpr std::uint32_t kDefaultKeyId = 1;
    static constexpr std::size_t kHeaderSize = 64;
    static constexpr std::uint16_t kFormatVersion = 1;

    // `keys`: the keys in place of or beside the built-in default key.
    explicit EcuDefArchive(const korr::String& path, const EcuDefKeys& keys = {});
    // An archive held in memory (kept by the caller while the object lives).
    EcuDefArchive(const std::uint8_t* data, std::size_t size,
                  const korr::String& name = korr::String(), const EcuDefKeys& keys = {});
    ~EcuDefArchive();
    EcuDefArchive(const EcuDefArchive&) = delete;
    EcuDefArchive& operator=(const EcuDefArchive&) = delete;

    const EcuIdentityList& identities() const { return identities_; }
    const std::vector<EcuDefItem>& items() const { return items_; }
    std::uint32_t defaultKeyId() const { return defaultKeyId_; }

    // Whether the key deciphers the item to bytes of its digest (a plain
    // item: any key).
    bool keyOpens(std::size_t item, const EcuDefKey& key) const;
    // The plain bytes of an item, checked against its digest.
    ArchiveBytes readItem(std::size_t item) const;
    ArchiveBytes readItem(std::size_t item, const EcuDefKey& key) const;
    // The plain bytes into a file at `path` (temporary file, flushed and
    // renamed); the item's name plays no part in it.
    void copyItemToFile(std::size_t item, const korr::String& path) const;
    // SHA-256 of the item's plain bytes as read now.
    std::array<std::uint8_t, 32> itemSha256(std::size_t item) const;
    // SHA-1 of a whole file.
    static std::array<std::uint8_t, 20> fileSha1(const korr::String& path);

    // ---- The key ring ----
    // The built-in default key with `keys` in place of or beside it.
    static EcuDefKeys keyRing(const EcuDefKeys& keys);
    bool hasKey(std::uint32_t id) const { return keys_.count(id) != 0; }
    // The key of the id; all zero when the ring lacks it.
    EcuDefKey key(std::uint32_t id) const;

    // The default key's material is a setting (64 hexadecimal digits);
    // applyKeySetting makes it the services' key of id 1, and an absent or
    // empty setting leaves the built-in material to serve. A text that is
    // not 32 bytes in hexadecimal is logged and leaves the keys as they
    // were: answers false.
    static const wchar_t* const kDefaultKeySetting;
    static bool applyKeySetting(const korr::ISettings& settings, EcuServices& services);

private:
    void open();
    [[noreturn]] void damaged(const char* detail) const;
    ArchiveBytes readStored(const EcuDefItem& item) const;
    bool decipher(const EcuDefItem& item, const EcuDefKey& key, ArchiveBytes& out) const;

    korr::String name_;
    EcuDefKeys keys_;
    std::unique_ptr<korr::TStream> stream_;
    std::uint64_t size_ = 0;
    std::uint32_t defaultKeyId_ = kDefaultKeyId;
    EcuIdentityList identities_;
    std::vector<EcuDefItem> items_;
};

// Builds an archive in memory: the identities, then items in the order
// added. Enciphered items use the key ring's key (EcuDefArchive::keyRing of
// `keys`) of the archive's default key id.
class EcuDefArchiveWriter
{
public:
    explicit EcuDefArchiveWriter(std::uint32_t keyId = EcuDefArchive::kDefaultKeyId,
                                 const EcuDefKeys& keys = {})
        : keyId_(keyId), keys_(EcuDefArchive::keyRing(keys))
    {}

    void setIdentities(EcuIdentityList identities) { identities_ = std::move(identities); }
    void addItem(EcuDefItemKind kind, const korr::String& name, ArchiveBytes bytes, bool encrypt);
    ArchiveBytes bytes() const;
    // Writes a new file; an existing file is never replaced
    // (korr::Exception "The file \"%1\" already exists").
    void saveNew(const korr::String& path) const;

private:
    struct Pending
    {
        EcuDefItemKind kind;
        korr::String name;
        ArchiveBytes bytes;
        bool encrypt;
    };
    std::uint32_t keyId_;
    EcuDefKeys keys_;
    EcuIdentityList identities_;
    std::vector<Pending> items_;
};

// Packs a definition archive at `destination` from `source`: a definition
// file (.vdf) alone, or a folder whose regular files (not its sub-folders)
// become the items, in the order of their names; definitions and A2L files
// are enciphered under the default key (of the ring with the services'
// archive keys), firmware images (.fin, .finx, .bin) and other files kept
// plain. The identities are those of the definition and A2L items (as the
// services read them). Refuses an existing destination, a source without a
// definition or A2L file, and files it cannot read (korr::Exception).
void packDefinitionArchive(const korr::String& source, const korr::String& destination,
                           const EcuServices& services = *EcuServices::defaults());

} // namespace vellora
