#pragma once
// korr::UserLogMapDialog: creates a user log map or edits one, as the rows
// of a property grid over the log map itself (no copy is kept: every change
// is the object's at once).
//
// Creating ("Create Log Map", OK and Cancel): made without an object, bound
// to a session, run modally. With a definition it makes one new UserLogMap
// ("LogMap n", the definition's first map, the log map's defaults) and owns
// it until OK hands it to the session's model manager; Cancel, closing or a
// definition change that leaves no definition delete it.
//
// Editing ("Edit Log Map", OK only): modeless over an existing user log map,
// at most one dialog per object (findForLogMap); it closes itself when the
// object leaves the model manager or when it is bound to another session.
//
// OK checks, in order, and shows the first failure in a warning box, the
// dialog staying open: no log map ("No ECU definition file loaded."), a base
// map or logged value that names no object of the definition, an empty name,
// a name that one of the definition's own log maps has (letter case ignored,
// alternative names too; user log maps are not compared). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Dialog.h"

#include <cstdint>
#include <memory>

namespace korr {
template <class E>
class EnumRegistry;
}

namespace vellora {
class MetaObject;
enum class LogMapFilterType : std::int32_t;
// The filter types' texts, 0 "Proportional" and 1 "Bell Shaped", for the
// "Filter Type" row (its combo box lists them by text).
void registerEnum(korr::EnumRegistry<LogMapFilterType>& registry);
} // namespace vellora

namespace korr {

class ISession;
class ModelManager;
class PropertyModel;
class UserLogMap;

namespace gui::wx {
class PropertyGrid;
}

class UserLogMapDialog : public gui::wx::Dialog
{
public:
    // `existing` null: the creating dialog.
    explicit UserLogMapDialog(wxWindow* parent, UserLogMap* existing = nullptr);
    ~UserLogMapDialog() override;

    // The dialog open on the log map, or null.
    static UserLogMapDialog* findForLogMap(const UserLogMap* logMap);

    // Binds the dialog to the session (null: none) and rebuilds its rows;
    // an editing dialog rebound to another session closes instead.
    void setSession(ISession* session);
    ISession* session() const { return session_; }
    // The rows anew for the session's definition (empty without one).
    void rebuild();
    // The checks of OK; the first failure's text, empty when all pass.
    String validationError();
    // OK: checks, hands a new log map over, ends the dialog.
    void onOk();

    bool isCreating() const { return creating_; }
    // The log map the rows show, or null.
    UserLogMap* editedLogMap() const;
    // The new log map while the dialog owns it, else null.
    UserLogMap* ownedLogMap() const { return owned_.get(); }
    PropertyModel& properties() const { return *properties_; }
    gui::wx::PropertyGrid* grid() const { return grid_; }
    wxWindow* okButton() const { return ok_; }
    // Null when editing.
    wxWindow* cancelButton() const { return cancel_; }

private:
    void buildProperties(UserLogMap& logMap);
    void onObjectRemoved(vellora::MetaObject* object);
    void closeEditor();
    void disconnectSession();
    // The bound session while its model manager lives, else null.
    ISession* liveSession() const { return manager_ ? session_ : nullptr; }

    bool creating_;
    GuardedPtr<UserLogMap> existing_;
    std::unique_ptr<UserLogMap> owned_;
    GuardedPtr<UserLogMap> edited_;
    ISession* session_ = nullptr;
    GuardedPtr<ModelManager> manager_;
    std::unique_ptr<PropertyModel> properties_;
    gui::wx::PropertyGrid* grid_ = nullptr;
    wxWindow* ok_ = nullptr;
    wxWindow* cancel_ = nullptr;
    SignalConnectionTemporary definitionConnection_;
    SignalConnectionTemporary removedConnection_;
    bool closing_ = false;
};

} // namespace korr
