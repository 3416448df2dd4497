// The snapshot slot and the guarded shared pointer: readers keep what they
// loaded while writers replace it, and no reader takes a reference to an
// object already let go.
#include "core/runtime/threads/AtomicRCPtr.h"
#include "core/runtime/threads/LockedSharedPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace atomicrcptrtest {

using korr::AtomicRCPtr;
using korr::RCPtr;

// Atomic because snapshots are created and destroyed on several threads at once in the concurrent
// test. Each test that uses it expects it back at 0.
std::atomic<int> gAlive{0};

// While the object lives, check is the complement of value; the destructor zeroes it, so intact()
// can notice an object read after its destruction. For value 0 the complement is -1, which differs
// from 0. A value of -1 would have the complement 0 and defeat the test, so values must stay at 0
// or above.
class Snapshot : public korr::RCObject
{
public:
    explicit Snapshot(int value) : value(value), check(~value) { ++gAlive; }
    ~Snapshot() override
    {
        check = 0;
        --gAlive;
    }
    bool intact() const { return check == ~value; }

    const int value;
    int check;
};

TEST(AtomicRCPtr, ReaderKeepsTheOldObjectUntilItLetsGo)
{
    {
        AtomicRCPtr<Snapshot> slot;
        EXPECT_FALSE(slot.load());
        slot.store(korr::makeRC<Snapshot>(1));
        RCPtr<Snapshot> held = slot.load();
        ASSERT_TRUE(held);
        EXPECT_EQ(held->refCount(), 2); // the slot's and the reader's

        slot.store(korr::makeRC<Snapshot>(2));
        EXPECT_EQ(gAlive, 2);
        EXPECT_EQ(held->value, 1);
        // Replacing the object made the slot give up its reference, so only the reader's is left.
        EXPECT_EQ(held->refCount(), 1);
        EXPECT_EQ(slot.load()->value, 2);
        held.reset();
        EXPECT_EQ(gAlive, 1);

        slot.reset();
        EXPECT_FALSE(slot.load());
        EXPECT_EQ(gAlive, 0);
        // Left in the slot on purpose, so that the slot's destructor has something to release.
        slot.store(korr::makeRC<Snapshot>(3));
    }
    // The slot lets its object go with it.
    EXPECT_EQ(gAlive, 0);
}

// Writers publish new objects while readers load: every loaded object is
// whole, and every object is gone once the slot is reset.
TEST(AtomicRCPtr, ConcurrentLoadsNeverReviveAReleasedObject)
{
    constexpr int kReaders = 6;
    constexpr int kWriters = 2;
    constexpr int kStores = 3000;
    AtomicRCPtr<Snapshot> slot(korr::makeRC<Snapshot>(0));
    std::atomic<int> writersDone{0};
    std::atomic<bool> broken{false};
    // Holds all eight threads until the last has arrived, so that loads and stores overlap.
    std::latch start(kReaders + kWriters);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            start.arrive_and_wait();
            for (int i = 1; i <= kStores; ++i) {
                // With 3000 steps each writer resets the slot 30 times, so readers also meet an
                // empty slot and must accept null.
                if (i % 100 == 0)
                    slot.reset();
                else
                    slot.store(korr::makeRC<Snapshot>(w * kStores + i));
            }
            ++writersDone;
        });
    }
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (writersDone.load() < kWriters) {
                RCPtr<Snapshot> seen = slot.load();
                if (seen && (!seen->intact() || seen->refCount() < 1))
                    broken = true;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(broken);
    // 3000 is a multiple of 100, so each writer ends with a reset and the slot is already empty
    // here. This call keeps the count below valid if the constants change.
    slot.reset();
    EXPECT_EQ(gAlive, 0);
}

struct Data
{
    explicit Data(int v) : value(v) {}
    int value;
};

TEST(LockedSharedPtr, CopiesAndReplacements)
{
    korr::LockedSharedPtr<Data> shared(std::make_shared<Data>(1));
    const std::shared_ptr<Data> before = shared.get();
    shared.set(std::make_shared<Data>(2));
    EXPECT_EQ(before->value, 1);
    EXPECT_EQ(shared.get()->value, 2);
    shared.set(nullptr);
    EXPECT_FALSE(shared.get());

    // The slot holds null when the threads start, so readers must check the pointer before they
    // use it.
    std::atomic<bool> broken{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Thread 0 is the only writer and stores 0 to 1999 in order, which is why the
                // final value is known. The other three only read, and a negative value could not
                // have come from the writer.
                if (t == 0) {
                    shared.set(std::make_shared<Data>(i));
                } else if (const auto data = shared.get(); data && data->value < 0) {
                    broken = true;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(broken);
    EXPECT_EQ(shared.get()->value, 1999);
}

} // namespace atomicrcptrtest
