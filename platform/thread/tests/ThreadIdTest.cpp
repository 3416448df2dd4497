/*
 * Checks thread ids, names and processor affinity against the kernel's own answers. Most cases run
 * on a short-lived thread that is joined before its results are read, which also keeps the test
 * thread's name and affinity unchanged.
 */
#include "platform/thread/ThreadId.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

using namespace korr::platform;

TEST(ThreadId, DiffersBetweenThreadsAndIsStable)
{
    std::uint32_t mine = currentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(mine, currentThreadId());
    std::uint32_t other = 0;
    std::thread([&] { other = currentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

TEST(ThreadId, TheKernelsIdIsTheCachedOne)
{
    EXPECT_EQ(kernelThreadId(), currentThreadId());
    std::uint32_t cached = 0;
    std::uint32_t asked = 0;
    std::thread([&] {
        // Asked before the cached id, so the kernel's answer cannot depend on the cache being
        // filled.
        asked = kernelThreadId();
        cached = currentThreadId();
    }).join();
    EXPECT_EQ(asked, cached);
    EXPECT_NE(asked, kernelThreadId());
}

TEST(ThreadId, NameIsCutToWhatTheKernelKeeps)
{
    std::string name;
    std::thread([&] {
        EXPECT_TRUE(setThreadName(currentThreadId(), "a-rather-long-thread-name"));
        // This path leads to the thread that opens it, so the name has to be read before the
        // lambda ends. The 25 bytes given come back as the first 15.
        std::ifstream comm("/proc/thread-self/comm");
        std::getline(comm, name);
    }).join();
    EXPECT_EQ(name, "a-rather-long-t");
}

TEST(ThreadId, NamingAMissingThreadFails)
{
    EXPECT_FALSE(setThreadName(0x7FFFFFF0u, "ghost"));
}

TEST(ThreadId, AThreadKeptOnAProcessorRunsThereAndAMissingOneIsRefused)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The process may be limited to some processors, so the test picks one from its allowed set.
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            last = cpu;
    ASSERT_GE(last, 0);
    int ran = -2;
    bool kept = false;
    std::thread([&] {
        kept = runCurrentThreadOn(last);
        ran = sched_getcpu();
    }).join();
    EXPECT_TRUE(kept);
    EXPECT_EQ(ran, last);
    std::thread([&] {
        EXPECT_FALSE(runCurrentThreadOn(-1));
        EXPECT_FALSE(runCurrentThreadOn(CPU_SETSIZE));
    }).join();
}
