/*
 * Tests HidPort, which turns a byte stream into fixed HID reports and back, against a fake HID
 * backend. Writes are cut into reports and padded; reads join reports and hold back what the
 * caller did not ask for. Bytes can therefore wait in two places, in the port and in the device's
 * queue, and purge and the waits have to empty both. A status table covers the failures, and a
 * recording sink shows what a wait drops.
 */
#include "core/ports/HidPort.h"

#include "core/ports/testsupport/PortTestSupport.h"
#include "platform/hid/testsupport/FakeBackend.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using korr::HidPort;
using korr::PortCanRunCheckerAlways;
using korr::platform::hid::fake::FakeBackend;
using korr::platform::hid::fake::FakeDevice;
using korr::platform::hid::fake::plainDescriptor;

namespace {

// A plain literal ends at its first zero byte, so callers with zeros inside pass a std::string
// built with an explicit length.
std::vector<std::uint8_t> bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

class HidPortTest : public ::testing::Test
{
protected:
    // Reports of eight data bytes each way; with the id byte in front, nine bytes go out per
    // write.
    HidPortTest() : device(fake.add("/dev/hidraw0", 0x1B5E, 6, plainDescriptor(8, 8)))
    {
        port = new HidPort;
    }

    FakeBackend fake;
    FakeDevice& device;
    korr::RefCountedGuardedPtr<HidPort> port;
    PortCanRunCheckerAlways always;
};

} // namespace

TEST_F(HidPortTest, ReportsCarryIdZeroAndLengthMinusOneBytes)
{
    ASSERT_EQ(port->open("/dev/hidraw0"), 0u);
    ASSERT_EQ(port->write(bytes("0123456789")), 0u);
    ASSERT_EQ(device.written.size(), 2u);
    // Ten bytes fill one report and put two in the next, which is padded with six zeros. The
    // literal is split after the zero because "\001" would otherwise be read as a single octal
    // escape.
    EXPECT_EQ(device.written[0], bytes(std::string("\0"
                                                   "01234567",
                                                   9)));
    EXPECT_EQ(device.written[1], bytes(std::string("\0"
                                                   "89\0\0\0\0\0\0",
                                                   9)));

    device.input = {bytes("abcdefgh"), bytes("ijklmnop")};
    std::vector<std::uint8_t> got;
    // Ten bytes need both reports: eight from the first and two from the second, which leaves
    // "klmnop" in the port.
    EXPECT_EQ(port->readExact(got, 10, always), 0u);
    EXPECT_EQ(got, bytes("abcdefghij"));
    // The rest of the last report waits for the next read.
    EXPECT_EQ(port->bytesPending(), 6u);
    got.clear();
    EXPECT_EQ(port->readExact(got, 6, always), 0u);
    EXPECT_EQ(got, bytes("klmnop"));
}

TEST_F(HidPortTest, StatusBitsOfEachCondition)
{
    // All rows use the same port and device. The loop closes the port and clears the input before
    // each row, and rows that set a fault mode undo it themselves.
    struct Case
    {
        const char* condition;
        std::function<unsigned()> run;
        unsigned status;
    } cases[] = {
        {"device missing", [&] { return port->open("/dev/hidraw9"); }, korr::ErrorFailed},
        {"not open",
         [&] {
             std::size_t n = 0;
             // Relies on the loop having closed the port just before the row runs.
             return port->write("x", 1, n);
         },
         korr::ErrorNotOpen},
        {"time-out",
         [&] {
             EXPECT_EQ(port->open("/dev/hidraw0"), 0u);
             char b[4];
             std::size_t n = 0;
             return port->read(b, 4, n, always);
         },
         korr::ErrorTimeout},
        {"partial read",
         [&] {
             EXPECT_EQ(port->open("/dev/hidraw0"), 0u);
             device.input = {bytes("abcdefgh")};
             char b[12];
             std::size_t n = 0;
             // One report gives eight of the twelve bytes, then the wait runs out: both bits are
             // set and n still tells how many bytes are valid.
             const unsigned s = port->read(b, 12, n, always);
             EXPECT_EQ(n, 8u);
             return s;
         },
         korr::ErrorTimeout | korr::ErrorPartial},
        {"a read stopped by the checker is partial",
         [&] {
             EXPECT_EQ(port->open("/dev/hidraw0"), 0u);
             device.input = {bytes("abcdefgh")};
             korr::testing::CountdownChecker checker(1);
             char b[12];
             std::size_t n = 0;
             // A stop by the checker gives the partial bit alone, so the caller can tell it from a
             // line that went quiet.
             return port->read(b, 12, n, checker);
         },
         korr::ErrorPartial},
        {"device fails",
         [&] {
             EXPECT_EQ(port->open("/dev/hidraw0"), 0u);
             device.readWaitFails = true;
             char b[4];
             std::size_t n = 0;
             const unsigned s = port->read(b, 4, n, always);
             device.readWaitFails = false;
             return s;
         },
         korr::ErrorFailed},
        {"write refused",
         [&] {
             EXPECT_EQ(port->open("/dev/hidraw0"), 0u);
             device.writeMode = FakeDevice::WriteMode::Fail;
             std::size_t n = 0;
             const unsigned s = port->write("0123456789", 10, n);
             device.writeMode = FakeDevice::WriteMode::Accept;
             return s;
         },
         korr::ErrorFailed},
        {"write not taken in time",
         [&] {
             EXPECT_EQ(port->open("/dev/hidraw0"), 0u);
             device.writeMode = FakeDevice::WriteMode::Stall;
             std::size_t n = 0;
             // A stalled write ends as a plain failure: unlike a read, it has no time-out bit.
             const unsigned s = port->write("abc", 3, n);
             device.writeMode = FakeDevice::WriteMode::Accept;
             return s;
         },
         korr::ErrorFailed},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.condition);
        port->close();
        device.input.clear();
        EXPECT_EQ(c.run(), c.status);
    }
}

TEST_F(HidPortTest, PurgeDropsHeldBytesAndQueuedReports)
{
    ASSERT_EQ(port->open("/dev/hidraw0"), 0u);
    device.input = {bytes("abcdefgh")};
    char b[2];
    std::size_t n = 0;
    // Takes two bytes of an eight-byte report, which leaves six held in the port.
    ASSERT_EQ(port->read(b, 2, n, always), 0u);
    EXPECT_EQ(port->bytesPending(), 6u);
    // Now both places are filled, six bytes in the port and two reports in the device, and purge
    // has to clear both.
    device.input = {bytes("11111111"), bytes("22222222")};
    EXPECT_EQ(port->purge(), 0u);
    EXPECT_EQ(port->bytesPending(), 0u);
    EXPECT_TRUE(device.input.empty());
    // Purging must leave the port's own time-out as it was.
    EXPECT_EQ(port->timeout(), HidPort::kDefaultTimeoutMs);
}

namespace {

// Lets one report arrive once the wait has purged, then keeps saying yes.
class ArrivingChecker : public korr::PortCanRunChecker
{
public:
    explicit ArrivingChecker(std::function<void()> arrive) : arrive_(std::move(arrive)) {}
    bool canRun() override
    {
        // The exchange empties arrive_ before the callback runs, so it runs once however often
        // canRun is asked.
        if (arrive_)
            std::exchange(arrive_, nullptr)();
        return true;
    }

private:
    std::function<void()> arrive_;
};

} // namespace

TEST_F(HidPortTest, WaitDropsInputAndRecordsItOnTheGivenChannel)
{
    ASSERT_EQ(port->open("/dev/hidraw0"), 0u);
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    port->setMonitor(sink);
    device.input = {bytes("stale...")};
    // The new report arrives on the first canRun, after wait has dropped the stale one. That is
    // why the sink gets one record, "abcdefgh", and none for "stale...".
    ArrivingChecker checker([this] { device.input = {bytes("abcdefgh")}; });
    port->wait(12, 30, checker);
    EXPECT_TRUE(device.input.empty());
    EXPECT_EQ(port->bytesPending(), 0u);
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].payload, "abcdefgh");
    // The first argument of wait comes back as the record's data kind.
    EXPECT_EQ(records[0].info.dataKind, 12);

    // The conditional wait drops only what is waiting, held bytes included.
    device.input = {bytes("abcdefgh")};
    char b[2];
    std::size_t n = 0;
    ASSERT_EQ(port->read(b, 2, n, always), 0u);
    device.input = {bytes("11111111"), bytes("22222222")};
    // Six held bytes and two queued reports are waiting here, and all of them have to go.
    port->waitIfPending(1000, always);
    EXPECT_TRUE(device.input.empty());
    EXPECT_EQ(port->bytesPending(), 0u);
}

TEST_F(HidPortTest, ProductStringComesFromTheDevice)
{
    device.product = L"Pot box [TX]";
    ASSERT_EQ(port->open("/dev/hidraw0"), 0u);
    EXPECT_EQ(port->productString(), "Pot box [TX]");
}

TEST(HidDeviceInfoList, PathsIdentitiesAndStrings)
{
    FakeBackend fake;
    auto& box = fake.add("\\\\?\\hid#vid_1b5e&pid_0006#7&2f&0&0000#{4d1e55b2}", 0x1B5E, 6,
                         plainDescriptor(8, 8));
    box.product = L"Pot box [TX]";
    box.serial = L"00042";
    // This device matches but cannot be opened. It is still listed with its path, while its
    // strings come back empty.
    fake.add("/dev/hidraw3", 0x1B5E, 6, plainDescriptor(8, 8)).openFails = true;
    fake.add("/dev/hidraw4", 0x1B5E, 7, plainDescriptor(8, 8));

    korr::HidDeviceInfoList list(0x1B5E, 6);
    // Before the first next there is no current device, and the path is empty.
    EXPECT_TRUE(list.devicePath().empty());
    ASSERT_TRUE(list.next());
    // The identity is the path without the leading "\\?\hid#" and the trailing "#{...}" part.
    EXPECT_EQ(list.identity(), "vid_1b5e&pid_0006#7&2f&0&0000");
    EXPECT_EQ(list.productString(), "Pot box [TX]");
    EXPECT_EQ(list.serialNumberString(), "00042");
    ASSERT_TRUE(list.next());
    EXPECT_EQ(list.devicePath(), "/dev/hidraw3");
    // A path without that form is its own identity, unchanged.
    EXPECT_EQ(list.identity(), "/dev/hidraw3");
    EXPECT_TRUE(list.productString().empty());
    // The third device has product 7 and is passed over, so the list ends after two.
    EXPECT_FALSE(list.next());
}
