#pragma once
// korr::gui::wx::FoldingListView: a panel that shows an item model in a
// tree grid, as it is, sorted by its first column, folded into groups
// (ModelProxyFold.h), or both (the folder over the sorter over the model).
// An optional tool bar above the grid carries the toggle tools ToolSort and
// ToolFold that switch these; a derived view creates the tool bar and the
// tools and hands the bar over with setToolBar before buildLayout. Tool and
// menu commands of any id re-read the two tools (without a tool bar they
// re-apply the current switches).
//
// Changing the presentation keeps the selection; every change of either
// switch is told once by optionChanged(tool id, on), the sort switch first.
// Before a model is set the switches are only recorded, silently; they take
// effect when the model is set. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/proxies/ModelProxyFold.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/grids/TreeGrid.h"
#include "gui/widgets/Panel.h"

class wxToolBar;

namespace korr::gui::wx {

class FoldingListView : public Panel
{
public:
    // The switches, and the ids of their toggle tools.
    enum ToolId : int
    {
        ToolSort = 8083,
        ToolFold = 8084,
    };
    // The grid's window style: both scroll bars, no border, tab traversal.
    static constexpr long kGridStyle = 0xC0280000L;

    FoldingListView(wxWindow* parent, long style = wxTAB_TRAVERSAL);
    ~FoldingListView() override;

    // The sort order every object-selection view starts from (1 at first).
    static int& sharedSortOrder();

    // A derived view's tool bar (a child of the view), set before
    // buildLayout; null for none.
    void setToolBar(wxToolBar* toolBar) { toolBar_ = toolBar; }
    wxToolBar* toolBar() const { return toolBar_; }
    // Lays out the tool bar (when set) over the grid; the constructor calls
    // it without a tool bar.
    void buildLayout();

    TreeGrid* grid() const { return grid_; }
    Model* sourceModel() const { return sourceModel_.get(); }
    Model* shownModel() const { return shownModel_.get(); }
    ModelProxySort& sorter() { return *sorter_; }
    ModelProxyFold& folder() { return *folder_; }
    int sortOrder() const { return sortOrder_; }
    bool isFolded() const { return folded_; }

    void setModel(Model* model);
    void setFolded(bool folded);
    // Sorts by the shared sort order, keeping the folded state.
    void useSharedSortOrder();
    // Reads the tools (without a tool bar: the stored switches) and applies
    // them; a tool the bar lacks counts as off.
    void syncFromToolBar();
    // order 0: unsorted, else the sort mode for column 0. Without a model
    // only stores the switches.
    void setViewState(int order, bool folded);

    const ModelSelection& rootSelection();
    void setSelection(const ModelSelection& selection);
    void ensureCurrentVisible();
    // Scrolls to and selects a root selection while the shown model lives,
    // else clears the grid's selection.
    void restoreSelection(const ModelSelection& selection);

    Signal<const ModelSelection&>& selectionChanged() { return grid_->selectionChanged; }
    Signal<ModelIndex>& activated() { return grid_->activated; }

    bool SetFont(const wxFont& font) override;

    Signal<ToolId, bool> optionChanged;

private:
    void onCommand(wxCommandEvent& event);
    void onFocus(wxFocusEvent& event);

    wxToolBar* toolBar_ = nullptr;
    TreeGrid* grid_ = nullptr;
    GuardedPtr<Model> sourceModel_;
    GuardedPtr<Model> shownModel_;
    RCPtr<ModelProxySort> sorter_;
    RCPtr<ModelProxyFold> folder_;
    int sortOrder_ = 0;
    bool folded_ = false;
};

} // namespace korr::gui::wx
