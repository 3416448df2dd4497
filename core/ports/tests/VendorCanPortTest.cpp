// The CAN ports of the vendor adapters, each over a stand-in for its driver
// library.
#include "core/ports/CanPortVectorXL.h"
#include "core/ports/KvaserCanPort.h"
#include "core/ports/PCanPort.h"
#include "core/ports/PellmarCanPort.h"
#include "core/ports/testsupport/FakeFtdi.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "platform/kvaser/CanLib.h"
#include "platform/pcan/PcanBasic.h"
#include "platform/vector/XlDriver.h"

#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>

using korr::CanFrame;
using korr::testing::frame;
namespace CanStatus = korr::CanStatus;

namespace {

// A read that would wait a minute ends with "nothing read" once it is
// cancelled from another thread. A read not begun yet clears the request, so
// the request is repeated until the read ends.
void expectCancelEndsABlockingRead(korr::CanPort& port)
{
    std::atomic<bool> done{false};
    unsigned status = 0xFFFFFFFF;
    std::thread reader([&] {
        CanFrame f;
        std::uint64_t t = 0;
        status = port.read(f, t, 60000);
        done = true;
    });
    const bool ended = korr::testing::waitUntil([&] {
        port.cancelRead();
        return done.load();
    });
    reader.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(status, CanStatus::NothingRead);
}

// --- PCAN-Basic ------------------------------------------------------------

namespace pc = korr::platform::pcan;

struct FakePcan
{
    std::map<pc::PcanHandle, std::uint32_t> conditions;
    std::map<pc::PcanHandle, pc::PcanStatus> initResults;
    std::uint16_t btr = 0;
    std::deque<std::pair<pc::PcanMessage, pc::PcanTimestamp>> input;
    std::vector<pc::PcanMessage> written;
    pc::PcanStatus writeResult = 0;
    std::uint32_t listenOnly = 0;

    static FakePcan*& current()
    {
        static FakePcan* f = nullptr;
        return f;
    }
    FakePcan() : installed_(&table) { current() = this; }

    static pc::PcanStatus init(pc::PcanHandle h, std::uint16_t btr, std::uint8_t, std::uint32_t,
                               std::uint16_t)
    {
        current()->btr = btr;
        auto it = current()->initResults.find(h);
        return it == current()->initResults.end() ? pc::PCAN_ERROR_ILLHW : it->second;
    }
    static pc::PcanStatus uninit(pc::PcanHandle) { return 0; }
    static pc::PcanStatus reset(pc::PcanHandle)
    {
        current()->input.clear();
        return 0;
    }
    static pc::PcanStatus status(pc::PcanHandle) { return 0; }
    static pc::PcanStatus read(pc::PcanHandle, pc::PcanMessage* m, pc::PcanTimestamp* t)
    {
        auto& in = current()->input;
        if (in.empty())
            return pc::PCAN_ERROR_QRCVEMPTY;
        *m = in.front().first;
        *t = in.front().second;
        in.pop_front();
        return 0;
    }
    static pc::PcanStatus write(pc::PcanHandle, pc::PcanMessage* m)
    {
        current()->written.push_back(*m);
        return current()->writeResult;
    }
    static pc::PcanStatus getValue(pc::PcanHandle h, std::uint8_t p, void* buffer, std::uint32_t)
    {
        EXPECT_EQ(p, pc::PCAN_CHANNEL_CONDITION);
        auto it = current()->conditions.find(h);
        *static_cast<std::uint32_t*>(buffer) = it == current()->conditions.end() ? 0 : it->second;
        return 0;
    }
    static pc::PcanStatus setValue(pc::PcanHandle, std::uint8_t p, void* buffer, std::uint32_t)
    {
        EXPECT_EQ(p, pc::PCAN_LISTEN_ONLY);
        current()->listenOnly = *static_cast<std::uint32_t*>(buffer);
        return 0;
    }
    static constexpr pc::PcanBasicFunctions table = {init, uninit, reset,    status,
                                                     read, write,  getValue, setValue};
    const pc::PcanBasicHook::Scope installed_;
};

} // namespace

TEST(PCanPort, ChannelListNamesAvailableAndOccupiedChannels)
{
    FakePcan fake;
    fake.conditions = {{0x21, pc::PCAN_CHANNEL_AVAILABLE},
                       {0x31, pc::PCAN_CHANNEL_OCCUPIED},
                       {0x51, pc::PCAN_CHANNEL_AVAILABLE},
                       {0x52, 0}};
    const auto list = korr::pcanChannelList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].handle, 0x21);
    EXPECT_EQ(list[0].name, "PCAN-ISA 1");
    EXPECT_EQ(list[1].name, "PCAN-Dongle");
    EXPECT_EQ(list[2].name, "PCAN-USB 1");
    EXPECT_TRUE(korr::isPcanIsaOrDongle(0x28));
    EXPECT_TRUE(korr::isPcanIsaOrDongle(0x31));
    EXPECT_FALSE(korr::isPcanIsaOrDongle(0x51));

    const pc::PcanBasicFunctions absent{};
    const pc::PcanBasicHook::Scope noLibrary(&absent);
    EXPECT_TRUE(korr::pcanChannelList().empty());
    korr::RefCountedGuardedPtr<korr::PCanPort> port(new korr::PCanPort(0x51));
    EXPECT_EQ(port->open(500000, 500000), CanStatus::NoDriver);
}

TEST(PCanPort, StatusBitsAndFrames)
{
    FakePcan fake;
    fake.initResults = {{0x51, 0}, {0x52, pc::PCAN_ERROR_HWINUSE}};
    const struct
    {
        const char* condition;
        std::uint8_t handle;
        std::uint64_t rate;
        unsigned status;
    } opens[] = {
        {"device missing", 0x53, 500000, CanStatus::IllegalHardware},
        {"in use", 0x52, 500000, CanStatus::HardwareInUse},
        {"bad settings", 0x51, 123456, CanStatus::IllegalParamValue},
        {"opens", 0x51, 500000, 0},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.condition);
        korr::RefCountedGuardedPtr<korr::PCanPort> p(new korr::PCanPort(c.handle));
        EXPECT_EQ(p->open(c.rate, c.rate), c.status);
    }
    EXPECT_EQ(fake.btr, 0x001C);

    korr::RefCountedGuardedPtr<korr::PCanPort> port(new korr::PCanPort(0x51));
    CanFrame f;
    std::uint64_t t = 0;
    EXPECT_EQ(port->read(f, t, 0), CanStatus::Initialize);
    ASSERT_EQ(port->open(250000, 250000), 0u);
    EXPECT_EQ(port->read(f, t, 5), CanStatus::NothingRead);
    expectCancelEndsABlockingRead(*port);

    pc::PcanMessage status{};
    status.type = pc::PCAN_MESSAGE_STATUS;
    pc::PcanMessage ext{0xF8DA10F1, pc::PCAN_MESSAGE_EXTENDED, 2, {0xAA, 0xBB}};
    fake.input = {{status, {}}, {ext, {1500, 1, 250}}};
    ASSERT_EQ(port->read(f, t, 5), 0u); // the status message is skipped
    EXPECT_EQ(f.type, korr::CanMsgExtended);
    EXPECT_EQ(f.id, 0x18DA10F1u);
    EXPECT_EQ(f.length, 2);
    EXPECT_EQ(t, ((1ull << 32) + 1500) * 1000000 + 250000);

    ASSERT_EQ(port->write(frame(korr::CanMsgRemote, 0x7DF, {})), 0u);
    EXPECT_EQ(fake.written.back().type, pc::PCAN_MESSAGE_RTR);
    fake.writeResult = pc::PCAN_ERROR_QXMTFULL;
    EXPECT_EQ(port->write(frame(korr::CanMsgStandard, 0x7DF, {1})), CanStatus::TxQueueFull);
    EXPECT_EQ(port->setListenOnly(true), 0u);
    EXPECT_EQ(fake.listenOnly, pc::PCAN_PARAMETER_ON);
    EXPECT_TRUE(port->isHealthy());
}

// --- Kvaser CANlib ---------------------------------------------------------

namespace kv = korr::platform::kvaser;

namespace {

struct FakeCanLib
{
    int channels = 2;
    std::vector<unsigned> cardTypes = {kv::canHWTYPE_VIRTUAL, 48};
    int openResult = 7; // the handle, or an error
    int paramsResult = 0;
    long busFrequency = 0;
    std::vector<std::string> calls;
    struct Message
    {
        long id;
        std::vector<std::uint8_t> data;
        unsigned flags;
        unsigned long time;
    };
    std::deque<Message> input;
    std::vector<Message> written;
    int writeResult = 0;

    static FakeCanLib*& current()
    {
        static FakeCanLib* f = nullptr;
        return f;
    }
    FakeCanLib() : installedQueries_(&queries), installedIo_(&io) { current() = this; }

    static void initialise() {}
    static kv::CanStatus count(int* n)
    {
        *n = current()->channels;
        return 0;
    }
    static kv::CanStatus data(int channel, int item, void* buffer, std::size_t)
    {
        if (item != kv::canCHANNELDATA_CARD_TYPE)
            return kv::canERR_PARAM; // no description: the default name
        *static_cast<unsigned*>(buffer) =
            current()->cardTypes.at(static_cast<std::size_t>(channel));
        return 0;
    }
    static int open(int, int)
    {
        current()->calls.push_back("open");
        return current()->openResult;
    }
    static kv::CanStatus close(int)
    {
        current()->calls.push_back("close");
        return 0;
    }
    static kv::CanStatus params(int, long f, unsigned, unsigned, unsigned, unsigned, unsigned)
    {
        current()->busFrequency = f;
        return current()->paramsResult;
    }
    static kv::CanStatus busOn(int)
    {
        current()->calls.push_back("on");
        return 0;
    }
    static kv::CanStatus busOff(int)
    {
        current()->calls.push_back("off");
        return 0;
    }
    static kv::CanStatus readWait(int, long* id, void* data, unsigned* dlc, unsigned* flags,
                                  unsigned long* time, unsigned long)
    {
        auto& in = current()->input;
        if (in.empty())
            return kv::canERR_NOMSG;
        const Message m = in.front();
        in.pop_front();
        *id = m.id;
        std::copy(m.data.begin(), m.data.end(), static_cast<std::uint8_t*>(data));
        *dlc = static_cast<unsigned>(m.data.size());
        *flags = m.flags;
        *time = m.time;
        return 0;
    }
    static kv::CanStatus write(int, long id, void* data, unsigned dlc, unsigned flags)
    {
        auto* bytes = static_cast<std::uint8_t*>(data);
        current()->written.push_back({id, {bytes, bytes + dlc}, flags, 0});
        return current()->writeResult;
    }
    static kv::CanStatus flushRx(int) { return 0; }
    static kv::CanStatus flushTx(int) { return 0; }
    static kv::CanStatus readStatus(int, unsigned long* flags)
    {
        *flags = 0;
        return 0;
    }
    static kv::CanStatus output(int, unsigned) { return 0; }

    static constexpr kv::CanLibFunctions queries = {initialise, count, data};
    static constexpr kv::CanLibIoFunctions io = {
        open, close, params, busOn, busOff, readWait, write, flushRx, flushTx, readStatus, output};
    const kv::CanLibHook::Scope installedQueries_;
    const kv::CanLibIoHook::Scope installedIo_;
};

} // namespace

TEST(KvaserCanPort, DriverCodesMapOntoTheStatusBits)
{
    const std::pair<int, unsigned> cases[] = {
        {kv::canOK, 0},
        {kv::canERR_NOMSG, CanStatus::NothingRead},
        {kv::canERR_TIMEOUT, CanStatus::NothingRead},
        {kv::canERR_TXBUFOFL, CanStatus::TxFull},
        {kv::canERR_DRIVER, CanStatus::NoDriver},
        {kv::canERR_DRIVERLOAD, CanStatus::NoDriver},
        {kv::canERR_NOTFOUND, CanStatus::IllegalHardware},
        {kv::canERR_NOTINITIALIZED, CanStatus::IllegalHardware},
        {kv::canERR_INVHANDLE, CanStatus::Resource},
        {kv::canERR_PARAM, CanStatus::IllegalParamValue},
        {kv::canERR_HARDWARE, CanStatus::Unknown},
        {-99, CanStatus::Unknown},
    };
    for (auto [code, status] : cases)
        EXPECT_EQ(korr::kvaserStatus(code), status) << code;
}

TEST(KvaserCanPort, ChannelsOpenReadAndWrite)
{
    FakeCanLib fake;
    const auto list = korr::kvaserChannelList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].isVirtual);
    EXPECT_FALSE(list[1].isVirtual);
    EXPECT_EQ(list[1].name, "Kvaser CAN Port 2");

    const struct
    {
        const char* condition;
        int openResult;
        int paramsResult;
        unsigned status;
    } opens[] = {
        {"device missing", kv::canERR_NOTFOUND, 0, CanStatus::IllegalHardware},
        {"no driver", kv::canERR_DRIVERLOAD, 0, CanStatus::NoDriver},
        {"bad settings", 7, kv::canERR_PARAM, CanStatus::IllegalParamValue},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.condition);
        fake.openResult = c.openResult;
        fake.paramsResult = c.paramsResult;
        korr::RefCountedGuardedPtr<korr::KvaserCanPort> p(new korr::KvaserCanPort(1));
        EXPECT_EQ(p->open(500000, 500000), c.status);
        EXPECT_FALSE(p->isOpen());
    }
    fake.openResult = 7;
    fake.paramsResult = 0;
    fake.calls.clear();

    korr::RefCountedGuardedPtr<korr::KvaserCanPort> port(new korr::KvaserCanPort(1));
    ASSERT_EQ(port->open(500000, 500000), 0u);
    EXPECT_EQ(fake.busFrequency, -2); // canBITRATE_500K

    CanFrame f;
    std::uint64_t t = 0;
    EXPECT_EQ(port->read(f, t, 0), CanStatus::NothingRead);
    expectCancelEndsABlockingRead(*port);
    fake.input = {{0x38DA10F1, {1, 2, 3}, kv::canMSG_EXT | kv::canFDMSG_FDF, 42}};
    ASSERT_EQ(port->read(f, t, 0), 0u);
    EXPECT_EQ(f.type, korr::CanMsgExtended);
    EXPECT_EQ(f.id, 0x18DA10F1u);
    EXPECT_EQ(f.flags, 0x1);
    EXPECT_EQ(f.length, 3);
    EXPECT_EQ(t, 42000000u);

    ASSERT_EQ(port->write(frame(korr::CanMsgStandard, 0x7E0, {9})), 0u);
    EXPECT_EQ(fake.written.back().flags, kv::canMSG_STD);
    fake.writeResult = kv::canERR_TXBUFOFL;
    EXPECT_EQ(port->write(frame(korr::CanMsgStandard, 0x7E0, {9})), CanStatus::TxFull);
    EXPECT_TRUE(port->isHealthy());
    port->close();
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"open", "on", "off", "close"}));
}

// --- Vector XL -------------------------------------------------------------

namespace xl = korr::platform::vector;

namespace {

struct FakeXl
{
    xl::XlStatus openStatus = xl::XL_SUCCESS;
    std::uint64_t permission = ~0ull;
    int closes = 0;
    std::vector<std::string> calls;
    std::deque<xl::XlFrame> input;
    std::vector<xl::XlFrame> written;

    static FakeXl*& current()
    {
        static FakeXl* f = nullptr;
        return f;
    }
    FakeXl() { current() = this; }

    static xl::XlStatus openDriver() { return current()->openStatus; }
    static xl::XlStatus closeDriver()
    {
        ++current()->closes;
        return 0;
    }
    static xl::XlStatus config(std::vector<xl::XlChannel>* channels)
    {
        *channels = {{"VN1630A Channel 1", 0x1, 0, false}, {"Virtual Channel 1", 0x2, 1, true}};
        return 0;
    }
    static xl::XlStatus openPort(std::int64_t* port, std::uint64_t, std::uint64_t* permission)
    {
        *port = 5;
        *permission = current()->permission;
        return 0;
    }
    static xl::XlStatus closePort(std::int64_t)
    {
        current()->calls.push_back("closePort");
        return 0;
    }
    static xl::XlStatus bitrate(std::int64_t, std::uint64_t, unsigned long rate)
    {
        return rate > 1000000 ? xl::XL_ERR_WRONG_PARAMETER : xl::XL_SUCCESS;
    }
    static xl::XlStatus silent(std::int64_t, std::uint64_t, bool) { return 0; }
    static xl::XlStatus activate(std::int64_t, std::uint64_t) { return 0; }
    static xl::XlStatus deactivate(std::int64_t, std::uint64_t)
    {
        current()->calls.push_back("deactivate");
        return 0;
    }
    static xl::XlStatus transmit(std::int64_t, std::uint64_t, const xl::XlFrame* f)
    {
        current()->written.push_back(*f);
        return 0;
    }
    static xl::XlStatus receive(std::int64_t, xl::XlFrame* f, unsigned)
    {
        auto& in = current()->input;
        if (in.empty())
            return xl::XL_ERR_QUEUE_IS_EMPTY;
        *f = in.front();
        in.pop_front();
        return 0;
    }
    static xl::XlStatus flushRx(std::int64_t) { return 0; }
    static xl::XlStatus flushTx(std::int64_t, std::uint64_t) { return 0; }

    static constexpr xl::XlDriverFunctions table = {
        openDriver, closeDriver, config,   openPort, closePort, bitrate, silent,
        activate,   deactivate,  transmit, receive,  flushRx,   flushTx,
    };
};

} // namespace

TEST(CanPortVectorXL, WithoutAnOpenDriverThereAreNoChannels)
{
    EXPECT_FALSE(xl::xlDriverOpen());
    EXPECT_TRUE(korr::vectorChannelList().empty());
    korr::RefCountedGuardedPtr<korr::CanPortVectorXL> port(new korr::CanPortVectorXL(0));
    EXPECT_EQ(port->open(500000, 500000), CanStatus::NoDriver);

    FakeXl fake;
    fake.openStatus = 118; // the driver does not open
    std::optional<xl::XlDriverScope> driver(std::in_place, &FakeXl::table);
    EXPECT_FALSE(xl::xlDriverOpen());
    EXPECT_TRUE(korr::vectorChannelList().empty());
    driver.reset();
    EXPECT_EQ(fake.closes, 0); // a driver that did not open is not closed
}

TEST(CanPortVectorXL, ChannelsOpenReadWriteAndClose)
{
    FakeXl fake;
    std::optional<xl::XlDriverScope> driver(std::in_place, &FakeXl::table);
    const auto list = korr::vectorChannelList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Virtual Channel 1");
    EXPECT_TRUE(list[1].isVirtual);

    const struct
    {
        const char* condition;
        std::uint32_t channel;
        std::uint64_t rate;
        std::uint64_t permission;
        unsigned status;
    } opens[] = {
        {"device missing", 9, 500000, ~0ull, CanStatus::IllegalHardware},
        {"in use", 0, 500000, 0, CanStatus::HardwareInUse},
        {"bad settings", 0, 2000000, ~0ull, CanStatus::IllegalParamValue},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.condition);
        fake.permission = c.permission;
        korr::RefCountedGuardedPtr<korr::CanPortVectorXL> p(new korr::CanPortVectorXL(c.channel));
        EXPECT_EQ(p->open(c.rate, c.rate), c.status);
    }
    fake.permission = ~0ull;
    fake.calls.clear();

    korr::RefCountedGuardedPtr<korr::CanPortVectorXL> port(new korr::CanPortVectorXL(0));
    ASSERT_EQ(port->open(500000, 500000), 0u);
    CanFrame f;
    std::uint64_t t = 0;
    EXPECT_EQ(port->read(f, t, 5), CanStatus::NothingRead);
    xl::XlFrame in;
    in.id = 0x18DA10F1 | xl::XL_CAN_EXT_MSG_ID;
    in.dlc = 1;
    in.data[0] = 0x42;
    in.timeNs = 99;
    fake.input = {in};
    ASSERT_EQ(port->read(f, t, 5), 0u);
    EXPECT_EQ(f.type, korr::CanMsgExtended);
    EXPECT_EQ(f.id, 0x18DA10F1u);
    EXPECT_EQ(t, 99u);
    ASSERT_EQ(port->write(frame(korr::CanMsgRemote, 0x123, {})), 0u);
    EXPECT_EQ(fake.written.back().flags, xl::XL_CAN_MSG_FLAG_REMOTE_FRAME);
    port->close();
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"deactivate", "closePort"}));
    driver.reset();
    EXPECT_EQ(fake.closes, 1);
}

// --- Pellmar ---------------------------------------------------------------

TEST(PellmarCanPort, SerialLineCanOverTheFtdiLink)
{
    korr::testing::FakeFtdi ftdi;
    ftdi.add("USB Serial", "S1", 0x10);
    ftdi.add("Pellmar CAN Interface", "P1", 0x21);
    ftdi.add("Pellmar CAN Interface", "P2", 0x22).inUse = true;
    const auto list = korr::pellmarInterfaceList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].identifier, 0x21u);
    EXPECT_EQ(list[0].name, "Pellmar CAN Interface");

    const struct
    {
        const char* condition;
        std::uint32_t identifier;
        std::uint64_t rate;
        unsigned status;
    } opens[] = {
        {"device missing", 0x10, 500000, CanStatus::IllegalHardware}, // a plain cable
        {"in use", 0x22, 500000, CanStatus::HardwareInUse},
        {"bad settings", 0x21, 300000, CanStatus::IllegalParamValue},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.condition);
        korr::RefCountedGuardedPtr<korr::PellmarCanPort> p(new korr::PellmarCanPort(c.identifier));
        EXPECT_EQ(p->open(c.rate, c.rate), c.status);
    }

    auto& link = ftdi.devices[1];
    korr::RefCountedGuardedPtr<korr::PellmarCanPort> port(new korr::PellmarCanPort(0x21));
    ASSERT_EQ(port->open(500000, 500000), 0u);
    EXPECT_EQ(link.written, "C\rS6\rO\r");
    link.written.clear();
    ASSERT_EQ(port->write(frame(korr::CanMsgExtended, 0x18DA10F1, {0xDE, 0xAD})), 0u);
    EXPECT_EQ(link.written, "T18DA10F12DEAD\r");

    CanFrame f;
    std::uint64_t t = 0;
    EXPECT_EQ(port->read(f, t, 2), CanStatus::NothingRead);
    expectCancelEndsABlockingRead(*port);
    const std::string replies = "z\r\at7E8203AA\rt7E9101\r";
    link.input.assign(replies.begin(), replies.end());
    ASSERT_EQ(port->read(f, t, 2), 0u);
    EXPECT_EQ(f.id, 0x7E8u);
    EXPECT_EQ(f.length, 2);
    EXPECT_EQ(f.data[1], 0xAA);
    ASSERT_EQ(port->read(f, t, 2), 0u);
    EXPECT_EQ(f.id, 0x7E9u);

    link.writeLimit = 3;
    EXPECT_EQ(port->write(frame(korr::CanMsgStandard, 0x7E0, {1})), CanStatus::TxQueueFull);
    link.writeLimit = 0xFFFFFFFF;
    link.written.clear();
    EXPECT_EQ(port->setListenOnly(true), 0u);
    EXPECT_EQ(link.written, "C\rL\r");
    EXPECT_EQ(port->write(frame(korr::CanMsgStandard, 0x7E0, {1})), CanStatus::IllegalOperation);
    link.gone = true;
    EXPECT_FALSE(port->isHealthy());
    EXPECT_EQ(port->read(f, t, 2), CanStatus::IllegalHardware);
}
