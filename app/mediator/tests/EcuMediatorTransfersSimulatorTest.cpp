// Reading and verifying the calibration of the simulated ECU through the
// mediator: a fresh image verifies without differences, an image edited on
// the PC afterwards does not.
#include "app/mediator/tests/MediatorFakes.h"

#include "app/ports/PortSettings.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/tests/SimHostFixture.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace mediatortest;
using namespace simtest;

namespace transfers_simulator_test {

class Front : public ISimulatorFront
{
public:
    explicit Front(std::shared_ptr<Vdf> vdf) : vdf_(std::move(vdf)) {}
    void showAndRun(EcuSimulation& sim) override
    {
        sim.setup(korr::String("COM"), vdf_.get());
        sim.setEndReadsWhenDeviceIdle(true);
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        pokeMemory(sim, kSerialAddress, {0x00, 0x12, 0x34, 0x56});
        pokeMemory(sim, kCalStart + 0x10, {0x2A});
        sim.start();
    }

private:
    std::shared_ptr<Vdf> vdf_;
};

class PasswordMediator : public EcuMediator
{
public:
    using EcuMediator::EcuMediator;
    korr::String storedPassword() override { return korr::String(kPassword); }
};

class EcuMediatorTransfersSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EcuMediator::processFlags() = {};
        trim = addParameter(*vdf, "trim", kCalStart + 0x10, 1);
        auto services = std::make_shared<EcuServices>();
        services->findDefinition = [vdf = vdf](const EcuIdentityList&) { return vdf; };
        host.services = services;
        txcore::PortSettings settings(host.settings);
        settings.selectedType().setValue(korr::PortSimulator);
        settings.selectedName().setValue(L"ECU Simulator");
        simhooks::setFront(std::make_shared<Front>(vdf));
        mediator = std::make_unique<PasswordMediator>(host, dialogs, clock.clock());
    }
    void TearDown() override
    {
        if (mediator->ecu()) {
            mediator->ecu()->setCalibration(nullptr);
            mediator->ecu()->commsApi().destroyProtocol();
        }
        korr::testing::pumpEvents();
        mediator.reset();
        EcuSimulation::shutdown();
        simhooks::setFront(nullptr);
        EcuMediator::processFlags() = {};
    }
    // Waits for the last progress dialog's run: its result.
    vellora::EcuError finishLast()
    {
        const std::size_t last = dialogs.views.size() - 1;
        FakeProgressView* view = dialogs.view(last);
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return dialogs.views[last] && view->done; },
                                             std::chrono::seconds(60)));
        return view->results.empty() ? 0xDEAD : view->results.front();
    }

    std::shared_ptr<Vdf> vdf = makeHostDefinition();
    Parameter* trim = nullptr;
    TransferHost host;
    TransferDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<EcuMediator> mediator;
};

TEST_F(EcuMediatorTransfersSimulatorTest, ReadVerifyEditVerify)
{
    mediator->doConnect();
    ASSERT_EQ(finishLast(), 0u);

    ASSERT_TRUE(mediator->readCalibration());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Downloading calibration from ECU"));
    ASSERT_EQ(finishLast(), 0u);
    ASSERT_NE(mediator->ecu()->calibration(), nullptr);
    EXPECT_FALSE(mediator->isModified()) << "taking the image in is no edit";
    EXPECT_EQ(trim->readRaw(SiteIndex{}, mediator->ecu()->calibration()).toDouble(), 42.0);

    ASSERT_TRUE(mediator->verifyCalibration());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Verifying calibration in ECU"));
    EXPECT_EQ(finishLast(), 0u);
    EXPECT_EQ(dialogs.information, std::vector<korr::String>{korr::String("No Differences")});
    EXPECT_TRUE(dialogs.warnings.empty());

    // An edit of the PC's image only.
    ASSERT_TRUE(trim->writeRaw(Var::ofDouble(7), SiteIndex{}, 0, mediator->ecu()->calibration()));
    mediator->verifyCalibration();
    EXPECT_EQ(finishLast(), 19u);
    EXPECT_EQ(dialogs.warnings, std::vector<korr::String>{korr::String("Differences Detected!")});
    EXPECT_EQ(dialogs.comparePanels, std::vector<korr::String>{korr::String("Verification")});
    EXPECT_EQ(dialogs.information.size(), 1u);
}

} // namespace transfers_simulator_test
