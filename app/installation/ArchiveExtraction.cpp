/*
 * Turns one item of a definition archive into a load source, which is either a buffer in memory or
 * the path of an extracted file. OpenArchiveDefinition finds the first definition item the key
 * opens and hands its index to ExtractArchiveItem. That function settles the name, then the kind,
 * and then reads an encrypted item into a shared buffer or copies any other item below the
 * temporary folder. The digest folder serves as a cache between calls, since a file that still
 * hashes to the folder's name is used without copying. Name and digest are checked before either
 * becomes part of a path.
 */
#include "app/installation/ArchiveExtraction.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/crypto/Digest.h"
#include "ecu/install/DefinitionFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace txcore {

namespace {

// The high four bits come first, so the byte 0x3f gives "3f" and 32 bytes give 64 characters. The
// digits must stay lower case because ExtractArchiveItem compares digests as plain text.
std::string hexOf(const std::uint8_t* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string lowerCase(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so the lambda takes each
    // character as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The SHA-256 of a file as lower-case hex; empty when it cannot be read.
std::string fileSha256Text(const korr::String& path)
{
    std::ifstream in(path.toUtf8(), std::ios::binary);
    if (!in)
        return std::string();
    korr::sha256::Context context;
    korr::sha256::init(context);
    char buffer[65536];
    // The last read normally falls short and ends the loop, but gcount still tells how many bytes
    // arrived, so the tail is hashed first.
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0)
            korr::sha256::update(context, buffer, std::size_t(in.gcount()));
    }
    std::uint8_t digest[32];
    korr::sha256::final(context, digest);
    return hexOf(digest, sizeof digest);
}

// Thirty-two zero bytes count as "no digest stored" and send ExtractArchiveItem to the next
// source.
bool allZero(const std::array<std::uint8_t, 32>& digest)
{
    return std::all_of(digest.begin(), digest.end(), [](std::uint8_t b) { return b == 0; });
}

[[noreturn]] void refuse(const korr::String& item, const wchar_t* why)
{
    throw korr::Exception(
        korr::String(L"ECU definition archive item \"%0\" refused: %1").arg(item).arg(why));
}

// Expects the name with its extension already added: a Definition item named "x.a2l" is loaded as
// A2L although its kind says Definition. Kinds other than these two give 0.
unsigned loadKind(const vellora::EcuDefItem& item, const korr::String& name)
{
    if (item.kind == std::uint16_t(vellora::EcuDefItemKind::A2l))
        return EcuFileA2l;
    if (item.kind == std::uint16_t(vellora::EcuDefItemKind::Definition))
        return korr::hasExtension(name, L"a2l") ? EcuFileA2l : EcuFileVdf;
    return 0;
}

} // namespace

bool isDefinitionItem(const vellora::EcuDefItem& item)
{
    return item.kind == std::uint16_t(vellora::EcuDefItemKind::Definition) ||
           item.kind == std::uint16_t(vellora::EcuDefItemKind::A2l);
}

bool isPlainItemName(const korr::String& name)
{
    const std::wstring text = name.ToStdWstring();
    if (text.empty() || text == L"." || text == L"..")
        return false;
    for (wchar_t c : text)
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7f)
            return false;
    // Blanks alone name nothing a user could find again.
    return text.find_first_not_of(L' ') != std::wstring::npos;
}

bool isHexDigest(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

EcuLoadSource ExtractArchiveItem(const LocalEcuLoadPolicy& policy,
                                 const vellora::EcuDefArchive& archive,
                                 const vellora::EcuDefKey& key, std::size_t index)
{
    const vellora::EcuDefItem& item = archive.items().at(index);
    const bool a2lArchive = !archive.identities().empty() && archive.identities()[0].isA2lIdentity();
    korr::String name = item.name;
    if (name.empty())
        name = korr::String(L"e%0").arg(unsigned(item.index));
    if (!isPlainItemName(name))
        refuse(name, L"its name is not a plain file name");
    // Has to come before loadKind, which reads the extension. A nameless Definition item with
    // index 0 becomes "e0.a2l" and EcuFileA2l when the archive's first identity is an A2L one,
    // else "e0.vdf" and EcuFileVdf.
    if (isDefinitionItem(item) && korr::fileExtension(name).empty())
        name += a2lArchive ? L".a2l" : L".vdf";

    EcuLoadSource source;
    source.kind = loadKind(item, name);
    // Returns before any folder or file is touched, so the deciphered bytes stay in memory and no
    // temporary folder is needed. The path then holds just the item's name, not a place on disk.
    if (item.encrypted) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(archive.readItem(index, key));
        source.path = name;
        source.buffer = std::move(bytes);
        return source;
    }

    // The expected digest names the folder; its length tells its kind.
    std::string digest;
    if (!allZero(item.digest))
        digest = hexOf(item.digest.data(), item.digest.size());
    else if (index == 0 && !archive.identities().empty() &&
             archive.identities()[0].stringValue("FileSha1"))
        digest = lowerCase(*archive.identities()[0].stringValue("FileSha1"));
    else {
        const auto computed = archive.itemSha256(index);
        digest = hexOf(computed.data(), computed.size());
    }
    // This text may come straight from the archive's identity and is about to name a folder. Only
    // 40 or 64 hexadecimal digits pass, which rules out separators and "..".
    if (!isHexDigest(digest) || (digest.size() != 40 && digest.size() != 64))
        refuse(name, L"its digest is not a SHA-1 or SHA-256 in hexadecimal");
    if (policy.temporaryFolder.empty())
        throw korr::Exception(L"No temporary folder to extract ECU definition archive items");

    const korr::String folder = korr::combinePath(policy.temporaryFolder, korr::String(digest));
    const korr::String path = korr::combinePath(folder, name);
    // The name alone does not prove the content, so the file is hashed with the algorithm the
    // digest's length implies. A changed file gives another text and is deleted before the fresh
    // copy.
    if (korr::pathExists(path)) {
        const std::string present =
            digest.size() == 40 ? vellora::fileSha1Text(path) : fileSha256Text(path);
        if (present == digest) {
            source.path = path;
            return source;
        }
        korr::deleteFile(path);
    }
    if (!korr::createDirectories(folder))
        throw korr::Exception(korr::String(L"Cannot create folder %0").arg(folder));
    archive.copyItemToFile(index, path);
    source.path = path;
    return source;
}

std::optional<EcuLoadSource> OpenArchiveDefinition(const LocalEcuLoadPolicy& policy,
                                                   const vellora::EcuDefArchive& archive,
                                                   const vellora::EcuDefKey& key)
{
    for (std::size_t i = 0; i < archive.items().size(); ++i)
        if (isDefinitionItem(archive.items()[i]) && archive.keyOpens(i, key))
            return ExtractArchiveItem(policy, archive, key, i);
    return std::nullopt;
}

} // namespace txcore
