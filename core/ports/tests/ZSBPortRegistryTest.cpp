/*
 * Checks how the registry shares ports by name, with a fake bus standing in for the devices. A
 * test asks for ports through acquirePort, then reads the bus records to see whether a device was
 * opened, given new settings or closed. The registry is reached through static calls, so its list
 * outlives a test. The pointers in a test body are released before TearDown runs, which lets the
 * prune there drop the ports they held.
 */
#include "core/ports/ZSBPortRegistry.h"

#include "core/ports/tests/FakeZSBDevice.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using korr::RefCountedGuardedPtr;
using korr::SerialLineSettings;
using korr::ZSBPort;
using korr::ZSBPortRegistry;

namespace {

// Two results differ in nothing but the rate, so the rate identifies which call's settings reached
// the bus.
SerialLineSettings baud(std::uint32_t rate)
{
    SerialLineSettings settings = ZSBPort::defaultSettings();
    settings.baudRate = rate;
    return settings;
}

class ZSBPortRegistryTest : public ::testing::Test
{
protected:
    // Leaves the registry empty for the next test.
    void TearDown() override { ZSBPortRegistry::pruneUnusedPorts(); }

    // A fixture member is destroyed after TearDown, so the bus still exists while the prune closes
    // the remaining ports.
    korr::testing::FakeZSBBus bus;
};

} // namespace

TEST_F(ZSBPortRegistryTest, SecondUserSharesThePortAndUpdatesItsSettings)
{
    int error = -1;
    RefCountedGuardedPtr<ZSBPort> first = ZSBPortRegistry::acquirePort("ZSB1", baud(9600), error);
    ASSERT_TRUE(first);
    EXPECT_EQ(error, 0);
    // Set to a non-zero value again, so that the 0 below must come from the second call.
    error = -1;
    RefCountedGuardedPtr<ZSBPort> second = ZSBPortRegistry::acquirePort("ZSB1", baud(19200), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(second.get(), first.get());
    ASSERT_EQ(bus.opened.size(), 1u);
    EXPECT_EQ(bus.opened[0].settings.baudRate, 9600u);
    // The second call's 19200 arrives as a change to the open device; the one open recorded above
    // stays at 9600.
    ASSERT_EQ(bus.applied.size(), 1u);
    EXPECT_EQ(bus.applied[0].baudRate, 19200u);

    // Without settings a user gets the same port, which keeps its own.
    RefCountedGuardedPtr<ZSBPort> third = ZSBPortRegistry::acquirePort("ZSB1", &error);
    EXPECT_EQ(third.get(), first.get());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(bus.opened.size(), 1u);
}

TEST_F(ZSBPortRegistryTest, PortUnusedByOthersIsClosedOnTheNextCall)
{
    int error = 0;
    RefCountedGuardedPtr<ZSBPort> port = ZSBPortRegistry::acquirePort("ZSB1", baud(9600), error);
    // The guarded pointer watches the port without keeping it alive, so its validity shows when
    // the registry lets go.
    korr::GuardedPtr<ZSBPort> watch = port.guarded();
    port.reset();
    EXPECT_TRUE(watch.isValid()) << "the registry still holds it";
    EXPECT_EQ(bus.closed, 0);

    // Any registry call drops it, even one for another name.
    RefCountedGuardedPtr<ZSBPort> other = ZSBPortRegistry::acquirePort("ZSB2", baud(9600), error);
    EXPECT_FALSE(watch.isValid());
    EXPECT_EQ(bus.closed, 1);

    // The opens are ZSB1, ZSB2 and now ZSB1 again, three in all. Reusing the first port would have
    // left the count at two.
    port = ZSBPortRegistry::acquirePort("ZSB1", baud(9600), error);
    ASSERT_TRUE(port);
    EXPECT_EQ(bus.opened.size(), 3u) << "a new port for the name";
}

TEST_F(ZSBPortRegistryTest, FailedOpenIsReportedAndNotListed)
{
    bus.openStatus = 0x20000000;
    int error = 0;
    EXPECT_FALSE(ZSBPortRegistry::acquirePort("ZSB1", baud(9600), error));
    EXPECT_EQ(error, 0x20000000);
    EXPECT_FALSE(ZSBPortRegistry::acquirePort("ZSB1", &error));
    EXPECT_EQ(error, 0x20000000);

    bus.openStatus = 0;
    RefCountedGuardedPtr<ZSBPort> port = ZSBPortRegistry::acquirePort("ZSB1", &error);
    ASSERT_TRUE(port);
    EXPECT_EQ(error, 0);
    // Failed attempts are recorded too: two failures and this success make three. The last one
    // uses the defaults, so the 9600 of the first failed call has left no trace.
    ASSERT_EQ(bus.opened.size(), 3u);
    EXPECT_EQ(bus.opened[2].settings, ZSBPort::defaultSettings());
}

// A user asking for a listed port that has lost its device gets it reopened,
// or an empty pointer and the status when that fails, never a closed port.
TEST_F(ZSBPortRegistryTest, ClosedPortIsReopenedOrTheFailureReported)
{
    int error = 0;
    // This reference keeps the port in use, so the registry calls below find it listed instead of
    // pruning it.
    RefCountedGuardedPtr<ZSBPort> holder = ZSBPortRegistry::acquirePort("ZSB1", baud(9600), error);
    bus.connected = false;

    bus.openStatus = 0x10000000;
    error = 0;
    EXPECT_FALSE(ZSBPortRegistry::acquirePort("ZSB1", &error));
    EXPECT_EQ(error, 0x10000000);
    EXPECT_FALSE(ZSBPortRegistry::acquirePort("ZSB1"));

    bus.openStatus = 0;
    bus.connected = true;
    // The port is reopened in place: the holder's pointer stays good and its user gets the device
    // back as well.
    RefCountedGuardedPtr<ZSBPort> port = ZSBPortRegistry::acquirePort("ZSB1", &error);
    EXPECT_EQ(port.get(), holder.get());
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(port->isOpen());
}

TEST_F(ZSBPortRegistryTest, NamesAreCaseSensitive)
{
    int error = 0;
    RefCountedGuardedPtr<ZSBPort> upper = ZSBPortRegistry::acquirePort("ZSB1", baud(9600), error);
    RefCountedGuardedPtr<ZSBPort> lower = ZSBPortRegistry::acquirePort("zsb1", baud(9600), error);
    // ZSB10 begins with ZSB1, so comparing just the start of a name would hand out the wrong port.
    RefCountedGuardedPtr<ZSBPort> longer = ZSBPortRegistry::acquirePort("ZSB10", baud(9600), error);
    ASSERT_TRUE(upper && lower && longer);
    EXPECT_NE(upper.get(), lower.get());
    EXPECT_NE(upper.get(), longer.get());
    EXPECT_EQ(bus.opened.size(), 3u);
}

// Users on several threads share, update and let go of ports while the
// registry prunes them; every device opened is closed in the end.
TEST_F(ZSBPortRegistryTest, ThreadsShareAndReleasePorts)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                int error = 0;
                // Threads with an even and an odd t want opposite names in the same round, and
                // each thread switches name every round. The rate cycles through 9600, 19200 and
                // 28800, so shared ports also get their settings changed.
                const char* name = (i + t) % 2 ? "ZSB1" : "ZSB2";
                RefCountedGuardedPtr<ZSBPort> port =
                    ZSBPortRegistry::acquirePort(name, baud(9600 * (1 + i % 3)), error);
                if (port)
                    port->isOpen();
                // The thread still holds its own port here, so the prune runs while ports are in
                // use.
                if (i % 7 == 0)
                    ZSBPortRegistry::pruneUnusedPorts();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // After the joins no thread holds a port, so this prune can close the last ones before the
    // counts are compared.
    ZSBPortRegistry::pruneUnusedPorts();
    EXPECT_EQ(bus.closed, static_cast<int>(bus.opened.size()));
}
