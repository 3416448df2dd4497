/*
 * Switches a fuel map view between display units and opens the fuel map tools, from a menu or from
 * bound commands. Both routes go through one table that pairs a command id with a function taking
 * the view, so they end in the same code. The unit functions finish in setScaling, which changes
 * the model and then refreshes the view; the tool functions hand over to openEditorTool. The
 * current unit is kept in the model alone, and the menu reads it from there to place its check
 * marks.
 */
#include "app/object_views/FuelUnits.h"

#include "app/calmodel/FuelMapTools.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/object_views/MetaModelView.h"
#include "app/views/IViewHost.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace korr {

namespace {

namespace gw = gui::wx;

// The mode goes into the model before the view is refreshed, so that what is redrawn already uses
// the new units. Without a model nothing is touched.
void setScaling(MetaModelView& view, ScalingMode mode)
{
    IMetaObjectModel* model = view.objectModel();
    if (!model)
        return;
    model->setScalingMode(mode);
    view.redefineProperties();
    view.Refresh();
}

namespace fuel = txcore::cmd::context::fuel;

// The position of a row is the number addFuelMenuItems passes to its item helper: 0 to 2 are the
// units, 3 to 6 the tools. Rows may only be moved or inserted together with those numbers and with
// kTexts.
const FuelCommand kCommands[] = {
    {fuel::viewRaw, &viewFuelDefault},         {fuel::viewPulseWidth, &viewFuelPulseWidth},
    {fuel::viewDutyCycle, &viewFuelDutyCycle}, {fuel::changeInjectors, &changeInjectors},
    {fuel::rescale, &rescaleFuelMap},          {fuel::optimize, &optimizeFuelMap},
    {fuel::unoptimize, &unoptimizeFuelMap},
};

struct FuelText
{
    const char* label;
    const char* help;
};
// Parallel to kCommands and read with the same number, so it needs a row for each command. These
// texts are used when the view has no host or the host has no action for the id.
const FuelText kTexts[] = {
    {"View default", "View the fuel map in default units."},
    {"View pulse width", "Show the injector pulse width in milliseconds before any modifications."},
    {"View duty cycle", "Shows the percentage of time that the injectors are actually open. This "
                        "value should be less than 90% for correct injector operation."},
    {"Change Injectors/Pressure", "Adjust the fuel map based on changes to the injectors."},
    {"Rescale Fuel Map", "Rescale fuel map by adjusting site values and MSPB (Microsec/Bit)."},
    {"Optimize Fuel Map", "Optimize fuel map by adjusting site values, LD0MPC and MSPB."},
    {"Un-Optimize Fuel Map", "Un Optimize fuel map by adjusting site values and LD0MPC."},
};

} // namespace

void viewFuelDefault(MetaModelView& view)
{
    setScaling(view, ScalingMode::Normal);
}

void viewFuelPulseWidth(MetaModelView& view)
{
    setScaling(view, ScalingMode::PulseWidth);
}

void viewFuelDutyCycle(MetaModelView& view)
{
    // Tested before the dialog so that no question is asked for a view without a model. setScaling
    // tests again, because events are processed while the dialog is open.
    if (!view.objectModel())
        return;
    const int code = fuelDutyCycleDialog(&view);
    // The answer is the number of the scaling mode itself, so it can be cast directly. The range
    // test drops the 0 of a cancelled dialog and the units stay as they were.
    if (code >= 3 && code <= 5)
        setScaling(view, ScalingMode(code));
}

void changeInjectors(MetaModelView& view)
{
    if (view.objectModel())
        openEditorTool(EditorTool::Injectors, view);
}

void rescaleFuelMap(MetaModelView& view)
{
    if (view.objectModel())
        openEditorTool(EditorTool::Rescale, view);
}

void optimizeFuelMap(MetaModelView& view)
{
    if (view.objectModel())
        openEditorTool(EditorTool::Optimise, view);
}

void unoptimizeFuelMap(MetaModelView& view)
{
    if (view.objectModel())
        openEditorTool(EditorTool::Unoptimise, view);
}

// The dialog lives on the stack, so the radio buttons must be read before the function returns.
// The controls and sizers made with new are owned by the dialog and go with it.
int fuelDutyCycleDialog(wxWindow* parent)
{
    wxDialog dialog(parent, wxID_ANY, translate("Duty Cycle"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box =
        new wxStaticBoxSizer(wxVERTICAL, &dialog, translate("Injections per Engine Revolution"));
    static const char* const kLabels[3] = {"\u00BD: (e.g. Sequential 4 Cylinder 4 Stroke)",
                                           "1:   (e.g. Rotary / Semi-sequential)",
                                           "2:   (e.g. Banked Always Inject)"};
    wxRadioButton* radios[3];
    for (int i = 0; i < 3; ++i) {
        // Only the first button carries wxRB_GROUP. It opens the group that the next two join, so
        // that choosing one clears the others.
        radios[i] = new wxRadioButton(box->GetStaticBox(), wxID_ANY, String::fromUtf8(kLabels[i]),
                                      wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        box->Add(radios[i], 0, wxALL, dialog.FromDIP(4));
    }
    radios[0]->SetValue(true);
    sizer->Add(box, 0, wxALL | wxEXPAND, dialog.FromDIP(8));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(&dialog, wxID_OK, translate("Ok")), 0, wxRIGHT, dialog.FromDIP(4));
    buttons->Add(new wxButton(&dialog, wxID_CANCEL, translate("Cancel")));
    sizer->Add(buttons, 0, wxALL | wxEXPAND, dialog.FromDIP(8));
    dialog.SetSizerAndFit(sizer);
    const int answer = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (answer != wxID_OK)
        return 0;
    // Button i answers 3 + i: the middle one, with i = 1, gives 4.
    for (int i = 0; i < 3; ++i)
        if (radios[i]->GetValue())
            return 3 + i;
    return 0;
}

void addFuelMenuItems(MetaModelView& view, gw::MenuPopup& menu)
{
    IMetaObjectModel* model = view.objectModel();
    // Leaves the menu untouched, separators included, when the model is not a fuel map.
    if (!FuelMapTools::isFuelMap(model))
        return;
    // A menu item's handler is stored in the menu and may run after the view has been destroyed.
    // It therefore carries this guarded pointer and tests it before it uses the plain pointer v.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    MetaModelView* v = &view;
    const auto item = [&](gw::MenuPopup& into, int n, bool check, bool checked, bool enabled) {
        String label = translate(kTexts[n].label);
        String help = translate(kTexts[n].help);
        // Texts from the host's action take precedence, so the menu shows the same wording as the
        // command elsewhere.
        if (txcore::IViewHost* host = view.viewHost())
            if (gw::Action* action = host->command(kCommands[n].id)) {
                label = action->plainLabel();
                help = action->statusText();
            }
        // Captured by value, since the locals of this function no longer exist when the item is
        // picked.
        const auto run = [v, alive, n] {
            if (alive)
                kCommands[n].run(*v);
        };
        gw::MenuItem* made = check ? into.appendCheckItem(label, checked, run)
                                   : into.appendItemWithHelp(label, help, gw::Icon(), run);
        made->SetHelp(help);
        made->Enable(enabled);
    };
    const ScalingMode mode = model->getScalingMode();
    menu.appendSeparator();
    gw::MenuPopup* units = menu.appendSubMenu(translate("&View Units"), gw::Icon());
    item(*units, 0, true, mode == ScalingMode::Normal, true);
    item(*units, 1, true, mode == ScalingMode::PulseWidth, true);
    // Three modes share this one check mark, because the choice among them is made in the dialog
    // and not in the menu.
    item(*units, 2, true,
         mode == ScalingMode::DutyCycleHalf || mode == ScalingMode::DutyCycle ||
             mode == ScalingMode::DutyCycleDouble,
         true);
    gw::MenuPopup* functions = menu.appendSubMenu(translate("&Fuel Map Functions"), gw::Icon());
    // A tool that hasEditorTool does not report is shown disabled rather than left out.
    item(*functions, 3, false, false, hasEditorTool(EditorTool::Injectors));
    item(*functions, 4, false, false, hasEditorTool(EditorTool::Rescale));
    item(*functions, 5, false, false, hasEditorTool(EditorTool::Optimise));
    item(*functions, 6, false, false, hasEditorTool(EditorTool::Unoptimise));
    menu.appendSeparator();
}

std::span<const FuelCommand> fuelCommands()
{
    return kCommands;
}

void bindFuelCommands(const FuelCommandBinder& bind)
{
    for (const FuelCommand& command : kCommands) {
        // Copied so that the handler keeps a plain function pointer and no reference to the loop
        // variable.
        void (*run)(MetaModelView&) = command.run;
        bind(command.id, [run](bool, gw::ActionEventArgs& args) {
            // The view is looked up when the command fires, so one binding serves whichever view
            // is active then. With no active view, or one of another type, the cast gives null and
            // args.handled keeps its value.
            if (auto* view = dynamic_cast<MetaModelView*>(txcore::AppView::activeView())) {
                run(*view);
                args.handled = true;
            }
        });
    }
}

} // namespace korr
