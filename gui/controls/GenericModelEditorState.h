#pragma once
// The stored state of a GenericModelEditor as plain values, and its text: an
// XML document with the root element "ge" holding
//   "gridcols"         the column widths by position (GridColumnWidths.h),
//   "tagged_gridcols"  the widths by column tag ("total", "w"), left out
//                      when there are none,
//   "sortcol"          the sorted column (an integer element), and
//   "sortmode"         its sort mode (0 none, 1 ascending, 2 descending),
//                      both left out when nothing is sorted.
//
// The text comes from the settings file: reading checks only its form (a
// "ge" document; numbers where numbers belong). Whether a column or a width
// fits the grid is for the editor to decide when it applies the state.
// Pure functions, any thread.
#include "core/foundation/base/String.h"
#include "gui/grids/GridColumnWidths.h"

#include <map>

namespace korr::gui::wx {

struct GenericModelEditorState
{
    bool hasColumns = false;
    GridColumnWidthRecord columns;
    int taggedTotal = 0;
    std::map<int, float> tagged;
    bool hasSort = false;
    // -1: column 0 without sorting.
    int sortColumn = -1;
    int sortMode = 0;
};

// The state text; empty when writing fails.
String writeModelEditorState(const GenericModelEditorState& state);
// False, with `state` untouched, for a text that is not a state text.
bool readModelEditorState(const String& text, GenericModelEditorState& state);

} // namespace korr::gui::wx
