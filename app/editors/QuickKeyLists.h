#pragma once
// The quick key lists the main frame's Tools menu opens for the focused
// view (M, O and S): each fills a QuickKeyDialog with the tools of that view
// that fit its kind and runs the chosen one on the view after the list has
// closed. A list whose view offers none of its tools stays empty; the frame
// shows only lists with at least one entry.
//
// - QuickKeysMaths ("Maths Quick Keys"), for a calibration object view:
//   Absolute Change (A), Percent Change (P), Function (F), Smooth (S),
//   Sparse Fill (L), Interpolate (I), Interpolate Rows (X), Interpolate
//   Cols (Y) and Copy Fill (C), which opens the copy fill list for the same
//   view.
// - QuickKeysOptions ("Option Quick Keys"): Reset Trails (R), Toggle Trails
//   (T) and Configure Trails (Shift+T) for a view with trails; Toggle Fill
//   (F) for the 3D map graph.
// - QuickKeysSelection ("Selection Quick Keys"), for a calibration object
//   view: Select Row (R) and Select Column (C) when its object has more than
//   one row and more than one column, then Select All (A) and Select None
//   (N).
//
// The view may go while the list is open (its page closed by a script): a
// tool of a view that has gone does nothing. Main thread only.
#include "app/object_views/QuickKeyDialog.h"

namespace txcore {
class AppView;
}

namespace korr {

class QuickKeysMaths : public QuickKeyDialog
{
public:
    QuickKeysMaths(wxWindow* parent, txcore::AppView* view);
};

class QuickKeysOptions : public QuickKeyDialog
{
public:
    QuickKeysOptions(wxWindow* parent, txcore::AppView* view);
};

class QuickKeysSelection : public QuickKeyDialog
{
public:
    QuickKeysSelection(wxWindow* parent, txcore::AppView* view);
};

// Builds the list for the view, shows it modally when it has an entry and
// answers whether it was shown; nothing without a view.
template <class List>
bool runQuickKeys(wxWindow* parent, txcore::AppView* view)
{
    if (!view)
        return false;
    List list(parent, view);
    if (list.model().rowCount() == 0)
        return false;
    list.ShowModal();
    return true;
}

} // namespace korr
