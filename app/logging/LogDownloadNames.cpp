/*
 * Builds the names used around a log download and reads a dotted version text into numbers.
 * Definition texts go through fileNamePart, which replaces the backslash on top of what pathSafe
 * replaces, so each stays within one path component. Reading and advancing the counter share one
 * function-local static.
 */
#include "app/logging/LogDownloadNames.h"

#include "app/logging/LogFileNameFormatter.h"

#include <array>
#include <string>

namespace txcore {

namespace {

// No folder part: the separators of both systems become "_".
korr::String fileNamePart(const korr::String& text)
{
    std::wstring s = LogFileNameFormatter::pathSafe(text).ToStdWstring();
    for (wchar_t& c : s)
        if (c == L'/' || c == L'\\')
            c = L'_';
    return korr::String(s);
}

std::int32_t& counter()
{
    static std::int32_t value = 0;
    return value;
}

} // namespace

korr::String rawLogFileName(const korr::String& definitionName, const korr::String& version)
{
    korr::String name = korr::String("intlograw.") + fileNamePart(definitionName);
    if (!version.empty())
        name += korr::String(".") + fileNamePart(version);
    return name + korr::String(".bin");
}

korr::String withDefaultExtension(const korr::String& path, const korr::String& extension)
{
    const std::wstring p = path.ToStdWstring();
    const std::wstring e = extension.ToStdWstring();
    if (p.size() >= e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0)
        return path;
    return path + korr::String(".") + extension;
}

std::int32_t logDownloadCounter()
{
    return counter();
}

void advanceLogDownloadCounter()
{
    // The counter stays at INT32_MAX once it gets there, since one more step would overflow a
    // signed integer.
    if (counter() < INT32_MAX)
        ++counter();
}

lumo::ApplicationInfo applicationInfoFor(const korr::String& name, const korr::String& version)
{
    std::array<std::uint32_t, 4> parts{};
    const std::string text = version.toUtf8();
    std::size_t part = 0;
    for (char c : text) {
        if (c == '.') {
            // A fourth dot ends the parsing, so part never indexes past the array.
            if (++part == parts.size())
                break;
        } else if (c >= '0' && c <= '9') {
            // Kept to 16 bits so that each part fits its half word: 65537 becomes 1.
            parts[part] = (parts[part] * 10 + std::uint32_t(c - '0')) & 0xFFFF;
        } else {
            // Parts not reached stay 0: "2.5b1" gives 2, 5, 0, 0.
            break;
        }
    }
    const std::uint32_t ms = (parts[0] << 16) | parts[1];
    const std::uint32_t ls = (parts[2] << 16) | parts[3];
    lumo::ApplicationInfo info;
    info.productName = name;
    info.version = {ms >> 16, ms & 0xFFFF, ls & 0xFFFF, ls >> 16};
    return info;
}

} // namespace txcore
