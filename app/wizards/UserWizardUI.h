#pragma once
// txcore::UserWizardUI: the host of one user wizard, running or being edited,
// in a UserWizardDialog (modes 0 run, 1 edit) or inside a workspace view
// (mode 2). Five of its operations are not run where they are asked for but
// posted to the main thread's delegate queue (korr::MessageDelegateServer),
// so that they run after the event that asked for them: closing the wizard
// with a result code (UserWizardPanel::closeWizard), showing the first step
// once the UI is built, refilling the property editor, recording an undo
// step of the layout, and refreshing the buttons after a focus change.
//
// Each posted delegate holds a guard of the UI: when the UI is gone by the
// time it runs, it does nothing. The two pending flags make any number of
// requests before their delegate runs end in one run.
//
// In this form the UI keeps what the wizard's pages, property editor and
// undo list need of it (the current step, the counts of refills and undo
// steps, the signals below); they attach to those signals. Main thread only.
#include "app/wizards/UserWizard.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>

class wxWindow;

namespace txcore {

enum class UserWizardMode : int
{
    RunInDialog = 0,
    EditInDialog = 1,
    RunInView = 2,
};

class UserWizardUI;

// The wizard's page area while the UI is created; the wizard's script closes
// the wizard through it.
class UserWizardPanel
{
public:
    explicit UserWizardPanel(UserWizardUI& ui) : ui_(ui) {}
    UserWizardUI& ui() const { return ui_; }
    // Posts the close with the script's code (the toolkit's dialog ids).
    void closeWizard(int code);

private:
    UserWizardUI& ui_;
};

class UserWizardUI : public korr::GuardedObject
{
public:
    // The undo step waits while a mouse button is held and tries again after
    // this many milliseconds.
    static constexpr int kUndoRetryMs = 100;

    UserWizardUI(UserWizard wizard, UserWizardMode mode);
    ~UserWizardUI() override;
    UserWizardUI(const UserWizardUI&) = delete;
    UserWizardUI& operator=(const UserWizardUI&) = delete;

    // Builds the wizard panel in `window` (the dialog, or the view's window;
    // may be null) and posts the first step when the wizard has one.
    void create(wxWindow* window);
    // The panel is gone (the UI closed).
    void closePanel();

    bool gotoStep(const std::string& stepId);
    void updatePropertyModelLater();
    void updatePropertyModel();
    void addUndoCommandLater();
    void addUndoCommand();
    // A focus change inside the wizard.
    void onFocusChanged();
    void updateButtons();
    // The code becomes the result; a wizard in a window of its own closes
    // it (the window may refuse).
    void endWizard(int code);

    const UserWizard& wizard() const { return wizard_; }
    UserWizardMode mode() const { return mode_; }
    UserWizardPanel* panel() const { return panel_.get(); }
    wxWindow* window() const { return window_; }
    int resultCode() const { return resultCode_; }
    const std::string& currentStep() const { return currentStep_; }
    bool propertyModelUpdatePending() const { return propertyModelPending_; }
    bool undoCommandPending() const { return undoPending_; }

    // Whether a mouse button is held (tests replace it).
    std::function<bool()> mouseButtonsHeld;
    // Starts the undo retry (tests replace it; by default a one-shot timer
    // that calls addUndoCommand).
    std::function<void()> startUndoRetry;

    korr::Signal<const std::string&> stepShown;
    korr::Signal<> propertyModelUpdated;
    korr::Signal<> undoCommandAdded;
    korr::Signal<> buttonsUpdated;

private:
    UserWizard wizard_;
    UserWizardMode mode_;
    std::unique_ptr<UserWizardPanel> panel_;
    wxWindow* window_ = nullptr;
    int resultCode_ = 0;
    std::string currentStep_;
    bool propertyModelPending_ = false;
    bool undoPending_ = false;
    wxTimer undoRetry_;
};

} // namespace txcore
