#include "gui/widgets/Animation.h"

#include "gui/widgets/AnimTimer.h"
#include "platform/clock/Clock.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Pins the millisecond timer; ticks are emitted by hand on the shared timer
// (the worker's own ticks only arrive while events are dispatched).
struct AnimationTest : ::testing::Test
{
    korr::platform::PinnedTick pinnedTick;
    AnimationTest() { pinnedTick.set(now); }
    ~AnimationTest() override { pinnedTick.release(); }

    // Moves the clock to `ms` after the start and emits one tick.
    void tickAt(std::uint32_t ms)
    {
        pinnedTick.set(start + ms);
        AnimTimer::shared()->tick.emit();
    }

    std::uint32_t now = 500000;
    std::uint32_t start = 500000;
};

} // namespace

TEST_F(AnimationTest, EndsWithOneFullProgressThenStartsItsNextAtZero)
{
    RefCountedGuardedPtr<Animation> first(new Animation(150));
    RefCountedGuardedPtr<Animation> second(new Animation(100));
    std::vector<double> seen;
    std::vector<double> seenNext;
    first->onProgress = [&](double p) { seen.push_back(p); };
    second->onProgress = [&](double p) { seenNext.push_back(p); };
    first->next = second.get();

    first->start();
    EXPECT_TRUE(first->isRunning());
    EXPECT_TRUE(AnimTimer::shared()->tick.hasReceiver(first.get()));
    for (std::uint32_t ms : {0u, 75u, 149u, 150u})
        tickAt(ms);
    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.5, 149.0 / 150.0, 1.0}));
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(AnimTimer::shared()->tick.hasReceiver(first.get()));

    // The next one started at 150 ms with its own clock.
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(second->progress(), 0.0);
    tickAt(220);
    EXPECT_EQ(seenNext.back(), 0.7);
    tickAt(250);
    EXPECT_EQ(seenNext.back(), 1.0);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(AnimationTest, StartingARunningAnimationKeepsItsClock)
{
    RefCountedGuardedPtr<Animation> animation(new Animation(150));
    animation->start();
    tickAt(100);
    animation->start();
    tickAt(150);
    EXPECT_EQ(animation->progress(), 1.0);
    EXPECT_FALSE(animation->isRunning());
}

TEST_F(AnimationTest, TheStepKeepsTheAnimationWhoseCallableDropsTheLastReference)
{
    RefCountedGuardedPtr<Animation> owner(new Animation(150));
    GuardedPtr<Animation> watch(owner.get());
    std::vector<double> seen;
    owner->onProgress = [&](double p) {
        seen.push_back(p);
        owner.reset();
    };
    owner->start();
    tickAt(200);
    EXPECT_EQ(seen, (std::vector<double>{1.0}));
    EXPECT_FALSE(watch.isValid());

    // One the caller owns outright is neither deleted by a step nor ticked
    // after it went.
    {
        Animation plain(150);
        plain.start();
        tickAt(210);
        EXPECT_TRUE(plain.isRunning());
    }
    tickAt(220);
}

TEST_F(AnimationTest, StopLetsTheTimerGoAndKeepsTheProgress)
{
    RefCountedGuardedPtr<Animation> animation(new Animation(200));
    int calls = 0;
    animation->onProgress = [&](double) { ++calls; };
    animation->start();
    tickAt(50);
    animation->stop();
    tickAt(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(animation->progress(), 0.25);
    EXPECT_FALSE(AnimTimer::shared()->tick.hasReceiver(animation.get()));
}
