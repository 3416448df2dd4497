/*
 * Adds views to a work page by operation name, such as "addNotes". One table ties each name to the
 * view it makes and the input it needs first, and the name list, the availability check, the menus
 * and the runner all draw on it. A menu entry checks availability when it is built; when chosen,
 * it calls runAddView, which gathers the input and passes it to the functions that make the views.
 * A reason for failure comes back through the why string and goes to the frame's status bar. A
 * locked page gets neither entries nor views.
 */
#include "app/workspace/AddViews.h"

#include "app/views/IViewHost.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/WorkPage.h"
#include "app/workspace/WorkPageViews.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>

#include <wx/frame.h>
#include <wx/weakref.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

using Views::ViewKind;

// Selects both the check in available and the branch in runAddView, so a new value needs a case in
// both.
enum class Input
{
    None,     // made at once
    Label,    // a text from the label prompt
    Objects,  // calibration objects from the object picker
    Button,   // the Add Button dialog
    Wizard,   // the wizard chooser
    Channels, // channels from the channel picker, one gauge each
};

// One row of the table. Which fields count depends on input: the prompts are read for Label,
// objects for Objects, and kind for the rest.
struct Operation
{
    // Points to a string literal; the views handed out by addViewOperations refer to the same
    // characters.
    const char* name;
    Input input;
    // Its pointers are null for Objects operations, so viewClass must not be read before input has
    // been checked.
    ViewKind kind;
    // The label prompt's caption and message.
    const char* promptCaption = nullptr;
    const char* promptMessage = nullptr;
    // The default is a placeholder for operations that do not use the object picker.
    ObjectViewKind objects = ObjectViewKind::MapGraph;
};

// For views made at once: no prefix, and no label to show.
Operation plain(const char* name, const char* viewClass, const char* caption)
{
    return Operation{name, Input::None, ViewKind{viewClass, caption, nullptr, false}};
}

// The prompt texts are stored untranslated and translated when the prompt opens. showsLabel is
// false for "addComboBox", whose prompt asks for a script ID instead of a label.
Operation labelled(const char* name, const char* viewClass, const char* caption, const char* prefix,
                   bool showsLabel, const char* promptCaption, const char* promptMessage)
{
    return Operation{name, Input::Label, ViewKind{viewClass, caption, prefix, showsLabel},
                     promptCaption, promptMessage};
}

// The view is chosen by the ObjectViewKind alone, so the ViewKind stays empty.
Operation objects(const char* name, ObjectViewKind kind)
{
    Operation op{name, Input::Objects, ViewKind{nullptr, nullptr, nullptr, false}};
    op.objects = kind;
    return op;
}

// In the order of the frame's commands; the last three have none.
const std::vector<Operation>& operations()
{
    // Built on the first call and unchanged afterwards, so pointers to its rows stay valid until
    // the program ends. A name must appear once, since the lookup stops at the first match.
    static const std::vector<Operation> table = {
        plain("addOptions", "OptionSelectGridPanel", "Option Selection List"),
        plain("addOptionsFull", "OptionsFullGridPanel", "Option Full List"),
        plain("addChannelList", "ParameterGridPanel", "Channels"),
        plain("addNotes", "NotesView", "Notes"),
        objects("addMapGraph", ObjectViewKind::MapGraph),
        objects("addMapGrid", ObjectViewKind::MapGrid),
        objects("addMapSlice", ObjectViewKind::MapSlice),
        objects("addMapSiteTarget", ObjectViewKind::MapSiteTarget),
        objects("addTableGraph", ObjectViewKind::TableGraph),
        objects("addTableGrid", ObjectViewKind::TableGrid),
        objects("addChannelTableGraph", ObjectViewKind::ChannelTableGraph),
        objects("addChannelTableGrid", ObjectViewKind::ChannelTableGrid),
        Operation{"addBarGauge", Input::Channels, Views::kBarGauge},
        Operation{"addTacho", Input::Channels, Views::kTacho},
        Operation{"addScope", Input::Channels, Views::kScope},
        Operation{"addNumberGauge", Input::Channels, Views::kNumberGauge},
        plain("addAuditView", "AuditView", "Audit"),
        plain("addAspectSelector", "AspectSelectorView", "Aspect"),
        plain("addPinoutView", "PinoutView", "Pinout"),
        plain("addImage", "BitmapView", "Image"),
        Operation{"addButton", Input::Button, ViewKind{"ButtonView", "Button", "button_", true}},
        plain("addCanTelemetryView", "CanTelemetrySetupView", "CAN Telemetry"),
        plain("addCanRxView", "CANRxSetupView", "CAN Receive"),
        plain("addSequencer", "SequencerView", "Sequencer"),
        labelled("addCheckBox", "CheckBoxView", "Check Box", "checkbox_", true, "Check Box",
                 "Enter Label"),
        labelled("addRadioButton", "RadioButtonView", "Radio Button", "radio_", true,
                 "Radio Button", "Enter Label"),
        labelled("addToggleButton", "ToggleButtonView", "Toggle Button", "toggle_", true,
                 "Toggle Button", "Enter Label"),
        labelled("addComboBox", "ComboBoxView", "ComboBox", "cbox_", false, "ComboBox",
                 "Enter Script ID"),
        labelled("addLabel", "LabelView", "Label", "label_", true, "Label", "Enter Label Text"),
        plain("addNumberEdit", "NumberEditView", "Number Edit"),
        plain("addDial", "PotView", "Dial"),
        plain("addSigGen", "SignalGenView", "Signal Generator"),
        plain("addOptionEditor", "OptionEditorView", "Option Editor"),
        plain("addGroup", "GroupPanel", "Group"),
        plain("addWizardListView", "WizardListView", "Wizard List"),
        Operation{"addWizardView", Input::Wizard, ViewKind{"WizardView", "Wizard", nullptr, false}},
        objects("addLogMapController", ObjectViewKind::LogMapController),
        objects("addLogMapGraph", ObjectViewKind::LogMapGraph),
        objects("addLogMapGrid", ObjectViewKind::LogMapGrid),
        objects("addLogMapSlice", ObjectViewKind::LogMapSlice),
        objects("addLogMapSiteTarget", ObjectViewKind::LogMapSiteTarget),
        objects("addLogMapTargetGraph", ObjectViewKind::LogMapTargetGraph),
        objects("addLogMapTargetGrid", ObjectViewKind::LogMapTargetGrid),
        objects("addLogMapTargetSlice", ObjectViewKind::LogMapTargetSlice),
        objects("addSensorCalibration", ObjectViewKind::SensorCalibration),
        plain("addUnitSelector", "UnitSelectorView", "Unit Selector"),
        plain("addUnitPreference", "UnitPreferenceView", "Unit Preference"),
    };
    return table;
}

// Compares whole names with case: "addNotes" is found, "addnotes" gives null. The result points
// into the static table and is not to be deleted.
const Operation* findOperation(std::string_view name)
{
    for (const Operation& op : operations())
        if (name == op.name)
            return &op;
    return nullptr;
}

// Tells whether the operation could run now. Objects operations need their picker, Wizard and
// Channels need a picker and a registered view class, and the others need the class alone.
bool available(const Operation& op, const ViewPickers& pickers)
{
    switch (op.input) {
    case Input::Objects:
        // Returns before the registry check below, because these operations carry no class name.
        return bool(pickers.objects);
    case Input::Wizard:
        if (!pickers.wizardTree)
            return false;
        // Having the picker is not enough: the break leads on to the registry check.
        break;
    case Input::Channels:
        if (!pickers.channels)
            return false;
        break;
    case Input::None:
    case Input::Label:
    case Input::Button:
        break;
    }
    return korr::ViewRegistry::instance().isRegistered(String(op.kind.viewClass));
}

// Gives null when the page has no host or the host has no session; runAddView passes that null on
// as it is.
IViewSession* pageSession(WorkPage& page)
{
    IViewHost* host = page.viewServices().host;
    return host ? host->session() : nullptr;
}

// Shows why nothing was made in the status bar of the page's frame.
void reportOnPage(WorkPage& page, const String& why)
{
    // An empty reason means there is nothing to report, and the text already in the status bar
    // stays.
    if (why.empty())
        return;
    // The cast gives null when the page's top-level window is not a frame, and the reason is then
    // not shown.
    auto* frame = wxDynamicCast(wxGetTopLevelParent(&page), wxFrame);
    if (frame && frame->GetStatusBar())
        frame->SetStatusText(why);
}

// One entry that runs the operation on the page (disabled when the
// operation is unavailable).
void appendEntry(gw::MenuPopup& menu, WorkPage& page, const char* label, const char* icon,
                 const char* operation)
{
    // The handler runs later, when the page may be gone. The weak reference turns null in that
    // case, and the name is copied so the handler has its own.
    wxWeakRef<WorkPage> target(&page);
    const std::string name(operation);
    gw::MenuItem* item =
        menu.appendItemWithIcon(String(korr::translate(label)), gw::loadIcon(icon), [target, name] {
            if (!target)
                return;
            // Starts empty for each click, as runAddView's wizard branch treats any text in it as
            // a reason. The return value is not needed, since the text alone decides what is
            // shown.
            String why;
            runAddView(*target, name, &why);
            reportOnPage(*target, why);
        });
    // Checked once, while the menu is being built; an entry does not change if a picker arrives
    // while the menu is open. A name missing from the table also ends up disabled.
    if (item && !isAddViewAvailable(operation, page.viewPickers()))
        item->Enable(false);
}

// Adds the submenu at the current end of the menu and returns it for filling, so the place of the
// call sets its position.
gw::MenuPopup& subMenu(gw::MenuPopup& menu, const char* label, const char* icon)
{
    return *menu.appendSubMenu(String(korr::translate(label)), gw::loadIcon(icon));
}

} // namespace

// The names in table order, collected on the first call. The views stay valid because they refer
// to string literals.
const std::vector<std::string_view>& addViewOperations()
{
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Operation& op : operations())
            out.emplace_back(op.name);
        return out;
    }();
    return names;
}

// Asks whether the name exists, not whether it can run now: "addNotes" counts even when its view
// class is not registered.
bool isAddViewOperation(std::string_view operation)
{
    return findOperation(operation) != nullptr;
}

// An unknown name is simply unavailable, so callers need not check it first.
bool isAddViewAvailable(std::string_view operation, const ViewPickers& pickers)
{
    const Operation* op = findOperation(operation);
    return op && available(*op, pickers);
}

// True does not promise a new view: a branch can return true and leave a reason in why. False
// covers an unknown name, a locked page, input that was not given and a missing wizard or channel
// picker. why may be null, and should be empty on entry.
bool runAddView(WorkPage& page, std::string_view operation, String* why)
{
    const Operation* op = findOperation(operation);
    // These two cases return without a reason, so a menu click on a page locked in the meantime
    // shows nothing.
    if (!op || page.isLocked())
        return false;
    IViewSession* session = pageSession(page);
    const ViewPickers& pickers = page.viewPickers();
    switch (op->input) {
    // Needs no input, so it returns true whatever createKind reports; a failure shows in why.
    case Input::None:
        Views::createKind(op->kind, session, &page, String(), why);
        return true;
    case Input::Label: {
        const String label = gw::msgbox::AppGetTextFromUser(korr::translate(op->promptMessage),
                                                            korr::translate(op->promptCaption),
                                                            gw::loadIcon("rename.png"), &page);
        // An empty answer ends the operation without a view and without a reason.
        if (label.empty())
            return false;
        Views::createKind(op->kind, session, &page, label, why);
        return true;
    }
    case Input::Objects:
        return addObjectViews(pickers, op->objects, session, &page, false, &page, why);
    case Input::Button: {
        // The Add Button dialog offers the host's wizards and commands (none
        // without a host).
        IViewHost* host = page.viewServices().host;
        // Without a host the dialog still opens, with an empty command list, so a label button can
        // still be made.
        return page.addButton(host ? host->wizardIds() : std::vector<std::string>{},
                              host ? host->commandIds() : std::vector<std::string>{}, why);
    }
    case Input::Wizard:
        // Checked again although the menu disables the entry, because runAddView can be called by
        // name without the menu.
        if (!pickers.wizardTree) {
            if (why)
                *why = String(korr::translate("There are no user wizards to choose from."));
            return false;
        }
        // A view, or a reason why there is none, counts as handled. No view and an empty why gives
        // false, as does no view when the caller passed no why.
        return Views::createChosenWizard(session, &page, why) != nullptr || (why && !why->empty());
    case Input::Channels: {
        // As with the wizards, a missing picker is explained to the caller instead of being
        // called.
        if (!pickers.channels) {
            if (why)
                *why = String(korr::translate("No channels can be chosen yet."));
            return false;
        }
        // Asks once for the whole set. A null entry is skipped: of three channels with the second
        // null, two lead to a createGauge call.
        const std::vector<vellora::Parameter*> channels = pickers.channels(session, &page);
        if (channels.empty())
            return false;
        // One gauge per channel, each at the free place the ones before left.
        for (vellora::Parameter* channel : channels)
            if (channel)
                Views::createGauge(op->kind, session, &page, channel, why);
        // True once something was chosen. The gauges share one why, so it cannot tell which
        // channel a reason belongs to.
        return true;
    }
    }
    // The cases above all return, so this is reached only by a value outside the enumeration.
    return false;
}

// Appends to the menu it is given and leaves the entries already there. A locked page adds
// nothing, not even disabled entries. The operation names must match the table exactly, or the
// entry stays disabled.
void addAddViewMenuItems(WorkPage& page, gw::MenuPopup& menu)
{
    if (page.isLocked())
        return;
    appendEntry(menu, page, "Aspect Selector", "aspect.png", "addAspectSelector");
    appendEntry(menu, page, "Audit", "audit.png", "addAuditView");
    appendEntry(menu, page, "Bar Gauge...", "gauge-bar.png", "addBarGauge");
    appendEntry(menu, page, "Button", "button.png", "addButton");
    appendEntry(menu, page, "CAN Telemetry", "can-bus.png", "addCanTelemetryView");
    appendEntry(menu, page, "CAN Rx", "can-signal.png", "addCanRxView");
    appendEntry(menu, page, "&Channel List", "parameter.png", "addChannelList");
    appendEntry(menu, page, "&Check Box", "checkbox.png", "addCheckBox");
    appendEntry(menu, page, "&Combo Box", "drop-down.png", "addComboBox");
    appendEntry(menu, page, "Dial", "potbox.png", "addDial");
    appendEntry(menu, page, "Group", "gauge-group.png", "addGroup");
    appendEntry(menu, page, "Image", "gauge-image.png", "addImage");
    appendEntry(menu, page, "Label", "gauge-text.png", "addLabel");
    // The submenu takes its place between Label and Map because it is created here. Its captions
    // recur under Map, so the operation name is what tells "addLogMapGraph" from "addMapGraph".
    gw::MenuPopup& logMaps = subMenu(menu, "&Log Map (Automapping)", "logmap-graph.png");
    appendEntry(logMaps, page, "Controller...", "logmap-graph.png", "addLogMapController");
    appendEntry(logMaps, page, "Graph...", "logmap-graph.png", "addLogMapGraph");
    appendEntry(logMaps, page, "Grid...", "logmap-grid.png", "addLogMapGrid");
    appendEntry(logMaps, page, "Slice...", "logmap-slice.png", "addLogMapSlice");
    appendEntry(logMaps, page, "Site Target...", "map-target.png", "addLogMapSiteTarget");
    appendEntry(logMaps, page, "Target Graph...", "map-graph.png", "addLogMapTargetGraph");
    appendEntry(logMaps, page, "Target Grid...", "map-grid.png", "addLogMapTargetGrid");
    appendEntry(logMaps, page, "Target Slice...", "map-slice.png", "addLogMapTargetSlice");
    gw::MenuPopup& maps = subMenu(menu, "&Map", "map-graph.png");
    appendEntry(maps, page, "Graph...", "map-graph.png", "addMapGraph");
    appendEntry(maps, page, "Grid...", "map-grid.png", "addMapGrid");
    appendEntry(maps, page, "Slice...", "map-slice.png", "addMapSlice");
    appendEntry(maps, page, "Site Target...", "map-target.png", "addMapSiteTarget");
    appendEntry(menu, page, "Notes", "notes.png", "addNotes");
    appendEntry(menu, page, "Number Edit", "numberedit.png", "addNumberEdit");
    appendEntry(menu, page, "Number Gauge...", "gauge-value.png", "addNumberGauge");
    appendEntry(menu, page, "&Option Editor", "option.png", "addOptionEditor");
    appendEntry(menu, page, "Option &Full List", "options-all.png", "addOptionsFull");
    appendEntry(menu, page, "&Option Selection List", "option.png", "addOptions");
    appendEntry(menu, page, "Pinout View", "ecu.png", "addPinoutView");
    appendEntry(menu, page, "Radio Button", "radio-checked.png", "addRadioButton");
    // Unlike its neighbours this one goes through the object picker, so it is disabled when the
    // page has no such picker.
    appendEntry(menu, page, "Sensor Calibration", "sensor.png", "addSensorCalibration");
    appendEntry(menu, page, "Sequencer", "sequencer.png", "addSequencer");
    appendEntry(menu, page, "Scope...", "scope.png", "addScope");
    appendEntry(menu, page, "Signal Generator", "generator.png", "addSigGen");
    // "Graph..." and "Grid..." here lead to the table operations. The two channel table operations
    // have no entry in this submenu.
    gw::MenuPopup& tables = subMenu(menu, "&Table", "table-graph.png");
    appendEntry(tables, page, "Graph...", "table-graph.png", "addTableGraph");
    appendEntry(tables, page, "Grid...", "table-grid.png", "addTableGrid");
    appendEntry(menu, page, "Tacho...", "gauge-needle.png", "addTacho");
    appendEntry(menu, page, "Toggle Button", "toggle-button.png", "addToggleButton");
    appendEntry(menu, page, "Unit Selector", "units.png", "addUnitSelector");
    appendEntry(menu, page, "Unit Preference", "units.png", "addUnitPreference");
    appendEntry(menu, page, "Wizard List", "wizard.png", "addWizardListView");
    // Needs both the wizard chooser and a registered WizardView, while the Wizard List entry above
    // needs just its class.
    appendEntry(menu, page, "Wizard", "wizard.png", "addWizardView");
}

// A short flat selection whose captions carry their own "Add". It uses the same operation names as
// the full menu, so an entry is enabled and run in the same way in both.
void addAddCommonViewMenuItems(WorkPage& page, gw::MenuPopup& menu)
{
    if (page.isLocked())
        return;
    appendEntry(menu, page, "Add &Channel List", "parameter.png", "addChannelList");
    appendEntry(menu, page, "Add Option &Full List", "options-all.png", "addOptionsFull");
    appendEntry(menu, page, "Add &Option Selection List", "option.png", "addOptions");
    appendEntry(menu, page, "Add Table Graph...", "table-graph.png", "addTableGraph");
    appendEntry(menu, page, "Add Table Grid...", "table-grid.png", "addTableGrid");
    appendEntry(menu, page, "Add Map Graph...", "map-graph.png", "addMapGraph");
    appendEntry(menu, page, "Add Map Grid...", "map-grid.png", "addMapGrid");
}

} // namespace txcore
