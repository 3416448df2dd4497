#include "platform/udev/DeviceMonitor.h"

#include "platform/errors/WinError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/sysmacros.h>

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

// Whether or not this machine lets a netlink socket open, asking for events
// returns at once.
TEST(DeviceMonitor, ReceiveDoesNotWait)
{
    std::unique_ptr<udev::DeviceMonitor> monitor = udev::openDeviceMonitor();
    if (!monitor)
        GTEST_SKIP() << "no netlink socket here";
    udev::DeviceEvent event;
    for (int i = 0; i < 1000 && monitor->receive(event); ++i) {
    }
}
