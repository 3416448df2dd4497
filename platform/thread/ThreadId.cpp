/*
 * Asks the kernel for thread ids and sets names and processor affinity through its calls. The id
 * is cached per thread, and naming compares against it to choose between the caller's own name and
 * another thread's entry under /proc.
 */
#include "platform/thread/ThreadId.h"

#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korr::platform {

std::uint32_t currentThreadId()
{
    thread_local const auto id = kernelThreadId();
    return id;
}

std::uint32_t kernelThreadId()
{
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

bool setThreadName(std::uint32_t threadId, const std::string& name)
{
    // The kernel keeps at most 15 bytes of a thread's name.
    std::string shortName = name.substr(0, 15);
    if (threadId == currentThreadId())
        return ::prctl(PR_SET_NAME, shortName.c_str(), 0, 0, 0) == 0;
    // The directory lists just the live threads of this process, so an id from elsewhere fails to
    // open.
    std::ofstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    if (!comm)
        return false;
    comm << shortName;
    return static_cast<bool>(comm);
}

void yieldThread()
{
    ::sched_yield();
}

bool runCurrentThreadOn(int processor)
{
    if (processor < 0 || processor >= CPU_SETSIZE)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

} // namespace korr::platform
