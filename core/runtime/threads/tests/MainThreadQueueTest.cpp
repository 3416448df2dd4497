#include "core/runtime/threads/MainThreadQueue.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <wx/thread.h>

using namespace korr;

namespace {

struct Named
{
    Named(std::vector<std::string>* log, std::string name)
    {
        signal.connect([log, name] { log->push_back(name); });
    }
    Signal0 signal;
};

} // namespace

TEST(MainThreadQueue, EmitsOnTheNextTurnInOrderOncePerPost)
{
    std::vector<std::string> log;
    Named a(&log, "a"), b(&log, "b");
    auto dead = std::make_unique<Named>(&log, "dead");
    EXPECT_TRUE(postSignalToMainThread(a.signal));
    EXPECT_TRUE(postSignalToMainThread(dead->signal));
    EXPECT_TRUE(postSignalToMainThread(b.signal));
    EXPECT_TRUE(postSignalToMainThread(a.signal));
    dead.reset();
    EXPECT_TRUE(log.empty());

    korr::testing::pumpEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
    log.clear();
    korr::testing::pumpEvents();
    EXPECT_TRUE(log.empty());
}

TEST(MainThreadQueue, WorkersReachTheMainThread)
{
    Signal0 tick;
    int ticks = 0;
    bool onMain = true;
    tick.connect([&] {
        ++ticks;
        onMain = onMain && wxThread::IsMain();
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                postSignalToMainThread(tick);
        });
    for (auto& w : workers)
        w.join();
    korr::testing::pumpEvents();
    EXPECT_EQ(ticks, 60);
    EXPECT_TRUE(onMain);
}

TEST(MainThreadQueue, FailingEmissionKeepsTheRestQueued)
{
    std::vector<std::string> log;
    Signal0 failing;
    failing.connect([] { throw std::runtime_error("slot failed"); });
    Named after(&log, "after");
    postSignalToMainThread(failing);
    postSignalToMainThread(after.signal);

    EXPECT_THROW(korr::testing::pumpEvents(), std::runtime_error);
    korr::testing::pumpEvents();
    EXPECT_EQ(log, std::vector<std::string>{"after"});
}
