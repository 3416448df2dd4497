#pragma once
// Uninitialised arrays for the reader's big blocks (source texts, token
// records). From 2 MiB on they are aligned to 2 MiB and the system is asked
// to back the whole huge pages they fill with huge pages (the tail stays in
// ordinary pages, so a partly used huge page is not made resident whole),
// which makes filling tens of megabytes much cheaper than touching them page
// by page. Allocation failure raises
// std::bad_alloc. Thread-safe.
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace A2L {

struct LargeArrayFree
{
    void operator()(void* p) const { std::free(p); }
};

template <class T>
using LargeArray = std::unique_ptr<T[], LargeArrayFree>;

// Raw storage of `bytes` bytes (at least one).
void* allocateLargeBytes(std::size_t bytes);

template <class T>
LargeArray<T> allocateLarge(std::size_t count)
{
    return LargeArray<T>(static_cast<T*>(allocateLargeBytes(count * sizeof(T))));
}

} // namespace A2L
