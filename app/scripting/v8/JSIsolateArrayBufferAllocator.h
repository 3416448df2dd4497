#pragma once
// The array-buffer memory of an isolate, straight from the C heap. Its file
// is compiled without run-time type information, as the engine is.
#include <v8.h>

class JSIsolateArrayBufferAllocator : public v8::ArrayBuffer::Allocator
{
public:
    ~JSIsolateArrayBufferAllocator() override;
    // AllocateUninitialized, then `length` zero bytes when memory came back.
    void* Allocate(size_t length) override;
    void* AllocateUninitialized(size_t length) override;
    void Free(void* data, size_t length) override;
};
