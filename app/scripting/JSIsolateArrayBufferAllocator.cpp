// Compiled without run-time type information: the class derives from the
// engine's, whose type information the engine's library does not carry.
#include "app/scripting/v8/JSIsolateArrayBufferAllocator.h"

#include <cstdlib>
#include <cstring>

JSIsolateArrayBufferAllocator::~JSIsolateArrayBufferAllocator() = default;

void* JSIsolateArrayBufferAllocator::Allocate(size_t length)
{
    void* data = AllocateUninitialized(length);
    if (data)
        std::memset(data, 0, length);
    return data;
}

void* JSIsolateArrayBufferAllocator::AllocateUninitialized(size_t length)
{
    return std::malloc(length);
}

void JSIsolateArrayBufferAllocator::Free(void* data, size_t)
{
    std::free(data);
}
