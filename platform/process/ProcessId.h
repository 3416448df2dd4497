#pragma once
// Stands in for GetCurrentProcessId: the kernel's id of the calling process
// (getpid). A child made by fork gets its own. Async-signal-safe: one system
// call, no allocation, no lock.
#include <cstdint>

namespace korr::platform {

// The calling process's id (never 0).
std::uint32_t currentProcessId();

} // namespace korr::platform
