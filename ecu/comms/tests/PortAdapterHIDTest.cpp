#include "ecu/comms/PortAdapterHID.h"
#include "core/ports/PortCanRunChecker.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "core/runtime/settings/Settings.h"
#include "platform/hid/testsupport/FakeBackend.h"

#include <gtest/gtest.h>

using namespace vellora;
using namespace vellora::comms;
using korr::platform::hid::fake::FakeBackend;
using korr::platform::hid::fake::FakeDevice;
using korr::platform::hid::fake::plainDescriptor;

namespace hidadaptertest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kMaker = PortAdapterHID::kSearchVendorId;

TEST(PortAdapterHID, StatusMapping)
{
    const struct
    {
        unsigned device;
        EcuError direction;
        EcuError expected;
    } cases[] = {
        {0, ecuerror::kRx, 0},
        {0x40000000 | 0x1000000, ecuerror::kRx, 0x4000000 | 0x10000000 | 0x2000},
        {0x1000000, ecuerror::kRx, 0x4000000 | 0x2000},
        {0x80000000u | 0x1000000, ecuerror::kRx, 0x4000000 | 0x4000 | 0x2000},
        {0x1 | 0x4 | 0x8 | 0x10 | 0x400 | 0x8000, ecuerror::kTx,
         0x2000000 | 0x1000 | 0x100 | 0x200 | 0x400 | 0x800 | 0x8000},
        {0x800000, ecuerror::kTx, 0x2000000 | 0x1000000},
        {0x10000000, ecuerror::kTx, 2},
        {0x20000000, ecuerror::kTx, 4},
        {0x10000000 | 0x20000000, ecuerror::kRx, 6},
        {0x2000000 | 0x4, ecuerror::kRx, 3},
        {0x4000000, ecuerror::kRx, 3},
        {0x40000000, 0, 0x10000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapHidStatus(c.device, c.direction), c.expected) << std::hex << c.device;
}

class PortAdapterHIDDevices : public ::testing::Test
{
protected:
    FakeDevice& add(const std::string& path, std::uint16_t vendor, const wchar_t* product)
    {
        FakeDevice& d = fake.add(path, vendor, 6, plainDescriptor(8, 8));
        d.product = product;
        return d;
    }

    FakeBackend fake;
    korr::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterHIDDevices, SearchTakesTheFirstOpenMakerDeviceMarkedTX)
{
    add("/dev/hidraw0", 0x1234, L"Other [TX]");                 // another maker
    add("/dev/hidraw1", kMaker, L"Box [TX]").openFails = true; // cannot be opened
    add("/dev/hidraw2", kMaker, L"Logger");                    // not marked
    add("/dev/hidraw3", kMaker, L"ECU link [TX] 2");
    add("/dev/hidraw4", kMaker, L"ECU link [TX] 1");
    PortAdapterHID port{korr::String()};
    EXPECT_EQ(port.open(), 0u);
    EXPECT_EQ(port.path(), "/dev/hidraw3");
    EXPECT_TRUE(port.isPresent());
    EXPECT_EQ(port.close(), 0u);
    EXPECT_FALSE(port.isPresent());
}

TEST_F(PortAdapterHIDDevices, NoMarkedDeviceAnswersInvalidPort)
{
    add("/dev/hidraw0", kMaker, L"Logger");
    add("/dev/hidraw1", 0x1234, L"Other [TX]");
    PortAdapterHID port{korr::String()};
    EXPECT_EQ(port.open(), ecuerror::kInvalidPort);
    EXPECT_FALSE(port.isPresent());
}

TEST_F(PortAdapterHIDDevices, GivenPathIsOpenedAndTrafficForwarded)
{
    FakeDevice& device = add("/dev/hidraw7", 0x1234, L"");
    PortAdapterHID port{korr::String("/dev/hidraw7")};
    EXPECT_STREQ(port.typeName(), "HID");
    EXPECT_EQ(port.portKind(), PortKind::Hid);
    EXPECT_EQ(port.write({1, 2}), 2u); // not open yet
    ASSERT_EQ(port.open(), 0u);
    ASSERT_EQ(port.open(), 0u); // opening again reopens

    auto sink = std::make_shared<korr::testing::RecordingSink>();
    port.setMonitor(sink);
    EXPECT_EQ(port.write({0xC1, 0x23}), 0u);
    ASSERT_EQ(device.written.size(), 1u);
    EXPECT_EQ(device.written[0], (Bytes{0, 0xC1, 0x23, 0, 0, 0, 0, 0, 0}));

    device.input = {{1, 2, 3, 4, 5, 6, 7, 8}};
    Bytes got{0xAA};
    EXPECT_EQ(port.readAppend(got, 4, always), 0u);
    EXPECT_EQ(got, (Bytes{0xAA, 1, 2, 3, 4}));
    std::uint8_t buffer[8] = {};
    std::size_t count = 0;
    // Four bytes kept from the report, then nothing more arrives.
    EXPECT_EQ(port.read(buffer, 6, count, always),
              ecuerror::kRx | ecuerror::kTimeout | ecuerror::kPartialRead);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(port.read(buffer, 1, count, always), ecuerror::kRx | ecuerror::kTimeout);
    EXPECT_EQ(count, 0u);

    port.setMonitorChannel(12);
    EXPECT_EQ(port.write({0x55}), 0u);
    const auto records = sink->records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().info.dataKind, 10);
    EXPECT_EQ(records.back().info.dataKind, 12);

    device.writeMode = FakeDevice::WriteMode::Fail;
    EXPECT_EQ(port.write({0x55}), ecuerror::kTx | ecuerror::kUnspecified);
}

TEST_F(PortAdapterHIDDevices, MissingGivenDeviceFailsToOpen)
{
    PortAdapterHID port{korr::String("/dev/hidraw9")};
    EXPECT_EQ(port.open(), ecuerror::kUnspecified);
    EXPECT_FALSE(port.isPresent());
}

} // namespace hidadaptertest

namespace hidadaptertest {

TEST_F(PortAdapterHIDDevices, FactoryTakesThePathSetting)
{
    add("/dev/hidraw5", 0x1234, L"");
    korr::Settings settings;
    auto searching = HidPortFactory::fromSettings(settings);
    EXPECT_EQ(searching->portKind(), PortKind::Hid);
    std::unique_ptr<Port> none = searching->createPort();
    EXPECT_EQ(none->open(), ecuerror::kInvalidPort); // nothing marked to find

    settings.setValue(korr::String(L"port/hidusb/path"), korr::Variant(korr::String("/dev/hidraw5")));
    std::unique_ptr<Port> port = HidPortFactory::fromSettings(settings)->createPort();
    EXPECT_EQ(port->open(), 0u);
    EXPECT_TRUE(port->isPresent());
}

TEST_F(PortAdapterHIDDevices, WaitDropsWhatArrives)
{
    FakeDevice& device = add("/dev/hidraw6", 0x1234, L"");
    PortAdapterHID port{korr::String("/dev/hidraw6")};
    ASSERT_EQ(port.open(), 0u);
    for (bool onlyIfPending : {false, true}) {
        device.input = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9, 9, 9, 9, 9}};
        port.wait(20, onlyIfPending, always);
        EXPECT_TRUE(device.input.empty()) << onlyIfPending;
        std::uint8_t b = 0;
        std::size_t got = 0;
        EXPECT_EQ(port.read(&b, 1, got, always), ecuerror::kRx | ecuerror::kTimeout);
    }
}

} // namespace hidadaptertest
