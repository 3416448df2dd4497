// The wait for any one of several descriptors: the lowest signalled index
// comes back, whether the descriptors fit the wait's own array or not, and
// a wait on nothing signalled runs out.
#include "platform/event/WakeEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using korr::platform::kWaitTimeout;
using korr::platform::waitForAny;
using korr::platform::WakeEvent;

TEST(WaitForAny, AnswersTheLowestSignalledIndex)
{
    struct Case
    {
        std::size_t count;
        std::vector<std::size_t> set;
        int expected;
    };
    const Case cases[] = {
        {1, {}, kWaitTimeout}, {1, {0}, 0}, {2, {1}, 1},      {2, {0, 1}, 0},         {8, {7}, 7},
        {8, {}, kWaitTimeout}, {9, {8}, 8}, {12, {11, 9}, 9}, {12, {}, kWaitTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " descriptors");
        std::vector<std::unique_ptr<WakeEvent>> events;
        std::vector<int> fds;
        for (std::size_t i = 0; i < c.count; ++i) {
            events.push_back(std::make_unique<WakeEvent>());
            ASSERT_TRUE(events.back()->isValid());
            fds.push_back(events.back()->fd());
        }
        for (std::size_t i : c.set)
            events[i]->set();
        EXPECT_EQ(waitForAny(fds, 0), c.expected);
        EXPECT_EQ(waitForAny(fds.data(), fds.size(), 0), c.expected);
    }
}

TEST(WaitForAny, TakesABracedListOfDescriptors)
{
    WakeEvent a, b;
    b.set();
    EXPECT_EQ(waitForAny({a.fd(), b.fd()}, 0), 1);
    b.reset();
    EXPECT_EQ(waitForAny({a.fd(), b.fd()}, 0), kWaitTimeout);
}

} // namespace
