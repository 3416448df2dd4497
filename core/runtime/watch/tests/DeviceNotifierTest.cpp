/*
 * Checks how DeviceNotifier turns device events into signals, using a fake monitor everywhere
 * except in the last test. The fixture loads events into the shared queue `pending`, the notifier
 * draws them out through FakeMonitor::receive, and Recorder writes each signal as a line of text.
 * Tests compare those lines in order, so the sequence of signals within one event is checked as
 * well as their presence. The fake comes in through a factory hook that create() consults, so a
 * test must call create() before it pumps events.
 */
#include "core/runtime/watch/DeviceNotifier.h"

#include "platform/udev/DeviceMonitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace udev = korr::platform::udev;
using korr::DeviceNotifier;
using korr::UsbDeviceData;
using udev::DeviceAction;
using udev::DeviceEvent;
using udev::DeviceKind;

// The ids are hexadecimal without a prefix: "403/6001/600" gives vendor 0x0403 and product 0x6001.
// The third field is not compared, yet it must be well formed, so "403/6001/" and "403/6001/60000"
// are refused. The sign, space and "0x" rows refuse forms that a lenient number parser such as
// strtol would accept.
TEST(DeviceNotifier, UsbIdsFromTheKernelProductText)
{
    const struct
    {
        const char* product;
        bool valid;
        // Rows for refused texts leave both ids at zero, since they are compared only when `valid`
        // is true.
        std::uint16_t vendor = 0;
        std::uint16_t productId = 0;
    } cases[] = {
        {"403/6001/600", true, 0x0403, 0x6001},
        {"0403/6001/0600", true, 0x0403, 0x6001},
        {"ffff/FFFF/ffff", true, 0xFFFF, 0xFFFF},
        {"0/0/0", true, 0, 0},
        {"1b4f/9206/1", true, 0x1B4F, 0x9206},
        {"10403/6001/600", false}, // more than 16 bits
        {"403/60010/600", false},
        {"403/6001/60000", false},
        {"403/6001", false},
        {"403/6001/", false},
        {"/6001/600", false},
        {"403//600", false},
        {"403/6001/600/1", false},
        {"403/6g01/600", false},
        {"-403/6001/600", false},
        {" 403/6001/600", false},
        {"0x403/6001/600", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        const auto usb = korr::usbDeviceFromProduct(c.product, "1-1.2");
        // ASSERT rather than EXPECT: a mismatch leaves the test here, before an empty optional
        // could be dereferenced below.
        ASSERT_EQ(usb.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(usb->vendorId, c.vendor);
            EXPECT_EQ(usb->productId, c.productId);
            EXPECT_EQ(usb->instance, "1-1.2");
        }
    }
}

namespace {

// Events that the fake monitor hands out, one per receive.
std::deque<DeviceEvent> pending;

// Holds no events itself. The notifier gets its monitor from the factory, so the tests have no
// pointer to it and feed it through the namespace-level queue; a monitor made by a second create()
// reads the same queue.
class FakeMonitor final : public udev::DeviceMonitor
{
public:
    bool receive(DeviceEvent& event) override
    {
        if (pending.empty())
            return false;
        event = pending.front();
        pending.pop_front();
        return true;
    }
};

// The defaults describe a device without a node, whose number is 0.
DeviceEvent event(DeviceAction action, DeviceKind kind, std::string sysName,
                  std::string devNode = {}, std::uint64_t devNum = 0)
{
    DeviceEvent e;
    e.action = action;
    e.kind = kind;
    e.sysName = std::move(sysName);
    e.devNode = std::move(devNode);
    e.devNum = devNum;
    return e;
}

// The product text is passed on unparsed, so the notifier's own parsing is exercised. With an
// empty serial, the sysName "1-1.2" is expected as the instance instead.
DeviceEvent usbDevice(DeviceAction action, const char* product, const char* serial)
{
    DeviceEvent e = event(action, DeviceKind::UsbDevice, "1-1.2", "/dev/bus/usb/001/007");
    e.usbProduct = product;
    e.serial = serial;
    return e;
}

// Records every signal of a notifier in order.
class Recorder
{
public:
    // The slots capture `this`, so the recorder must stay at one address for as long as the
    // notifier may emit.
    explicit Recorder(DeviceNotifier& n)
    {
        n.nodesChanged.connect([this] { log.push_back("nodes"); });
        n.arrived.connect([this] { log.push_back("arrived"); });
        n.removePending.connect([this] { log.push_back("pending"); });
        n.usbArrived.connect([this](const UsbDeviceData& d) { log.push_back("usb+ " + text(d)); });
        n.usbRemoved.connect([this](const UsbDeviceData& d) { log.push_back("usb- " + text(d)); });
        n.soundChanged.connect([this] { log.push_back("sound"); });
        n.volumeArrived.connect(
            [this](const korr::String& node) { log.push_back("volume+ " + node.toStdString()); });
        n.volumeRemoved.connect(
            [this](const korr::String& node) { log.push_back("volume- " + node.toStdString()); });
        // Tests expect -1 here for removals announced without a handle, and the registered
        // descriptor for a handle's own device.
        n.removed->connect(
            [this](std::intptr_t handle) { log.push_back("removed " + std::to_string(handle)); });
    }

    // Leaves the log empty, so each comparison covers only the signals since the previous one.
    std::vector<std::string> take() { return std::exchange(log, {}); }

private:
    static std::string text(const UsbDeviceData& d)
    {
        // The text needs 11 bytes: two ids of four digits, a colon, a space and the terminator.
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04X:%04X ", d.vendorId, d.productId);
        return ids + d.instance.toStdString();
    }

    std::vector<std::string> log;
};

class DeviceNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pending.clear();
        // The notifier member is already constructed by now; the hook still takes effect because
        // tests call create() later.
        factory_.emplace([] { return std::make_unique<FakeMonitor>(); });
    }
    void TearDown() override
    {
        factory_.reset();
        pending.clear();
    }
    std::optional<udev::DeviceMonitorFactoryHook::Scope> factory_;

    // Runs every pending event; the log of what was emitted.
    std::vector<std::string> pump(std::initializer_list<DeviceEvent> events)
    {
        // Replaces whatever was queued before, so events never carry over from one pump to the
        // next.
        pending.assign(events);
        while (notifier.pumpMessages()) {
        }
        return recorder.take();
    }

    DeviceNotifier notifier;
    // Must be declared after `notifier`, since members are initialized in order and this one
    // connects to its signals.
    Recorder recorder{notifier};
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(DeviceNotifierTest, UsbDevicesAreReportedOnlyToAllInterfaceRegistrations)
{
    EXPECT_FALSE(notifier.registerNotifyAllInterfaces()) << "not created yet";
    notifier.create();

    // The same event is pumped again after registering; only then do the "usb+" and "arrived"
    // lines join "nodes".
    EXPECT_EQ(pump({usbDevice(DeviceAction::Add, "403/6001/600", "A600XYZ")}), Log{"nodes"});

    ASSERT_TRUE(notifier.registerNotifyAllInterfaces());
    ASSERT_TRUE(notifier.registerNotifyAllInterfaces()) << "a second call keeps the first";
    EXPECT_EQ(pump({usbDevice(DeviceAction::Add, "403/6001/600", "A600XYZ")}),
              (Log{"nodes", "usb+ 0403:6001 A600XYZ", "arrived"}));
    // Without a serial number the bus position names the device.
    EXPECT_EQ(pump({usbDevice(DeviceAction::Remove, "403/6001/600", "")}),
              (Log{"nodes", "usb- 0403:6001 1-1.2", "removed -1"}));
    // A product text of another form gives no USB signal.
    EXPECT_EQ(pump({usbDevice(DeviceAction::Add, "403/6001", "")}), (Log{"nodes", "arrived"}));
    // Sound cards (where MIDI ports appear) come and go.
    EXPECT_EQ(pump({event(DeviceAction::Add, DeviceKind::Sound, "card1")}),
              (Log{"nodes", "sound", "arrived"}));
    // Other devices arrive as interfaces too; other actions are not reported.
    EXPECT_EQ(pump({event(DeviceAction::Add, DeviceKind::Other, "1-1.2:1.0"),
                    event(DeviceAction::Other, DeviceKind::UsbDevice, "1-1.2")}),
              (Log{"nodes", "arrived"}));
}

// Nothing is registered here: volumes and ports still give "arrived" or "removed -1", while the
// removal of another kind of device gives only "nodes".
TEST_F(DeviceNotifierTest, VolumesAndPortsAreAnnouncedToEveryone)
{
    notifier.create();
    EXPECT_EQ(pump({event(DeviceAction::Add, DeviceKind::Volume, "sdb1", "/dev/sdb1")}),
              (Log{"nodes", "volume+ /dev/sdb1", "arrived"}));
    EXPECT_EQ(pump({event(DeviceAction::Remove, DeviceKind::Volume, "sdb1", "/dev/sdb1")}),
              (Log{"nodes", "volume- /dev/sdb1", "removed -1"}));
    EXPECT_EQ(pump({event(DeviceAction::Add, DeviceKind::Port, "ttyUSB0", "/dev/ttyUSB0"),
                    event(DeviceAction::Remove, DeviceKind::Port, "ttyUSB0", "/dev/ttyUSB0")}),
              (Log{"nodes", "arrived", "nodes", "removed -1"}));
    EXPECT_EQ(pump({event(DeviceAction::Remove, DeviceKind::Other, "input7")}), Log{"nodes"});
}

// Uses /dev/null as a device that can be opened without special hardware and has a device number
// to match.
TEST_F(DeviceNotifierTest, RemovalOfTheRegisteredDevice)
{
    std::FILE* device = std::fopen("/dev/null", "r");
    ASSERT_NE(device, nullptr);
    const int descriptor = fileno(device);
    std::uint64_t devNum = 0;
    ASSERT_TRUE(udev::deviceNumberOf(descriptor, devNum));

    EXPECT_FALSE(notifier.registerNotifyHandle(descriptor)) << "not created yet";
    notifier.create();
    EXPECT_FALSE(notifier.registerNotifyHandle(-1));
    ASSERT_TRUE(notifier.registerNotifyHandle(descriptor));

    // Matching goes by device number: the first event carries the descriptor's own and gives
    // "removed", while the next number and 0 give only "nodes".
    EXPECT_EQ(pump({event(DeviceAction::Remove, DeviceKind::Other, "null", "/dev/null", devNum),
                    event(DeviceAction::Remove, DeviceKind::Other, "zero", "/dev/zero", devNum + 1),
                    event(DeviceAction::Remove, DeviceKind::Other, "card0", "", 0)}),
              (Log{"nodes", "removed " + std::to_string(descriptor), "nodes", "nodes"}));
    // A registered port is announced to everyone as well.
    EXPECT_EQ(pump({event(DeviceAction::Remove, DeviceKind::Port, "null", "/dev/null", devNum)}),
              (Log{"nodes", "removed -1", "removed " + std::to_string(descriptor)}));
    std::fclose(device);
}

TEST_F(DeviceNotifierTest, CreateStartsAfreshAndWithoutAMonitorNothingIsReported)
{
    notifier.create();
    ASSERT_TRUE(notifier.registerNotifyAllInterfaces());
    notifier.create();
    EXPECT_EQ(pump({usbDevice(DeviceAction::Add, "403/6001/600", "A")}), Log{"nodes"})
        << "the registration went with the old monitor";

    // Overrides the fixture's factory until the test ends, so the next create() is handed a null
    // monitor.
    const udev::DeviceMonitorFactoryHook::Scope noMonitor(
        [] { return std::unique_ptr<udev::DeviceMonitor>(); });
    notifier.create();
    EXPECT_TRUE(notifier.isCreated());
    EXPECT_TRUE(notifier.registerNotifyAllInterfaces());
    // The event stays unread in the queue: without a monitor, pumping returns false although
    // something is waiting.
    pending.assign({usbDevice(DeviceAction::Add, "403/6001/600", "A")});
    EXPECT_FALSE(notifier.pumpMessages());
    EXPECT_TRUE(recorder.take().empty());
}

// Whatever this machine allows, the system's own monitor opens or not without
// failing, and pumping never blocks.
TEST(DeviceNotifier, SystemMonitorNeverBlocks)
{
    // Outside the fixture, so no fake factory is installed and create() uses the system's monitor.
    DeviceNotifier notifier;
    notifier.create();
    EXPECT_TRUE(notifier.registerNotifyAllInterfaces());
    // The bound ends the loop even if the machine keeps producing events.
    for (int i = 0; i < 1000 && notifier.pumpMessages(); ++i) {
    }
}
