#include "core/ports/ZSBPort.h"
#include "core/ports/ZSBDevice.h"
#include "core/ports/tests/FakeZSBDevice.h"

#include <gtest/gtest.h>

using korr::ZSBPort;
using korr::testing::FakeZSBBus;

TEST(ZSBPort, OpensReopensAndAppliesChangedSettings)
{
    FakeZSBBus bus;
    korr::RefCountedGuardedPtr<ZSBPort> port(new ZSBPort);
    EXPECT_FALSE(port->isOpen());
    ASSERT_EQ(port->open("ZSB1"), 0);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->name(), "ZSB1");
    ASSERT_EQ(bus.opened.size(), 1u);
    EXPECT_EQ(bus.opened[0].name, "ZSB1");
    EXPECT_EQ(bus.opened[0].settings.baudRate, 38400u);

    // Equal settings are not applied again; different ones are.
    port->setSettings(ZSBPort::defaultSettings());
    EXPECT_TRUE(bus.applied.empty());
    korr::SerialLineSettings fast = ZSBPort::defaultSettings();
    fast.baudRate = 115200;
    port->setSettings(fast);
    ASSERT_EQ(bus.applied.size(), 1u);
    EXPECT_EQ(bus.applied[0].baudRate, 115200u);

    bus.connected = false;
    EXPECT_FALSE(port->isOpen());
    bus.connected = true;
    ASSERT_EQ(port->reopen(), 0);
    ASSERT_EQ(bus.opened.size(), 2u);
    EXPECT_EQ(bus.opened[1].name, "ZSB1");
    EXPECT_EQ(bus.opened[1].settings.baudRate, 115200u);
    EXPECT_EQ(bus.closed, 1);
    port.reset();
    EXPECT_EQ(bus.closed, 2);
}

TEST(ZSBPort, FailedOpenLeavesThePortClosed)
{
    FakeZSBBus bus;
    bus.openStatus = 0x20000000;
    ZSBPort port;
    EXPECT_EQ(port.open("ZSB1"), 0x20000000);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.name(), "ZSB1");

    // Settings of a closed port are kept for its next open.
    korr::SerialLineSettings slow = ZSBPort::defaultSettings();
    slow.baudRate = 9600;
    port.setSettings(slow);
    EXPECT_TRUE(bus.applied.empty());
    bus.openStatus = 0;
    ASSERT_EQ(port.reopen(), 0);
    EXPECT_EQ(bus.opened.back().settings.baudRate, 9600u);
}

TEST(ZSBPort, WithoutADriverNothingOpens)
{
    korr::setZSBDeviceFactory({});
    ZSBPort port;
    EXPECT_EQ(port.open("ZSB1"), korr::kZSBStatusNotOpen);
    EXPECT_FALSE(port.isOpen());
}
