/*
 * Moves a file by rename and falls back to copying when the two paths lie on different file
 * systems. The copy goes into a temporary file beside the target, reports progress, is flushed,
 * and then takes the target's name; only after that is the source removed. The order of these
 * steps keeps a complete file under at least one of the names if the move stops halfway. Error
 * codes are saved before cleanup calls that could change errno.
 */
#include "platform/filemove/FileMove.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korr::platform {

namespace {

// Gives "a" for "a/b", "/" for "/x" and "." for a bare "x", so the result can be opened as a
// folder in each case.
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename or removal changes the folder's entries, which a flush of the file alone need not put
// on the disk. Failures are ignored, as the move itself has already happened.
void syncFolder(const std::string& path)
{
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool fail()
{
    setLastErrorFromErrno();
    return false;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside `to`, made exclusively; its name is returned in `temp`.
int createBeside(const std::string& to, std::string& temp)
{
    std::random_device random;
    // A taken name leads to another random number, up to 100 times; another error, such as a
    // missing folder, returns at once. Lying beside `to` keeps the later rename within one file
    // system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = to + ".move-" + std::to_string(random() & 0xFFFFFF) + ".tmp";
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Copies `from` into a temporary file and renames it over `to`; the source is
// removed once the copy is on the disk.
bool copyThenDelete(const std::string& from, const std::string& to,
                    const MoveProgressRoutine& progress)
{
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return fail();
    struct stat info
    {};
    const bool known = ::fstat(source, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        // Only files are copied: a folder cannot leave its file system.
        int saved = known ? EXDEV : errno;
        ::close(source);
        errno = saved;
        return fail();
    }
    std::string temp;
    int target = createBeside(to, temp);
    if (target < 0) {
        int saved = errno;
        ::close(source);
        errno = saved;
        return fail();
    }

    std::uint32_t error = 0;
    // Returns false so that one expression can both record the code and end the copy. The code is
    // kept apart from errno, which the closing and unlinking below may change.
    auto stopWith = [&](std::uint32_t code) {
        error = code;
        return false;
    };
    MoveProgress state;
    state.totalSize = state.streamSize = static_cast<std::uint64_t>(info.st_size);
    state.source = source;
    state.target = target;
    // An empty std::function must not be called, so it counts as quiet from the start. A
    // PROGRESS_QUIET answer sets the same flag later.
    bool quiet = !progress;
    auto report = [&](unsigned reason) {
        if (quiet)
            return true;
        state.reason = reason;
        unsigned answer = progress(state);
        if (answer == PROGRESS_QUIET)
            quiet = true;
        return answer != PROGRESS_CANCEL && answer != PROGRESS_STOP;
    };

    // For a file of 2.5 MiB the routine is called once with 0 bytes transferred, then after
    // 1048576, 2097152 and 2621440 bytes. An empty file gets the first call only.
    bool ok = report(CALLBACK_STREAM_SWITCH) || stopWith(ERROR_REQUEST_ABORTED);
    std::vector<char> buffer(ok ? kMoveChunkSize : 0);
    while (ok) {
        ssize_t n = ::read(source, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(target, buffer.data(), static_cast<std::size_t>(n)))) {
            ok = stopWith(winErrorFromErrno(errno));
            break;
        }
        if (n == 0)
            break;
        state.totalTransferred += static_cast<std::uint64_t>(n);
        state.streamTransferred = state.totalTransferred;
        if (!report(CALLBACK_CHUNK_FINISHED))
            ok = stopWith(ERROR_REQUEST_ABORTED);
    }
    // Done after the last write, since writing would set a new modification time. The flush comes
    // before the rename, so that the final name does not appear ahead of its data.
    if (ok) {
        // The copy keeps the source's permissions and times.
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::fchmod(target, info.st_mode & 07777);
        ::futimens(target, times);
        if (::fsync(target) != 0)
            ok = stopWith(winErrorFromErrno(errno));
    }
    ::close(source);
    // close stands first in the condition so that it runs on the failure path too; an earlier
    // error keeps its code.
    if (::close(target) != 0 && ok)
        ok = stopWith(winErrorFromErrno(errno));
    if (ok && ::rename(temp.c_str(), to.c_str()) != 0)
        ok = stopWith(winErrorFromErrno(errno));
    // An existing target is still untouched here, because the rename is the first step that
    // affects it.
    if (!ok) {
        ::unlink(temp.c_str());
        setLastError(error);
        return false;
    }
    syncFolder(to);
    // The new file is already in place, so a failure here returns false with the file present
    // under both names.
    if (::unlink(from.c_str()) != 0)
        return fail();
    syncFolder(from);
    return true;
}

} // namespace

bool moveFileWithProgress(const std::string& from, const std::string& to,
                          const MoveProgressRoutine& progress)
{
    if (::rename(from.c_str(), to.c_str()) == 0) {
        syncFolder(to);
        // Within one folder a single flush covers both the old and the new entry.
        if (folderOf(from) != folderOf(to))
            syncFolder(from);
        return true;
    }
    // Only a move between file systems is worth copying; other errors are reported as they are.
    if (errno != EXDEV)
        return fail();
    return copyThenDelete(from, to, progress);
}

} // namespace korr::platform
