#pragma once
// Stands in for the raw CreateFile, CreateDirectory, WriteFile and CloseHandle
// calls a crash report and the trace log make: on Linux each is a few system
// calls on file descriptors (open, openat, mkdir, mkdirat, fstat, read, write,
// dup, close), so that a signal handler may call them.
//
// Every function here is async-signal-safe: it makes system calls only, never
// allocates and never takes a lock. Failures return -1 (or false) and leave
// the reason in errno; the thread's last error (platform/errors) is not
// touched. Descriptors are opened close-on-exec.
#include <cstddef>

namespace korr::platform::signalsafe {

// The longest path the system takes, with its terminating zero (PATH_MAX):
// the size of a buffer that holds a path for a signal handler.
constexpr std::size_t kPathBufferSize = 4096;

// Opens a file for writing, creating it (mode 0666 less the umask) or
// truncating the one there.
int openTruncated(const char* path);
// Creates a new file for writing, readable and writable by its owner only
// (mode 0600): never an existing file, nor one a symbolic link points to
// (EEXIST when the name is taken).
int createFile(const char* path);
// createFile for a name in the open folder `folder`.
int createFileAt(int folder, const char* name);
// Opens a file for reading.
int openForReading(const char* path);
// A second descriptor of the standard error.
int duplicateStandardError();

// Makes the folder (mode 0700) when it is missing and opens it; -1 unless it
// is a real folder (not a symbolic link) of the effective user's own that no
// one else may enter (no group or other permission at all), EACCES then.
// Names below it opened through the descriptor stay inside it even when the
// path is swapped for a link later.
int openPrivateFolder(const char* path);
// Makes the new folder `name` (mode 0700) in the open folder `folder` and
// opens it; -1 with EEXIST when the name is taken.
int createFolderAt(int folder, const char* name);

// Writes all `size` bytes, retrying interrupted and partial writes; false
// when a write fails or writes nothing (what came before stays written).
bool writeAll(int fd, const void* data, std::size_t size);
// Copies what is left to read of `from` to `to` through a buffer on the
// stack; false when a read or a write failed.
bool copyAll(int from, int to);
// Closes a descriptor; a negative one is ignored.
void closeDescriptor(int fd);

} // namespace korr::platform::signalsafe
