// Channels of the simulated linear log, end to end: the raw log the
// simulator writes from the unit's memory, processed into a log store and
// opened as a log, read as the log map builder reads a channel. Every
// channel of a one-byte object or of a two-byte object stored most
// significant byte first reads back the counters that start at the value
// the unit's memory held, in a unit of either byte order (the log's
// byte-order word differs between them).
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
    std::uint32_t size;
    bool bigEndian;
    std::uint16_t start;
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
            p->setEndianMode(c.bigEndian ? EndianMode::BigEndian : EndianMode::LittleEndian);
            if (c.size == 1)
                pokeMemory(*sim, address, {std::uint8_t(c.start)});
            else if (c.bigEndian)
                pokeMemory(*sim, address, {std::uint8_t(c.start >> 8), std::uint8_t(c.start)});
            else
                pokeMemory(*sim, address, {std::uint8_t(c.start), std::uint8_t(c.start >> 8)});
            option(("log code " + std::to_string(slot)).c_str(), kLogCodeItems + 2 * slot, 2,
                   std::uint16_t(address | (c.size == 2 ? 0x2000 : 0)));
        }
    }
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

    std::shared_ptr<Vdf> vdf;
    std::unique_ptr<EcuSimulation> sim;
    korr::testing::TempDir dir;
};

TEST_F(RawLogByteOrder, ChannelsReadBackAsTheUnitHeldThem)
{
    // The starting values have distinct bytes, so a swapped sample cannot
    // pass; the second two-byte counter carries into its high byte.
    const std::vector<Logged> channels = {
        {"speed", 1, false, 0x21},
        {"boost", 2, true, 0x1234},
        {"duty", 2, true, 0x01FE},
    };
    for (const EndianMode order : {EndianMode::LittleEndian, EndianMode::BigEndian}) {
        SCOPED_TRACE(order == EndianMode::BigEndian ? "big-endian unit" : "little-endian unit");
        build(order, channels);
        const txcore::CreateRawLogResult written = txcore::writeRawLog(*sim->memory(), 20);
        ASSERT_TRUE(written.success) << written.error.toStdString();
        const korr::String output =
            korr::testing::pathText(dir / (order == EndianMode::BigEndian ? "be.stf" : "le.stf"));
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

} // namespace rawlogbyteordertest
