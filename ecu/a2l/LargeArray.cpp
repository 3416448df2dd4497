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
        if (p)
            korr::platform::adviseLargePages(p, rounded); // advice only: failure changes nothing
    } else {
        p = std::malloc(bytes);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace A2L
