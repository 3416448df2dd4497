/*
 * Tests the port, the bus driver below it and the rotary encoders on the same box. The first group
 * runs the port on a fake bus whose fields set the device's behaviour and record what reached it.
 * The others run the real driver on a fake HID device: reports queued in box.input are read by a
 * bus thread and end up in the port or in an encoder callback, while box.written holds what was
 * sent. The HID fake is created first, then its locking wrapper, then the port, so that the port
 * goes away before the layers it uses.
 */
#include "core/ports/ZSBPort.h"
#include "core/ports/HidDeviceHandle.h"
#include "core/ports/SerialSettings.h"
#include "core/ports/ZSBDevice.h"
#include "core/ports/ZSBRotaryEncoder.h"
#include "core/ports/tests/FakeZSBDevice.h"
#include "core/ports/testsupport/LockedHidBackend.h"
#include "core/ports/testsupport/PortTestSupport.h"

#include <chrono>
#include <functional>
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
    // The settings match those used for the open, so the device is left alone.
    EXPECT_TRUE(bus.applied.empty());
    korr::SerialLineSettings fast = ZSBPort::defaultSettings();
    fast.baudRate = 115200;
    port->setSettings(fast);
    ASSERT_EQ(bus.applied.size(), 1u);
    EXPECT_EQ(bus.applied[0].baudRate, 115200u);

    // The port itself was not closed; isOpen also follows the state of the device.
    bus.connected = false;
    EXPECT_FALSE(port->isOpen());
    bus.connected = true;
    ASSERT_EQ(port->reopen(), 0);
    ASSERT_EQ(bus.opened.size(), 2u);
    EXPECT_EQ(bus.opened[1].name, "ZSB1");
    EXPECT_EQ(bus.opened[1].settings.baudRate, 115200u);
    // Reopening closes the old device before the test lets go of the port. It reuses the stored
    // name and the latest settings, 115200 and not the rate of the first open.
    EXPECT_EQ(bus.closed, 1);
    // Dropping the last reference destroys the port, which closes the second device.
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
    // The name is kept although the open failed, and the reopen below relies on it.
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

// The cases share one bus and run in order, so openStatus, failing and writeLimit are put back
// inside the case that changes them. Otherwise the following cases would start with a broken
// device.
TEST(ZSBPort, StatusBitsOfEachCondition)
{
    FakeZSBBus bus;
    korr::PortCanRunCheckerAlways always;
    struct Case
    {
        const char* condition;
        std::function<unsigned(ZSBPort&)> run;
        unsigned status;
    } cases[] = {
        {"device missing",
         [&](ZSBPort& p) {
             bus.openStatus = korr::kZSBStatusNotOpen;
             const int s = p.open("gone");
             bus.openStatus = 0;
             // The status comes back as an int but holds bits, so it is compared as unsigned.
             return static_cast<unsigned>(s);
         },
         korr::ErrorNotOpen},
        {"not open",
         [](ZSBPort& p) {
             // This port was not opened, so the write must report that by itself.
             std::size_t n = 0;
             return p.write("x", 1, n);
         },
         korr::ErrorNotOpen},
        {"time-out",
         [&](ZSBPort& p) {
             EXPECT_EQ(p.open("ZSB1"), 0);
             // No input is queued and the read waits out its time-out, so a small value keeps the
             // test quick.
             p.setTimeout(5);
             char b[2];
             std::size_t n = 0;
             return p.read(b, 2, n, always);
         },
         korr::ErrorTimeout},
        {"partial read",
         [&](ZSBPort& p) {
             EXPECT_EQ(p.open("ZSB1"), 0);
             p.setTimeout(5);
             // Two of the four bytes arrive. The count says 2 and both bits are set: the wait ran
             // out, and part of the data came. In the case above nothing came, so the time-out bit
             // stands alone.
             bus.input = {1, 2};
             char b[4];
             std::size_t n = 0;
             const unsigned s = p.readExact(b, 4, n, always, 0);
             EXPECT_EQ(n, 2u);
             return s;
         },
         korr::ErrorTimeout | korr::ErrorPartial},
        {"aborted by the checker",
         [&](ZSBPort& p) {
             EXPECT_EQ(p.open("ZSB1"), 0);
             // The checker ends this read, not a time-out, so the expected status has no time-out
             // bit.
             korr::testing::CountdownChecker stop(0);
             char b[4];
             std::size_t n = 0;
             return p.read(b, 4, n, stop);
         },
         korr::ErrorAborted},
        {"receive overflow comes with the read",
         [&](ZSBPort& p) {
             EXPECT_EQ(p.open("ZSB1"), 0);
             bus.input = {7};
             // The byte asked for is there, so nothing is missing; the line error alone makes the
             // status non-zero. A caller may thus see an error together with a full read.
             bus.lineErrors = korr::ErrorRxOver;
             char b[1];
             std::size_t n = 0;
             return p.read(b, 1, n, always);
         },
         korr::ErrorRxOver},
        {"box gone",
         [&](ZSBPort& p) {
             EXPECT_EQ(p.open("ZSB1"), 0);
             bus.failing = true;
             char b[1];
             std::size_t n = 0;
             const unsigned s = p.read(b, 1, n, always);
             bus.failing = false;
             return s;
         },
         korr::ErrorIo},
        {"partial write",
         [&](ZSBPort& p) {
             EXPECT_EQ(p.open("ZSB1"), 0);
             // The device takes two of the four bytes. A short write sets the failed and partial
             // bits, without the time-out bit of a short read.
             bus.writeLimit = 2;
             std::size_t n = 0;
             const unsigned s = p.write("abcd", 4, n);
             bus.writeLimit = ~std::size_t(0);
             return s;
         },
         korr::ErrorFailed | korr::ErrorPartial},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.condition);
        // Bytes left over from an earlier case would otherwise satisfy a read that has to time
        // out.
        bus.input.clear();
        korr::RefCountedGuardedPtr<ZSBPort> port(new ZSBPort);
        EXPECT_EQ(c.run(*port), c.status);
    }
}

TEST(ZSBPort, TransfersAreCapturedAndPurgeReachesTheBox)
{
    FakeZSBBus bus;
    korr::RefCountedGuardedPtr<ZSBPort> port(new ZSBPort);
    ASSERT_EQ(port->open("ZSB1"), 0);
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    port->setMonitor(sink);
    ASSERT_EQ(port->write({'h', 'i'}), 0u);
    EXPECT_EQ(bus.sent, "hi");
    bus.input = {'o', 'k'};
    // Asking for the count takes nothing out of the queue: the read below still gets both bytes.
    EXPECT_EQ(port->bytesPending(), 2u);
    korr::PortCanRunCheckerAlways always;
    std::vector<std::uint8_t> got;
    EXPECT_EQ(port->readExact(got, 2, always), 0u);
    EXPECT_EQ(std::string(got.begin(), got.end()), "ok");
    // One record for the write and one for the read, in that order; asking for the pending count
    // adds none.
    ASSERT_EQ(sink->records().size(), 2u);
    EXPECT_EQ(sink->records()[1].payload, "ok");

    bus.input = {'x'};
    // This wait throws the pending byte away through a purge of the device, whereas waitIfPending
    // further down reads its input empty.
    port->wait(10, 0, always);
    EXPECT_EQ(bus.purges, 1);
    EXPECT_TRUE(bus.input.empty());
    bus.input = {'y', 'z'};
    port->waitIfPending(1000, always);
    EXPECT_TRUE(bus.input.empty());
    EXPECT_EQ(bus.purges, 1); // drained by reading, not purged
}

// A box that answers part of a request: readExact ends after one read
// time-out in all, its repeats sharing what the first read left of it (each
// repeat used to wait a whole time-out again).
TEST(ZSBPort, APartialAnswerEndsAfterOneReadTimeout)
{
    FakeZSBBus bus;
    korr::SerialLineSettings settings = ZSBPort::defaultSettings();
    // With a multiplier of 0 the time-out is 1000 ms however many bytes are asked for.
    settings.readTimeoutConstant = 1000;
    settings.readTimeoutMultiplier = 0;
    korr::RefCountedGuardedPtr<ZSBPort> port(new ZSBPort(settings));
    ASSERT_EQ(port->open("ZSB1"), 0);
    bus.input = {'o', 'k'};
    korr::PortCanRunCheckerAlways always;
    char b[5];
    std::size_t n = 0;
    // The steady clock is not moved by changes to the system time, so the difference is the real
    // duration.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->readExact(b, sizeof b, n, always), korr::ErrorTimeout | korr::ErrorPartial);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(std::string(b, n), "ok");
    // One time-out takes about 1000 ms and a second full one would bring it to 2000, so 1800 tells
    // them apart and leaves room for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(1800));
}

namespace {

using korr::platform::hid::fake::FakeBackend;

// A pot box's report descriptor: 16 input and 48 output bytes, no report ids.
std::vector<std::uint8_t> boxDescriptor()
{
    // Without report ids a written report still starts with a zero byte, which makes 49 bytes for
    // the 48 of output.
    return korr::platform::hid::fake::plainDescriptor(16, 48);
}

// An input report as hidraw hands it out (without the id byte).
std::vector<std::uint8_t> fromBox(std::initializer_list<std::uint8_t> bytes)
{
    return bytes;
}

} // namespace

TEST(ZSBBus, TheHidDriverSpeaksTheBoxReports)
{
    FakeBackend hid;
    auto& box = hid.add("/dev/hidraw0", korr::kOwnUsbVendorId, 6, boxDescriptor());
    box.serial = L"00042";
    // What the box will have sent once the bus thread starts.
    box.input = {fromBox({0x02, 2, 0x41, 0x00}), fromBox({0x01, 3, 'a', 'b', 'c'}),
                 fromBox({0x01, 200, 'd'})}; // a count beyond the report is cut
    korr::testing::LockedHidBackend locked(hid);

    korr::RefCountedGuardedPtr<ZSBPort> port(new ZSBPort);
    // No box has this serial. Serials are compared as text, so the leading zeros count.
    EXPECT_EQ(port->open("00099"), korr::kZSBStatusNotOpen);
    ASSERT_EQ(port->open("00042"), 0);
    // Opening sends the settings first: the zero id, the kind 0x02, then the settings block. In
    // the other direction 0x02 marks encoder bytes.
    ASSERT_FALSE(box.written.empty());
    const auto& settings = box.written[0];
    ASSERT_EQ(settings.size(), 49u);
    EXPECT_EQ(settings[0], 0);
    EXPECT_EQ(settings[1], 0x02);
    const auto block = korr::SerialPortBase::toBlock(ZSBPort::defaultSettings());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), settings.begin() + 2));

    korr::PortCanRunCheckerAlways always;
    std::vector<std::uint8_t> got;
    // The encoder report adds nothing to the serial data. The first data report gives 3 bytes; the
    // second claims 200, but 16 bytes less kind and count leave room for 14. That is enough for
    // the 16 asked for.
    EXPECT_EQ(port->readExact(got, 16, always), 0u);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(std::string(got.begin(), got.begin() + 4), "abcd");

    ASSERT_EQ(port->write({'h', 'e', 'l', 'l', 'o'}), 0u);
    // The bus thread is using the fake at the same time, so the record is read under the lock. The
    // report holds the zero id, the kind 0x01, the count 5 and the text.
    locked.with([&] {
        const auto& data = box.written.back();
        EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 8),
                  (std::vector<std::uint8_t>{0, 0x01, 5, 'h', 'e', 'l', 'l', 'o'}));
    });
    EXPECT_TRUE(port->isOpen());
    port->close();
    EXPECT_FALSE(port->isOpen());
}

TEST(ZSBBus, ABoxWhoseReportsCannotCarryTheSettingsIsRefused)
{
    FakeBackend hid;
    // Eight output bytes cannot hold the kind and the settings block, so the open fails instead of
    // sending part of the settings.
    hid.add("/dev/hidraw0", korr::kOwnUsbVendorId, 6,
            korr::platform::hid::fake::plainDescriptor(16, 8))
        .serial = L"5";
    korr::testing::LockedHidBackend locked(hid);
    korr::RefCountedGuardedPtr<ZSBPort> port(new ZSBPort);
    EXPECT_EQ(static_cast<unsigned>(port->open("5")), korr::ErrorInvalidSettings);
    EXPECT_FALSE(port->isOpen());
}

TEST(ZSBBus, ABoxThatReportsItsLineDownIsNotOpen)
{
    FakeBackend hid;
    auto& box = hid.add("/dev/hidraw0", korr::kOwnUsbVendorId, 6, boxDescriptor());
    box.serial = L"7";
    // A status report whose lowest bit is 0 says that the line is down.
    box.input = {fromBox({0x03, 0})};
    korr::testing::LockedHidBackend locked(hid);
    korr::RefCountedGuardedPtr<ZSBPort> port(new ZSBPort);
    ASSERT_EQ(port->open("7"), 0);
    // The open succeeds because the status counts once the bus thread has read it, so the test has
    // to poll for the change.
    EXPECT_TRUE(korr::testing::waitUntil([&] { return !port->isOpen(); }));
}

TEST(ZSBBus, PotBoxSerialsListBoxesWithASerialNumber)
{
    FakeBackend hid;
    hid.add("/dev/hidraw0", korr::kOwnUsbVendorId, 6, boxDescriptor()).serial = L"11";
    hid.add("/dev/hidraw1", korr::kOwnUsbVendorId, 6, boxDescriptor()); // no serial
    // This box differs in having 5 where the others have 6, which keeps it out of the list
    // although it has a serial.
    hid.add("/dev/hidraw2", korr::kOwnUsbVendorId, 5, boxDescriptor()).serial = L"12";
    hid.add("/dev/hidraw3", korr::kOwnUsbVendorId, 6, boxDescriptor()).serial = L"13";
    EXPECT_EQ(korr::potBoxSerials(), (std::vector<korr::String>{"11", "13"}));
}

TEST(ZSBBus, ReportsAreReadWithinTheirLength)
{
    // Reports here start with the id byte, then the kind and a count. A count past the end is cut,
    // so 9 with two bytes left gives 2; a smaller count is obeyed, so 1 with two bytes left gives
    // 1. A data report without a count is Unknown.
    const struct
    {
        std::vector<std::uint8_t> report;
        korr::ZSBReport::Kind kind;
        std::size_t size;
        // Taken from bit 0 of a status report: 0xFF is connected and 0xFE is not. Other kinds
        // leave it false.
        bool connected;
    } cases[] = {
        {{}, korr::ZSBReport::Unknown, 0, false},
        {{0}, korr::ZSBReport::Unknown, 0, false},
        {{0, 0x01}, korr::ZSBReport::Unknown, 0, false},
        {{0, 0x01, 9, 'a', 'b'}, korr::ZSBReport::SerialData, 2, false},
        {{0, 0x02, 1, 0x41, 0x42}, korr::ZSBReport::Encoders, 1, false},
        {{0, 0x03, 0xFF}, korr::ZSBReport::Status, 0, true},
        {{0, 0x03, 0xFE}, korr::ZSBReport::Status, 0, false},
        {{0, 0x7F, 1, 2}, korr::ZSBReport::Unknown, 0, false},
    };
    for (const auto& c : cases) {
        // An empty vector may hand over a null pointer, so the size has to be checked before a
        // byte is read.
        const auto r = korr::parseZSBReport(c.report.data(), c.report.size());
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.connected, c.connected);
    }
}

TEST(ZSBRotaryEncoder, EncoderBytesBecomeChanges)
{
    // Bit 7 is the button, bit 6 a positive direction and the low six bits the amount. 0x45 is
    // thus +5 and released, 0x83 is -3 and pressed.
    const std::uint8_t first[] = {0x00, 0x45, 0x83};
    auto c = korr::ZSBRotaryEncoder::changes({}, first, 3, 77);
    ASSERT_EQ(c.size(), 2u); // encoder 0 did not change from zero
    EXPECT_EQ(c[0].encoder, 1);
    EXPECT_EQ(c[0].delta, 5);
    EXPECT_FALSE(c[0].pressed);
    EXPECT_EQ(c[0].timeUs, 77u);
    EXPECT_EQ(c[1].encoder, 2);
    EXPECT_EQ(c[1].delta, -3);
    EXPECT_TRUE(c[1].pressed);

    const std::uint8_t second[] = {0x00, 0x45, 0x3F, 0x01};
    // Encoder 1 sends 0x45 again and is not reported. 0x3F means -63 by itself, not as a
    // difference from the previous byte. Encoder 3 has no previous byte and is compared with zero.
    c = korr::ZSBRotaryEncoder::changes({0x00, 0x45, 0x83}, second, 4, 78);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].encoder, 2);
    EXPECT_EQ(c[0].delta, -63);
    EXPECT_EQ(c[1].encoder, 3);
    EXPECT_EQ(c[1].delta, -1);
}

TEST(ZSBRotaryEncoder, FoundBySerialAndFedByItsBusThread)
{
    FakeBackend hid;
    auto& box = hid.add("/dev/hidraw0", korr::kOwnUsbVendorId, 6, boxDescriptor());
    box.serial = L"00042";
    box.input = {fromBox({0x01, 1, 'x'})}; // not for the encoders
    korr::testing::LockedHidBackend locked(hid);

    EXPECT_FALSE(korr::ZSBRotaryEncoder::find("00043").isValid());
    std::mutex lock;
    std::vector<korr::ZSBRotaryEncoder::Change> seen;
    auto encoder = korr::ZSBRotaryEncoder::find("00042");
    ASSERT_TRUE(encoder.isValid());
    EXPECT_TRUE(encoder->isConnected());
    EXPECT_EQ(encoder->serial(), "00042");
    encoder->addCallback([&](const korr::ZSBRotaryEncoder::Change& c) {
        // The callback runs on the bus thread while the test looks at the list, so both take the
        // lock.
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(c);
    });
    // A second search returns the encoder already running instead of starting another for the same
    // box.
    EXPECT_EQ(korr::ZSBRotaryEncoder::find("00042").get(), encoder.get());

    // Encoder 0 stays at zero and gives no change. 0xC2 has bits 7 and 6 set and the amount 2, so
    // encoder 1 is pressed and turned by +2.
    locked.with([&] { box.input.push_back(fromBox({0x02, 2, 0x00, 0xC2})); });
    ASSERT_TRUE(korr::testing::waitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return !seen.empty();
    }));
    {
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].encoder, 1);
        EXPECT_EQ(seen[0].delta, 2);
        EXPECT_TRUE(seen[0].pressed);
    }

    // A box that went away: its thread ends, and the next search drops it.
    locked.with([&] { box.readWaitFails = true; });
    EXPECT_TRUE(korr::testing::waitUntil([&] { return !encoder->isConnected(); }));
    // Without its serial the box cannot be found again, so the search must come back empty and not
    // with a new encoder.
    locked.with([&] { box.serial.clear(); });
    EXPECT_FALSE(korr::ZSBRotaryEncoder::find("00042").isValid());
    EXPECT_FALSE(encoder.isValid());
}

TEST(ZSBRotaryEncoder, ShutdownEndsEveryBox)
{
    FakeBackend hid;
    hid.add("/dev/hidraw0", korr::kOwnUsbVendorId, 6, boxDescriptor()).serial = L"1";
    korr::testing::LockedHidBackend locked(hid);
    auto encoder = korr::ZSBRotaryEncoder::find("1");
    ASSERT_TRUE(encoder.isValid());
    // The box is still connected here, so it is this call that ends the encoder. It also has to
    // come before the backend goes out of scope, as the bus thread reads through it.
    korr::ZSBRotaryEncoder::shutdownAll();
    EXPECT_FALSE(encoder.isValid());
}
