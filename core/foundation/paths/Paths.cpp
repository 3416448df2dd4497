/*
 * Converts paths between korr::String and the bytes the system takes, and builds the path and file
 * functions on that. pathFromNativeBytes turns a byte that is no UTF-8 into an escape character
 * and nativeBytesOfPath turns it back, so a file with such a name can still be opened; toPath,
 * fromPath and native rest on this pair. Functions such as combinePath and pathsEqual work on the
 * text alone, while others ask the file system. Failures mostly come back as false, 0 or an empty
 * string, but readFileTime and the two functions for temporary names throw.
 */
#include "core/foundation/paths/Paths.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/WinApiException.h"
#include "core/foundation/paths/NativePath.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace korr {

namespace native_path {

void setLastErrorFrom(const std::error_code& ec)
{
    // The value is taken as an errno number, which is what std::filesystem reports on POSIX
    // systems.
    platform::setLastError(platform::winErrorFromErrno(ec.value()));
}

} // namespace native_path

namespace {

// A byte that is no UTF-8 is kept as this value plus the byte: 0xFF becomes U+DCFF. Bytes below
// 0x80 are not escaped, so the escapes fill U+DC80 to U+DCFF. They can't be mistaken for real
// text, because utf8SequenceAt refuses encoded surrogates.
constexpr wchar_t kByteEscape = 0xDC00;

// The length of the valid UTF-8 sequence at `at`, 0 when none starts there
// (overlong forms, encoded surrogates and values beyond U+10FFFF included).
std::size_t utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& value)
{
    // char may be signed; without the cast, comparisons with values such as 0xC2 would fail.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // The smallest value that needs this length. Anything below it is an overlong form: E0 80 AF
    // gives 0x2F, far under 0x800.
    char32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only values beyond U+10FFFF, so
    // no branch takes them.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // The caller passes a position inside the bytes, so the subtraction can't wrap. The check
    // keeps the loop from reading past the end.
    if (bytes.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Needed although the lead byte was checked: F4 90 80 80 has a valid lead and valid
    // continuation bytes, but gives 0x110000. On a refusal value is left partly built, so it
    // counts only when the length is not 0.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

// Does not check its argument: the caller has to keep out surrogates and values above U+10FFFF, as
// nativeBytesOfPath does.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

String pathFromNativeBytes(std::string_view bytes)
{
    std::wstring text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // ASCII has to be taken here, because utf8SequenceAt gives 0 for it and the byte would
        // then be escaped.
        if (lead < 0x80) {
            text += wchar_t(lead);
            ++at;
            continue;
        }
        char32_t value = 0;
        if (const std::size_t length = utf8SequenceAt(bytes, at, value)) {
            text += wchar_t(value);
            at += length;
        } else {
            // One byte is escaped and the search resumes at the next. The cut-off sequence E2 82
            // before an A becomes U+DCE2, U+DC82 and A.
            text += wchar_t(kByteEscape + lead);
            ++at;
        }
    }
    return String(text);
}

std::string nativeBytesOfPath(const String& p)
{
    std::string out;
    out.reserve(p.length());
    for (const wxUniChar c : static_cast<const wxString&>(p)) {
        const auto value = static_cast<char32_t>(c.GetValue());
        // Tested before the surrogates, since the escapes lie within their range and would
        // otherwise become U+FFFD. Other surrogates do, and can't be recovered.
        if (value >= kByteEscape + 0x80 && value <= kByteEscape + 0xFF)
            out += char(value - kByteEscape);
        else if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            appendUtf8(out, 0xFFFD);
        else
            appendUtf8(out, value);
    }
    return out;
}

// The escapes become U+FFFD, which loses the byte behind them. The result is for showing;
// pathFromEditedText is the way back to a path.
String displayPathText(const String& p)
{
    String shown(p);
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        const auto value = static_cast<char32_t>((*it).GetValue());
        if (value >= kByteEscape + 0x80 && value <= kByteEscape + 0xFF)
            *it = wxUniChar(0xFFFD);
    }
    return shown;
}

// Carries an edit of the shown text over to the real path, so that escaped bytes outside the
// changed part survive. If the original is a, U+DCFF, ".txt" and ".txt" is edited to ".doc", the
// common prefix is 3 characters long and the suffix empty. The result is the first 3 characters of
// the original and "doc".
String pathFromEditedText(const String& original, const String& edited)
{
    const String shown = displayPathText(original);
    if (edited == shown)
        return original;
    const wxString& a = shown;
    const wxString& b = edited;
    // displayPathText changes characters one for one, so positions in the
    // shown form are positions in the original.
    std::size_t prefix = 0;
    while (prefix < a.length() && prefix < b.length() && a[prefix] == b[prefix])
        ++prefix;
    // The suffix may not reach into the prefix. For "aa" edited to "aaa" the prefix is 2, so the
    // suffix stays 0 and one "a" is inserted; counting both as 2 would make the length of the
    // middle part wrap.
    std::size_t suffix = 0;
    while (suffix < a.length() - prefix && suffix < b.length() - prefix &&
           a[a.length() - 1 - suffix] == b[b.length() - 1 - suffix])
        ++suffix;
    const wxString& exact = original;
    return String(exact.substr(0, prefix) + b.substr(prefix, b.length() - prefix - suffix) +
                  exact.substr(exact.length() - suffix));
}

namespace fs = std::filesystem;
using native_path::fromPath;
using native_path::native;
using native_path::toPath;

String combinePath(const String& a, const String& b)
{
    if (a.empty())
        return b;
    // Joining with an empty path would add a slash at the end of a.
    if (b.empty())
        return a;
    // An absolute b replaces a: "/x" and "/y" give "/y".
    return fromPath(toPath(a) / toPath(b));
}

String fileName(const String& p)
{
    return fromPath(toPath(p).filename());
}

// The dot is part of the result, and only the last extension counts: ".gz" for "a.tar.gz". A name
// such as ".profile" has none.
String fileExtension(const String& p)
{
    return fromPath(toPath(p).extension());
}

String fileStem(const String& p)
{
    return fromPath(toPath(p).stem());
}

String fileBaseName(const String& p)
{
    String name = fileStem(p);
    // Takes off one extension at a time until nothing changes: "a.tar.gz", "a.tar", "a". A leading
    // dot starts no extension, so ".profile" stays whole.
    for (String next = fileStem(name); next != name; next = fileStem(name))
        name = next;
    return name;
}

String pathWithoutExtension(const String& p)
{
    return combinePath(parentPath(p), fileStem(p));
}

// The root is its own parent, and a single relative name has an empty one. isSameOrParentFolder
// relies on both to end its loop.
String parentPath(const String& p)
{
    return fromPath(toPath(p).parent_path());
}

String folderOf(const String& p)
{
    // A path that doesn't exist is treated like a file and gives its parent.
    return isDirectory(p) ? p : parentPath(p);
}

String rootPath(const String& p)
{
    fs::path path = toPath(p);
    return path.is_absolute() ? fromPath(path.root_path()) : String();
}

String extensionText(const String& p)
{
    return fileExtension(p).mid(1);
}

// ext is given without the dot and compared without regard to case. An empty ext matches a path
// that has no extension.
bool hasExtension(const String& p, const String& ext)
{
    return extensionText(p).lower() == ext.lower();
}

String preferredPath(const String& p)
{
    return p;
}

String absolutePath(const String& p)
{
    std::error_code ec;
    fs::path path = fs::absolute(toPath(p), ec);
    // Parts such as ".." stay in the path; fullPathName is the one that resolves them.
    return preferredPath(ec ? p : fromPath(path));
}

String normalisePath(const String& p)
{
    if (!isFileUrl(p))
        return preferredPath(p);
    // file:[//host]/path with percent escapes; a host other than localhost
    // keeps the network form //host/path.
    std::string url = native(p).substr(5);
    std::string prefix;
    if (url.compare(0, 2, "//") == 0) {
        std::size_t slash = url.find('/', 2);
        std::string host =
            url.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        url = slash == std::string::npos ? std::string() : url.substr(slash);
        if (!host.empty() && toLower(host) != "localhost")
            prefix = "//" + host;
    }
    if (url.empty() || url[0] != '/')
        return String();
    std::string path = prefix;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            path += url[i];
            continue;
        }
        auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // An escape needs two more characters in the text. Without a valid first digit the second
        // is not looked at.
        int hi = i + 2 < url.size() ? hex(url[i + 1]) : -1;
        int lo = hi >= 0 ? hex(url[i + 2]) : -1;
        if (lo < 0 || (hi == 0 && lo == 0))
            return String(); // a broken escape, or a NUL that would cut the path
        // Escapes stand for bytes, not characters: %C3%A9 gives two bytes that only
        // pathFromNativeBytes below joins into one letter.
        path += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return preferredPath(pathFromNativeBytes(path));
}

bool isFileUrl(const String& p)
{
    return p.length() >= 5 && p.mid(0, 5).lower() == "file:";
}

bool isUncPath(const String& p)
{
    return p.StartsWith(L"\\\\") || p.StartsWith(L"//");
}

// True for a network path that stops at the server: "\\\\server" is one, "\\\\server\\share" is
// not. Leading question marks are skipped with the slashes, so the form that begins with "\\\\?\\"
// is covered too.
bool isUncServerPath(const String& p)
{
    if (!isUncPath(p))
        return false;
    std::size_t i = 0;
    while (i < p.length() && (p[i] == L'\\' || p[i] == L'/' || p[i] == L'?'))
        ++i;
    return p.find_first_of(L"\\/", i) == String::npos;
}

bool isAbsolutePath(const String& p)
{
    return toPath(p).is_absolute();
}

bool isRootPath(const String& p)
{
    fs::path path = toPath(p);
    return path.is_absolute() && path == path.root_path();
}

// Climbs from p towards the root and asks at each step whether it is the same file as folder. A
// relative path is followed only through its own parts: "a/b", then "a", then the empty path that
// ends the loop.
bool isSameOrParentFolder(const String& folder, const String& p)
{
    for (String current = p; !current.empty();) {
        if (isSameFile(folder, current))
            return true;
        String parent = parentPath(current);
        if (parent == current)
            break;
        current = parent;
    }
    return false;
}

// Asks the file system, unlike pathsEqual, which compares the text and needs neither path to
// exist.
bool isSameFile(const String& a, const String& b)
{
    return platform::sameFile(native(a), native(b));
}

bool pathsEqual(const String& a, const String& b)
{
    const auto normal = [](const String& p) {
        // Resolves "." and ".." in the text alone: "a/./b/../c" becomes "a/c".
        fs::path path = toPath(p).lexically_normal();
        // "a/b/" and "a/b" name the same folder.
        if (!path.has_filename() && path.has_relative_path())
            path = path.parent_path();
        return path;
    };
    return normal(a) == normal(b);
}

bool startsWithText(const String& p, const String& prefix)
{
    // An empty prefix matches any path.
    return p.wxString::find(prefix) == 0;
}

wchar_t pathSeparator()
{
    return L'/';
}

// A final slash is taken off before the system is asked, but a lone "/" stays. On failure out is
// left untouched.
bool getFileInfo(const String& p, FileInfo& out)
{
    String path = p;
    if (path.length() > 1 && path.EndsWith(L"/"))
        path.RemoveLast();
    platform::FileStatus st;
    if (path.empty() || !platform::fileStatus(native(path), st))
        return false;
    out.attributes = st.attributes;
    out.size = st.size;
    out.created = st.created;
    out.lastWrite = st.lastWrite;
    out.lastAccess = st.lastAccess;
    return true;
}

bool pathExists(const String& p)
{
    FileInfo info;
    return getFileInfo(p, info) || (isRootPath(p) && isDirectory(p));
}

bool directoryExists(const String& p)
{
    FileInfo info;
    // When the system gives a status, its attributes decide; the question about the root is only a
    // fallback.
    if (getFileInfo(p, info))
        return (info.attributes & fileAttributeDirectory) != 0;
    return isRootPath(p) && isDirectory(p);
}

bool isDirectory(const String& p)
{
    std::error_code ec;
    // With an error code the call doesn't throw, and an error such as a missing path comes out as
    // false. A symbolic link to a folder counts as a folder.
    return fs::is_directory(toPath(p), ec);
}

bool isRegularFile(const String& p)
{
    std::error_code ec;
    return fs::is_regular_file(toPath(p), ec);
}

bool rootExists(const String& p)
{
    // A relative path has no root here, so the answer is false.
    String root = rootPath(p);
    return !root.empty() && isDirectory(root);
}

bool isReadOnlyFile(const String& p)
{
    FileInfo info;
    // Folders are ruled out first, whatever their attributes.
    return isRegularFile(p) && getFileInfo(p, info) &&
           (info.attributes & fileAttributeReadOnly) != 0;
}

bool setReadOnly(const String& p, bool on)
{
    return platform::setReadOnly(native(p), on);
}

std::uint64_t fileSize(const String& p)
{
    FileInfo info;
    // 0 means an empty file as well as one that couldn't be read.
    return getFileInfo(p, info) ? info.size : 0;
}

std::uint64_t fileLastWriteTime(const String& p)
{
    FileInfo info;
    return getFileInfo(p, info) ? info.lastWrite : 0;
}

std::uint64_t readFileTime(const String& p)
{
    FileInfo info;
    // The variant for callers that must not take a failure for a time: fileLastWriteTime gives 0
    // in this case.
    if (!getFileInfo(p, info))
        throw Exception(String(translate("Cannot read file time of '%1'.")).arg(p));
    return info.lastWrite;
}

bool touchFile(const String& p)
{
    return platform::touchFile(native(p));
}

String fullPathName(const String& p)
{
    if (p.empty())
        return p;
    std::error_code ec;
    fs::path path = fs::absolute(toPath(p), ec);
    // The ".." parts are resolved in the text, without following symbolic links.
    return ec ? p : fromPath(path.lexically_normal());
}

// Returns the bytes as they are, line ends included. An empty result can mean an empty file or a
// failure; the last error is set here only when the file can't be opened.
std::string readTextFile(const String& p)
{
    std::ifstream in(toPath(p), std::ios::binary);
    if (!in) {
        platform::setLastErrorFromErrno();
        return std::string();
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error drops the part already read instead of passing it off as the whole file.
    return in.bad() ? std::string() : bytes;
}

String readUtf8File(const String& p)
{
    return String::fromUtf8(readTextFile(p));
}

bool writeFile(const String& p, const void* bytes, std::size_t length)
{
    return platform::writeFileReplacing(native(p), bytes, length);
}

bool createDirectories(const String& p)
{
    if (p.empty())
        return false;
    std::error_code ec;
    fs::create_directories(toPath(p), ec);
    // create_directories returns false for a folder that already exists, so its result is no use
    // here; what counts is that a folder is there afterwards.
    return !ec && fs::is_directory(toPath(p), ec);
}

String tempPath()
{
    const char* variable = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path; unset, empty or relative values lead to
    // /tmp. The result ends in a slash either way.
    String folder = variable && variable[0] == '/' ? pathFromNativeBytes(variable) : String("/tmp");
    if (!folder.EndsWith(L"/"))
        folder += L'/';
    return folder;
}

String GenerateTemporaryFileName(const String& prefix, const String& folder)
{
    std::string path;
    String where = folder.empty() ? tempPath() : folder;
    // Only the first three characters of the prefix are used.
    if (!platform::createTemporaryFile(native(where), native(prefix.mid(0, 3)), path))
        throw WinApiException(translate("GenerateTemporaryFileName()"), platform::lastError());
    return pathFromNativeBytes(path);
}

String GenerateTemporaryFileNameSubDir(const String& prefix, const String& subFolder)
{
    std::string path;
    String where = combinePath(tempPath(), subFolder);
    if (!platform::createTemporaryFile(native(where), native(prefix.mid(0, 3)), path))
        throw WinApiException(translate("GenerateTemporaryFileNameSubDir()"),
                              platform::lastError());
    return pathFromNativeBytes(path);
}

bool copyFile(const String& from, const String& to, bool overwrite)
{
    return platform::copyFile(native(from), native(to), overwrite);
}

bool moveFile(const String& from, const String& to, bool inheritPermissions)
{
    if (!platform::moveReplacing(native(from), native(to)))
        return false;
    // Done on the target once the move has succeeded. Its outcome doesn't change the result, which
    // tells only whether the file was moved.
    if (inheritPermissions)
        platform::resetPermissionsToDefault(native(to));
    return true;
}

bool deleteFile(const String& p)
{
    return platform::deleteFile(native(p));
}

} // namespace korr
