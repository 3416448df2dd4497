#pragma once
// Stands in for CreateFile, ReadFile, WriteFile, SetFilePointerEx and friends:
// file descriptors opened with the Windows creation rules. Failures set the
// thread's last error (platform/errors) from errno and return -1 / false.
// Windows share modes have no counterpart here: every open is shared.
#include <cstdint>
#include <string>

namespace korr::platform {

enum class Creation
{
    CreateAlways,     // create, truncating an existing file
    OpenAlways,       // open, creating a missing file
    OpenExisting,     // open; fail when missing
    TruncateExisting, // open and truncate; fail when missing
};

struct FileOpenOptions
{
    bool read = true;
    bool write = false;
    Creation creation = Creation::OpenExisting;
    bool sequential = false; // access-pattern hint
    // Opens regular files only: a pipe, socket or device is refused (as a
    // folder always is) without waiting for a writer or touching the device.
    bool regularOnly = false;
};

// Opens a UTF-8 path; returns the descriptor or -1 (last error set; a folder,
// and with `regularOnly` anything but a regular file, gives
// ERROR_ACCESS_DENIED).
int openFile(const std::string& path, const FileOpenOptions& options);
void closeFile(int fd);

// One system call each; the number of bytes moved, or -1 on failure.
long readSome(int fd, void* buffer, std::uint32_t count);
long writeSome(int fd, const void* buffer, std::uint32_t count);

// Reads or writes until `count` bytes moved, end of file, or an error. Returns
// the bytes moved, or -1 on failure (last error set).
long readFully(int fd, void* buffer, std::uint32_t count);
// The same from a file offset, in one call where the system allows; the
// descriptor's position stays where it was.
long readFullyAt(int fd, std::uint64_t offset, void* buffer, std::uint32_t count);
long writeFully(int fd, const void* buffer, std::uint32_t count);

// origin 0 start, 1 current, 2 end.
bool seekFile(int fd, std::int64_t offset, int origin, std::uint64_t* newPosition);
bool fileSize(int fd, std::uint64_t& size);
bool flushFile(int fd);
// Sets the end of the file at `size` and leaves the position there.
bool setFileSize(int fd, std::uint64_t size);
// Sets the end of the file at `size` without waiting for the disk, for
// scratch files whose durability does not matter; the position is unchanged.
bool truncateFile(int fd, std::uint64_t size);

// The path a descriptor was opened with (empty when unknown).
std::string pathOfDescriptor(int fd);

bool removeFile(const std::string& path);
bool fileExists(const std::string& path);

} // namespace korr::platform
