#pragma once
// "Linked Controllers": every linked target, by name and kind, with "+"
// (an object picked, "Link Object to Controller...", then the link dialog
// for it), "-" (each selected target unlinked once, on every device),
// "Clear All" (after a warning whose default is No) and "Close". A row's
// activation opens the link dialog for its target. At most one is open:
// opening it again raises and restores that one and selects the target's
// row. Main thread only.
#include "app/controllers/ControllerModel.h"
#include "gui/widgets/Dialog.h"

class wxButton;
class wxListCtrl;
class wxListView;

namespace txcore {

class ControllerManager;
class Session;

class LinkedControllersDialog : public korr::gui::wx::Dialog
{
public:
    LinkedControllersDialog(wxWindow* parent, ControllerManager& manager);
    ~LinkedControllersDialog() override;

    // The session whose definition the picker offers.
    void setSession(Session* session);
    void refresh();
    void selectTarget(const ControllerTarget& target);
    void addLink();
    void removeSelected();
    void clearAll();

    wxListView* grid() const { return grid_; }
    wxButton* addButton() const { return add_; }
    wxButton* removeButton() const { return remove_; }
    wxButton* clearAllButton() const { return clearAll_; }

private:
    ControllerManager& manager_;
    korr::GuardedPtr<Session> session_;
    korr::SignalConnectionTemporary changed_;
    korr::SignalConnectionTemporary removed_;
    wxListView* grid_ = nullptr;
    wxButton* add_ = nullptr;
    wxButton* remove_ = nullptr;
    wxButton* clearAll_ = nullptr;
};

// A list's column widths in the form the grids keep theirs (an archive text
// with the element "cols", pixels and device-independent pixels), and back.
// The text comes from the settings file: one that does not read, or widths
// that are not sane, leave the columns as they are; entries beyond the
// list's columns are ignored.
korr::String listColumnLayoutText(wxListCtrl& list);
void applyListColumnLayout(wxListCtrl& list, const korr::String& text);

// Opens the one dialog, or raises the open one, and selects the target's row.
LinkedControllersDialog* openLinkedControllersDialog(wxWindow* parent, ControllerManager& manager,
                                                     const ControllerTarget& target);
LinkedControllersDialog* openLinkedControllersDialogInstance();

} // namespace txcore
