#pragma once
// The editor of a whole map or table where one value is edited in place (a
// property, an option list): `MapOrTableEditorButton`, labelled "Edit" with
// the pencil, opens the object's grid in a modeless
// `MapOrTableEditorDialog`. A click makes the dialog when the button has
// none alive and shows it: one dialog per button, however often it is
// clicked. Closing the dialog leaves the button usable; destroying the
// button destroys a dialog still open.
//
// The dialog is titled with the object's name, resizable, and holds a
// table grid panel for a table or a map grid panel for a map over the
// session's model of the object, without the panel's tool bar; any other
// object throws korr::Exception "Invalid Object Type". Its client size is the panel's best size
// plus about 30 pixels at 96 DPI (p x 30 / 100 with p = DPI x 100 / 96) in each direction, and it
// opens centred.
//
// The main frame's shortcuts reach the dialog's grid: for each command
// below that the command table holds, the dialog carries a proxy (owned,
// destroyed with it) whose key is the command's shortcut and which runs the
// command, so that the command finds the focused grid as its view:
//   the edit commands: undo, redo, cut, copy, paste, select all, select
//   none, select row and select column;
//   the grid commands of the object views' context menu: interpolate (all,
//   rows, columns), site lock and unlock, percent and absolute change,
//   function, smooth, copy fill, sparse fill, raw values, limits, hard and
//   soft following, trail reset and configuration, reset to defaults, apply
//   corrections, select site at cursor, the six set-state and six
//   select-state commands and the six colour modes (kGridCommandIds).
// The command table is the one of the view host the button's window lies
// under; without a host the dialog has no proxies.
//
// `registerMapOrTableEditors` hands the value editor factory the maker of
// the button; the calibration editors' registration (registerGridPanels)
// calls it. The maker finds the session of the window the editor is made
// in (its view's, else the view host's) and makes no button without one.
// Main thread only.
#include "app/views/CommandId.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>
#include <wx/weakref.h>

namespace vellora {
class MetaObject;
} // namespace vellora

namespace txcore {
class Session;
} // namespace txcore

namespace korr::gui::wx {
class Action;
} // namespace korr::gui::wx

namespace korr {

class CommonGridPanel;
class MapOrTableEditorDialog;

// The commands the dialog binds, in the command table's order.
std::span<const txcore::CommandId> mapOrTableEditorCommandIds();

class DialogActionProxy;

// Gives `dialog` a proxy for each of the commands above that `command` finds
// (null: none) and an accelerator table of their shortcuts, so that the main
// frame's grid keys work in a dialog with a grid of its own. The proxies go
// before the dialog; the dialog drops its accelerator table when it goes.
std::vector<std::unique_ptr<DialogActionProxy>>
mirrorGridCommands(wxWindow& dialog,
                   const std::function<gui::wx::Action*(txcore::CommandId)>& command);

// One command of the main frame bound to a key of the dialog.
class DialogActionProxy
{
public:
    // Puts nothing on the dialog: the dialog collects the proxies' keys.
    DialogActionProxy(wxWindow& dialog, int actionId);
    ~DialogActionProxy();
    DialogActionProxy(const DialogActionProxy&) = delete;
    DialogActionProxy& operator=(const DialogActionProxy&) = delete;

    int actionId() const { return actionId_; }
    // Runs the command when it still exists and is enabled; true when it ran.
    bool run();

private:
    void onCommand(wxCommandEvent& event);

    wxWeakRef<wxWindow> dialog_;
    int actionId_;
};

class MapOrTableEditorDialog : public gui::wx::Dialog
{
public:
    // Throws korr::Exception "Invalid Object Type" for an object that is
    // neither a map nor a table.
    MapOrTableEditorDialog(wxWindow* parent, vellora::MetaObject* object, txcore::Session* session);
    ~MapOrTableEditorDialog() override;

    vellora::MetaObject* object() const { return object_.get(); }
    CommonGridPanel* gridPanel() const { return panel_; }
    const std::vector<std::unique_ptr<DialogActionProxy>>& proxies() const { return proxies_; }

private:
    void bindCommands();

    GuardedPtr<vellora::MetaObject> object_;
    CommonGridPanel* panel_ = nullptr;
    std::vector<std::unique_ptr<DialogActionProxy>> proxies_;
};

class MapOrTableEditorButton : public gui::wx::Button
{
public:
    MapOrTableEditorButton(wxWindow* parent, vellora::MetaObject* object, txcore::Session* session);
    ~MapOrTableEditorButton() override;

    vellora::MetaObject* object() const { return object_.get(); }
    txcore::Session* session() const;
    // The open dialog, or null.
    MapOrTableEditorDialog* dialog() const { return dialog_.get(); }
    // What a click does: the dialog made when none is alive, then shown.
    MapOrTableEditorDialog* openDialog();

protected:
    void onClicked(wxCommandEvent& event) override;

private:
    GuardedPtr<vellora::MetaObject> object_;
    GuardedPtr<GuardedObject> session_;
    wxWeakRef<MapOrTableEditorDialog> dialog_;
};

// The session the editors made in the window work with: the session of the
// view the window lies in, else the current session of the view host above
// it; null when neither is a txcore::Session.
txcore::Session* sessionOfWindow(wxWindow* window);

// Installs the button's maker in the value editor factory.
void registerMapOrTableEditors();

} // namespace korr
