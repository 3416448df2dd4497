// The main frame's side of the view explorer's configuration dialog: the
// explorer the dialog talks to, over the frame's current session.
#include "app/frame/AppMainFrame.h"

#include "app/session/Session.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/IViewExplorer.h"
#include "app/view_catalogue/windows/UserFolderConfigPanel.h"
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"

namespace txcore {

namespace {

// The explorer as the frame knows it: the frame's session and catalogue.
// The split view is only remembered here until the explorer panel keeps
// it.
class FrameViewExplorer final : public IViewExplorer
{
public:
    explicit FrameViewExplorer(AppMainFrame& frame) : frame_(frame) {}

    korr::ISession* session() const override { return frame_.session(); }
    ViewItemModel* catalogue() const override
    {
        Session* session = frame_.session();
        return session ? session->viewItemModel() : nullptr;
    }
    bool isSplitView() const override { return splitView_; }
    void setSplitView(bool on) override { splitView_ = on; }

private:
    AppMainFrame& frame_;
    bool splitView_ = false;
};

} // namespace

void AppMainFrame::showViewExplorerConfig()
{
    ViewsPanelConfigDialog* open = viewExplorerConfig_.get();
    if (open && !open->IsBeingDeleted()) {
        open->updateChecks();
        open->Show();
        open->Raise();
        return;
    }
    if (!viewExplorer_) {
        viewExplorer_ = std::make_shared<FrameViewExplorer>(*this);
        connections_.push_back(sessionChanged.connect(this, [this](Session* session) {
            if (ViewsPanelConfigDialog* open = viewExplorerConfig_.get()) {
                open->folderPanel()->setSession(session,
                                                session ? session->viewItemModel() : nullptr);
                open->updateChecks();
            }
        }));
    }
    auto* dialog = new ViewsPanelConfigDialog(this, viewExplorer_.get());
    viewExplorerConfig_ = dialog;
    dialog->Show();
}

} // namespace txcore
