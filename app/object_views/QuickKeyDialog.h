#pragma once
// QuickKeyDialog: the base of the small modal pickers that list a group of
// keyboard actions with their key bindings. The user picks an action with
// the mouse (a row activated) or the keyboard (Enter on the selected row, or
// the action's own key); the dialog closes and the chosen action runs once the modal loop has
// ended. The dialog draws its own rows: it is the grid's cell renderer, the
// label at the left and the key binding right-aligned in the same cell.
//
// The entries are QuickKeyActions: an action picked in the dialog is
// triggered in the dialog's context (triggerIn), which by default stores the
// action as the pending one and closes the dialog with OK; ShowModal then
// triggers it as an ordinary action. An action whose triggerIn stores
// nothing runs nothing. Derived dialogs fill the list (setEntries, or
// addKey and addCheckedKey one entry at a time) and call fitToContents. The
// dialog matches typed keys against its entries itself (onCharHook): their
// shortcuts never enter an accelerator table, so adding one needs no refresh
// of the action handler. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/Model.h"
#include "gui/grids/BasicGridCellRenderer.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Dialog.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr::gui::wx {
class ModelGridAuto;
} // namespace korr::gui::wx

namespace korr {

class QuickKeyDialog;

class QuickKeyAction : public gui::wx::Action, public GuardedObject
{
public:
    // What picking the action in the dialog does: stores it as the
    // dialog's pending action and closes the dialog with OK.
    virtual void triggerIn(QuickKeyDialog& dialog);
};

// The entries of a quick key dialog, one column.
class QuickKeyModel : public Model
{
public:
    using Entries = std::vector<std::shared_ptr<QuickKeyAction>>;

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    // The label of the entry's action without mnemonic marks; empty out of
    // range.
    String text(const ModelIndex& index, int role) const override;

    const Entries& entries() const { return entries_; }
    // Replaces the entries and resets the model.
    void setEntries(Entries entries);
    // Null out of range.
    QuickKeyAction* actionAt(int row) const;

private:
    Entries entries_;
};

class QuickKeyDialog : public gui::wx::Dialog, public gui::wx::BasicGridCellRenderer
{
public:
    // The grid's width is at least this, and its height this much more
    // than its rows.
    static constexpr int kMinimumWidth = 200;
    static constexpr int kHeightMargin = 5;
    // Between the label and the key binding.
    static constexpr int kTextGap = 15;

    QuickKeyDialog(wxWindow* parent, const String& title);
    ~QuickKeyDialog() override;

    QuickKeyModel& model() { return model_; }
    gui::wx::ModelGridAuto* grid() const { return grid_; }
    void setEntries(QuickKeyModel::Entries entries);
    // Appends an entry with the label and the shortcut (modifiers 0 or
    // wxACCEL_SHIFT) whose pick calls `run` once the dialog has closed.
    void addKey(const String& label, int keyCode, int modifiers, std::function<void()> run);
    // The same for a tool that answers a flag (which is ignored); no
    // modifiers.
    void addCheckedKey(const String& label, int keyCode, std::function<bool()> run);

    // activateRow for the first selected row; nothing without one.
    void activateCurrent();
    // Triggers the entry's action in the dialog's context.
    void activateRow(const ModelIndex& index);
    // The grid's minimum and client size from the entries, then the dialog
    // fitted around it.
    void fitToContents();
    // The width fitToContents gives for label and key texts of these widths.
    static int contentWidth(const std::vector<std::pair<int, int>>& textWidths);

    // Stores the action to run once the modal loop has ended and closes
    // the dialog with OK.
    void setPending(QuickKeyAction* action);
    QuickKeyAction* pending() const { return pending_.get(); }

    // Clears the pending action, runs the modal loop (through the modal
    // runner), then triggers and clears an action left pending.
    int ShowModal() override;

    // Escape rejects, Enter picks the selected row; a key that is an
    // entry's shortcut picks that entry; every other key goes on.
    void onCharHook(wxKeyEvent& event) override;
    // Picks the first enabled entry whose shortcut the key event is; false
    // when there is none.
    bool activateShortcut(const wxKeyEvent& event);
    // The label at the left, the key binding right-aligned.
    void draw(ui::GridCellRenderInfo& context) override;

private:
    QuickKeyModel model_;
    gui::wx::ModelGridAuto* grid_ = nullptr;
    GuardedPtr<QuickKeyAction> pending_;
};

} // namespace korr
