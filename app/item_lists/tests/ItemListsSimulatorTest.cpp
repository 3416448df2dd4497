// The parameter and option lists against the simulated ECU in-process, with
// the program's comms engine: a parameter row follows the value the ECU
// serves with its minimum and maximum, and a listed option is watched once
// the ECU is on line.
#include "app/calmodel/testsupport/TestSession.h"
#include "app/item_lists/OptionGridModel.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/EcuConnect.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace korr::itemlists_simulator_test {

using namespace simtest;

constexpr std::uint32_t kRpm = 0x6300;

class ItemListsSimulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        rpm = addParameter(*vdf, "RPM", kRpm, 2);
        option = vdf->createOption();
        option->setName(String("IdleMode"));
        option->setAddress(kCalStart + 0x40, 1);
        sim.setup(String("COM"), vdf.get());
        sim.setEndReadsWhenDeviceIdle(true);
        host.factory = std::make_shared<SimPortFactory>(sim);
        host.installed = vdf;
        host.password = String(kPassword);
    }
    void TearDown() override
    {
        parameters.setSource(nullptr);
        options.setSource(nullptr);
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
    }
    void connect()
    {
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        setRpm(1000);
        sim.start();
        ASSERT_EQ(completeTransaction(host, new vellora::EcuConnect(5)), 0u);
        image = std::make_shared<vellora::Calibration>(vdf);
        const Bytes cal = peekMemory(sim, kCalStart, kCalSize);
        image->writeBytes(vellora::EcuDataRef{kCalStart, kCalSize, 0}, cal.data(), 0, 31);
        host.ecu()->attachCalibration(image);
        session.holder = host.ecu();
    }
    void setRpm(std::uint16_t value)
    {
        pokeMemory(sim, kRpm, {std::uint8_t(value), std::uint8_t(value >> 8)});
    }

    std::shared_ptr<vellora::Vdf> vdf;
    vellora::Parameter* rpm = nullptr;
    vellora::Option* option = nullptr;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
    std::shared_ptr<vellora::Calibration> image;
    calmodel_test::TestSession session;
    txcore::ParameterGridModel parameters;
    txcore::OptionGridModel options;
};

TEST_F(ItemListsSimulator, ParameterRowFollowsTheEcuWithItsMinimumAndMaximum)
{
    connect();
    parameters.setSource(&session);
    parameters.setColumnKinds({0, 1, 3, 4});
    parameters.setItemAt(0, rpm);
    EXPECT_EQ(parameters.requestCount(), 1);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return parameters.text(parameters.index(0, 1), 0) == String("1000"); },
        std::chrono::seconds(20)));
    setRpm(3000);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return parameters.text(parameters.index(0, 1), 0) == String("3000"); },
        std::chrono::seconds(20)));
    setRpm(2000);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return parameters.text(parameters.index(0, 1), 0) == String("2000"); },
        std::chrono::seconds(20)));
    EXPECT_EQ(parameters.text(parameters.index(0, 2), 0), String("1000"));
    EXPECT_EQ(parameters.text(parameters.index(0, 3), 0), String("3000"));
    // An inactive list keeps no request at the ECU.
    parameters.setActive(false);
    EXPECT_EQ(parameters.requestCount(), 0);
    parameters.setActive(true);
    EXPECT_EQ(parameters.requestCount(), 1);
}

TEST_F(ItemListsSimulator, ListedOptionsAreWatchedOnLine)
{
    options.setSource(&session);
    session.holder = host.ecu();
    options.append(option);
    EXPECT_EQ(options.liveCount(), 0);
    connect();
    options.refreshLive();
    EXPECT_EQ(options.liveCount(), 1);
    options.clearItems();
    EXPECT_EQ(options.liveCount(), 0);
}

} // namespace korr::itemlists_simulator_test
