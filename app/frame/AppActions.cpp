#include "app/frame/AppActions.h"

#include "app/views/ViewCommands.h"
#include "app/views/commands/PlainCommands.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"

#include <wx/aui/auibar.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// The commands of the least table, in registration order: id, label and
// shortcut (the help id's title takes their place when it has one) and
// icon resource.
struct CommandRow
{
    const char* id;
    const char* label;
    const char* shortcut;
    const char* icon;
};

constexpr CommandRow kCommands[] = {
    {"actions/newCalibration", "&New Calibration...", "", "new.png"},
    {"actions/openCalibrationDropdown", "&Open Calibration...", "", "folder-open-drop.png"},
    {"actions/openMatchingCalibration", "Open &Matching Calibration...", "", ""},
    {"actions/saveCalibration", "&Save", "Ctrl-S", "save.png"},
    {"actions/saveCalibrationAs", "Save &As...", "Ctrl-Shift-S", "saveas.png"},
    {"actions/saveCalibrationNewVersion", "Save New &Version", "", "savenew.png"},
    {"actions/exit", "E&xit", "", ""},
    {"actions/undo", "&Undo", "Ctrl-Z", "undo.png"},
    {"actions/redo", "&Redo", "Ctrl-Y", "redo.png"},
    {"actions/editCut", "Cu&t", "Ctrl-X", "cut.png"},
    {"actions/editCopy", "Cop&y", "Ctrl-C", "copy.png"},
    {"actions/editPaste", "&Paste", "Ctrl-V", "paste.png"},
    {"actions/connect", "&Connect", "Shift+F7", "connect.png"},
    {"actions/disconnect", "&Disconnect", "", "disconnect.png"},
    {"actions/sendCalibrationDropdown", "&Send Recent Calibration to ECU...", "",
     "upload-file.png"},
    {"actions/sendCurrentCalibration", "Send Cu&rrent Calibration", "", "upload-go.png"},
    {"actions/ecuStoreChanges", "Store &Changes in ECU", "Ctrl+K", "store-flash.png"},
    {"actions/autoStore", "A&uto Store", "", ""},
    {"actions/ecuInfo", "ECU In&formation", "", "info.png"},
    {"actions/ecuSimulator", "ECU Si&mulator", "", ""},
    {"actions/ethernetEcuSimulator", "Ether&net ECU Simulator", "", ""},
    {"actions/layoutHierarchy", "&Layout Hierarchy...", "", "windows.png"},
    {"actions/lock", "Lock La&yout (All Tabs)", "Ctrl-Alt-L", "layout-lock.png"},
    {"actions/addDropdown", "&Add", "", "map-graph.png"},
    {"actions/keymodeEnable", "Toggle Key Mode Enable", "", ""},
    {"actions/safetyWarning", "Safety &Warning...", "", "warning.png"},
    {"actions/helpDiagnostics", "&Diagnostics...", "", "diagnostics.png"},
};

bool carried(const std::string& icon)
{
    return !icon.empty() && gw::findImageEntry("png", icon, 100) != nullptr;
}

} // namespace

const std::vector<std::vector<std::string>>& mainToolBarGroups()
{
    static const std::vector<std::vector<std::string>> groups = {
        {"actions/newCalibration", "actions/openCalibrationDropdown", "actions/saveCalibration",
         "actions/saveCalibrationAs", "actions/saveCalibrationNewVersion"},
        {"actions/editCut", "actions/editCopy", "actions/editPaste"},
        {"actions/undo", "actions/redo"},
        {"actions/connect", "actions/disconnect", "actions/sendCalibrationDropdown",
         "actions/sendCurrentCalibration"},
        {"actions/addDropdown", "actions/lock", "actions/layoutHierarchy"},
        {"actions/helpDiagnostics"},
    };
    return groups;
}

int addToolGroups(const std::vector<std::vector<std::string>>& groups,
                  const std::function<bool(const std::string& id)>& addTool,
                  const std::function<void()>& addSeparator)
{
    int total = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        int added = 0;
        for (const std::string& id : groups[g])
            if (addTool(id))
                ++added;
        total += added;
        if (added > 0 && g + 1 < groups.size())
            addSeparator();
    }
    return total;
}

AppActions::AppActions(wxWindow* owner, const Handlers& handlers, korr::UserSettings* settings)
    : owner_(owner)
{
    for (const CommandRow& row : kCommands) {
        gw::Action& action = add(row.id, row.icon);
        const std::string_view id(row.id);
        if (id == "actions/ecuSimulator")
            bindEcuSimulatorCommand(action, {});
        else if (id == "actions/ethernetEcuSimulator")
            bindEthernetEcuSimulatorCommand(action, {});
        else if (id == "actions/safetyWarning")
            bindSafetyWarningCommand(action, {}, settings);
        else if (const auto found = handlers.find(id); found != handlers.end()) {
            const Handler handler = found->second;
            action.triggered.connect(
                [handler](bool checked, gw::ActionEventArgs& args) { handler(checked, args); });
        } else {
            // Its handler is not built yet.
            action.setEnabled(false);
        }
    }
    for (const char* id : {"actions/autoStore", "actions/lock", "actions/keymodeEnable"})
        find(id)->setCheckable();
    for (const char* id : {"actions/openCalibrationDropdown", "actions/sendCalibrationDropdown",
                           "actions/addDropdown"})
        find(id)->setDropDown();
}

AppActions::~AppActions() = default;

gw::Action& AppActions::add(const char* id, const char* icon)
{
    const CommandRow* row = nullptr;
    for (const CommandRow& r : kCommands)
        if (std::string_view(r.id) == id)
            row = &r;
    auto action = std::make_unique<gw::Action>();
    const korr::HelpIdData& help = korr::defineHelpId(id);
    korr::String title = help.title;
    if (title.empty() && row) {
        title = korr::String(row->label);
        if (*row->shortcut)
            title += korr::String("\t") + korr::String(row->shortcut);
    }
    action->set(owner_, title, help.status, carried(icon) ? gw::loadIcon(icon) : gw::Icon());
    prepareCommand(*action, id, {});
    gw::Action* raw = action.get();
    actions_.push_back(std::move(action));
    ids_.emplace_back(id);
    map_[id] = raw;
    return *raw;
}

gw::Action* AppActions::find(std::string_view id) const
{
    const auto found = map_.find(id);
    return found == map_.end() ? nullptr : found->second;
}

bool AppActions::addToolBarTool(std::string_view id, wxAuiToolBar& toolBar)
{
    gw::Action* action = find(id);
    if (!action || action->icon().isEmpty())
        return false;
    action->addToAuiToolBar(toolBar);
    return true;
}

gw::MenuBar* AppActions::buildMenuBar()
{
    auto* bar = new gw::MenuBar;
    auto* file = new gw::MenuPopup;
    for (const char* id : {"actions/newCalibration", "actions/openCalibrationDropdown",
                           "actions/openMatchingCalibration", "actions/saveCalibration",
                           "actions/saveCalibrationAs", "actions/saveCalibrationNewVersion"})
        find(id)->addToMenu(*file);
    file->appendSeparator();
    find("actions/exit")->addToMenu(*file);
    bar->Append(file, korr::String("&File"));
    auto* ecu = new gw::MenuPopup;
    for (const char* id :
         {"actions/connect", "actions/disconnect", "actions/sendCurrentCalibration",
          "actions/ecuStoreChanges", "actions/autoStore"})
        find(id)->addToMenu(*ecu);
    ecu->appendSeparator();
    for (const char* id :
         {"actions/ecuSimulator", "actions/ethernetEcuSimulator", "actions/safetyWarning"})
        find(id)->addToMenu(*ecu);
    bar->Append(ecu, korr::String("&ECU"));
    return bar;
}

} // namespace txcore
