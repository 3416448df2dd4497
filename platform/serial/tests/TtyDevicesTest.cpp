#include "platform/serial/TtyDevices.h"

#include <gtest/gtest.h>

using namespace korr::platform;

// Whatever this machine has, the udev query lists only devices with a node
// below /dev and leaves out the virtual consoles and pseudo terminals, which
// have no parent device.
TEST(TtyDevices, ListsOnlyTtysWithAParentDevice)
{
    std::vector<TtyDevice> devices;
    ASSERT_EQ(listTtyDevices(devices), TtyListResult::Ok);
    for (const TtyDevice& d : devices) {
        EXPECT_EQ(d.path.rfind("/dev/", 0), 0u) << d.path;
        EXPECT_FALSE(d.name.empty());
        EXPECT_NE(d.name, "tty");
        EXPECT_NE(d.name, "tty0");
        EXPECT_NE(d.name, "ptmx");
        EXPECT_NE(d.name, "console");
    }
}
