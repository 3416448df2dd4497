/*
 * Makes thin system calls on descriptors that the caller owns, with errno as the only error
 * channel. Folders opened by openPrivateFolder or createFolderAt serve as the base for
 * createFileAt and further createFolderAt calls, so a tree is built without resolving its full
 * path again. copyAll passes each block it reads to writeAll.
 */
#include "platform/fileio/SignalSafeIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korr::platform::signalsafe {
namespace {

// O_EXCL makes an existing name fail with EEXIST, even when it is a dangling link.
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

int openTruncated(const char* path)
{
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int createFile(const char* path)
{
    return ::open(path, kNewFileFlags, 0600);
}

int createFileAt(int folder, const char* name)
{
    return ::openat(folder, name, kNewFileFlags, 0600);
}

int openForReading(const char* path)
{
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

// The duplicate gets its close-on-exec flag in the same call; plain dup would leave it unset.
int duplicateStandardError()
{
    return ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
}

int openPrivateFolder(const char* path)
{
    // An existing entry is accepted for now; the open and the checks below decide whether it will
    // do.
    if (::mkdir(path, 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::open(path, kFolderFlags);
    if (fd < 0)
        return -1;
    struct stat st
    {};
    // Owner and mode are read from the open descriptor, not from the path. Mode 0750 is refused,
    // since 0750 & 0077 is 0050.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0077) != 0) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EACCES;
        return -1;
    }
    return fd;
}

int createFolderAt(int folder, const char* name)
{
    if (::mkdirat(folder, name, 0700) != 0)
        return -1;
    return ::openat(folder, name, kFolderFlags);
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing written is a failure too: retrying it would never end.
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool copyAll(int from, int to)
{
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(to, buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

void closeDescriptor(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace korr::platform::signalsafe
