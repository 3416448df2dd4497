#pragma once
// Stands in for the system's cryptographic random source (UuidCreate,
// BCryptGenRandom): bytes from the kernel's getrandom, never a seeded generator.
#include <cstddef>

namespace korr::platform {

// Fills `size` bytes with random data; false (last error set) when the kernel
// refuses, which leaves the buffer undefined.
bool randomBytes(void* buffer, std::size_t size);

} // namespace korr::platform
