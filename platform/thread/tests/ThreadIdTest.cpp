#include "platform/thread/ThreadId.h"

#include <fstream>
#include <gtest/gtest.h>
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
        std::ifstream comm("/proc/thread-self/comm");
        std::getline(comm, name);
    }).join();
    EXPECT_EQ(name, "a-rather-long-t");
}

TEST(ThreadId, NamingAMissingThreadFails)
{
    EXPECT_FALSE(setThreadName(0x7FFFFFF0u, "ghost"));
}
