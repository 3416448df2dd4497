// A future on its own, with an owner that records what it is told: the
// holder count kept by handles, the flags, the callback, and an owner that
// has gone.
#include "analysis/logdata/LogDataFuture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace logdatafuturetest {

using lumo::LogDataFuture;
using lumo::LogDataFutureHandle;
using lumo::LogDataRanges;
using lumo::RangeVariant;
using lumo::TRange;

class RecordingOwner : public lumo::LogDataFutureOwner
{
public:
    // Only the address is kept, not a handle, so recording a release does not add a holder.
    void futureReleased(LogDataFuture& future) override { released.push_back(&future); }
    bool futureResult(const LogDataFuture&, LogDataRanges& ranges) override
    {
        ranges = answer;
        return true;
    }

    std::vector<LogDataFuture*> released;
    LogDataRanges answer{RangeVariant(TRange<double>{1.0, 2.0}),
                         RangeVariant(TRange<lumo::TimeValue>{3, 4})};
};

TEST(LogDataFuture, StartsIdleAndAnswersNothingWithoutOwner)
{
    LogDataFuture future;
    EXPECT_FALSE(future.isDone());
    EXPECT_FALSE(future.isReleased());
    EXPECT_EQ(future.holderCount(), 0u);
    EXPECT_EQ(future.request(), nullptr);
    EXPECT_EQ(future.owner(), nullptr);
    // Filled beforehand, so that the check below can see that a refused result leaves the caller's
    // ranges as they were.
    LogDataRanges ranges{RangeVariant(TRange<double>{5.0, 6.0}), RangeVariant()};
    EXPECT_FALSE(future.result(ranges));
    EXPECT_EQ(ranges[0], RangeVariant(TRange<double>{5.0, 6.0}));
    future.invokeCallback(); // no callback: nothing happens

    // Both mark calls return the flag's former value, 0 the first time and 1 after that, so a
    // caller can tell whether it was the first.
    EXPECT_EQ(future.markDone(), 0u);
    EXPECT_EQ(future.markDone(), 1u);
    EXPECT_EQ(future.markReleased(), 0u);
    EXPECT_EQ(future.markReleased(), 1u);
    EXPECT_TRUE(future.isDone());
    EXPECT_TRUE(future.isReleased());
}

TEST(LogDataFuture, HandlesCountHoldersAndTheLastReleaseTellsTheOwner)
{
    RecordingOwner owner;
    LogDataFuture future;
    future.setUp(nullptr, &owner, nullptr);
    {
        // The count is 1 for first, 2 with the copy, still 2 after the move, 3 when second is
        // assigned again, and back to 1 after the two resets. The end of the block releases first
        // and brings it to 0, which is when the owner hears of it.
        LogDataFutureHandle first(&future);
        EXPECT_EQ(future.holderCount(), 1u);
        LogDataFutureHandle second = first;
        EXPECT_EQ(future.holderCount(), 2u);
        LogDataFutureHandle moved = std::move(second);
        EXPECT_EQ(future.holderCount(), 2u);
        EXPECT_FALSE(second);
        second = moved;
        EXPECT_EQ(future.holderCount(), 3u);
        second.reset();
        moved.reset();
        EXPECT_TRUE(owner.released.empty());
        EXPECT_EQ(first.get(), &future);
    }
    EXPECT_EQ(owner.released, std::vector<LogDataFuture*>{&future});
    EXPECT_EQ(future.holderCount(), 0u);
    // A release without a holder leaves the count alone.
    future.release();
    EXPECT_EQ(future.holderCount(), 0u);
    EXPECT_EQ(owner.released.size(), 1u);

    LogDataRanges ranges;
    // The last release does not cut the owner off: it is still asked for the result.
    EXPECT_TRUE(future.result(ranges));
    EXPECT_EQ(ranges, owner.answer);
}

TEST(LogDataFuture, TheCallbackRunsUntilTheFutureIsReleasedAndSetUpStartsAfresh)
{
    RecordingOwner owner;
    LogDataFuture future;
    std::vector<LogDataFuture*> calls;
    future.setUp(nullptr, &owner, [&](LogDataFuture* f) { calls.push_back(f); });
    future.invokeCallback();
    EXPECT_EQ(calls, std::vector<LogDataFuture*>{&future});
    future.markDone();
    future.markReleased();
    future.invokeCallback();
    EXPECT_EQ(calls.size(), 1u);

    // setUp clears both flags and also replaces the callback, here with none, so the next
    // invokeCallback has nothing to run although the future is no longer released.
    future.setUp(nullptr, &owner, nullptr);
    EXPECT_FALSE(future.isDone());
    EXPECT_FALSE(future.isReleased());
    future.invokeCallback();
    EXPECT_EQ(calls.size(), 1u);
}

TEST(LogDataFuture, AnOwnerThatHasGoneIsNeitherToldNorAsked)
{
    auto owner = std::make_unique<RecordingOwner>();
    LogDataFuture future;
    future.setUp(nullptr, owner.get(), nullptr);
    LogDataFutureHandle handle(&future);
    // The future has to learn of this without help from the test: owner() turns null, although
    // RecordingOwner itself does nothing about it.
    owner.reset();
    EXPECT_EQ(future.owner(), nullptr);
    LogDataRanges ranges;
    EXPECT_FALSE(future.result(ranges));
    handle.reset(); // nobody to tell
    EXPECT_EQ(future.holderCount(), 0u);

    // A handle that outlives its future does nothing.
    auto gone = std::make_unique<LogDataFuture>();
    // A handle counts as a holder but does not keep the future alive. Once the future is destroyed
    // the handle tests false, and its reset must not touch the freed object.
    LogDataFutureHandle late(gone.get());
    gone.reset();
    EXPECT_FALSE(late);
    late.reset();
}

} // namespace logdatafuturetest
