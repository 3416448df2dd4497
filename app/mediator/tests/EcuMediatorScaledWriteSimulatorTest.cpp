// A fractional map of an installed definition file, written on line to the
// simulated ECU: a 16-bit unsigned map with scale 0.5 whose scaling shows
// fractions (as the A2L import makes it) stays 16-bit through the saved
// file, the store and the mediator's load, so a value typed in reaches the
// ECU as its own raw value, not clamped to a byte.
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"

#include "app/simulator/EcuSimulation.h"
#include "ecu/objects/Map.h"
#include "ecu/values/Var.h"

#include <gtest/gtest.h>

using namespace mediatortest;
using vellora::SiteIndex;
using vellora::Var;

namespace {

constexpr std::uint32_t kBoostAddress = simtest::kCalStart + 0x40;

class EcuMediatorScaledWriteSimulatorTest : public MediatorSimulatorTest
{
protected:
    void SetUp() override
    {
        // In the unit's definition before the fixture saves and installs it.
        vellora::Map* boost = unit->createMap();
        boost->setName(korr::String("boost"));
        boost->setAddress(kBoostAddress, 2);
        boost->setDataType(7); // uint16, least significant byte first
        boost->setScale(Var::ofDouble(0.5));
        boost->setFloatingPoint(true);
        boost->axisObject(0).setCount(2);
        boost->axisObject(1).setCount(2);
        MediatorSimulatorTest::SetUp();
    }
    vellora::Map* boost() const
    {
        vellora::Vdf* vdf = mediator->ecu() ? mediator->ecu()->vdf() : nullptr;
        return vdf ? vdf->findMap(korr::String("boost")) : nullptr;
    }
    simtest::Bytes inEcu(std::uint32_t address) const
    {
        return simtest::peekMemory(*EcuSimulation::instance(EcuSimulation::Mode::Serial), address,
                                   2);
    }
};

TEST_F(EcuMediatorScaledWriteSimulatorTest, TypedValueReachesTheEcuUnclamped)
{
    mediator->doConnect();
    ASSERT_EQ(finishLast(), 0u);
    ASSERT_TRUE(mediator->readCalibration());
    ASSERT_EQ(finishLast(), 0u);
    ASSERT_NE(mediator->ecu()->calibration(), nullptr);
    vellora::Map* map = boost();
    ASSERT_NE(map, nullptr);
    // The definition the mediator loaded came from the installed file.
    EXPECT_NE(mediator->ecu()->vdf(), unit.get());
    EXPECT_EQ(map->rawType(), vellora::VarType::UInt16);
    EXPECT_TRUE(map->floatingPointFlag());
    Var minimum, maximum;
    map->realRange(minimum, maximum, 1, mediator->ecu());
    EXPECT_DOUBLE_EQ(maximum.toDouble(), 32767.5);

    // Site (1, 0) is element 2 (the second axis varies fastest).
    const SiteIndex site{2, {1, 0, 0}};
    const std::uint32_t address = kBoostAddress + 2 * 2;
    ASSERT_TRUE(map->writeScaled(Var::ofDouble(150), site, 0, mediator->ecu()));
    EXPECT_DOUBLE_EQ(map->readScaled(site, mediator->ecu()).toDouble(), 150.0);
    EXPECT_EQ(map->readRaw(site, mediator->ecu()).toDouble(), 300.0);
    const simtest::Bytes written{0x2C, 0x01};
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return inEcu(address) == written; },
                                         std::chrono::seconds(30)))
        << "the ECU holds 0x" << std::hex << int(inEcu(address)[1]) << int(inEcu(address)[0]);
    // A fraction the scale can carry travels too.
    ASSERT_TRUE(map->writeScaled(Var::ofDouble(1000.5), site, 0, mediator->ecu()));
    const simtest::Bytes fraction{0xD1, 0x07};
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return inEcu(address) == fraction; },
                                         std::chrono::seconds(30)));
    ASSERT_TRUE(disconnect());
}

} // namespace
