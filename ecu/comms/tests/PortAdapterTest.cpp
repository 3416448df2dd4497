#include "core/ports/CanPort.h"
#include "core/ports/testsupport/FakeFtdi.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "ecu/comms/PortAdapterCan.h"
#include "ecu/comms/PortAdapterFtdi.h"
#include "ecu/comms/PortAdapterSerial.h"
#include "ecu/comms/PortFactories.h"
#include "ecu/comms/PortProxy.h"
#include "ecu/comms/PortStatusMap.h"
#include "ecu/comms/testsupport/ScriptedPort.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "platform/serial/SerialDevice.h"

#include <gtest/gtest.h>

#include <deque>

using namespace vellora;
using namespace vellora::comms;
using vellora::commstest::Bytes;

namespace portadaptertest {

constexpr EcuError RX = ecuerror::kRx;
constexpr EcuError TX = ecuerror::kTx;

// A CAN port that plays frames from a list and records what is written.
class FakeCanPort : public korr::CanPort
{
public:
    bool isOpen() const override { return open_; }
    unsigned open(std::uint64_t nominal, std::uint64_t data) override
    {
        openedAt = nominal;
        dataRate = data;
        open_ = openStatus == 0;
        return openStatus;
    }
    void close() override { open_ = false; }
    unsigned flush() override
    {
        ++flushes;
        return 0;
    }
    unsigned busStatus() override { return 0; }
    unsigned read(korr::CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs) override
    {
        timeNs = 0;
        if (!frames.empty()) {
            frame = frames.front();
            frames.pop_front();
            return 0;
        }
        if (readStatus != 0)
            return readStatus;
        // A driver's read blocks up to its wait; the adapter's own time-out
        // (on the steady clock) is what the tests look at.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, 5u)));
        return korr::CanStatus::NothingRead;
    }
    unsigned write(const korr::CanFrame& frame) override
    {
        if (!writeStatuses.empty()) {
            const unsigned s = writeStatuses.front();
            if (writeStatuses.size() > 1 || !repeatLastWriteStatus)
                writeStatuses.pop_front();
            if (s != 0)
                return s;
        }
        written.push_back(frame);
        return 0;
    }
    unsigned setListenOnly(bool) override { return 0; }
    bool isHealthy() override { return healthy; }

    static korr::CanFrame frame(std::uint32_t id, korr::CanMsgType type, Bytes data)
    {
        korr::CanFrame f;
        f.id = id;
        f.type = type;
        f.length = std::uint8_t(data.size());
        std::copy(data.begin(), data.end(), f.data);
        return f;
    }

    unsigned openStatus = 0;
    bool open_ = false;
    std::uint64_t openedAt = 0, dataRate = 0;
    int flushes = 0;
    bool healthy = true;
    std::deque<korr::CanFrame> frames;
    unsigned readStatus = 0;
    std::deque<unsigned> writeStatuses;
    bool repeatLastWriteStatus = false;
    std::vector<korr::CanFrame> written;
};

struct CanFixture
{
    CanFixture(CanLinkSettings settings = {500000, 0x123, 0x456})
    {
        device = new FakeCanPort;
        adapter = std::make_unique<PortAdapterCan>(
            korr::RefCountedGuardedPtr<korr::CanPort>(device), settings);
    }
    FakeCanPort* device;
    std::unique_ptr<PortAdapterCan> adapter;
    korr::PortCanRunCheckerAlways always;
};

} // namespace portadaptertest

using namespace portadaptertest;

// The serial table, one device bit at a time, with the steps that replace
// the word and their masks.
TEST(PortStatusMap, SerialFamily)
{
    const struct
    {
        unsigned status;
        EcuError direction;
        bool potBox;
        EcuError word;
    } cases[] = {
        {0, RX, false, 0},
        {0x1, RX, false, RX | 0x1000},
        {0x2, TX, false, TX | 0x1000},
        {0x100, RX, false, RX | 0x1000},
        {0x4, RX, false, RX | 0x100},
        {0x8, RX, false, RX | 0x200},
        {0x10, RX, false, RX | 0x400},
        {0x400, TX, false, TX | 0x800},
        {0x8000, RX, false, RX | 0x8000},
        {0x1000000, RX, false, RX | 0x2000},
        {0x80000000, RX, false, RX | 0x4000},
        {0x1000000 | 0x80000000, RX, false, RX | 0x2000 | 0x4000},
        {0x40000000, TX, false, TX | 0x10000000},
        {0x800000, RX, true, RX | 0x1000000},
        {0x800000, RX, false, RX},
        // Unsupported settings: 3 and nothing else.
        {0x2000000 | 0x4 | 0x1000000, RX, false, 3},
        // Configuration failed: the flags go, the low byte keeps its bits.
        {0x4000000, 0, false, 3},
        {0x8000000 | 0x4, RX, false, 3},
        // Not open: 2 ("Invalid port"), in use: 4 ("Port in use").
        {0x10000000, 0, false, 2},
        {0x10000000 | 0x8, RX, false, 2},
        {0x20000000, 0, false, 4},
        {0x20000000 | 0x4, RX, false, 4},
        {0x2000000 | 0x20000000, 0, false, 3 | 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.status);
        EXPECT_EQ(mapSerialStatus(c.status, c.direction, c.potBox), c.word);
    }
}

TEST(PortStatusMap, CanFamily)
{
    const struct
    {
        unsigned status;
        EcuError direction;
        EcuError word;
    } cases[] = {
        {0, RX, 0},
        {0x1, TX, TX | 0x800},
        {0x4, RX, RX | 0x800},
        {0x8, RX, RX | 0x800},
        {0x10, RX, RX | 0x800},
        {0x20, RX, RX | 0x800},
        {0x80, TX, TX | 0x800},
        {0x2, RX, RX | 0x1000},
        {0x40, RX, RX},
        {0x100, RX, 14},
        {0x200, 0, 2},
        {0x200 | 0x1, RX, 2},
        {0x400, 0, 4 | 0x800 | 0x10000000},
        {0x800, 0, 4 | 0x800 | 0x10000000},
        {0x1000, RX, RX | 0x800 | 0x10000000},
        {0x2000, RX, RX | 0x10000000},
        {0x4000, RX, RX | 0x10000000},
        {0x8000, 0, 0x10000000},
        {0x10000, RX, RX | 0x10000000},
        {0x20000, RX, RX | 0x10000000},
        {0x4000000, RX, 2},
        {0x4000000 | 0x4, RX, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.status);
        EXPECT_EQ(mapCanStatus(c.status, c.direction), c.word);
    }
}

namespace portadaptertest {

class StreamPort : public vellora::commstest::FakePort
{
public:
    using FakePort::FakePort;
    bool canOpenInputStream(int) override { return true; }
    std::shared_ptr<vellora::comms::PortCustomFileIStream> openInputStream(int) override
    {
        struct Nothing : vellora::comms::PortCustomFileIStream
        {
            vellora::EcuError open(std::uint64_t&, korr::PortCanRunChecker&) override { return 0; }
            vellora::EcuError seek(std::uint64_t, korr::PortCanRunChecker&) override { return 0; }
            vellora::EcuError read(std::uint8_t*, std::uint32_t, std::uint32_t&,
                                   korr::PortCanRunChecker&) override
            {
                return 0;
            }
            vellora::EcuError cancel(korr::PortCanRunChecker&) override { return 0; }
            vellora::EcuError close(korr::PortCanRunChecker&) override { return 0; }
            vellora::EcuError erase(std::int32_t&, korr::PortCanRunChecker&) override { return 0; }
        };
        return std::make_shared<Nothing>();
    }
};

} // namespace portadaptertest

using namespace portadaptertest;

TEST(PortProxy, ForwardsTheByteOperationsAndKeepsTheNetworkDefaults)
{
    auto state = std::make_shared<vellora::commstest::FakePortState>();
    state->type = "PCAN";
    state->kind = PortKind::PCan;
    state->maxFrame = 8;
    StreamPort target(state);
    ASSERT_NE(target.openInputStream(1), nullptr);
    {
        PortProxy proxy(&target);
        EXPECT_EQ(proxy.open(), 0u);
        EXPECT_STREQ(proxy.typeName(), "PCAN");
        EXPECT_EQ(proxy.portKind(), PortKind::PCan);
        EXPECT_EQ(proxy.maxFrameSize(), 8u);
        proxy.setMonitorChannel(19);
        proxy.setTimeout(77);
        EXPECT_EQ(proxy.timeout(), 77u);
        EXPECT_EQ(proxy.write(Bytes{0xDF, 0x00}), 0u);
        Bytes reply;
        EXPECT_EQ(proxy.readAppend(reply, 4, *std::make_unique<korr::PortCanRunCheckerAlways>()),
                  0u);
        EXPECT_EQ(reply.size(), 4u);
        EXPECT_FALSE(proxy.canOpenInputStream(1));
        EXPECT_EQ(proxy.openInputStream(1), nullptr);
        korr::String address;
        std::uint16_t port = 0;
        EXPECT_FALSE(proxy.endpoint(address, port));
        EXPECT_EQ(proxy.setEndpoint("10.0.0.1", 5), 1u);
    }
    std::lock_guard g(state->lock);
    EXPECT_EQ(state->channels, std::vector<std::uint16_t>{19});
    EXPECT_EQ(state->opens, 1);
    EXPECT_EQ(state->closes, 0); // the proxy leaves its target as it is
}

TEST(PortAdapterFtdi, RescansOnThe3rd23rdAnd43rdConsecutiveFailure)
{
    korr::testing::FakeFtdi ftdi;
    PortAdapterFtdi adapter("Cable A", ftdiPortSettings(19200));
    std::vector<int> rescanAt;
    int failures = 0;
    auto attempt = [&] {
        const int before = ftdi.rescans;
        const EcuError result = adapter.reopen();
        // Each open lists the devices once; anything more is a rescan.
        if (ftdi.rescans - before > 1)
            rescanAt.push_back(failures + 1);
        return result;
    };
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(attempt(), ecuerror::kInvalidPort);
        ++failures;
    }
    EXPECT_EQ(rescanAt, (std::vector<int>{3, 23, 43}));

    // One success starts the count again.
    ftdi.add("Cable A", "FT1");
    EXPECT_EQ(adapter.reopen(), 0u);
    EXPECT_EQ(ftdi.devices[0].baud, 19200u);
    EXPECT_EQ(ftdi.devices[0].parity, 1);
    adapter.close();
    ftdi.devices.clear();
    rescanAt.clear();
    failures = 0;
    for (int i = 0; i < 4; ++i) {
        attempt();
        ++failures;
    }
    EXPECT_EQ(rescanAt, std::vector<int>{3});
    EXPECT_STREQ(adapter.typeName(), "FTDI");
    EXPECT_EQ(adapter.portKind(), PortKind::Ftdi);
}

TEST(PortAdapterSerial, OpensAPseudoTerminalAndMapsMissingAndBusyPorts)
{
    korr::platform::serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    const korr::String path = korr::String::fromUtf8(pty.slavePath());
    // The COM port's own line setup: a pseudo terminal has no parity to
    // keep, so its odd parity is taken as it is.
    const korr::SerialLineSettings settings = serialPortSettings(19200);

    PortAdapterSerial adapter(path, settings);
    ASSERT_EQ(adapter.open(), 0u);
    EXPECT_EQ(adapter.baudRate(), 19200u);
    adapter.setTimeout(20);
    EXPECT_EQ(adapter.timeout(), 20u);
    EXPECT_EQ(adapter.settings().readTimeoutConstant, 20u);

    // Another adapter on the same device finds it in use; a missing one is
    // an invalid port.
    EXPECT_EQ(PortAdapterSerial(path, settings).open(), ecuerror::kPortInUse);
    EXPECT_EQ(PortAdapterSerial("/dev/no-such-tty", settings).open(), ecuerror::kInvalidPort);

    EXPECT_EQ(adapter.write(Bytes{1, 2, 3}), 0u);
    char echo[3] = {};
    ASSERT_EQ(pty.read(echo, 3, 1000), 3);
    ASSERT_TRUE(pty.write("\x11\x22", 2));
    std::uint8_t buffer[4] = {};
    std::size_t got = 0;
    korr::PortCanRunCheckerAlways always;
    // Two of four bytes: a short read, with RX.
    const EcuError e = adapter.read(buffer, 4, got, always);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(e, RX | ecuerror::kTimeout | ecuerror::kPartialRead);
    // Nothing at all: a time-out.
    EXPECT_EQ(adapter.read(buffer, 1, got, always), RX | ecuerror::kTimeout);

    adapter.setBaudRate(38400);
    EXPECT_EQ(adapter.baudRate(), 38400u);
    EXPECT_EQ(adapter.close(), 0u);
    EXPECT_EQ(adapter.read(buffer, 1, got, always), 2u); // not open
}

TEST(PortAdapterCan, OpenStampsTheMonitorAndMapsFailures)
{
    CanFixture f({250000, 0x123, korr::CanId::make(0x18DA00F1, true).value()});
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    f.adapter->setMonitor(sink);
    ASSERT_EQ(f.adapter->open(), 0u);
    EXPECT_EQ(f.device->openedAt, 250000u);
    EXPECT_EQ(f.device->dataRate, 250000u);
    std::vector<std::string> texts;
    for (const auto& r : sink->records())
        texts.push_back(r.payload);
    EXPECT_EQ(texts, (std::vector<std::string>{"RX: 0x123, TX: 0x18DA00F1", "Rate: 250000"}));
    EXPECT_EQ(f.device->monitorChannel(), 10u);

    CanFixture busy;
    busy.device->openStatus = korr::CanStatus::HardwareInUse;
    EXPECT_EQ(busy.adapter->open() & 0xFF, 4u);
    EXPECT_STREQ(f.adapter->typeName(), "PCAN");
    EXPECT_EQ(f.adapter->portKind(), PortKind::PCan);
    EXPECT_EQ(f.adapter->maxFrameSize(), 8u);
    EXPECT_EQ(f.adapter->baudRate(), 0u);
}

TEST(PortAdapterCan, ReadsSkipForeignIdsAndKeepWhatIsLeft)
{
    CanFixture f;
    using korr::CanMsgExtended;
    using korr::CanMsgStandard;
    f.device->frames = {
        FakeCanPort::frame(0x124, CanMsgStandard, {9, 9}), // another id
        FakeCanPort::frame(0x123, CanMsgExtended, {9, 9}), // another frame type
        FakeCanPort::frame(0x123, CanMsgStandard, {1, 2, 3, 4, 5, 6, 7, 8}),
    };
    std::uint8_t buffer[8] = {};
    std::size_t got = 0;
    ASSERT_EQ(f.adapter->read(buffer, 3, got, f.always), 0u);
    EXPECT_EQ(Bytes(buffer, buffer + got), (Bytes{1, 2, 3}));
    // The 5 bytes left come first in the next read.
    f.device->frames = {FakeCanPort::frame(0x123, CanMsgStandard, {9})};
    ASSERT_EQ(f.adapter->read(buffer, 6, got, f.always), 0u);
    EXPECT_EQ(Bytes(buffer, buffer + got), (Bytes{4, 5, 6, 7, 8, 9}));

    // Stopped by the checker: no error, a short count.
    f.device->frames = {FakeCanPort::frame(0x123, CanMsgStandard, {1})};
    korr::testing::CountdownChecker twice(2);
    EXPECT_EQ(f.adapter->read(buffer, 4, got, twice), 0u);
    EXPECT_EQ(got, 1u);

    // Nothing comes: a time-out; a device error is mapped and the queue
    // flushed.
    f.adapter->setTimeout(20);
    EXPECT_EQ(f.adapter->read(buffer, 1, got, f.always), RX | ecuerror::kTimeout);
    f.device->readStatus = korr::CanStatus::BusOff;
    const int flushes = f.device->flushes;
    EXPECT_EQ(f.adapter->read(buffer, 1, got, f.always), RX | ecuerror::kIo);
    EXPECT_EQ(f.device->flushes, flushes + 1);

    // Purge drops the bytes kept.
    f.device->readStatus = 0;
    f.device->frames = {FakeCanPort::frame(0x123, CanMsgStandard, {1, 2, 3})};
    ASSERT_EQ(f.adapter->read(buffer, 1, got, f.always), 0u);
    f.adapter->purge();
    EXPECT_EQ(f.adapter->read(buffer, 1, got, f.always), RX | ecuerror::kTimeout);
}

TEST(PortAdapterCan, WritesFramesAndGivesUpOnAQueueThatStaysFull)
{
    CanFixture f({500000, 0x123, korr::CanId::make(0x456, true).value()});
    Bytes data(19);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i);
    // A full transmit queue twice, then room.
    f.device->writeStatuses = {korr::CanStatus::TxQueueFull, korr::CanStatus::TxFull, 0};
    std::size_t written = 0;
    ASSERT_EQ(f.adapter->writeBlock(data.data(), data.size(), written), 0u);
    EXPECT_EQ(written, 19u);
    ASSERT_EQ(f.device->written.size(), 3u);
    EXPECT_EQ(f.device->written[0].id, 0x456u);
    EXPECT_EQ(f.device->written[0].type, korr::CanMsgExtended);
    EXPECT_EQ(f.device->written[0].length, 8);
    EXPECT_EQ(f.device->written[2].length, 3);
    EXPECT_EQ(f.device->written[2].data[2], 18);

    // A queue that stays full: the write ends within its time-out and fails
    // as a short write, so no reply is waited for.
    f.device->written.clear();
    f.device->writeStatuses = {0, korr::CanStatus::TxQueueFull};
    f.device->repeatLastWriteStatus = true;
    f.adapter->setTimeout(30);
    EXPECT_EQ(f.adapter->writeBlock(data.data(), data.size(), written),
              ecuerror::kTx | ecuerror::kPartialRead);
    EXPECT_EQ(written, 8u);

    // Any other status ends the write at once, the same way.
    f.device->written.clear();
    f.device->repeatLastWriteStatus = false;
    f.device->writeStatuses = {korr::CanStatus::BusOff};
    EXPECT_EQ(f.adapter->write(data), 0x2004000u);
    EXPECT_TRUE(f.device->written.empty());

    // The run checker ends the retries too.
    korr::testing::CountdownChecker never(0);
    f.adapter->setWriteRunChecker(&never);
    f.adapter->setTimeout(60000);
    f.device->writeStatuses = {korr::CanStatus::TxQueueFull};
    f.device->repeatLastWriteStatus = true;
    EXPECT_EQ(f.adapter->write(data), 0x2004000u);
}

TEST(CanPortFactory, NoDeviceNoPort)
{
    CanPortFactory none(
        "can0", PortKind::PCan, [] { return korr::RefCountedGuardedPtr<korr::CanPort>(); },
        CanLinkSettings{});
    EXPECT_EQ(none.createPort(), nullptr);
    CanPortFactory some(
        "can0", PortKind::ZCanUdp,
        [] { return korr::RefCountedGuardedPtr<korr::CanPort>(new FakeCanPort); },
        CanLinkSettings{});
    auto port = some.createPort();
    ASSERT_NE(port, nullptr);
    EXPECT_STREQ(port->typeName(), "PCAN");
    EXPECT_EQ(port->portKind(), PortKind::PCan);
    EXPECT_EQ(some.portKind(), PortKind::ZCanUdp);
}

TEST(PortFactories, RecordsPerKind)
{
    const struct
    {
        korr::SerialLineSettings s;
        std::uint32_t readConstant, readMultiplier, writeConstant, writeMultiplier;
    } cases[] = {
        {serialPortSettings(9600), 150, 10, 40, 3},
        {potBoxPortSettings(9600), 40, 3, 40, 3},
        {ftdiPortSettings(9600), 150, 3, 2000, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.s.baudRate, 9600u);
        EXPECT_EQ(c.s.dataBits, 3u);
        EXPECT_EQ(c.s.parity, 1u);
        EXPECT_EQ(c.s.stopBits, 0u);
        EXPECT_EQ(c.s.flowControl, 0u);
        EXPECT_EQ(c.s.readTimeoutConstant, c.readConstant);
        EXPECT_EQ(c.s.readTimeoutMultiplier, c.readMultiplier);
        EXPECT_EQ(c.s.writeTimeoutConstant, c.writeConstant);
        EXPECT_EQ(c.s.writeTimeoutMultiplier, c.writeMultiplier);
        EXPECT_EQ(c.s.pulseRts, 0u);
    }
    SerialPortFactory serial("/dev/ttyS0", 57600, 2.0);
    EXPECT_EQ(serial.portKind(), PortKind::Com);
    EXPECT_EQ(serial.portName(), "/dev/ttyS0");
    EXPECT_EQ(serial.timeoutMultiplier(), 2.0);
    auto port = serial.createPort();
    EXPECT_STREQ(port->typeName(), "COM");
    EXPECT_EQ(port->baudRate(), 57600u);
    EXPECT_EQ(port->timeout(), 150u);
    EXPECT_EQ(ZSBPortFactory("box", 38400).createPort()->portKind(), PortKind::Zsb);
    auto usb = LibUsbPortFactory("1/2").createPort();
    EXPECT_STREQ(usb->typeName(), "LIBUSB");
    EXPECT_TRUE(usb->isUsbDevice());
    EXPECT_TRUE(usb->supportsBatching());
    EXPECT_EQ(usb->baudRate(), 0u);
}
