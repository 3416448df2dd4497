#pragma once
// What the mediator's tests against the simulated ECU share: the "Simulator"
// port type selected in the settings, a unit of the host definition (its
// password, its serial number and whatever bytes the test puts in it) run as
// its window would run it, the definition store answering with that
// definition, a mediator that knows the unit's password, and waiting for
// the run of a progress dialog.
//
// A test fixture derives from MediatorSimulatorTest<Host, Dialogs> and may
// add objects to `vdf` or bytes to `unitMemory` before calling SetUp().
#include "app/mediator/tests/MediatorFakes.h"

#include "app/ports/PortSettings.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/tests/SimHostFixture.h"
#include "ecu/transactions/Ecu.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mediatortest {

// Bytes put in the simulated unit's memory before it starts.
using UnitMemory = std::vector<std::pair<std::uint32_t, simtest::Bytes>>;

// Sets the simulated unit up and runs it, as its window would.
class SimulatorFront : public ISimulatorFront
{
public:
    SimulatorFront(std::shared_ptr<vellora::Vdf> vdf, UnitMemory memory)
        : vdf_(std::move(vdf)), memory_(std::move(memory))
    {}
    void showAndRun(::EcuSimulation& sim) override
    {
        sim.setup(korr::String("COM"), vdf_.get());
        sim.setEndReadsWhenDeviceIdle(true);
        sim.setHeader(simtest::makeHeader(0x90, 0));
        const std::string password = simtest::kPassword;
        simtest::pokeMemory(sim, simtest::kPasswordAddress,
                            simtest::Bytes(password.begin(), password.end()));
        simtest::pokeMemory(sim, simtest::kSerialAddress, {0x00, 0x12, 0x34, 0x56});
        for (const auto& [address, bytes] : memory_)
            simtest::pokeMemory(sim, address, bytes);
        sim.start();
    }

private:
    std::shared_ptr<vellora::Vdf> vdf_;
    UnitMemory memory_;
};

// The unit's password stands in for the one the user keeps.
class PasswordMediator : public EcuMediator
{
public:
    using EcuMediator::EcuMediator;
    korr::String storedPassword() override { return korr::String(simtest::kPassword); }
};

template <class Host = TransferHost, class Dialogs = TransferDialogs>
class MediatorSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EcuMediator::processFlags() = {};
        auto services = std::make_shared<vellora::EcuServices>();
        services->findDefinition = [vdf = vdf](const vellora::EcuIdentityList&) { return vdf; };
        host.services = services;
        txcore::PortSettings settings(host.settings);
        settings.selectedType().setValue(korr::PortSimulator);
        settings.selectedName().setValue(L"ECU Simulator");
        simhooks::setFront(std::make_shared<SimulatorFront>(vdf, unitMemory));
        mediator = std::make_unique<PasswordMediator>(host, dialogs, clock.clock());
    }
    void TearDown() override
    {
        if (mediator && mediator->ecu()) {
            mediator->ecu()->setCalibration(nullptr);
            mediator->ecu()->commsApi().destroyProtocol();
        }
        korr::testing::pumpEvents();
        mediator.reset();
        ::EcuSimulation::shutdown();
        simhooks::setFront(nullptr);
        EcuMediator::processFlags() = {};
    }
    // Waits for the run of the newest progress dialog: its first result,
    // or 0xDEAD when it reported none.
    vellora::EcuError finishLast()
    {
        const std::size_t last = dialogs.views.size() - 1;
        FakeProgressView* view = dialogs.view(last);
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return dialogs.views[last] && view->done; },
                                             std::chrono::seconds(60)));
        return view->results.empty() ? 0xDEAD : view->results.front();
    }
    // Connects and waits for the connect's run: its result.
    vellora::EcuError connect()
    {
        mediator->doConnect();
        if (dialogs.views.empty())
            return 0xDEAD;
        return finishLast();
    }

    std::shared_ptr<vellora::Vdf> vdf = simtest::makeHostDefinition();
    UnitMemory unitMemory;
    Host host;
    Dialogs dialogs;
    FakeClock clock;
    std::unique_ptr<EcuMediator> mediator;
};

} // namespace mediatortest
