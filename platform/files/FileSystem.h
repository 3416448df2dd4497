#pragma once
// Stands in for the Win32 file calls of the file helpers (FindFirstFileW,
// SetFileAttributesW, SetFileTime, GetDriveTypeW, GetTempFileNameW,
// MoveFileExW, DeleteFileW, SetNamedSecurityInfoW and the shell's recycle bin).
// On Linux: stat/statx, chmod, utimensat, statfs, O_EXCL creation, rename with
// fsync, and the freedesktop trash. Paths are UTF-8; every failure sets the
// last error (platform/errors) from errno.
#include <cstdint>
#include <string>
#include <vector>

namespace korr::platform {

enum FileAttribute : std::uint32_t
{
    FILE_ATTRIBUTE_READONLY = 0x1, // no write bit at all
    FILE_ATTRIBUTE_HIDDEN = 0x2,   // the name starts with '.'
    FILE_ATTRIBUTE_SYSTEM = 0x4,   // never set here
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
};

enum DriveType : unsigned
{
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

struct FileStatus
{
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    // FILETIME: 100 ns units since 1601-01-01 UTC. Created is the birth time
    // where the file system keeps one, else the status-change time.
    std::uint64_t created = 0;
    std::uint64_t lastWrite = 0;
    std::uint64_t lastAccess = 0;
    bool isDirectory = false;
    bool isRegularFile = false;
    // Together they identify the file (device and inode).
    std::uint64_t device = 0;
    std::uint64_t fileIndex = 0;
};

// The FILETIME of a POSIX time; 0 for times before 1601.
std::uint64_t fileTimeFromPosix(std::int64_t seconds, std::int64_t nanoseconds);

// Status of a path, following symbolic links.
bool fileStatus(const std::string& path, FileStatus& out);

// One entry of a folder: its name's bytes and whether it is a folder (a
// link counts as what it leads to, as fileStatus tells; a broken link is
// none).
struct FolderEntry
{
    std::string name;
    bool isFolder = false;
};

// The entries of a folder without "." and "..", in the order the system
// gives them. A folder the user may not read lists nothing and answers
// true; any other folder that cannot be opened answers false; an error
// partway keeps what was read.
bool readFolderEntries(const std::string& path, std::vector<FolderEntry>& out);

// A folder held open, for the status of many of its entries by name: each
// query looks the name up in the folder only, not the whole path again.
// Not ok() when the folder cannot be opened.
class OpenFolder
{
public:
    explicit OpenFolder(const std::string& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool ok() const { return fd_ >= 0; }
    // fileStatus of the folder's entry `name` (a plain name), following
    // symbolic links.
    bool status(const std::string& name, FileStatus& out) const;

private:
    int fd_ = -1;
};

// Both paths name the same file (device and inode).
bool sameFile(const std::string& a, const std::string& b);

// On: removes every write bit. Off: gives the owner write access, and group
// and others what the umask allows.
bool setReadOnly(const std::string& path, bool on);

// Copies a regular file through a flushed temporary file beside `to`; an
// existing target is replaced only when `overwrite` is set (ERROR_FILE_EXISTS
// otherwise). The copy keeps the permissions of the original.
bool copyFile(const std::string& from, const std::string& to, bool overwrite);

// Sets the last-write time to now; the file is not created.
bool touchFile(const std::string& path);

// The kind of the file system that holds the path (or its nearest existing
// parent): remote for NFS and SMB/CIFS, optical for ISO 9660 and UDF, RAM disk
// for tmpfs and ramfs, otherwise fixed; DRIVE_NO_ROOT_DIR when nothing exists.
DriveType driveType(const std::string& absolutePath);

// Creates a new empty file (mode 0600, never an existing one) in `folder`
// named `prefix`, up to four upper-case hexadecimal digits and ".tmp".
bool createTemporaryFile(const std::string& folder, const std::string& prefix, std::string& path);

// Makes sure `path` is a folder of this user's own: created with mode 0700
// when missing; an existing entry must be a real folder (not a symbolic
// link) owned by the effective user, and is set to mode 0700 when it has
// others. False (ERROR_ACCESS_DENIED for a link or another owner's folder)
// otherwise.
bool ensurePrivateFolder(const std::string& path);
// The effective user's number.
unsigned currentUserId();

// Deletes a folder of this user's own with everything in it, never following
// a symbolic link: a link inside is removed as a link, and the folder itself
// must be a real folder owned by the effective user (ERROR_ACCESS_DENIED
// otherwise, nothing deleted). Folders nested deeper than 64 levels are left.
// False when anything is left behind; what could be deleted is gone.
bool removePrivateFolderTree(const std::string& path);
// Removes the folder when it is empty, a real folder and owned by the
// effective user; false otherwise (nothing changed).
bool removePrivateFolderIfEmpty(const std::string& path);

// Whether the path names an entry of any kind: a symbolic link counts as
// itself (a dangling one too) and is never followed.
bool entryExists(const std::string& path);

// Makes one folder with the mode (less the umask). False (last error set) when
// the name is taken or the folder cannot be made; an existing entry is left
// as it is.
bool createFolder(const std::string& path, unsigned mode);

// What readPrivateFile found.
enum class PrivateFileRead
{
    Read,       // the text holds the file's first bytes
    Missing,    // no entry of that name
    Unopenable, // the entry cannot be opened (a symbolic link among them)
    NotPrivate, // not a regular file of the effective user's own, or open to others
};
// Reads up to `limit` bytes of a file that must be a regular file of the
// effective user's own with no permission for group or others. A link is
// never followed and a pipe never waited on. Anything but Read leaves the
// text empty and sets the last error.
PrivateFileRead readPrivateFile(const std::string& path, std::size_t limit, std::string& text);

// What createPrivateFile did.
enum class PrivateFileWrite
{
    Written,    // the file holds the bytes, flushed to the disk
    NotCreated, // no new file could be made (the name taken: ERROR_ALREADY_EXISTS)
    NotWritten, // the bytes could not be written whole; the file is gone again
};
// Creates a new file readable and writable by its owner only (mode 0600;
// never an existing entry, nor one a symbolic link points to), writes the
// bytes and flushes them to the disk. The last error is set unless Written.
PrivateFileWrite createPrivateFile(const std::string& path, const void* data, std::size_t size);

// Writes the bytes to a temporary file beside `path`, flushes it to the disk
// and renames it over `path`: readers see the old or the new content, never a
// part. A replaced file keeps its permissions.
bool writeFileReplacing(const std::string& path, const void* data, std::size_t size);

// Renames `from` to `to`, replacing a file there; across file systems a file is
// copied and the original removed. Returns once the move is on the disk.
bool moveReplacing(const std::string& from, const std::string& to);

// Renames `from` to `to` without ever replacing an entry at `to` (then
// ERROR_ALREADY_EXISTS, and nothing moved). Across file systems a file is
// copied whole and flushed first and the original removed only once the copy
// is in place; a folder across file systems fails with ERROR_NOT_SAME_DEVICE
// (17) and is left to the caller.
bool moveNoReplace(const std::string& from, const std::string& to);

// Writes out everything the file system that holds the path has cached
// (syncfs): what a caller copied there is on disk once it returns true.
bool flushFileSystem(const std::string& path);

// Gives the path the permissions a new file or folder in its folder gets
// (0666 or 0777 less the umask).
bool resetPermissionsToDefault(const std::string& path);

// Sets the process's file-creation mask (umask) and returns the previous one.
unsigned exchangeFileCreationMask(unsigned mask);

// Removes a file (never a folder).
bool deleteFile(const std::string& path);

// Moves a file or folder into the user's trash by the freedesktop trash
// rules: the home trash for paths on its file system, otherwise
// the .Trash-<uid> folder at the top of the path's file system. Nothing is
// deleted when no trash can take it.
bool moveToTrash(const std::string& absolutePath);

} // namespace korr::platform
