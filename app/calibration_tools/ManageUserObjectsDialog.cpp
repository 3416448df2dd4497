/*
 * Shows the model manager's user list in a grid through a filtering proxy and turns button presses
 * and in-place edits into changes on that manager. The grid's rows travel as root indexes to
 * objectAt, which the selection, the current row and the name editor share to find their object.
 * setSession supplies the manager; until it has run there is nothing to list, edit or delete. The
 * manager is held by a guarded pointer, so each use checks it again. A rename or a delete ends by
 * refreshing the proxy first and then the grid that reads it.
 */
#include "app/calibration_tools/ManageUserObjectsDialog.h"

#include "app/calibration_tools/EditMetaObjectVisitor.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/help/HelpIdRegistry.h"
#include "core/foundation/base/Exception.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace korr {

namespace {

String managerText(const char* text)
{
    return translate(String(text));
}

} // namespace

ManageUserObjectsDialog::ManageUserObjectsDialog(wxWindow* parent, Actions actions)
    : gui::wx::Dialog(parent, managerText("Manage User Objects"),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, wxID_ANY,
                      wxString("ManageUserObjectsDialog")),
      actions_(std::move(actions)), proxy_(new ModelProxyHide)
{
    // The filter is in place before a source model arrives, so the none row is hidden from the
    // first fill on.
    proxy_->setFilter(&ManageUserObjectsDialog::isHiddenRow);
    list_ = new gui::wx::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    list_->setModel(proxy_.get());
    // The dialog itself makes the grid's editors, so the grid holds a pointer back to it that the
    // destructor has to clear.
    list_->setEditorFactory(this);
    addFunction_ = new wxButton(this, wxID_ANY, managerText("Add Function"));
    addLogMap_ = new wxButton(this, wxID_ANY, managerText("Add Log Map"));
    edit_ = new wxButton(this, wxID_ANY, managerText("Edit"));
    delete_ = new wxButton(this, wxID_ANY, managerText("Delete"));
    // OK gets no handler here; its standard id leaves the closing to the dialog's own handling.
    ok_ = new wxButton(this, wxID_OK, managerText("&Ok"));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(list_, 1, wxEXPAND | wxRIGHT, 5);
    auto* side = new wxBoxSizer(wxVERTICAL);
    for (wxButton* button : {addFunction_, addLogMap_, edit_, delete_}) {
        side->Add(button, 0, wxEXPAND | wxBOTTOM, 5);
    }
    body->Add(side, 0, wxEXPAND);
    sizer->Add(body, 1, wxEXPAND | wxALL, 5);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer(1);
    bottom->Add(ok_, 0);
    sizer->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(sizer);

    const auto& ids = helpIdRegistry.ManageUserObjectsDialog;
    AssignHelpId(*ids.objects, list_);
    AssignHelpId(*ids.addFunctionButton, addFunction_);
    AssignHelpId(*ids.addLogMapButton, addLogMap_);
    AssignHelpId(*ids.editButton, edit_);
    AssignHelpId(*ids.deleteButton, delete_);
    AssignHelpId(*ids.okButton, ok_);

    // The action is tested at each press because calling an empty std::function throws.
    addFunction_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (actions_.addFunction)
            actions_.addFunction();
    });
    addLogMap_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (actions_.addLogMap)
            actions_.addLogMap();
    });
    edit_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onEdit(); });
    delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onDelete(); });
    // A modeless window has no caller waiting to delete it, so closing has to destroy it.
    destroyOnClose = true;

    SetSize(gui::wx::scaleByDpi(this, 300, 350));
    CentreOnParent(wxBOTH);
}

// The grid is a child window and goes only in the base class destructor, after this class's
// members. It is therefore cut off from the factory and the proxy here, and the proxy from the
// manager's list, which can live longer than the dialog.
ManageUserObjectsDialog::~ManageUserObjectsDialog()
{
    list_->setEditorFactory(nullptr);
    list_->detachModel();
    proxy_->setSourceModel(nullptr);
}

// Both conditions are needed. A list with a none row and three objects has rows 0 to 3 and shows 1
// to 3, while a list without one shows its row 0. A model of another type fails the cast and hides
// nothing.
bool ManageUserObjectsDialog::isHiddenRow(const Model& model, int row)
{
    const auto* list = dynamic_cast<const AbstractMetaObjectListModel*>(&model);
    return row == 0 && list && list->hasNoneRow();
}

// A null session is valid: the manager becomes null, the proxy loses its source and the grid
// empties.
void ManageUserObjectsDialog::setSession(ISession* session)
{
    session_ = session;
    manager_ = session_ ? session_->modelManager() : nullptr;
    ModelManager* manager = manager_.get();
    proxy_->setSourceModel(manager ? manager->userModel() : nullptr);
    proxy_->refresh();
    list_->refresh();
}

// Expects an index of the "User" list, not of the proxy. With the none row hidden the first
// visible row is root row 1, so an unmapped index would name the wrong object.
vellora::MetaObject* ManageUserObjectsDialog::objectAt(const ModelIndex& rootIndex) const
{
    ModelManager* manager = manager_.get();
    MetaObjectListModel* users = manager ? manager->userModel() : nullptr;
    return users ? users->objectForRow(rootIndex) : nullptr;
}

// Indexes that resolve to the same object count once and those without an object are dropped, so
// A, A, B gives A, B. The linear search keeps the selection order.
std::vector<vellora::MetaObject*> ManageUserObjectsDialog::selectedObjects() const
{
    std::vector<vellora::MetaObject*> objects;
    for (const ModelIndex& index : list_->rootSelection())
        if (vellora::MetaObject* object = objectAt(index))
            if (std::find(objects.begin(), objects.end(), object) == objects.end())
                objects.push_back(object);
    return objects;
}

vellora::MetaObject* ManageUserObjectsDialog::currentObject() const
{
    const ModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return nullptr;
    // The current index belongs to the proxy and is mapped to the root list first, as objectAt
    // requires.
    return objectAt(proxy_->mapToRoot(current));
}

void ManageUserObjectsDialog::onEdit()
{
    if (!manager_)
        return;
    // The current row wins over the selection; the first selected object is used only when no
    // current row has an object.
    vellora::MetaObject* object = currentObject();
    if (!object) {
        const std::vector<vellora::MetaObject*> selected = selectedObjects();
        object = selected.empty() ? nullptr : selected.front();
    }
    if (!object)
        return;
    EditMetaObjectVisitor visitor;
    object->accept(visitor);
}

void ManageUserObjectsDialog::onDelete()
{
    ModelManager* manager = manager_.get();
    if (!manager)
        return;
    const std::vector<vellora::MetaObject*> selected = selectedObjects();
    if (selected.empty())
        return;
    // Only an explicit Yes goes on; any other answer leaves the objects alone.
    if (gui::wx::AppMessageBox(managerText("Are you sure you want to delete the selected object(s)? "
                                  "This canot be undone."),
                               wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
        return;
    // Every model first: the rows shift while objects go, and removing one
    // may take another with it.
    std::vector<GuardedPtr<IMetaObjectModel>> models;
    for (vellora::MetaObject* object : selected)
        if (IMetaObjectModel* model = manager->modelFor(object))
            models.emplace_back(model);
    // The guard reads null once a model is destroyed. If removing A took B with it, B's turn is
    // skipped instead of using a dangling pointer.
    for (const GuardedPtr<IMetaObjectModel>& model : models)
        if (IMetaObjectModel* alive = model.get())
            manager->removeUserModel(alive);
    proxy_->refresh();
    list_->refresh();
}

// Membership in the list is checked before the name is set, so an edit that finishes after its
// object was removed from the list changes nothing.
void ManageUserObjectsDialog::setObjectName(vellora::MetaObject* object, const String& text)
{
    ModelManager* manager = manager_.get();
    MetaObjectListModel* users = manager ? manager->userModel() : nullptr;
    if (!object || !users || users->indexOf(object) < 0)
        return;
    try {
        object->setName(text);
    } catch (const Exception& e) {
        // The function object keeps its name.
        gui::wx::showError(String(e.what()), wxOK, this);
    }
    // Runs after a refused name too, so that the grid shows the name the object kept.
    proxy_->refresh();
    list_->refresh();
}

wxWindow* ManageUserObjectsDialog::createEditor(wxWindow* parent, Model& model,
                                                const ModelIndex& index,
                                                const ui::ModelEditorStyle&, ModelEditorHost*)
{
    // The index comes from the model the grid shows; a row without an object gets no editor.
    vellora::MetaObject* object = objectAt(model.mapToRoot(index));
    if (!object)
        return nullptr;
    auto* edit = new gui::wx::TextEdit(parent, object->name(), wxBORDER_NONE);
    // The editor's signal can fire after the dialog or the object has gone, so the handler holds
    // both by guarded pointers and renames only while both live.
    const GuardedPtr<ManageUserObjectsDialog> self(this);
    const GuardedPtr<vellora::MetaObject> held(object);
    // The committed text renames the object, then the editor closes (the
    // grid hears of it and ends the edit).
    edit->editingFinished.connect(edit, [edit, self, held](const String& text) {
        // Copied because the rename refreshes the grid, and the referenced text might not outlive
        // that.
        const String name = text;
        if (self && held)
            self->setObjectName(held.get(), name);
        edit->Close(false);
    });
    edit->Bind(wxEVT_CLOSE_WINDOW, [edit](wxCloseEvent&) {
        // Committing runs the rename and the refresh, which may destroy the editor, so it is
        // checked before it is touched again.
        const GuardedPtr<gui::wx::TextEdit> alive(edit);
        edit->commit();
        if (!alive)
            return;
        // Disconnected before hiding, so that a loss of focus caused by it cannot rename a second
        // time.
        edit->editingFinished.disconnect(edit);
        edit->Hide();
        const wxWeakRef<wxWindow> target(edit);
        // The editor is still inside its own close event, so its destruction waits for the event
        // loop. The weak reference covers the case that its parent destroys it first.
        edit->CallAfter([target] {
            if (target)
                target->Destroy();
        });
    });
    edit->SelectAll();
    return edit;
}

} // namespace korr
