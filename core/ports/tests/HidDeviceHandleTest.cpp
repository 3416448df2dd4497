/*
 * Drives HidDeviceHandle against a fake HID backend through opening, reading, writing, reading
 * strings and closing. The fixture supplies one device and a closed handle; a test opens the
 * handle, queues input or sets a fault on the device, and checks both the result code and what the
 * backend recorded. Several tests turn on the pending read: a read that times out stays under way,
 * and a later read call finishes it.
 */
#include "core/ports/HidDeviceHandle.h"

#include "core/ports/HidDeviceEnumerator.h"
#include "platform/hid/testsupport/FakeBackend.h"

#include <gtest/gtest.h>

using korr::HidDeviceHandle;
using korr::String;
using namespace korr::platform::hid::fake;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The device has four input and three output data bytes. Report lengths count the id byte in front
// as well, so the handle sees 5 and 4.
class HidDeviceHandleTest : public ::testing::Test
{
protected:
    HidDeviceHandleTest()
        : device(fake.add("/dev/hidraw0", korr::kOwnUsbVendorId, 6, plainDescriptor(4, 3)))
    {}

    // Has to stay declared before device, whose reference comes from fake.add in the constructor.
    FakeBackend fake;
    FakeDevice& device;
    HidDeviceHandle handle;
    // One whole input report. The 0xEE filler shows whether a read has written to it.
    Bytes buffer = Bytes(5, 0xEE);
};

} // namespace

TEST_F(HidDeviceHandleTest, OpenReadsReportLengthsAndSizesTheInputQueue)
{
    device.inputBufferLimit = 150;
    ASSERT_EQ(handle.openOverlapped(String("/dev/hidraw0")), HidDeviceHandle::Success);
    EXPECT_TRUE(handle.isOpen());
    EXPECT_EQ(handle.inputReportLength(), 5u);
    EXPECT_EQ(handle.outputReportLength(), 4u);
    // 512 first, then 200 downwards until the driver takes one.
    ASSERT_GE(fake.bufferRequests.size(), 3u);
    EXPECT_EQ(fake.bufferRequests[0], 512u);
    EXPECT_EQ(fake.bufferRequests[1], 200u);
    // The count goes down in steps of one, so a limit of 150 is met after 512 and then 200, 199
    // and so on to 150.
    EXPECT_EQ(fake.bufferRequests.back(), 150u);
    EXPECT_EQ(handle.inputBufferCount(), 150u);
}

TEST_F(HidDeviceHandleTest, DriverThatTakesNoCountKeepsItsOwn)
{
    device.inputBufferLimit = 0;
    device.driverBufferCount = 32;
    ASSERT_EQ(handle.open(String("/dev/hidraw0")), HidDeviceHandle::Success);
    // One try with 512 and then 200 down to 1 make 201 requests. With all of them refused, the
    // handle reports the driver's own count of 32 and the open still succeeds.
    EXPECT_EQ(fake.bufferRequests.size(), 201u);
    EXPECT_EQ(fake.bufferRequests.back(), 1u);
    EXPECT_EQ(handle.inputBufferCount(), 32u);
}

TEST_F(HidDeviceHandleTest, OperationsOnAClosedHandle)
{
    const Bytes report(4, 0);
    EXPECT_EQ(handle.write(report.data()), HidDeviceHandle::NotOpen);
    EXPECT_EQ(handle.read(buffer.data(), 10), HidDeviceHandle::NotOpen);
    EXPECT_EQ(handle.close(), HidDeviceHandle::NotOpen);
    EXPECT_FALSE(handle.flush());
    EXPECT_EQ(handle.productString(), L"");
    EXPECT_EQ(fake.openCount(), 0);

    EXPECT_EQ(handle.open(String("/dev/missing")), HidDeviceHandle::OpenFailed);
    korr::HidDeviceEnumerator none(0x9999, 1);
    // The enumerator matches nothing and was never advanced, so it has no current device to open.
    EXPECT_EQ(handle.openCurrent(none), HidDeviceHandle::OpenFailed);
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(HidDeviceHandleTest, TimedOutReadResumesForTheSameReport)
{
    ASSERT_EQ(handle.openOverlapped(String("/dev/hidraw0")), HidDeviceHandle::Success);
    EXPECT_EQ(handle.read(buffer.data(), 5), HidDeviceHandle::TimedOut);
    // The read stays under way after the time-out, and the next call waits for that same read
    // instead of starting another.
    EXPECT_TRUE(handle.readPending());
    EXPECT_EQ(buffer, Bytes(5, 0xEE)); // nothing copied on a time-out

    device.input.push_back({1, 2, 3, 4});
    EXPECT_EQ(handle.read(buffer.data(), 5), HidDeviceHandle::Success);
    // The report has id 0, which takes the first byte, so the four data bytes start at index 1.
    EXPECT_EQ(buffer, (Bytes{0, 1, 2, 3, 4}));
    EXPECT_FALSE(handle.readPending());

    // A report already waiting is taken without a wait.
    device.input.push_back({9});
    EXPECT_EQ(handle.read(buffer.data(), 0), HidDeviceHandle::Success);
    // A short report is filled up with zeros, so nothing of the previous report {1, 2, 3, 4} stays
    // in the buffer.
    EXPECT_EQ(buffer, (Bytes{0, 9, 0, 0, 0}));
}

TEST_F(HidDeviceHandleTest, FailedWaitGivesUpTheRead)
{
    ASSERT_EQ(handle.openOverlapped(String("/dev/hidraw0")), HidDeviceHandle::Success);
    device.readWaitFails = true;
    EXPECT_EQ(handle.read(buffer.data(), 5), HidDeviceHandle::IoError);
    // Unlike a time-out, a failed wait leaves no read to resume.
    EXPECT_FALSE(handle.readPending());
}

// A write that times out gives up the write alone: the read that was waiting
// still gets the report that arrives next.
TEST_F(HidDeviceHandleTest, WriteTimeOutKeepsThePendingRead)
{
    ASSERT_EQ(handle.openOverlapped(String("/dev/hidraw0")), HidDeviceHandle::Success);
    EXPECT_EQ(handle.read(buffer.data(), 5), HidDeviceHandle::TimedOut);

    device.writeMode = FakeDevice::WriteMode::Stall;
    const Bytes report = {0, 0x10, 0x20, 0x30};
    EXPECT_EQ(handle.write(report.data()), HidDeviceHandle::TimedOut);
    EXPECT_TRUE(handle.readPending());

    device.input.push_back({5, 6, 7, 8});
    EXPECT_EQ(handle.read(buffer.data(), 5), HidDeviceHandle::Success);
    EXPECT_EQ(buffer, (Bytes{0, 5, 6, 7, 8}));
}

TEST_F(HidDeviceHandleTest, WritesSendExactlyOneOutputReport)
{
    ASSERT_EQ(handle.openOverlapped(String("/dev/hidraw0")), HidDeviceHandle::Success);
    const Bytes report = {0, 0x10, 0x20, 0x30, 0x99}; // the fifth byte is not part of it
    // write takes no length: it sends outputReportLength bytes, here 4, so the caller's buffer
    // must hold at least that many.
    EXPECT_EQ(handle.write(report.data()), HidDeviceHandle::Success);
    ASSERT_EQ(device.written.size(), 1u);
    EXPECT_EQ(device.written[0], (Bytes{0, 0x10, 0x20, 0x30}));

    device.writeMode = FakeDevice::WriteMode::Fail;
    EXPECT_EQ(handle.write(report.data()), HidDeviceHandle::IoError);
}

TEST_F(HidDeviceHandleTest, StringsAreCutToTheDriverBuffers)
{
    device.product = std::wstring(200, L'p');
    device.serial = L"SN-0042";
    ASSERT_EQ(handle.open(String("/dev/hidraw0")), HidDeviceHandle::Success);
    // A product name of 200 characters comes back as its first 126, without an error.
    EXPECT_EQ(handle.productString(), std::wstring(126, L'p'));
    EXPECT_EQ(handle.serialNumberString(), L"SN-0042");
}

TEST_F(HidDeviceHandleTest, ReopeningClosesThePreviousDevice)
{
    fake.add("/dev/hidraw1", korr::kOwnUsbVendorId, 6, plainDescriptor(8, 8));
    ASSERT_EQ(handle.open(String("/dev/hidraw0")), HidDeviceHandle::Success);
    ASSERT_EQ(handle.open(String("/dev/hidraw1")), HidDeviceHandle::Success);
    // The second open has closed the first device by itself. The input length is now 9, from the
    // new device's eight data bytes plus the id.
    EXPECT_EQ(fake.openCount(), 1);
    EXPECT_EQ(handle.inputReportLength(), 9u);
    EXPECT_EQ(handle.close(), HidDeviceHandle::Success);
    EXPECT_EQ(fake.openCount(), 0);
}

TEST_F(HidDeviceHandleTest, OwnDevicesAreThoseOfTheMakersVendorAndProductSix)
{
    // Near misses on either side: the own vendor with product 7, then another vendor with product
    // 6. Both ids have to match.
    fake.add("/dev/hidraw1", korr::kOwnUsbVendorId, 7, plainDescriptor(8, 8));
    fake.add("/dev/hidraw2", 0x0403, 6, plainDescriptor(8, 8));
    fake.add("/dev/hidraw3", korr::kOwnUsbVendorId, 6, plainDescriptor(8, 8));
    EXPECT_EQ(HidDeviceHandle::listOwnDevicePaths(),
              (std::vector<String>{String("/dev/hidraw0"), String("/dev/hidraw3")}));

    korr::HidDeviceEnumerator devices(korr::kOwnUsbVendorId, 6);
    ASSERT_TRUE(devices.next());
    // The second step moves to the second match, so the handle opens a device other than the first
    // in the list.
    ASSERT_TRUE(devices.next());
    EXPECT_EQ(handle.openCurrentOverlapped(devices), HidDeviceHandle::Success);
}
