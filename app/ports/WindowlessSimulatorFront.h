#pragma once
// The simulator front of a program without the simulator's windows: when the
// "Simulator" port connects and the built-in simulator is not running, it
// sets the simulator up on the installed definition the port settings name
// ("port/ecusim/ecu_name", "port/ecusim/ecu_version"), hands it the header
// block of the "port/ecusim/" settings and starts it. When that definition is
// the demo unit (same name and version as the demo source given), the memory
// takes the demo's base calibration and the demo's engine model moves the live
// values.
//
// Without a chosen or installed definition it starts nothing and tells the
// user through the simulator's message sink, so the connect fails with the
// port's own error after the message. Main thread only.
#include "app/simulator/DemoUnit.h"
#include "app/simulator/SimInterfaces.h"
#include "ecu/definition/VdfLookup.h"

#include <memory>
#include <optional>

namespace korr {
class ISettings;
}

namespace txcore {

class WindowlessSimulatorFront : public ISimulatorFront
{
public:
    // `settings` must outlive the front; `demoSource` is the demo unit's
    // source text (empty: no demo).
    WindowlessSimulatorFront(korr::ISettings& settings, vellora::DefinitionLookup lookup,
                             std::string_view demoSource = {});

    void showAndRun(EcuSimulation& simulation) override;

    // Before a start on `definition` (set up, header sent): the demo unit
    // takes the demo's base calibration and engine model (true); any other
    // unit runs without an engine model.
    bool prepareDemo(EcuSimulation& simulation, const vellora::Vdf& definition);

    // The definition the simulator runs (null before the first start).
    const std::shared_ptr<vellora::Vdf>& definition() const { return definition_; }

private:
    void tell(const korr::String& text);

    korr::ISettings& settings_;
    vellora::DefinitionLookup lookup_;
    std::optional<DemoUnitSource> demo_;
    std::shared_ptr<vellora::Vdf> definition_;
};

} // namespace txcore
