#pragma once
// korr::ManageUserObjectsDialog: the session's user objects (function
// objects and user log maps) in one modeless window ("Manage User
// Objects"), over the model manager's "User" list itself, so every change
// shows at once here and in every other list of user objects. The list
// hides the "User" list's leading none row and shows the objects by name in
// the order they were added; a name is renamed in place (the object's own
// rename: a function object refuses an empty name and one another function
// object has, which is shown as an error with the name kept).
//
// Buttons: "Add Function" and "Add Log Map" run the frame's creating
// dialogs (the actions handed in), "Edit" opens the current row's object's
// editor (EditMetaObjectVisitor), "Delete" asks, then removes every
// selected object through the model manager (the models are collected
// first, and one that went meanwhile is skipped), OK closes. Without a
// session the list is empty and Edit and Delete do nothing. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/ModelEditorFactory.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>

class wxButton;

namespace vellora {
class MetaObject;
}

namespace korr {

class ISession;
class Model;
class ModelManager;
class ModelProxyHide;

namespace gui::wx {
class ModelGridAuto;
}

class ManageUserObjectsDialog : public gui::wx::Dialog, public ui::ModelEditorFactory
{
public:
    // What the add buttons run (the frame's creating dialogs); missing ones
    // do nothing.
    struct Actions
    {
        std::function<void()> addFunction;
        std::function<void()> addLogMap;
    };

    ManageUserObjectsDialog(wxWindow* parent, Actions actions = {});
    ~ManageUserObjectsDialog() override;

    void setSession(ISession* session);
    ISession* session() const { return session_; }

    // Whether the proxy hides the source's row: row 0 of a list that leads
    // with its none row.
    static bool isHiddenRow(const Model& model, int row);

    void onEdit();
    void onDelete();
    // Renames the object when it is still one of the "User" list's.
    void setObjectName(vellora::MetaObject* object, const String& text);

    // The objects of the selected rows, in selection order.
    std::vector<vellora::MetaObject*> selectedObjects() const;
    vellora::MetaObject* currentObject() const;

    gui::wx::ModelGridAuto* list() const { return list_; }
    ModelProxyHide& proxy() const { return *proxy_; }
    wxButton* addFunctionButton() const { return addFunction_; }
    wxButton* addLogMapButton() const { return addLogMap_; }
    wxButton* editButton() const { return edit_; }
    wxButton* deleteButton() const { return delete_; }
    wxButton* okButton() const { return ok_; }

    // ---- ui::ModelEditorFactory: the in-place name editor ----
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const ui::ModelEditorStyle& style, ModelEditorHost* host) override;

private:
    vellora::MetaObject* objectAt(const ModelIndex& rootIndex) const;

    Actions actions_;
    ISession* session_ = nullptr;
    // The session's model manager: a session that went lists nothing.
    GuardedPtr<ModelManager> manager_;
    RCPtr<ModelProxyHide> proxy_;
    gui::wx::ModelGridAuto* list_ = nullptr;
    wxButton* addFunction_ = nullptr;
    wxButton* addLogMap_ = nullptr;
    wxButton* edit_ = nullptr;
    wxButton* delete_ = nullptr;
    wxButton* ok_ = nullptr;
};

} // namespace korr
