// The program's target of the lists' simulated channels over a simulator:
// a scaled value goes through the object's scaling to the nearest raw
// value, a raw value is written as it is, numbers that are none are not
// written, and a simulator that does not run (or none) takes nothing.
#include "app/frame/SimulatedChannelTarget.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/testsupport/SimRequestFixture.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace simulated_channel_target_test {

constexpr std::uint32_t kChannel = 0x6300;

TEST(SimulatedChannelTarget, WritesScaledAndRawValuesIntoTheSimulatorsChannel)
{
    std::shared_ptr<vellora::Vdf> vdf = simtest::makeDefinition();
    vellora::Parameter* channel = simtest::addParameter(*vdf, "speed", kChannel, 2);
    channel->setFactor(0.5);
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup(korr::String("COM"), vdf.get());
    txcore::EcuSimulationChannelTarget target([&sim] { return &sim; });
    const auto word = [&sim] {
        const simtest::Bytes bytes = simtest::peekMemory(sim, kChannel, 2);
        return int(bytes.at(0) | bytes.at(1) << 8);
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        bool scaled;
        double value;
        int raw; // what the channel holds after the write
    };
    const Case cases[] = {
        {true, 100.0, 200},  // through the factor 0.5
        {true, 100.3, 201},  // the nearest raw value, not the truncated one
        {true, nan, 201},    // not written
        {false, 321.0, 321}, // raw as it is
        {false, std::numeric_limits<double>::infinity(), 321},
        {false, 12.6, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.scaled)
            target.writeScaled(*channel, c.value);
        else
            target.writeRaw(*channel, c.value);
        EXPECT_EQ(word(), c.raw);
    }
    EXPECT_FALSE(target.isSimulating()) << "the simulator's thread does not run";
    txcore::EcuSimulationChannelTarget none([] { return nullptr; });
    EXPECT_FALSE(none.isSimulating());
    none.writeRaw(*channel, 5.0);
    EXPECT_EQ(word(), 13);
}

} // namespace simulated_channel_target_test
