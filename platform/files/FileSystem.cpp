/*
 * Answers file status queries and creates, replaces, copies, moves, trashes and removes entries
 * through Linux calls. New content generally goes to a randomly named file in the target's own
 * folder, is flushed, and only then gets its final name by rename or link; after that the folder
 * is flushed too. The helpers in the unnamed namespaces leave their error in errno, and the public
 * functions turn it into the last error through fail(). That is why errno is saved around cleanup
 * calls such as close and unlink: they could overwrite the cause of the failure. The
 * private-folder and private-file functions instead open an entry first and check its owner and
 * type on the open descriptor.
 */
#include "platform/files/FileSystem.h"

#include "platform/errors/WinError.h"
#include "platform/folders/KnownFolders.h"
#include "platform/random/Random.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace korr::platform {
namespace {

// The 100 ns units between 1601-01-01 and 1970-01-01, so fileTimeFromPosix(0, 0) returns exactly
// this value.
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;

// Must run before anything else can change errno. It returns false so that callers can write
// `return call() == 0 || fail()`.
bool fail()
{
    setLastErrorFromErrno();
    return false;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".". The results "/"
// and "." are their own parents, and the loops and the recursion that climb with this function
// rely on that to stop.
std::string parentOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A path ending in a slash has an empty name: "/a/b/" gives "".
std::string nameOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The status line holds the mask in octal, so "Umask: 0022" is parsed in base 8 and gives 022.
mode_t currentUmask()
{
    // Linux reports it without changing it; the fallback briefly sets it.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Only an interruption by a signal is retried; any other failure returns at once with errno
// intact. The mode matters only when the flags contain O_CREAT.
int openRetrying(const char* path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A single write may accept fewer bytes than asked, so the pointer and the remaining size advance
// by what was taken. A size of 0 succeeds without a write.
bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename or link is an entry in the folder, and flushing the file alone does not put that entry
// on the disk. This is best effort: failures are not reported, and errno may change, so callers
// use it only after the step it follows has succeeded.
void syncFolder(const std::string& folder)
{
    int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The width is a minimum filled with zeros: 0x2F gives "0000002F" with width 8 and "2F" with width
// 0.
std::string hexDigits(unsigned value, int width)
{
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
    return buffer;
}

// A new file beside `path` opened for writing; its name goes to `tempPath`.
int createSibling(const std::string& path, mode_t mode, std::string& tempPath)
{
    // The file has to be in the target's folder because rename and link work only within one file
    // system. For "/d/a.txt" and the random value 0x1F the name is "/d/.a.txt.0000001F.tmp".
    const std::string folder = parentOf(path);
    const std::string name = nameOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned random = 0;
        if (!randomBytes(&random, sizeof random))
            return -1;
        tempPath = folder + "/." + name + "." + hexDigits(random, 8) + ".tmp";
        int fd = openRetrying(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a taken name is worth another random number; a full disk or a missing permission
        // would fail again for every name.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Copies a regular file to `to` through a synced temporary file, keeping its
// mode. Without `overwrite` the temporary file is linked to the target, which
// fails atomically when the target exists.
bool copyThroughTemporary(const std::string& from, const std::string& to, bool overwrite)
{
    int in = openRetrying(from.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0)
        return false;
    struct stat st
    {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = S_ISREG(st.st_mode) ? errno : EISDIR;
        close(in);
        errno = err;
        return false;
    }
    std::string temp;
    // The umask may strip bits from this mode, so it is set again with fchmod once the data is
    // written.
    int out = createSibling(to, st.st_mode & 07777, temp);
    if (out < 0) {
        int err = errno;
        close(in);
        errno = err;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes mean the end of the file and a complete copy; a negative count is a read
        // error and drops the temporary file.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    // The mode comes after the data because writing to a file can clear its set-user-ID and
    // set-group-ID bits. The flush comes before the final name is given, so that name does not
    // lead to content still waiting to be written.
    ok = ok && fchmod(out, st.st_mode & 07777) == 0 && fsync(out) == 0;
    // close stands first in the condition so that it runs even after a failure; it can also report
    // a late write error.
    ok = close(out) == 0 && ok;
    close(in);
    if (ok && !overwrite) {
        // After a successful link the file has two names, and removing the temporary one leaves
        // the target in place. The errno of link is kept across unlink because callers tell EEXIST
        // from other failures.
        ok = link(temp.c_str(), to.c_str()) == 0;
        int err = errno;
        unlink(temp.c_str());
        errno = err;
        return ok;
    }
    ok = ok && rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) {
        int err = errno;
        unlink(temp.c_str());
        errno = err;
    }
    return ok;
}

// The freedesktop trash: percent-encoded path bytes, '/' kept.
std::string encodeTrashPath(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that those above 0x7F index the digits correctly: a space
    // becomes "%20" and the UTF-8 bytes C3 A9 become "%C3%A9". Zero is tested apart because strchr
    // would match it with the end of its string.
    for (unsigned char c : path) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                     (c != 0 && std::strchr("-_.~/", c));
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

// Climbs by recursion to the nearest existing ancestor, then creates the missing folders from the
// top down, all with the same mode. For "/a/b/c" with only "/a" present it makes "/a/b" and then
// "/a/b/c".
bool makeFolders(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    struct stat st
    {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    std::string parent = parentOf(path);
    if (parent != path && !makeFolders(parent, mode))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// The trash folder for a path: the home trash when the path lies on its file
// system, else <top of the path's file system>/.Trash-<uid>.
bool trashFolderFor(const std::string& path, dev_t device, std::string& trash)
{
    std::string dataHome = specialFolderPath(1);
    if (dataHome.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string home = dataHome + "/Trash";
    std::string probe = home;
    struct stat st
    {};
    // The home trash may not exist yet. Its nearest existing ancestor tells on which device it
    // would be created.
    while (stat(probe.c_str(), &st) != 0 && probe != "/")
        probe = parentOf(probe);
    if (st.st_dev == device) {
        trash = home;
        return true;
    }
    // Climbs while the parent is still on the same device. With a file system mounted at /mnt/usb,
    // the path /mnt/usb/docs/a.txt starts at /mnt/usb/docs, moves up to /mnt/usb and stops there
    // because /mnt is on another device. For user 1000 the result is /mnt/usb/.Trash-1000.
    std::string top = parentOf(path);
    for (;;) {
        std::string up = parentOf(top);
        if (up == top || stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(getuid());
    // Others may write at the top of a shared file system: an existing trash
    // folder must be our own real folder, not a link placed there.
    if (lstat(trash.c_str(), &st) == 0 &&
        (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077))) {
        errno = EACCES;
        return false;
    }
    return true;
}

} // namespace

std::uint64_t fileTimeFromPosix(std::int64_t seconds, std::int64_t nanoseconds)
{
    // Times outside the FILETIME range (before 1601 or past year 30828) clamp.
    constexpr std::int64_t lowest = -kFileTimeUnixEpoch / 10000000;
    // The last second is given up so that adding the nanosecond part below cannot overflow.
    constexpr std::int64_t highest = (INT64_MAX - kFileTimeUnixEpoch) / 10000000 - 1;
    if (seconds < lowest)
        return 0;
    if (seconds > highest)
        return static_cast<std::uint64_t>(INT64_MAX);
    std::int64_t ticks = seconds * 10000000 + nanoseconds / 100 + kFileTimeUnixEpoch;
    // Only a negative nanosecond part at the lowest second can bring the sum below zero here.
    return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

namespace {

// Serves both a whole path (with AT_FDCWD) and a name inside an open folder. `name` is used only
// for the hidden attribute, so a link is judged by its own name while everything else comes from
// the file it leads to.
bool statusAt(int folder, const char* path, const std::string& name, FileStatus& out)
{
    struct statx sx
    {};
    if (statx(folder, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return fail();
    out = FileStatus{};
    out.isDirectory = S_ISDIR(sx.stx_mode);
    out.isRegularFile = S_ISREG(sx.stx_mode);
    // Folders, pipes and devices report size 0, whatever the system gives for them.
    out.size = out.isRegularFile ? sx.stx_size : 0;
    if (out.isDirectory)
        out.attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // This looks at the permission bits alone: mode 0444 is read-only and 0464 is not, even if the
    // current user cannot write to it.
    if (!(sx.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        out.attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        out.attributes |= FILE_ATTRIBUTE_HIDDEN;
    // statx succeeds even when the file system keeps no birth time; the returned mask tells
    // whether the field was filled.
    const struct statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    out.created = fileTimeFromPosix(born.tv_sec, born.tv_nsec);
    out.lastWrite = fileTimeFromPosix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    out.lastAccess = fileTimeFromPosix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    // The major number takes the upper 32 bits, so device 8:1 becomes 0x0000000800000001 and
    // different pairs cannot collide.
    out.device = (std::uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    out.fileIndex = sx.stx_ino;
    return true;
}

} // namespace

bool fileStatus(const std::string& path, FileStatus& out)
{
    return statusAt(AT_FDCWD, path.c_str(), nameOf(path), out);
}

// A failed open does not throw: the object keeps a negative descriptor, ok() answers false and the
// last error is set.
OpenFolder::OpenFolder(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (fd_ < 0)
        fail();
}

// The object alone owns the descriptor. This is why it cannot be copied: two copies would close
// the same number twice.
OpenFolder::~OpenFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool OpenFolder::status(const std::string& name, FileStatus& out) const
{
    // An empty name would be the folder itself, a separator another path.
    if (fd_ < 0 || name.empty() || name.find('/') != std::string::npos) {
        errno = ENOENT;
        return fail();
    }
    return statusAt(fd_, name.c_str(), name, out);
}

// Links are followed, so a link equals its target, and two hard links to one file are equal too.
// False also covers a path that cannot be examined; only in that case is the last error set.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa
    {
    }, sb{};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
        return fail();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool setReadOnly(const std::string& path, bool on)
{
    struct stat st
    {};
    if (stat(path.c_str(), &st) != 0)
        return fail();
    // Keeps the permission and set-ID bits and drops the file type. Switching on turns 0644 into
    // 0444; switching off with umask 022 adds only 0200 and gives 0644 again, while umask 002 adds
    // 0220 and gives 0664.
    mode_t mode = st.st_mode & 07777;
    if (on)
        mode &= ~mode_t(0222);
    else
        mode |= S_IWUSR | (0222 & ~currentUmask());
    return chmod(path.c_str(), mode) == 0 || fail();
}

bool copyFile(const std::string& from, const std::string& to, bool overwrite)
{
    if (!copyThroughTemporary(from, to, overwrite)) {
        // errno is read before fail() runs, since later calls may change it. The general
        // translation is then replaced with the code promised for a target that already exists.
        bool exists = errno == EEXIST;
        fail();
        if (exists)
            setLastError(ERROR_FILE_EXISTS);
        return false;
    }
    syncFolder(parentOf(to));
    return true;
}

bool touchFile(const std::string& path)
{
    // Index 0 is the access time, left alone, and index 1 the modification time. With these two
    // special values the system ignores the seconds.
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_NOW;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 || fail();
}

DriveType driveType(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath[0] != '/')
        return DRIVE_UNKNOWN;
    std::string probe = absolutePath;
    struct statfs fs
    {};
    // Any failure moves the probe one level up, so the answer for a file not yet created is that
    // of the folder that would hold it. The path is absolute, so the climb ends at "/".
    while (statfs(probe.c_str(), &fs) != 0) {
        if (probe == "/") {
            fail();
            return DRIVE_NO_ROOT_DIR;
        }
        probe = parentOf(probe);
    }
    // The type is a signed field on some platforms. Taking 32 unsigned bits makes the constants
    // with the top bit set, such as 0xFF534D42, compare equal there too.
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x6969u:     // NFS
    case 0x517Bu:     // SMB
    case 0xFF534D42u: // CIFS
    case 0xFE534D42u: // SMB2
        return DRIVE_REMOTE;
    case 0x9660u:     // ISO 9660
    case 0x15013346u: // UDF
        return DRIVE_CDROM;
    case 0x01021994u: // tmpfs
    case 0x858458F6u: // ramfs
        return DRIVE_RAMDISK;
    default:
        return DRIVE_FIXED;
    }
}

bool createTemporaryFile(const std::string& folder, const std::string& prefix, std::string& path)
{
    // The search starts at a random number and wraps around, trying each value from 1 to 0xFFFF at
    // most once. A start of 0xFFFF tries "FFFF", skips 0 and goes on with "1".
    std::uint16_t start = 0;
    if (!randomBytes(&start, sizeof start))
        return false;
    // An empty folder stays empty, which makes the name relative to the current directory instead
    // of the root.
    std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (unsigned i = 0; i < 0x10000; ++i) {
        unsigned unique = (start + i) & 0xFFFF;
        if (unique == 0)
            continue;
        std::string candidate = base + prefix + hexDigits(unique, 0) + ".tmp";
        int fd = openRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The descriptor is not needed: the empty file itself stays behind and keeps the name
            // taken for the caller.
            close(fd);
            path = candidate;
            return true;
        }
        if (errno != EEXIST)
            return fail();
    }
    errno = EEXIST;
    return fail();
}

bool ensurePrivateFolder(const std::string& path)
{
    // Only the last folder of the path is made, so its parent must exist. An existing entry is no
    // failure yet; the checks below decide on it.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return fail();
    // Checked and closed through one descriptor of the folder itself, so a
    // name swapped for a link after the check is never followed.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // The name belongs to a link or to something that is not a folder. Both are reported as
        // denied access, like a folder of another owner.
        if (errno == ELOOP || errno == ENOTDIR)
            errno = EACCES;
        return fail();
    }
    struct stat st
    {};
    bool ok = fstat(fd, &st) == 0;
    if (ok && (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())) {
        errno = EACCES;
        ok = false;
    }
    // A folder of ours left open to others (made by hand or by another
    // umask-free tool) is closed again.
    if (ok && (st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)
        ok = false;
    // close may change errno, and fail() still needs the cause from the checks above.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok ? true : fail();
}

unsigned currentUserId()
{
    return unsigned(geteuid());
}

bool readFolderEntries(const std::string& path, std::vector<FolderEntry>& out)
{
    out.clear();
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return errno == EACCES;
    // This descriptor belongs to `dir` and ends with closedir, so it must not be closed
    // separately.
    const int fd = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        FolderEntry e;
        e.name = name;
        // The type from the listing saves a status call for ordinary entries. A link, or a file
        // system that gives no type, needs one; it follows the link, so a broken link fails and
        // counts as no folder.
        if (entry->d_type == DT_DIR) {
            e.isFolder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st
            {};
            e.isFolder = fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    return true;
}

namespace {

// Empties the folder open as `fd` (which it closes): entries are removed by
// name relative to it, so a folder swapped for a link meanwhile is never
// entered.
bool emptyFolderAt(int fd, int depth)
{
    // On success the stream owns `fd`, and closedir releases it. Only when this call fails does
    // the descriptor have to be closed by hand.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // Subfolders are set aside and entered once the listing is finished. A failure is noted in
    // `ok` and the loop goes on, so that as much as possible is removed.
    std::vector<std::string> subFolders;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st
        {};
        // The link itself is examined, so a link to a folder is not taken for a folder and goes to
        // unlinkat, which leaves its target alone.
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            subFolders.emplace_back(name);
        else if (unlinkat(dirfd(dir), name, 0) != 0)
            ok = false;
    }
    for (const std::string& name : subFolders) {
        // Each level keeps its folder open while the next one is emptied, so the limit also bounds
        // the open descriptors and the recursion: depths 0 to 64 are emptied, anything deeper
        // stays.
        if (depth >= 64) {
            ok = false;
            continue;
        }
        const int sub =
            openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The order matters: AT_REMOVEDIR accepts only an empty folder, so the contents go first.
        // The recursive call closes `sub` in every case.
        if (sub < 0 || !emptyFolderAt(sub, depth + 1) ||
            unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0)
            ok = false;
    }
    closedir(dir);
    return ok;
}

// Opens the path as a real folder of the effective user; -1 otherwise.
int openPrivateFolder(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st
    {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

} // namespace

bool removePrivateFolderTree(const std::string& path)
{
    const int fd = openPrivateFolder(path);
    if (fd < 0)
        return fail();
    if (!emptyFolderAt(fd, 0))
        return fail();
    // rmdir takes the name again but removes neither a link nor a folder that still has entries.
    if (rmdir(path.c_str()) != 0)
        return fail();
    return true;
}

bool removePrivateFolderIfEmpty(const std::string& path)
{
    const int fd = openPrivateFolder(path);
    if (fd < 0)
        return fail();
    ::close(fd);
    // There is no separate test for emptiness: rmdir refuses a folder with entries by itself, so
    // nothing can slip in between a test and the removal.
    if (rmdir(path.c_str()) != 0)
        return fail();
    return true;
}

// Any failure of lstat counts as absent, including a parent folder that may not be searched, and
// the last error is not touched.
bool entryExists(const std::string& path)
{
    struct stat st
    {};
    return lstat(path.c_str(), &st) == 0;
}

// Unlike makeFolders, this needs an existing parent and treats a taken name as a failure.
bool createFolder(const std::string& path, unsigned mode)
{
    if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0)
        return fail();
    return true;
}

PrivateFileRead readPrivateFile(const std::string& path, std::size_t limit, std::string& text)
{
    text.clear();
    // Not blocking: a pipe of that name must not hang the open; it is refused
    // below as no regular file.
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) {
        const bool missing = errno == ENOENT;
        fail();
        return missing ? PrivateFileRead::Missing : PrivateFileRead::Unopenable;
    }
    struct stat st
    {};
    // The checks use the open descriptor, so they apply to the very file that is read afterwards,
    // even if the name is given to another one meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        setLastError(ERROR_ACCESS_DENIED);
        return PrivateFileRead::NotPrivate;
    }
    // The whole limit is allocated up front, whatever the size of the file. With a limit of 4096
    // and a file of 100 bytes, one read gives 100, the next gives 0, and the text shrinks to 100.
    // A longer file is cut at the limit without notice, so a full text may be incomplete.
    text.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = read(fd, text.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return PrivateFileRead::Read;
}

PrivateFileWrite createPrivateFile(const std::string& path, const void* data, std::size_t size)
{
    // O_EXCL makes the call fail on a taken name instead of opening what is there, a link
    // included.
    const int fd =
        openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail();
        return PrivateFileWrite::NotCreated;
    }
    const bool written = writeAll(fd, data, size) && fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (written)
        return PrivateFileWrite::Written;
    // The file was made under its final name, so a partly written one has to go; otherwise it
    // would pass for a finished file and block the next attempt.
    unlink(path.c_str());
    errno = saved;
    fail();
    return PrivateFileWrite::NotWritten;
}

bool writeFileReplacing(const std::string& path, const void* data, std::size_t size)
{
    // Through a symbolic link the file it names is replaced, not the link.
    std::string target = path;
    struct stat st
    {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved))
            return fail();
        target = resolved;
    }
    // `st` now describes the target itself, no longer the link. Its mode is used below only when
    // `replacing` is true; a new file keeps 0666 less the umask.
    bool replacing = stat(target.c_str(), &st) == 0;
    if (replacing && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return fail();
    }
    std::string temp;
    int fd = createSibling(target, 0666, temp);
    if (fd < 0)
        return fail();
    // The mode is set before the first byte is written, so the content of a 0600 file does not lie
    // in a temporary file with wider permissions.
    bool ok = (!replacing || fchmod(fd, st.st_mode & 07777) == 0) && writeAll(fd, data, size) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        int err = errno;
        unlink(temp.c_str());
        errno = err;
        return fail();
    }
    syncFolder(parentOf(target));
    return true;
}

bool moveReplacing(const std::string& from, const std::string& to)
{
    if (rename(from.c_str(), to.c_str()) != 0) {
        // EXDEV means that the two paths lie on different file systems, the one failure where
        // copying helps. A folder is refused by the copy, and the source stays in place.
        if (errno != EXDEV)
            return fail();
        if (!copyThroughTemporary(from, to, true))
            return fail();
        if (unlink(from.c_str()) != 0)
            return fail();
        syncFolder(parentOf(from));
    }
    syncFolder(parentOf(to));
    return true;
}

bool moveNoReplace(const std::string& from, const std::string& to)
{
    // The system tests for the target and renames in one step, so an entry created at the last
    // moment is not replaced either.
    int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system without the flag: a link for files fails on an
        // existing target by itself; a folder is checked first.
        struct stat st
        {};
        if (lstat(from.c_str(), &st) != 0)
            return fail();
        if (!S_ISDIR(st.st_mode)) {
            result = link(from.c_str(), to.c_str());
            // Between the two calls the file has both names. If the old one cannot be removed, the
            // new one is taken away again, so the move either happens or leaves the source alone.
            if (result == 0 && unlink(from.c_str()) != 0) {
                int err = errno;
                unlink(to.c_str());
                errno = err;
                return fail();
            }
        } else if (lstat(to.c_str(), &st) == 0) {
            // `result` is still negative from the first attempt, so this errno leads to the
            // ERROR_ALREADY_EXISTS branch below.
            errno = EEXIST;
        } else {
            result = rename(from.c_str(), to.c_str());
        }
    }
    if (result != 0) {
        if (errno == EEXIST || errno == ENOTEMPTY) {
            setLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
        if (errno != EXDEV)
            return fail();
        struct stat st
        {};
        if (lstat(from.c_str(), &st) != 0)
            return fail();
        // Only a regular file is copied. Folders, links and other entries keep the cross-device
        // error, and the source is not touched.
        if (!S_ISREG(st.st_mode)) {
            errno = EXDEV;
            return fail();
        }
        if (!copyThroughTemporary(from, to, false)) {
            if (errno == EEXIST) {
                setLastError(ERROR_ALREADY_EXISTS);
                return false;
            }
            return fail();
        }
        // The entry of the copy is flushed before the original is removed, so that a crash in
        // between does not cost both.
        syncFolder(parentOf(to));
        if (unlink(from.c_str()) != 0) {
            // The source stays: the copy goes again, so that a failed move
            // leaves things as they were.
            int err = errno;
            unlink(to.c_str());
            errno = err;
            return fail();
        }
        syncFolder(parentOf(from));
        return true;
    }
    syncFolder(parentOf(to));
    return true;
}

bool flushFileSystem(const std::string& path)
{
    // The descriptor only picks the file system, so any path on it that can be opened for reading
    // will do.
    int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return fail();
    const bool ok = syncfs(fd) == 0;
    int err = errno;
    close(fd);
    errno = err;
    return ok || fail();
}

// The mask belongs to the whole process and also applies to the files created here with mode 0666.
// Pass the returned value back in to restore it.
unsigned exchangeFileCreationMask(unsigned mask)
{
    return static_cast<unsigned>(::umask(static_cast<mode_t>(mask)));
}

bool resetPermissionsToDefault(const std::string& path)
{
    struct stat st
    {};
    if (stat(path.c_str(), &st) != 0)
        return fail();
    // chmod ignores the umask, so it is applied by hand: with 022 a file gets 0644 and a folder
    // 0755.
    mode_t mode = (S_ISDIR(st.st_mode) ? 0777 : 0666) & ~currentUmask();
    return chmod(path.c_str(), mode) == 0 || fail();
}

bool deleteFile(const std::string& path)
{
    struct stat st
    {};
    // A link to a folder is not a folder to lstat and is removed as a link. A missing path goes on
    // to unlink, which supplies the error.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return fail();
    }
    return unlink(path.c_str()) == 0 || fail();
}

bool moveToTrash(const std::string& absolutePath)
{
    struct stat st
    {};
    if (absolutePath.empty() || absolutePath[0] != '/') {
        errno = EINVAL;
        return fail();
    }
    // Examines the entry itself, so a link goes to the trash as a link and its own device selects
    // the trash folder.
    if (lstat(absolutePath.c_str(), &st) != 0)
        return fail();
    std::string trash;
    if (!trashFolderFor(absolutePath, st.st_dev, trash))
        return fail();
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!makeFolders(files, 0700) || !makeFolders(info, 0700))
        return fail();

    // Deletion date in local time, as the trash format asks.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    const std::string record =
        "[Trash Info]\nPath=" + encodeTrashPath(absolutePath) + "\nDeletionDate=" + date + "\n";

    // The info file is created first and exclusively: it reserves the name.
    const std::string name = nameOf(absolutePath);
    // Repeated names get a number: "a.txt", then "a.txt.2", up to "a.txt.9999". The entry in files
    // and its record in info must carry the same name, so both are tried together.
    for (int n = 1; n < 10000; ++n) {
        std::string entry = n == 1 ? name : name + "." + std::to_string(n);
        std::string infoPath = info + "/" + entry + ".trashinfo";
        int fd = openRetrying(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail();
        }
        bool written = writeAll(fd, record.data(), record.size()) && fsync(fd) == 0;
        written = close(fd) == 0 && written;
        std::string target = files + "/" + entry;
        struct stat existing
        {};
        // An entry can lie in files without a record. rename could replace it, so the reserved
        // name is given up and the next number tried.
        if (written && lstat(target.c_str(), &existing) == 0) {
            unlink(infoPath.c_str());
            continue;
        }
        if (written && rename(absolutePath.c_str(), target.c_str()) == 0)
            return true;
        // The record is removed when the move fails, since it would otherwise describe an entry
        // that is not in the trash.
        int err = errno;
        unlink(infoPath.c_str());
        errno = err;
        return fail();
    }
    errno = EEXIST;
    return fail();
}

} // namespace korr::platform
