#include "platform/errors/WinError.h"

#include <cerrno>
#include <cstring>

namespace korr::platform {
namespace {

struct Entry
{
    std::uint32_t code;
    int err;          // the errno this code stands for, 0 when none
    const char* text; // used when there is no errno
};

// One errno per code; the first row of an errno is the code it maps to.
const Entry kTable[] = {
    {ERROR_INVALID_FUNCTION, ENOSYS, nullptr},
    {ERROR_FILE_NOT_FOUND, ENOENT, nullptr},
    {ERROR_PATH_NOT_FOUND, ENOTDIR, nullptr},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE, nullptr},
    {ERROR_ACCESS_DENIED, EACCES, nullptr},
    {ERROR_INVALID_HANDLE, EBADF, nullptr},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, nullptr},
    {ERROR_BAD_FORMAT, ENOEXEC, nullptr},
    {ERROR_INVALID_DATA, 0, "The data is invalid."},
    {ERROR_OUTOFMEMORY, 0, "Not enough memory resources are available to complete this operation."},
    {ERROR_NO_MORE_FILES, 0, "There are no more files."},
    {ERROR_WRITE_PROTECT, EROFS, nullptr},
    {ERROR_NOT_READY, 0, "The device is not ready."},
    {ERROR_CRC, 0, "Data error (cyclic redundancy check)."},
    {ERROR_SEEK, ESPIPE, nullptr},
    {ERROR_WRITE_FAULT, 0, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, 0, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, EIO, nullptr},
    {ERROR_SHARING_VIOLATION, ETXTBSY, nullptr},
    {ERROR_LOCK_VIOLATION, EDEADLK, nullptr},
    {ERROR_HANDLE_EOF, 0, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, EDQUOT, nullptr},
    {ERROR_NOT_SUPPORTED, ENOTSUP, nullptr},
    {ERROR_DEV_NOT_EXIST, ENODEV, nullptr},
    {ERROR_FILE_EXISTS, 0, "The file exists."},
    {ERROR_INVALID_PARAMETER, EINVAL, nullptr},
    {ERROR_BROKEN_PIPE, EPIPE, nullptr},
    {ERROR_BUFFER_OVERFLOW, 0, "The file name is too long."},
    {ERROR_DISK_FULL, ENOSPC, nullptr},
    {ERROR_SEM_TIMEOUT, 0, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, ERANGE, nullptr},
    {ERROR_INVALID_NAME, EILSEQ, nullptr},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY, nullptr},
    {ERROR_BUSY, EBUSY, nullptr},
    {ERROR_ALREADY_EXISTS, EEXIST, nullptr},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, nullptr},
    {ERROR_FILE_TOO_LARGE, EFBIG, nullptr},
    {ERROR_PIPE_BUSY, 0, "All pipe instances are busy."},
    {ERROR_NO_DATA, 0, "The pipe is being closed."},
    {ERROR_MORE_DATA, EOVERFLOW, nullptr},
    {WAIT_TIMEOUT_CODE, 0, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, 0, "No more data is available."},
    {ERROR_DIRECTORY, EISDIR, nullptr},
    {ERROR_OPERATION_ABORTED, ECANCELED, nullptr},
    {ERROR_IO_PENDING, EINPROGRESS, nullptr},
    {ERROR_NOACCESS, EFAULT, nullptr},
    {ERROR_BADDB, 0, "The configuration registry database is corrupt."},
    {ERROR_KEY_DELETED, 0,
     "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_DEVICE_NOT_CONNECTED, ENXIO, nullptr},
    {ERROR_NOT_FOUND, 0, "Element not found."},
    {ERROR_CANCELLED, 0, "The operation was canceled by the user."},
    {ERROR_CONNECTION_REFUSED, 0, "The remote computer refused the network connection."},
    {ERROR_REQUEST_ABORTED, 0, "The request was aborted."},
    {ERROR_TIMEOUT, ETIME, nullptr},
    {WSAEINTR, EINTR, nullptr},
    {WSAEACCES, 0,
     "An attempt was made to access a socket in a way forbidden by its access permissions."},
    {WSAEINVAL, 0, "An invalid argument was supplied."},
    {WSAEWOULDBLOCK, EAGAIN, nullptr},
    {WSAEMSGSIZE, EMSGSIZE, nullptr},
    {WSAEADDRINUSE, EADDRINUSE, nullptr},
    {WSAEADDRNOTAVAIL, EADDRNOTAVAIL, nullptr},
    {WSAENETDOWN, ENETDOWN, nullptr},
    {WSAENETUNREACH, ENETUNREACH, nullptr},
    {WSAECONNABORTED, ECONNABORTED, nullptr},
    {WSAECONNRESET, ECONNRESET, nullptr},
    {WSAENOBUFS, ENOBUFS, nullptr},
    {WSAENOTCONN, ENOTCONN, nullptr},
    {WSAETIMEDOUT, ETIMEDOUT, nullptr},
    {WSAECONNREFUSED, ECONNREFUSED, nullptr},
    {WSAEHOSTUNREACH, EHOSTUNREACH, nullptr},
    {WSAHOST_NOT_FOUND, 0, "No such host is known."},
    {WSATRY_AGAIN, 0,
     "This is usually a temporary error during hostname resolution and means that the local "
     "server did not receive a response from an authoritative server."},
    {WSANO_RECOVERY, 0, "A non-recoverable error occurred during a database lookup."},
    {WSANO_DATA, 0, "The requested name is valid, but no data of the requested type was found."},
};

thread_local std::uint32_t threadLastError = 0;

std::string errnoText(int err)
{
    char buffer[256] = {};
    // The GNU strerror_r returns the text (which may not be in the buffer).
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

} // namespace

std::uint32_t winErrorFromErrno(int err)
{
    if (err == 0)
        return ERROR_SUCCESS;
    switch (err) {
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
        return WSAEWOULDBLOCK;
#endif
    default:
        break;
    }
    for (const Entry& e : kTable)
        if (e.err == err)
            return e.code;
    return ERROR_GEN_FAILURE;
}

std::string winErrorSystemText(std::uint32_t code)
{
    if (code == ERROR_SUCCESS)
        return "The operation completed successfully.";
    for (const Entry& e : kTable) {
        if (e.code != code)
            continue;
        if (e.err != 0)
            return errnoText(e.err) + ".";
        return e.text;
    }
    return {};
}

std::uint32_t lastError()
{
    return threadLastError;
}

void setLastError(std::uint32_t code)
{
    threadLastError = code;
}

std::uint32_t setLastErrorFromErrno()
{
    threadLastError = winErrorFromErrno(errno);
    return threadLastError;
}

} // namespace korr::platform
