#include "app/mediator/CalibrationFileNames.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

bool fileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

// The decimal digits as a number; false when they do not fit in 64 bits.
bool parseCount(const std::string& digits, std::uint64_t& value)
{
    value = 0;
    for (char ch : digits) {
        const std::uint64_t digit = std::uint64_t(ch - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

std::string countText(std::uint64_t count)
{
    std::string text = std::to_string(count);
    if (text.size() < 3)
        text.insert(0, 3 - text.size(), '0');
    return text;
}

} // namespace

std::string nextVersionName(const std::string& path, const PathExists& exists)
{
    // The folder part ends at the last separator; only the file name is
    // looked at, so digits or dots of the folder never count.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);

    const std::size_t dot = name.find('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extensions = dot == std::string::npos ? std::string() : name.substr(dot);

    std::size_t digitsStart = stem.size();
    while (digitsStart > 0 && stem[digitsStart - 1] >= '0' && stem[digitsStart - 1] <= '9')
        --digitsStart;
    std::uint64_t count = 0;
    // Digits that make up the whole path are kept.
    if (digitsStart < stem.size() && !(digitsStart == 0 && folder.empty())) {
        std::uint64_t value = 0;
        if (parseCount(stem.substr(digitsStart), value) &&
            value < std::numeric_limits<std::uint64_t>::max()) {
            count = value + 1;
            stem.resize(digitsStart);
        }
    }

    const PathExists& taken = exists ? exists : PathExists(fileExists);
    for (;;) {
        std::string candidate = folder + stem + countText(count) + extensions;
        if (!taken(candidate) || count == std::numeric_limits<std::uint64_t>::max())
            return candidate;
        ++count;
    }
}

korr::String nextVersionName(const korr::String& path, const PathExists& exists)
{
    return korr::String(nextVersionName(path.toStdString(), exists));
}

std::string fitCalibrationName(const std::string& utf8, std::size_t length)
{
    if (utf8.size() <= length)
        return utf8 + std::string(length - utf8.size(), ' ');
    std::size_t cut = length;
    // Back off to the first byte of the character the cut falls into.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return utf8.substr(0, cut) + std::string(length - cut, ' ');
}

std::string calibrationFileStem(const std::string& name)
{
    std::string stem = name;
    for (char& ch : stem)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            ch = '_';
    if (!stem.empty() && stem.find_first_not_of('.') == std::string::npos)
        stem.assign(stem.size(), '_');
    return stem;
}
