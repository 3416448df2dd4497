// The main frame's commands: the bindings of the command table, the menu
// bar and its object lists, the command states and the handlers of the
// calibration, ECU and edit commands.
#include "app/frame/AboutBox.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameAspects.h"
#include "app/frame/FrameCompare.h"
#include "app/frame/FrameConversion.h"

#include "app/frame/AddViewCommands.h"
#include "app/frame/DocumentPanelCommands.h"
#include "app/frame/MediatorCommands.h"
#include "app/frame/ViewEditCommands.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/ModelManager.h"
#include "app/controllers/ControllerManager.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockedWindow.h"
#include "app/editors/QuickKeyLists.h"
#include "app/file_operations/ProcessLogDialog.h"
#include "app/file_operations/ReflashDialogs.h"
#include "app/frame/CommandStateSnapshot.h"
#include "app/frame/MainDocumentPanel.h"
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
#include "app/wizards/WizardMenu.h"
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
#include <unordered_set>
#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/textdlg.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

using Args = gw::ActionEventArgs;

// A name with no "png" image entry gives an empty icon, so loadIcon runs only for names that were
// found and the menus can be filled with names whose picture is not there.
gw::Icon namedIcon(const char* name)
{
    return gw::findImageEntry("png", name, 100) ? gw::loadIcon(name) : gw::Icon();
}

// Undo and redo run inside a change scope of the calibration: its change
// notices come as one batch when the step is done, also after a throw.
class CalibrationChangeScope
{
public:
    // The handlers pass mediatorEcu() straight in, and a null ECU simply makes both ends of the
    // scope do nothing. With an ECU, retain() here is matched by exactly one release() in the
    // destructor.
    explicit CalibrationChangeScope(vellora::Ecu* ecu) : ecu_(ecu)
    {
        if (ecu_)
            ecu_->retain();
    }
    // The pointer is tested again rather than remembered from the constructor: it is a guarded
    // one, and the ECU may have gone while the step ran. In that case there is nothing left to
    // release.
    ~CalibrationChangeScope()
    {
        if (ecu_)
            ecu_->release();
    }
    // A copy would call release() a second time for a single retain(), which would end the batch
    // too early. FrozenWindow forbids copying for the same reason, there for Freeze and Thaw.
    CalibrationChangeScope(const CalibrationChangeScope&) = delete;
    CalibrationChangeScope& operator=(const CalibrationChangeScope&) = delete;

private:
    korr::GuardedPtr<vellora::Ecu> ecu_;
};

// Stops the window from repainting for the length of a block. wxWidgets counts Freeze and Thaw, so
// scopes may nest as long as each Freeze gets its Thaw, which the destructor ensures on a throw
// too. It holds a plain reference, so the window must outlive the block.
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

// ---- Registration ----

void AppMainFrame::registerCommands(CommandRegistry& r)
{
    // The features' commands, in their fixed order; the frame's own follow.
    const CommandStateSnapshot* state = &commandState_;
    // The closures given to the features hold the frame weakly and look up its members at each
    // call, so they follow a panel or session that is replaced and answer null or false once the
    // frame is gone. The state pointer is different: it points at the member commandState_ itself,
    // so it must not be used after the frame.
    const wxWeakRef<AppMainFrame> self(this);
    registerMediatorCommands(
        r, {[self]() -> EcuMediator* { return self ? self->mediator_.get() : nullptr; }, state});
    registerViewEditCommands(
        r, {viewFinder_, [self] { return self && self->viewHost_->currentWorkPage() != nullptr; },
            state});
    registerDocumentPanelCommands(
        r, [self]() -> MainDocumentPanel* { return self ? self->documentPanel_.get() : nullptr; });
    // The add-view commands get their page, lock state and session as functions, because all three
    // can change after registration. Each function checks the frame first, and the page and lock
    // lookups also check the document panel.
    registerAddViewCommands(
        r, {[self]() -> IWorkPage* {
                return self && self->documentPanel_ ? self->documentPanel_->currentWorkPage()
                                                    : nullptr;
            },
            [self] { return self && self->documentPanel_ && self->documentPanel_->isLocked(); },
            [self]() -> IViewSession* { return self ? self->session_.get() : nullptr; }, this,
            [self](const korr::String& text) {
                if (self)
                    self->setStatusText(text);
            },
            viewPickers_});
    // The frame comes after the features on purpose: registerFrameCommands asks r.has(id) before
    // it binds the general window and dialog commands, so an id that is already registered keeps
    // its handler.
    registerFrameCommands(r);
    // Those of the features above the frame, last.
    if (services_.registerCommands)
        services_.registerCommands(r);
}

void AppMainFrame::registerFrameCommands(CommandRegistry& r)
{
    // A short form for the registry's add. A command given without enabledWhen carries no rule of
    // its own here, and its state is then left to refreshCommandStates or to whoever else sets it.
    const auto add = [&r](CommandId id, CommandRegistry::Handler handler,
                          CommandRegistry::EnabledWhen enabledWhen = {}) {
        (void)r.add(id, std::move(handler), std::move(enabledWhen));
    };
    // Turns a member function without parameters into a handler. The checked state and the event
    // arguments are dropped, so a handler that needs either, or that has to set args.handled, is
    // written out as a lambda instead.
    const auto plain = [this](void (AppMainFrame::*member)()) {
        return [this, member](bool, Args&) { (this->*member)(); };
    };
    // The snapshot's rules.
    const CommandStateSnapshot& state = commandState_;
    // The rule is a plain function pointer, so only lambdas without captures fit. It reads
    // commandState_ by reference at each evaluation, which means a rule sees whatever the last
    // update of the snapshot stored. A rule that needs more than the snapshot, such as the one for
    // resetRTC, is passed to add directly.
    const auto when = [&state](bool (*rule)(const CommandStateSnapshot&)) {
        return [&state, rule] { return rule(state); };
    };
    // The calibration and the program.
    add(cmd::openCalibrationDropdown, [this](bool c, Args& a) { onOpenCalibrationDropDown(c, a); });
    add(cmd::closeCalibration, [this](bool, Args&) { (void)closeCalibration(true); });
    add(cmd::resetCalStates, plain(&AppMainFrame::onResetCalStates));
    add(cmd::exit, plain(&AppMainFrame::onExit));
    add(cmd::calibrationName, plain(&AppMainFrame::onCalibrationName),
        when([](const CommandStateSnapshot& s) { return s.hasCalNameObject(); }));
    // Comparing the calibration with a file or with the definition's defaults.
    add(cmd::compareCalibration, [this](bool, Args&) { compareWithCalibrationFile(*this); },
        when([](const CommandStateSnapshot& s) { return s.hasCalibration(); }));
    add(cmd::compareCalibrationDefaults,
        [this](bool, Args&) { compareWithDefaultCalibration(*this); },
        when([](const CommandStateSnapshot& s) { return s.hasCalibration(); }));
    // Help, the update checks and the theme.
    add(cmd::help, [this](bool, Args&) { (void)openHelp(); });
    add(cmd::checkForUpdate, plain(&AppMainFrame::onCheckForUpdate));
    add(cmd::developer::checkForUpdateTest, plain(&AppMainFrame::onCheckForUpdateTest));
    add(cmd::updateUseBetaChannel,
        [this](bool checked, Args&) { onUpdateUseBetaChannel(checked); });
    add(cmd::darkMode, plain(&AppMainFrame::onDarkMode));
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
    add(cmd::undo, reported(&AppMainFrame::onUndo));
    // The command is bound only where the editor is present. buildMenuBar passes the same
    // hasVdfEditor() answer to the menu options, so the binding and the menu are decided by one
    // test.
    if (hasVdfEditor())
        add(cmd::editVdf, reported(&AppMainFrame::onEditVdf));
    add(cmd::redo, reported(&AppMainFrame::onRedo));
    // The connection and the ECU: Connect while there is no connection,
    // Disconnect while there is one.
    add(cmd::connect, plain(&AppMainFrame::onConnect),
        when([](const CommandStateSnapshot& s) { return !s.commsOpen(); }));
    add(cmd::disconnect, plain(&AppMainFrame::onDisconnect),
        when([](const CommandStateSnapshot& s) { return s.commsOpen(); }));
    add(cmd::sendCalibrationDropdown, [this](bool c, Args& a) { onUploadCalToolDropDown(c, a); });
    add(
        cmd::autoStore, [this](bool checked, Args&) { onAutoStore(checked); },
        when([](const CommandStateSnapshot& s) {
            return s.commsReady() && s.hasCalibration() && s.hasAutoEE();
        }));
    // The name "RTC Years" stands for the whole clock: a definition without it leaves the command
    // disabled. onResetRTC still looks for each of its seven parameters by itself and writes those
    // it finds.
    add(cmd::resetRTC, plain(&AppMainFrame::onResetRTC), [this, &state] {
        vellora::Vdf* sessionVdf = session_ ? session_->vdf() : nullptr;
        return state.commsOpen() && sessionVdf &&
               sessionVdf->findValueObject(korr::String("RTC Years")) != nullptr;
    });
    add(cmd::writeTest, plain(&AppMainFrame::onWriteTest));
    add(cmd::ecuInfo, plain(&AppMainFrame::showEcuInfo),
        when([](const CommandStateSnapshot& s) { return s.hasCalibration(); }));
    add(cmd::installEcu, plain(&AppMainFrame::onInstallEcu));
    // A raw internal log turned into a log file, against the open calibration.
    add(cmd::processRawLog, [this](bool, Args&) { processRawLog(this, ecu(), userSettings()); });
    // The connected unit updated to the firmware an installed definition
    // carries (connecting first when offline).
    add(cmd::updateEcuFirmware, [this](bool, Args&) {
        // The mediator is tested when the command runs, not when it is bound, because it is passed
        // on by reference and must exist at that moment.
        if (mediator_)
            StartReflashProcedure(this, {*mediator_, userSettings(), installHandler()});
    });
    add(cmd::units, plain(&AppMainFrame::showUnitsDialog));
    add(cmd::resetChannelMinMax, plain(&AppMainFrame::onResetChannelMinMax));
    add(cmd::addDropdown, [this](bool c, Args& a) { onAddToolDropDown(c, a); });
    add(cmd::toggleCoarseEdit, plain(&AppMainFrame::onToggleCoarseEdit));
    add(cmd::viewNext, plain(&AppMainFrame::showNavigator));
    add(cmd::toggleFreeze, [this](bool checked, Args&) { setFrozen(checked); });
    // The quick key lists of the focused view; a list the view offers
    // nothing for is not shown.
    add(cmd::mathsQuickKeys, [this](bool, Args& args) {
        args.handled =
            korr::runQuickKeys<korr::QuickKeysMaths>(this, commandTargetView(viewFinder_));
    });
    add(cmd::optionsQuickKeys, [this](bool, Args& args) {
        args.handled =
            korr::runQuickKeys<korr::QuickKeysOptions>(this, commandTargetView(viewFinder_));
    });
    add(cmd::selectionQuickKeys, [this](bool, Args& args) {
        args.handled =
            korr::runQuickKeys<korr::QuickKeysSelection>(this, commandTargetView(viewFinder_));
    });
    add(cmd::keymodeEnable,
        [](bool checked, Args&) { korr::KeyModeConfig::instance().setEnabled(checked); });
    // The layouts.
    add(cmd::openLayout, plain(&AppMainFrame::onOpenLayout));
    add(cmd::saveLayout, plain(&AppMainFrame::onSaveLayout));
    add(cmd::importV3Templates, plain(&AppMainFrame::onImportV3Templates));
    add(cmd::layoutFileButtons, plain(&AppMainFrame::onLayoutFileButtons));
    add(cmd::saveWorkingLayout, [this](bool, Args&) { (void)saveWorkingLayout(); });
    add(cmd::revertToLastWorkingLayout, plain(&AppMainFrame::onRevertToLastWorkingLayout));
    add(cmd::deleteWorkingLayout, plain(&AppMainFrame::onDeleteWorkingLayout));
    add(cmd::viewReset, plain(&AppMainFrame::onViewReset));
    add(cmd::layoutClear, [this](bool, Args&) {
        // The file name stays; the notes go.
        if (!documentPanel_)
            return;
        // The order matters: clearPages() takes the pages away, then the notes are emptied, and
        // ensureOneTab() comes last so that the panel is not left without a page to work on.
        documentPanel_->clearPages();
        setLayoutNotes(korr::String());
        documentPanel_->ensureOneTab();
    });
    // The position in this array is the mode number given to setAutoSaveLayoutMode: 0 asks, 1
    // saves and 2 discards. Reordering the entries would change what each command sets.
    const CommandId autosave[] = {cmd::autoSaveLayoutAlwaysAsk, cmd::autoSaveLayoutAlwaysSave,
                                  cmd::autoSaveLayoutAlwaysDiscard};
    for (int mode = 0; mode < 3; ++mode)
        add(autosave[mode], [this, mode](bool, Args&) { setAutoSaveLayoutMode(mode); });
    add(cmd::fullscreen, [this](bool, Args&) { showFullScreen(!IsFullScreen()); });
    add(cmd::commsMonitor, [this](bool, Args& args) {
        args.handled = showToolPanel(cmd::commsMonitor.id()) != nullptr;
    });
    // The docked tool windows whose panels are there.
    for (CommandId id : {cmd::calibrationChecker, cmd::calibrationNotes, cmd::undoHistory,
                         cmd::viewSelector, cmd::descriptions, cmd::layoutHierarchy})
        if (toolPanelAvailable(id.id()))
            add(id,
                [this, id](bool, Args& args) { args.handled = showToolPanel(id.id()) != nullptr; });
    if (toolPanelAvailable(cmd::ecuStatus.id()))
        add(cmd::ecuStatus,
            [this](bool, Args& args) { args.handled = showStatusPanel() != nullptr; });
    add(cmd::ethernetDiagnostics,
        [this](bool, Args& args) { args.handled = showEthernetDiagnostics() != nullptr; });
    // About is bound here, ahead of the loop over the modal dialogs. That loop also lists
    // cmd::about, but its r.has(id) test then skips it, so this handler is the one that stays.
    add(cmd::about, [this](bool, Args& args) {
        onAbout();
        args.handled = true;
    });
    add(cmd::startPage, [this](bool, Args& args) { args.handled = showStartPage() != nullptr; });
    // Bound before the loop over the modeless windows, which names the same id and skips what the
    // registry already has. Moving this line below that loop could let the general window handler
    // take the command.
    add(cmd::helpDiagnostics,
        [this](bool, Args& args) { args.handled = onHelpDiagnostics() != nullptr; });
    add(
        cmd::configureOutputs,
        [this](bool, Args& args) { args.handled = showOutputConfig() != nullptr; },
        when([](const CommandStateSnapshot& s) { return s.hasPinConfig(); }));
    // The properties of the focused view, page or panel.
    add(cmd::viewProperties, [this](bool, Args& args) {
        // Without a panel the handler returns before it touches args.handled, so the command is
        // not reported as done.
        PropertiesPanel* panel = showProperties(true);
        if (!panel)
            return;
        panel->followFocus();
        args.handled = true;
    });
    // The position in the array is the bit number in fullScreenOptions_: status bar 1, menu bar 2,
    // tool bar 4 and docked windows 8. A new entry must go at the end, with the loop bound raised,
    // or the existing options would change their meaning.
    const CommandId fullscreen[] = {cmd::fullscreenStatusBar, cmd::fullscreenMenuBar,
                                    cmd::fullscreenToolBar, cmd::fullscreenDockedWindows};
    for (int bit = 0; bit < 4; ++bit)
        add(fullscreen[bit], [this, bit](bool checked, Args&) {
            const std::uint32_t mask = 1u << bit;
            // Only this command's bit changes and the others are kept. With options 5 (status bar
            // and tool bar), unchecking the tool bar gives 5 & ~4 = 1, and checking the docked
            // windows gives 5 | 8 = 13.
            setFullscreenOptions(checked ? (fullScreenOptions_ | mask)
                                         : (fullScreenOptions_ & ~mask));
        });
    // A new template builder each time: several may be open at once.
    add(cmd::editConversionTemplate, [this](bool, Args& args) {
        args.handled = openConversionTemplateBuilder(*this) != nullptr;
    });
    add(cmd::openAspect, [this](bool, Args& args) {
        openCalibrationAspectCommand(*this);
        args.handled = true;
    });
    // The modeless windows that their libraries entered.
    for (CommandId id :
         {cmd::liveTrimContol, cmd::canRxSetup, cmd::canTelemetrySetup, cmd::serialTelemetrySetup,
          cmd::manageUserObjects, cmd::serialTelemetryLogging, cmd::find, cmd::helpDiagnostics,
          cmd::potBox, cmd::keymode, cmd::actions, cmd::linkedControllers, cmd::wizardsManage,
          cmd::engineHistoryLog, cmd::saveAspect, cmd::manageEcudefExtensions})
        if (!r.has(id) && hasWindow(id))
            add(id,
                [this, id](bool, Args& args) { args.handled = showCommandWindow(id) != nullptr; });
    // The modal dialogs that their libraries entered.
    for (CommandId id :
         {cmd::createPackage, cmd::createBackupPackage, cmd::importV3Setup, cmd::holdMode,
          cmd::createFunctionObject, cmd::createUserLogMap, cmd::about, cmd::convertCalibration})
        if (!r.has(id) && hasDialog(id))
            add(id,
                [this, id](bool, Args& args) { args.handled = runCommandDialog(id) != wxID_NONE; });
    if (hasPackageInstaller())
        add(cmd::installPackage, [this](bool, Args& args) {
            onInstallPackage();
            args.handled = true;
        });
    // Both commands open the same preferences and differ only in the page argument: the general
    // command passes kKeepPage, while the connection setup asks for page 0.
    if (hasPreferences()) {
        add(cmd::preferences,
            [this](bool, Args& args) { args.handled = showPreferences(kKeepPage) != nullptr; });
        add(cmd::setupConnection,
            [this](bool, Args& args) { args.handled = showPreferences(0) != nullptr; });
    }
}

// Puts together what the action table needs to call back into the frame. The recent files, tabs
// and tab groups are families of numbered actions, so each family shares one handler, which reads
// the slot from the action's userData(). The registry is held by address and must stay alive as
// long as the bindings are used.
AppActions::Bindings AppMainFrame::commandBindings(const CommandRegistry& commands)
{
    AppActions::Bindings b;
    b.commands = &commands;
    b.recentFile = [this](bool, Args& args) { onRecentFile(args); };
    b.viewTab = [this](bool, Args& args) { onViewTab(args); };
    b.viewTabGroup = [this](bool, Args& args) { onViewTabGroup(args); };
    b.viewFinder = viewFinder_;
    return b;
}

// ---- Menus ----

bool AppMainFrame::hasVdfEditor() const
{
    // With helpGeneration_ set the editor counts as absent whether or not it is built in, so the
    // command is not bound and the menu option is off.
    if (helpGeneration_)
        return false;
    return korr::hasVdfEditor();
}

// Walks from the mediator to the ECU to its definition, any of which may be null. A definition
// without a file path has nothing that an editor could open, and the command then does nothing.
void AppMainFrame::onEditVdf()
{
    vellora::Ecu* e = mediator_ ? mediator_->ecu() : nullptr;
    vellora::Vdf* vdf = e ? e->vdf() : nullptr;
    if (vdf && !vdf->filePath().empty())
        korr::editVdf(vdf->filePath());
}

// Builds the bar from the action table, so actions_ must exist before the call. The lists that
// change later (recent files, wizards) are filled once here and refilled by their own rebuild
// methods, which work on the menus stored in menus_; that is why menus_ is assigned before they
// are called.
void AppMainFrame::buildMenuBar()
{
    MainMenuOptions options;
    options.vdfEditor = hasVdfEditor();
    // The update test entries appear only when this environment variable is set and not empty. An
    // empty value counts the same as none.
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
        // A notice raised while rebuildRecentFilesMenu is itself reading the list is ignored.
        // Otherwise a rebuild that made the list announce a change would queue the next rebuild,
        // and that one another.
        if (rebuildingRecentFiles_)
            return;
        // CallAfter runs the lambda from a later pass of the event loop, so it holds the frame
        // weakly and tests it before use.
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

// Replaces the lists of tables and maps after the definition changed. Both are cleared before the
// definition is looked up, so without one they stay empty instead of showing objects of the
// previous definition. The user objects are refilled at the end, since they depend on the
// definition as well.
void AppMainFrame::rebuildVdfMenus()
{
    if (!menus_.tables || !menus_.maps)
        return;
    // Holds back repainting while the menus are emptied and refilled. rebuildUserObjectMenu takes
    // a lock of its own inside this one, which works because wxWidgets counts nested freezes.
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
    // buildObjectMenu gets this callback to fill the submenu of an object, so the same routine
    // serves tables, maps and user objects while menuAddObjectSubItems decides by type which views
    // are offered.
    const ObjectItemBuilder items = [this](gw::MenuPopup& menu, vellora::MetaObject& object) {
        menuAddObjectSubItems(menu, object);
    };
    buildObjectMenu(*menus_.tables, tables, rows, items, gw::Icon());
    buildObjectMenu(*menus_.maps, maps, rows, items, gw::Icon());
    rebuildUserObjectMenu();
}

// Takes all user objects from the session's model manager and sorts them by their dynamic type
// into functions and log maps, which are then added in that order. An object of neither type is
// left out. Without a definition, a session or a model manager the list stays empty after the
// clearing.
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

// Refills the whole menu: the manage command first, then a separator, then the wizards of the
// model. Without a model only the fixed part remains, so the user can still reach the manager.
void AppMainFrame::rebuildWizardsMenu()
{
    if (!menus_.wizards)
        return;
    wxWindowUpdateLocker lock(this);
    ++wizardsRebuilds_;
    clearMenu(*menus_.wizards);
    if (gw::Action* manage = actions_->find(cmd::wizardsManage))
        manage->addToMenu(*menus_.wizards);
    menus_.wizards->appendSeparator();
    if (wizardModel_)
        BuildWizardMenu(*wizardModel_, *menus_.wizards);
}

void AppMainFrame::onWizardModelChanged()
{
    // Several changes in a row lead to one rebuild: the first queues it and sets the flag, and the
    // rest return here until it has run. Three notices in one event pass rebuild the menu once.
    if (wizardsRebuildPending_)
        return;
    wizardsRebuildPending_ = true;
    wxWeakRef<AppMainFrame> self(this);
    CallAfter([self] {
        if (!self)
            return;
        // The flag is cleared before the rebuild, not after it, so a change announced during the
        // rebuild queues another one instead of being lost.
        self->wizardsRebuildPending_ = false;
        self->rebuildWizardsMenu();
    });
}

// Collects the view items an object offers by its dynamic type, then adds them in one loop that
// handles the icon, the click and the disabled state alike. An object of no listed type gets no
// items, and the loop has nothing to do.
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
        // Target Grid and Target Graph keep the target found now, while the menu is built. Target
        // Slice carries no target of its own but names the log map in targetOf, so the click
        // handler asks the log map for its target at the moment of the choice.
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
        // One axis gives Grid and Graph. Two axes give these and, from the next test, Slice and
        // Site Target as well, four items in all.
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
        // Copied out of the item because the lambda outlives this function: items is a local
        // vector, and a reference into it would dangle by the time the user clicks.
        const korr::String viewClass = item.viewClass;
        gw::MenuItem* added = menu.appendItemWithIcon(
            korr::String(item.label), namedIcon(item.icon), [this, guarded, owner, viewClass] {
                vellora::MetaObject* target = guarded.get();
                // A dynamic_cast of a null pointer gives null, so items without a targetOf keep
                // the target from guarded. For Target Slice guarded is null from the start; if its
                // log map has gone, target stays null and the click does nothing.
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

// Opens a view of the object on the current work page and returns true when one was made or
// brought forward. On failure the reason that Views wrote into why goes to the status bar and the
// result is false. Only the graph class is searched for an existing view; for the other classes
// each call asks for a new one.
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
    // Slices are created through addSlice and the remaining kinds through addView. Both report
    // their reason in why, so the failure branch below serves the two of them.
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

// Does nothing when the ECU is missing or already in the wanted state, so freezeChanged is emitted
// from here only for a real change. This lets a listener or a checked command call back with the
// current state without starting a loop.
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
    // Looks up the actions once, so that the frequent refresh does not search the table again. The
    // pointers belong to the action table, which must therefore stay in place as long as this
    // object is cached in stateCommands_.
    explicit StateCommands(AppActions& a)
    {
        const auto find = [&](CommandId id) { return a.find(id); };
        lock = find(cmd::lock);
        close = find(cmd::closeCalibration);
        keymode = find(cmd::keymodeEnable);
        extendedLimits = find(cmd::extendedLimitsMode);
        freeze = find(cmd::toggleFreeze);
        programFirmware = find(cmd::programFirmware);
        updateEcuFirmware = find(cmd::updateEcuFirmware);
        // The lock and the add drop-down lead the list because they follow the same condition as
        // the add commands: there must be a work page. The lock also serves refreshCommandStates
        // as the sample by which it notices that this group is out of step.
        views.push_back(lock);
        views.push_back(find(cmd::addDropdown));
        // The add commands from Map Graph to Log Map Target Slice.
        for (std::size_t row = cmd::addMapGraph.row; row <= cmd::addLogMapTargetSlice.row; ++row)
            views.push_back(a.find(cmd::kAll[row]));
        for (CommandId id : {cmd::openMatchingCalibration,
                             cmd::openAspect,
                             cmd::closeCalibration,
                             cmd::saveCalibration,
                             cmd::saveCalibrationAs,
                             cmd::saveCalibrationNewVersion,
                             cmd::saveAspect,
                             cmd::compareCalibration,
                             cmd::compareCalibrationDefaults,
                             cmd::newTab,
                             cmd::newNestedTab,
                             cmd::openLayout,
                             cmd::saveLayout,
                             cmd::layoutFileButtons,
                             cmd::importV3Templates,
                             cmd::layoutClear,
                             cmd::saveWorkingLayout,
                             cmd::revertToLastWorkingLayout,
                             cmd::deleteWorkingLayout,
                             cmd::layoutHierarchy,
                             cmd::prevTabGroup,
                             cmd::nextTabGroup,
                             cmd::processRawLog,
                             cmd::pcLogging,
                             cmd::playbackLogStartStop})
            calibration.push_back(find(id));
        // These five are kept apart from the calibration group because an open calibration alone
        // does not decide them: the internal logging pair also depends on the definition and the
        // connection, the PC logging commands on whether a log runs.
        setupInternalLogging = find(cmd::setupInternalLogging);
        receiveInternalLog = find(cmd::receiveInternalLog);
        pcLoggingStart = find(cmd::pcLoggingStart);
        pcLoggingStop = find(cmd::pcLoggingStop);
        pcLoggingAddMarker = find(cmd::pcLoggingAddMarker);
    }

    gw::Action* lock;
    gw::Action* close;
    gw::Action* keymode;
    gw::Action* extendedLimits;
    gw::Action* freeze;
    gw::Action* programFirmware;
    gw::Action* updateEcuFirmware;
    std::vector<gw::Action*> views;
    std::vector<gw::Action*> calibration;
    gw::Action* setupInternalLogging;
    gw::Action* receiveInternalLog;
    gw::Action* pcLoggingStart;
    gw::Action* pcLoggingStop;
    gw::Action* pcLoggingAddMarker;
};

// Brings enabled and checked states in line with the frame. The snapshot is updated first, and its
// changes decide which groups are set again; groups one and two are also set when a sample command
// shows the wrong state. The last block runs on every call, since firmware programming, logging
// and the check marks are read from their owners directly. Before the action table exists the call
// does nothing.
void AppMainFrame::refreshCommandStates()
{
    if (!actions_)
        return;
    AppActions& a = *actions_;
    if (!stateCommands_)
        stateCommands_ = std::make_shared<StateCommands>(a);
    const StateCommands& c = *stateCommands_;
    CommandStateSnapshot& state = commandState_;
    // Must come before anything else here: the enabled rules given at registration read this same
    // snapshot, so updateEnabled() would otherwise work with old values.
    const bool changed = state.update(*this);
    // The state a command shows: a command without handler stays disabled.
    const auto differs = [&](const gw::Action* command, bool on) {
        // Compares the shown state with the one the command can reach. For a command without
        // handler the wanted state is off even when on is true, so it does not count as different
        // and the group is not set again on each refresh.
        return command && command->isEnabled() != (on && a.isBound(command));
    };

    // 1. The add-view menus and commands.
    const bool views = state.hasWorkPage();
    if (state.hasWorkPageChanged() || differs(c.lock, views)) {
        // A command without handler (a view kind not built in) stays off.
        std::unordered_set<int> unbound;
        // Collects the ids once so that the walk through the menus needs only a set lookup for
        // each item. Menu items whose id is not in the set follow views.
        for (const CommandId& id : cmd::kAll)
            if (const gw::Action* command = a.find(id); command && !a.isBound(command))
                unbound.insert(command->id());
        for (gw::MenuPopup* menu : {menus_.options, menus_.channels, menus_.tables, menus_.maps})
            if (menu)
                enableMenuTree(*menu, views, [&](int id) { return !unbound.contains(id); });
        for (gw::Action* command : c.views)
            a.setEnabled(command, views);
    }
    // 2. The calibration-open group.
    const bool open = state.hasCalibration();
    // Both tests are needed. onEcuCalReset sets Close Calibration before it calls this refresh, so
    // that command can already be right while the others in the group are not; the change flag
    // catches this. The comparison catches a state that was altered while the snapshot stayed the
    // same.
    if (state.hasCalibrationChanged() || differs(c.close, open))
        for (gw::Action* command : c.calibration)
            a.setEnabled(command, open);
    // 3. What the connection and the definition decide: the rules of the
    // commands' items, and those of the logging commands bound after the
    // table was made.
    if (changed) {
        // The general rules run first and the lines below come after them, so for the commands
        // named here the later setting is the one that remains.
        a.updateEnabled();
        const bool online = state.commsReady();
        a.setEnabled(c.setupInternalLogging, open && state.internalLogging());
        // Offline the command is always available. Online it needs a definition with internal
        // logging: with logging false, offline gives false || true = on, and online gives false ||
        // false = off.
        a.setEnabled(c.receiveInternalLog, state.internalLogging() || !online);
        // The telemetry setups open only for a definition that declares
        // such channels (and only once their windows are entered).
        const auto enableBound = [&a](CommandId id, bool on) {
            // The windows behind these commands may not be entered, in which case the command has
            // no handler. It then stays off even if the definition declares the channels.
            gw::Action* command = a.find(id);
            a.setEnabled(command, on && command && a.isBound(command));
        };
        enableBound(cmd::serialTelemetrySetup, state.serialTelemetry());
        enableBound(cmd::canTelemetrySetup, state.canTelemetry());
        enableBound(cmd::canRxSetup, state.canRx());
    }
    // 4. Always.
    a.setEnabled(c.programFirmware, mediator_ && mediator_->isFirmwareProgrammingIdle());
    // Beside Program Firmware, on the same rule.
    a.setEnabled(c.updateEcuFirmware, mediator_ && mediator_->isFirmwareProgrammingIdle() &&
                                          a.isBound(c.updateEcuFirmware));
    // PC logging's commands follow the logging state as the page's buttons
    // do: Start while stopped, Stop and Add Marker while a log runs.
    const bool logging = pcLoggingState() != 0;
    // A calibration must be open for all three. With one open and logging state 0 only Start is
    // on; any other state turns Start off and the other two on; without a calibration all are off.
    a.setEnabled(c.pcLoggingStart, open && !logging);
    a.setEnabled(c.pcLoggingStop, open && logging);
    a.setEnabled(c.pcLoggingAddMarker, open && logging);
    AppActions::setChecked(c.lock, documentPanel_ && documentPanel_->isLocked());
    AppActions::setChecked(c.keymode, korr::KeyModeConfig::instance().isEnabled());
    if (mediator_)
        AppActions::setChecked(c.extendedLimits, mediator_->extendedLimits());
    // Catches a freeze state that changed without setFrozen, for example when the ECU is gone and
    // isFrozen() turns false while the command is still checked. The comparison keeps a refresh
    // without a change from emitting the signal.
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
    // Only a CommandHistory can say whether there is a step to undo or redo. With any other kind
    // of handler the cast gives null and both commands are disabled.
    auto* steps = dynamic_cast<korr::CommandHistory*>(&history);
    actions_->setEnabled(cmd::undo, steps && steps->canUndo());
    actions_->setEnabled(cmd::redo, steps && steps->canRedo());
}

void AppMainFrame::refreshPortCommands()
{
    if (!actions_)
        return;
    // The telemetry and logging setups come with their editors: their
    // commands stay disabled until then. The password commands follow the
    // command-state snapshot's rule alone.
    actions_->setEnabled(cmd::serialTelemetryLogging, true);
    actions_->setEnabled(cmd::ecuSimulator, true);
}

// Shows the stored auto-store state without writing it back. Setting the check mark may run the
// command's handler, and onAutoStore ignores calls while the guard is set. The former value is
// restored rather than false, so a nested call does not end the guard of the outer one.
void AppMainFrame::syncAutoStoreCheck(bool on)
{
    if (!actions_)
        return;
    const bool before = autoStoreGuard_;
    autoStoreGuard_ = true;
    AppActions::setChecked(actions_->find(cmd::autoStore), on);
    autoStoreGuard_ = before;
}

// Runs when the definition was replaced. The table and map items refer to objects of a definition,
// so the menus are rebuilt for the new one, then the controllers load their configuration and a
// working layout is fetched if there is none.
void AppMainFrame::onEcuVdfReset()
{
    // The user wizards' windows follow the definition once the wizard model
    // carries them.
    rebuildVdfMenus();
    ControllerManager::instance().loadConfiguration();
    restoreWorkingLayoutIfNone();
}

// Runs when a calibration was opened or closed. The action table and the mediator are tested
// separately because the notice may come while either is not there. The auto-store check is
// brought in line through syncAutoStoreCheck, so the mediator is not told to set what it has just
// reported.
void AppMainFrame::onEcuCalReset()
{
    vellora::Ecu* e = mediatorEcu();
    const bool open = e && e->calibration();
    if (actions_) {
        actions_->setEnabled(cmd::openMatchingCalibration, open);
        actions_->setEnabled(cmd::closeCalibration, open);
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
    // The order of the two locals matters. They end in reverse, so the calibration releases its
    // batch of change notices while the window is still frozen, and the views repaint once after
    // the Thaw.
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

void AppMainFrame::onResetCalStates()
{
    // In silent mode no question is asked and the reset goes ahead. Otherwise the box has No as
    // its default button, and only an explicit Yes continues, since the reset cannot be undone.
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
    // State 0 is the 'Unchanged' the message speaks of. Only the modification marks are set; the
    // calibration values are not written.
    if (vellora::Ecu* e = mediatorEcu())
        e->setAllStates(0);
}

// Sets the unit's clock from the local time of the computer. One pass over the parameters finds
// the seven clock values by name, and the values are then written in the order of names, so names,
// objects and values must keep the same index.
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
        // The first parameter with a given name is kept and later ones of that name are ignored. A
        // name that is not found leaves a null entry, which the writing loop skips.
        for (int n = 0; n < 7; ++n)
            if (!objects[n] && p->name() == korr::String(names[n]))
                objects[n] = p;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The starting values are 1 January 2000, 00:00:00, and are written as they stand if the local
    // time cannot be had. The last entry, the thousandths, is 0 in either case because std::tm has
    // no fraction of a second.
    int values[7] = {0, 1, 1, 0, 0, 0, 0};
    if (localtime_r(&now, &local)) {
        // The year is counted from 2000 and kept to one byte: tm_year is 125 for 2025, which gives
        // 125 + 1900 - 2000 = 25.
        values[0] = (local.tm_year + 1900 - 2000) & 0xff;
        // std::tm counts months from 0, the parameter from 1. The day below already starts at 1
        // and is taken over unchanged.
        values[1] = local.tm_mon + 1;
        values[2] = local.tm_mday;
        values[3] = local.tm_hour;
        values[4] = local.tm_min;
        // std::tm allows the value 60 for a leap second; it is written as 59 so that the seconds
        // stay within 0 to 59.
        values[5] = std::min(local.tm_sec, 59);
    }
    for (int n = 0; n < 7; ++n)
        if (objects[n])
            (void)objects[n]->writeScaled(vellora::Var::ofInt32(values[n]), {}, 2);
}

// Turns the dialog's text into a number of rounds, where no value means do not run. An empty text
// gives no value, "100" gives 100 and "0" gives 0; "abc", "-5" and a number beyond the range of
// int give the default of 32.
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
    // Stays empty when the dialog is cancelled. writeTestIterations then returns no value, so
    // cancelling and confirming an empty field both end without a test.
    korr::String answer;
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) == wxID_OK)
        answer = korr::String(dialog.GetValue());
    const std::optional<int> iterations = writeTestIterations(answer);
    // The cast to an unsigned count loses nothing because writeTestIterations does not return a
    // negative number.
    if (iterations && mediator_)
        (void)mediator_->writeStressTest(std::uint32_t(*iterations));
}

// Gathers what the navigator can switch to, the docked tools and the document pages with their
// windows, and hands it over with three callbacks that load a page, show a tool and show a page.
// The callbacks hold the frame weakly, since they run later, while the navigator is open.
void AppMainFrame::showNavigator()
{
    NavigationTarget target;
    if (dockArea_) {
        DockComponentRawList all;
        dockArea_->collectDescendants(all);
        for (DockComponent* component : all) {
            wxWindow* window =
                component && component->asDockedWindow() ? component->window() : nullptr;
            // The document panel is itself part of the dock area. It and all windows inside it are
            // left out of the tools, because they are listed below as pages and would otherwise
            // appear twice.
            if (!window || (documentPanel_ &&
                            (window == documentPanel_ || documentPanel_->IsDescendant(window))))
                continue;
            auto* docked = dynamic_cast<DockedWindow*>(component);
            target.tools.push_back(
                {component->title(), window, docked ? docked->activationStamp() : 0});
        }
    }
    // A loaded page lists its windows; one not loaded the captions its
    // layout keeps.
    const auto pageWindows = [](IWorkPage& work) {
        // The title comes from the dock component that holds the view, or from the window's own
        // label when there is none. The lambda captures nothing, so loadPage can keep a copy of it
        // after this function has returned.
        std::vector<NavigationEntry> windows;
        DockArea* area = work.pageArea();
        work.forEachView([&](wxWindow* view) {
            DockComponent* holder = area ? area->findByWindow(view) : nullptr;
            auto* docked = dynamic_cast<DockedWindow*>(holder);
            windows.push_back({holder ? holder->title() : korr::String(view->GetLabel()), view,
                               docked ? docked->activationStamp() : 0});
        });
        return windows;
    };
    if (documentPanel_) {
        documentPanel_->clearViewSelection();
        for (int i = 0; i < documentPanel_->pageCount(); ++i) {
            const gw::TabPage page = documentPanel_->pageAt(i);
            // One column is added for each page, even for a page that is not a work page and so
            // has no windows. The column number is therefore also the page index, and the
            // callbacks rely on this.
            NavigationColumn column{documentPanel_->pageTitle(page), {}};
            if (IWorkPage* work = IWorkPage::fromWindow(page.window())) {
                auto* lazy = dynamic_cast<WorkPage*>(work);
                // Listing must not force every page to load its layout. A page not yet loaded
                // gives its stored captions with a null window and loaded set to false; loadPage
                // can replace them with the real windows later.
                if (lazy && !lazy->isLoaded()) {
                    column.loaded = false;
                    for (const korr::String& caption : lazy->listWindowTitles())
                        column.windows.push_back({caption, nullptr});
                } else {
                    column.windows = pageWindows(*work);
                }
            }
            target.pages.push_back(std::move(column));
        }
    }
    const wxWeakRef<AppMainFrame> self(this);
    target.loadPage = [self, pageWindows](int column) {
        MainDocumentPanel* panel = self ? self->documentPanel_.get() : nullptr;
        // The number is checked against the present page count because pages may have been closed
        // since the columns were made. A number out of range, or a page that is not a work page,
        // gives an empty list.
        if (!panel || column < 0 || column >= panel->pageCount())
            return std::vector<NavigationEntry>{};
        IWorkPage* work = IWorkPage::fromWindow(panel->pageAt(column).window());
        if (!work)
            return std::vector<NavigationEntry>{};
        if (!work->isLayoutLoaded())
            work->loadLayout();
        return pageWindows(*work);
    };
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
        // The page is selected first, so that the window inside it can be shown. A null window, as
        // listed for a page not loaded, means only the page is wanted. Otherwise its holder is
        // activated and raised, and the focus is set last, once the window is in front.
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
    // The flag changes before the signal goes out, so listeners that read it during the signal see
    // the new value.
    coarseEdit_ = !coarseEdit_;
    coarseEditChanged.emit();
}

void AppMainFrame::onAutoStore(bool checked)
{
    // The guard is set while syncAutoStoreCheck moves the check mark itself. Only a choice by the
    // user then reaches the mediator.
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
        // The first empty entry ends the list: entries are taken to fill it from the front, so
        // anything after a gap is not offered.
        if (path.empty())
            break;
        files.push_back(std::move(path));
    }
    return files;
}

// Builds the menu shared by the open and the send drop-downs: one named item, a separator, then
// the recent files. The callbacks are copied into the items, so the menu does not depend on the
// caller's variables or on the recentFiles vector after the return.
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
        // The number shown starts at 1 and has the & before it, which makes it the access key. For
        // the first entry, "/cal/base.cal", the label is "&1: base.cal"; the full path goes into
        // the help text, which tells files of the same name apart.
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
    // Kind 2 stands for the arrow part of the tool, which shows the menu; any other kind is the
    // button part and runs the first item at once. The lambdas test mediator_ again because they
    // may run from the menu, after other events.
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

// Works like onOpenCalibrationDropDown, but sends: the button and the first item write through
// writeCalibration(), while a recent file is passed by its path to uploadCalibrationFile().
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
            // The command gets fresh arguments that name it as the action, so its handler does not
            // see the tool bar event that belongs to the drop-down.
            Args chosen;
            chosen.action = command;
            command->trigger(chosen);
        }
        return;
    }
    static constexpr CommandId kListed[] = {cmd::addOptionsFull,
                                            cmd::addOptions,
                                            cmd::addChannelList,
                                            cmd::addBarGauge,
                                            cmd::addNumberGauge,
                                            cmd::addScope,
                                            cmd::addTacho,
                                            cmd::addImage,
                                            cmd::addNotes,
                                            cmd::addTableGraph,
                                            cmd::addTableGrid,
                                            cmd::addMapGraph,
                                            cmd::addMapGrid,
                                            cmd::addMapSlice,
                                            cmd::addMapSiteTarget,
                                            cmd::addLogMapController,
                                            cmd::addLogMapGraph,
                                            cmd::addLogMapGrid,
                                            cmd::addLogMapSlice,
                                            cmd::addLogMapSiteTarget,
                                            cmd::addLogMapTargetGraph,
                                            cmd::addLogMapTargetGrid,
                                            cmd::addLogMapTargetSlice};
    gw::MenuPopup menu;
    for (CommandId id : kListed)
        actions_->find(id)->addToMenu(menu);
    // Below the tool, at its left edge.
    wxPoint at = wxDefaultPosition;
    if (wxAuiToolBarEvent* tool = args.toolEvent) {
        const wxRect rect = tool->GetItemRect();
        // The menu starts on the last pixel row of the tool: with left 40, top 2 and height 24
        // that is (40, 25). The rectangle is in the tool bar's coordinates, so the point goes
        // through screen coordinates into those of the frame.
        at = wxPoint(rect.GetLeft(), rect.GetTop() + rect.GetHeight() - 1);
        if (auto* bar = wxDynamicCast(tool->GetEventObject(), wxAuiToolBar))
            at = ScreenToClient(bar->ClientToScreen(at));
    }
    const int chosen = popUpMenu(menu, at);
    // A result of -1 means nothing was chosen. A command that was chosen but not handled is not
    // remembered either, so the button keeps a tool that has worked.
    if (chosen == -1 || !gw::ActionHandler::instance().lastDispatchHandled())
        return;
    for (CommandId id : kListed)
        if (gw::Action* command = actions_->find(id); command->id() == chosen) {
            // The command chosen last becomes what the button part runs next time. The update
            // after it lets the tool bar show the new default.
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
    // Clears the flag at the end of the function on every way out, a throw included. If it stayed
    // set, this method and the change notice would return early from then on, and the menu would
    // no longer follow the list.
    const struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{rebuildingRecentFiles_};
    // The numbered actions take their labels from the list first, and the menu is then filled from
    // the actions. A slot with an empty label has no file and is not added.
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
    // The menu is up to date when this returns. The change notice raised by add() also queues a
    // rebuild through CallAfter, which reads the list again once its file has been written.
    rebuildRecentFilesMenu();
}

void AppMainFrame::onRecentFile(Args& args)
{
    if (!args.action || !mediator_)
        return;
    // The action's user data is the slot, counted from 0, with ten slots at most. It is checked
    // against the present count as well, because the list may have become shorter since the menu
    // was filled.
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
    // Here the user data counts from 1, unlike the recent files: 1 is the first page and 10 the
    // tenth. With three pages open, 4 gives index 3, which is not below the count, so nothing
    // happens.
    const int index = args.action->userData() - 1;
    if (index < 0 || index > 9 || index >= documentPanel_->pageCount())
        return;
    documentPanel_->selectPage(documentPanel_->pageAt(index));
}

void AppMainFrame::onViewTabGroup(Args& args)
{
    if (!args.action || !documentPanel_)
        return;
    // Counted from 1 as for the tabs, so 1 selects group 0 and 10 selects group 9. User data
    // outside that range is ignored.
    const int index = args.action->userData() - 1;
    if (index < 0 || index > 9)
        return;
    documentPanel_->selectGroupAt(index);
}

} // namespace txcore
