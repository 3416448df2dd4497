/*
 * Builds the frame's menu bar and the menus that list ECU objects, with helpers for clearing,
 * separating and enabling wxMenu items. Object menus are made in two stages: the plan functions
 * sort, group and split names into a list of entries without touching a widget, then applyPlan
 * turns that list into items and submenus. Plans refer to objects by index, so the object, name
 * and input vectors must stay parallel. The fixed menus are written as lists of command ids that
 * fill resolves through AppActions, and buildMainMenus returns pointers to menus and separators
 * for later use.
 */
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
    // Rounds up: 45 rows at 20 per column need 3 columns. A perColumn of zero or less would divide
    // by zero or go negative, so each row then counts as a column.
    return perColumn > 0 ? (total + perColumn - 1) / perColumn : total;
}

// Carries out a plan on a real menu. Indices in nested entries refer to the same full objects and
// names vectors as those at the top, so the recursion passes both on unchanged.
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

// The prefix is the text before the first space or digit: "Fuel Map" gives "Fuel" and "Inj2 Time"
// gives "Inj".
korr::String objectGroupPrefix(const korr::String& name)
{
    const std::wstring text = name.ToStdWstring();
    const auto first = std::find_if(text.begin(), text.end(), isSpaceOrDigit);
    const std::wstring key(text.begin(), first);
    if (!key.empty())
        return korr::String(key);
    // A name that starts with a digit or space has nothing before it, so the cut is made at the
    // first space instead: "3D Map" gives "3D". A leading space still gives an empty prefix, which
    // planObjectMenu shows as "-" when it titles a group.
    const std::size_t space = text.find(L' ');
    return korr::String(space == std::wstring::npos ? text : text.substr(0, space));
}

int maxMenuRowsFor(int workAreaHeight, int menuBarMetric)
{
    // The divisor is the metric less 2, so values up to 2 would make it zero or negative.
    if (menuBarMetric <= 2)
        return 10;
    // Rows for half the work area, with a floor of 10: height 1080 and metric 22 give 1080 / 20 /
    // 2 = 27, while height 300 gives 7 and so 10.
    return std::max(10, workAreaHeight / (menuBarMetric - 2) / 2);
}

int maxMenuRows()
{
    int height = 0;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const int h = wxDisplay(i).GetClientArea().GetHeight();
        // Keeps the smallest client area of the displays, so the row count suits whichever screen
        // the menu opens on. The first display seeds the value; with no display the height stays 0
        // and maxMenuRowsFor falls back to 10.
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
    // An empty menu counts as ending in a separator, which keeps appendSeparatorOnce from putting
    // one at the top. It also keeps count - 1 from wrapping round.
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
    // Destroy, unlike Remove, deletes the item and any submenu it holds, so pointers into the
    // cleared part are dead afterwards. Taking the last item each time leaves the earlier
    // positions unchanged.
    while (menu.GetMenuItemCount() > 0)
        menu.Destroy(menu.FindItemByPosition(menu.GetMenuItemCount() - 1));
}

// Deletes what follows the given item and keeps the item itself. The menu is left untouched when
// the item is not in it.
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
    // An item at position 2 leaves 3 entries standing, itself the last. Deleting runs from the
    // end, so position stays valid.
    while (menu.GetMenuItemCount() > position + 1)
        menu.Destroy(menu.FindItemByPosition(menu.GetMenuItemCount() - 1));
}

void enableMenuTree(wxMenu& menu, bool enable, const std::function<bool(int id)>& mayEnable)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (wxMenu* sub = item->GetSubMenu())
            enableMenuTree(*sub, enable, mayEnable);
        // Entries with a submenu follow enable alone; mayEnable is asked for the leaves, and not
        // at all when enable is false or no callback was given. A submenu can thus stay open to
        // the user with each entry in it greyed.
        const bool on = enable && (!mayEnable || item->GetSubMenu() || mayEnable(item->GetId()));
        if (item->IsEnabled() != on)
            item->Enable(on);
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
    // Two or three columns are respread over about four shorter ones. A group of 30 with perColumn
    // 20 needs 2 columns, so perColumn becomes 30 / 4 = 7 and the columns hold 8, 8, 8 and 6.
    if (columns == 2 || columns == 3)
        perColumn = total / 4;
    // Raised to existing so that the rows already there do not by themselves trigger a break
    // before the first object.
    const int limit = std::max(perColumn, existing);
    int count = existing;
    for (int index : order) {
        const ObjectMenuInput& object = objects[std::size_t(index)];
        if (object.hidden)
            continue;
        // Tested before the row is counted, so a column takes limit + 1 rows.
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

// Picks between a flat list and a grouped menu. Hidden objects are dropped here, before counting,
// so they influence neither the choice nor the columns.
std::vector<ObjectMenuEntry> planObjectMenu(const std::vector<ObjectMenuInput>& objects,
                                            int existing, int perColumn)
{
    std::vector<int> order;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!objects[i].hidden)
            order.push_back(int(i));
    // The grouping below joins neighbours only, so it relies on this order; being stable, the sort
    // keeps names that differ only in case in their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareNoCase(objects[std::size_t(a)].name, objects[std::size_t(b)].name) < 0;
    });
    const int total = existing + int(order.size());
    // Both tests must pass for the flat list: 25 rows at 20 per column need 2 columns and are
    // grouped, and 35 rows at 40 per column fit one column but still reach the limit of 32.
    if (columnsFor(total, perColumn) < 2 && total < 32)
        return planObjectMenuColumns(objects, order, existing, perColumn);

    std::vector<ObjectMenuEntry> plan;
    int count = existing;
    // Each pass takes one run of names with the same prefix, compared without case, and start
    // jumps to its end. A group's title keeps the spelling of the run's first name.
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
            // The members get their own column layout, starting from 0 existing rows because the
            // group's submenu is new.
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
            // A null object is marked hidden rather than left out: the planner then never yields
            // its index, and the positions in inputs, names and objects keep matching.
            input.hidden = true;
        }
        names.push_back(input.name);
        inputs.push_back(std::move(input));
    }
    // The items present now count as rows of the first column, so fixed entries have to be in the
    // menu before this call.
    const auto plan = planObjectMenu(inputs, int(menu.GetMenuItemCount()), perColumn);
    applyPlan(menu, plan, objects, names, builder, icon);
}

namespace {

// A separator in a menu list: `once` unless the menu ends with one (or is
// empty), `sep` always.
enum class Separator
{
    Once,
    Always,
};
constexpr Separator once = Separator::Once;
constexpr Separator sep = Separator::Always;

// One entry of a menu list: a command of the table or a separator. Only a
// typed id makes a command entry, so a list cannot name a command the table
// does not have.
struct MenuEntry
{
    // Both constructors are implicit, so a braced list can mix ids and separators without naming
    // MenuEntry.
    constexpr MenuEntry(CommandId id) : command(id) {}
    constexpr MenuEntry(Separator kind) : separator(kind), isSeparator(true) {}

    CommandId command{nullptr, 0};
    Separator separator = Separator::Once;
    bool isSeparator = false;
};

// Appends the entries.
void fill(AppActions& actions, gw::MenuPopup& menu, std::initializer_list<MenuEntry> entries)
{
    for (const MenuEntry& entry : entries) {
        if (!entry.isSeparator)
            actions.find(entry.command)->addToMenu(menu);
        else if (entry.separator == Separator::Once)
            appendSeparatorOnce(menu);
        else
            menu.appendSeparator();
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

// Settles ownership of the menu: the bar takes it on Append, and an empty one is deleted because
// nothing else would own it.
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
    fill(actions, *file, {cmd::newCalibration, cmd::openCalibration, cmd::openMatchingCalibration});
    // Left without entries here; the pointer goes back to the caller in menus.
    menus.recentFiles =
        subMenu(*file, "Recent Calibrations", "", "List of recently opened Calibration files");
    fill(actions, *file,
         {cmd::saveCalibration, cmd::saveCalibrationAs, cmd::saveCalibrationNewVersion, once,
          cmd::openAspect, cmd::saveAspect, once, cmd::closeCalibration, once});
    fill(actions, *subMenu(*file, "Package", "package.png"),
         {cmd::createPackage, cmd::createBackupPackage, cmd::installPackage});
    fill(actions, *file,
         {once, cmd::calibrationName, cmd::compareCalibration, cmd::compareCalibrationDefaults,
          cmd::convertCalibration, cmd::editConversionTemplate, cmd::resetCalStates, once,
          cmd::exit});

    auto* edit = new gw::MenuPopup;
    menus.edit = edit;
    fill(actions, *edit,
         {cmd::undo, cmd::redo, cmd::undoHistory, once, cmd::editCut, cmd::editCopy, cmd::editPaste,
          cmd::editDelete, once, cmd::selectAll, cmd::selectNone, cmd::selectRow, cmd::selectColumn,
          once, cmd::extendedLimitsMode, once, cmd::find});
    // The action exists in the table whether or not the menu shows it, so without the option it is
    // disabled as well as left out.
    if (options.vdfEditor)
        fill(actions, *edit, {cmd::editVdf});
    else
        actions.setEnabled(cmd::editVdf, false);
    appendIfFilled(*bar, edit, "&Edit");

    auto* ecu = new gw::MenuPopup;
    fill(actions, *ecu,
         {cmd::setupConnection, cmd::connect, cmd::disconnect, cmd::sendCalibration,
          cmd::sendCurrentCalibration, cmd::receiveCalibration, cmd::verifyCalibration,
          cmd::programFirmware, cmd::updateEcuFirmware, cmd::ecuStoreChanges, cmd::autoStore, cmd::resetRTC, once,
          cmd::clearCalibration, once, cmd::liveTrimContol, cmd::ecuSimulator,
          cmd::ethernetEcuSimulator, once});
    fill(actions, *subMenu(*ecu, "Security", ""),
         {cmd::setPassword, cmd::clearPassword, cmd::resetDefaultPassword});
    fill(actions, *ecu,
         {once, cmd::installEcu, cmd::manageEcudefExtensions, cmd::ecuInfo, cmd::engineHistoryLog,
          cmd::ethernetDiagnostics, cmd::writeTest});
    appendIfFilled(*bar, ecu, "EC&U");

    auto* telemetry = new gw::MenuPopup;
    bar->Append(telemetry, korr::String("&Telemetry"));
    fill(actions, *telemetry,
         {cmd::serialTelemetrySetup, cmd::canTelemetrySetup, cmd::canRxSetup,
          cmd::serialTelemetryLogging});

    auto* logging = new gw::MenuPopup;
    bar->Append(logging, korr::String("&Logging"));
    fill(
        actions, *logging,
        {cmd::setupInternalLogging, cmd::receiveInternalLog, cmd::processRawLog, cmd::exportPcLog});
    fill(actions, *subMenu(*logging, "&PC Logging", "logger.png"),
         {cmd::pcLogging, cmd::pcLoggingStart, cmd::pcLoggingStop, cmd::pcLoggingAddMarker});
    fill(actions, *subMenu(*logging, "Log Playback", "log-playback.png"),
         {cmd::playbackLog, cmd::playbackLogStartStop, cmd::playbackLogRewind});

    auto* view = new gw::MenuPopup;
    menus.view = view;
    bar->Append(view, korr::String("&View"));
    menus.options = subMenu(*view, "Options", "option.png");
    fill(actions, *menus.options, {cmd::addOptionsFull, cmd::addOptions});
    menus.channels = subMenu(*view, "Channels", "parameter.png");
    fill(
        actions, *menus.channels,
        {cmd::addChannelList, cmd::addBarGauge, cmd::addNumberGauge, cmd::addScope, cmd::addTacho});
    menus.tables =
        subMenu(*view, "Tables", "table-graph.png", "Lists all Tables defined for the ECU");
    fill(actions, *menus.tables, {cmd::addTableGraph, cmd::addTableGrid});
    // The separator's pointer is returned so that clearMenuFrom can later strip what was added
    // below it and leave the fixed commands in place.
    menus.tablesAnchor = menus.tables->appendSeparator();
    fill(actions, *subMenu(*view, "Channel Tables", "parameter-table.png"),
         {cmd::addChannelTableGraph, cmd::addChannelTableGrid});
    menus.maps = subMenu(*view, "Maps", "map-graph.png", "Lists all Maps defined for the ECU");
    fill(actions, *menus.maps,
         {cmd::addMapGraph, cmd::addMapGrid, cmd::addMapSlice, cmd::addMapSiteTarget});
    fill(actions, *subMenu(*view, "Log Maps (Automapping)", "logmap-graph.png"),
         {cmd::addLogMapController, cmd::addLogMapGraph, cmd::addLogMapGrid, cmd::addLogMapSlice,
          cmd::addLogMapSiteTarget, cmd::addLogMapTargetGraph, cmd::addLogMapTargetGrid,
          cmd::addLogMapTargetSlice});
    menus.userObjects = subMenu(*view, "User Objects", "fxmap-graph.png");
    fill(actions, *menus.userObjects,
         {cmd::manageUserObjects, cmd::createFunctionObject, cmd::createUserLogMap});
    menus.userObjectsAnchor = menus.userObjects->appendSeparator();
    // The Maps anchor comes after the User Objects menu, still last in Maps.
    menus.mapsAnchor = menus.maps->appendSeparator();
    fill(actions, *subMenu(*view, "Other", "sequencer.png"),
         {cmd::addAspectSelector, cmd::addAuditView,
          cmd::addButton,         cmd::addCanTelemetryView,
          cmd::addCanRxView,      cmd::addCheckBox,
          cmd::addComboBox,       cmd::addDial,
          cmd::addGroup,          cmd::addImage,
          cmd::addLabel,          cmd::addNotes,
          cmd::addNumberEdit,     cmd::addOptionEditor,
          cmd::addPinoutView,     cmd::addRadioButton,
          cmd::addSequencer,      cmd::addSigGen,
          cmd::addToggleButton,   cmd::addWizardListView,
          cmd::addWizardView});
    fill(actions, *view,
         {cmd::configureOutputs, once, cmd::prevObject, cmd::nextObject, cmd::switchGraphGrid, once,
          cmd::viewSelector, cmd::viewProperties, cmd::ecuStatus, cmd::commsMonitor,
          cmd::calibrationChecker, cmd::calibrationNotes, cmd::descriptions});

    // Appended while still empty, so it cannot go through appendIfFilled, which would delete it.
    menus.wizards = new gw::MenuPopup;
    bar->Append(menus.wizards, korr::String("&Wizards"));

    auto* tools = new gw::MenuPopup;
    fill(actions, *tools,
         {cmd::toggleFreeze, cmd::resetChannelMinMax, cmd::holdMode, cmd::mathsQuickKeys,
          cmd::optionsQuickKeys, cmd::selectionQuickKeys, cmd::toggleCoarseEdit});
    appendIfFilled(*bar, tools, "&Tools");

    auto* layout = new gw::MenuPopup;
    fill(actions, *layout,
         {cmd::layoutHierarchy, once, cmd::newTab, cmd::newNestedTab, cmd::openLayout,
          cmd::saveLayout});
    menus.layoutFileButtons = subMenu(*layout, "Layout File Buttons", "");
    // The closing separator divides the fixed command from whatever is appended later.
    fill(actions, *menus.layoutFileButtons, {cmd::layoutFileButtons, once});
    fill(actions, *subMenu(*layout, "Working Layout", ""),
         {cmd::saveWorkingLayout, sep, cmd::autoSaveLayoutAlwaysAsk, cmd::autoSaveLayoutAlwaysSave,
          cmd::autoSaveLayoutAlwaysDiscard, sep, cmd::revertToLastWorkingLayout,
          cmd::deleteWorkingLayout, sep, cmd::importV3Templates});
    fill(actions, *layout,
         {once, cmd::layoutClear, cmd::lock, once, cmd::viewReset, once, cmd::fullscreen});
    fill(actions, *subMenu(*layout, "Fullscreen Options", ""),
         {cmd::fullscreenStatusBar, cmd::fullscreenMenuBar, cmd::fullscreenToolBar,
          cmd::fullscreenDockedWindows});
    fill(actions, *layout, {sep, cmd::prevTabGroup, cmd::nextTabGroup, cmd::tabGroupPopup, sep});
    appendFamily(*subMenu(*layout, "View Tab Group", ""), actions.viewTabGroups());
    appendFamily(*subMenu(*layout, "View Tab", ""), actions.viewTabs());
    appendIfFilled(*bar, layout, "La&yout");

    auto* configure = new gw::MenuPopup;
    bar->Append(configure, korr::String("&Configure"));
    fill(actions, *configure,
         {cmd::preferences, sep, cmd::darkMode, sep, cmd::actions, cmd::keymode, cmd::keymodeEnable,
          cmd::units, cmd::potBox, cmd::linkedControllers, once, cmd::importV3Setup});

    auto* help = new gw::MenuPopup;
    menus.help = help;
    bar->Append(help, korr::String("&Help"));
    fill(actions, *help,
         {cmd::help, cmd::about, cmd::safetyWarning, cmd::startPage, once, cmd::helpDiagnostics,
          once, cmd::checkForUpdate, cmd::updateUseBetaChannel});
    // The test command gets its menu entry only when the option is set; unlike editVdf, its action
    // is not disabled here otherwise.
    if (options.updateTesting)
        fill(actions, *help, {cmd::developer::checkForUpdateTest});
    return menus;
}

} // namespace txcore
