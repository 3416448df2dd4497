/*
 * Turns POSIX descriptor calls into functions that report failure through their result and, in
 * most cases, the thread's last error. openFile yields a plain descriptor that the caller owns and
 * hands to the read, write, seek and size functions until closeFile. The whole-buffer loops
 * readFully and writeFully are built on the single-call readSome and writeSome, which restart
 * interrupted calls. No state is kept here between calls; the file position lives in the
 * descriptor, and readFullyAt is the one transfer that does not move it.
 */
#include "platform/fileio/FileIo.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korr::platform {

int openFile(const std::string& path, const FileOpenOptions& o)
{
    int flags = O_CLOEXEC;
    if (o.read && o.write)
        flags |= O_RDWR;
    else if (o.write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // Without O_CREAT a missing path fails in open with ENOENT, which is how the two "existing"
    // rules refuse it. O_EXCL is not used, so the creating rules also accept a file that is
    // already there.
    switch (o.creation) {
    case Creation::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case Creation::OpenAlways:
        flags |= O_CREAT;
        break;
    case Creation::OpenExisting:
        break;
    case Creation::TruncateExisting:
        flags |= O_TRUNC;
        break;
    }
    if (o.regularOnly) {
        // Opening a pipe waits for its writer and opening a device may act on
        // it: look first. The open itself does not wait (O_NONBLOCK), and the
        // check after it catches a path swapped in between.
        struct stat before
        {};
        // A failed stat is no refusal: the path may be missing and about to be created, and
        // otherwise open reports the reason itself.
        if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
            setLastError(ERROR_ACCESS_DENIED);
            return -1;
        }
        flags |= O_NONBLOCK;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        setLastErrorFromErrno();
        return -1;
    }
    struct stat st
    {};
    // The check runs on the descriptor, so it describes what was really opened, whatever the path
    // names by now. A folder opens without error for reading and has to be caught here. When fstat
    // fails, only a regularOnly open is refused.
    const bool known = ::fstat(fd, &st) == 0;
    if ((known && S_ISDIR(st.st_mode)) || (o.regularOnly && (!known || !S_ISREG(st.st_mode)))) {
        ::close(fd);
        setLastError(ERROR_ACCESS_DENIED); // a folder is not a file
        return -1;
    }
    // O_NONBLOCK was wanted for the open alone. Reading the flags first and clearing one bit keeps
    // the other status flags.
    if (o.regularOnly)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, o.sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
    return fd;
}

void closeFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// A result of 0 means end of file when count is above zero, and a short count is no error. EINTR
// is retried because nothing was moved by then.
long readSome(int fd, void* buffer, std::uint32_t count)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        setLastErrorFromErrno();
        return -1;
    }
    return static_cast<long>(n);
}

long writeSome(int fd, const void* buffer, std::uint32_t count)
{
    ssize_t n;
    do {
        n = ::write(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        setLastErrorFromErrno();
        return -1;
    }
    return static_cast<long>(n);
}

// Short reads are joined until count is reached. With 5 bytes left and count 8, the first read
// gives 5, the next gives 0, and the result is 5. An error after some progress returns -1, and the
// number of bytes already placed in the buffer is lost.
long readFully(int fd, void* buffer, std::uint32_t count)
{
    auto* p = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        long n = readSome(fd, p + done, count - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    return static_cast<long>(done);
}

// pread takes its offset as an argument, so the shared position is neither used nor moved. A count
// of 0 returns 0 without any system call.
long readFullyAt(int fd, std::uint64_t offset, void* buffer, std::uint32_t count)
{
    auto* p = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        // off_t is signed, so a larger offset would turn negative in the cast below. The sum
        // cannot wrap: the first pass, with done at 0, has already limited offset to INT64_MAX,
        // and done stays below 2^32.
        if (offset + done > static_cast<std::uint64_t>(INT64_MAX)) {
            errno = EINVAL;
            setLastErrorFromErrno();
            return -1;
        }
        const ssize_t n = ::pread(fd, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setLastErrorFromErrno();
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    return static_cast<long>(done);
}

// A write that moves nothing ends the loop without an error, so callers must compare the result
// with count and not merely test for -1.
long writeFully(int fd, const void* buffer, std::uint32_t count)
{
    auto* p = static_cast<const unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        long n = writeSome(fd, p + done, count - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    return static_cast<long>(done);
}

bool seekFile(int fd, std::int64_t offset, int origin, std::uint64_t* newPosition)
{
    // An unknown origin becomes -1 and is refused before lseek, leaving the position as it was.
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (r < 0) {
        setLastErrorFromErrno();
        return false;
    }
    if (newPosition)
        *newPosition = static_cast<std::uint64_t>(r);
    return true;
}

bool fileSize(int fd, std::uint64_t& size)
{
    struct stat st
    {};
    if (::fstat(fd, &st) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool flushFile(int fd)
{
    if (::fsync(fd) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

bool setFileSize(int fd, std::uint64_t size)
{
    // The seek comes first, and if it fails the size is not touched. Seeking past the end does not
    // itself lengthen the file, and ftruncate does not move the position, so the position ends at
    // size.
    if (::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0 ||
        ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    ::fsync(fd);
    return true;
}

bool truncateFile(int fd, std::uint64_t size)
{
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

std::string pathOfDescriptor(int fd)
{
    std::vector<char> buffer(PATH_MAX + 1);
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    // A deleted file still has a descriptor, but no path to open again.
    static const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        return {};
    // Descriptors without a file path have link texts such as "pipe:[123]"; only an absolute path
    // is returned.
    return path[0] == '/' ? path : std::string();
}

// unlink removes the name itself: a symbolic link goes and its target stays.
bool removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

// stat follows links, so a dangling link counts as missing while a folder counts as existing.
// Every stat failure reads as false, and the last error is not set.
bool fileExists(const std::string& path)
{
    struct stat st
    {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace korr::platform
