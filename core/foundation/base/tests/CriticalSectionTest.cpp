#include "core/foundation/base/CriticalSection.h"
#include "platform/thread/ThreadId.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using korr::CriticalSection;

TEST(CriticalSection, RecursionIsCountedAndOwnerRecorded)
{
    CriticalSection cs;
    cs.lock();
    cs.lock();
    EXPECT_EQ(cs.depth(), 2u);
    cs.unlock();
    EXPECT_EQ(cs.ownerThread(), korr::platform::currentThreadId());
    EXPECT_EQ(cs.depth(), 1u);
    cs.unlock();
    EXPECT_EQ(cs.ownerThread(), 0u);
    EXPECT_EQ(cs.depth(), 0u);
}

TEST(CriticalSection, SecondThreadWaitsForEveryUnlock)
{
    CriticalSection cs;
    std::atomic<bool> entered{false};
    cs.lock();
    cs.lock();
    std::thread other([&] {
        CriticalSection::ScopedLock guard(cs);
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    cs.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    cs.unlock();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(CriticalSection, ScopedLockReleasesOnException)
{
    CriticalSection cs;
    try {
        CriticalSection::ScopedLock guard(cs);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(cs.depth(), 0u);
    std::thread([&] {
        EXPECT_TRUE(cs.tryLock());
        cs.unlock();
    }).join();
}
