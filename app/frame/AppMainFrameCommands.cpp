// The main frame's commands: the bindings of the command table, the menu
// bar and its object lists, the command states and the handlers of the
// calibration, ECU and edit commands.
#include "app/frame/AboutBox.h"
#include "app/frame/AppMainFrame.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/ModelManager.h"
#include "app/controllers/ControllerManager.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainFrameState.h"
#include "app/installation/InstalledEcuModels.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/CalNameDialog.h"
#include "app/session/Session.h"
#include "app/settings/KeyModeConfig.h"
#include "app/settings/UserSettings.h"
#include "app/views/AppView.h"
#include "app/views/AppViewCommandTable.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/wizards/UserWizardModel.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/NavigationFrame.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/Views.h"
#include "app/workspace/WorkPage.h"
#include "app/workspace/WorkPageViews.h"
#include "core/foundation/base/Logger.h"
#include "core/models/model/CommandHistory.h"
#include "core/runtime/system/VdfEditor.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"

#include <ctime>
#include <limits>
#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/textdlg.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// The commands whose windows come with later work: "Open Matching
// Calibration..." opens the calibration scanner, "Program Firmware..." the
// firmware programming wizard.
constexpr const char* kCommandsAwaitingTheirWindows[] = {"actions/openMatchingCalibration",
                                                         "actions/programFirmware"};

using Args = gw::ActionEventArgs;

gw::Icon namedIcon(const char* name)
{
    return gw::findImageEntry("png", name, 100) ? gw::loadIcon(name) : gw::Icon();
}

// Undo and redo run inside a change scope of the calibration: its change
// notices come as one batch when the step is done, also after a throw.
class CalibrationChangeScope
{
public:
    explicit CalibrationChangeScope(vellora::Ecu* ecu) : ecu_(ecu)
    {
        if (ecu_)
            ecu_->retain();
    }
    ~CalibrationChangeScope()
    {
        if (ecu_)
            ecu_->release();
    }
    CalibrationChangeScope(const CalibrationChangeScope&) = delete;
    CalibrationChangeScope& operator=(const CalibrationChangeScope&) = delete;

private:
    korr::GuardedPtr<vellora::Ecu> ecu_;
};

class FrozenWindow
{
public:
    explicit FrozenWindow(wxWindow& window) : window_(window) { window_.Freeze(); }
    ~FrozenWindow() { window_.Thaw(); }
    FrozenWindow(const FrozenWindow&) = delete;
    FrozenWindow& operator=(const FrozenWindow&) = delete;

private:
    wxWindow& window_;
};

} // namespace

// ---- Bindings ----

AppActions::Bindings AppMainFrame::commandBindings()
{
    AppActions::Bindings b;
    auto& h = b.handlers;
    const auto plain = [this](void (AppMainFrame::*member)()) {
        return [this, member](bool, Args&) { (this->*member)(); };
    };
    const auto onMediator = [this](auto run) {
        return [this, run](bool, Args&) {
            if (mediator_)
                run(*mediator_);
        };
    };
    h["actions/newCalibration"] = onMediator([](EcuMediator& m) { m.newCalibration(); });
    h["actions/openCalibration"] = onMediator([](EcuMediator& m) { m.openCalibration(); });
    h["actions/openCalibrationDropdown"] = [this](bool c, Args& a) {
        onOpenCalibrationDropDown(c, a);
    };
    h["actions/openMatchingCalibration"] =
        onMediator([](EcuMediator& m) { (void)m.openMatchingCal(0); });
    h["actions/saveCalibration"] = plain(&AppMainFrame::onSaveCalibration);
    h["actions/saveCalibrationAs"] = plain(&AppMainFrame::onSaveCalibrationAs);
    h["actions/saveCalibrationNewVersion"] =
        onMediator([](EcuMediator& m) { (void)m.saveNewVersion(); });
    h["actions/closeCalibration"] = [this](bool, Args&) { (void)closeCalibration(true); };
    h["actions/resetCalStates"] = plain(&AppMainFrame::onResetCalStates);
    h["actions/exit"] = plain(&AppMainFrame::onExit);
    // Help, the update checks and the theme.
    h["actions/help"] = [this](bool, Args&) { (void)openHelp(); };
    h["actions/checkForUpdate"] = plain(&AppMainFrame::onCheckForUpdate);
    h["actions/developer/checkForUpdateTest"] = plain(&AppMainFrame::onCheckForUpdateTest);
    h["actions/updateUseBetaChannel"] = [this](bool checked, Args&) {
        onUpdateUseBetaChannel(checked);
    };
    h["actions/darkMode"] = plain(&AppMainFrame::onDarkMode);
    // A step that fails is reported; the frame and the calibration's
    // change scope were ended on the way out.
    const auto reported = [this](void (AppMainFrame::*member)()) {
        return [this, member](bool, Args&) {
            try {
                (this->*member)();
            } catch (const std::exception& e) {
                gw::showError(korr::String::fromUtf8(e.what()), wxOK, this);
            }
        };
    };
    h["actions/undo"] = reported(&AppMainFrame::onUndo);
    if (hasVdfEditor())
        h["actions/editVdf"] = reported(&AppMainFrame::onEditVdf);
    h["actions/redo"] = reported(&AppMainFrame::onRedo);
    // The edit and navigation commands go to the current view.
    for (const char* id :
         {"actions/editCut", "actions/editCopy", "actions/editPaste", "actions/editDelete",
          "actions/selectAll", "actions/selectNone", "actions/selectRow", "actions/selectColumn",
          "actions/nextObject", "actions/prevObject", "actions/switchGraphGrid"})
        h[id] = [this, id](bool, Args& args) {
            const bool pageOpen = viewHost_->currentWorkPage() != nullptr;
            args.handled = runViewEditCommand(id, commandTargetView(viewFinder_), pageOpen, args);
        };
    h["actions/extendedLimitsMode"] = [this](bool checked, Args&) {
        if (mediator_)
            mediator_->setExtendedLimits(checked);
    };
    h["actions/connect"] = plain(&AppMainFrame::onConnect);
    h["actions/disconnect"] = plain(&AppMainFrame::onDisconnect);
    h["actions/sendCalibration"] = onMediator([](EcuMediator& m) { (void)m.writeCalibration(); });
    h["actions/sendCalibrationDropdown"] = [this](bool c, Args& a) {
        onUploadCalToolDropDown(c, a);
    };
    h["actions/sendCurrentCalibration"] =
        onMediator([](EcuMediator& m) { (void)m.uploadCurrentCalibration(); });
    h["actions/receiveCalibration"] = onMediator([](EcuMediator& m) { (void)m.readCalibration(); });
    h["actions/clearCalibration"] =
        onMediator([](EcuMediator& m) { (void)m.clearCalibration(ClearMode::Command); });
    h["actions/verifyCalibration"] =
        onMediator([](EcuMediator& m) { (void)m.verifyCalibration(); });
    h["actions/ecuStoreChanges"] = onMediator([](EcuMediator& m) { (void)m.commitCalibration(); });
    h["actions/autoStore"] = [this](bool checked, Args&) { onAutoStore(checked); };
    h["actions/resetRTC"] = plain(&AppMainFrame::onResetRTC);
    h["actions/writeTest"] = plain(&AppMainFrame::onWriteTest);
    h["actions/calibrationName"] = plain(&AppMainFrame::onCalibrationName);
    h["actions/programFirmware"] = onMediator([](EcuMediator& m) { m.programFirmware(); });
    h["actions/setPassword"] = onMediator([](EcuMediator& m) { m.setEcuPassword(); });
    h["actions/clearPassword"] = onMediator([](EcuMediator& m) { m.clearEcuPassword(); });
    h["actions/resetDefaultPassword"] =
        onMediator([](EcuMediator& m) { m.clearDefaultPassword(); });
    h["actions/ecuInfo"] = plain(&AppMainFrame::showEcuInfo);
    h["actions/units"] = plain(&AppMainFrame::showUnitsDialog);
    h["actions/resetChannelMinMax"] = plain(&AppMainFrame::onResetChannelMinMax);
    h["actions/newTab"] = [this](bool, Args&) {
        if (documentPanel_)
            (void)documentPanel_->newTab(true);
    };
    h["actions/newNestedTab"] = [this](bool, Args&) {
        if (documentPanel_)
            (void)documentPanel_->newTabsView();
    };
    h["actions/addDropdown"] = [this](bool c, Args& a) { onAddToolDropDown(c, a); };
    h["actions/lock"] = [this](bool checked, Args&) {
        if (documentPanel_)
            documentPanel_->setLocked(checked);
    };
    h["actions/prevTabGroup"] = [this](bool, Args&) {
        if (documentPanel_)
            documentPanel_->previousGroup();
    };
    h["actions/nextTabGroup"] = [this](bool, Args&) {
        if (documentPanel_)
            documentPanel_->nextGroup();
    };
    h["actions/toggleCoarseEdit"] = plain(&AppMainFrame::onToggleCoarseEdit);
    h["actions/viewNext"] = plain(&AppMainFrame::showNavigator);
    h["actions/tabGroupPopup"] = [this](bool, Args&) {
        if (documentPanel_ && documentPanel_->tabControl())
            documentPanel_->tabControl()->tabBar()->showGroupMenu();
    };
    h["actions/toggleFreeze"] = [this](bool checked, Args&) { setFrozen(checked); };
    h["actions/keymodeEnable"] = [](bool checked, Args&) {
        korr::KeyModeConfig::instance().setEnabled(checked);
    };
    // The layouts.
    h["actions/openLayout"] = plain(&AppMainFrame::onOpenLayout);
    h["actions/saveLayout"] = plain(&AppMainFrame::onSaveLayout);
    h["actions/importV3Templates"] = plain(&AppMainFrame::onImportV3Templates);
    h["actions/layoutFileButtons"] = plain(&AppMainFrame::onLayoutFileButtons);
    h["actions/saveWorkingLayout"] = [this](bool, Args&) { (void)saveWorkingLayout(); };
    h["actions/revertToLastWorkingLayout"] = plain(&AppMainFrame::onRevertToLastWorkingLayout);
    h["actions/deleteWorkingLayout"] = plain(&AppMainFrame::onDeleteWorkingLayout);
    h["actions/viewReset"] = plain(&AppMainFrame::onViewReset);
    h["actions/layoutClear"] = [this](bool, Args&) {
        // The file name stays; the notes go.
        if (!documentPanel_)
            return;
        documentPanel_->clearPages();
        setLayoutNotes(korr::String());
        documentPanel_->ensureOneTab();
    };
    const char* autosave[] = {"actions/autoSaveLayoutAlwaysAsk", "actions/autoSaveLayoutAlwaysSave",
                              "actions/autoSaveLayoutAlwaysDiscard"};
    for (int mode = 0; mode < 3; ++mode)
        h[autosave[mode]] = [this, mode](bool, Args&) { setAutoSaveLayoutMode(mode); };
    h["actions/fullscreen"] = [this](bool, Args&) { showFullScreen(!IsFullScreen()); };
    h["actions/commsMonitor"] = [this](bool, Args& args) {
        args.handled = showToolPanel("actions/commsMonitor") != nullptr;
    };
    // The docked tool windows whose panels are there.
    for (const char* id :
         {"actions/calibrationChecker", "actions/calibrationNotes", "actions/undoHistory",
          "actions/viewSelector", "actions/descriptions", "actions/layoutHierarchy"})
        if (toolPanelAvailable(id))
            h[id] = [this, id](bool, Args& args) { args.handled = showToolPanel(id) != nullptr; };
    h["actions/ethernetDiagnostics"] = [this](bool, Args& args) {
        args.handled = showEthernetDiagnostics() != nullptr;
    };
    h["actions/about"] = [this](bool, Args& args) {
        onAbout();
        args.handled = true;
    };
    h["actions/startPage"] = [this](bool, Args& args) {
        args.handled = showStartPage() != nullptr;
    };
    h["actions/helpDiagnostics"] = [this](bool, Args& args) {
        args.handled = onHelpDiagnostics() != nullptr;
    };
    h["actions/configureOutputs"] = [this](bool, Args& args) {
        args.handled = showOutputConfig() != nullptr;
    };
    // The properties of the focused view, page or panel.
    h["actions/viewProperties"] = [this](bool, Args& args) {
        PropertiesPanel* panel = showProperties(true);
        if (!panel)
            return;
        panel->followFocus();
        args.handled = true;
    };
    const char* fullscreen[] = {"actions/fullscreenStatusBar", "actions/fullscreenMenuBar",
                                "actions/fullscreenToolBar", "actions/fullscreenDockedWindows"};
    for (int bit = 0; bit < 4; ++bit)
        h[fullscreen[bit]] = [this, bit](bool checked, Args&) {
            const std::uint32_t mask = 1u << bit;
            setFullscreenOptions(checked ? (fullScreenOptions_ | mask)
                                         : (fullScreenOptions_ & ~mask));
        };
    // The add commands of the calibration-object views; the other kinds
    // come with their views' libraries and stay disabled until then.
    const std::pair<const char*, ObjectViewKind> addViews[] = {
        {"actions/addMapGraph", ObjectViewKind::MapGraph},
        {"actions/addMapGrid", ObjectViewKind::MapGrid},
        {"actions/addMapSlice", ObjectViewKind::MapSlice},
        {"actions/addMapSiteTarget", ObjectViewKind::MapSiteTarget},
        {"actions/addTableGraph", ObjectViewKind::TableGraph},
        {"actions/addTableGrid", ObjectViewKind::TableGrid}};
    for (const auto& [id, kind] : addViews)
        h[id] = [this, kind = kind](bool, Args& args) {
            IWorkPage* page = documentPanel_ ? documentPanel_->currentWorkPage() : nullptr;
            if (!page)
                return;
            korr::String why;
            args.handled =
                addObjectViews(kind, session_.get(), page, documentPanel_->isLocked(), this, &why);
            if (!args.handled && !why.empty())
                setStatusText(why);
        };
    // The other add commands run the current work page's add operation;
    // those whose view cannot be made in this program stay without handler
    // (disabled).
    for (std::string_view operation : addViewOperations()) {
        const std::string id = "actions/" + std::string(operation);
        if (h.count(id) || !isAddViewAvailable(operation))
            continue;
        h[id] = [this, name = std::string(operation)](bool, Args& args) {
            IWorkPage* current = documentPanel_ ? documentPanel_->currentWorkPage() : nullptr;
            WorkPage* page = current ? WorkPage::fromWindow(current->pageWindow()) : nullptr;
            if (!page)
                return;
            korr::String why;
            args.handled = runAddView(*page, name, &why);
            if (!why.empty())
                setStatusText(why);
        };
    }
    // The modeless windows that their libraries entered.
    for (const char* id :
         {"actions/liveTrimContol", "actions/canRxSetup", "actions/canTelemetrySetup",
          "actions/serialTelemetrySetup", "actions/manageUserObjects",
          "actions/serialTelemetryLogging", "actions/find", "actions/helpDiagnostics",
          "actions/potBox", "actions/keymode", "actions/actions", "actions/linkedControllers",
          "actions/wizardsManage", "actions/engineHistoryLog"})
        if (!h.count(id) && hasWindow(id))
            h[id] = [this, id](bool, Args& args) {
                args.handled = showCommandWindow(id) != nullptr;
            };
    // The modal dialogs that their libraries entered.
    for (const char* id :
         {"actions/createPackage", "actions/createBackupPackage", "actions/importV3Setup",
          "actions/holdMode", "actions/createFunctionObject", "actions/createUserLogMap",
          "actions/about"})
        if (!h.count(id) && hasDialog(id))
            h[id] = [this, id](bool, Args& args) {
                args.handled = runCommandDialog(id) != wxID_NONE;
            };
    if (!h.count("actions/installPackage") && hasPackageInstaller())
        h["actions/installPackage"] = [this](bool, Args& args) {
            onInstallPackage();
            args.handled = true;
        };
    if (hasPreferences()) {
        h["actions/preferences"] = [this](bool, Args& args) {
            args.handled = showPreferences(kKeepPage) != nullptr;
        };
        h["actions/setupConnection"] = [this](bool, Args& args) {
            args.handled = showPreferences(0) != nullptr;
        };
    }
    b.recentFile = [this](bool, Args& args) { onRecentFile(args); };
    b.viewTab = [this](bool, Args& args) { onViewTab(args); };
    b.viewTabGroup = [this](bool, Args& args) { onViewTabGroup(args); };
    b.viewFinder = viewFinder_;
    b.settings = &services_.userSettings;
    // The calibration scanner and the firmware wizard are not built yet:
    // their commands show disabled rather than do nothing. An id leaves
    // this list when its window lands.
    for (const char* id : kCommandsAwaitingTheirWindows)
        h.erase(id);
    return b;
}

// ---- Menus ----

bool AppMainFrame::hasVdfEditor() const
{
    if (helpGeneration_)
        return false;
    return korr::hasVdfEditor();
}

void AppMainFrame::onEditVdf()
{
    vellora::Ecu* e = mediator_ ? mediator_->ecu() : nullptr;
    vellora::Vdf* vdf = e ? e->vdf() : nullptr;
    if (vdf && !vdf->filePath().empty())
        korr::editVdf(vdf->filePath());
}

void AppMainFrame::buildMenuBar()
{
    MainMenuOptions options;
    options.vdfEditor = hasVdfEditor();
    const char* testing = std::getenv("TX_UPDATES_TESTING_URL");
    options.updateTesting = testing && *testing;
    menus_ = buildMainMenus(*actions_, options);
    menuBar_ = menus_.bar;
    if (menus_.view)
        menus_.view->appendItemWithHelp(
            korr::String(korr::translate("Configure View E&xplorer...")),
            korr::String(korr::translate("Configure the view explorer and the user folder.")),
            gw::loadIcon("view-explorer.png"), [this] { showViewExplorerConfig(); });
    rebuildRecentFilesMenu();
    // After the change: the list announces an addition before it writes
    // its file, which every reading of the list loads again.
    connections_.push_back(services_.userSettings.recentFiles().changed.connect(this, [this] {
        if (rebuildingRecentFiles_)
            return;
        wxWeakRef<AppMainFrame> self(this);
        CallAfter([self] {
            if (self)
                self->rebuildRecentFilesMenu();
        });
    }));
    rebuildWizardsMenu();
    gw::ActionHandler::instance().addWindow(this);
    gw::ActionHandler::instance().update();
    SetMenuBar(menuBar_);
    menuBar_->applyTheme();
}

void AppMainFrame::rebuildVdfMenus()
{
    if (!menus_.tables || !menus_.maps)
        return;
    wxWindowUpdateLocker lock(this);
    clearMenuFrom(*menus_.tables, menus_.tablesAnchor);
    clearMenuFrom(*menus_.maps, menus_.mapsAnchor);
    vellora::Ecu* e = mediator_ ? mediator_->ecu() : nullptr;
    vellora::Vdf* vdf = e ? e->vdf() : nullptr;
    if (!vdf)
        return;
    const int rows = maxMenuRows();
    std::vector<vellora::MetaObject*> tables;
    for (int i = 0; i < vdf->tableCount(); ++i)
        tables.push_back(vdf->tableAt(i));
    std::vector<vellora::MetaObject*> maps;
    for (int i = 0; i < vdf->mapCount(); ++i)
        maps.push_back(vdf->mapAt(i));
    const ObjectItemBuilder items = [this](gw::MenuPopup& menu, vellora::MetaObject& object) {
        menuAddObjectSubItems(menu, object);
    };
    buildObjectMenu(*menus_.tables, tables, rows, items, gw::Icon());
    buildObjectMenu(*menus_.maps, maps, rows, items, gw::Icon());
    rebuildUserObjectMenu();
}

void AppMainFrame::rebuildUserObjectMenu()
{
    if (!menus_.userObjects)
        return;
    wxWindowUpdateLocker lock(this);
    clearMenuFrom(*menus_.userObjects, menus_.userObjectsAnchor);
    vellora::Ecu* e = mediatorEcu();
    if (!e || !e->vdf() || !session_ || !session_->modelManager())
        return;
    std::vector<vellora::MetaObject*> objects;
    session_->modelManager()->userObjects(objects);
    std::vector<vellora::MetaObject*> functions;
    std::vector<vellora::MetaObject*> logMaps;
    for (vellora::MetaObject* object : objects) {
        if (dynamic_cast<korr::FxObject*>(object))
            functions.push_back(object);
        else if (dynamic_cast<vellora::LogMap*>(object))
            logMaps.push_back(object);
    }
    const int rows = maxMenuRows();
    const ObjectItemBuilder items = [this](gw::MenuPopup& menu, vellora::MetaObject& object) {
        menuAddObjectSubItems(menu, object);
    };
    buildObjectMenu(*menus_.userObjects, functions, rows, items, namedIcon("fxmap-grid.png"));
    buildObjectMenu(*menus_.userObjects, logMaps, rows, items, namedIcon("logmap-grid.png"));
}

void AppMainFrame::rebuildWizardsMenu()
{
    if (!menus_.wizards)
        return;
    wxWindowUpdateLocker lock(this);
    ++wizardsRebuilds_;
    clearMenu(*menus_.wizards);
    if (gw::Action* manage = actions_->find("actions/wizardsManage"))
        manage->addToMenu(*menus_.wizards);
    menus_.wizards->appendSeparator();
    // The user wizard model lists its wizards here once it carries them.
}

void AppMainFrame::onWizardModelChanged()
{
    if (wizardsRebuildPending_)
        return;
    wizardsRebuildPending_ = true;
    wxWeakRef<AppMainFrame> self(this);
    CallAfter([self] {
        if (!self)
            return;
        self->wizardsRebuildPending_ = false;
        self->rebuildWizardsMenu();
    });
}

void AppMainFrame::menuAddObjectSubItems(gw::MenuPopup& menu, vellora::MetaObject& object)
{
    struct Item
    {
        const char* label;
        const char* icon;
        korr::String viewClass;
        vellora::MetaObject* target;
        // The log map whose target the item looks up when it is chosen.
        vellora::LogMap* targetOf = nullptr;
    };
    std::vector<Item> items;
    vellora::MetaObject* o = &object;
    using namespace Views;
    if (dynamic_cast<vellora::Table*>(o)) {
        items = {{"Grid", "table-grid.png", gridClass(o), o},
                 {"Graph", "table-graph.png", graphClass(o), o}};
    } else if (dynamic_cast<vellora::Map*>(o)) {
        items = {{"Grid", "map-grid.png", gridClass(o), o},
                 {"Graph", "map-graph.png", graphClass(o), o},
                 {"Slice", "map-slice.png", sliceClass(o), o},
                 {"Site Target", "map-target.png", siteTargetClass(o), o}};
    } else if (auto* logMap = dynamic_cast<vellora::LogMap*>(o)) {
        vellora::MetaObject* target = &logMap->target();
        items = {{"Controller", "logmap-graph.png", korr::String(kLogMapControlClass), o},
                 {"Grid", "logmap-grid.png", gridClass(o), o},
                 {"Graph", "logmap-graph.png", graphClass(o), o},
                 {"Slice", "logmap-slice.png", sliceClass(o), o},
                 {"Site Target", "map-target.png", siteTargetClass(o), o},
                 {"Target Grid", "logmap-grid.png", gridClass(target), target},
                 {"Target Graph", "logmap-graph.png", graphClass(target), target},
                 {"Target Slice", "logmap-slice.png", sliceClass(target), nullptr, logMap}};
    } else if (dynamic_cast<korr::FxObject*>(o)) {
        // A function object of one or two axes; any other gets no items.
        const int axes = o->axisCount();
        if (axes == 1 || axes == 2)
            items = {{"Grid", "fxmap-grid.png", gridClass(o), o},
                     {"Graph", "fxmap-graph.png", graphClass(o), o}};
        if (axes == 2) {
            items.push_back({"Slice", "map-slice.png", sliceClass(o), o});
            items.push_back({"Site Target", "map-target.png", siteTargetClass(o), o});
        }
    }
    for (const Item& item : items) {
        // The item holds its objects guarded: one whose object went does
        // nothing.
        korr::GuardedPtr<vellora::MetaObject> guarded(item.target);
        korr::GuardedPtr<vellora::MetaObject> owner(item.targetOf);
        const korr::String viewClass = item.viewClass;
        gw::MenuItem* added = menu.appendItemWithIcon(
            korr::String(item.label), namedIcon(item.icon), [this, guarded, owner, viewClass] {
                vellora::MetaObject* target = guarded.get();
                if (auto* logMap = dynamic_cast<vellora::LogMap*>(owner.get()))
                    target = &logMap->target();
                if (target)
                    (void)openObjectView(viewClass, target);
            });
        // A view class that is not registered makes no view.
        if (!korr::ViewRegistry::instance().isRegistered(viewClass))
            added->Enable(false);
    }
}

bool AppMainFrame::openObjectView(const korr::String& viewClass, vellora::MetaObject* object)
{
    IWorkPage* page = documentPanel_ ? documentPanel_->currentWorkPage() : nullptr;
    korr::String why;
    // A map's graph on the page is brought forward rather than opened twice.
    if (viewClass == Views::graphClass(object))
        if (wxWindow* live = Views::findView(viewClass, object, page)) {
            live->Show();
            live->Raise();
            live->SetFocus();
            return true;
        }
    wxWindow* view = viewClass == Views::sliceClass(object)
                         ? Views::addSlice(session_.get(), object, page, -1, 0, &why)
                         : Views::addView(viewClass, session_.get(), object, page, &why);
    if (!view) {
        setStatusText(why);
        return false;
    }
    return true;
}

// ---- Freeze ----

bool AppMainFrame::isFrozen() const
{
    vellora::Ecu* e = mediator_ ? mediator_->ecu() : nullptr;
    return e && e->isFrozen();
}

void AppMainFrame::toggleFrozen()
{
    setFrozen(!isFrozen());
}

void AppMainFrame::setFrozen(bool on)
{
    vellora::Ecu* e = mediator_ ? mediator_->ecu() : nullptr;
    if (!e || e->isFrozen() == on)
        return;
    e->setFrozen(on);
    freezeChanged.emit();
}

// ---- Command states ----

// The commands the state refresh sets, found once.
struct AppMainFrame::StateCommands
{
    explicit StateCommands(AppActions& a)
    {
        const auto find = [&](const char* id) { return a.find(id); };
        lock = find("actions/lock");
        close = find("actions/closeCalibration");
        keymode = find("actions/keymodeEnable");
        extendedLimits = find("actions/extendedLimitsMode");
        freeze = find("actions/toggleFreeze");
        programFirmware = find("actions/programFirmware");
        views.push_back(lock);
        views.push_back(find("actions/addDropdown"));
        bool inRange = false;
        for (const CommandRow& row : commandTable()) {
            const std::string_view id(row.id);
            if (id == "actions/addMapGraph")
                inRange = true;
            if (inRange && id != "actions/addPinoutView")
                views.push_back(a.find(id));
            if (id == "actions/addLogMapTargetSlice")
                break;
        }
        for (const char* id : {"actions/openMatchingCalibration",
                               "actions/openAspect",
                               "actions/closeCalibration",
                               "actions/saveCalibration",
                               "actions/saveCalibrationAs",
                               "actions/saveCalibrationNewVersion",
                               "actions/saveAspect",
                               "actions/compareCalibration",
                               "actions/compareCalibrationDefaults",
                               "actions/newTab",
                               "actions/newNestedTab",
                               "actions/openLayout",
                               "actions/saveLayout",
                               "actions/layoutFileButtons",
                               "actions/importV3Templates",
                               "actions/layoutClear",
                               "actions/saveWorkingLayout",
                               "actions/revertToLastWorkingLayout",
                               "actions/deleteWorkingLayout",
                               "actions/layoutHierarchy",
                               "actions/prevTabGroup",
                               "actions/nextTabGroup",
                               "actions/processRawLog",
                               "actions/pcLogging",
                               "actions/playbackLogStartStop"})
            calibration.push_back(find(id));
        setupInternalLogging = find("actions/setupInternalLogging");
        receiveInternalLog = find("actions/receiveInternalLog");
        calibrationName = find("actions/calibrationName");
        autoStore = find("actions/autoStore");
        connect = find("actions/connect");
        disconnect = find("actions/disconnect");
        pcLoggingStart = find("actions/pcLoggingStart");
        pcLoggingStop = find("actions/pcLoggingStop");
        pcLoggingAddMarker = find("actions/pcLoggingAddMarker");
        ecuStoreChanges = find("actions/ecuStoreChanges");
        setPassword = find("actions/setPassword");
        clearPassword = find("actions/clearPassword");
        ecuInfo = find("actions/ecuInfo");
        verifyCalibration = find("actions/verifyCalibration");
        resetRtc = find("actions/resetRTC");
        configureOutputs = find("actions/configureOutputs");
        nextObject = find("actions/nextObject");
        prevObject = find("actions/prevObject");
        switchGraphGrid = find("actions/switchGraphGrid");
    }

    gw::Action* lock;
    gw::Action* close;
    gw::Action* keymode;
    gw::Action* extendedLimits;
    gw::Action* freeze;
    gw::Action* programFirmware;
    std::vector<gw::Action*> views;
    std::vector<gw::Action*> calibration;
    gw::Action* setupInternalLogging;
    gw::Action* receiveInternalLog;
    gw::Action* calibrationName;
    gw::Action* autoStore;
    gw::Action* connect;
    gw::Action* disconnect;
    gw::Action* pcLoggingStart;
    gw::Action* pcLoggingStop;
    gw::Action* pcLoggingAddMarker;
    gw::Action* ecuStoreChanges;
    gw::Action* setPassword;
    gw::Action* clearPassword;
    gw::Action* ecuInfo;
    gw::Action* verifyCalibration;
    gw::Action* resetRtc;
    gw::Action* configureOutputs;
    gw::Action* nextObject;
    gw::Action* prevObject;
    gw::Action* switchGraphGrid;
};

void AppMainFrame::refreshCommandStates()
{
    if (!actions_)
        return;
    AppActions& a = *actions_;
    if (!stateCommands_)
        stateCommands_ = std::make_shared<StateCommands>(a);
    const StateCommands& c = *stateCommands_;
    MainFrameState& state = MainFrameState::instance();
    MainFrameState::Inputs in;
    in.ecu = mediatorEcu();
    in.vdf = in.ecu ? in.ecu->vdf() : nullptr;
    in.calibration = in.ecu ? static_cast<const void*>(in.ecu->calibration()) : nullptr;
    in.hasMediator = mediator_ != nullptr;
    if (in.ecu) {
        const vellora::CommsApi& comms = in.ecu->commsApi();
        in.stateBits = comms.statusWord();
        in.connected = comms.protocol() && (in.stateBits & vellora::Comms::kStatusConnected);
    }
    in.hasWorkPage = documentPanel_ && documentPanel_->currentWorkPage();
    in.activeView = commandTargetView(viewFinder_);
    const bool changed = state.update(in);
    // The state a command shows: a command without handler stays disabled.
    const auto differs = [&](const gw::Action* command, bool on) {
        return command && command->isEnabled() != (on && a.isBound(command));
    };

    // 1. The add-view menus and commands.
    const bool views = state.viewsCanBeAdded();
    if (state.viewsCanBeAddedChanged() || differs(c.lock, views)) {
        for (gw::MenuPopup* menu : {menus_.options, menus_.channels, menus_.tables, menus_.maps})
            if (menu)
                enableMenuTree(*menu, views);
        for (gw::Action* command : c.views)
            a.setEnabled(command, views);
    }
    // 2. The calibration-open group.
    const bool open = state.calibrationOpen();
    if (state.calibrationOpenChanged() || differs(c.close, open))
        for (gw::Action* command : c.calibration)
            a.setEnabled(command, open);
    // 3. What the connection and the definition decide.
    if (changed) {
        const bool connected = state.connected();
        const bool online = state.online();
        a.setEnabled(c.setupInternalLogging, open && state.internalLogging());
        a.setEnabled(c.receiveInternalLog, state.internalLogging() || !online);
        a.setEnabled(c.calibrationName, state.calibrationName());
        a.setEnabled(c.autoStore, online && open && state.hasAutoEE());
        // One of the pair at a time: Connect while there is no connection.
        a.setEnabled(c.connect, !connected);
        a.setEnabled(c.disconnect, connected);
        a.setEnabled(c.ecuStoreChanges, online && open);
        a.setEnabled(c.setPassword, online && state.passwordFlag());
        a.setEnabled(c.clearPassword, online && state.passwordFlag());
        a.setEnabled(c.ecuInfo, open);
        a.setEnabled(c.verifyCalibration, connected);
        vellora::Vdf* sessionVdf = session_ ? session_->vdf() : nullptr;
        a.setEnabled(c.resetRtc,
                     connected && sessionVdf &&
                         sessionVdf->findValueObject(korr::String("RTC Years")) != nullptr);
        a.setEnabled(c.configureOutputs, state.outputConfiguration());
        a.setEnabled(c.nextObject, state.canStepObjects());
        a.setEnabled(c.prevObject, state.canStepObjects());
        a.setEnabled(c.switchGraphGrid, state.canSwitchGraphGrid());
    }
    // 4. Always.
    a.setEnabled(c.programFirmware, mediator_ && mediator_->isFirmwareProgrammingIdle());
    // PC logging's commands follow the logging state as the page's buttons
    // do: Start while stopped, Stop and Add Marker while a log runs.
    const bool logging = pcLoggingState() != 0;
    a.setEnabled(c.pcLoggingStart, open && !logging);
    a.setEnabled(c.pcLoggingStop, open && logging);
    a.setEnabled(c.pcLoggingAddMarker, open && logging);
    AppActions::setChecked(c.lock, documentPanel_ && documentPanel_->isLocked());
    AppActions::setChecked(c.keymode, korr::KeyModeConfig::instance().isEnabled());
    if (mediator_)
        AppActions::setChecked(c.extendedLimits, mediator_->extendedLimits());
    if (c.freeze && c.freeze->isChecked() != isFrozen()) {
        AppActions::setChecked(c.freeze, isFrozen());
        freezeChanged.emit();
    }
    syncAutoSaveLayoutChecks();
}

void AppMainFrame::syncUndoRedo()
{
    if (!actions_)
        return;
    korr::UndoHandler& history = commandHistory();
    auto* steps = dynamic_cast<korr::CommandHistory*>(&history);
    actions_->setEnabled("actions/undo", steps && steps->canUndo());
    actions_->setEnabled("actions/redo", steps && steps->canRedo());
}

void AppMainFrame::refreshPortCommands()
{
    if (!actions_)
        return;
    vellora::Ecu* e = mediatorEcu();
    vellora::Vdf* d = e ? e->vdf() : nullptr;
    // The telemetry and logging setups come with their editors: their
    // commands stay disabled until then.
    actions_->setEnabled("actions/serialTelemetryLogging", true);
    actions_->setEnabled("actions/setPassword", d && d->security().isSecurable());
    actions_->setEnabled("actions/clearPassword", d && d->security().isSecurable());
    actions_->setEnabled("actions/ecuSimulator", true);
}

void AppMainFrame::syncAutoStoreCheck(bool on)
{
    if (!actions_)
        return;
    const bool before = autoStoreGuard_;
    autoStoreGuard_ = true;
    AppActions::setChecked(actions_->find("actions/autoStore"), on);
    autoStoreGuard_ = before;
}

void AppMainFrame::onEcuVdfReset()
{
    // The user wizards' windows follow the definition once the wizard model
    // carries them.
    rebuildVdfMenus();
    ControllerManager::instance().loadConfiguration();
    restoreWorkingLayoutIfNone();
}

void AppMainFrame::onEcuCalReset()
{
    vellora::Ecu* e = mediatorEcu();
    const bool open = e && e->calibration();
    if (actions_) {
        actions_->setEnabled("actions/openMatchingCalibration", open);
        actions_->setEnabled("actions/closeCalibration", open);
    }
    if (mediator_)
        syncAutoStoreCheck(mediator_->autoStoreState());
    refreshCommandStates();
    // A calibration without a work page gets its definition's working
    // layout.
    restoreWorkingLayoutIfNone();
    updateTitle();
}

void AppMainFrame::onSettingsChanged()
{
    refreshPortCommands();
    if (mediator_)
        mediator_->onSettingsChanged();
}

// ---- Handlers ----

void AppMainFrame::onUndo()
{
    FrozenWindow frozen(*this);
    CalibrationChangeScope scope(mediatorEcu());
    commandHistory().undo();
}

void AppMainFrame::onRedo()
{
    FrozenWindow frozen(*this);
    CalibrationChangeScope scope(mediatorEcu());
    commandHistory().redo();
}

void AppMainFrame::onSaveCalibration()
{
    if (mediator_)
        (void)mediator_->saveCalibration(mediator_->fileName());
}

void AppMainFrame::onSaveCalibrationAs()
{
    if (mediator_)
        (void)mediator_->saveCalibration(korr::String());
}

void AppMainFrame::onResetCalStates()
{
    if (korr::silentModeDepth() == 0) {
        const int answer = gw::AppMessageBox(
            korr::translate(korr::String(
                "Reset Calibration State\n\nThis will reset the modification state for all "
                "options / tables / maps etc to 'Unchanged'.\n\nCalibration values themselves "
                "are unaffected.\n\nThis operation cannot be undone.\n\nContinue?")),
            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, nullptr);
        if (answer != wxID_YES)
            return;
    }
    if (vellora::Ecu* e = mediatorEcu())
        e->setAllStates(0);
}

void AppMainFrame::onResetRTC()
{
    vellora::Ecu* e = mediatorEcu();
    vellora::Vdf* vdf = e ? e->vdf() : nullptr;
    if (!vdf)
        return;
    static const char* const names[] = {"RTC Years",   "RTC Months",  "RTC Days",       "RTC Hours",
                                        "RTC Minutes", "RTC Seconds", "RTC Thousandths"};
    vellora::MetaObject* objects[7] = {};
    for (int i = 0; i < vdf->parameterCount(); ++i) {
        vellora::Parameter* p = vdf->parameterAt(i);
        if (!p)
            continue;
        for (int n = 0; n < 7; ++n)
            if (!objects[n] && p->name() == korr::String(names[n]))
                objects[n] = p;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    int values[7] = {0, 1, 1, 0, 0, 0, 0};
    if (localtime_r(&now, &local)) {
        values[0] = (local.tm_year + 1900 - 2000) & 0xff;
        values[1] = local.tm_mon + 1;
        values[2] = local.tm_mday;
        values[3] = local.tm_hour;
        values[4] = local.tm_min;
        values[5] = std::min(local.tm_sec, 59);
    }
    for (int n = 0; n < 7; ++n)
        if (objects[n])
            (void)objects[n]->writeScaled(vellora::Var::ofInt32(values[n]), {}, 2);
}

std::optional<int> AppMainFrame::writeTestIterations(const korr::String& answer)
{
    if (answer.empty())
        return std::nullopt;
    long count = 0;
    // A negative count is no count of rounds: it would run without end.
    if (!answer.ToLong(&count) || count < 0 || count > std::numeric_limits<int>::max())
        return 32;
    return int(count);
}

void AppMainFrame::onAbout()
{
    AboutBox box(this);
    gw::runModalLoop(box, [&box] { return box.ShowModal(); });
}

void AppMainFrame::onCalibrationName()
{
    if (!mediator_)
        return;
    CalNameDialog dialog(this, *mediator_, services_.userSettings);
    gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
}

void AppMainFrame::onWriteTest()
{
    wxTextEntryDialog dialog(this, korr::translate(korr::String("Number of iterations")),
                             korr::translate(korr::String("Write Stress Test")),
                             korr::translate(korr::String("32")), wxOK | wxCANCEL | wxCENTRE);
    korr::String answer;
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) == wxID_OK)
        answer = korr::String(dialog.GetValue());
    const std::optional<int> iterations = writeTestIterations(answer);
    if (iterations && mediator_)
        (void)mediator_->writeStressTest(std::uint32_t(*iterations));
}

void AppMainFrame::showNavigator()
{
    NavigationTarget target;
    if (dockArea_) {
        DockComponentRawList all;
        dockArea_->collectDescendants(all);
        for (DockComponent* component : all) {
            wxWindow* window =
                component && component->asDockedWindow() ? component->window() : nullptr;
            if (!window || (documentPanel_ &&
                            (window == documentPanel_ || documentPanel_->IsDescendant(window))))
                continue;
            target.tools.push_back({component->title(), window});
        }
    }
    if (documentPanel_) {
        documentPanel_->clearViewSelection();
        for (int i = 0; i < documentPanel_->pageCount(); ++i) {
            const gw::TabPage page = documentPanel_->pageAt(i);
            NavigationColumn column{documentPanel_->pageTitle(page), {}};
            if (IWorkPage* work = IWorkPage::fromWindow(page.window())) {
                DockArea* area = work->pageArea();
                work->forEachView([&](wxWindow* view) {
                    DockComponent* holder = area ? area->findByWindow(view) : nullptr;
                    column.windows.push_back(
                        {holder ? holder->title() : korr::String(view->GetLabel()), view});
                });
            }
            target.pages.push_back(std::move(column));
        }
    }
    const wxWeakRef<AppMainFrame> self(this);
    target.showTool = [self](wxWindow* tool) {
        if (!self || !self->dockArea_)
            return;
        (void)self->dockArea_->showWindow(tool, true);
        tool->SetFocus();
    };
    target.showPage = [self](int column, wxWindow* window) {
        MainDocumentPanel* panel = self ? self->documentPanel_.get() : nullptr;
        if (!panel || column < 0 || column >= panel->pageCount())
            return;
        const gw::TabPage page = panel->pageAt(column);
        panel->selectPage(page);
        if (!window)
            return;
        IWorkPage* work = IWorkPage::fromWindow(page.window());
        DockArea* area = work ? work->pageArea() : nullptr;
        if (DockComponent* holder = area ? area->findByWindow(window) : nullptr) {
            (void)holder->activateView(window);
            holder->raise();
        }
        window->SetFocus();
    };
    // It closes itself.
    (void)new NavigationFrame(this, wxWindow::FindFocus(), std::move(target));
}

void AppMainFrame::onToggleCoarseEdit()
{
    coarseEdit_ = !coarseEdit_;
    coarseEditChanged.emit();
}

void AppMainFrame::onAutoStore(bool checked)
{
    if (!autoStoreGuard_ && mediator_)
        (void)mediator_->setAutoStore(checked);
}

void AppMainFrame::onResetChannelMinMax()
{
    // The handler resets the parameters through the frame, then the lists
    // that keep extremes of their own.
    korr::HoldModeHandler::instance().resetExtremes();
}

void AppMainFrame::resetParameterExtremes()
{
    vellora::Ecu* e = mediatorEcu();
    vellora::Vdf* vdf = e ? e->vdf() : nullptr;
    if (!vdf)
        return;
    for (int i = 0; i < vdf->parameterCount(); ++i)
        if (vellora::Parameter* p = vdf->parameterAt(i))
            p->resetMinMax();
}

std::vector<korr::String> AppMainFrame::recentCalibrationFiles()
{
    std::vector<korr::String> files;
    korr::RecentFileList& recent = services_.userSettings.recentFiles();
    for (int i = 0; i < recent.count(); ++i) {
        korr::String path = recent.fileAt(i);
        if (path.empty())
            break;
        files.push_back(std::move(path));
    }
    return files;
}

std::unique_ptr<gw::MenuPopup>
AppMainFrame::calibrationDropDownMenu(const korr::String& firstItem, std::function<void()> first,
                                      std::function<void(const korr::String& path)> perFile,
                                      const std::vector<korr::String>& recentFiles)
{
    auto menu = std::make_unique<gw::MenuPopup>();
    menu->appendItem(korr::translate(firstItem), std::move(first));
    menu->appendSeparator();
    for (std::size_t i = 0; i < recentFiles.size(); ++i) {
        const korr::String& path = recentFiles[i];
        const korr::String label =
            korr::String::Format(L"&%d: ", int(i) + 1) + wxFileName(path).GetFullName();
        menu->appendItemWithHelp(label, path, gw::Icon(), [perFile, path] { perFile(path); });
    }
    return menu;
}

void AppMainFrame::onOpenCalibrationDropDown(bool, Args& args)
{
    if (!args.toolEvent || !mediator_)
        return;
    const auto first = [this] {
        if (mediator_)
            mediator_->openCalibration();
    };
    if (args.kind != 2) {
        first();
        return;
    }
    auto menu = calibrationDropDownMenu(
        korr::String("Open Calibration..."), first,
        [this](const korr::String& path) {
            if (mediator_)
                (void)mediator_->open(path, false);
        },
        recentCalibrationFiles());
    (void)popUpMenu(*menu);
}

void AppMainFrame::onUploadCalToolDropDown(bool, Args& args)
{
    if (!args.toolEvent || !mediator_)
        return;
    const auto first = [this] {
        if (mediator_)
            (void)mediator_->writeCalibration();
    };
    if (args.kind != 2) {
        first();
        return;
    }
    auto menu = calibrationDropDownMenu(
        korr::String("Send Calibration to ECU..."), first,
        [this](const korr::String& path) {
            if (mediator_)
                (void)mediator_->uploadCalibrationFile(path);
        },
        recentCalibrationFiles());
    (void)popUpMenu(*menu);
}

void AppMainFrame::onAddToolDropDown(bool, Args& args)
{
    if (!actions_)
        return;
    if (args.kind != 2) {
        // The button part: the tool's command, as if the user chose it.
        if (gw::Action* command = actions_->addDropdownCommand(); command && command->isEnabled()) {
            Args chosen;
            chosen.action = command;
            command->trigger(chosen);
        }
        return;
    }
    static constexpr const char* kListed[] = {"addOptionsFull",
                                              "addOptions",
                                              "addChannelList",
                                              "addBarGauge",
                                              "addNumberGauge",
                                              "addScope",
                                              "addTacho",
                                              "addImage",
                                              "addNotes",
                                              "addTableGraph",
                                              "addTableGrid",
                                              "addMapGraph",
                                              "addMapGrid",
                                              "addMapSlice",
                                              "addMapSiteTarget",
                                              "addLogMapController",
                                              "addLogMapGraph",
                                              "addLogMapGrid",
                                              "addLogMapSlice",
                                              "addLogMapSiteTarget",
                                              "addLogMapTargetGraph",
                                              "addLogMapTargetGrid",
                                              "addLogMapTargetSlice"};
    gw::MenuPopup menu;
    for (const char* id : kListed)
        if (gw::Action* command = actions_->find(std::string("actions/") + id))
            command->addToMenu(menu);
    // Below the tool, at its left edge.
    wxPoint at = wxDefaultPosition;
    if (wxAuiToolBarEvent* tool = args.toolEvent) {
        const wxRect rect = tool->GetItemRect();
        at = wxPoint(rect.GetLeft(), rect.GetTop() + rect.GetHeight() - 1);
        if (auto* bar = wxDynamicCast(tool->GetEventObject(), wxAuiToolBar))
            at = ScreenToClient(bar->ClientToScreen(at));
    }
    const int chosen = popUpMenu(menu, at);
    if (chosen == -1 || !gw::ActionHandler::instance().lastDispatchHandled())
        return;
    for (const char* id : kListed)
        if (gw::Action* command = actions_->find(std::string("actions/") + id);
            command && command->id() == chosen) {
            actions_->setAddDropdownDefault(command);
            gw::ActionHandler::updateAll();
            return;
        }
}

void AppMainFrame::rebuildRecentFilesMenu()
{
    if (!menus_.recentFiles || !actions_ || rebuildingRecentFiles_)
        return;
    wxWindowUpdateLocker lock(this);
    rebuildingRecentFiles_ = true;
    const struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{rebuildingRecentFiles_};
    actions_->updateRecentFiles(services_.userSettings);
    clearMenu(*menus_.recentFiles);
    for (gw::Action& recent : actions_->recentFiles())
        if (!recent.label().empty())
            recent.addToMenu(*menus_.recentFiles);
}

void AppMainFrame::addRecentFile(const korr::String& path)
{
    if (path.empty())
        return;
    services_.userSettings.recentFiles().add(path);
    rebuildRecentFilesMenu();
}

void AppMainFrame::onRecentFile(Args& args)
{
    if (!args.action || !mediator_)
        return;
    const int i = args.action->userData();
    if (i < 0 || i >= 10)
        return;
    korr::RecentFileList& recent = services_.userSettings.recentFiles();
    if (i >= recent.count())
        return;
    const korr::String path = recent.fileAt(i);
    if (!path.empty())
        (void)mediator_->open(path, false);
}

void AppMainFrame::onViewTab(Args& args)
{
    if (!args.action || !documentPanel_)
        return;
    const int index = args.action->userData() - 1;
    if (index < 0 || index > 9 || index >= documentPanel_->pageCount())
        return;
    documentPanel_->selectPage(documentPanel_->pageAt(index));
}

void AppMainFrame::onViewTabGroup(Args& args)
{
    if (!args.action || !documentPanel_)
        return;
    const int index = args.action->userData() - 1;
    if (index < 0 || index > 9)
        return;
    documentPanel_->selectGroupAt(index);
}

} // namespace txcore
