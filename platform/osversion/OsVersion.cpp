#include "platform/osversion/OsVersion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace korr::platform {
namespace {

bool isKeyStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isKeyChar(char c)
{
    return isKeyStart(c) || (c >= '0' && c <= '9');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Control characters would break the line a value is written on.
void appendVisible(std::string& out, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F)
        out += c;
}

// The value of one line after its "=", or nullopt for an unclosed quote.
std::optional<std::string> lineValue(std::string_view rest)
{
    std::string value;
    if (!rest.empty() && rest.front() == '\'') {
        const std::size_t end = rest.find('\'', 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        for (char c : rest.substr(1, end - 1))
            appendVisible(value, c);
        return value;
    }
    const bool quoted = !rest.empty() && rest.front() == '"';
    std::size_t i = quoted ? 1 : 0;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quoted && c == '"')
            return value;
        if (c == '\\' && i + 1 < rest.size()) {
            const char next = rest[i + 1];
            if (next == '$' || next == '"' || next == '\\' || next == '`') {
                appendVisible(value, next);
                ++i;
                continue;
            }
        }
        appendVisible(value, c);
    }
    if (quoted)
        return std::nullopt;
    return value;
}

int leadingNumber(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    long long number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at] - '0');
        if (number > 0x7FFFFFFF)
            return -1;
        ++at;
    }
    return at == start ? -1 : static_cast<int>(number);
}

} // namespace

std::vector<std::pair<std::string, std::string>> parseOsRelease(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || !isKeyStart(line.front()))
            continue;
        std::size_t k = 1;
        while (k < line.size() && isKeyChar(line[k]))
            ++k;
        if (k == line.size() || line[k] != '=')
            continue;
        if (std::optional<std::string> value = lineValue(line.substr(k + 1)))
            entries.emplace_back(std::string(line.substr(0, k)), std::move(*value));
    }
    return entries;
}

std::string osReleaseDistribution(std::string_view text)
{
    std::string pretty, name, version;
    for (auto& [key, value] : parseOsRelease(text)) {
        if (key == "PRETTY_NAME" && !value.empty())
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    if (!name.empty() && !version.empty())
        return name + " " + version;
    return name.empty() ? version : name;
}

void kernelVersionNumbers(std::string_view release, int& major, int& minor, int& micro)
{
    major = minor = micro = -1;
    std::size_t at = 0;
    const int first = leadingNumber(release, at);
    if (first < 0 || at >= release.size() || release[at] != '.')
        return;
    ++at;
    const int second = leadingNumber(release, at);
    if (second < 0)
        return;
    int third = 0;
    if (at < release.size() && release[at] == '.') {
        ++at;
        const int number = leadingNumber(release, at);
        if (number >= 0)
            third = number;
    }
    major = first;
    minor = second;
    micro = third;
}

std::optional<std::string> readOsReleaseFile(const std::string& path)
{
    // Looked at before it is opened: opening a device or a pipe could block
    // or act on it.
    struct stat before = {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text(kOsReleaseLimit, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(size);
    return text;
}

OsVersion readOsVersion(const std::vector<std::string>& osReleasePaths)
{
    OsVersion version;
    struct utsname names = {};
    if (::uname(&names) == 0) {
        version.kernelName = names.sysname;
        version.release = names.release;
        version.machine = names.machine;
        kernelVersionNumbers(version.release, version.major, version.minor, version.micro);
    }
    for (const std::string& path : osReleasePaths) {
        if (const std::optional<std::string> text = readOsReleaseFile(path)) {
            version.distribution = osReleaseDistribution(*text);
            break;
        }
    }
    return version;
}

const OsVersion& osVersion()
{
    static const OsVersion version = readOsVersion({"/etc/os-release", "/usr/lib/os-release"});
    return version;
}

} // namespace korr::platform
