#include "app/frame/FrameWizards.h"

#include "app/dashboard/controls/ActionPropertyPolicy.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/session/Session.h"
#include "app/views/CommandIds.h"
#include "app/wizards/UserWizardManagerDialog.h"
#include "app/wizards/UserWizardModel.h"

#include <wx/weakref.h>

namespace txcore {

namespace {

class FrameWizardHost final : public IUserWizardHost
{
public:
    FrameWizardHost(AppMainFrame& frame, WorkPageScriptMaker scripts)
        : frame_(frame), scripts_(std::move(scripts))
    {}

    wxWindow* parentWindow() override { return &frame_; }
    ViewServices wizardViewServices() override { return frame_.viewServices(); }
    WorkPageScriptMaker wizardPageScripts() override { return scripts_; }
    std::shared_ptr<const ViewPickers> wizardViewPickers() override { return frame_.viewPickers(); }
    Session* wizardSession() override { return frame_.session(); }
    korr::ISettings& wizardSettings() override { return frame_.userSettings(); }
    bool saveWizardLayout() override { return frame_.saveWorkingLayout(); }
    std::vector<std::string> wizardActionIds() override
    {
        return frame_.actions() ? frame_.actions()->ids() : std::vector<std::string>();
    }
    void invokeWizardAction(wxWindow* origin, const std::string& id) override
    {
        (void)ActionPropertyPolicy::invokeAction(origin ? origin : &frame_, id);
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
            UserWizardModel* model = UserWizardModel::instance();
            return model ? new UserWizardManagerDialog(&frame, *model) : nullptr;
        });
    return std::shared_ptr<void>(nullptr, [](void*) {
        AppMainFrame::registerWindow(cmd::wizardsManage, AppMainFrame::SecondCall::SingleFlashed,
                                     nullptr);
    });
}

} // namespace txcore
