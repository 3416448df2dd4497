/*
 * Runs or edits a wizard in a window: a panel shows one page per step, with a sidebar, a button
 * strip and, for editing, undo and a property form around it. A page change in the panel posts the
 * step's script id, and onStepEvent then brings the other controls in line. A button raises its
 * script event first and acts unless the script vetoed. Pages are matched to steps by uuid, while
 * navigation uses script ids. Work that may end the UI, or that comes in bursts, is posted behind
 * a guard. create runs once; closePanel takes the windows down.
 */
#include "app/wizards/UserWizardUI.h"

#include "app/docking/PlacedDockArea.h"
#include "app/session/Session.h"
#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUndo.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "gui/windows/Notification.h"
#include "gui/windows/PropertyForm.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <wx/wupdlock.h>
#include <wx/app.h>

#include <algorithm>
#include <cstdint>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

void post(std::unique_ptr<korr::MessageDelegate> delegate)
{
    korr::MessageDelegateServer::instance().post(std::move(delegate));
}

// The value of a button is its place in buttons_ and enables_, so the order of the enum fixes the
// layout of both arrays.
std::size_t index(UserWizardButton button)
{
    return static_cast<std::size_t>(button);
}


} // namespace

// ---- UserWizardPanel -------------------------------------------------------------------------

UserWizardPanel::UserWizardPanel(wxWindow* parent, UserWizardUI& ui, ViewServices services,
                                 const WorkPageScriptMaker& scripts,
                                 std::shared_ptr<const ViewPickers> pickers)
    : WorkPage(parent, std::move(services), scripts, std::move(pickers)), ui_(ui)
{
    // The page change is the one source of step events for a real step, whether a button, the
    // sidebar or a script caused it.
    if (PlacedDockArea* placed = area())
        placed->pageChanged().connect(this, [this] { onPageChanged(); });
}

UserWizardPanel::~UserWizardPanel() = default;

// Posted, because the call can come from a script running inside this panel, and ending the wizard
// at once could take the panel down under its caller. The guard drops the call if the UI has gone
// meanwhile.
void UserWizardPanel::closeWizard(int code)
{
    const korr::GuardedPtr<UserWizardUI> guard(&ui_);
    post(korr::makeMessageDelegate([guard, code] {
        if (UserWizardUI* ui = guard.get())
            ui->endWizard(code);
    }));
}

// The page decides, not a remembered id: its id is the uuid of its step, which tells steps with
// equal script ids apart. The result points into the wizard's step list, so do not hold it across
// a change of the steps. Null without an area, without a current page, or for a page that no step
// owns.
const UserWizardStep* UserWizardPanel::currentWizardStep()
{
    PlacedDockArea* placed = area();
    if (!placed || placed->currentPage() < 0)
        return nullptr;
    const auto& pages = placed->pages();
    const std::size_t current = static_cast<std::size_t>(placed->currentPage());
    if (current >= pages.size())
        return nullptr;
    const std::string& id = pages[current].id;
    const UserWizardStepModel& steps = ui_.wizard().steps;
    for (int row = 0; row < steps.count(); ++row)
        if (steps.at(row).uuid == id)
            return &steps.at(row);
    return nullptr;
}

// Gives each step a page and each page a step, with the pages in row order. Pages are placed from
// row 0 up, so the rows already handled keep their places. Running it again on matching lists adds
// and removes nothing.
void UserWizardPanel::syncPages()
{
    PlacedDockArea* placed = area();
    if (!placed)
        return;
    const UserWizardStepModel& steps = ui_.wizard().steps;
    for (int row = 0; row < steps.count(); ++row) {
        const std::string& uuid = steps.at(row).uuid;
        if (!placed->findPage(uuid))
            placed->addPage(uuid);
        placed->movePage(uuid, row);
    }
    // Goes from the last page to the first, so that removing one does not shift the indexes still
    // to be visited.
    for (int page = static_cast<int>(placed->pages().size()) - 1; page >= 0; --page) {
        const std::string id = placed->pages()[static_cast<std::size_t>(page)].id;
        bool used = false;
        for (int row = 0; row < steps.count() && !used; ++row)
            used = steps.at(row).uuid == id;
        if (!used)
            placed->removePage(page);
    }
}

// True means that the shown page changed or, for the empty id, that none is shown now. An unknown
// id and the id of the step already shown both give false.
bool UserWizardPanel::switchToStep(const std::string& id)
{
    PlacedDockArea* placed = area();
    if (!placed)
        return false;
    if (id.empty()) {
        if (placed->currentPage() < 0)
            return true;
        placed->setCurrentPage(-1);
        const wxWeakRef<UserWizardPanel> self(this);
        // With no page there is no step, so onPageChanged returns without an event. The empty step
        // event is therefore posted here.
        post(korr::makeMessageDelegate([self] {
            if (UserWizardPanel* panel = self.get())
                panel->events_.step.emit(std::string());
        }));
        return true;
    }
    // The steps may have changed since the last call, so the pages are matched first; the lookup
    // below relies on a page for the step's uuid.
    syncPages();
    const UserWizardStepModel& steps = ui_.wizard().steps;
    for (int row = 0; row < steps.count(); ++row) {
        const UserWizardStep& step = steps.at(row);
        if (step.script_id != id)
            continue;
        const int page = placed->pageIndex(step.uuid);
        // Steps may share a script id. The current one is passed over, so with rows 0 and 2 both
        // named "a" and row 0 shown, going to "a" shows row 2.
        if (page == placed->currentPage())
            continue;
        placed->setCurrentPage(page);
        return true;
    }
    return false;
}

void UserWizardPanel::onPageChanged()
{
    const UserWizardStep* step = currentWizardStep();
    if (!step)
        return;
    // The id is copied, since the step may be edited or removed before the posted call runs. The
    // weak reference covers the panel itself.
    const std::string id = step->script_id;
    const wxWeakRef<UserWizardPanel> self(this);
    post(korr::makeMessageDelegate([self, id] {
        if (UserWizardPanel* panel = self.get())
            panel->events_.step.emit(id);
    }));
}

void UserWizardPanel::setPageLocked(bool locked)
{
    setLocked(locked);
}

void UserWizardPanel::postClose(int result)
{
    closeWizard(result);
}

String UserWizardPanel::currentStep()
{
    return String::fromUtf8(ui_.currentStepId());
}

bool UserWizardPanel::gotoStep(const String& id)
{
    return ui_.gotoStep(id.toUtf8());
}

bool UserWizardPanel::nextStep()
{
    return ui_.goNext();
}

bool UserWizardPanel::previousStep()
{
    return ui_.goBack();
}

void UserWizardPanel::setVeto(bool veto)
{
    ui_.setVeto(veto);
}

void UserWizardPanel::setButtonEnable(WizardButton button, int setting)
{
    // The two enums are converted by number, so their members must stay in the same order.
    ui_.setButtonEnable(static_cast<UserWizardButton>(static_cast<int>(button)), setting);
}

void UserWizardPanel::showHelpHtml(const String& html)
{
    ui_.showHelpHtml(html);
}

void UserWizardPanel::showHelpUrl(const String& url)
{
    ui_.showHelpUrl(url);
}

// True for the dialog run alone: a wizard run inside a view answers false, as does one being
// edited.
bool UserWizardPanel::isRunMode()
{
    return ui_.mode() == UserWizardMode::RunInDialog;
}

// ---- UserWizardUI ----------------------------------------------------------------------------

UserWizardUI::UserWizardUI(std::shared_ptr<UserWizard> wizard, UserWizardMode mode)
    : wizard_(wizard ? std::move(wizard) : std::make_shared<UserWizard>()), mode_(mode)
{
    // The calls that reach outside the UI are function members and can be replaced.
    // addUndoCommand, showHelpUrl and pressButton test theirs for empty before use.
    mouseButtonsHeld = [] {
        const wxMouseState state = wxGetMouseState();
        return state.LeftIsDown() || state.MiddleIsDown() || state.RightIsDown();
    };
    startUndoRetry = [this] { undoRetry_.StartOnce(kUndoRetryMs); };
    openUrl = [](const String& url) { wxLaunchDefaultBrowser(url); };
    popupMenu = [](gw::MenuPopup& menu, wxWindow* window, const wxPoint& at) {
        if (window)
            window->PopupMenu(&menu, at);
    };
    invokeAction = [](wxWindow* origin, const std::string& id) {
        if (IUserWizardHost* host = userWizardHost())
            host->invokeWizardAction(origin, id);
    };
    // Leads straight back into addUndoCommand, which starts the timer again while a mouse button
    // is still down.
    undoRetry_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { addUndoCommand(); });
}

UserWizardUI::~UserWizardUI()
{
    undoRetry_.Stop();
    if (UserWizardModel* model = UserWizardModel::instance()) {
        // Must happen before the UI is gone, since the model keeps a plain pointer. After
        // closePanel the UI has left the list already, and closing_ prevents a second
        // editorsChanged.
        model->removeUi(this);
        // An editor that never ran its close action leaves the lists here.
        if (!closing_ && created_ && mode_ == UserWizardMode::EditInDialog)
            model->postEditorsChanged();
    }
    if (wxWindow* help = helpFrame_.get())
        help->Destroy();
}

void UserWizardUI::create(wxWindow* window, ViewServices services,
                          const WorkPageScriptMaker& scripts)
{
    if (created_)
        throw korr::Exception(String(L"UserWizardUI already created"));
    // Set before anything else, so a second call throws even when the first one failed halfway.
    created_ = true;
    window_ = window;
    if (UserWizardModel* model = UserWizardModel::instance()) {
        model->addUi(this);
        if (mode_ == UserWizardMode::EditInDialog)
            model->postEditorsChanged();
    }
    if (window_) {
        // The panel, sidebar and buttons are made as children of contentParent_, so the editor has
        // to be built before the first of them.
        contentParent_ = window_;
        if (mode_ == UserWizardMode::EditInDialog)
            buildEditor();
        IUserWizardHost* host = userWizardHost();
        // Without a host the panel gets no pickers.
        panel_ = new UserWizardPanel(contentParent_, *this, std::move(services), scripts,
                                     host ? host->wizardViewPickers() : nullptr);
        panel_->modified().connect(this, [this] { layoutChanged(); });
        if (PlacedDockArea* placed = panel_->area())
            placed->selectionChanged().connect(this, [this] {
                updatePropertyModelLater();
                updateButtons();
            });
        if (mode_ == UserWizardMode::EditInDialog)
            attachHierarchy();
        panel_->scriptEvents().step.connect(this,
                                            [this](std::string id) { onStepEvent(id); });
        // Pages can be rearranged in the editor only; a running wizard keeps them locked.
        panel_->setPageLocked(mode_ != UserWizardMode::EditInDialog);
        if (!wizard_->steps.items().empty())
            panel_->syncPages();
        fillSidebar();
        rebuildStrip();
        // wx can be set to send idle events just to windows with this style, and the handler below
        // depends on them.
        window_->SetExtraStyle(window_->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
        // The window may outlive the UI: the handler asks its guard.
        const korr::GuardedPtr<UserWizardUI> guard(this);
        // Button states depend on steps and settings that can change without a signal to this UI,
        // so they are worked out again whenever the program is idle. Skip lets other idle handlers
        // run.
        window_->Bind(wxEVT_IDLE, [guard](wxIdleEvent& event) {
            event.Skip();
            if (UserWizardUI* ui = guard.get(); ui && ui->panel_ && !ui->closing_)
                ui->updateButtons();
        });
    }
    if (!wizard_->steps.items().empty()) {
        const korr::GuardedPtr<UserWizardUI> guard(this);
        // Posted, so the first step is shown after create has read the stored layout and returned.
        // The id is copied because the steps may change until then.
        const std::string firstStep = wizard_->steps.at(0).script_id;
        post(korr::makeMessageDelegate([guard, firstStep] {
            if (UserWizardUI* ui = guard.get())
                (void)ui->gotoStep(firstStep);
        }));
    }
    updateButtons();
    applyStoredLayout();
    if (mode_ == UserWizardMode::EditInDialog && panel_) {
        fillStepChooser();
        // Taken after the stored layout is in place, so undoing the first edit leads back to the
        // wizard as it was opened. modified_ is cleared after that for the same reason: loading is
        // not an edit.
        currentState_ = UserWizardUndoState::capture(*this);
        modified_ = false;
        updateTitle();
    }
}

void UserWizardUI::closePanel()
{
    // Set first, because the idle handler, the property update and the undo recording all test it
    // and must leave the UI alone from here on.
    closing_ = true;
    if (UserWizardModel* model = UserWizardModel::instance()) {
        // A listener of wizardClosing may destroy this UI, so no member is touched before the
        // guard has been asked.
        const korr::GuardedPtr<UserWizardUI> self(this);
        model->wizardClosing.emit();
        if (!self)
            return;
        // The UI leaves the list before editorsChanged is posted, so listeners find the list
        // without it.
        model->removeUi(this);
        if (mode_ == UserWizardMode::EditInDialog)
            model->postEditorsChanged();
    }
    if (wxWindow* help = helpFrame_.get())
        help->Close(true);
    // The tree of the page's windows goes before the page it shows.
    if (hierarchy_) {
        hierarchy_->changed.disconnect(this);
        if (wxWindow* tree = hierarchy_->window())
            tree->Destroy();
    }
    hierarchy_.reset();
    if (panel_) {
        // The script goes while its panel is still whole. The sizer is removed next, as it would
        // otherwise refer to a destroyed window.
        panel_->clearScript();
        if (window_)
            window_->SetSizer(nullptr);
        panel_->Destroy();
        panel_ = nullptr;
    }
    // These pointers are just forgotten. The windows are children of the wizard's window, which
    // destroys them with itself.
    sidebar_ = nullptr;
    buttons_.fill(nullptr);
    strip_ = nullptr;
    if (propertyForm_)
        propertyForm_->setModel(nullptr);
    shownProperties_.reset();
    editorRow_ = nullptr;
    propertyForm_ = nullptr;
    stepChooser_ = nullptr;
    widthEdit_ = nullptr;
    heightEdit_ = nullptr;
    tools_.clear();
}

// ---- steps -----------------------------------------------------------------------------------

bool UserWizardUI::gotoStep(const std::string& stepId)
{
    if (panel_) {
        // The earlier value is put back, so a call made from within another navigation does not
        // end the outer one's mark.
        const bool was = navigating_;
        navigating_ = true;
        const bool done = panel_->switchToStep(stepId);
        navigating_ = was;
        return done;
    }
    // Without a page the UI keeps the step only.
    if (stepId.empty()) {
        if (currentStep_.empty())
            return true;
        onStepEvent(std::string());
        return true;
    }
    const int row = wizard_->steps.findStep(stepId);
    // Follows the panel's answers: false for an unknown id and for the step already reached. Here
    // the step event runs at once, whereas the panel posts it.
    if (row < 0 || stepId == currentStep_)
        return false;
    onStepEvent(stepId);
    return true;
}

// The result says that the current step names a next one, not that the step was reached: an id no
// step has also gives true, and the page stays.
bool UserWizardUI::goNext()
{
    const UserWizardStep* step = currentWizardStep();
    if (!step || step->next.empty())
        return false;
    (void)gotoStep(step->next);
    return true;
}

bool UserWizardUI::goBack()
{
    const UserWizardStep* step = currentWizardStep();
    if (!step || step->prev.empty())
        return false;
    (void)gotoStep(step->prev);
    return true;
}

const UserWizardStep* UserWizardUI::currentWizardStep()
{
    if (panel_)
        return panel_->currentWizardStep();
    // An empty id must not go to findStep, where it would match a step without a script id. With
    // duplicate ids the first step is taken, as there is no page to tell them apart.
    const int row = currentStep_.empty() ? -1 : wizard_->steps.findStep(currentStep_);
    return row < 0 ? nullptr : &wizard_->steps.at(row);
}

std::string UserWizardUI::currentStepId()
{
    const UserWizardStep* step = currentWizardStep();
    return step ? step->script_id : std::string();
}

// The controls follow the step found by currentWizardStep, while currentStep_ and the signal carry
// the id from the event. With a panel this runs from a posted call, some time after the page
// changed.
void UserWizardUI::onStepEvent(const std::string& id)
{
    currentStep_ = id;
    // Another step's page: the tree shows its windows.
    refreshHierarchy();
    updateButtons();
    if (sidebar_) {
        // Selecting the row raises the sidebar's own signal; the flag keeps onSidebarSelection
        // from taking that for a click and navigating again.
        selectingSidebar_ = true;
        const UserWizardStep* step = currentWizardStep();
        // Stays -1 for a step that is hidden from the list, and then the sidebar shows no
        // selection at all.
        int listed = -1;
        for (int row = 0; step && row < sidebarModel_.count(); ++row)
            if (sidebarModel_.at(row).uuid == step->uuid)
                listed = row;
        if (listed >= 0)
            sidebar_->selectRow(listed);
        else
            sidebar_->setSelection(korr::ModelSelection());
        selectingSidebar_ = false;
    }
    if (stepChooser_) {
        const UserWizardStep* step = currentWizardStep();
        // Entry 0 of the chooser stands for no step, so the entry is the row plus one: the step in
        // row 2 selects entry 3.
        int entry = 0;
        for (int row = 0; step && row < wizard_->steps.count(); ++row)
            if (wizard_->steps.at(row).uuid == step->uuid)
                entry = row + 1;
        stepChooser_->SetSelection(entry);
    }
    stepShown.emit(id);
}

// ---- sidebar and strip -----------------------------------------------------------------------

void UserWizardUI::fillSidebar()
{
    sidebarModel_.clear();
    if (wizard_->show_steps_sidebar)
        for (const UserWizardStep& step : wizard_->steps.items())
            if (step.show_in_list)
                sidebarModel_.append(step);
    if (!window_)
        return;
    if (sidebarModel_.count() == 0) {
        if (sidebar_) {
            sidebar_->Destroy();
            sidebar_ = nullptr;
        }
        return;
    }
    if (sidebar_)
        return;
    sidebar_ = new gw::ModelGridAuto(contentParent_, wxVSCROLL | wxBORDER_THEME, &sidebarModel_);
    // The width fits the longest title plus two characters, but is at least 100 device-independent
    // pixels. With a floor of 100, a text of 120 and characters 7 wide it becomes 120 + 14 = 134.
    // It is set when the grid is made and not changed later.
    int widest = window_->FromDIP(100);
    for (const UserWizardStep& step : sidebarModel_.items())
        widest = std::max(widest, sidebar_->GetTextExtent(step.title).GetWidth() +
                                      2 * sidebar_->GetCharWidth());
    sidebar_->SetMinSize(wxSize(widest, -1));
    sidebar_->selectionChanged.connect(this,
                                       [this](const korr::ModelSelection&) { onSidebarSelection(); });
}

void UserWizardUI::onSidebarSelection()
{
    if (!sidebar_ || selectingSidebar_)
        return;
    const int row = sidebar_->currentRow();
    const bool running = mode_ != UserWizardMode::EditInDialog;
    // The click has already moved the selection, so the current step's event is run again to put
    // it back. This also emits stepShown once more.
    if (running && !wizard_->allow_step_select) {
        // The selection stays on the current step.
        onStepEvent(currentStep_);
        return;
    }
    if (row < 0 || row >= sidebarModel_.count())
        (void)gotoStep(std::string());
    else
        (void)gotoStep(sidebarModel_.at(row).script_id);
}

void UserWizardUI::rebuildStrip()
{
    if (!window_)
        return;
    const UserWizard& w = *wizard_;
    // The three arrays and buttons_ are read with the same index, which is also cast to
    // UserWizardButton. Keep all of them in the order Back, Next, Finish, Cancel, Help, Custom.
    const bool shown[6] = {
        w.show_button_strip && w.show_back_button,   w.show_button_strip && w.show_next_button,
        w.show_button_strip && w.show_finish_button, w.show_button_strip && w.show_cancel_button,
        w.show_button_strip && w.show_help_button,   w.show_button_strip && w.show_custom_button,
    };
    const int ids[6] = {kWizardBackId,   kWizardNextId, kWizardFinishId,
                        kWizardCancelId, kWizardHelpId, kWizardCustomId};
    const String captions[6] = {String(korr::translate("< &Back")),
                                String(korr::translate("&Next >")),
                                w.finishCaption(),
                                String(korr::translate("&Cancel")),
                                String(korr::translate("&Help")),
                                w.customCaption()};
    for (std::size_t i = 0; i < 6; ++i) {
        if (!shown[i]) {
            if (buttons_[i])
                buttons_[i]->Destroy();
            buttons_[i] = nullptr;
            continue;
        }
        // An existing button is kept and just gets its caption again, since the texts of Finish
        // and Custom come from the wizard and may have changed.
        if (!buttons_[i]) {
            buttons_[i] = new wxButton(contentParent_, ids[i], captions[i]);
            const auto which = static_cast<UserWizardButton>(i);
            buttons_[i]->Bind(wxEVT_BUTTON, [this, which](wxCommandEvent&) { pressButton(which); });
        } else {
            buttons_[i]->SetLabel(captions[i]);
        }
    }
    // The order matters: the sidebar must exist or be gone before layoutWindow arranges it, and
    // new buttons start enabled until updateButtons sets them.
    fillSidebar();
    layoutWindow();
    updateButtons();
}

void UserWizardUI::layoutWindow()
{
    if (!window_ || !panel_)
        return;
    const int gap = window_->FromDIP(kGapDp);
    // The old arrangement lets go of the windows before the new one takes them.
    contentParent_->SetSizer(nullptr, true);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (sidebar_)
        row->Add(sidebar_, 0, wxEXPAND);
    row->Add(panel_, 1, wxEXPAND);
    column->Add(row, 1, wxEXPAND);
    // The old strip was deleted together with the arrangement that contained it, so the pointer is
    // stale and must not survive a wizard without a strip.
    strip_ = nullptr;
    if (wizard_->show_button_strip) {
        strip_ = new wxBoxSizer(wxHORIZONTAL);
        // Skips buttons that do not exist, along with their gap. Finish and Cancel ask for one
        // more gap, so with a gap of 8 they stand 16 from their neighbour.
        const auto add = [&](UserWizardButton b, int extra) {
            if (wxButton* button = buttons_[index(b)]) {
                strip_->AddSpacer(gap + extra);
                strip_->Add(button, 0, wxALIGN_CENTER_VERTICAL);
            }
        };
        add(UserWizardButton::Help, 0);
        add(UserWizardButton::Custom, 0);
        // Takes the free width, which pushes Help and Custom to the left and the other four to the
        // right.
        strip_->AddStretchSpacer(1);
        add(UserWizardButton::Back, 0);
        add(UserWizardButton::Next, 0);
        add(UserWizardButton::Finish, gap);
        add(UserWizardButton::Cancel, gap);
        strip_->AddSpacer(gap);
        column->AddSpacer(gap);
        column->Add(strip_, 0, wxEXPAND);
        column->AddSpacer(gap);
    }
    contentParent_->SetSizer(column, true);
    contentParent_->Layout();
    // In the editor the canvas has a size of its own, so the window around it is left as it is.
    if (mode_ == UserWizardMode::EditInDialog) {
        applyCanvasSize();
        return;
    }
    // The window grows to its best size, never shrinks.
    if (window_->IsTopLevel()) {
        const wxSize best = window_->GetBestSize();
        const wxSize size = window_->GetSize();
        // Width and height are handled separately: a best size of 500 x 300 for a window of 400 x
        // 350 gives 500 x 350.
        const wxSize grown(std::max(best.x, size.x), std::max(best.y, size.y));
        if (grown != size)
            window_->SetSize(grown);
    }
}

wxButton* UserWizardUI::button(UserWizardButton which) const
{
    return buttons_[index(which)];
}

// ---- buttons ---------------------------------------------------------------------------------

void UserWizardUI::pressButton(UserWizardButton which)
{
    if (!panel_)
        return;
    WizardScriptEvents& events = panel_->scriptEvents();
    const korr::GuardedPtr<UserWizardUI> self(this);
    // Cleared for each press, so a veto given during an earlier event does not block this one. The
    // script sets it through setVeto while its handler runs.
    vetoed_ = false;
    switch (which) {
    case UserWizardButton::Back:
        events.back.emit();
        break;
    case UserWizardButton::Next:
        events.next.emit();
        break;
    case UserWizardButton::Finish:
        events.finish.emit();
        break;
    case UserWizardButton::Cancel:
        events.cancel.emit();
        break;
    case UserWizardButton::Help:
        events.help.emit();
        break;
    case UserWizardButton::Custom:
        events.custom.emit();
        break;
    }
    // A handler may have closed the wizard and destroyed this UI, so the guard is asked before the
    // member vetoed_ is read.
    if (!self || vetoed_)
        return;
    switch (which) {
    case UserWizardButton::Back:
        (void)goBack();
        break;
    case UserWizardButton::Next:
        (void)goNext();
        break;
    case UserWizardButton::Finish:
        endWizard(kWizardFinishId);
        break;
    case UserWizardButton::Cancel:
        endWizard(kWizardCancelId);
        break;
    case UserWizardButton::Help: {
        // The first help that is set wins: the step's URL, the step's HTML, the wizard's URL, the
        // wizard's HTML. With none of them nothing opens.
        const UserWizardStep* step = currentWizardStep();
        if (step && !step->help_url.empty())
            showHelpUrl(step->help_url);
        else if (step && !step->help_html.empty())
            showHelpHtml(step->help_html);
        else if (!wizard_->help_url.empty())
            showHelpUrl(wizard_->help_url);
        else if (!wizard_->help_html.empty())
            showHelpHtml(wizard_->help_html);
        break;
    }
    case UserWizardButton::Custom:
        if (!wizard_->custom_button_action.empty() && invokeAction)
            invokeAction(panel_, wizard_->custom_button_action.toUtf8());
        break;
    }
}

void UserWizardUI::setButtonEnable(UserWizardButton which, int setting)
{
    // Values out of range are pulled to the nearest setting: -1 becomes 0 (disabled) and 5 becomes
    // 2 (automatic).
    enables_[index(which)] = std::clamp(setting, 0, 2);
    updateButtons();
}

int UserWizardUI::buttonEnable(UserWizardButton which) const
{
    return enables_[index(which)];
}

bool UserWizardUI::isButtonEnabled(UserWizardButton which)
{
    const int setting = enables_[index(which)];
    // A setting of 0 or 1 overrides the rules below, so a script can enable Next on a last step or
    // hold it back until the page is filled in.
    if (setting != 2)
        return setting == 1;
    const UserWizardStep* step = currentWizardStep();
    const bool wizardHelp = !wizard_->help_url.empty() || !wizard_->help_html.empty();
    switch (which) {
    case UserWizardButton::Back:
        return step && !step->prev.empty();
    case UserWizardButton::Next:
        return step && !step->next.empty();
    case UserWizardButton::Finish:
        // Finish belongs to a step without a next one. It is also enabled when no step is shown,
        // so the user can still end the wizard.
        return !step || step->next.empty();
    case UserWizardButton::Help:
        return wizardHelp || (step && (!step->help_html.empty() || !step->help_url.empty()));
    case UserWizardButton::Cancel:
    case UserWizardButton::Custom:
        return true;
    }
    return true;
}

// Runs on every idle event as well as after changes, so Enable is called just where the state
// differs. buttonsUpdated is emitted on each call, even when nothing changed.
void UserWizardUI::updateButtons()
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]) {
            const bool on = isButtonEnabled(static_cast<UserWizardButton>(i));
            if (buttons_[i]->IsEnabled() != on)
                buttons_[i]->Enable(on);
        }
    for (const auto& [id, tool] : tools_) {
        // No tool works without a page. Undo and redo also need a history entry, delete a selected
        // or focused view, and editScript a script runner; other tools need the page alone.
        bool on = panel_ != nullptr;
        if (id == "undo")
            on = on && history_.canUndo();
        else if (id == "redo")
            on = on && history_.canRedo();
        else if (id == "delete")
            on = on && panel_->area() &&
                 (!panel_->area()->selection().empty() || focusedView() != nullptr);
        else if (id == "editScript")
            on = on && panel_->scriptRunner() != nullptr;
        if (tool->IsEnabled() != on)
            tool->Enable(on);
    }
    buttonsUpdated.emit();
}

// ---- closing ---------------------------------------------------------------------------------

void UserWizardUI::endWizard(int code)
{
    // Stored before the close is requested, because handleClose passes it to the script. A wizard
    // run in a view, or one without a window, keeps the code and closes nothing.
    resultCode_ = code;
    if (mode_ == UserWizardMode::RunInView || !window_)
        return;
    // Close(false) leaves the window free to refuse, so a script's veto can still keep the wizard
    // open.
    if (wxWindow* top = wxGetTopLevelParent(window_))
        top->Close(false);
}

bool UserWizardUI::handleClose(bool canVeto)
{
    // A close already under way is not put to the script a second time.
    if (closing_)
        return true;
    vetoed_ = false;
    const korr::GuardedPtr<UserWizardUI> self(this);
    if (panel_)
        panel_->scriptEvents().close.emit(resultCode_);
    if (!self)
        return true;
    // A veto counts where the caller accepts one: vetoed with canVeto gives false and the wizard
    // stays, vetoed without it gives true. The guard above comes first, as the script may have
    // destroyed the UI.
    return !(vetoed_ && canVeto);
}

// ---- help ------------------------------------------------------------------------------------

String UserWizardUI::displayTitle() const
{
    if (window_) {
        // A title on the wizard's own top-level window is preferred. In a view, or with an empty
        // window title, the wizard's title is used.
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window_); top && !top->GetTitle().empty())
            return String(top->GetTitle());
    }
    return wizard_->title;
}

void UserWizardUI::showHelpUrl(const String& url)
{
    // One help is shown at a time: opening a URL closes the HTML help window.
    if (wxWindow* help = helpFrame_.get())
        help->Close(true);
    if (openUrl)
        openUrl(url);
}

void UserWizardUI::showHelpHtml(const String& html)
{
    auto* frame = dynamic_cast<gw::HtmlPrintFrame*>(helpFrame_.get());
    // An open help window is used again with the new page. Its title is set when it is made and
    // does not follow later changes.
    if (!frame) {
        frame = new gw::HtmlPrintFrame(window_,
                                       String(korr::translate("Help - %0")).arg(displayTitle()));
        helpFrame_ = frame;
    }
    frame->Show();
    frame->setPage(html);
}

gw::HtmlPrintFrame* UserWizardUI::helpFrame() const
{
    return dynamic_cast<gw::HtmlPrintFrame*>(helpFrame_.get());
}

// ---- layout ----------------------------------------------------------------------------------

int UserWizardUI::clampSizeDp(int value)
{
    const int held = std::clamp(value, kMinSizeDp, kMaxSizeDp);
    // Rounds the clamped value to the nearest multiple of the step by adding half a step before
    // the whole division. If the step were 10, then 47 would give (47 + 5) / 10 * 10 = 50 and 44
    // would give 40.
    return (held + kSizeStepDp / 2) / kSizeStepDp * kSizeStepDp;
}

void UserWizardUI::setContentSizeDp(int width, int height)
{
    widthDp_ = clampSizeDp(width);
    heightDp_ = clampSizeDp(height);
}

void UserWizardUI::writeLayout(korr::Archive& archive)
{
    korr::ArchiveElement element(L"wizard_layout", archive);
    if (!element)
        return;
    // Writing sets loading_ too. The earlier value is put back at the end, so a call nested in a
    // read does not clear the outer mark.
    const bool was = loading_;
    loading_ = true;
    std::int32_t width = widthDp_;
    std::int32_t height = heightDp_;
    korr::transferAttribute(archive, L"width_dp", width);
    korr::transferAttribute(archive, L"height_dp", height);
    if (panel_)
        panel_->serializePage(archive, false);
    loading_ = was;
}

void UserWizardUI::readLayout(korr::Archive& archive)
{
    korr::ArchiveElement element(L"wizard_layout", archive);
    if (!element)
        return;
    const bool was = loading_;
    loading_ = true;
    // Restores the flag on every way out, including the early return without a panel and an
    // exception from the archive, which applyStoredLayout catches while the UI lives on.
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{loading_, was};
    std::int32_t width = kDefaultSizeDp;
    std::int32_t height = kDefaultSizeDp;
    korr::transferAttribute(archive, L"width_dp", width);
    korr::transferAttribute(archive, L"height_dp", height);
    // The stored numbers pass through the same clamping as typed ones, so a layout cannot bring in
    // a size outside the range.
    setContentSizeDp(width, height);
    if (!panel_)
        return;
    panel_->serializePage(archive, false);
    // The page data may describe steps the wizard no longer has, or lack newer ones, so the pages
    // are matched to the steps after reading. The lock is set again here for the mode this UI runs
    // in.
    panel_->syncPages();
    panel_->setPageLocked(mode_ != UserWizardMode::EditInDialog);
    if (mode_ != UserWizardMode::EditInDialog && window_ && window_->IsTopLevel()) {
        window_->SetClientSize(gw::scaleByDpi(window_, widthDp_, heightDp_));
        window_->Centre();
    }
    if (mode_ == UserWizardMode::EditInDialog) {
        applyCanvasSize();
        // A layout read from storage counts as unmodified. During an undo or redo restoring_ is
        // set and the mark is left alone, since the restored state may differ from the stored one.
        if (!restoring_)
            modified_ = false;
    }
    if (PlacedDockArea* placed = panel_->area())
        placed->showPages(true);
}

void UserWizardUI::applyStoredLayout()
{
    if (!panel_ || !wizard_->hasLayout())
        return;
    // The cursor and the frozen window last until this function returns, so the page appears in
    // one go instead of being built up on screen.
    wxBusyCursor busy;
    wxWindowUpdateLocker frozen(window_);
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(wizard_->layout().xml());
        korr::ArchiveElement kept(L"kept", archive);
        IUserWizardHost* host = userWizardHost();
        Session* session = host ? host->wizardSession() : nullptr;
        // Declared outside the if, so that the session context stays with the archive for the
        // whole of readLayout.
        std::unique_ptr<SessionContextScope> context;
        if (session)
            context = std::make_unique<SessionContextScope>(archive, session);
        readLayout(archive);
    } catch (const korr::Exception& error) {
        auto note = std::make_shared<gw::Notification>();
        note->level = 1;
        note->message = String(L"<b>") + String(korr::translate("Error loading layout")) +
                        String(L"</b><br/>") + gw::notificationText(error.message());
        gw::NotificationController::instance().add(note);
    }
}

// ---- posted calls ----------------------------------------------------------------------------

void UserWizardUI::updatePropertyModelLater()
{
    // Selecting several views raises many signals in a row; the flag folds them into one update.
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
    // Cleared first, so a selection change caused by the update itself can post another one.
    propertyModelPending_ = false;
    if (propertyForm_ && panel_ && !closing_) {
        // The selected views' properties (those they share when several
        // are); without a selection the focused view's.
        propertyForm_->setModel(nullptr);
        shownProperties_.reset();
        PlacedDockArea* placed = panel_->area();
        // Without an area the panel's own property model is used, the same as with a selection. A
        // focused view that offers no properties leaves the form empty.
        if (placed && placed->selection().empty()) {
            if (auto* view = dynamic_cast<korr::IPropertyProvider*>(focusedView()))
                shownProperties_ = view->propertyModel();
        } else {
            panel_->updatePropertyModel();
            shownProperties_ = panel_->propertyModel();
        }
        propertyForm_->setModel(shownProperties_.get());
    }
    propertyModelUpdated.emit();
}

void UserWizardUI::addUndoCommandLater()
{
    // Changes made before the posted call runs share one undo step. Changes made while create has
    // not begun, or after closing has, are not recorded.
    if (!created_ || closing_ || undoPending_)
        return;
    undoPending_ = true;
    const korr::GuardedPtr<UserWizardUI> guard(this);
    post(korr::makeMessageDelegate([guard] {
        UserWizardUI* ui = guard.get();
        if (!ui)
            return;
        // Cleared before recording, so a change that arrives during it is not lost but posts a new
        // call.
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
    if (!panel_ || closing_)
        return;
    UserWizardUndoStatePtr state = UserWizardUndoState::capture(*this);
    // A change that ends where the last step ended (a drag's closing
    // layout pass after the drag was recorded) is no step of its own: its
    // undo would change nothing.
    if (currentState_ && state && state->snapshot == currentState_->snapshot &&
        state->pageId == currentState_->pageId) {
        updateButtons();
        return;
    }
    // The command holds the state before and the state after the change. currentState_ has to be
    // passed on before the next line replaces it, as the new state becomes the "before" of the
    // following step.
    history_.add(std::make_unique<UserWizardUndoCommand>(*this, currentState_, state));
    currentState_ = std::move(state);
    updateButtons();
    undoCommandAdded.emit();
}

// ---- ILayoutUserWizard -----------------------------------------------------------------------

String UserWizardUI::title()
{
    return wizard_->title;
}

std::string UserWizardUI::scriptId()
{
    return wizard_->script_id;
}

gw::Icon UserWizardUI::icon()
{
    return wizard_->icon;
}

int UserWizardUI::stepCount()
{
    return wizard_->steps.count();
}

String UserWizardUI::stepTitle(int step)
{
    // A row out of range gives an empty text, so callers may ask without checking stepCount first.
    return wizard_->steps.isValidRow(step) ? wizard_->steps.at(step).title : String();
}

std::string UserWizardUI::stepId(int step)
{
    return wizard_->steps.isValidRow(step) ? wizard_->steps.at(step).script_id : std::string();
}

DockComponent* UserWizardUI::singleStepPage()
{
    PlacedDockArea* placed = panel_ ? panel_->area() : nullptr;
    // Stands for the whole wizard, so it is given for exactly one step; with none or several the
    // result is null.
    if (!placed || wizard_->steps.count() != 1)
        return nullptr;
    const int page = placed->pageIndex(wizard_->steps.at(0).uuid);
    // Both values are -1 when the step has no page and no page is shown, so the test for page >= 0
    // keeps that from passing as a match.
    return page >= 0 && page == placed->currentPage() ? placed : nullptr;
}

// The pointers are borrowed from the page, which owns the components, and hold until its content
// changes. Empty slots are left out, so a position in the result need not equal the position on
// the page.
std::vector<DockComponent*> UserWizardUI::stepEntries(int step)
{
    std::vector<DockComponent*> entries;
    PlacedDockArea* placed = panel_ ? panel_->area() : nullptr;
    if (!placed || !wizard_->steps.isValidRow(step))
        return entries;
    if (PlacedPage* page = placed->findPage(wizard_->steps.at(step).uuid))
        for (const auto& component : page->components)
            if (component)
                entries.push_back(component.get());
    return entries;
}

} // namespace txcore
