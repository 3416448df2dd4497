/*
 * Reads and writes desktop-entry files of type Link and turns local paths into file URLs. Reading
 * runs from readShellLinkFile, which limits the size, to parseShellLinkFile, which splits the
 * lines and undoes the escapes; writing formats the whole text in memory before it goes to the
 * file. escaped and unescaped must stay a pair, because the parser trims blanks and ends values at
 * a line feed.
 */
#include "core/runtime/shell/ShellLink.h"

#include "core/foundation/paths/Paths.h"
#include "platform/fileio/FileIo.h"

#include <cstdint>
#include <vector>

namespace korr {
namespace {

using std::string_view_literals::operator""sv;

constexpr std::string_view kGroup = "[Desktop Entry]";

// Cuts spaces and tabs only. The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// One pass from left to right, so an escaped backslash cannot start another escape: the characters
// a\\n become a\n with a real backslash and an n, not a line break.
std::string unescaped(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default: // not an escape: both characters stay
            out += '\\';
            out += value[i];
            break;
        }
    }
    return out;
}

// Works byte by byte, which is sound for UTF-8, as no byte of a multi-byte character equals an
// ASCII one. The value " a b " is written as "\sa b\s". A raw line feed would cut the value in
// two.
std::string escaped(const String& text)
{
    const std::string utf8 = text.toUtf8();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Blanks around the '=' are not part of the value, so a blank at
            // either end of the value is written escaped.
            out += (i == 0 || i + 1 == utf8.size()) ? "\\s" : " ";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

} // namespace

// An empty result means that the link has no local target.
String ShellLinkFile::targetPath() const
{
    if (!isFileUrl(url))
        return String();
    const String path = normalisePath(url);
    // "//server/share" names another machine: no local path.
    if (path.empty() || path[0] != L'/' || isUncPath(path))
        return String();
    return path;
}

String fileUrlOfPath(const String& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : nativeBytesOfPath(absolutePath)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return String::fromUtf8(url);
}

// Fills a local link and moves it to `out` only when the entry is complete, so a failure leaves
// `out` as it was.
bool parseShellLinkFile(std::string_view text, ShellLinkFile& out)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    // A byte-order mark is tolerated before the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF"sv)
        text.remove_prefix(3);

    bool inGroup = false;
    bool haveType = false;
    bool haveName = false;
    bool haveComment = false;
    bool haveUrl = false;
    std::string type;
    ShellLinkFile link;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed. Without this case npos + 1 would wrap to 0, nothing
        // would be removed and the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // The entry is the first group; what follows it is not ours.
            if (inGroup)
                break;
            if (line != kGroup)
                return false;
            inGroup = true;
            continue;
        }
        if (!inGroup)
            return false; // a key before any group
        // Only the first '=' splits, so "URL=x?a=b" keeps the value "x?a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = trimmed(line.substr(0, equals));
        // Trimmed before the escapes are undone; the other way round, a blank written as "\s" at
        // either end would be lost.
        const std::string value = unescaped(trimmed(line.substr(equals + 1)));
        // The first of several equal keys counts. Repeats match no branch and are passed over like
        // unknown keys, and so is "Name[de]".
        if (key == "Type"sv && !haveType) {
            type = value;
            haveType = true;
        } else if (key == "Name"sv && !haveName) {
            link.name = String::fromUtf8(value);
            haveName = true;
        } else if (key == "Comment"sv && !haveComment) {
            link.description = String::fromUtf8(value);
            haveComment = true;
        } else if (key == "URL"sv && !haveUrl) {
            link.url = String::fromUtf8(value);
            haveUrl = true;
        }
    }
    // Keys may come in any order, so the type can be judged only at the end. A missing name or
    // comment is accepted.
    if (!inGroup || type != "Link" || link.url.empty())
        return false;
    out = std::move(link);
    return true;
}

// Name and URL are written even when empty, but parseShellLinkFile refuses a text with an empty
// URL.
std::string formatShellLinkFile(const ShellLinkFile& link)
{
    std::string text(kGroup);
    text += "\nType=Link\nName=";
    text += escaped(link.name);
    if (!link.description.empty()) {
        text += "\nComment=";
        text += escaped(link.description);
    }
    text += "\nURL=";
    text += escaped(link.url);
    text += '\n';
    return text;
}

bool readShellLinkFile(const String& file, ShellLinkFile& out)
{
    if (file.empty())
        return false;
    platform::FileOpenOptions options;
    options.regularOnly = true;
    const int fd = platform::openFile(nativeBytesOfPath(file), options);
    if (fd < 0)
        return false;
    // One byte more than the bound tells a file that is too large.
    std::vector<char> bytes(kMaxShellLinkFileSize + 1);
    const long got =
        platform::readFully(fd, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Closed before the result is judged, so no return below can leak the descriptor.
    platform::closeFile(fd);
    // The sign is tested first, as a negative count would turn into a huge size in the cast.
    if (got < 0 || static_cast<std::size_t>(got) > kMaxShellLinkFileSize)
        return false;
    return parseShellLinkFile(std::string_view(bytes.data(), static_cast<std::size_t>(got)), out);
}

bool writeShellLinkFile(const String& file, const ShellLinkFile& link)
{
    if (file.empty())
        return false;
    const std::string text = formatShellLinkFile(link);
    return writeFile(file, text.data(), text.size());
}

} // namespace korr
