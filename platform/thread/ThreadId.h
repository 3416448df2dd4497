#pragma once
// Stands in for GetCurrentThreadId and the debugger's thread naming: thread
// ids are the kernel's task ids; names go to the kernel (15 characters), where
// debuggers and `ps` read them.
#include <cstdint>
#include <string>

namespace korr::platform {

// The kernel's id of the calling thread (never 0).
std::uint32_t currentThreadId();
// The same id asked of the kernel on every call, for a signal handler:
// async-signal-safe (one system call, no allocation, no lock), where
// currentThreadId keeps the id in a variable of the thread.
std::uint32_t kernelThreadId();

// Names a thread of this process; returns false when the kernel refuses.
bool setThreadName(std::uint32_t threadId, const std::string& name);

// Gives up the rest of the time slice.
void yieldThread();

// Keeps the calling thread on one processor (for measurements); false when
// the processor does not exist or the process may not use it.
bool runCurrentThreadOn(int processor);

} // namespace korr::platform
