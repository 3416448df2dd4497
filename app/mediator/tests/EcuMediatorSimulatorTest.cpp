// Connecting through the mediator to the simulated ECU of the "Simulator"
// port type: the connect and its synchronise run under one progress dialog,
// the definition is found for the identity and installed, the serial number
// is read, and a disconnect is reported back.
#include "app/mediator/tests/MediatorFakes.h"

#include "app/ports/PortSettings.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/tests/SimHostFixture.h"
#include "ecu/transactions/Ecu.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace mediatortest;
using namespace simtest;

namespace {

// Sets the simulated unit up and runs it, as its window would.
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
        sim.start();
    }

private:
    std::shared_ptr<Vdf> vdf_;
};

// The password of the unit stands in for the one the user keeps.
class PasswordMediator : public EcuMediator
{
public:
    using EcuMediator::EcuMediator;
    korr::String storedPassword() override { return korr::String(kPassword); }
};

class EcuMediatorSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    }

    std::shared_ptr<Vdf> vdf = makeHostDefinition();
    FakeHost host;
    FakeDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<EcuMediator> mediator;
};

TEST_F(EcuMediatorSimulatorTest, ConnectsUnderOneProgressDialogAndDisconnects)
{
    mediator->doConnect();
    ASSERT_EQ(dialogs.views.size(), 1u);
    FakeProgressView* view = dialogs.view(0);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return dialogs.views[0] && view->done; },
                                         std::chrono::seconds(60)));
    EXPECT_EQ(view->results, std::vector<vellora::EcuError>{0});
    EXPECT_EQ(dialogs.safetyWarnings, 1);
    EXPECT_EQ(mediator->activeTransactionCount(), 0u);
    EXPECT_EQ(mediator->ecu()->vdf(), vdf.get());
    EXPECT_TRUE(mediator->ecu()->commsApi().isOpen());
    EXPECT_EQ(mediator->serialNumber(), korr::String("1193046"));

    mediator->closeConnection();
    EXPECT_TRUE(mediator->isDisconnecting());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !mediator->isDisconnecting(); },
                                         std::chrono::seconds(30)));
    EXPECT_FALSE(dialogs.views[0]) << "the done dialog closes on the disconnect";
}

} // namespace
