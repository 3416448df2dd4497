// Program control, memory reads, the unsecured download and live data
// through the engine against the fake ECU.
#include "ecu/comms/DataListenerHandler.h"
#include "ecu/comms/MemoryRequests.h"
#include "ecu/comms/PctlRequest.h"
#include "ecu/comms/tests/RequestTestFixture.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/ValueObjectIndex.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace {

class Requests : public EngineFixture
{
protected:
    void registers()
    {
        vdf->registerAt(0)->setAddress(0x60, 1);
        vdf->registerAt(1)->setAddress(0x61, 1);
    }
    // A short read of PCTL (0x60).
    static bool isPctlRead(const Bytes& f)
    {
        return f.size() > 1 && (f[0] & 0xC0) == 0xC0 && f[1] == 0x60;
    }
    std::vector<std::pair<bool, std::uint8_t>> pctlTraffic()
    {
        std::vector<std::pair<bool, std::uint8_t>> out;
        std::lock_guard g(port->lock);
        for (const Bytes& f : port->ecu.received) {
            if ((f[0] & 0xE0) == 0x20 && f.size() > 3 && f[1] == 0 && f[2] == 0x60)
                out.emplace_back(true, f[3]);
            else if (isPctlRead(f))
                out.emplace_back(false, 0);
        }
        return out;
    }
};

// Records what the registry hands out.
struct Recorder
{
    std::map<std::uint32_t, Bytes> last;
    std::map<std::uint32_t, int> count;
    void onData(const DataListenerRecord& r, std::uint32_t, std::uint32_t)
    {
        last[r.address] = Bytes(r.data, r.data + r.size);
        ++count[r.address];
    }
    DataListener listener(std::uint32_t address, std::uint32_t size, std::uint32_t ratePower)
    {
        DataListener l;
        l.callback = DataListenerCallback::of<Recorder, &Recorder::onData>(this);
        l.address = address;
        l.size = size;
        l.requestClass = ratePower;
        l.serial = address;
        return l;
    }
};

} // namespace

TEST_F(Requests, ProgramControlPollsWritesAndChecksPack)
{
    struct Case
    {
        std::uint8_t pack;
        std::int64_t code;
    } cases[] = {{0x80, 0}, {0x11, ecuerror::kOperationFailed}};
    for (const Case& c : cases) {
        SetUp();
        registers();
        withEcu([&](FakeEcu& ecu) {
            ecu.scriptReads(0x60, {1, 1});
            ecu.setProgramControl(0x60, 0x61, c.pack, 1);
            return 0;
        });
        start();
        const RequestId id = engine->programControl();
        EXPECT_EQ(waitFor(id), c.code);
        // Reads 1, 1, 0, the write of 0x80, then busy once and 0.
        const auto traffic = pctlTraffic();
        ASSERT_GE(traffic.size(), 6u);
        EXPECT_EQ(traffic[0], std::make_pair(false, std::uint8_t(0)));
        EXPECT_EQ(traffic[3], std::make_pair(true, std::uint8_t(0x80)));
        EXPECT_EQ(traffic.size(), 6u);
        TearDown();
    }
}

TEST_F(Requests, ProgramControlNeedsBothRegisters)
{
    vdf->registerAt(0)->setAddress(0x60, 1);
    start();
    const RequestId id = engine->programControl();
    EXPECT_EQ(waitFor(id), ecuerror::kNotSupported);
    bool said = false;
    for (const auto& m : client.messages)
        said = said || m.text == "PACK is not defined for this ECU";
    EXPECT_TRUE(said);
}

TEST_F(Requests, ProgramControlWithoutStatProgEeGivesUpAfterFiveSeconds)
{
    // The engine's tick moves on by 100 ms with each PCTL read and with
    // nothing else (idle polls come as the threads happen to meet), so the
    // request gives up at the answer to its first read past the limit: the
    // 51st (5.1 s) without "stat prog ee", the 301st (30.1 s) with it. The
    // read it had queued again before giving up may still go out.
    struct Case
    {
        bool statProgEe;
        std::uint32_t reads; // PCTL reads before giving up
    } cases[] = {{false, 51}, {true, 301}};
    for (const Case& c : cases) {
        SetUp();
        registers();
        if (c.statProgEe)
            value("stat prog ee", 0x70);
        withEcu([](FakeEcu& ecu) {
            ecu.scriptReads(0x60, std::vector<std::uint8_t>(100000, 1)); // never ready
            return 0;
        });
        auto wire = std::make_shared<std::atomic<std::uint32_t>>(0);
        port->beforeWrite = [wire](const Bytes& f) {
            if (isPctlRead(f))
                *wire += 100;
        };
        // The tick as the request last read it (it reads it on this thread,
        // the engine's thread only for its idle polls).
        auto seen = std::make_shared<std::atomic<std::uint32_t>>(0);
        tick = [wire, seen, home = std::this_thread::get_id()] {
            const std::uint32_t now = wire->load();
            if (std::this_thread::get_id() == home)
                seen->store(now);
            return now;
        };
        start();
        const RequestId id = engine->programControl();
        EXPECT_EQ(waitFor(id), ecuerror::kTimeout) << c.statProgEe;
        EXPECT_EQ(seen->load(), 100 * c.reads) << c.statProgEe;
        const std::size_t reads = pctlTraffic().size();
        EXPECT_GE(reads, c.reads) << c.statProgEe;
        EXPECT_LE(reads, c.reads + 1) << c.statProgEe;
        TearDown();
        tick = nullptr;
    }
}

TEST_F(Requests, MemoryReadInPiecesIsAssembledInOrder)
{
    withEcu([](FakeEcu& ecu) {
        for (int i = 0; i < 10; ++i)
            ecu.memory[0x700 + i] = std::uint8_t(0x30 + i);
        return 0;
    });
    start();
    CommsCommand read;
    read.set(EcuDataRef{0x700, 10, 0}, commscode::kRead, 1, true);
    auto request = std::make_unique<RwRequest>(*engine, read);
    request->setMaxOpLength(4);
    MemoryResult result;
    request->signals().memoryResult->connect([&](const MemoryResult& r) { result = r; });
    const RequestId id = engine->submit(std::move(request), RequestList::Priority);
    ASSERT_EQ(waitFor(id), 0);
    EXPECT_EQ(result.command.data.toVector(),
              (Bytes{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39}));
    std::vector<std::uint32_t> sizes;
    std::lock_guard g(port->lock);
    for (const Bytes& f : port->ecu.received) {
        if ((f[0] & 0xF0) == 0x30 && f[1] == 0x07)
            sizes.push_back(1u << (f[0] & 0x0F));
        else if ((f[0] & 0xC0) == 0xC0 && ((f[0] & 0x1F) << 8 | f[1]) >= 0x700 &&
                 ((f[0] & 0x1F) << 8 | f[1]) < 0x70A)
            sizes.push_back((f[0] & 0x20) ? 2 : 1); // short enough for the short frame
    }
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{4, 4, 2}));
}

TEST_F(Requests, MemoryWriteThatKeepsFailingEndsWithTheError)
{
    tick = steppingTick(50); // the idle polls between retries come at once
    withEcu([](FakeEcu& ecu) {
        ecu.standingFault = FakeEcu::Fault::Lost;
        ecu.faultFilter = [](std::span<const std::uint8_t> f) { return (f[0] & 0xF0) == 0x20; };
        return 0;
    });
    start();
    CommsCommand write;
    write.set(EcuDataRef{0x700, 2, 0}, commscode::kWrite, 1, true);
    write.data = SmallBuffer{1, 2};
    EXPECT_EQ(waitFor(engine->writeMemory(write)), ecuerror::kRx | ecuerror::kTimeout);
}

TEST(UnsecuredDownload, RangesThatTouchAreReadAsOne)
{
    struct Case
    {
        std::vector<EcuDataRef> in;
        std::vector<EcuDataRef> out;
    } cases[] = {
        {{{0x110, 16, 0}, {0x100, 16, 0}}, {{0x100, 32, 0}}},
        {{{0x100, 16, 0}, {0x111, 16, 0}}, {{0x100, 16, 0}, {0x111, 16, 0}}},
        {{{0x100, 64, 0}, {0x110, 4, 0}}, {{0x100, 64, 0}}},
        {{{0x100, 16, 0}, {0x110, 16, 1}}, {{0x100, 16, 0}, {0x110, 16, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadUnsecureDataRequest::mergeRanges(c.in), c.out);
}

TEST_F(Requests, UnsecuredDownloadFillsTheCalibrationAndSkipsWhatFails)
{
    tick = steppingTick(50); // the idle polls between retries come at once
    vdf->addSystemConstant({"UNSECURE_PAGES", "1", "3"});
    MemoryCalibration calibration(0, 0x10000, vdf);
    vdf->attachCalibration(&calibration);
    withEcu([](FakeEcu& ecu) {
        ecu.memory[0x100] = 0x11;
        ecu.memory[0x300] = 0x33;
        ecu.faultFilter = [](std::span<const std::uint8_t> f) {
            return (f[0] & 0xF0) == 0x30 && f[1] == 0x03 && f[2] == 0x40;
        };
        ecu.standingFault = FakeEcu::Fault::Lost;
        return 0;
    });
    start();
    const RequestId id = engine->readUnsecureData(nullptr);
    EXPECT_EQ(waitFor(id), 0);
    EXPECT_EQ(calibration.byteAt(0x100), 0x11);
    EXPECT_EQ(calibration.byteAt(0x300), 0x33);
    bool said = false;
    for (const auto& m : client.messages)
        said = said || m.text == "Failed to read address 0x00000340, size 64";
    EXPECT_TRUE(said);
    vdf->attachCalibration(nullptr);
}

TEST_F(Requests, UnsecuredDownloadReadsTheOptionsUserScalarsScaleWith)
{
    const auto valueIndexOf = [&](const ComType* object) {
        return vellora::testing::valueObjectIndexOf(*vdf, object);
    };
    UserScalar* both = vdf->createUserScalar();
    both->setScaleOption(valueIndexOf(value("gain", 0x500)));
    both->setOffsetOption(valueIndexOf(value("shift", 0x510, 2)));
    UserScalar* scaleOnly = vdf->createUserScalar();
    scaleOnly->setScaleOption(valueIndexOf(value("rate", 0x520)));
    scaleOnly->setOffsetOption(4000); // names no object: nothing to read
    value("unrelated", 0x530);
    value("log rate", 0x540);
    MemoryCalibration calibration(0, 0x10000, vdf);
    vdf->attachCalibration(&calibration);
    withEcu([](FakeEcu& ecu) {
        for (std::uint32_t a : {0x500u, 0x510u, 0x511u, 0x520u, 0x530u, 0x540u})
            ecu.memory[a] = std::uint8_t(a >> 4);
        return 0;
    });
    start();
    EXPECT_EQ(waitFor(engine->readUnsecureData(nullptr)), 0);
    struct Case
    {
        std::uint32_t address;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {0x500, 0x50}, {0x510, 0x51}, {0x511, 0x51}, {0x520, 0x52}, {0x530, 0}, {0x540, 0x54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(int(calibration.byteAt(c.address)), int(c.expected));
    }
    vdf->attachCalibration(nullptr);
}

TEST_F(Requests, LiveDataPacksSmallValuesIntoTheDataList)
{
    vdf->logBuffer()->setAddress(0x400, 2);
    vdf->logBufferSize = 4;
    Recorder recorder;
    registry.add(recorder.listener(0x10, 1, 0));
    registry.add(recorder.listener(0x12, 1, 0));
    registry.add(recorder.listener(0x20, 2, 1));
    registry.add(recorder.listener(0x3000, 4, 0));
    withEcu([](FakeEcu& ecu) {
        ecu.setDataList({0x400, 2, 4, false});
        ecu.memory[0x10] = 0xA1;
        ecu.memory[0x12] = 0xA2;
        ecu.memory[0x20] = 0xB1;
        ecu.memory[0x21] = 0xB2;
        for (int i = 0; i < 4; ++i)
            ecu.memory[0x3000 + i] = std::uint8_t(0xC0 + i);
        return 0;
    });
    start();
    DataListenerHandler* handler = engine->liveDataHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        return recorder.count[0x10] > 3 && recorder.count[0x20] > 1 && recorder.count[0x3000] > 1;
    }));
    EXPECT_EQ(handler->state(), DataListenerHandler::Running);
    EXPECT_EQ(recorder.last[0x10], Bytes{0xA1});
    EXPECT_EQ(recorder.last[0x12], Bytes{0xA2});
    EXPECT_EQ(recorder.last[0x20], (Bytes{0xB1, 0xB2}));
    EXPECT_EQ(recorder.last[0x3000], (Bytes{0xC0, 0xC1, 0xC2, 0xC3}));
    const auto schedule = handler->schedule();
    ASSERT_EQ(schedule.size(), 3u);
    EXPECT_EQ(schedule[0].type, DataListenerHandler::ReadKind::DataList);
    EXPECT_EQ(schedule[0].index, 3u);
    EXPECT_EQ(schedule[0].ratePower, 1u);
    EXPECT_EQ(schedule[1].type, DataListenerHandler::ReadKind::DataList);
    EXPECT_EQ(schedule[1].index, 2u);
    EXPECT_EQ(schedule[1].ratePower, 0u);
    EXPECT_EQ(schedule[2].type, DataListenerHandler::ReadKind::Single);
    EXPECT_EQ(handler->singleEntries().size(), 1u);
    // The table holds the codes from its end: entry 0 last.
    withEcu([](FakeEcu& ecu) {
        EXPECT_EQ(Bytes(ecu.memory.begin() + 0x402, ecu.memory.begin() + 0x408),
                  (Bytes{0x20, 0x20, 0x12, 0x00, 0x10, 0x00}));
        return 0;
    });
}

// A measurement interval of 0 is no limit: the values are read again as
// soon as they answered, never held back by the interval they had before.
TEST_F(Requests, AnIntervalOfZeroReadsAgainWithoutWaiting)
{
    Recorder recorder;
    registry.add(recorder.listener(0x3000, 4, 0));
    start();
    // An interval no test outlasts: nothing more becomes due.
    engine->setMeasurementRate(1e6);
    // Reads already under way answer meanwhile.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    pumpUntil([&] { return std::chrono::steady_clock::now() > settled; });
    const int before = recorder.count[0x3000];
    engine->setMeasurementRate(0.0);
    EXPECT_EQ(engine->measurementRate(), 0.0);
    EXPECT_TRUE(pumpUntil([&] { return recorder.count[0x3000] > before + 20; }))
        << recorder.count[0x3000] - before << " reads";
    // A negative interval is no setting: reading goes on unlimited.
    engine->setMeasurementRate(-5.0);
    const int later = recorder.count[0x3000];
    EXPECT_TRUE(pumpUntil([&] { return recorder.count[0x3000] > later + 20; }));
}

// Values longer than the protocol's longest read (2 bytes here) come in
// several reads, the values inside them once a round with them.
TEST_F(Requests, LiveDataLongerThanOneReadIsGatheredFromItsReads)
{
    ProtocolSpec protocol = protocolSpecForKind(ProtocolKind::KorrExtended);
    protocol.readLength = 2;
    protocol.writeLength = 64;
    vdf->setDefaultProtocol(protocol);
    Recorder recorder;
    registry.add(recorder.listener(0x3000, 8, 0));
    registry.add(recorder.listener(0x3002, 1, 0));
    registry.add(recorder.listener(0x3100, 2, 0));
    registry.add(recorder.listener(0x3200, 5, 1));
    withEcu([](FakeEcu& ecu) {
        for (int i = 0; i < 8; ++i)
            ecu.memory[0x3000 + i] = std::uint8_t(0xC0 + i);
        ecu.memory[0x3100] = 0xD0;
        ecu.memory[0x3101] = 0xD1;
        for (int i = 0; i < 5; ++i)
            ecu.memory[0x3200 + i] = std::uint8_t(0xE0 + i);
        return 0;
    });
    start();
    ASSERT_TRUE(pumpUntil([&] {
        return recorder.count[0x3000] > 2 && recorder.count[0x3002] > 2 &&
               recorder.count[0x3100] > 2 && recorder.count[0x3200] > 1;
    }));
    EXPECT_EQ(recorder.last[0x3000], (Bytes{0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7}));
    EXPECT_EQ(recorder.last[0x3002], Bytes{0xC2});
    EXPECT_EQ(recorder.last[0x3100], (Bytes{0xD0, 0xD1}));
    EXPECT_EQ(recorder.last[0x3200], (Bytes{0xE0, 0xE1, 0xE2, 0xE3, 0xE4}));
    // Every read is at most the protocol's length.
    for (const DataReadRequest& r : engine->liveDataHandler()->singleEntries())
        EXPECT_LE(r.size, 2u);
    // The value inside the long one comes with it, not once more per read.
    EXPECT_LE(std::abs(recorder.count[0x3002] - recorder.count[0x3000]), 1);
}

TEST_F(Requests, LiveDataCapacityMovesTheLastEntriesToSingleReads)
{
    vdf->logBuffer()->setAddress(0x400, 2);
    vdf->logBufferSize = 10;
    Recorder recorder;
    for (std::uint32_t i = 0; i < 12; ++i)
        registry.add(recorder.listener(0x10 + 2 * i, 1, 0));
    withEcu([](FakeEcu& ecu) {
        ecu.setDataList({0x400, 2, 10, false});
        return 0;
    });
    start();
    DataListenerHandler* handler = engine->liveDataHandler();
    ASSERT_TRUE(pumpUntil([&] { return handler->state() == DataListenerHandler::Running; }));
    const auto singles = handler->singleEntries();
    ASSERT_EQ(singles.size(), 2u);
    EXPECT_EQ(singles[0].address, 0x10u + 2 * 10);
    EXPECT_EQ(singles[1].address, 0x10u + 2 * 11);
}

TEST_F(Requests, NineFailedUploadsDisableTheDataList)
{
    tick = steppingTick(50); // the idle polls between retries come at once
    vdf->logBuffer()->setAddress(0x400, 2);
    vdf->logBufferSize = 4;
    Recorder recorder;
    registry.add(recorder.listener(0x10, 1, 0));
    withEcu([](FakeEcu& ecu) {
        ecu.memory[0x10] = 0x77;
        ecu.faultFilter = [](std::span<const std::uint8_t> f) {
            return (f[0] & 0xF0) == 0x20 && f[1] == 0x04; // writes into the table
        };
        ecu.standingFault = FakeEcu::Fault::Lost;
        return 0;
    });
    start();
    DataListenerHandler* handler = engine->liveDataHandler();
    ASSERT_TRUE(pumpUntil([&] { return handler->state() == DataListenerHandler::Disabled; }));
    ASSERT_TRUE(pumpUntil([&] { return recorder.count[0x10] > 2; }));
    EXPECT_EQ(recorder.last[0x10], Bytes{0x77});
    int uploads = 0;
    std::lock_guard g(port->lock);
    for (const Bytes& f : port->ecu.received)
        uploads += (f[0] & 0xF0) == 0x20 && f[1] == 0x04;
    EXPECT_EQ(uploads, 9);
}
