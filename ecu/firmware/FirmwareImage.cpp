#include "ecu/firmware/FirmwareImage.h"

#include "core/runtime/files/MemoryMappedFile.h"
#include "ecu/definition/VdfLookup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace vellora {
namespace {

// A matcher that advances on the marker's next character and falls back to
// the start on any other byte, without trying that byte as a new start.
class Matcher
{
public:
    explicit Matcher(const char* marker) : marker_(marker), length_(std::strlen(marker)) {}
    // True when this byte completes the marker.
    bool feed(std::uint8_t b)
    {
        if (b == std::uint8_t(marker_[at_])) {
            if (++at_ == length_) {
                at_ = 0;
                return true;
            }
            return false;
        }
        at_ = 0;
        return false;
    }
    std::size_t length() const { return length_; }

private:
    const char* marker_;
    std::size_t length_;
    std::size_t at_ = 0;
};

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Two digits, any character, two digits.
bool parseVersion(const std::string& text, korr::FirmwareVersion& out)
{
    if (text.size() != 5 || !std::isdigit((unsigned char)text[0]) ||
        !std::isdigit((unsigned char)text[1]) || !std::isdigit((unsigned char)text[3]) ||
        !std::isdigit((unsigned char)text[4]))
        return false;
    out = korr::FirmwareVersion();
    out.text = text;
    out.major = (text[0] - '0') * 10 + (text[1] - '0');
    out.separator = text[2];
    out.minor = (text[3] - '0') * 10 + (text[4] - '0');
    return true;
}

// The length of the JSON object that opens at `start` (a '{'), or 0 when it
// does not close well within `limit` bytes.
std::size_t scanObject(const std::uint8_t* p, std::size_t size, std::size_t start,
                       std::size_t limit, std::size_t& scanned)
{
    int depth = 0;
    bool inString = false, escape = false;
    const std::size_t end = std::min(size, start + limit);
    for (std::size_t i = start; i < end; ++i) {
        ++scanned;
        const std::uint8_t c = p[i];
        if (inString) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
            else if (c < 0x20)
                return 0;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return c == '}' ? i + 1 - start : 0;
            if (depth < 0)
                return 0;
            break;
        default:
            if (c == 0)
                return 0;
            break;
        }
    }
    return 0;
}

EcuIdentity findIdentity(const std::uint8_t* p, std::size_t size)
{
    static const char kKey[] = "\"Name\":";
    const std::size_t keyLength = sizeof kKey - 1;
    std::size_t budget = 8 * size + (1u << 20);
    std::size_t scanned = 0;
    std::size_t lastBrace = std::size_t(-1);
    std::size_t failedBrace = std::size_t(-1);
    for (std::size_t i = 0; i + keyLength <= size; ++i) {
        if (p[i] == '{')
            lastBrace = i;
        if (p[i] != '"' || std::memcmp(p + i, kKey, keyLength) != 0)
            continue;
        if (lastBrace == std::size_t(-1) || lastBrace == failedBrace)
            continue;
        if (scanned >= budget)
            break;
        const std::size_t n = scanObject(p, size, lastBrace, kMaxIdentityBytes, scanned);
        if (n == 0) {
            failedBrace = lastBrace; // every later hit behind it fails the same way
            continue;
        }
        EcuIdentity identity;
        identity.parseJson(std::string_view(reinterpret_cast<const char*>(p + lastBrace), n));
        return identity;
    }
    return {};
}

} // namespace

FirmwareImageInfo identifyFirmwareBytes(const std::uint8_t* p, std::size_t size,
                                        const DefinitionLookup& findDefinition)
{
    FirmwareImageInfo info;
    Matcher full("KORR FIRMWARE"), brief("KORR FW");
    std::size_t markerEnd = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (full.feed(p[i]) || brief.feed(p[i])) {
            markerEnd = i + 1;
            info.isFirmware = true;
            break;
        }
    }
    if (!info.isFirmware)
        return info;

    Matcher copro("CoPro");
    for (std::size_t i = 0; i < size && !info.coProcessor; ++i)
        info.coProcessor = copro.feed(p[i]);

    std::string text;
    for (std::size_t i = markerEnd; i < size && text.size() < kMaxMarkerText && p[i] != 0; ++i)
        text.push_back(char(p[i]));
    std::size_t first = 0, last = text.size();
    while (first < last && isBlank((unsigned char)text[first]))
        ++first;
    while (last > first && isBlank((unsigned char)text[last - 1]))
        --last;
    text = text.substr(first, last - first);
    std::wstring wide;
    for (char c : text)
        wide.push_back(wchar_t((unsigned char)c)); // 8-bit characters
    const korr::String markerText(wide);
    info.description = markerText;

    if (text.size() > 4) {
        const std::string version = text.substr(text.size() - 5);
        if (parseVersion(version, info.version))
            info.versionText = korr::String(version);
    }

    info.identity = findIdentity(p, size);
    if (!info.identity.empty()) {
        try {
            info.definitionInstalled =
                findDefinition && findDefinition(EcuIdentityList{info.identity}) != nullptr;
        } catch (const std::exception&) {
            info.definitionInstalled = false;
        }
        const std::string name = info.identity.name();
        info.description = (name.empty() ? korr::String("Unknown") : korr::String::fromUtf8(name)) +
                           korr::String(" (") + markerText + korr::String(")");
    }
    return info;
}

EcuIdentity findEmbeddedIdentity(const std::uint8_t* data, std::size_t size)
{
    return findIdentity(data, size);
}

FirmwareImageInfo identifyFirmwareImage(const korr::String& path,
                                        const DefinitionLookup& findDefinition)
{
    try {
        korr::MemoryMappedFile file(path, korr::TFileStream::ModeRead |
                                              korr::TFileStream::ModeShare |
                                              korr::TFileStream::ModeOpenRead);
        const std::uint64_t size = file.size();
        if (size == 0)
            return {};
        const void* view = file.mapAll();
        if (!view)
            return {};
        FirmwareImageInfo info = identifyFirmwareBytes(static_cast<const std::uint8_t*>(view),
                                                       std::size_t(size), findDefinition);
        file.unmap(const_cast<void*>(view));
        return info;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace vellora
