/*
 * Shows the PC logging page and the docked log transport, passes logging states on to the status
 * bar and commands, and binds the logging commands to both. The two panels are single instances:
 * the first show creates one, gives it the current session and connects it to the session signal,
 * and later shows reuse it. States travel from the hook through the shared signal to onState,
 * until stopFollowingStates ends that for good. Document panel, mediator, dock area and status bar
 * are asked of the host when needed and may be null, in which case that step is skipped or null is
 * returned.
 */
#include "app/frame/FrameLogging.h"

#include "app/calmodel/ModelManager.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/frame/AppActions.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StatusBar.h"
#include "app/logging/windows/InternalLoggingSetupDialog.h"
#include "app/logging/windows/LogDownloadDialog.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/logging/windows/LoggingViews.h"
#include "app/logging/windows/OpenLogIn.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "app/status_panes/StatePanes.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/windows/TabPage.h"

#include <wx/wupdlock.h>

namespace txcore {

FrameLogging::FrameLogging(Context context)
    : parent_(context.parent), sessionChanged_(context.sessionChanged),
      pcLoggingStateChanged_(context.pcLoggingStateChanged), host_(context.host)
{
}

FrameLogging::~FrameLogging() = default;

// Returns null when there is no document panel or it can't create tabs. The page is added for an
// existing panel too, so a repeated call goes through the document panel again.
PCLoggingPanel* FrameLogging::showPcLogging(bool select)
{
    MainDocumentPanel* documents = host_.documentPanel();
    if (!documents || !documents->canCreateTabs())
        return nullptr;
    // Must be read before obtain, which leaves an instance behind. Read afterwards it would always
    // be false, and a new panel would get neither session nor signal connection.
    const bool made = PCLoggingPanel::instance() == nullptr;
    PCLoggingPanel* panel = PCLoggingPanel::obtain(documents);
    if (made) {
        panel->setSession(host_.currentSession().get());
        if (EcuMediator* mediator = host_.mediator())
            panel->setStatusMessages(&mediator->statusMessages());
        sessionChanged_.connect(panel, [panel](Session* session) { panel->setSession(session); });
    }
    documents->addPage(korr::gui::wx::TabPage::ofWindow(panel), korr::translate("PC Logging"),
                       korr::gui::wx::loadIcon("logger.png"), select);
    return panel;
}

void FrameLogging::followStates()
{
    // Every PC logging page announces its state through the frame's signal,
    // which the status bar's pane and the logging commands follow.
    stateHook_.emplace([this](int state) { pcLoggingStateChanged_(state); });
    pcLoggingStateChanged_.connect(this, [this](int state) { onState(state); });
}

void FrameLogging::stopFollowingStates()
{
    // Set before the hook goes, so a state that still arrives through the signal during or after
    // the reset is dropped by onState. Nothing here clears it again.
    stopped_ = true;
    stateHook_.reset();
}

void FrameLogging::onState(int state)
{
    // A page destroyed with the frame's windows says it stopped: nothing of
    // the frame is left to show it.
    if (stopped_)
        return;
    // Stored before the commands are refreshed and even without a status bar, so the last state is
    // known either way.
    state_ = state;
    if (StatusBar* bar = host_.statusBar())
        for (StatePane* pane : bar->panes())
            if (auto* logging = dynamic_cast<PcLoggingStatePane*>(pane))
                logging->setState(state);
    host_.refreshCommandStates();
}

// Returns the live panel, a newly docked one, or null when there is no dock area or docking fails.
// With select false a live panel is returned untouched.
LogTransportPanel* FrameLogging::showLogTransport(bool select)
{
    WorkspaceDockArea* area = host_.dockArea();
    if (!area || !area->areaWindow())
        return nullptr;
    const LogTransportPanel::CreationScope creating;
    if (LogTransportPanel* live = LogTransportPanel::instance()) {
        // Shown again: out of its strip or to the front of its group, and
        // left where the user put it.
        if (select)
            (void)area->showWindow(live, true);
        return live;
    }
    LogTransportPanel* panel = LogTransportPanel::obtain(area->areaWindow());
    panel->setSession(host_.currentSession().get());
    sessionChanged_.connect(panel, [panel](Session* session) { panel->setSession(session); });

    // Above the document, 300 pixels high; above everything when the
    // document is not docked.
    MainDocumentPanel* documents = host_.documentPanel();
    // Null both when there is no document panel and when it isn't docked in this area; the docking
    // below then has no neighbour to go by.
    DockComponent* workArea = documents ? area->findByWindow(documents) : nullptr;
    // The height goes in as the tab's best size: a new pane beside the
    // document takes its best length.
    const wxSize size(panel->GetBestSize().x, parent_.FromDIP(300));
    DockComponentPtr docked(new DockedWindow(
        new DockedWindowInfo(panel, korr::translate("Log Transport"),
                             korr::gui::wx::loadIcon("play.png"), 0, size.x, size.y)));
    docked->setRect(0, 0, size.x, size.y, DockLayoutMode::Layout);
    bool added = false;
    {
        const wxWindowUpdateLocker frozen(area);
        // With a docked document, a refused place above it leads to a second try above everything.
        // Without one, the first try already passed null, so the workArea test keeps the same call
        // from being repeated.
        added = area->add(docked.get(), int(DockPosition::Above), workArea) ||
                (workArea && area->add(docked.get(), int(DockPosition::Above), nullptr));
    }
    if (!added) {
        // The panel was created as a child of the area's window before docking, so a failed add
        // must remove it or it would stay there without a dock place.
        panel->Destroy();
        return nullptr;
    }
    // The docking laid the area out: the panel has its size now, before a
    // log opened in it lays its lanes out.
    host_.updateTitle();
    if (select)
        (void)area->showWindow(panel, true);
    return panel;
}

void FrameLogging::playbackLogFile(const korr::String& path)
{
    LoggingCommandHost host;
    host.showLogTransport = [this] { return showLogTransport(true); };
    // The qualifier is needed: inside this method the plain name finds the member, which takes one
    // argument, and hides the free function.
    txcore::playbackLogFile(host, path);
}

void FrameLogging::bindCommands(AppActions& actions, MediatorWindows* windows)
{
    LoggingCommandHost host;
    // Adapts handlers without parameters to the command table's signature by dropping the checked
    // flag and the event arguments.
    host.bind = [&actions](CommandId id, std::function<void()> handler) {
        return actions.bindHandler(id, [handler = std::move(handler)](
                                           bool, korr::gui::wx::ActionEventArgs&) { handler(); });
    };
    host.showPcLogging = [this] { return showPcLogging(true); };
    host.showLogTransport = [this] { return showLogTransport(true); };
    host.showInternalLoggingSetup = [this] {
        if (EcuMediator* mediator = host_.mediator()) {
            InternalLoggingSetupDialog* window =
                InternalLoggingSetupDialog::open(&parent_, mediator, internalLoggingSetup_);
            // Held weakly so that an open setup window doesn't keep a closed session alive. The
            // chooser stays with the session current at opening; once that is gone it returns an
            // empty list, as it does on cancel.
            const std::weak_ptr<Session> weakSession = host_.currentSession();
            window->setObjectChooser([weakSession](wxWindow* parent, vellora::Vdf&) {
                std::vector<vellora::EcuObject*> chosen;
                const std::shared_ptr<Session> session = weakSession.lock();
                korr::ModelManager* models = session ? session->modelManager() : nullptr;
                if (!models || !session->vdf())
                    return chosen;
                korr::VdfObjectSelectDialog dialog(
                    parent, korr::translate(korr::String("Add Existing Object")), session->vdf());
                dialog.setList(models->parameterModel());
                dialog.setMultipleSelection(true);
                if (dialog.run() != wxID_OK)
                    return chosen;
                std::vector<vellora::MetaObject*> picked;
                dialog.selectedObjects(picked);
                // Picked objects of other types are left out: three picked with one not an
                // EcuObject gives two, in the order picked.
                for (vellora::MetaObject* object : picked)
                    if (auto* ecuObject = dynamic_cast<vellora::EcuObject*>(object))
                        chosen.push_back(ecuObject);
                return chosen;
            });
        }
    };
    txcore::bindLoggingCommands(host);
    // Reading the ECU's internal log: the mediator shows its one window.
    host.bind(cmd::receiveInternalLog, [this] {
        if (EcuMediator* mediator = host_.mediator())
            mediator->readDataLog();
    });
    // Mediator and session are looked up when the window is asked for, not at binding, so a later
    // session is used.
    if (windows)
        windows->logDownloadWindow = [this]() -> IMediatorWindow* {
            EcuMediator* mediator = host_.mediator();
            if (!mediator)
                return nullptr;
            return openLogDownloadWindow(&parent_, *mediator, host_.currentSession().get());
        };
    // The opener captures this guarded pointer instead of the raw one and does nothing once it
    // yields null.
    const korr::GuardedPtr<FrameLogging> self(this);
    playbackOpener_ =
        std::make_shared<LogPlaybackOpenerHook::Scope>([self](const korr::String& path) {
            if (FrameLogging* logging = self.get())
                logging->playbackLogFile(path);
        });
}

} // namespace txcore
