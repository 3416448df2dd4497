/*
 * Answers the view explorer's questions by asking the host afresh on each call, so no session or
 * catalogue pointer is kept here. The state it does keep is the fallback split flag, a weak
 * reference to the dialog and whether the session signal is connected.
 */
#include "app/frame/FrameViewExplorer.h"

#include "app/session/Session.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/UserFolderConfigPanel.h"
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"

namespace txcore {

FrameViewExplorer::FrameViewExplorer(Context context)
    : parent_(context.parent), sessionChanged_(context.sessionChanged), host_(context.host)
{
}

FrameViewExplorer::~FrameViewExplorer() = default;

korr::ISession* FrameViewExplorer::session() const
{
    return host_.session();
}

ViewItemModel* FrameViewExplorer::catalogue() const
{
    Session* session = host_.session();
    return session ? session->viewItemModel() : nullptr;
}

bool FrameViewExplorer::isSplitView() const
{
    IViewExplorer* panel = host_.explorerPanel();
    return panel ? panel->isSplitView() : splitView_;
}

void FrameViewExplorer::setSplitView(bool on)
{
    // Stored even while a panel lives, so isSplitView still has this value to give once the panel
    // is gone.
    splitView_ = on;
    if (IViewExplorer* panel = host_.explorerPanel())
        panel->setSplitView(on);
}

void FrameViewExplorer::showConfig()
{
    ViewsPanelConfigDialog* open = config_.get();
    // A closed dialog can linger until wx deletes it, and the weak reference still finds it
    // meanwhile; such a one is replaced, not shown again.
    if (open && !open->IsBeingDeleted()) {
        open->updateChecks();
        open->Show();
        open->Raise();
        return;
    }
    // Connected once for all dialogs: the handler looks up config_ at each signal, so it serves a
    // later dialog too. A second connection would update the same dialog twice.
    if (!following_) {
        following_ = true;
        sessionChanged_.connect(this, [this](Session* session) {
            if (ViewsPanelConfigDialog* open = config_.get()) {
                open->folderPanel()->setSession(session,
                                                session ? session->viewItemModel() : nullptr);
                open->updateChecks();
            }
        });
    }
    auto* dialog = new ViewsPanelConfigDialog(&parent_, this);
    config_ = dialog;
    dialog->Show();
}

} // namespace txcore
