#include "app/wizards/UserWizardUI.h"

#include "core/runtime/threads/MessageDelegate.h"

#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace txcore {

namespace {

void post(std::unique_ptr<korr::MessageDelegate> delegate)
{
    korr::MessageDelegateServer::instance().post(std::move(delegate));
}

} // namespace

void UserWizardPanel::closeWizard(int code)
{
    const korr::GuardedPtr<UserWizardUI> guard(&ui_);
    post(korr::makeMessageDelegate([guard, code] {
        if (UserWizardUI* ui = guard.get())
            ui->endWizard(code);
    }));
}

UserWizardUI::UserWizardUI(UserWizard wizard, UserWizardMode mode)
    : wizard_(std::move(wizard)), mode_(mode)
{
    mouseButtonsHeld = [] {
        const wxMouseState state = wxGetMouseState();
        return state.LeftIsDown() || state.MiddleIsDown() || state.RightIsDown();
    };
    startUndoRetry = [this] { undoRetry_.StartOnce(kUndoRetryMs); };
    undoRetry_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { addUndoCommand(); });
}

UserWizardUI::~UserWizardUI()
{
    undoRetry_.Stop();
}

void UserWizardUI::create(wxWindow* window)
{
    window_ = window;
    panel_ = std::make_unique<UserWizardPanel>(*this);
    if (wizard_.steps.empty())
        return;
    const korr::GuardedPtr<UserWizardUI> guard(this);
    UserWizardUI* ui = this;
    const std::string firstStep = wizard_.steps.front().script_id;
    post(korr::makeMessageDelegate([guard, ui, firstStep] {
        if (guard.get() == ui && ui)
            (void)ui->gotoStep(firstStep);
    }));
}

void UserWizardUI::closePanel()
{
    panel_.reset();
}

bool UserWizardUI::gotoStep(const std::string& stepId)
{
    for (const UserWizardStep& step : wizard_.steps)
        if (step.script_id == stepId) {
            currentStep_ = stepId;
            stepShown.emit(stepId);
            return true;
        }
    return false;
}

void UserWizardUI::updatePropertyModelLater()
{
    if (propertyModelPending_)
        return;
    propertyModelPending_ = true;
    const korr::GuardedPtr<UserWizardUI> guard(this);
    post(korr::makeMessageDelegate([guard] {
        if (UserWizardUI* ui = guard.get())
            ui->updatePropertyModel();
    }));
}

void UserWizardUI::updatePropertyModel()
{
    propertyModelPending_ = false;
    propertyModelUpdated.emit();
}

void UserWizardUI::addUndoCommandLater()
{
    if (!panel_ || undoPending_)
        return;
    undoPending_ = true;
    const korr::GuardedPtr<UserWizardUI> guard(this);
    UserWizardUI* ui = this;
    post(korr::makeMessageDelegate([guard, ui] {
        if (guard.get() != ui || !ui)
            return;
        ui->undoPending_ = false;
        ui->addUndoCommand();
    }));
}

void UserWizardUI::addUndoCommand()
{
    // A drag under way is one step: it is recorded once the buttons are up.
    if (mouseButtonsHeld && mouseButtonsHeld()) {
        if (startUndoRetry)
            startUndoRetry();
        return;
    }
    undoCommandAdded.emit();
}

void UserWizardUI::onFocusChanged()
{
    if (!panel_)
        return;
    const korr::GuardedPtr<UserWizardUI> guard(this);
    post(korr::makeMessageDelegate([guard] {
        if (UserWizardUI* ui = guard.get())
            ui->updateButtons();
    }));
}

void UserWizardUI::updateButtons()
{
    buttonsUpdated.emit();
}

void UserWizardUI::endWizard(int code)
{
    resultCode_ = code;
    if (mode_ == UserWizardMode::RunInView || !window_)
        return;
    if (wxWindow* top = wxGetTopLevelParent(window_))
        top->Close(false);
}

} // namespace txcore
