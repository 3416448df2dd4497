#pragma once
// The fuel-map commands of a calibration object view: the units its sites
// are shown in (the model's scaling mode: default units, injector pulse
// width, duty cycle at 1/2, 1 or 2 injections per revolution) and the fuel
// map functions (injectors, rescale, optimise, un-optimise; opened through
// the editor tool openers). Views of other objects offer none of them; every
// command does nothing when the view's model is gone. Main thread only.
#include "app/views/CommandIds.h"

#include <functional>
#include <span>
#include <string_view>

class wxWindow;

namespace korr::gui::wx {
class MenuPopup;
struct ActionEventArgs;
} // namespace korr::gui::wx

namespace korr {

class MetaModelView;

void viewFuelDefault(MetaModelView& view);
void viewFuelPulseWidth(MetaModelView& view);
// Asks the injections per revolution; a choice sets 3, 4 or 5, Cancel
// nothing.
void viewFuelDutyCycle(MetaModelView& view);
void changeInjectors(MetaModelView& view);
void rescaleFuelMap(MetaModelView& view);
void optimizeFuelMap(MetaModelView& view);
void unoptimizeFuelMap(MetaModelView& view);

// The "Duty Cycle" question: 3, 4 or 5 for the chosen answer, 0 for Cancel.
int fuelDutyCycleDialog(wxWindow* parent);

// "&View Units" and "&Fuel Map Functions" between two separators.
void addFuelMenuItems(MetaModelView& view, gui::wx::MenuPopup& menu);

// The seven fuel commands by their command ids, for the frame to bind.
struct FuelCommand
{
    txcore::CommandId id;
    void (*run)(MetaModelView& view);
};
std::span<const FuelCommand> fuelCommands();

// Binds each fuel command through `bind` (the frame's command table) to
// its operation on the active view, when that is an object view.
using FuelCommandBinder = std::function<bool(
    txcore::CommandId id, std::function<void(bool checked, gui::wx::ActionEventArgs& args)>)>;
void bindFuelCommands(const FuelCommandBinder& bind);

} // namespace korr
