#include "app/frame/MainMenus.h"

#include "app/frame/AppActions.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>
#include <wx/display.h>
#include <wx/settings.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// The C library's case-insensitive wide comparison: characters compared
// folded to lower case, a name that begins another sorts first.
int compareNoCase(const korr::String& a, const korr::String& b)
{
    const std::wstring& x = a.ToStdWstring();
    const std::wstring& y = b.ToStdWstring();
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto cx = std::towlower(static_cast<wint_t>(x[i]));
        const auto cy = std::towlower(static_cast<wint_t>(y[i]));
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    if (x.size() == y.size())
        return 0;
    return x.size() < y.size() ? -1 : 1;
}

bool isSpaceOrDigit(wchar_t c)
{
    return c == L' ' || (c >= L'0' && c <= L'9');
}

int columnsFor(int total, int perColumn)
{
    return perColumn > 0 ? (total + perColumn - 1) / perColumn : total;
}

void applyPlan(gw::MenuPopup& menu, const std::vector<ObjectMenuEntry>& plan,
               const std::vector<vellora::MetaObject*>& objects,
               const std::vector<korr::String>& names, const ObjectItemBuilder& builder,
               const gw::Icon& icon)
{
    for (const ObjectMenuEntry& entry : plan) {
        switch (entry.type) {
        case ObjectMenuEntry::Type::ColumnBreak:
            menu.Break();
            break;
        case ObjectMenuEntry::Type::Object: {
            gw::MenuPopup* sub = menu.appendSubMenu(names[std::size_t(entry.object)], icon);
            if (builder)
                builder(*sub, *objects[std::size_t(entry.object)]);
            break;
        }
        case ObjectMenuEntry::Type::Group: {
            gw::MenuPopup* sub = menu.appendSubMenu(entry.title, gw::Icon());
            applyPlan(*sub, entry.children, objects, names, builder, icon);
            break;
        }
        case ObjectMenuEntry::Type::Skipped:
            break;
        }
    }
}

} // namespace

korr::String objectGroupPrefix(const korr::String& name)
{
    const std::wstring text = name.ToStdWstring();
    const auto first = std::find_if(text.begin(), text.end(), isSpaceOrDigit);
    const std::wstring key(text.begin(), first);
    if (!key.empty())
        return korr::String(key);
    const std::size_t space = text.find(L' ');
    return korr::String(space == std::wstring::npos ? text : text.substr(0, space));
}

int maxMenuRowsFor(int workAreaHeight, int menuBarMetric)
{
    if (menuBarMetric <= 2)
        return 10;
    return std::max(10, workAreaHeight / (menuBarMetric - 2) / 2);
}

int maxMenuRows()
{
    int height = 0;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const int h = wxDisplay(i).GetClientArea().GetHeight();
        if (i == 0 || h < height)
            height = h;
    }
    // GTK gives no menu-bar metric: the height of a line of the menu font
    // with its padding stands in.
    int metric = wxSystemSettings::GetMetric(wxSYS_MENU_Y);
    if (metric <= 0)
        metric = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPixelSize().GetHeight() + 12;
    return maxMenuRowsFor(height, metric);
}

bool endsWithSeparator(const wxMenu& menu)
{
    const std::size_t count = menu.GetMenuItemCount();
    if (count == 0)
        return true;
    return menu.FindItemByPosition(count - 1)->IsSeparator();
}

void appendSeparatorOnce(wxMenu& menu)
{
    if (!endsWithSeparator(menu))
        menu.AppendSeparator();
}

void clearMenu(wxMenu& menu)
{
    while (menu.GetMenuItemCount() > 0)
        menu.Destroy(menu.FindItemByPosition(menu.GetMenuItemCount() - 1));
}

void clearMenuFrom(wxMenu& menu, const wxMenuItem* item)
{
    const wxMenuItemList& items = menu.GetMenuItems();
    std::size_t position = 0;
    bool found = false;
    for (const wxMenuItem* each : items) {
        if (each == item) {
            found = true;
            break;
        }
        ++position;
    }
    if (!found)
        return;
    while (menu.GetMenuItemCount() > position + 1)
        menu.Destroy(menu.FindItemByPosition(menu.GetMenuItemCount() - 1));
}

void enableMenuTree(wxMenu& menu, bool enable)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (wxMenu* sub = item->GetSubMenu())
            enableMenuTree(*sub, enable);
        if (item->IsEnabled() != enable)
            item->Enable(enable);
    }
}

std::vector<ObjectMenuEntry> planObjectMenuColumns(const std::vector<ObjectMenuInput>& objects,
                                                   const std::vector<int>& order, int existing,
                                                   int perColumn)
{
    std::vector<ObjectMenuEntry> plan;
    int shown = 0;
    for (int index : order)
        if (!objects[std::size_t(index)].hidden)
            ++shown;
    const int total = existing + shown;
    const int columns = columnsFor(total, perColumn);
    if (columns == 2 || columns == 3)
        perColumn = total / 4;
    const int limit = std::max(perColumn, existing);
    int count = existing;
    for (int index : order) {
        const ObjectMenuInput& object = objects[std::size_t(index)];
        if (object.hidden)
            continue;
        if (count > limit) {
            plan.push_back({ObjectMenuEntry::Type::ColumnBreak, -1, {}, {}});
            count = 0;
        }
        ++count;
        plan.push_back(
            {object.name.empty() ? ObjectMenuEntry::Type::Skipped : ObjectMenuEntry::Type::Object,
             index,
             object.name,
             {}});
    }
    return plan;
}

std::vector<ObjectMenuEntry> planObjectMenu(const std::vector<ObjectMenuInput>& objects,
                                            int existing, int perColumn)
{
    std::vector<int> order;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!objects[i].hidden)
            order.push_back(int(i));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareNoCase(objects[std::size_t(a)].name, objects[std::size_t(b)].name) < 0;
    });
    const int total = existing + int(order.size());
    if (columnsFor(total, perColumn) < 2 && total < 32)
        return planObjectMenuColumns(objects, order, existing, perColumn);

    std::vector<ObjectMenuEntry> plan;
    int count = existing;
    for (std::size_t start = 0; start < order.size();) {
        const korr::String prefix = objectGroupPrefix(objects[std::size_t(order[start])].name);
        std::size_t end = start + 1;
        while (end < order.size() &&
               compareNoCase(objectGroupPrefix(objects[std::size_t(order[end])].name), prefix) == 0)
            ++end;
        if (count > perColumn) {
            plan.push_back({ObjectMenuEntry::Type::ColumnBreak, -1, {}, {}});
            count = 0;
        }
        if (end - start >= 2) {
            const std::vector<int> group(order.begin() + long(start), order.begin() + long(end));
            plan.push_back({ObjectMenuEntry::Type::Group, -1,
                            prefix.empty() ? korr::String("-") : prefix,
                            planObjectMenuColumns(objects, group, 0, perColumn)});
        } else {
            const int index = order[start];
            plan.push_back(
                {ObjectMenuEntry::Type::Object, index, objects[std::size_t(index)].name, {}});
        }
        ++count;
        start = end;
    }
    return plan;
}

void buildObjectMenu(gw::MenuPopup& menu, const std::vector<vellora::MetaObject*>& objects,
                     int perColumn, const ObjectItemBuilder& builder, const gw::Icon& icon)
{
    std::vector<ObjectMenuInput> inputs;
    std::vector<korr::String> names;
    inputs.reserve(objects.size());
    for (vellora::MetaObject* object : objects) {
        ObjectMenuInput input;
        if (object) {
            input.name = object->displayName();
            input.hidden = object->isHidden();
        } else {
            input.hidden = true;
        }
        names.push_back(input.name);
        inputs.push_back(std::move(input));
    }
    const auto plan = planObjectMenu(inputs, int(menu.GetMenuItemCount()), perColumn);
    applyPlan(menu, plan, objects, names, builder, icon);
}

namespace {

// Appends the table's commands: an id (without "actions/"), "|" for a
// separator once, "sep" for a separator.
void fill(AppActions& actions, gw::MenuPopup& menu, std::initializer_list<const char*> items)
{
    for (const char* item : items) {
        const std::string_view name(item);
        if (name == "|") {
            appendSeparatorOnce(menu);
        } else if (name == "sep") {
            menu.appendSeparator();
        } else if (gw::Action* action = actions.find(std::string("actions/") + item)) {
            action->addToMenu(menu);
        }
    }
}

gw::Icon menuIcon(const char* name)
{
    return *name && gw::findImageEntry("png", name, 100) ? gw::loadIcon(name) : gw::Icon();
}

gw::MenuPopup* subMenu(gw::MenuPopup& menu, const char* label, const char* icon,
                       const char* help = nullptr)
{
    gw::MenuItem* item = nullptr;
    gw::MenuPopup* sub = menu.appendSubMenu(korr::String::fromUtf8(label), menuIcon(icon), &item);
    if (help && item)
        item->SetHelp(korr::String::fromUtf8(help));
    return sub;
}

void appendFamily(gw::MenuPopup& menu, std::array<gw::Action, 10>& family)
{
    for (gw::Action& action : family)
        action.addToMenu(menu);
}

void appendIfFilled(gw::MenuBar& bar, gw::MenuPopup* menu, const char* label)
{
    if (menu->GetMenuItemCount() > 0)
        bar.Append(menu, korr::String::fromUtf8(label));
    else
        delete menu;
}

} // namespace

MainMenus buildMainMenus(AppActions& actions, const MainMenuOptions& options)
{
    MainMenus menus;
    auto* bar = new gw::MenuBar;
    menus.bar = bar;

    auto* file = new gw::MenuPopup;
    bar->Append(file, korr::String("&File"));
    fill(actions, *file, {"newCalibration", "openCalibration", "openMatchingCalibration"});
    menus.recentFiles =
        subMenu(*file, "Recent Calibrations", "", "List of recently opened Calibration files");
    fill(actions, *file,
         {"saveCalibration", "saveCalibrationAs", "saveCalibrationNewVersion", "|", "openAspect",
          "saveAspect", "|", "closeCalibration", "|"});
    fill(actions, *subMenu(*file, "Package", "package.png"),
         {"createPackage", "createBackupPackage", "installPackage"});
    fill(actions, *file,
         {"|", "calibrationName", "compareCalibration", "compareCalibrationDefaults",
          "convertCalibration", "editConversionTemplate", "resetCalStates", "|", "exit"});

    auto* edit = new gw::MenuPopup;
    menus.edit = edit;
    fill(actions, *edit,
         {"undo", "redo", "undoHistory", "|", "editCut", "editCopy", "editPaste", "editDelete", "|",
          "selectAll", "selectNone", "selectRow", "selectColumn", "|", "extendedLimitsMode", "|",
          "find"});
    if (options.vdfEditor)
        fill(actions, *edit, {"editVdf"});
    else
        actions.setEnabled("actions/editVdf", false);
    appendIfFilled(*bar, edit, "&Edit");

    auto* ecu = new gw::MenuPopup;
    fill(actions, *ecu,
         {"setupConnection", "connect", "disconnect", "sendCalibration", "sendCurrentCalibration",
          "receiveCalibration", "verifyCalibration", "programFirmware", "ecuStoreChanges",
          "autoStore", "resetRTC", "|", "clearCalibration", "|", "liveTrimContol", "ecuSimulator",
          "ethernetEcuSimulator", "|"});
    fill(actions, *subMenu(*ecu, "Security", ""),
         {"setPassword", "clearPassword", "resetDefaultPassword"});
    fill(actions, *ecu,
         {"|", "installEcu", "manageEcudefExtensions", "ecuInfo", "engineHistoryLog",
          "ethernetDiagnostics", "writeTest"});
    appendIfFilled(*bar, ecu, "EC&U");

    auto* telemetry = new gw::MenuPopup;
    bar->Append(telemetry, korr::String("&Telemetry"));
    fill(actions, *telemetry,
         {"serialTelemetrySetup", "canTelemetrySetup", "canRxSetup", "serialTelemetryLogging"});

    auto* logging = new gw::MenuPopup;
    bar->Append(logging, korr::String("&Logging"));
    fill(actions, *logging,
         {"setupInternalLogging", "receiveInternalLog", "processRawLog", "exportPcLog"});
    fill(actions, *subMenu(*logging, "&PC Logging", "logger.png"),
         {"pcLogging", "pcLoggingStart", "pcLoggingStop", "pcLoggingAddMarker"});
    fill(actions, *subMenu(*logging, "Log Playback", "log-playback.png"),
         {"playbackLog", "playbackLogStartStop", "playbackLogRewind"});

    auto* view = new gw::MenuPopup;
    menus.view = view;
    bar->Append(view, korr::String("&View"));
    menus.options = subMenu(*view, "Options", "option.png");
    fill(actions, *menus.options, {"addOptionsFull", "addOptions"});
    menus.channels = subMenu(*view, "Channels", "parameter.png");
    fill(actions, *menus.channels,
         {"addChannelList", "addBarGauge", "addNumberGauge", "addScope", "addTacho"});
    menus.tables =
        subMenu(*view, "Tables", "table-graph.png", "Lists all Tables defined for the ECU");
    fill(actions, *menus.tables, {"addTableGraph", "addTableGrid"});
    menus.tablesAnchor = menus.tables->appendSeparator();
    fill(actions, *subMenu(*view, "Channel Tables", "parameter-table.png"),
         {"addChannelTableGraph", "addChannelTableGrid"});
    menus.maps = subMenu(*view, "Maps", "map-graph.png", "Lists all Maps defined for the ECU");
    fill(actions, *menus.maps, {"addMapGraph", "addMapGrid", "addMapSlice", "addMapSiteTarget"});
    fill(actions, *subMenu(*view, "Log Maps (Automapping)", "logmap-graph.png"),
         {"addLogMapController", "addLogMapGraph", "addLogMapGrid", "addLogMapSlice",
          "addLogMapSiteTarget", "addLogMapTargetGraph", "addLogMapTargetGrid",
          "addLogMapTargetSlice"});
    menus.userObjects = subMenu(*view, "User Objects", "fxmap-graph.png");
    fill(actions, *menus.userObjects,
         {"manageUserObjects", "createFunctionObject", "createUserLogMap"});
    menus.userObjectsAnchor = menus.userObjects->appendSeparator();
    // The Maps anchor comes after the User Objects menu, still last in Maps.
    menus.mapsAnchor = menus.maps->appendSeparator();
    fill(actions, *subMenu(*view, "Other", "sequencer.png"),
         {"addAspectSelector", "addAuditView",    "addButton",       "addCanTelemetryView",
          "addCanRxView",      "addCheckBox",     "addComboBox",     "addDial",
          "addGroup",          "addImage",        "addLabel",        "addNotes",
          "addNumberEdit",     "addOptionEditor", "addPinoutView",   "addRadioButton",
          "addSequencer",      "addSigGen",       "addToggleButton", "addWizardListView",
          "addWizardView"});
    fill(actions, *view,
         {"configureOutputs", "|", "prevObject", "nextObject", "switchGraphGrid", "|",
          "viewSelector", "viewProperties", "ecuStatus", "commsMonitor", "calibrationChecker",
          "calibrationNotes", "descriptions"});

    menus.wizards = new gw::MenuPopup;
    bar->Append(menus.wizards, korr::String("&Wizards"));

    auto* tools = new gw::MenuPopup;
    fill(actions, *tools,
         {"toggleFreeze", "resetChannelMinMax", "holdMode", "mathsQuickKeys", "optionsQuickKeys",
          "selectionQuickKeys", "toggleCoarseEdit"});
    appendIfFilled(*bar, tools, "&Tools");

    auto* layout = new gw::MenuPopup;
    fill(actions, *layout,
         {"layoutHierarchy", "|", "newTab", "newNestedTab", "openLayout", "saveLayout"});
    menus.layoutFileButtons = subMenu(*layout, "Layout File Buttons", "");
    fill(actions, *menus.layoutFileButtons, {"layoutFileButtons", "|"});
    fill(actions, *subMenu(*layout, "Working Layout", ""),
         {"saveWorkingLayout", "sep", "autoSaveLayoutAlwaysAsk", "autoSaveLayoutAlwaysSave",
          "autoSaveLayoutAlwaysDiscard", "sep", "revertToLastWorkingLayout", "deleteWorkingLayout",
          "sep", "importV3Templates"});
    fill(actions, *layout, {"|", "layoutClear", "lock", "|", "viewReset", "|", "fullscreen"});
    fill(actions, *subMenu(*layout, "Fullscreen Options", ""),
         {"fullscreenStatusBar", "fullscreenMenuBar", "fullscreenToolBar",
          "fullscreenDockedWindows"});
    fill(actions, *layout, {"sep", "prevTabGroup", "nextTabGroup", "tabGroupPopup", "sep"});
    appendFamily(*subMenu(*layout, "View Tab Group", ""), actions.viewTabGroups());
    appendFamily(*subMenu(*layout, "View Tab", ""), actions.viewTabs());
    appendIfFilled(*bar, layout, "La&yout");

    auto* configure = new gw::MenuPopup;
    bar->Append(configure, korr::String("&Configure"));
    fill(actions, *configure,
         {"preferences", "sep", "darkMode", "sep", "actions", "keymode", "keymodeEnable", "units",
          "potBox", "linkedControllers", "|", "importV3Setup"});

    auto* help = new gw::MenuPopup;
    menus.help = help;
    bar->Append(help, korr::String("&Help"));
    fill(actions, *help,
         {"help", "about", "safetyWarning", "startPage", "|", "helpDiagnostics", "|",
          "checkForUpdate", "updateUseBetaChannel"});
    if (options.updateTesting)
        fill(actions, *help, {"developer/checkForUpdateTest"});
    return menus;
}

} // namespace txcore
