#pragma once
// UndoHistoryPanel: the application's command history as a list of states,
// "Original State" first, then one row per recorded command, the current
// state selected. Selecting a row moves the history to that state (the
// first selected row when there are several); the history's own moves
// (Undo, Redo, new commands) move the selection. The panel keeps no copy of
// the history: its grid shows the history model itself.
//
// The jump runs inside a batch of the session's calibration, so the changes
// it makes are announced together when it ends. A jump while an undo macro
// is open raises korr::Exception "Undo Macro not closed: %1" out of the
// event handler and leaves the position as it was.
//
// The panel is made through the view registry by the name
// "UndoHistoryPanel"; registerUndoHistoryPanel enters it with the source of
// the history (the main frame's). Several panels may show the same history.
//
// Main thread only.
#include "app/views/AppViewPanel.h"

#include <functional>

namespace korr {
class CommandHistory;
class ModelSelection;
namespace gui::wx {
class ModelGrid;
}
} // namespace korr

namespace txcore {

class UndoHistoryPanel : public AppViewPanel
{
public:
    UndoHistoryPanel(wxWindow* parent, korr::CommandHistory& history);
    ~UndoHistoryPanel() override;

    // The common view archive only; the panel stores nothing of its own and
    // shows no objects.
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override {}
    void setPageBackground(const wxColour& colour) override {}

    korr::gui::wx::ModelGrid* grid() const { return grid_; }
    korr::CommandHistory& history() const { return history_; }

    // Moves the history to the first selected row; nothing for an empty
    // selection.
    void onRowSelected(const korr::ModelSelection& selection);

private:
    korr::CommandHistory& history_;
    korr::gui::wx::ModelGrid* grid_;
};

// The history a new panel shows; null: no panel is made.
using UndoHistorySource = std::function<korr::CommandHistory*()>;

// Enters "UndoHistoryPanel" in the view registry; every call of its maker
// makes a new panel on the source's history.
void registerUndoHistoryPanel(UndoHistorySource source);

} // namespace txcore
