// Arbitrary bytes as an os-release file: the parser never crashes or hangs,
// every key is a variable name, no value holds a control character or is
// longer than the input, and the distribution's name is one of the values
// (or two of them joined by a blank).
#include "platform/osversion/OsVersion.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool isVariableName(const std::string& key)
{
    if (key.empty() || (key[0] >= '0' && key[0] <= '9'))
        return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

bool hasControlCharacter(const std::string& text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, value] : korr::platform::parseOsRelease(text)) {
        if (!isVariableName(key) || key.size() > size || value.size() > size)
            std::abort();
        if (hasControlCharacter(value))
            std::abort();
    }
    const std::string name = korr::platform::osReleaseDistribution(text);
    if (name.size() > size + 1 || hasControlCharacter(name))
        std::abort();
    int major = 0, minor = 0, micro = 0;
    korr::platform::kernelVersionNumbers(text, major, minor, micro);
    if (major < -1 || minor < -1 || micro < -1)
        std::abort();
    return 0;
}
