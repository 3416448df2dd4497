/*
 * Runs FtdiPort against a fake FTDI driver, or against an empty function table where the library
 * is to be absent. A test adds devices to the fake, opens a port by its index in the device list,
 * and then compares the port's status bits with what the driver side saw. FakeFtdi has to exist
 * before the port opens, because the port reaches the driver through it. The fake's device fields
 * serve both ways: they inject input and faults, and they show the settings that arrived.
 */
#include "core/ports/FtdiPort.h"

#include "core/ports/testsupport/FakeFtdi.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using korr::FtdiPort;
using korr::PortCanRunCheckerAlways;
using korr::testing::FakeFtdi;

namespace {

// Read and write time-outs differ (150 and 2000), so a mix-up of the two shows in the mapping
// test. Data bits, stop bits and flow control stay at the defaults of Settings.
FtdiPort::Settings ftdiLine(std::uint32_t baud = 19200)
{
    FtdiPort::Settings s;
    s.baudRate = baud;
    s.parity = FtdiPort::ParityOdd;
    s.readTimeoutConstant = 150;
    s.writeTimeoutConstant = 2000;
    return s;
}

} // namespace

TEST(FtdiPort, WithoutTheLibraryThereAreNoDevicesAndNothingOpens)
{
    // A table with no functions set stands for the missing library. It is declared before the
    // Scope that points to it, so it outlives that Scope.
    const korr::platform::ftdi::Ftd2xxFunctions absent{};
    const korr::platform::ftdi::Ftd2xxHook::Scope noLibrary(&absent);
    EXPECT_FALSE(korr::ftdiLibraryPresent());
    EXPECT_TRUE(korr::ftdiDeviceList().empty());
    korr::RefCountedGuardedPtr<FtdiPort> port(new FtdiPort);
    // With no library, opening ends in the same status as an index that has no device.
    EXPECT_EQ(port->open(0, ftdiLine()), korr::ErrorInvalidPort);
    EXPECT_EQ(port->pendingCount(), 0u);
}

TEST(FtdiPort, DeviceListAndPellmarInterfaces)
{
    FakeFtdi fake;
    fake.add("USB Serial Cable", "FT12345", 0x11);
    fake.add("Pellmar CAN Interface", "PM0001", 0x12);
    fake.add("Pellmar serial", "PM0002", 0x13);
    fake.add("CAN Pellmar", "PM0003", 0x14);
    const auto list = korr::ftdiDeviceList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].description, "USB Serial Cable");
    EXPECT_EQ(list[0].serialNumber, "FT12345");
    EXPECT_EQ(list[1].index, 1u);
    EXPECT_EQ(list[1].locationId, 0x12u);
    // The description has to hold both Pellmar and CAN, in either order: "CAN Pellmar" counts,
    // while "Pellmar serial" does not.
    const bool pellmar[] = {false, true, false, true};
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(korr::isPellmarCanDevice(list[i]), pellmar[i]) << i;
}

TEST(FtdiPort, SettingsMapOntoTheDriver)
{
    FakeFtdi fake;
    auto& d = fake.add("cable", "A");
    korr::RefCountedGuardedPtr<FtdiPort> port(new FtdiPort);
    auto s = ftdiLine(115200);
    s.dataBits = FtdiPort::DataBits7;
    s.stopBits = FtdiPort::StopBitsTwo;
    s.flowControl = FtdiPort::FlowHardware;
    ASSERT_EQ(port->open(0, s), 0u);
    EXPECT_EQ(d.baud, 115200u);
    EXPECT_EQ(d.wordLength, 7);
    // From here on the values are the driver's own codes: 2 for two stop bits, 1 for odd parity,
    // 0x0100 for RTS/CTS flow control.
    EXPECT_EQ(d.stopBits, 2);
    EXPECT_EQ(d.parity, 1);
    EXPECT_EQ(d.flow, 0x0100);
    EXPECT_EQ(d.readTimeout, 150u);
    EXPECT_EQ(d.writeTimeout, 2000u);

    // Codes other than 2 give 8 data bits and one stop bit; the multipliers are not used.
    s.dataBits = FtdiPort::DataBits6;
    s.stopBits = FtdiPort::StopBitsOneAndHalf;
    s.readTimeoutMultiplier = 99;
    // Sizes the driver cannot make are replaced and not refused, so the status is 0 even though
    // DataBits6 became 8. Parity is stricter: the status table below has one that open refuses.
    EXPECT_EQ(port->setSettings(s), 0u);
    EXPECT_EQ(d.wordLength, 8);
    EXPECT_EQ(d.stopBits, 0);
    // A new time-out reaches the driver of an open port at once, without a reopen.
    port->setTimeout(75);
    EXPECT_EQ(d.readTimeout, 75u);
}

TEST(FtdiPort, StatusBitsOfEachCondition)
{
    FakeFtdi fake;
    fake.add("cable", "A");
    fake.add("busy", "B").inUse = true;
    auto& cable = fake.devices[0];
    PortCanRunCheckerAlways always;

    // Each row gets a fresh port, but the cable is shared. A row that changes writeLimit,
    // modemStatus or gone therefore puts it back before returning, or the later rows would see the
    // fault.
    struct Case
    {
        const char* condition;
        std::function<unsigned(FtdiPort&)> run;
        unsigned status;
    } cases[] = {
        {"device missing", [](FtdiPort& p) { return p.open(7, ftdiLine()); },
         korr::ErrorInvalidPort},
        {"in use", [](FtdiPort& p) { return p.open(1, ftdiLine()); }, korr::ErrorPortInUse},
        {"bad settings: baud 0", [](FtdiPort& p) { return p.open(0, ftdiLine(0)); },
         korr::ErrorInvalidSettings},
        {"bad settings: parity the device cannot make",
         [](FtdiPort& p) {
             auto s = ftdiLine();
             s.parity = FtdiPort::ParitySpaceIgnoreErrors;
             const unsigned status = p.open(0, s);
             // Refused settings must leave the port closed, not open with settings the caller did
             // not ask for.
             EXPECT_FALSE(p.isOpen());
             return status;
         },
         korr::ErrorUnsupportedSettings},
        {"time-out",
         [&](FtdiPort& p) {
             EXPECT_EQ(p.open(0, ftdiLine()), 0u);
             char b[4];
             std::size_t n = 0;
             // No input is queued, so the read gets no byte and the status is the time-out alone,
             // without the partial bit.
             return p.read(b, 4, n, always);
         },
         korr::ErrorTimeout},
        {"partial read",
         [&](FtdiPort& p) {
             EXPECT_EQ(p.open(0, ftdiLine()), 0u);
             cable.input = {1, 2};
             char b[4];
             std::size_t n = 0;
             const unsigned s = p.readExact(b, 4, n, always, 0);
             // The count is valid even when the status is an error: two of the four bytes came and
             // are in the buffer.
             EXPECT_EQ(n, 2u);
             return s;
         },
         korr::ErrorTimeout | korr::ErrorPartial},
        {"partial write",
         [&](FtdiPort& p) {
             EXPECT_EQ(p.open(0, ftdiLine()), 0u);
             // The driver takes three of the six bytes. A short write sets the partial bit without
             // a time-out bit, unlike the short read above.
             cable.writeLimit = 3;
             std::size_t n = 0;
             const unsigned s = p.write("abcdef", 6, n);
             cable.writeLimit = 0xFFFFFFFF;
             EXPECT_EQ(n, 3u);
             return s;
         },
         korr::ErrorPartial},
        {"line errors come with the read",
         [&](FtdiPort& p) {
             EXPECT_EQ(p.open(0, ftdiLine()), 0u);
             cable.input = {1};
             // The driver carries the line status in the second byte of this word: 0x0C is 0x04
             // for parity plus 0x08 for framing.
             cable.modemStatus = 0x0C00; // parity and framing
             EXPECT_TRUE(p.hasPendingError());
             char b[1];
             std::size_t n = 0;
             const unsigned s = p.read(b, 1, n, always);
             cable.modemStatus = 0;
             return s;
         },
         korr::ErrorRxParity | korr::ErrorFrame},
        {"unplugged",
         [&](FtdiPort& p) {
             EXPECT_EQ(p.open(0, ftdiLine()), 0u);
             cable.gone = true;
             EXPECT_FALSE(p.isPresent());
             char b[1];
             std::size_t n = 0;
             // A vanished device has to give an I/O error; a time-out would look like a quiet line
             // and invite a retry.
             const unsigned s = p.read(b, 1, n, always);
             cable.gone = false;
             return s;
         },
         korr::ErrorIo},
    };
    for (auto& c : cases) {
        // Names the row in the output of a failed check, including the checks inside the row's own
        // lambda.
        SCOPED_TRACE(c.condition);
        korr::RefCountedGuardedPtr<FtdiPort> port(new FtdiPort);
        EXPECT_EQ(c.run(*port), c.status);
    }
}

TEST(FtdiPort, TransfersPendingCountPurgeAndRtsPulse)
{
    FakeFtdi fake;
    auto& d = fake.add("cable", "A");
    korr::RefCountedGuardedPtr<FtdiPort> port(new FtdiPort);
    auto s = ftdiLine();
    s.pulseRts = 1;
    ASSERT_EQ(port->open(0, s), 0u);
    EXPECT_TRUE(port->isPresent());
    ASSERT_EQ(port->write({'h', 'i'}), 0u);
    EXPECT_EQ(d.written, "hi");
    // One write makes one RTS pulse when pulseRts is set.
    EXPECT_EQ(d.rtsPulses, 1);

    d.input = {'o', 'k', '!'};
    EXPECT_EQ(port->pendingCount(), 3u);
    std::vector<std::uint8_t> got;
    PortCanRunCheckerAlways always;
    // Takes "ok" and leaves "!" behind, so the purge that follows has a byte to drop.
    EXPECT_EQ(port->readExact(got, 2, always), 0u);
    EXPECT_EQ(std::string(got.begin(), got.end()), "ok");
    EXPECT_EQ(port->purge(), 0u);
    EXPECT_EQ(port->bytesPending(), 0u);
    port->close();
    // A closed port answers 0 and false here, so callers may poll it without checking isOpen
    // first.
    EXPECT_EQ(port->pendingCount(), 0u);
    EXPECT_FALSE(port->isPresent());
}

// A cable that answers part of a request: readExact ends after one read
// time-out in all, a repeat having the driver wait only what is left of it
// (each repeat used to wait a whole time-out again), and the port's own
// time-out is the driver's again afterwards.
TEST(FtdiPort, APartialAnswerEndsAfterOneReadTimeout)
{
    FakeFtdi fake;
    auto& d = fake.add("cable", "A");
    korr::RefCountedGuardedPtr<FtdiPort> port(new FtdiPort);
    auto s = ftdiLine();
    s.readTimeoutConstant = 1000;
    ASSERT_EQ(port->open(0, s), 0u);
    d.waitsOnShortRead = true;
    d.input = {'o', 'k'};
    PortCanRunCheckerAlways always;
    // Room for five bytes while only two arrive, so readExact has to repeat its read for the other
    // three.
    char b[5];
    std::size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->readExact(b, sizeof b, n, always), korr::ErrorTimeout | korr::ErrorPartial);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(std::string(b, n), "ok");
    // One full wait is 1000 ms and two are 2000 ms. The bound of 1800 ms leaves room for a slow
    // machine and still fails if the repeat waits in full.
    EXPECT_LT(took, std::chrono::milliseconds(1800));
    EXPECT_EQ(d.readTimeout, 1000u);
}
