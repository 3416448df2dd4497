#include "ecu/a2l/LargeArray.h"

#include "platform/mmap/MappedMemory.h"

#include <new>

namespace A2L {

void* allocateLargeBytes(std::size_t bytes)
{
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (bytes == 0)
        bytes = 1;
    void* p = nullptr;
    if (bytes >= kHugePage) {
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, rounded);
        // Only the huge pages the array fills are advised: a huge page over
        // the tail would be backed whole by its first touch, up to 2 MiB of
        // resident memory past the array's end (almost a second copy of a
        // 2.3 MB text). The tail keeps ordinary pages.
        if (p)
            korr::platform::adviseLargePages(p, bytes / kHugePage * kHugePage); // advice only
    } else {
        p = std::malloc(bytes);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace A2L
