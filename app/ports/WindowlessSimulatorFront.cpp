/*
 * Starts the simulator from stored port settings alone. showAndRun looks up the chosen definition,
 * sets up the simulation, hands over the header, lets prepareDemo add the demo's values and model,
 * and calls start last. The three refusals before setup report through tell and return, leaving
 * the simulation untouched.
 */
#include "app/ports/WindowlessSimulatorFront.h"

#include "app/ports/EcuSimPortSettings.h"
#include "app/ports/PortSettings.h"
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/EcuSimHeader.h"
#include "app/simulator/EcuSimulation.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"

namespace txcore {

WindowlessSimulatorFront::WindowlessSimulatorFront(korr::ISettings& settings,
                                                   vellora::DefinitionLookup lookup,
                                                   std::string_view demoSource)
    : settings_(settings), lookup_(std::move(lookup))
{
    if (!demoSource.empty())
        demo_ = readDemoUnitSource(demoSource);
}

void WindowlessSimulatorFront::tell(const korr::String& text)
{
    // Without an installed sink the message is dropped.
    if (auto sink = simhooks::messageSink())
        sink->showMessage(text);
}

void WindowlessSimulatorFront::showAndRun(EcuSimulation& simulation)
{
    if (simulation.isRunning())
        return;
    PortSettings ports(settings_);
    const auto [name, version] = ecuSimPortEcu(ports);
    if (name.empty()) {
        tell(korr::translate("No ECU definition is chosen for the simulator."));
        return;
    }
    std::shared_ptr<vellora::Vdf> definition;
    try {
        if (lookup_)
            definition = lookup_({vellora::EcuIdentity::legacy(name, version)});
    } catch (const korr::Exception& e) {
        tell(korr::String::fromUtf8(e.what()));
        return;
    }
    if (!definition) {
        tell(korr::translate("The simulator's ECU definition %0 %1 is not installed.")
                 .arg(name)
                 .arg(version));
        return;
    }
    // The definition must outlive the simulator's use of it: the front keeps
    // the one it set up until it sets up another.
    simulation.setEngineModel({});
    simulation.setup(korr::String("COM"), definition.get());
    // Assigned after setup has received the new pointer, because this assignment may release the
    // definition of the previous start.
    definition_ = definition;

    simulation.setHeader(ecuSimHeaderBlock(
        definition->name().toUtf8(), definition->version().toUtf8(), ecuSimHeaderSettings(ports)));

    prepareDemo(simulation, *definition);
    simulation.start();
}

bool WindowlessSimulatorFront::prepareDemo(EcuSimulation& simulation,
                                           const vellora::Vdf& definition)
{
    // Cleared here as well as in showAndRun, since this method is public and a unit that is not
    // the demo must not keep an earlier model.
    simulation.setEngineModel({});
    if (!demo_ || definition.name().toUtf8() != demo_->name ||
        definition.version().toUtf8() != demo_->version)
        return false;
    writeDemoBaseValues(*demo_, *simulation.memory());
    // The callback shares ownership of the model, so copies of the callback advance one engine
    // state, and it stays alive for as long as any of them exists.
    auto model = std::make_shared<DemoEngineModel>(*demo_);
    simulation.setEngineModel(
        [model](vellora::ICalibration& memory, double seconds) { model->step(memory, seconds); });
    return true;
}

} // namespace txcore
