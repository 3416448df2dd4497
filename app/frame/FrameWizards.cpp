/*
 * Adapts the main frame to what the user wizards ask of their host, mostly by passing calls
 * straight on to the frame. The host keeps a reference to the frame, so the frame must outlive it.
 * For a wizard's layout tree it makes a separate object that wraps a LayoutHierarchyPanel and
 * merges the panel's and the model's signals into one. The free functions below need no frame
 * object: they register the manager window and look wizards up in a model that may be null.
 */
#include "app/frame/FrameWizards.h"

#include "app/dashboard/controls/ActionPropertyPolicy.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/CommandIds.h"
#include "app/layout_model/LayoutModel.h"
#include "app/layout_model/LayoutObjectRef.h"
#include "app/workspace/panels/LayoutHierarchyPanel.h"
#include "app/workspace/ViewPickers.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardManagerDialog.h"
#include "app/wizards/UserWizardModel.h"

#include "core/foundation/base/GuardedObject.h"

#include <algorithm>

#include <wx/weakref.h>

namespace txcore {

namespace {

// The frame's layout tree, rooted at one editor's page.
class FrameWizardHierarchy final : public IUserWizardHierarchy
{
public:
    // The parent window owns the panel, so it is held weakly here. The model host must be set
    // before panel_->model() is asked, as the tree is rooted at the page by that call. A changed
    // selection and a changed model both come out as the one `changed` signal.
    FrameWizardHierarchy(wxWindow* parent, ILayoutModelHost& host, WorkPage& page)
        : panel_(new LayoutHierarchyPanel(parent))
    {
        panel_->setModelHost(&host, LayoutObjectRef::workPage(&page));
        panel_->selectionChanged.connect(this, [this] { changed.emit(); });
        if (LayoutModel* model = panel_->model())
            model->changed.connect(this, [this](const korr::ModelSelection&, const korr::Model*) {
                changed.emit();
            });
    }
    // Either side can go first: the parent window may already have deleted the panel, and then
    // there is nothing left to disconnect. If the panel still lives, its handlers must go, because
    // they capture `this`.
    ~FrameWizardHierarchy() override
    {
        if (LayoutHierarchyPanel* panel = panel_.get()) {
            panel->selectionChanged.disconnect(this);
            if (LayoutModel* model = panel->model())
                model->changed.disconnect(this);
        }
    }

    wxWindow* window() override { return panel_.get(); }
    void refreshLater() override
    {
        // Does nothing once the panel has been deleted with its parent.
        if (LayoutHierarchyPanel* panel = panel_.get())
            panel->rebuildModelLater();
    }

private:
    wxWeakRef<LayoutHierarchyPanel> panel_;
};

class FrameWizardHost final : public IUserWizardHost
{
public:
    FrameWizardHost(AppMainFrame& frame, WorkPageScriptMaker scripts)
        : frame_(frame), scripts_(std::move(scripts))
    {}

    wxWindow* parentWindow() override { return &frame_; }
    ViewServices wizardViewServices() override { return frame_.viewServices(); }
    // Returns a copy, so the host keeps its own maker for the next call.
    WorkPageScriptMaker wizardPageScripts() override { return scripts_; }
    std::shared_ptr<const ViewPickers> wizardViewPickers() override { return frame_.viewPickers(); }
    Session* wizardSession() override { return frame_.session(); }
    korr::ISettings& wizardSettings() override { return frame_.userSettings(); }
    bool saveWizardLayout() override { return frame_.saveWorkingLayout(); }
    std::vector<std::string> wizardActionIds() override
    {
        // A frame without an action table gives an empty list.
        return frame_.actions() ? frame_.actions()->ids() : std::vector<std::string>();
    }
    // The action runs from the wizard's window when there is one, else from the frame; its result
    // is dropped.
    void invokeWizardAction(wxWindow* origin, const std::string& id) override
    {
        (void)ActionPropertyPolicy::invokeAction(origin ? origin : &frame_, id);
    }
    std::unique_ptr<IUserWizardHierarchy> makeWizardHierarchy(wxWindow* parent,
                                                              WorkPage& page) override
    {
        return std::make_unique<FrameWizardHierarchy>(parent, frame_.layoutModelHost(), page);
    }

private:
    AppMainFrame& frame_;
    WorkPageScriptMaker scripts_;
};

} // namespace

std::unique_ptr<IUserWizardHost> makeFrameWizardHost(AppMainFrame& frame,
                                                     WorkPageScriptMaker scripts)
{
    return std::make_unique<FrameWizardHost>(frame, std::move(scripts));
}

std::shared_ptr<void> registerWizardWindows()
{
    AppMainFrame::registerWindow(
        cmd::wizardsManage, AppMainFrame::SecondCall::SingleFlashed,
        [](AppMainFrame& frame) -> wxTopLevelWindow* {
            // The model is looked up when the command runs, not at registration, so it may be made
            // later. Without one the factory returns null and no window is made.
            UserWizardModel* model = UserWizardModel::instance();
            return model ? new UserWizardManagerDialog(&frame, *model) : nullptr;
        });
    // The deleter runs when the last copy of the guard goes and replaces the factory with null.
    return std::shared_ptr<void>(nullptr, [](void*) {
        AppMainFrame::registerWindow(cmd::wizardsManage, AppMainFrame::SecondCall::SingleFlashed,
                                     nullptr);
    });
}

korr::String wizardTitleOf(const UserWizardModel* model, const std::string& id)
{
    // A null model and an unknown id end alike, in a null wizard and so an empty title.
    const std::shared_ptr<UserWizard> wizard = model ? model->findWizard(id) : nullptr;
    return wizard ? wizard->title : korr::String();
}

std::vector<std::string> findableWizardIds(const UserWizardModel* model)
{
    std::vector<std::string> ids;
    if (!model)
        return ids;
    for (const auto& entry : model->idIndex())
        ids.push_back(entry.first);
    // Sorted so that the result does not depend on the order in which the index is walked.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace txcore
