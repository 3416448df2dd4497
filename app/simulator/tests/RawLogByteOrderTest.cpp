// Channels of the simulated linear log, end to end: the raw log the
// simulator writes from the unit's memory, processed into a log store and
// opened as a log, read as the log map builder reads a channel. Every
// channel of a one-byte or two-byte object reads back the counters that
// start at the value the unit's memory held, whichever byte order the unit
// and the object have (the log's byte-order word differs between units; the
// samples are most significant byte first in both). A channel of a
// four-byte object is refused: by the simulator when its log address spans
// the four bytes, by the processing when it logs two of them.
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/RawLogWriter.h"
#include "app/simulator/testsupport/SimHostFixture.h"

#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logger/LogProcessor.h"
#include "ecu/definition/Region.h"
#include "ecu/logfiles/EcuLogFile.h"
#include "ecu/objects/Option.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace rawlogbyteordertest {

using namespace simtest;
using namespace vellora;

constexpr std::uint32_t kLogCodeItems = 0x7000;
constexpr std::uint32_t kRateItem = 0x7800;
constexpr std::uint32_t kObjects = 0x0100;

struct Logged
{
    const char* name;
    // Bytes of the object and of its log address.
    std::uint32_t size;
    std::uint32_t logged;
    bool bigEndian;
    std::uint32_t start;
};

class RawLogByteOrder : public ::testing::Test
{
protected:
    void build(EndianMode definitionOrder, const std::vector<Logged>& channels)
    {
        vdf = makeHostDefinition();
        vdf->setEndianMode(definitionOrder);
        for (auto [name, start, size] : {std::tuple{"LOGGED", kObjects, 0x100u},
                                         std::tuple{"LOGSETUP", kLogCodeItems, 0x900u}}) {
            Region* region = vdf->createRegion();
            region->setName(korr::String(name));
            region->setRange(start, size);
            region->setPresent(true);
        }
        sim = std::make_unique<EcuSimulation>(EcuSimulation::Mode::Serial);
        sim->setup(korr::String("COM"), vdf.get());
        vdf->addSystemConstant({korr::String("LOG_TYPE"), korr::String("linear")});
        option("log rate", kRateItem, 1, 1);
        std::uint32_t slot = 0;
        for (const Logged& c : channels) {
            ++slot;
            const std::uint32_t address = kObjects + 4 * slot;
            Parameter* p = addParameter(*vdf, c.name, address, c.size);
            if (c.size == 4)
                p->setDataType(c.bigEndian ? 2 : 3);
            p->setEndianMode(c.bigEndian ? EndianMode::BigEndian : EndianMode::LittleEndian);
            Bytes memory;
            for (std::uint32_t b = 0; b < c.size; ++b)
                memory.push_back(std::uint8_t(c.start >> (8 * (c.bigEndian ? c.size - 1 - b : b))));
            pokeMemory(*sim, address, memory);
            if (c.logged == 4) {
                // A log code item wide enough for the size code of four bytes.
                logCode(slot, 4, (4u << 24) | address);
            } else {
                logCode(slot, 2, address | (c.logged == 2 ? 0x2000 : 0));
            }
        }
    }
    void logCode(std::uint32_t slot, std::uint32_t width, std::uint32_t code)
    {
        const std::uint32_t address = kLogCodeItems + 4 * slot;
        Option* o = vdf->createOption();
        o->setName(korr::String(("log code " + std::to_string(slot)).c_str()));
        o->setDataType(width == 2 ? 7 : 3);
        o->setAddress(address, width);
        Bytes bytes;
        for (std::uint32_t b = 0; b < width; ++b)
            bytes.push_back(std::uint8_t(code >> (8 * (bigUnit() ? width - 1 - b : b))));
        pokeMemory(*sim, address, bytes);
    }
    bool bigUnit() const { return vdf->endianMode() == EndianMode::BigEndian; }
    void option(const char* name, std::uint32_t address, std::uint32_t size, std::uint16_t value)
    {
        Option* o = vdf->createOption();
        o->setName(korr::String(name));
        o->setDataType(size == 1 ? 11 : 7);
        o->setAddress(address, size);
        if (size == 1)
            pokeMemory(*sim, address, {std::uint8_t(value)});
        else if (vdf->endianMode() == EndianMode::BigEndian)
            pokeMemory(*sim, address, {std::uint8_t(value >> 8), std::uint8_t(value)});
        else
            pokeMemory(*sim, address, {std::uint8_t(value), std::uint8_t(value >> 8)});
    }

    // The first `count` values of the named channel of the opened log.
    static std::vector<double> firstValues(lumo::LogDataSourceStf& log, const char* name,
                                           std::size_t count)
    {
        const lumo::LogChannelPtr channel = log.channelByName(korr::String(name));
        if (!channel) {
            ADD_FAILURE() << "no channel " << name;
            return {};
        }
        // Read as the log map builder reads a channel.
        lumo::SampleCursor cursor(channel);
        std::vector<double> values;
        for (cursor.rewind(); cursor.hasCurrent() && values.size() < count; cursor.advance())
            values.push_back(cursor.currentValue());
        return values;
    }

    korr::String processed(const char* name) { return korr::testing::pathText(dir / name); }

    std::shared_ptr<Vdf> vdf;
    std::unique_ptr<EcuSimulation> sim;
    korr::testing::TempDir dir;
};

const char* orderName(EndianMode order)
{
    return order == EndianMode::BigEndian ? "big-endian unit" : "little-endian unit";
}

TEST_F(RawLogByteOrder, ChannelsReadBackAsTheUnitHeldThem)
{
    // The starting values have distinct bytes, so a swapped sample cannot
    // pass; the counters of "duty", "load" and "flags" carry or wrap.
    const std::vector<Logged> channels = {
        {"speed", 1, 1, false, 0x21}, {"flags", 1, 1, true, 0xFE},   {"boost", 2, 2, true, 0x1234},
        {"duty", 2, 2, true, 0x01FE}, {"lean", 2, 2, false, 0x1234}, {"load", 2, 2, false, 0x02FF},
    };
    for (const EndianMode order : {EndianMode::LittleEndian, EndianMode::BigEndian}) {
        SCOPED_TRACE(orderName(order));
        build(order, channels);
        const txcore::CreateRawLogResult written = txcore::writeRawLog(*sim->memory(), 20);
        ASSERT_TRUE(written.success) << written.error.toStdString();
        const korr::String output = processed(order == EndianMode::BigEndian ? "be.stf" : "le.stf");
        processLogFile(written.rawLogPath, output, *sim->memory(), nullptr);

        korr::RCPtr<lumo::LogDataSourceStf> log(new lumo::LogDataSourceStf(nullptr, nullptr));
        korr::String error;
        ASSERT_TRUE(log->openFile(output, &error)) << error.toStdString();
        for (const Logged& c : channels) {
            SCOPED_TRACE(c.name);
            const std::vector<double> got = firstValues(*log, c.name, 4);
            ASSERT_EQ(got.size(), 4u);
            const std::uint32_t mask = c.size == 1 ? 0xFF : 0xFFFF;
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_EQ(got[k], double((c.start + k + 1) & mask)) << "sample " << k;
        }
        log->closeFile();
    }
}

TEST_F(RawLogByteOrder, FourByteObjectsAreRefusedInEitherOrder)
{
    // The linear log's slots hold two bytes: a log address of four is not
    // written; two bytes of a four-byte object are logged, but the log
    // store scales no object wider than two bytes.
    for (const EndianMode order : {EndianMode::LittleEndian, EndianMode::BigEndian}) {
        SCOPED_TRACE(orderName(order));
        for (const bool bigObject : {false, true}) {
            SCOPED_TRACE(bigObject ? "big-endian object" : "little-endian object");
            build(order, {{"speed", 1, 1, false, 0x21}, {"odometer", 4, 4, bigObject, 0x12345678}});
            const txcore::CreateRawLogResult refused = txcore::writeRawLog(*sim->memory(), 20);
            EXPECT_FALSE(refused.success);
            EXPECT_EQ(refused.error.toStdString(), "Invalid channel size");

            build(order, {{"speed", 1, 1, false, 0x21}, {"odometer", 4, 2, bigObject, 0x12345678}});
            const txcore::CreateRawLogResult written = txcore::writeRawLog(*sim->memory(), 20);
            ASSERT_TRUE(written.success) << written.error.toStdString();
            const korr::String output = processed("wide.stf");
            try {
                processLogFile(written.rawLogPath, output, *sim->memory(), nullptr);
                ADD_FAILURE() << "a four-byte object was scaled";
            } catch (const ProcessLogException& e) {
                // The scaling item is named after the object's index.
                EXPECT_THAT(e.message().toStdString(),
                            ::testing::MatchesRegex("Writing log file: Data size of "
                                                    "\"odometer_SC[0-9]+\" exceeds supported "
                                                    "size \\(2 bytes\\)"));
            }
        }
    }
}

} // namespace rawlogbyteordertest
