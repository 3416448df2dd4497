#pragma once
// The array-buffer memory of the script host fuzz target: from the C heap
// within a budget, so that a script asking for huge buffers gets the
// engine's allocation failure instead of exhausting the fuzzer's memory.
// Its source file is built without run-time type information, as the
// engine is; the class stays inside it.
#include <cstddef>

#include <v8.h>

// A new allocator handing out at most `budget` bytes at a time in all.
v8::ArrayBuffer::Allocator* newBudgetArrayBufferAllocator(std::size_t budget);
