#pragma once
// txcore::VdfSearchList: the grid of the definition search's matches, newest
// file first (the results model seen through a sorting proxy on its
// "Date modified" column, descending). Rows are whole-row selected, and the
// current row stays on its file while newer matches sort in above it; a right
// click on a row offers "Open Containing Folder", which shows the row's file
// in the desktop's file manager (started by argument vector, never through a
// shell). Main thread only.
#include "app/installation/VdfSearchResult.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/grids/ModelGridAuto.h"

#include <functional>

class wxMenu;

namespace korr {
class ModelProxySort;
}

namespace txcore {

class VdfSearchList : public korr::gui::wx::ModelGridAuto
{
public:
    static constexpr int kOpenContainingFolderId = 1;

    explicit VdfSearchList(wxWindow* parent);
    ~VdfSearchList() override;

    VdfSearchResultsModel& results() { return *model_; }
    korr::ModelProxySort& sorted() { return *sorted_; }

    // The path of the current row, or empty.
    korr::String selectedPath() const;
    // Appends a result and lets the sorted view re-sort.
    void addResult(const VdfSearchResult& result);
    void clearResults();
    // Makes the first row of the sorted order current and selected.
    void selectFirstRow();

    // A right click at `index` (an index of the grid's model).
    using korr::gui::wx::AbstractModelGrid::onContextMenu;
    void onContextMenu(const korr::ModelIndex& index);

    // Whether the grid has a current row; on every selection change.
    korr::Signal<bool> selectionChanged;

    // ---- Test seams ----
    // Shows the menu and answers the chosen id (wxID_NONE: none); the popup
    // at the mouse unless set.
    std::function<int(wxMenu& menu)> menuRunner;
    // Shows the file in the file manager; korr::showInExplorer unless set.
    std::function<bool(const korr::String& path)> fileShower;

private:
    korr::RCPtr<VdfSearchResultsModel> model_;
    korr::RCPtr<korr::ModelProxySort> sorted_;
};

} // namespace txcore
