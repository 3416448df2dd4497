#pragma once
// korr::gui::wx::HeaderView: the column header of the model grids, with the
// sort state of its columns.
//
// Item texts follow the column titles of the model it is given (items are
// added for new columns, never removed), read again on either kind of reset
// of the model: its structural reset and its reset of the views (a change
// of every item). Sort orders are 0 none, 1 ascending and 2 descending; one
// column carries the mark at a time. When click sorting
// is on, a click on a column (any column, or only the sortable one when one
// is set) cycles its order: none goes to the column's default order (1 when
// it has none), ascending to descending (to none when the default is
// descending), descending to none. Every click emits columnClicked, every
// change of the mark sortOrderChanged and sortChanged. With "fit last column"
// the last column takes the width the others leave (at least 1 pixel).
// Resizing a column by its divider emits columnResized at every step. The
// tool tip over a column is the model's second text of that column header.
// Under a custom theme the header takes the window colours of the system
// (background and text); in the native look it keeps the platform's.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/grids/KorrWxHeaderCtrl.h"

#include <map>

namespace korr {
class Model;
enum class ModelSortMode : int;
} // namespace korr

namespace korr::gui::wx {

class HeaderView : public KorrWxHeaderCtrl, public GuardedObject
{
public:
    explicit HeaderView(wxWindow* parent);

    void setModel(Model* model);
    Model* model() const { return model_.get(); }

    // Sets the width unless a width change is running; emits columnResized
    // when it changed.
    void setColumnWidth(int column, int width);

    int sortOrder(int column) const { return sortIndicator(column); }
    // The first column with a mark, or -1.
    int sortedColumn() const;
    // Marks `column` with `order` and clears the others; emits when the
    // column's mark or the sort as a whole changes (another column losing
    // its mark). Orders other than 1 and 2 mean none; a column out of range
    // changes nothing.
    void setSortOrder(int column, int order);
    // The same with a model's sort mode.
    void setSortOrder(int column, ModelSortMode order) { setSortOrder(column, int(order)); }
    void setDefaultSortOrder(int column, int order) { defaultOrders_[column] = order; }
    int defaultSortOrder(int column) const;

    // Clicks cycle the sort only while this is on.
    void setSortable(bool on) { clickSorting_ = on ? 1 : 0; }
    bool sortable() const { return clickSorting_ == 1; }
    // -1: every column sorts on click; otherwise only this one.
    void setSortableColumn(int column) { sortableColumn_ = column; }

    void setFitLastColumn(bool on);
    bool fitLastColumn() const { return fitLastColumn_; }
    // A divider is being dragged.
    bool tracking() const { return tracking_; }
    // The last column takes the width the others leave (one column spans
    // the header). False when a columnResized slot destroyed the view.
    bool fitColumns();

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // Brings the item texts in line with the model's column titles first.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // Refresh as a slot without arguments.
    void refreshSlot() { Refresh(); }
    // Disconnects from the model, forgets it and deletes every item.
    void detachModel() { setModel(nullptr); }

    Signal<int, int> columnResized;
    Signal<int> columnClicked;
    Signal<int> columnRightClicked;
    Signal<int, int> sortOrderChanged;
    Signal<int, int> sortChanged;

private:
    void onClick(KorrWxHeaderEvent& event);
    void onRightClick(KorrWxHeaderEvent& event);
    void onViewSize(wxSizeEvent& event);
    void onBeginResize(KorrWxHeaderEvent& event);
    void onResizing(KorrWxHeaderEvent& event);
    void onEndResize(KorrWxHeaderEvent& event);
    // The tool tip of the column under the pointer: the model's second text
    // of the column header.
    void onMotion(wxMouseEvent& event);
    void onModelReset();

    GuardedPtr<Model> model_;
    // The model's structural reset and its reset of the views (a change of
    // everything, the empty selection).
    SignalConnectionTemporary modelConnection_;
    SignalConnectionTemporary modelChangeConnection_;
    bool fitLastColumn_ = false;
    bool tracking_ = false;
    int clickSorting_ = 0;
    int sortableColumn_ = -1;
    bool inWidthChange_ = false;
    std::map<int, int> defaultOrders_;
};

} // namespace korr::gui::wx
