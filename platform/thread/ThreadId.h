#pragma once
// Stands in for GetCurrentThreadId and the debugger's thread naming: thread
// ids are the kernel's task ids; names go to the kernel (15 characters), where
// debuggers and `ps` read them.
#include <cstdint>
#include <string>

namespace korr::platform {

// The kernel's id of the calling thread (never 0).
std::uint32_t currentThreadId();

// Names a thread of this process; returns false when the kernel refuses.
bool setThreadName(std::uint32_t threadId, const std::string& name);

// Gives up the rest of the time slice.
void yieldThread();

} // namespace korr::platform
