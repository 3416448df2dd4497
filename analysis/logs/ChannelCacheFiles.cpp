#include "analysis/logs/ChannelCacheFiles.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/crypto/Gost3411.h"
#include "core/runtime/files/Files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

namespace {

bool isControl(wchar_t ch)
{
    return ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0);
}

// Control characters, and the characters of `reserved`, become "_".
std::wstring replaced(const korr::String& name, std::wstring_view reserved)
{
    std::wstring text = name.toStdWString();
    for (wchar_t& ch : text) {
        if (isControl(ch) || reserved.find(ch) != std::wstring_view::npos)
            ch = L'_';
    }
    return text;
}

// File systems hold names of up to 255 bytes (the digest text of a folder
// name takes at most 72 of them); a longer name keeps its
// first characters and ends in "~" and eight hexadecimal digits of a hash
// of the whole name, so that two long names sharing a beginning stay apart.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kKeptCharacters = 60;

std::wstring shortened(std::wstring text, std::size_t maxBytes = kMaxNameBytes)
{
    if (korr::String(text).toUtf8().size() <= maxBytes)
        return text;
    std::uint32_t hash = 2166136261u; // FNV-1a over the UTF-32 units
    for (wchar_t ch : text) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (static_cast<std::uint32_t>(ch) >> shift) & 0xFF;
            hash *= 16777619u;
        }
    }
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    text.resize(kKeptCharacters);
    text += L'~';
    for (int shift = 28; shift >= 0; shift -= 4)
        text += kDigits[(hash >> shift) & 0xF];
    return text;
}

} // namespace

korr::String channelCacheFolderName(const korr::String& logPath)
{
    if (logPath.empty())
        return {};
    const std::u16string units = logPath.toUtf16();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    korr::Gost3411 hash;
    hash.update(bytes.data(), bytes.size());
    std::uint8_t digest[korr::Gost3411::kDigestSize];
    hash.final(digest);
    std::uint32_t words[8];
    for (int i = 0; i < 8; ++i)
        words[i] = std::uint32_t(digest[4 * i]) | std::uint32_t(digest[4 * i + 1]) << 8 |
                   std::uint32_t(digest[4 * i + 2]) << 16 | std::uint32_t(digest[4 * i + 3]) << 24;
    const korr::String digestText = korr::Gost3411::digestText(words) + korr::String("-");
    // The folder's whole name is one name of the file system.
    return digestText + korr::String(shortened(replaced(korr::fileName(logPath), {}),
                                               kMaxNameBytes - digestText.toUtf8().size()));
}

korr::String channelCacheFolder(const korr::String& logPath)
{
    const korr::String name = channelCacheFolderName(logPath);
    if (name.empty())
        return {};
    const korr::String folder =
        korr::combinePath(korr::combinePath(korr::userDataFolder(), korr::String("cache")), name);
    korr::createDirectories(folder);
    return folder;
}

korr::String channelCacheFileName(const korr::String& channelName)
{
    std::wstring text = replaced(channelName, L"\"*/:<>?\\|");
    // A name that would be the folder itself or its parent.
    if (text.empty() || text == L"." || text == L"..")
        text.assign(text.empty() ? 1 : text.size(), L'_');
    return korr::String(shortened(std::move(text)));
}

korr::String channelCacheFile(const korr::String& folder, const korr::String& channelName)
{
    if (folder.empty())
        return {};
    return korr::combinePath(folder, channelCacheFileName(channelName));
}

} // namespace lumo
