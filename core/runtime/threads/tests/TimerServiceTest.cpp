#include "core/runtime/threads/TimerService.h"

#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

using namespace korr;

namespace {

// Stands in for the GUI timer: records how it was armed; the test fires it.
class FakeTimer : public TimerDriver
{
public:
    void startOnce(std::uint32_t delayMs) override
    {
        running = true;
        delays.push_back(delayMs);
    }
    bool isRunning() const override { return running; }

    void fire()
    {
        running = false;
        onTimer();
    }

    bool running = false;
    std::vector<std::uint32_t> delays;
};

class TimerServiceTest : public ::testing::Test
{
protected:
    TimerServiceTest()
    {
        auto driver = std::make_unique<FakeTimer>();
        timer = driver.get();
        service = std::make_unique<TimerService>(std::move(driver), [this] { return clock; });
    }

    // A shot that logs its name when it fires.
    RefCountedGuardedPtr<TimerSingleShot> shot(std::uint64_t due, const std::string& name)
    {
        auto s = service->scheduleAt(due);
        s->fired.connect([this, name] { log.push_back(name); });
        return s;
    }

    std::uint64_t clock = 1000;
    FakeTimer* timer = nullptr;
    std::unique_ptr<TimerService> service;
    std::vector<std::string> log;
};

} // namespace

TEST_F(TimerServiceTest, DueShotsFireInSchedulingOrderInOneTick)
{
    auto a = shot(1050, "a");
    auto b = shot(1020, "b");
    auto c = shot(1050, "c");
    auto d = shot(1020, "d");
    auto e = shot(1090, "e");

    clock = 1020;
    timer->fire();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "d"}));
    clock = 1060;
    timer->fire();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_EQ(service->waitingCount(), 1u);
}

TEST_F(TimerServiceTest, ArmsForTheEarliestShotOnly)
{
    auto later = shot(1100, "later");
    EXPECT_EQ(timer->delays, (std::vector<std::uint32_t>{100}));
    auto evenLater = shot(1200, "evenLater");
    auto same = shot(1100, "same");
    EXPECT_EQ(timer->delays, (std::vector<std::uint32_t>{100}));
    auto earlier = shot(1040, "earlier");
    EXPECT_EQ(timer->delays, (std::vector<std::uint32_t>{100, 40}));
    EXPECT_EQ(service->armedDue(), 1040u);

    // A shot already due is armed with no delay.
    auto past = shot(900, "past");
    EXPECT_EQ(timer->delays.back(), 0u);
    timer->fire();
    EXPECT_EQ(log, (std::vector<std::string>{"past"}));

    // After each tick the timer is armed for the earliest shot still waiting.
    EXPECT_EQ(timer->delays.back(), 40u);
    clock = 1150;
    timer->fire();
    EXPECT_EQ(log, (std::vector<std::string>{"past", "later", "same", "earlier"}));
    EXPECT_EQ(timer->delays.back(), 50u);
}

TEST_F(TimerServiceTest, TheTimerStaysStoppedOnceNoShotWaits)
{
    auto only = shot(1010, "only");
    clock = 1010;
    timer->fire();
    EXPECT_FALSE(timer->running);
    EXPECT_EQ(timer->delays.size(), 1u);
    EXPECT_EQ(service->waitingCount(), 0u);

    auto next = shot(1030, "next");
    EXPECT_EQ(timer->delays, (std::vector<std::uint32_t>{10, 20}));
}

TEST_F(TimerServiceTest, AShotScheduledWhileFiringIsIncludedInTheRearm)
{
    auto waiting = shot(1500, "waiting");
    RefCountedGuardedPtr<TimerSingleShot> inner;
    auto outer = service->scheduleAt(1010);
    outer->fired.connect([&] { inner = shot(clock + 5, "inner"); });

    clock = 1010;
    timer->fire();
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(timer->delays.back(), 5u);
    clock = 1015;
    timer->fire();
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    EXPECT_EQ(timer->delays.back(), 485u);
}

TEST_F(TimerServiceTest, ADisconnectedShotStillFiresWithoutEffectAndIsReleased)
{
    int calls = 0;
    GuardedPtr<TimerSingleShot> observed;
    {
        auto s = service->scheduleAfter(10);
        observed = s.get();
        auto c = s->fired.connect([&] { ++calls; });
        c.disconnect();
    }
    EXPECT_TRUE(observed.isValid()); // the service holds it until it fires
    clock = 1010;
    timer->fire();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(observed.isValid());
    EXPECT_EQ(service->waitingCount(), 0u);
}

TEST_F(TimerServiceTest, AThrowingSlotLeavesTheRemainingDueShotsForTheNextTick)
{
    auto a = shot(1010, "a");
    auto boom = service->scheduleAt(1010);
    boom->fired.connect([] { throw std::runtime_error("slot failed"); });
    auto b = shot(1010, "b");
    auto c = shot(1300, "c");

    clock = 1010;
    EXPECT_THROW(timer->fire(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(timer->delays.back(), 0u);
    timer->fire();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(timer->delays.back(), 290u);
}

TEST(TimerServiceClock, CarriesTheMillisecondTimerAcrossItsWrap)
{
    korr::platform::PinnedTick pinnedTick;
    pinnedTick.set(0xFFFFFF00u);
    auto driver = std::make_unique<FakeTimer>();
    FakeTimer* timer = driver.get();
    TimerService service(std::move(driver), nullptr);
    EXPECT_EQ(service.now(), 0xFFFFFF00u);

    int fired = 0;
    auto s = service.scheduleAfter(0x180);
    s->fired.connect([&] { ++fired; });
    EXPECT_EQ(s->due(), 0x100000080u);
    EXPECT_EQ(timer->delays.back(), 0x180u);

    pinnedTick.set(0x10u);
    timer->fire();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timer->delays.back(), 0x70u);
    pinnedTick.set(0x80u);
    timer->fire();
    EXPECT_EQ(fired, 1);
    pinnedTick.release();
}

TEST(TimerServiceGuiTimer, ARealTimerDrivesTheService)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    ASSERT_NE(app, nullptr);
    std::unique_ptr<wxEventLoopBase> loop(app->GetTraits()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());

    TimerService service;
    std::vector<int> order;
    // Both due times from one time point, in scheduling order: a stall between
    // the calls, or one long enough to find both due in one tick, changes
    // nothing of what the test expects.
    const std::uint64_t start = service.now();
    auto first = service.scheduleAt(start + 1);
    first->fired.connect([&] { order.push_back(1); });
    auto second = service.scheduleAt(start + 20);
    second->fired.connect([&] { order.push_back(2); });

    // The real timer fires the first shot and is armed again for the second.
    EXPECT_TRUE(korr::testing::waitUntil([&] {
        loop->DispatchTimeout(10);
        return order.size() >= 2;
    }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
