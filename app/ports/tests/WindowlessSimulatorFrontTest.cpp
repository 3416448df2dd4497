// The simulator front of a program without the simulator's windows: the
// definition the port settings name is set up with the settings' header and
// started; the demo unit gets its base calibration and its engine; without a
// chosen or installed definition the user is told and nothing starts.
#include "app/ports/WindowlessSimulatorFront.h"

#include "app/ports/CommsFactories.h"
#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"
#include "app/simulator/DemoUnit.h"
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/EcuConnect.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace windowlesssimulatorfronttest {

using namespace txcore;

std::string demoSourceText()
{
    std::filesystem::path at = std::filesystem::current_path();
    for (int i = 0; i < 8; ++i, at = at.parent_path()) {
        const auto candidate = at / "resources" / "demo" / "demo-unit.json";
        if (std::filesystem::exists(candidate)) {
            std::ifstream in(candidate, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    ADD_FAILURE() << "resources/demo/demo-unit.json not found";
    return {};
}

class Messages : public ISimMessageSink
{
public:
    void showMessage(const korr::String& text) override { texts.push_back(text.toUtf8()); }
    std::vector<std::string> texts;
};

class WindowlessSimulatorFrontTest : public ::testing::Test
{
protected:
    void TearDown() override { sim.stop(); }
    std::vector<vellora::EcuIdentityList> asked;
    vellora::DefinitionLookup lookupOf(std::shared_ptr<vellora::Vdf> vdf)
    {
        return [this, vdf](const vellora::EcuIdentityList& identities) {
            asked.push_back(identities);
            return vdf;
        };
    }
    korr::MemorySettings settings;
    PortSettings ports{settings};
    std::shared_ptr<Messages> messages = std::make_shared<Messages>();
    simhooks::MessageSinkHook::Scope sink{messages};
    EcuSimulation sim{EcuSimulation::Mode::Serial};
};

TEST_F(WindowlessSimulatorFrontTest, TheDemoUnitStartsWithItsCalibrationAndEngine)
{
    const std::string text = demoSourceText();
    const DemoUnitSource source = readDemoUnitSource(text);
    std::shared_ptr<vellora::Vdf> vdf = buildDemoDefinition(source);
    ports.text(portkey::EcusimEcuName).setValue(korr::String("DEMO16"));
    ports.text(portkey::EcusimEcuVersion).setValue(korr::String("1.00"));
    ports.boolean(portkey::EcusimCrc16).setValue(true);
    WindowlessSimulatorFront front(settings, lookupOf(vdf), text);
    front.showAndRun(sim);

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(sim.isRunning());
    EXPECT_EQ(sim.definition(), vdf.get());
    EXPECT_EQ(front.definition(), vdf);
    EXPECT_EQ(std::string(sim.header().begin(), sim.header().begin() + 6), "DEMO16");
    EXPECT_EQ(sim.header()[20], 0x96);
    EXPECT_TRUE(sim.hasEngineModel());
    // The fuel map's first cell holds the base calibration's value.
    const DemoMapSpec& fuel = *source.map("Fuel Map");
    std::uint8_t bytes[2] = {};
    sim.readMemory(fuel.address, 0, bytes, 2);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), fuel.rawOf(fuel.values[0]));
    EXPECT_TRUE(messages->texts.empty());

    // A running simulator is left as it is.
    front.showAndRun(sim);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(WindowlessSimulatorFrontTest, AnotherUnitStartsWithoutTheDemoEngine)
{
    const std::string text = demoSourceText();
    DemoUnitSource other = readDemoUnitSource(text);
    other.name = "OTHER";
    std::shared_ptr<vellora::Vdf> vdf = buildDemoDefinition(other);
    ports.text(portkey::EcusimEcuName).setValue(korr::String("OTHER"));
    WindowlessSimulatorFront front(settings, lookupOf(vdf), text);
    front.showAndRun(sim);
    EXPECT_TRUE(sim.isRunning());
    EXPECT_FALSE(sim.hasEngineModel());
}

TEST_F(WindowlessSimulatorFrontTest, WithoutADefinitionTheUserIsToldAndNothingStarts)
{
    struct Case
    {
        const char* what;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"none chosen", "", "No ECU definition is chosen for the simulator."},
        {"not installed", "GONE", "The simulator's ECU definition GONE 2.0 is not installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages->texts.clear();
        ports.text(portkey::EcusimEcuName).setValue(korr::String(c.name));
        ports.text(portkey::EcusimEcuVersion).setValue(korr::String("2.0"));
        WindowlessSimulatorFront front(settings, lookupOf(nullptr));
        front.showAndRun(sim);
        EXPECT_FALSE(sim.isRunning());
        EXPECT_EQ(messages->texts, std::vector<std::string>{c.message});
    }
}

// The program's own path: the "Simulator" port's factory makes the process's
// simulator, the front starts it on the demo unit, the comms engine connects
// and the engine model has moved the live values by then.
TEST(WindowlessSimulatorFrontConnect, TheSimulatorPortConnectsToTheDemoUnit)
{
    const std::string text = demoSourceText();
    const DemoUnitSource source = readDemoUnitSource(text);
    std::shared_ptr<vellora::Vdf> vdf = buildDemoDefinition(source);
    korr::MemorySettings store;
    PortSettings ports(store);
    ports.selectedType().setValue(korr::PortSimulator);
    ports.selectedName().setValue(L"ECU Simulator");
    ports.text(portkey::EcusimEcuName).setValue(korr::String("DEMO16"));
    ports.text(portkey::EcusimEcuVersion).setValue(korr::String("1.00"));
    {
        const simhooks::FrontHook::Scope front(std::make_shared<WindowlessSimulatorFront>(
            store, [vdf](const vellora::EcuIdentityList&) { return vdf; }, text));
        simtest::SimEcuHost host;
        host.installed = vdf;
        host.factory = connectFactory(ports);
        ASSERT_NE(host.factory, nullptr);
        EXPECT_EQ(simtest::completeTransaction(host, new vellora::EcuConnect(5)), 0u);
        EcuSimulation* sim = EcuSimulation::instance(EcuSimulation::Mode::Serial);
        ASSERT_NE(sim, nullptr);
        EXPECT_EQ(sim->definition(), vdf.get());
        std::uint8_t bytes[2] = {};
        sim->readMemory(source.channel("Engine Speed")->address, 0, bytes, 2);
        EXPECT_GE(bytes[0] | (bytes[1] << 8), int(source.model.idle));
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
    }
    EcuSimulation::shutdown();
}

} // namespace windowlesssimulatorfronttest
