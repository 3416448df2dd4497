#include "platform/udev/DeviceMonitor.h"

#include "platform/errors/WinError.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <memory>
#include <sys/sysmacros.h>
#include <thread>

using namespace korr::platform;

TEST(DeviceMonitor, DeviceNumberOfADescriptor)
{
    std::FILE* null = std::fopen("/dev/null", "r");
    ASSERT_NE(null, nullptr);
    std::uint64_t devNum = 0;
    EXPECT_TRUE(udev::deviceNumberOf(fileno(null), devNum));
    EXPECT_EQ(devNum, makedev(1, 3));
    std::fclose(null);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(udev::deviceNumberOf(fileno(file), devNum));
    EXPECT_EQ(lastError(), ERROR_INVALID_HANDLE);
    std::fclose(file);

    EXPECT_FALSE(udev::deviceNumberOf(-1, devNum));
    EXPECT_NE(lastError(), 0u);
}

// Asking for events returns at once, whether or not any wait: the events are
// taken on a helper thread, which a receive that waited for the next event
// would keep (the helper is then left behind, blocked). Once the waiting
// events are taken, receive says that none is left.
TEST(DeviceMonitor, ReceiveDoesNotWait)
{
    std::shared_ptr<udev::DeviceMonitor> monitor = udev::openDeviceMonitor();
    if (!monitor)
        GTEST_SKIP() << "no netlink socket here";
    constexpr int kMostTaken = 1000;
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> taken = done->get_future();
    std::thread([monitor, done] {
        udev::DeviceEvent event;
        int count = 0;
        while (count < kMostTaken && monitor->receive(event))
            ++count;
        done->set_value(count);
    }).detach();
    ASSERT_EQ(taken.wait_for(korr::testing::kEventWait), std::future_status::ready);
    EXPECT_LT(taken.get(), kMostTaken);
}
