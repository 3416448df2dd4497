#pragma once
// Paths and the file operations that readers and writers of files need: the
// parts of a path, file information, reading and writing whole files,
// temporary names, copying, moving and deleting.
//
// Paths are korr::Strings with '/' separators; the path arithmetic follows
// std::filesystem on POSIX. Functions that answer a question give false, 0 or
// an empty String on any file-system error (the last error of platform/errors
// tells which); the few that raise say so. The special folders, folder scans,
// unique names, shell operations and the desktop are in
// core/runtime/files/Files.h.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korr {

// Win32 file attribute bits of FileInfo::attributes.
enum : std::uint32_t
{
    fileAttributeReadOnly = 0x1,
    fileAttributeHidden = 0x2,
    fileAttributeSystem = 0x4,
    fileAttributeDirectory = 0x10,
};

struct FileInfo
{
    std::uint32_t attributes = 0; // read-only without write bits, hidden for ".name"
    std::uint64_t size = 0;
    std::uint64_t created = 0; // FILETIME: 100 ns units since 1601-01-01 UTC
    std::uint64_t lastWrite = 0;
    std::uint64_t lastAccess = 0;
};

// ---- Path text and the system's bytes --------------------------------------

// A file name from the system: its bytes as UTF-8, where every byte that is
// not part of a valid UTF-8 sequence (0x80-0xFF) becomes the code point
// U+DC00 + byte, so that names in another encoding keep every byte.
String pathFromNativeBytes(std::string_view bytes);
// The bytes a path names: UTF-8, with U+DC80-U+DCFF given back as the single
// bytes 0x80-0xFF. pathFromNativeBytes(nativeBytesOfPath(p)) == p for every
// path read from the system.
std::string nativeBytesOfPath(const String& p);
// The path as text to show: U+DC80-U+DCFF (bytes that are no UTF-8) become
// U+FFFD, so that the text can go to the display.
String displayPathText(const String& p);
// The path meant by `edited`, text typed over the shown form of `original`
// (displayPathText): the characters before and after the part that changed
// are taken from `original`, so that the bytes the shown form replaced by
// U+FFFD survive a rename or an edited address. Text that shares nothing with
// the shown form is taken as it is (a U+FFFD typed there is that character).
String pathFromEditedText(const String& original, const String& edited);

// ---- Path parts and tests (text only unless a query is named) --------------

// a and b joined with one separator.
String combinePath(const String& a, const String& b);
String fileName(const String& p);
String fileExtension(const String& p); // ".gz" of "a.tar.gz"
String fileStem(const String& p);      // "a.tar"
String fileBaseName(const String& p);  // "a"
String pathWithoutExtension(const String& p);
String parentPath(const String& p);
// p when it names an existing folder, else its parent.
String folderOf(const String& p);
// "/" for an absolute path, else empty.
String rootPath(const String& p);
String extensionText(const String& p); // "gz"
bool hasExtension(const String& p, const String& ext);
// Separators as the system prefers them; '/' stays as it is.
String preferredPath(const String& p);
String absolutePath(const String& p);
// A file URL becomes its local path (empty when it cannot); then preferred.
String normalisePath(const String& p);
bool isFileUrl(const String& p);
// Begins with two backslashes or two slashes.
bool isUncPath(const String& p);
// A UNC path that names only a server ("//server").
bool isUncServerPath(const String& p);
bool isAbsolutePath(const String& p);
bool isRootPath(const String& p);
// p, or one of its parents, is the same file-system object as folder.
bool isSameOrParentFolder(const String& folder, const String& p);
bool isSameFile(const String& a, const String& b);
// Whether two path texts name the same path as the file system compares
// names, by text alone: letter case counts (Linux names differ by case), and
// repeated or trailing separators and "." and ".." components are resolved
// first. Two empty texts are equal.
bool pathsEqual(const String& a, const String& b);
bool startsWithText(const String& p, const String& prefix);
wchar_t pathSeparator();

// ---- File system queries ---------------------------------------------------

bool getFileInfo(const String& p, FileInfo& out);
bool pathExists(const String& p);
bool directoryExists(const String& p);
bool isDirectory(const String& p);
bool isRegularFile(const String& p);
bool rootExists(const String& p);
bool isReadOnlyFile(const String& p);
bool setReadOnly(const String& p, bool on);
std::uint64_t fileSize(const String& p);
std::uint64_t fileLastWriteTime(const String& p);
// Raises korr::Exception "Cannot read file time of '%1'." when p is missing.
std::uint64_t readFileTime(const String& p);
bool touchFile(const String& p);
// p made absolute against the current folder, "." and ".." resolved by text.
String fullPathName(const String& p);

// ---- Whole files, folders, temporary names, copying, moving, deleting -----

// The whole file; empty when it cannot be read.
std::string readTextFile(const String& p);
String readUtf8File(const String& p);
// Saves the bytes through a temporary file renamed over p.
bool writeFile(const String& p, const void* bytes, std::size_t length);
// Creates p and every missing parent; false (never an exception) on failure.
bool createDirectories(const String& p);
// The temporary folder ($TMPDIR or /tmp), ending with a separator.
String tempPath();
// Creates a new empty file "<first three characters of prefix><hex>.tmp" in
// folder (the temporary folder when empty) and returns its path; raises
// korr::WinApiException "GenerateTemporaryFileName()" on failure.
String GenerateTemporaryFileName(const String& prefix, const String& folder = String());
// The same in an existing sub-folder of the temporary folder.
String GenerateTemporaryFileNameSubDir(const String& prefix, const String& subFolder);
bool copyFile(const String& from, const String& to, bool overwrite);
// Replaces an existing target; across file systems files are copied. With
// inheritPermissions the target gets the permissions of a new file there.
bool moveFile(const String& from, const String& to, bool inheritPermissions);
bool deleteFile(const String& p);

} // namespace korr
