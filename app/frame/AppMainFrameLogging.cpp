// The main frame's part of PC logging: the page in a tab of the document
// panel and the logging commands.
#include "app/calmodel/ModelManager.h"
#include "app/frame/AppMainFrame.h"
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

namespace txcore {

PCLoggingPanel* AppMainFrame::showPcLogging(bool select)
{
    MainDocumentPanel* documents = documentPanel();
    if (!documents || !documents->canCreateTabs())
        return nullptr;
    const bool made = PCLoggingPanel::instance() == nullptr;
    PCLoggingPanel* panel = PCLoggingPanel::obtain(documents);
    if (made) {
        panel->setSession(session_.get());
        if (mediator_)
            panel->setStatusMessages(&mediator_->statusMessages());
        sessionChanged.connect(panel, [panel](Session* session) { panel->setSession(session); });
    }
    documents->addPage(korr::gui::wx::TabPage::ofWindow(panel), korr::translate("PC Logging"),
                       korr::gui::wx::loadIcon("logger.png"), select);
    return panel;
}

void AppMainFrame::onPcLoggingState(int state)
{
    // A page destroyed with the frame's windows says it stopped: nothing of
    // the frame is left to show it.
    if (tornDown_)
        return;
    pcLoggingState_ = state;
    if (statusBar_)
        for (StatePane* pane : statusBar_->panes())
            if (auto* logging = dynamic_cast<PcLoggingStatePane*>(pane))
                logging->setState(state);
    refreshCommandStates();
}

LogTransportPanel* AppMainFrame::showLogTransport(bool select)
{
    MainDocumentPanel* documents = documentPanel();
    if (!documents || !documents->canCreateTabs())
        return nullptr;
    LogTransportPanel* panel = nullptr;
    {
        const LogTransportPanel::CreationScope creating;
        const bool made = LogTransportPanel::instance() == nullptr;
        panel = LogTransportPanel::obtain(documents);
        if (made) {
            panel->setSession(session_.get());
            sessionChanged.connect(panel,
                                   [panel](Session* session) { panel->setSession(session); });
        }
        documents->addPage(korr::gui::wx::TabPage::ofWindow(panel),
                           korr::translate("Log Transport"), korr::gui::wx::loadIcon("play.png"),
                           select);
    }
    return panel;
}

void AppMainFrame::playbackLogFile(const korr::String& path)
{
    LoggingCommandHost host;
    host.showLogTransport = [this] { return showLogTransport(true); };
    txcore::playbackLogFile(host, path);
}

void AppMainFrame::bindLoggingCommands()
{
    if (!actions_)
        return;
    LoggingCommandHost host;
    host.bind = [this](std::string_view id, std::function<void()> handler) {
        return actions_->bindHandler(id, [handler = std::move(handler)](
                                             bool, korr::gui::wx::ActionEventArgs&) { handler(); });
    };
    host.showPcLogging = [this] { return showPcLogging(true); };
    host.showLogTransport = [this] { return showLogTransport(true); };
    host.showInternalLoggingSetup = [this] {
        if (mediator_) {
            InternalLoggingSetupDialog* window =
                InternalLoggingSetupDialog::open(this, mediator_.get(), internalLoggingSetup_);
            const std::weak_ptr<Session> weakSession = session_;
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
                for (vellora::MetaObject* object : picked)
                    if (auto* ecuObject = dynamic_cast<vellora::EcuObject*>(object))
                        chosen.push_back(ecuObject);
                return chosen;
            });
        }
    };
    txcore::bindLoggingCommands(host);
    // Reading the ECU's internal log: the mediator shows its one window.
    host.bind("actions/receiveInternalLog", [this] {
        if (mediator_)
            mediator_->readDataLog();
    });
    if (mediatorWindows_)
        mediatorWindows_->logDownloadWindow = [this]() -> IMediatorWindow* {
            if (!mediator_)
                return nullptr;
            return openLogDownloadWindow(this, *mediator_, session_.get());
        };
    const wxWeakRef<AppMainFrame> self(this);
    logPlaybackOpener_ =
        std::make_shared<LogPlaybackOpenerHook::Scope>([self](const korr::String& path) {
            if (self)
                self->playbackLogFile(path);
        });
}

} // namespace txcore
