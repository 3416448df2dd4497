// The editing mode of a user wizard's UI: the toolbar, the canvas the
// wizard is laid out on, the step chooser, undo and redo, saving and export.
#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizardConfigDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "app/wizards/UserWizardUndo.h"

#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/views/MenuStyle.h"
#include "app/workspace/AddViews.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/Menu.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileDialog.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/PropertyForm.h"

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/settings.h>
#include <wx/wrapsizer.h>
#include <wx/wupdlock.h>

#include <exception>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

// Used by exportWizard and restoreState, which each catch korr::Exception and std::exception
// separately because the two carry their text in different forms; this adds the common lead-in.
void showException(wxWindow* parent, const String& text)
{
    gw::showError(String(korr::translate("An error occurred: ")) + text, wxOK | wxICON_INFORMATION,
                  parent);
}

} // namespace

// Builds the window from top to bottom: the wrapped toolbar, then a row holding the scrolled
// canvas and the property form. contentParent_ is set to the canvas here, and editorRow_ is kept
// so that attachHierarchy can later put the tree in front of the canvas. That makes this a
// precondition of attachHierarchy, which returns without doing anything while editorRow_ is null.
void UserWizardUI::buildEditor()
{
    wxWindow* top = window_;
    auto* toolbar = new wxPanel(top);
    // The tools wrap onto a second row in a narrow window.
    auto* tools = new wxWrapSizer(wxHORIZONTAL);
    // Each tool is recorded in tools_ under its id, which is how tool() finds the button again,
    // for instance to hang a menu below it. The lambda takes its action by value, because it runs
    // long after this function's locals are gone.
    const auto addTool = [&](const char* id, const char* icon, const char* caption,
                          std::function<void()> action) {
        auto* button = new gw::Button(toolbar, gw::loadIconOrNone(icon), String(korr::translate(caption)),
                                     wxBU_EXACTFIT);
        button->clicked.connect(this, [action] { action(); });
        tools->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, top->FromDIP(2));
        tools_.emplace_back(id, button);
    };
    addTool("save", "save.png", "Save", [this] { save(); });
    addTool("export", "saveas.png", "Export", [this] { exportWizard(); });
    addTool("undo", "undo.png", "Undo", [this] { undo(); });
    addTool("redo", "redo.png", "Redo", [this] { redo(); });
    addTool("configure", "settings.png", "Configure", [this] { configure(); });
    addTool("editScript", "script.png", "Edit Script", [this] { (void)editScript(); });
    addTool("addView", "plus.png", "Add View", [this] {
        if (!panel_)
            return;
        gw::MenuPopup menu;
        fillAddViewMenu(menu);
        if (wxWindow* button = tool("addView"))
            popupMenu(menu, button, wxPoint(0, button->GetSize().y));
    });
    // The work page's own add operations, each placing its view on the
    // current step's page.
    struct AddTool
    {
        const char* id;
        const char* icon;
        const char* caption;
    };
    for (const AddTool& add : {AddTool{"addButton", "button.png", "Add Button"},
                               AddTool{"addCheckBox", "checkbox.png", "Add Checkbox"},
                               AddTool{"addDial", "potbox.png", "Add Dial"},
                               AddTool{"addLabel", "gauge-text.png", "Add Label"},
                               AddTool{"addNumberEdit", "numberedit.png", "Add Number Edit"},
                               AddTool{"addNumberGauge", "gauge-value.png", "Add Number Gauge"},
                               AddTool{"addOptionEditor", "option.png", "Add Option Editor"},
                               AddTool{"addRadioButton", "radio-checked.png", "Add Radio"},
                               AddTool{"addToggleButton", "toggle-button.png", "Add Toggle Button"}}) {
        // The id serves twice: as the key in tools_ and as the operation name that addView hands
        // to runAddView. Changing an id in the table therefore changes the command that is run,
        // not just the lookup.
        const std::string operation = add.id;
        addTool(add.id, add.icon, add.caption, [this, operation] { (void)addView(operation.c_str()); });
    }
    addTool("delete", "delete.png", "Delete Selected", [this] { deleteSelected(); });
    const auto sizeEdit = [&](const char* caption) {
        tools->Add(new wxStaticText(toolbar, wxID_ANY, String(korr::translate(caption))), 0,
                   wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, top->FromDIP(4));
        // As wide as the toolkit needs for the digits and both arrows, at
        // any scale of the display.
        auto* edit = new wxSpinCtrl(toolbar, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxSP_ARROW_KEYS, kMinSizeDp, kMaxSizeDp,
                                    kDefaultSizeDp);
        edit->SetIncrement(kSizeStepDp);
        // Either field applies both values, so the handler relies on widthEdit_ and heightEdit_
        // both being set by the time the user can change one. applyCanvasSize follows
        // setContentSizeDp because it reads widthDp_ and heightDp_, not the fields.
        edit->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
            setContentSizeDp(widthEdit_->GetValue(), heightEdit_->GetValue());
            applyCanvasSize();
            layoutChanged();
        });
        tools->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
        return edit;
    };
    widthEdit_ = sizeEdit("Width");
    heightEdit_ = sizeEdit("Height");
    // The layout on the canvas is stored in the wizard before run() is called on it, so running
    // also clears the modified mark, as the Save tool does.
    addTool("run", "play.png", "Run", [this] {
        save();
        wizard_->run();
    });
    tools->Add(new wxStaticText(toolbar, wxID_ANY, String(korr::translate("Step"))), 0,
               wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, top->FromDIP(4));
    stepChooser_ =
        new wxChoice(toolbar, wxID_ANY, wxDefaultPosition, gw::scaleByDpi(top, 220, -1));
    stepChooser_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        // Entry 0 is the blank row for no step, so entry n stands for step n - 1: choosing entry 2
        // goes to steps.at(1). The test for <= 0 also covers wxNOT_FOUND, which is -1. The row is
        // checked again before use in case the list and the steps differ.
        const int entry = stepChooser_->GetSelection();
        if (entry <= 0)
            (void)gotoStep(std::string());
        else if (wizard_->steps.isValidRow(entry - 1))
            (void)gotoStep(wizard_->steps.at(entry - 1).script_id);
    });
    tools->Add(stepChooser_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, top->FromDIP(4));
    addTool("menu", "more-vertical.png", "Menu", [this] {
        if (!panel_)
            return;
        gw::MenuPopup menu;
        fillPageMenu(menu, nullptr);
        if (wxWindow* button = tool("menu"))
            popupMenu(menu, button, wxPoint(0, button->GetSize().y));
    });
    toolbar->SetSizer(tools);

    auto* frame = new wxScrolledWindow(top, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxHSCROLL | wxVSCROLL | wxBORDER_NONE, "panel");
    frame->SetScrollRate(10, 10);
    frame->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
    frame->SetMinSize(top->FromDIP(wxSize(100, 100)));
    canvasFrame_ = frame;
    canvas_ = new wxPanel(frame);
    contentParent_ = canvas_;

    propertyForm_ = new gw::PropertyForm(top);
    propertyForm_->SetMinSize(gw::scaleByDpi(top, 250, -1));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    editorRow_ = row;
    // Only the canvas frame has a stretch factor, so it takes up the change when the window is
    // resized while the property form keeps its width.
    row->Add(frame, 1, wxEXPAND);
    row->Add(new wxStaticLine(top, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
             wxEXPAND | wxRIGHT, top->FromDIP(8));
    row->Add(propertyForm_, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(toolbar, 0, wxEXPAND | wxALL, top->FromDIP(4));
    column->Add(row, 1, wxEXPAND);
    top->SetSizer(column);
    // Escape clears the page's selection.
    const korr::GuardedPtr<UserWizardUI> guard(this);
    // The handlers bound to the window hold a guarded pointer instead of this, and each tests it
    // before use, so an event that arrives after the UI has gone does nothing to it. Escape is
    // consumed only when there is a page and the focus is outside the form; every other key is
    // skipped on to the focused control.
    top->Bind(wxEVT_CHAR_HOOK, [guard](wxKeyEvent& event) {
        UserWizardUI* ui = guard.get();
        // Escape inside the property form is the form's (it ends an edit).
        wxWindow* focus = wxWindow::FindFocus();
        bool inForm = false;
        // Walks up from the focused window, since the focus is usually on a child control inside
        // the form and not on the form itself.
        for (wxWindow* w = focus; ui && w && !inForm; w = w->GetParent())
            inForm = w == ui->propertyForm_;
        if (ui && event.GetKeyCode() == WXK_ESCAPE && ui->panel_ && !inForm) {
            ui->panel_->deselectAll();
            return;
        }
        event.Skip();
    });
    // A right click anywhere but in the tree and the property form: the
    // page's menu at the mouse.
    top->Bind(wxEVT_CONTEXT_MENU, [guard](wxContextMenuEvent& event) {
        UserWizardUI* ui = guard.get();
        auto* origin = dynamic_cast<wxWindow*>(event.GetEventObject());
        wxWindow* tree = ui && ui->hierarchy_ ? ui->hierarchy_->window() : nullptr;
        // Skipping the event leaves the tree and the property form free to show menus of their
        // own.
        if (!ui || !ui->panel_ || gw::isSameOrInside(ui->propertyForm_, origin) ||
            (tree && gw::isSameOrInside(tree, origin))) {
            event.Skip();
            return;
        }
        gw::MenuPopup menu;
        ui->fillPageMenu(menu, &event);
        wxPoint at = event.GetPosition();
        // A context menu opened from the keyboard carries wxDefaultPosition instead of a point, so
        // the mouse position is used then. Both are screen coordinates, hence the ScreenToClient
        // below.
        at = at == wxDefaultPosition ? wxGetMousePosition() : at;
        ui->popupMenu(menu, ui->window_, ui->window_->ScreenToClient(at));
    });
    top->Bind(wxEVT_CHILD_FOCUS, [guard](wxChildFocusEvent& event) {
        event.Skip();
        if (UserWizardUI* ui = guard.get()) {
            // The event's own window may be just the direct child that contains the focus, so the
            // window that really has the focus is preferred; placedViewOf can then climb from the
            // innermost control.
            wxWindow* focused = wxWindow::FindFocus();
            ui->onFocusChanged(nullptr, focused ? focused : event.GetWindow());
        }
    });
}

// Needs buildEditor to have run and the page to exist. A host that supplies no tree is a normal
// case: the editor then works without one.
void UserWizardUI::attachHierarchy()
{
    IUserWizardHost* host = userWizardHost();
    if (!editorRow_ || !panel_ || !host)
        return;
    hierarchy_ = host->makeWizardHierarchy(window_, *panel_);
    wxWindow* tree = hierarchy_ ? hierarchy_->window() : nullptr;
    if (!tree) {
        // Dropping a hierarchy that has no window keeps the rule that a non-null hierarchy_ has
        // been placed in the row and connected.
        hierarchy_.reset();
        return;
    }
    tree->SetMinSize(gw::scaleByDpi(window_, 250, -1));
    editorRow_->Insert(0, tree, 0, wxEXPAND);
    hierarchy_->changed.connect(this, [this] { onHierarchyChanged(); });
    window_->Layout();
}

void UserWizardUI::refreshHierarchy()
{
    // While a change that came from the tree is being handled, no refresh is sent back to it;
    // otherwise the two would keep triggering each other.
    if (hierarchy_ && !syncingHierarchy_)
        hierarchy_->refreshLater();
}

void UserWizardUI::onHierarchyChanged()
{
    if (syncingHierarchy_ || !panel_ || closing_)
        return;
    const bool was = syncingHierarchy_;
    syncingHierarchy_ = true;
    panel_->Refresh();
    updateButtons();
    syncingHierarchy_ = was;
}

wxWindow* UserWizardUI::tool(const std::string& id) const
{
    for (const auto& [name, window] : tools_)
        if (name == id)
            return window;
    return nullptr;
}

bool UserWizardUI::editScript()
{
    IWorkPageScript* runner = panel_ ? panel_->scriptRunner() : nullptr;
    return runner && runner->openEditor();
}

void UserWizardUI::fillAddViewMenu(gw::MenuPopup& menu)
{
    if (panel_)
        addAddViewMenuItems(*panel_, menu);
}

void UserWizardUI::fillPageMenu(gw::MenuPopup& menu, wxContextMenuEvent* event)
{
    // The event is null when the menu comes from the toolbar button, and is the right-click event
    // otherwise. In run mode the menu is left empty.
    if (panel_ && mode_ == UserWizardMode::EditInDialog)
        panel_->showContextMenu(menu, MenuStyle::Full, event);
}

// Climbs from a window to the docked view containing it and returns that view's component, writing
// the view's own window to `view` if asked. The climb ends with null at the page itself or at a
// top-level window, so a control in a separate dialog never counts as part of a view. A null
// window also gives null, which lets callers pass focusedView() directly.
DockComponent* UserWizardUI::placedViewOf(wxWindow* window, wxWindow** view) const
{
    PlacedDockArea* placed = panel_ ? panel_->area() : nullptr;
    if (!placed)
        return nullptr;
    for (wxWindow* at = window; at && at != panel_; at = at->GetParent()) {
        if (at->IsTopLevel())
            return nullptr;
        // The docked window whose tab shows this window: the view.
        if (DockComponent* component = placed->findByWindow(at)) {
            if (view)
                *view = at;
            return component;
        }
    }
    return nullptr;
}

wxWindow* UserWizardUI::focusedView() const
{
    wxWindow* view = focusedView_.get();
    // A view closed since is no longer the focused one.
    return view && placedViewOf(view) ? view : nullptr;
}

void UserWizardUI::onFocusChanged(wxWindow* /*previous*/, wxWindow* focused)
{
    if (!created_ || closing_ || !panel_ || mode_ != UserWizardMode::EditInDialog)
        return;
    wxWindow* view = nullptr;
    // Focus that lands outside the views, such as in the property form, leaves focusedView_ as it
    // was. The form can thus take the focus without losing the view it is editing.
    if (DockComponent* component = placedViewOf(focused, &view)) {
        // Focusing a view outside the selection clears the selection, while focusing one that is
        // part of it keeps a multiple selection intact.
        if (!component->isSelected())
            if (PlacedDockArea* placed = panel_->area())
                placed->deselectAll();
        if (view != focusedView_.get()) {
            focusedView_ = view;
            updatePropertyModelLater();
        }
    }
    const korr::GuardedPtr<UserWizardUI> guard(this);
    // The buttons are updated from a posted message, once the focus change has finished. The UI
    // may be gone when the message is delivered, so it too goes through the guard.
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([guard] {
        if (UserWizardUI* ui = guard.get())
            ui->updateButtons();
    }));
}

void UserWizardUI::applyCanvasSize()
{
    if (!canvas_ || !canvasFrame_)
        return;
    // The fields are brought in line with the stored size, which may have changed by other means
    // than typing. Writing only a differing value leaves a field alone while the user is working
    // in it.
    if (widthEdit_ && widthEdit_->GetValue() != widthDp_)
        widthEdit_->SetValue(widthDp_);
    if (heightEdit_ && heightEdit_->GetValue() != heightDp_)
        heightEdit_->SetValue(heightDp_);
    // The page's size is given at 96 DPI: it grows with the display's scale
    // as the text and the buttons on it do.
    const int margin = gw::scaleByDpiValue(canvasFrame_, kCanvasMarginDp);
    const wxSize size = gw::scaleByDpi(canvasFrame_, widthDp_, heightDp_);
    canvas_->SetSize(margin, margin, size.x, size.y);
    canvas_->Layout();
    // The margin is counted on both sides so that the page can be scrolled clear of every edge: a
    // page 1000 pixels wide with a margin of 20 gives a virtual width of 1040. The cast relies on
    // buildEditor having put a wxScrolledWindow in canvasFrame_.
    static_cast<wxScrolledWindow*>(canvasFrame_)
        ->SetVirtualSize(size.x + 2 * margin, size.y + 2 * margin);
}

std::vector<String> UserWizardUI::stepChoices() const
{
    // The leading blank entry shifts the steps by one. fillStepChooser and the chooser's event
    // handler both depend on that offset, so the three must change together.
    std::vector<String> entries{String()};
    for (const UserWizardStep& step : wizard_->steps.items())
        entries.push_back(String(L"%0 (%1)").arg(step.title).arg(String::fromUtf8(step.script_id)));
    return entries;
}

void UserWizardUI::fillStepChooser()
{
    if (!stepChooser_)
        return;
    stepChooser_->Clear();
    for (const String& entry : stepChoices())
        stepChooser_->Append(entry);
    const bool any = wizard_->steps.count() > 0;
    stepChooser_->Enable(any);
    const UserWizardStep* step = currentWizardStep();
    int entry = 0;
    // The current step is matched by uuid and not by title or script id, which the user can edit.
    // Row 1 of the steps selects entry 2; with no current step the blank entry 0 stays selected.
    for (int row = 0; step && row < wizard_->steps.count(); ++row)
        if (wizard_->steps.at(row).uuid == step->uuid)
            entry = row + 1;
    stepChooser_->SetSelection(entry);
}

String UserWizardUI::windowTitle() const
{
    // A wizard titled "Setup" with the id "first" gives "Editing Wizard: Setup (first)", and " *"
    // is appended while there are unsaved changes. In run mode the title stands alone.
    String title = mode_ == UserWizardMode::EditInDialog
                       ? String(korr::translate("Editing Wizard: %0 (%1)"))
                             .arg(wizard_->title)
                             .arg(String::fromUtf8(wizard_->script_id))
                       : wizard_->title;
    if (modified_)
        title += String(L" *");
    return title;
}

void UserWizardUI::updateTitle()
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window_))
        top->SetTitle(windowTitle());
}

// The one place that reacts to a change of the layout, filtered in stages. The tree is refreshed
// even while loading or changing step, but those do not count as edits. Restoring a snapshot does
// mark the layout as modified, yet it records no undo command, since undo would otherwise add to
// its own history.
void UserWizardUI::layoutChanged()
{
    if (closing_ || !panel_)
        return;
    refreshHierarchy();
    if (loading_ || navigating_)
        return;
    modified_ = true;
    if (UserWizardModel* model = UserWizardModel::instance())
        model->wizardLayoutChanged.emit();
    updateTitle();
    if (!restoring_ && mode_ == UserWizardMode::EditInDialog)
        addUndoCommandLater();
}

void UserWizardUI::save()
{
    if (!panel_)
        return;
    // The layout goes into the wizard before the host is asked to save, and modified_ is cleared
    // before updateTitle, which reads it to decide on the asterisk.
    wizard_->storeLayout(*this);
    modified_ = false;
    if (IUserWizardHost* host = userWizardHost())
        (void)host->saveWizardLayout();
    updateTitle();
}

void UserWizardUI::exportWizard()
{
    if (!panel_)
        return;
    try {
        String path;
        // When chooseExportPath is set it replaces the file dialog entirely; an empty path from it
        // means that nothing is exported.
        if (chooseExportPath) {
            path = chooseExportPath();
        } else {
            IUserWizardHost* host = userWizardHost();
            // The last folder can be remembered only if the host's settings are a korr::Settings.
            // Otherwise the dialog opens with an empty folder and the choice of folder is not
            // stored.
            auto* settings = host ? dynamic_cast<korr::Settings*>(&host->wizardSettings()) : nullptr;
            const String kind(L"wizards");
            gw::FileDialog dialog(window_, String(korr::translate("Export Wizard")),
                                  settings ? settings->getLastFolder(kind) : String(), exportPath_,
                                  UserWizard::fileFilter(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            dialog.SetName("filedlg");
            if (dialog.ShowModal() != wxID_OK)
                return;
            path = String(dialog.GetPath());
            if (settings)
                settings->setLastFolder(kind, String(wxFileName(path).GetPath()));
        }
        if (path.empty())
            return;
        // Kept so that the next export proposes the same file.
        exportPath_ = path;
        (void)wizard_->exportTo(window_, path, *this);
        // Reached only if the export raised nothing, so a failed export leaves the modified mark
        // in place.
        save();
    } catch (const korr::Exception& error) {
        showException(window_, error.message());
    } catch (const std::exception& error) {
        showException(window_, String::fromUtf8(error.what()));
    }
}

void UserWizardUI::configure()
{
    if (!panel_)
        return;
    UserWizardConfigDialog dialog(window_, String(korr::translate("Wizard Properties")));
    dialog.loadFrom(*wizard_);
    if (dialog.ShowModal() != korr::dialogAnswerId(korr::DialogAnswer::Ok))
        return;
    dialog.applyTo(*wizard_);
    // Remembered before syncPages, because the dialog may have added, removed or reordered steps.
    // The pages, the strip and the chooser are then rebuilt from the new step list before the step
    // is shown again.
    const std::string current = currentStepId();
    panel_->syncPages();
    rebuildStrip();
    fillStepChooser();
    (void)gotoStep(current);
    if (UserWizardModel* model = UserWizardModel::instance())
        model->emitReset();
    layoutChanged();
}

void UserWizardUI::undo()
{
    if (!panel_ || !history_.canUndo())
        return;
    history_.undo();
    updateButtons();
}

void UserWizardUI::redo()
{
    if (!panel_ || !history_.canRedo())
        return;
    history_.redo();
    updateButtons();
}

void UserWizardUI::deleteSelected()
{
    PlacedDockArea* placed = panel_ ? panel_->area() : nullptr;
    if (!placed)
        return;
    // The selection takes precedence. Only when it is empty is the focused view removed, so one
    // press never deletes both.
    if (!placed->selection().empty()) {
        panel_->closeSelection();
        return;
    }
    if (DockComponent* component = placedViewOf(focusedView())) {
        // Cleared before the component is removed so that focusedView_ does not refer to a view
        // being torn down; the property form then follows through the delayed update.
        focusedView_ = nullptr;
        placed->removeComponent(component);
        updatePropertyModelLater();
    }
}

bool UserWizardUI::addView(const char* operation)
{
    return panel_ && runAddView(*panel_, operation);
}

// Puts a snapshot back by reading it into a separate wizard and assigning its contents to the one
// in use, so wizard_ remains the same object for everyone who holds it. Returns false without
// touching anything when there is no page, no snapshot, or the snapshot cannot be read.
bool UserWizardUI::restoreState(const UserWizardUndoStatePtr& state)
{
    if (!panel_ || !state)
        return false;
    // Read whole before anything is torn down: a snapshot that does not read
    // leaves the page and the current state as they are.
    std::shared_ptr<UserWizard> read;
    try {
        read = state->read();
    } catch (const korr::Exception& error) {
        showException(window_, error.message());
        return false;
    } catch (const std::exception& error) {
        showException(window_, String::fromUtf8(error.what()));
        return false;
    }
    const bool was = restoring_;
    // Stays set through the whole rebuild so that the layout changes it causes are not recorded by
    // layoutChanged as new undo commands.
    restoring_ = true;
    {
        // Holds back repainting until the end of this block, so the emptied page and the
        // intermediate states are not drawn.
        wxWindowUpdateLocker frozen(window_);
        *wizard_ = *read;
        // The old views go before the stored layout is applied, since that layout would otherwise
        // be added to what is already on the page.
        if (PlacedDockArea* placed = panel_->area())
            placed->removeAll();
        applyStoredLayout();
        panel_->syncPages();
        rebuildStrip();
        fillStepChooser();
        // The snapshot also records which step was showing, so undo returns to the page where the
        // change was made; an empty id means no step.
        if (!state->pageId.empty())
            (void)gotoStep(state->pageId);
        else
            (void)gotoStep(std::string());
        currentState_ = state;
    }
    restoring_ = was;
    // Undo to the opening state still differs from what was saved.
    modified_ = true;
    updateTitle();
    updateButtons();
    return true;
}

} // namespace txcore
