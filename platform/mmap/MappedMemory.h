#pragma once
// Stands in for CreateFileMapping, MapViewOfFile, UnmapViewOfFile,
// FlushViewOfFile and the in-page-error exception filter: views are mmap
// regions of a descriptor, and a SIGBUS raised while a guarded body touches a
// view whose file data has gone (the file was cut short, or the disk failed)
// ends that body instead of the process. Failures set the thread's last error.
#include "platform/hooks/GlobalHook.h"

#include <cstddef>
#include <cstdint>

namespace korr::platform {

enum class ViewAccess
{
    Read,       // read only
    Write,      // read and write, shared with the file
    CopyOnWrite // writable, but writes stay private to the process
};

// The alignment a view's file offset needs (the page size).
std::uint32_t mappingGranularity();

// A second descriptor of the same open file (-1 and last error on failure).
int duplicateDescriptor(int fd);

// Whether a mapping of the descriptor can be made: it needs read access, and
// write access too when `writable` (false and last error otherwise). Linux
// has no mapping object; views are made straight from the descriptor.
bool createMapping(int fd, bool writable);

// A view of `length` bytes (0: up to the end) at `offset` of a file that was
// `fileSize` bytes when the mapping was made. Null (last error set) when the
// range lies outside it or the system refuses the view.
void* mapView(int mappingFd, std::uint64_t offset, std::size_t length, std::uint64_t fileSize,
              ViewAccess access);

// Removes a view; `flushToFile` (for shared writable views) first starts
// writing its changed pages out.
void unmapView(void* base, std::size_t length, bool flushToFile);

// Stands in for the large-page request of VirtualAlloc: asks the system to
// back [base, base + length) with huge pages (2 MiB) from now on. Advice
// only: the bytes stay as they are whatever the answer. False (last error
// set) when the system declines, as it does for a base not aligned to a page,
// a range that is not mapped, or a kernel without huge pages.
bool adviseLargePages(void* base, std::size_t length);

// Tells the system that [base, base + length) of a file view is read at
// scattered places: a touched page is read in alone, without the pages
// around it that a read from start to end would want next. Advice only;
// false (last error set) when the system declines, as for a base not
// aligned to a page.
bool adviseRandomAccess(void* base, std::size_t length);

// Tests only: while the switch is on, mapView refuses every view with
// ERROR_NOT_ENOUGH_MEMORY, as the system does when address space runs out.
// A switch is on while a guard holds its one value (a pointer hook: read in
// one atomic load and never read through, so a thread that checks it may run
// while the test's guard ends).
struct MapFailureSwitch
{};
inline constexpr MapFailureSwitch kFailMaps{};
using MapFailureHook = korr::GlobalHook<MapFailureSwitch, const MapFailureSwitch*>;

// Runs body(context). Returns false, abandoning the body, when it touches a
// byte of [base, base + length) whose page cannot be read in. The body must
// own nothing that needs destroying: it is left by a long jump.
bool guardMappedAccess(const void* base, std::size_t length, void (*body)(void*), void* context);

} // namespace korr::platform
