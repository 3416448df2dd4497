// The log data lock: recursion refused before anything is taken, 32 readers
// at once, writers holding every unit one writer at a time, and the upgrade
// from a read lock that lets a waiting writer go first.
#include "core/runtime/threads/RwMutex.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/Thread.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace rwmutextest {

using korr::RwMutex;
using korr::testing::waitUntil;

std::string recursiveLockText()
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", korr::currentThreadId());
    return std::string("Recursive lock of RwMutex in thread 0x") + digits;
}

template <class F>
std::string thrownText(F&& f)
{
    try {
        f();
    } catch (const korr::RwMutexRecursiveLockException& e) {
        return e.what();
    }
    return "nothing thrown";
}

// Runs `action` on a thread of its own; false when it has not finished within
// the bound (the thread is then left behind, blocked).
bool finishes(std::function<void()> action)
{
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    std::thread([done, action = std::move(action)] {
        action();
        done->set_value();
    }).detach();
    return future.wait_for(korr::testing::kEventWait) == std::future_status::ready;
}

// What the threads of a test did, in order.
class Journal
{
public:
    void add(const std::string& event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(RwMutex, SecondReadLockOfAThreadIsRefusedAndTheFirstStaysHeld)
{
    RwMutex mutex;
    RwMutex::ReadLock first(mutex);
    EXPECT_EQ(thrownText([&] { RwMutex::ReadLock again(mutex); }), recursiveLockText());
    EXPECT_EQ(thrownText([&] { RwMutex::WriteLock again(mutex); }), recursiveLockText());
    EXPECT_EQ(mutex.freeUnits(), RwMutex::kReaders - 1);
    EXPECT_TRUE(mutex.heldByCurrentThread());
    EXPECT_EQ(mutex.threadsWaitingForUnits(), 0);
}

TEST(RwMutex, LockingAgainUnderTheWriteLockTakesNothing)
{
    auto mutex = std::make_shared<RwMutex>();
    {
        RwMutex::WriteLock held(*mutex);
        EXPECT_EQ(thrownText([&] { RwMutex::ReadLock again(*mutex); }), recursiveLockText());
        EXPECT_EQ(thrownText([&] { RwMutex::WriteLock again(*mutex); }), recursiveLockText());
        EXPECT_EQ(mutex->freeUnits(), 0);
    }
    EXPECT_FALSE(mutex->heldByCurrentThread());
    EXPECT_EQ(mutex->freeUnits(), RwMutex::kReaders);
    // The writers' section was left as often as it was entered: another
    // thread gets the write lock.
    EXPECT_TRUE(finishes([mutex] { RwMutex::WriteLock other(*mutex); }));
}

// 32 readers hold the lock; a 33rd waits for a unit; a writer then waits for
// all of them and, once it holds every unit, keeps new readers out.
TEST(RwMutex, ThirtyThirdReaderWaitsAndAWriterExcludesEveryReader)
{
    RwMutex mutex;
    std::latch inside(RwMutex::kReaders);
    std::counting_semaphore<64> letGo(0);
    std::vector<std::thread> readers;
    for (int i = 0; i < RwMutex::kReaders; ++i) {
        readers.emplace_back([&] {
            RwMutex::ReadLock lock(mutex);
            inside.count_down();
            letGo.acquire();
        });
    }
    inside.wait();
    EXPECT_EQ(mutex.freeUnits(), 0);

    std::atomic<bool> lateReaderIn{false};
    std::binary_semaphore lateReaderGo(0);
    std::thread lateReader([&] {
        RwMutex::ReadLock lock(mutex);
        lateReaderIn = true;
        lateReaderGo.acquire();
    });
    ASSERT_TRUE(waitUntil([&] { return mutex.threadsWaitingForUnits() == 1; }));
    EXPECT_FALSE(lateReaderIn);
    letGo.release();
    ASSERT_TRUE(waitUntil([&] { return lateReaderIn.load(); }));

    std::atomic<bool> writerIn{false};
    std::binary_semaphore writerGo(0);
    std::thread writer([&] {
        RwMutex::WriteLock lock(mutex);
        writerIn = true;
        writerGo.acquire();
    });
    ASSERT_TRUE(waitUntil([&] { return mutex.threadsWaitingForUnits() == 1; }));
    // Every unit is held by a reader; the writer takes each as it comes back.
    letGo.release(RwMutex::kReaders - 1);
    for (auto& reader : readers)
        reader.join();
    EXPECT_FALSE(writerIn);
    lateReaderGo.release();
    lateReader.join();
    ASSERT_TRUE(waitUntil([&] { return writerIn.load(); }));
    EXPECT_EQ(mutex.freeUnits(), 0);

    std::atomic<bool> newReaderIn{false};
    std::thread newReader([&] {
        RwMutex::ReadLock lock(mutex);
        newReaderIn = true;
    });
    ASSERT_TRUE(waitUntil([&] { return mutex.threadsWaitingForUnits() == 1; }));
    EXPECT_FALSE(newReaderIn);
    writerGo.release();
    writer.join();
    newReader.join();
    EXPECT_TRUE(newReaderIn);
    EXPECT_EQ(mutex.freeUnits(), RwMutex::kReaders);
}

// A second writer waits on the writers' section and takes no unit there, so
// two writers never hold part of the units each.
TEST(RwMutex, WritersAreSerialised)
{
    RwMutex mutex;
    Journal journal;
    std::binary_semaphore readerGo(0);
    std::latch readerIn(1);
    std::thread reader([&] {
        RwMutex::ReadLock lock(mutex);
        readerIn.count_down();
        readerGo.acquire();
    });
    readerIn.wait();

    auto write = [&](const std::string& name) {
        RwMutex::WriteLock lock(mutex);
        journal.add(name + " in");
        journal.add(name + " out");
    };
    std::thread first([&] { write("first"); });
    // The first writer holds the section and 31 units, waiting for the reader's.
    ASSERT_TRUE(waitUntil([&] { return mutex.threadsWaitingForUnits() == 1; }));
    std::thread second([&] { write("second"); });
    readerGo.release();
    reader.join();
    first.join();
    second.join();
    const std::vector<std::string> expected = {"first in", "first out", "second in", "second out"};
    EXPECT_EQ(journal.events(), expected);
    EXPECT_EQ(mutex.freeUnits(), RwMutex::kReaders);
}

// The upgrade gives the read unit back before it asks for the write lock: a
// writer waiting for that unit goes first instead of the two blocking each
// other.
TEST(RwMutex, UpgradeLetsAWaitingWriterGoFirst)
{
    RwMutex mutex;
    Journal journal;
    std::latch readerIn(1);
    std::binary_semaphore upgradeGo(0);
    std::thread reader([&] {
        RwMutex::ReadLock lock(mutex);
        readerIn.count_down();
        upgradeGo.acquire();
        lock.upgrade();
        EXPECT_TRUE(lock.isUpgraded());
        EXPECT_EQ(mutex.freeUnits(), 0);
        journal.add("upgraded");
    });
    readerIn.wait();
    std::thread writer([&] {
        RwMutex::WriteLock lock(mutex);
        journal.add("writer");
    });
    ASSERT_TRUE(waitUntil([&] { return mutex.threadsWaitingForUnits() == 1; }));
    upgradeGo.release();
    reader.join();
    writer.join();
    const std::vector<std::string> expected = {"writer", "upgraded"};
    EXPECT_EQ(journal.events(), expected);
    // The upgraded lock was given back as a write lock.
    EXPECT_EQ(mutex.freeUnits(), RwMutex::kReaders);
    EXPECT_TRUE(finishes([&] { RwMutex::WriteLock again(mutex); }));
}

TEST(RwMutex, UpgradeNeedsAReadLockOfTheCallingThread)
{
    RwMutex mutex;
    EXPECT_THROW(mutex.upgrade(), korr::InternalException);
    {
        RwMutex::WriteLock lock(mutex);
        EXPECT_THROW(mutex.upgrade(), korr::InternalException);
        EXPECT_EQ(mutex.freeUnits(), 0);
    }
    mutex.lockRead();
    mutex.upgrade();
    EXPECT_EQ(mutex.freeUnits(), 0);
    mutex.unlockWrite();
    EXPECT_EQ(mutex.freeUnits(), RwMutex::kReaders);
    EXPECT_FALSE(mutex.heldByCurrentThread());
}

// Readers and writers on many threads: a writer is alone, readers share, and
// the data the writers change is never seen half-written.
TEST(RwMutex, ReadersShareAndWritersExclude)
{
    RwMutex mutex;
    std::atomic<int> readersInside{0};
    std::atomic<int> writersInside{0};
    std::atomic<int> maxReadersInside{0};
    std::atomic<bool> broken{false};
    std::int64_t first = 0;
    std::int64_t second = 0; // always equal to first outside a write
    constexpr int kRounds = 400;

    std::latch start(12);
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t) {
        const bool writes = t % 4 == 0;
        threads.emplace_back([&, writes, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                if (writes) {
                    RwMutex::WriteLock lock(mutex);
                    if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0)
                        broken = true;
                    ++first;
                    ++second;
                    writersInside.fetch_sub(1);
                } else {
                    RwMutex::ReadLock lock(mutex);
                    const int now = readersInside.fetch_add(1) + 1;
                    int seen = maxReadersInside.load();
                    while (now > seen && !maxReadersInside.compare_exchange_weak(seen, now)) {
                    }
                    if (writersInside.load() != 0 || first != second)
                        broken = true;
                    if (round % 50 == t) {
                        // Now and then upgrade, as an in-order reader does.
                        readersInside.fetch_sub(1);
                        lock.upgrade();
                        if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0)
                            broken = true;
                        ++first;
                        ++second;
                        writersInside.fetch_sub(1);
                        continue;
                    }
                    readersInside.fetch_sub(1);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(broken);
    EXPECT_EQ(first, second);
    EXPECT_GE(first, 3 * kRounds);
    EXPECT_EQ(mutex.freeUnits(), RwMutex::kReaders);
}

} // namespace rwmutextest
