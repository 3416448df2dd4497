// Pooled lists: batches of new nodes, the limit on nodes in use, payloads
// that keep their place and state between uses, queues of pointers, and
// threads acquiring and releasing at once.
#include "analysis/logs/PooledList.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace pooledlisttest {

// Counts the payloads alive.
struct Counted
{
    static inline int alive = 0;
    Counted() { ++alive; }
    Counted(const Counted&) { ++alive; }
    ~Counted() { --alive; }
    int uses = 0;
};

using Pool = lumo::PooledList<Counted, std::mutex>;

TEST(PooledList, GrowsByBatchesWhenTheFreeListRunsOut)
{
    std::mutex lock;
    {
        Pool pool(lock, 64, 64);
        EXPECT_EQ(pool.freeCount(), 64u);
        EXPECT_EQ(Counted::alive, 64);
        std::vector<Counted*> taken;
        for (int i = 0; i < 64; ++i)
            taken.push_back(pool.acquire());
        EXPECT_EQ(pool.freeCount(), 0u);
        EXPECT_EQ(pool.inUseCount(), 64u);
        taken.push_back(pool.acquire());
        EXPECT_EQ(pool.freeCount(), 63u);
        EXPECT_EQ(pool.inUseCount(), 65u);
        EXPECT_EQ(Counted::alive, 128);
        EXPECT_EQ(std::set<Counted*>(taken.begin(), taken.end()).size(), 65u);

        // A list without free nodes at creation and a batch of one.
        std::mutex other;
        lumo::PooledList<Counted, std::mutex> single(other, 1);
        EXPECT_EQ(single.freeCount(), 0u);
        ASSERT_NE(single.acquireLocked(), nullptr);
        EXPECT_EQ(single.freeCount(), 0u);
        EXPECT_EQ(single.inUseCount(), 1u);

        pool.clear();
        EXPECT_EQ(pool.freeCount() + pool.inUseCount(), 0u);
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(PooledList, ALimitCapsTheNodesInUse)
{
    std::mutex lock;
    for (std::size_t initial : {std::size_t(0), std::size_t(64)}) {
        Pool pool(lock, 64, initial, 3);
        Counted* a = pool.acquire();
        Counted* b = pool.acquire();
        Counted* c = pool.acquire();
        ASSERT_TRUE(a && b && c) << initial;
        EXPECT_EQ(pool.acquire(), nullptr) << initial;
        EXPECT_EQ(pool.acquireLocked(), nullptr) << initial;
        bool stored = false;
        EXPECT_EQ(pool.acquire([&](Counted&) { stored = true; }), nullptr);
        EXPECT_FALSE(stored);
        EXPECT_TRUE(pool.release(b));
        EXPECT_EQ(pool.acquire(), b) << initial;
        pool.setLimit(0);
        EXPECT_NE(pool.acquire(), nullptr) << initial;
    }
}

TEST(PooledList, PayloadsKeepTheirPlaceAndStateBetweenUses)
{
    std::mutex lock;
    Pool pool(lock, 4, 4);
    Counted* first = pool.acquire();
    first->uses = 7;
    Counted* second = pool.acquire();
    EXPECT_TRUE(pool.release(first));
    EXPECT_FALSE(pool.release(first)) << "already free";
    Counted stranger;
    EXPECT_FALSE(pool.release(&stranger));
    EXPECT_EQ(pool.inUseCount(), 1u);
    EXPECT_EQ(pool.freeCount(), 3u);
    Counted* again = pool.acquire();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->uses, 7);
    EXPECT_TRUE(pool.release(second));
    EXPECT_TRUE(pool.release(again));
}

TEST(PooledList, AQueueOfPointersIsFirstInFirstOut)
{
    std::mutex lock;
    lumo::PooledList<int*, std::mutex> queue(lock, 64, 64);
    int items[3] = {1, 2, 3};
    for (int& item : items)
        ASSERT_NE(queue.acquire([&](int*& slot) { slot = &item; }), nullptr);
    {
        std::lock_guard guard(lock);
        ASSERT_NE(queue.firstLocked(), nullptr);
        EXPECT_EQ(*queue.firstLocked(), &items[0]);
    }
    int* out = nullptr;
    for (int& item : items) {
        ASSERT_TRUE(queue.takeFirst(out));
        EXPECT_EQ(out, &item);
    }
    EXPECT_FALSE(queue.takeFirst(out));
    EXPECT_EQ(queue.freeCount(), 64u);
}

TEST(PooledList, ThreadsAcquireAndReleaseAtOnce)
{
    korr::CriticalSection lock;
    lumo::PooledList<int> pool(lock, 8, 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool] {
            std::vector<int*> held;
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 5; ++i)
                    held.push_back(pool.acquire([](int& v) { ++v; }));
                for (int* p : held)
                    ASSERT_TRUE(pool.release(p));
                held.clear();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(pool.inUseCount(), 0u);
    EXPECT_EQ(pool.freeCount() % 8, 0u);
    EXPECT_GE(pool.freeCount(), 8u);
}

} // namespace pooledlisttest
