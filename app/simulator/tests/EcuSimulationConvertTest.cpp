// A calibration read from the simulated ECU carried to the next version of
// its definition and back compares equal by name; converted within its own
// build it is written back and verifies.
#include "app/simulator/testsupport/SimHostFixture.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuConnect.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace simtest;
using namespace vellora;

namespace simconverttest {

// The host definition with calibration objects in the CAL region (clear of
// the password at 0x4020 and the checksum at 0x40FE).
std::shared_ptr<Vdf> definitionWithObjects()
{
    auto vdf = makeHostDefinition();
    auto place = [](EcuObject* object, const char* name, std::uint32_t address) {
        object->setName(korr::String(name));
        object->setDataType(11);
        object->setAddress(address, 1);
    };
    place(vdf->createOption(), "Idle target", 0x4000);
    place(vdf->createOption(), "Fan on", 0x4001);
    Table* table = vdf->createTable();
    place(table, "Warm-up", 0x4040);
    table->xAxis().setCount(9);
    Map* map = vdf->createMap();
    place(map, "Fuel", 0x4060);
    map->axisObject(0).setCount(4);
    map->axisObject(1).setCount(5);
    return vdf;
}

// The next version: another identity, one object renamed (the old name kept
// as its alternative), the table resampled to 17 sites, the map twice as
// fine in its scaling.
std::shared_ptr<Vdf> nextVersion(const Vdf& current)
{
    auto next = std::make_shared<Vdf>(current);
    next->setVersion(korr::String("2.00"));
    next->setIdentity(
        EcuIdentity::fromJson(R"({"Name":"SIMTEST","Version":"2.00","DefinitionType":"vdf"})"));
    Option* renamed = next->findOption(korr::String("Fan on"));
    renamed->setName(korr::String("Fan switch-on"));
    renamed->setOldNames({korr::String("Fan on")});
    next->reindex(renamed);
    Table* table = next->findTable(korr::String("Warm-up"));
    table->xAxis().setCount(17);
    table->setAddress(0x40A0, 1);
    next->findMap(korr::String("Fuel"))->setScale(Var::ofDouble(0.5));
    return next;
}

class SimConvert : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = definitionWithObjects();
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
    EcuError complete(EcuTransaction* transaction)
    {
        return completeTransaction(host, transaction);
    }

    std::shared_ptr<Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
};

TEST_F(SimConvert, ToTheNextVersionAndBackAndWithinTheBuild)
{
    // Values that survive the round trip: the map's raw values fit twice
    // over, the table holds a straight line.
    pokeMemory(sim, 0x4000, {42, 1});
    Bytes line;
    for (int i = 0; i < 9; ++i)
        line.push_back(std::uint8_t(10 + 6 * i));
    pokeMemory(sim, 0x4040, line);
    Bytes fuel;
    for (int i = 0; i < 20; ++i)
        fuel.push_back(std::uint8_t(3 * i + 1));
    pokeMemory(sim, 0x4060, fuel);
    sim.setHeader(makeHeader(0x90, 0));
    const std::string password = kPassword;
    pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
    sim.start();
    ASSERT_EQ(complete(new EcuConnect(5)), 0u);

    auto* read = new EcuDownloadCal();
    EcuTransactionPtr keepRead(read);
    ASSERT_EQ(complete(read), 0u);
    ASSERT_TRUE(read->result());
    Calibration& fromEcu = *read->result();

    // To the next version and back.
    const std::shared_ptr<Vdf> next = nextVersion(*vdf);
    Calibration converted(next);
    CalibrationConverter forward;
    std::vector<korr::String> messages;
    auto connection =
        forward.message.connect([&messages](const korr::String& m) { messages.push_back(m); });
    forward.convert(converted, fromEcu);
    EXPECT_TRUE(forward.onlyInFirst.empty());
    std::uint8_t scaled = 0;
    converted.readBytes({0x4060 + 2, 1}, &scaled);
    EXPECT_EQ(scaled, 2 * fuel[2]);
    Calibration back(vdf);
    CalibrationConverter backward;
    backward.convert(back, converted);
    EXPECT_TRUE(backward.onlyInFirst.empty());

    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    comparer.compare(back, fromEcu, result, true);
    EXPECT_TRUE(result.differences.empty());
    EXPECT_EQ(comparer.comparedFirst.size(), 4u);
    EXPECT_TRUE(comparer.onlyInFirst.empty());
    EXPECT_TRUE(comparer.onlyInSecond.empty());

    // Within the build: copied raw, written back, verified.
    auto within = std::make_shared<Calibration>(vdf);
    CalibrationConverter same;
    same.convert(*within, fromEcu);
    EXPECT_EQ(same.comparedFirst.size(), 4u);
    auto* write = new EcuUploadCal(within);
    EcuTransactionPtr keepWrite(write);
    ASSERT_EQ(complete(write), 0u);
    EXPECT_EQ(peekMemory(sim, 0x4060, fuel.size()), fuel);
    host.ecu()->attachCalibration(within);
    EXPECT_EQ(complete(new EcuVerifyCal()), 0u);
}

} // namespace simconverttest
