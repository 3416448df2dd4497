// The simulated internal log end to end, one case per format: created by the
// simulator (createLog) from its definition's internal-logging setup, set as the simulator's Raw
// Log (and Raw Setup), downloaded in-process through the host's log transaction and read by the log
// processing. Every channel's decoded samples are its counters from its first sample on, at the
// decoder's times, and the processed store opens with those channels.
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/RawLogWriter.h"
#include "app/simulator/testsupport/SimHostFixture.h"

#include "analysis/logger/LogProcessor.h"
#include "analysis/logs/StfFile.h"
#include "ecu/definition/Region.h"
#include "ecu/logfiles/EcuLogFile.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuDownloadLog.h"
#include "testing/HexText.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace simtest;
using namespace vellora;
using txcore::CreateRawLogResult;
using txcore::writeRawLog;

namespace rawlogroundtriptest {

// A logged channel of the definition: its slot (from 1), the size of its
// data object (0: a slot whose log code is 0), byte order and first value.
struct Logged
{
    std::uint32_t slot;
    std::uint32_t size;
    bool bigEndian;
    std::uint16_t start;
};

constexpr std::uint32_t kLogCodeItems = 0x7000;
constexpr std::uint32_t kRateItem = 0x7800;
constexpr std::uint32_t kObjects = 0x0100;

// Counters of a channel from its first sample: start + 1, start + 2, ...;
// two-byte ones most significant byte first, whatever the object's order.
Bytes counters(const Logged& c, std::size_t samples)
{
    Bytes bytes;
    for (std::size_t k = 1; k <= samples; ++k) {
        const std::uint32_t v = std::uint32_t(c.start + k) & (c.size == 1 ? 0xFF : 0xFFFF);
        if (c.size == 1)
            bytes.push_back(std::uint8_t(v));
        else
            bytes.insert(bytes.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    }
    return bytes;
}

Bytes decodedSamples(const LogProcessorChannel& channel)
{
    Bytes bytes = channel.decodeBuffer;
    for (const auto& chunk : channel.samples.memoryChunks())
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}

class RawLogRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        // Regions of the logged values and of the setup's items: the log is
        // built from a snapshot of the regions.
        for (auto [name, start, size] : {std::tuple{"LOGGED", kObjects, 0x100u},
                                         std::tuple{"LOGSETUP", kLogCodeItems, 0x900u}}) {
            Region* region = vdf->createRegion();
            region->setName(korr::String(name));
            region->setRange(start, size);
            region->setPresent(true);
        }
        sim.setup(korr::String("COM"), vdf.get());
        sim.setEndReadsWhenDeviceIdle(true);
        host.factory = std::make_shared<SimPortFactory>(sim);
        host.installed = vdf;
        host.password = korr::String(kPassword);
    }
    void TearDown() override
    {
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
    }

    // The internal-logging setup: "log code N" items holding the codes of
    // the channels' objects, "LOG_TYPE" and the "log rate" item.
    void declare(const char* logType, std::uint8_t rate, const std::vector<Logged>& channels)
    {
        vdf->addSystemConstant({korr::String("LOG_TYPE"), korr::String(logType)});
        option("log rate", kRateItem, 1, rate);
        for (const Logged& c : channels) {
            const std::uint32_t address = kObjects + 4 * c.slot;
            std::uint16_t code = 0;
            if (c.size != 0) {
                code = std::uint16_t(address | (c.size == 2 ? 0x2000 : 0));
                Parameter* p = addParameter(*vdf, ("value " + std::to_string(c.slot)).c_str(),
                                            address, c.size);
                p->setEndianMode(c.bigEndian ? EndianMode::BigEndian : EndianMode::LittleEndian);
                if (c.size == 1)
                    pokeMemory(sim, address, {std::uint8_t(c.start)});
                else if (c.bigEndian)
                    pokeMemory(sim, address, {std::uint8_t(c.start >> 8), std::uint8_t(c.start)});
                else
                    pokeMemory(sim, address, {std::uint8_t(c.start), std::uint8_t(c.start >> 8)});
            }
            option(("log code " + std::to_string(c.slot)).c_str(), kLogCodeItems + 2 * c.slot, 2,
                   code);
        }
    }
    void option(const char* name, std::uint32_t address, std::uint32_t size, std::uint16_t value)
    {
        Option* o = vdf->createOption();
        o->setName(korr::String(name));
        o->setDataType(size == 1 ? 11 : 7);
        o->setAddress(address, size);
        if (size == 1)
            pokeMemory(sim, address, {std::uint8_t(value)});
        else
            pokeMemory(sim, address, {std::uint8_t(value), std::uint8_t(value >> 8)});
    }

    // Connects and downloads the log into `target`.
    void download(const korr::String& target)
    {
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        pokeMemory(sim, kSerialAddress, {0x00, 0x12, 0x34, 0x56});
        pokeMemory(sim, kCoProAddress, {'0', '3', 'X', '0', '5'});
        sim.start();
        ASSERT_EQ(completeTransaction(host, new EcuConnect(5)), 0u);
        host.ecu()->setSynchronised(true);
        auto* transaction = new EcuDownloadLog(target);
        transaction->setAskEraseLog([] { return 0; });
        ASSERT_EQ(completeTransaction(host, transaction), 0u);
    }

    std::shared_ptr<Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
};

// Slots 1 to n; every third channel 2 bytes (alternately big- and
// little-endian), the others 1 byte, each with its own first value.
std::vector<Logged> slots(std::uint32_t n, std::uint32_t emptySlot = 0)
{
    std::vector<Logged> channels;
    for (std::uint32_t s = 1; s <= n; ++s) {
        const std::uint32_t size = s == emptySlot ? 0 : s % 3 == 0 ? 2 : 1;
        channels.push_back({s, size, s % 2 == 0, std::uint16_t(s == 2 ? 0xFFFE : 0xF0 + 7 * s)});
    }
    return channels;
}

TEST_F(RawLogRoundTrip, EveryFormatDecodesIntoTheCountersWritten)
{
    struct Case
    {
        const char* logType;
        std::uint8_t rate;
        std::vector<Logged> channels;
        std::uint32_t duration;
        int fileType;
        // The decoder's interval of the first channel (fast) in ms.
        std::uint32_t fastInterval;
    };
    const Case cases[] = {
        // 11 logged channels (slot 4 logs nothing): 3 fast, 8 slow; step 8.
        {"normal", 2, slots(12, 4), 400, 1, 8},
        {"linear", 3, slots(5), 300, 7, 3},
        {"v0.06", 1, slots(45), 200, 6, 1},
        // 30 slots: 24 fast (one of them empty) and 6 slow.
        {"ZR80_00v01", 2, slots(30, 7), 600, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logType);
        TearDown();
        SetUp();
        declare(c.logType, c.rate, c.channels);

        std::optional<CreateRawLogResult> result;
        sim.createLog({[&](const CreateRawLogResult& r) { result = r; }, c.duration});
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return result.has_value(); }));
        const CreateRawLogResult& written = *result;
        ASSERT_TRUE(written.success) << written.error.toStdString();
        EXPECT_EQ(written.rawSetupPath.empty(), c.fileType != 8);
        sim.setRawLogPath(written.rawLogPath);
        sim.setRawSetupPath(written.rawSetupPath);

        korr::testing::TempDir dir;
        const korr::String target = korr::testing::pathText(dir / "downloaded.log");
        download(target);
        if (HasFatalFailure())
            return;

        OpenedLogFile file = openLogFile(target);
        ASSERT_EQ(file.type, c.fileType);
        LogProcessor processor(file.type, file.size, *sim.memory(), nullptr);
        processor.read(*file.stream);
        file.stream.reset();

        std::vector<Logged> logged;
        for (const Logged& l : c.channels)
            if (l.size != 0)
                logged.push_back(l);
        ASSERT_GE(processor.channels().size(), logged.size());
        for (std::size_t i = 0; i < logged.size(); ++i) {
            SCOPED_TRACE("slot " + std::to_string(logged[i].slot));
            const LogProcessorChannel& channel = processor.channels()[i];
            EXPECT_EQ(channel.recordSize, logged[i].size);
            const Bytes got = decodedSamples(channel);
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(korr::testing::toHex(got),
                      korr::testing::toHex(counters(logged[i], got.size() / logged[i].size)));
        }
        // Every tick up to the duration is there: sample w stands at
        // w x interval.
        const std::size_t firstSamples =
            decodedSamples(processor.channels()[0]).size() / logged[0].size;
        EXPECT_GE(firstSamples, c.duration / c.fastInterval + 1);

        const korr::String output = korr::testing::pathText(dir / "log.stf");
        processLogFile(target, output, *sim.memory(), nullptr);
        lumo::stf::File store;
        ASSERT_TRUE(store.openReadOnly(output)) << store.lastError().toStdString();
        EXPECT_TRUE(store.isEcuLog());
        EXPECT_EQ(store.sourceCount(), logged.size());
    }
}

TEST_F(RawLogRoundTrip, ZrEightyGroupCountsFollowTheSlots)
{
    struct Case
    {
        std::uint32_t slots;
        std::string counts;
    };
    for (const Case& c : {Case{20, "1400"}, Case{24, "1800"}, Case{30, "1806"}}) {
        SCOPED_TRACE(c.slots);
        TearDown();
        SetUp();
        declare("ZR80_00v01", 1, slots(c.slots));
        const CreateRawLogResult written = writeRawLog(*sim.memory(), 10);
        ASSERT_TRUE(written.success) << written.error.toStdString();
        const std::string setup = korr::testing::readFile(written.rawSetupPath.toStdString());
        ASSERT_GE(setup.size(), 25u);
        EXPECT_EQ(korr::testing::toHex(setup.data() + 23, 2), c.counts);
    }
}

TEST_F(RawLogRoundTrip, WithoutLogCodesTheEcuHasNoInternalLogging)
{
    const CreateRawLogResult written = writeRawLog(*sim.memory(), 100);
    EXPECT_FALSE(written.success);
    EXPECT_EQ(written.error.toStdString(), "ECU does not support internal logging");
    EXPECT_TRUE(written.rawLogPath.empty());
}

} // namespace rawlogroundtriptest
