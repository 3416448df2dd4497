#pragma once
// Which command of the main frame's command table (by help id) reaches which
// command handler of the current view. The command table binds each entry
// once at start-up; the six set-state, six select-state and six colour-mode
// commands share one handler each and differ in the value they pass.
// onSpareCommand has no command. Main thread only (the table is constant).
#include "app/views/AppView.h"

#include <span>

namespace txcore {

struct ViewCommandEntry
{
    enum class Kind
    {
        Plain,
        State,
        Colour,
    };

    const char* helpId;
    Kind kind;
    AppView::Handler handler;
    AppView::StateHandler stateHandler;
    AppView::ColourHandler colourHandler;
    // The state or colour mode passed (as its number) for the two valued
    // kinds.
    int value;
};

// In the order of the handlers.
std::span<const ViewCommandEntry> viewCommandTable();

// The entry of a help id, or null.
const ViewCommandEntry* findViewCommand(std::string_view helpId);

// Runs the entry's handler of the view with the entry's value; its answer is
// stored in args.handled and returned.
bool runViewCommand(const ViewCommandEntry& entry, AppView& view, bool checked,
                    AppView::ActionEventArgs& args);

// The main frame's edit and navigation commands, run on `view` (the current
// view): "actions/selectAll", "actions/selectNone", "actions/selectRow",
// "actions/selectColumn", "actions/editCut", "actions/editCopy",
// "actions/editPaste" and "actions/editDelete" call the view's operation of
// that name (the row, column and delete ones store their answer in
// args.handled); "actions/nextObject" and "actions/prevObject" call
// changeObject (+1 or -1) and "actions/switchGraphGrid" switchGraphGrid when
// the view can, and only while a work page is open. Nothing without a view
// or for another help id. Returns whether an operation of the view ran.
bool runViewEditCommand(std::string_view helpId, AppView* view, bool workPageOpen,
                        AppView::ActionEventArgs& args);

} // namespace txcore
