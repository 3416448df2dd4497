/*
 * Checks that the lock is recursive, stays held until it is unlocked as often as it was locked,
 * and is given up when an exception leaves a guarded scope. Whether the lock is free is asked from
 * another thread, since its holder could simply lock it again.
 */
#include "core/foundation/base/CriticalSection.h"
#include "platform/thread/ThreadId.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/syscall.h>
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
    std::atomic<int> otherId{0};
    cs.lock();
    cs.lock();
    std::thread other([&] {
        // Published before the lock is tried, so that the main thread knows which thread to watch;
        // 0 means it has not started yet.
        otherId = korr::testing::kernelThreadId();
        CriticalSection::ScopedLock guard(cs);
        entered = true;
    });
    // Checked once the other thread sleeps on the lock.
    const auto waitsForTheLock = [&] {
        return korr::testing::waitUntil(
            [&] { return otherId != 0 && korr::testing::threadWaitsIn(otherId, SYS_futex); });
    };
    EXPECT_TRUE(waitsForTheLock());
    EXPECT_FALSE(entered);
    cs.unlock();
    // One unlock of two leaves this thread the holder: a third thread cannot
    // take the lock, and the other one still sleeps on it.
    EXPECT_EQ(cs.ownerThread(), korr::platform::currentThreadId());
    EXPECT_EQ(cs.depth(), 1u);
    // Starts as true, so that only a tryLock that really failed can satisfy the check below.
    bool thirdTook = true;
    std::thread([&] {
        thirdTook = cs.tryLock();
        if (thirdTook)
            cs.unlock();
    }).join();
    EXPECT_FALSE(thirdTook);
    EXPECT_TRUE(waitsForTheLock());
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
    // A depth of 0 alone would not show that another thread gets in, so one takes the lock here.
    std::thread([&] {
        EXPECT_TRUE(cs.tryLock());
        cs.unlock();
    }).join();
}
