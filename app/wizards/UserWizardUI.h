#pragma once
// txcore::UserWizardUI: the host of one user wizard, run in a window of its
// own (UserWizardDialog, mode 0), edited there (mode 1) or run inside a
// workspace view (mode 2): the wizard's page (UserWizardPanel, a work page
// whose placed area has one page per step, keyed by the step's uuid, and the
// unpaged page with the empty id), the steps sidebar, the button strip and
// its enabling, the help frame, and the script events.
//
// Running: the first step is posted once the window is built, so the first
// "step" event comes after the window shows. A button press clears the
// veto, raises the button's event to the script's listeners and, unless
// one vetoed, does its default: Back and Next follow the current step's
// "prev" and "next", Finish and Cancel close with 5100 and 5101, Help shows
// the first help there is (the step's URL, the step's HTML, the wizard's
// URL, the wizard's HTML), Custom invokes the wizard's custom action. Every
// step change posts "step" with the new step's script id; the UI's own
// listener (connected first) refreshes the buttons and the sidebar before
// the script's run. Closing raises "close" with the result code (0 for the
// close box); a listener may veto a close that can be vetoed. The embedded
// mode stores the code and never closes its view.
//
// Enabling (updateButtons): an override On or Off wins; Auto: Back with a
// current step that has "prev", Next with one that has "next", Finish
// without a current step or with a last one, Cancel and Custom always, Help
// when the step or the wizard has help.
//
// Five calls are posted to the main thread's delegate queue and run after the
// event that asked for them: a close with a result code, the first step,
// the property editor's refill, an undo step of the layout and a buttons
// update after a focus change. Each holds a guard of the UI: a UI that is
// gone by then does nothing. Any number of refill or undo requests before
// their delegate runs end in one run; an undo step waits while a mouse
// button is held (a drag is one step) and tries again after kUndoRetryMs.
//
// Layout form ("wizard_layout"): the attributes "width_dp" and "height_dp"
// (the content's size in device-independent pixels, kMinSizeDp to
// kMaxSizeDp in steps of kSizeStepDp, default 500; a value outside is held
// to the range) followed by the page's work-page layout.
//
// Every UI is listed by the live wizard model while it lives (the open
// editors and runners, as the layout model sees them). Main thread only.
#include "app/layout_model/ILayoutUserWizard.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/ViewServices.h"
#include "app/workspace/WorkPage.h"
#include "app/wizards/UserWizard.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/CommandHistory.h"
#include "core/foundation/ui/DialogAnswer.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxButton;
class wxChoice;
class wxContextMenuEvent;
class wxSpinCtrl;
class wxBoxSizer;
class wxWindow;

namespace korr {
class PropertyModel;
}

namespace korr::gui::wx {
class HtmlPrintFrame;
class MenuPopup;
class ModelGridAuto;
class PropertyForm;
} // namespace korr::gui::wx

namespace txcore {

enum class UserWizardMode : int
{
    RunInDialog = 0,
    EditInDialog = 1,
    RunInView = 2,
};

// The strip's buttons in the order of their enable settings.
enum class UserWizardButton : int
{
    Back,
    Next,
    Finish,
    Cancel,
    Help,
    Custom
};

// Window ids of the strip buttons.
inline constexpr int kWizardBackId = korr::dialogAnswerId(korr::DialogAnswer::Backward);
inline constexpr int kWizardNextId = korr::dialogAnswerId(korr::DialogAnswer::Forward);
inline constexpr int kWizardFinishId = korr::dialogAnswerId(korr::DialogAnswer::Ok);
inline constexpr int kWizardCancelId = korr::dialogAnswerId(korr::DialogAnswer::Cancel);
inline constexpr int kWizardHelpId = korr::dialogAnswerId(korr::DialogAnswer::Help);
// The toolkit's first free id.
inline constexpr int kWizardCustomId = 5999;

class UserWizardUI;
class IUserWizardHierarchy;
struct UserWizardUndoState;

// The wizard's page: a work page whose placed area's pages are the steps,
// and the wizard as its script sees it ("wizard").
class UserWizardPanel : public WorkPage, public IWizardScriptPanel
{
public:
    UserWizardPanel(wxWindow* parent, UserWizardUI& ui, ViewServices services,
                    const WorkPageScriptMaker& scripts = {},
                    std::shared_ptr<const ViewPickers> pickers = {});
    ~UserWizardPanel() override;

    UserWizardUI& ui() const { return ui_; }
    // Posts the close with the code (the toolkit's dialog ids), so that a
    // script may ask for it inside an event.
    void closeWizard(int code);
    // The step whose uuid is the current page's id, or null.
    const UserWizardStep* currentWizardStep();
    // The page switch: the first step of that script id whose page is not
    // current becomes current (false when there is none); the empty id
    // shows the unpaged page and posts "step" with "".
    bool switchToStep(const std::string& id);
    // The area's pages made to match the steps: one per step, in order;
    // pages of no step removed (with their views).
    void syncPages();
    // Whether the page's views may be selected, moved and resized.
    void setPageLocked(bool locked);

    // ---- IWizardScriptPanel ----
    void postClose(int result) override;
    korr::String currentStep() override;
    bool gotoStep(const korr::String& id) override;
    bool nextStep() override;
    bool previousStep() override;
    void setVeto(bool veto) override;
    void setButtonEnable(WizardButton button, int setting) override;
    void showHelpHtml(const korr::String& html) override;
    void showHelpUrl(const korr::String& url) override;
    bool isRunMode() override;
    WizardScriptEvents& scriptEvents() override { return events_; }

private:
    void onPageChanged();

    UserWizardUI& ui_;
    WizardScriptEvents events_;
};

class UserWizardUI : public ILayoutUserWizard
{
public:
    static constexpr int kUndoRetryMs = 100;
    static constexpr int kDefaultSizeDp = 500;
    static constexpr int kMinSizeDp = 100;
    static constexpr int kMaxSizeDp = 4000;
    static constexpr int kSizeStepDp = 10;
    // The gap around the strip and between its buttons.
    static constexpr int kGapDp = 8;

    UserWizardUI(std::shared_ptr<UserWizard> wizard, UserWizardMode mode);
    ~UserWizardUI() override;
    UserWizardUI(const UserWizardUI&) = delete;
    UserWizardUI& operator=(const UserWizardUI&) = delete;

    // Builds the page, the sidebar and the strip in `window` (the dialog or
    // the view's window), posts the first step and applies the stored
    // layout. Raises korr::Exception "UserWizardUI already created" the
    // second time. `services`: what the page's views are made with.
    void create(wxWindow* window, ViewServices services = {},
                const WorkPageScriptMaker& scripts = {});
    // Tears the page down (the UI is closed).
    void closePanel();

    // ---- steps ----
    bool gotoStep(const std::string& stepId);
    bool goNext();
    bool goBack();
    // The current step's script id; empty without one.
    std::string currentStepId();
    const UserWizardStep* currentWizardStep();

    // ---- buttons ----
    void pressButton(UserWizardButton button);
    // 0 off, 1 on, 2 automatic.
    void setButtonEnable(UserWizardButton button, int setting);
    int buttonEnable(UserWizardButton button) const;
    // The enabling rule's answer for the button (see above).
    bool isButtonEnabled(UserWizardButton button);
    void updateButtons();
    // The strip's button, or null when the wizard shows none.
    wxButton* button(UserWizardButton button) const;
    // Rebuilds the strip and the sidebar after a change of the properties.
    void rebuildStrip();
    void setVeto(bool veto) { vetoed_ = veto; }
    bool vetoed() const { return vetoed_; }

    // ---- closing ----
    // The code becomes the result; a wizard in a window of its own asks it
    // to close (a close that may be vetoed).
    void endWizard(int code);
    void closeWithResult(int code) { endWizard(code); }
    // The hosting window's close: "close" with the result code; false when
    // a listener vetoed (the close then must not go on).
    bool handleClose(bool canVeto);

    // ---- help ----
    void showHelpUrl(const korr::String& url);
    void showHelpHtml(const korr::String& html);
    korr::gui::wx::HtmlPrintFrame* helpFrame() const;

    // ---- layout ----
    void writeLayout(korr::Archive& archive);
    void readLayout(korr::Archive& archive);
    // The wizard's stored layout into the page; a failure is shown and the
    // page keeps what was made.
    void applyStoredLayout();
    int widthDp() const { return widthDp_; }
    int heightDp() const { return heightDp_; }
    void setContentSizeDp(int width, int height);
    // A size held to the range and its steps.
    static int clampSizeDp(int value);

    // ---- editing (mode 1) ----
    // The editor's toolbar commands; each does nothing without a page.
    // save: the live layout becomes the stored one and the main frame saves
    // its tab layout. exportWizard: "Export Wizard" under the last folder of
    // "wizards", then a save whatever the export gave.
    void save();
    void exportWizard();
    void configure();
    void undo();
    void redo();
    // The selection; without one, the focused view.
    void deleteSelected();
    // runAddView on the page ("addButton", "addLabel", ...).
    bool addView(const char* operation);
    // Opens (or raises) the editor of the page's script; false when none
    // opens.
    bool editScript();
    // The page's "add view" menu and its context menu (add views, lock,
    // paste, script, stretch, title borders), filled for a popup. `event`:
    // the right click the menu answers (where a new view goes), or null.
    void fillAddViewMenu(korr::gui::wx::MenuPopup& menu);
    void fillPageMenu(korr::gui::wx::MenuPopup& menu, wxContextMenuEvent* event);
    // Pops a menu up over a window at a point of its own (tests replace it).
    std::function<void(korr::gui::wx::MenuPopup&, wxWindow*, const wxPoint&)> popupMenu;
    // The toolbar's tool by its id ("save", "addView", "menu", ...), or null.
    wxWindow* tool(const std::string& id) const;
    // A change of the layout: marks the wizard modified and records an
    // undo step (none while loading, navigating or restoring).
    void layoutChanged();
    // Restores a snapshot into the editor: read whole first, so that a bad
    // snapshot leaves the page and the current state alone (false; the
    // error is shown).
    bool restoreState(const std::shared_ptr<const UserWizardUndoState>& state);
    korr::CommandHistory& history() { return history_; }
    const std::shared_ptr<const UserWizardUndoState>& currentState() const { return currentState_; }
    // The title: "Editing Wizard: %0 (%1)" (edit) or the wizard's, and " *"
    // while modified.
    korr::String windowTitle() const;
    // The step chooser's entries: "" then "%0 (%1)" per step.
    std::vector<korr::String> stepChoices() const;
    wxChoice* stepChooser() const { return stepChooser_; }
    wxSpinCtrl* widthEdit() const { return widthEdit_; }
    wxSpinCtrl* heightEdit() const { return heightEdit_; }
    wxWindow* canvas() const { return canvas_; }
    // The selected views' properties beside the canvas (null outside mode 1).
    korr::gui::wx::PropertyForm* propertyForm() const { return propertyForm_; }
    // Asks for the export path (tests replace it; empty: cancelled).
    std::function<korr::String()> chooseExportPath;
    // The margin of the canvas in the editor's scrolled frame.
    static constexpr int kCanvasMarginDp = 10;

    // ---- posted calls ----
    void updatePropertyModelLater();
    void updatePropertyModel();
    void addUndoCommandLater();
    void addUndoCommand();
    // A focus change inside the wizard: a window inside a view placed on
    // the page makes that view the focused one (clearing the selection when
    // the view is not in it) and refills the property form; the buttons
    // are updated later in every case.
    void onFocusChanged(wxWindow* previous, wxWindow* focused);
    // The view that last took the focus on the page, while it lives.
    wxWindow* focusedView() const;
    // The editor's tree of the page's windows (null without one).
    IUserWizardHierarchy* hierarchy() const { return hierarchy_.get(); }
    // A change made in the tree: the page is redrawn and the buttons
    // updated.
    void onHierarchyChanged();
    // Brings the tree up to the page later (the page changed).
    void refreshHierarchy();

    // ---- state ----
    UserWizard& wizard() const { return *wizard_; }
    const std::shared_ptr<UserWizard>& sharedWizard() const { return wizard_; }
    UserWizardMode mode() const { return mode_; }
    UserWizardPanel* panel() const { return panel_; }
    wxWindow* window() const { return window_; }
    korr::gui::wx::ModelGridAuto* sidebar() const { return sidebar_; }
    const UserWizardStepSidebarModel& sidebarModel() const { return sidebarModel_; }
    int resultCode() const { return resultCode_; }
    const std::string& currentStep() const { return currentStep_; }
    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    bool isLoading() const { return loading_; }
    bool propertyModelUpdatePending() const { return propertyModelPending_; }
    bool undoCommandPending() const { return undoPending_; }
    // The title help and the caption of the help frame name the wizard by.
    korr::String displayTitle() const;

    // ---- ILayoutUserWizard ----
    korr::String title() override;
    std::string scriptId() override;
    korr::gui::wx::Icon icon() override;
    wxWindow* window() override { return window_; }
    int stepCount() override;
    korr::String stepTitle(int step) override;
    std::string stepId(int step) override;
    std::vector<DockComponent*> stepEntries(int step) override;
    // A wizard of one step: the placed area while it shows that step's page
    // (it lists the page's windows); null otherwise.
    DockComponent* singleStepPage() override;

    // Whether a mouse button is held (tests replace it).
    std::function<bool()> mouseButtonsHeld;
    // Starts the undo retry (tests replace it; by default a one-shot timer
    // that calls addUndoCommand).
    std::function<void()> startUndoRetry;
    // Opens a URL in the system's browser (tests replace it).
    std::function<void(const korr::String&)> openUrl;
    // Invokes an action id for the wizard's page (tests replace it; by
    // default the button views' action runner).
    std::function<void(wxWindow*, const std::string&)> invokeAction;

    // Emitted after the step shown changed (the step's script id, "" for the
    // unpaged page).
    korr::Signal<const std::string&> stepShown;
    korr::Signal<> propertyModelUpdated;
    korr::Signal<> undoCommandAdded;
    korr::Signal<> buttonsUpdated;

private:
    friend class UserWizardPanel;
    void onStepEvent(const std::string& id);
    void fillSidebar();
    void onSidebarSelection();
    void layoutWindow();
    void buildEditor();
    void attachHierarchy();
    // The page's window (the docked window) whose view is `window` or holds
    // it; `view` (when given) gets that view.
    DockComponent* placedViewOf(wxWindow* window, wxWindow** view = nullptr) const;
    void applyCanvasSize();
    void fillStepChooser();
    void updateTitle();

    std::shared_ptr<UserWizard> wizard_;
    UserWizardMode mode_;
    UserWizardPanel* panel_ = nullptr;
    wxWindow* window_ = nullptr;
    wxBoxSizer* strip_ = nullptr;
    korr::gui::wx::ModelGridAuto* sidebar_ = nullptr;
    UserWizardStepSidebarModel sidebarModel_;
    std::array<wxButton*, 6> buttons_{};
    std::array<int, 6> enables_{2, 2, 2, 2, 2, 2};
    wxWeakRef<wxWindow> helpFrame_;
    int resultCode_ = 0;
    int widthDp_ = kDefaultSizeDp;
    int heightDp_ = kDefaultSizeDp;
    std::string currentStep_;
    bool created_ = false;
    bool vetoed_ = false;
    bool modified_ = false;
    bool loading_ = false;
    bool navigating_ = false;
    bool closing_ = false;
    bool selectingSidebar_ = false;
    bool propertyModelPending_ = false;
    bool undoPending_ = false;
    wxTimer undoRetry_;
    // The editor's parts (mode 1).
    wxWindow* contentParent_ = nullptr;
    wxWindow* canvasFrame_ = nullptr;
    wxWindow* canvas_ = nullptr;
    korr::gui::wx::PropertyForm* propertyForm_ = nullptr;
    wxBoxSizer* editorRow_ = nullptr;
    std::unique_ptr<IUserWizardHierarchy> hierarchy_;
    bool syncingHierarchy_ = false;
    wxWeakRef<wxWindow> focusedView_;
    std::shared_ptr<korr::PropertyModel> shownProperties_;
    wxChoice* stepChooser_ = nullptr;
    wxSpinCtrl* widthEdit_ = nullptr;
    wxSpinCtrl* heightEdit_ = nullptr;
    std::vector<std::pair<std::string, wxWindow*>> tools_;
    korr::CommandHistory history_;
    std::shared_ptr<const UserWizardUndoState> currentState_;
    korr::String exportPath_;
    bool restoring_ = false;
};

} // namespace txcore
