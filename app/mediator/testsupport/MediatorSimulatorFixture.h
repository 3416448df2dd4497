#pragma once
// What the mediator's tests against the simulated ECU share: the port
// settings choose the "Simulator" port type; the unit's definition is
// installed in a temporary store, whose lookup is how the mediator finds it;
// the simulated unit is a password-protected one whose byte "trim" starts
// at 42. The host and dialogs record what the mediator asks of them.
#include "app/mediator/testsupport/MediatorFakes.h"

#include "app/ports/PortSettings.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace mediatortest {

inline constexpr std::uint32_t kTrimAddress = simtest::kCalStart + 0x10;
inline constexpr std::uint8_t kTrimStart = 42;

// Sets the simulated unit up and runs it, as its window would.
class SimulatorFront : public ISimulatorFront
{
public:
    explicit SimulatorFront(std::shared_ptr<vellora::Vdf> vdf) : vdf_(std::move(vdf)) {}
    void showAndRun(EcuSimulation& sim) override
    {
        using namespace simtest;
        sim.setup(korr::String("COM"), vdf_.get());
        sim.setEndReadsWhenDeviceIdle(true);
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        pokeMemory(sim, kSerialAddress, {0x00, 0x12, 0x34, 0x56});
        pokeMemory(sim, kTrimAddress, {kTrimStart});
        sim.start();
    }

private:
    std::shared_ptr<vellora::Vdf> vdf_;
};

// The password of the unit stands in for the one the user keeps.
class PasswordMediator : public EcuMediator
{
public:
    using EcuMediator::EcuMediator;
    korr::String storedPassword() override { return korr::String(simtest::kPassword); }
};

// The host, with the application's command history.
class SimulatorHost : public TransferHost
{
public:
    SimulatorHost() { commandHistory = &history; }
    korr::CommandHistory history;
};

class MediatorSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EcuMediator::processFlags() = {};
        simtest::addParameter(*unit, "trim", kTrimAddress, 1);
        const korr::String file = korr::testing::pathText(dir / "simtest.vdf");
        vellora::saveVdfFile(*unit, file, 35);
        store =
            std::make_unique<vellora::EcuInstallHandler>(korr::testing::pathText(dir / "store"));
        vellora::InstalledEcu installed(file);
        installed.install(*store);
        auto services = std::make_shared<vellora::EcuServices>();
        services->findDefinition = store->definitionLookup();
        host.services = services;
        host.installs = store.get();
        txcore::PortSettings settings(host.settings);
        settings.selectedType().setValue(korr::PortSimulator);
        settings.selectedName().setValue(L"ECU Simulator");
        frontGuard.emplace(std::make_shared<SimulatorFront>(unit));
        mediator = std::make_unique<PasswordMediator>(host.appServices(), host, host, dialogs,
                                                      clock.clock());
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
        frontGuard.reset();
        EcuMediator::processFlags() = {};
    }

    // Waits for the run of the newest progress dialog: its result (0xDEAD
    // when it never ended).
    vellora::EcuError finishLast()
    {
        if (dialogs.views.empty())
            return 0xDEAD;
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
        return finishLast();
    }
    // Closes the connection and waits for the "Disconnected" report.
    bool disconnect()
    {
        mediator->closeConnection();
        return korr::testing::pumpUntil([&] { return !mediator->isDisconnecting(); },
                                        std::chrono::seconds(30));
    }
    // "trim" of the definition the mediator found, and its value in the
    // ECU's calibration.
    vellora::Parameter* trim() const
    {
        vellora::Vdf* vdf = mediator->ecu() ? mediator->ecu()->vdf() : nullptr;
        return vdf ? vdf->findParameter(korr::String("trim"), false, true) : nullptr;
    }
    double trimValue() const
    {
        return trim()->readRaw(vellora::SiteIndex{}, mediator->ecu()->calibration()).toDouble();
    }

    korr::testing::TempDir dir;
    // The simulated unit's own definition.
    std::shared_ptr<vellora::Vdf> unit = simtest::makeHostDefinition();
    std::unique_ptr<vellora::EcuInstallHandler> store;
    std::optional<simhooks::FrontHook::Scope> frontGuard;
    SimulatorHost host;
    TransferDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<EcuMediator> mediator;
};

} // namespace mediatortest
